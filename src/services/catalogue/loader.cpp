/*
 * Parses each embedded contract unit while the library's static objects are being constructed, and
 * registers those that parse in the invoke and type registries. One shared State holds the
 * settings, the parsed units and the error messages, and the accessors only read it. Registrations
 * point into the units, so release empties the registries before it frees them.
 */
#include "services/catalogue/loader.h"

#include "services/catalogue/catalogue_data.h"

#include <QtGlobal>

// Referenced by the link options of korva_services so that the start-up object is always linked in.
extern "C" {
int korva_services_startup = 0;
}

namespace korva::services {

namespace {

struct State {
    bool loaded = false;
    NamespaceSettings settings;
    std::vector<std::unique_ptr<UnitCatalogue>> units;
    QStringList errors;
};

State &state()
{
    static State s;
    return s;
}

struct StartUp {
    StartUp() { loadCatalogue(); }
    ~StartUp() { releaseCatalogue(); }
};

// state() is called inside this constructor at the latest, so the State is built before startUp
// and destroyed after it; the release in the destructor still finds it alive.
const StartUp startUp;

}  // namespace

void loadCatalogue()
{
    State &s = state();
    if (s.loaded)
        return;
    // Set before the loop, so units that fail are not retried until a release.
    s.loaded = true;
    s.settings = NamespaceSettings::load();
    for (int i = 0; i < catalogue_data::kUnitCount; ++i) {
        const auto &u = catalogue_data::kUnits[i];
        QString error;
        auto unit = parseUnit(QByteArray::fromRawData(u.data, qsizetype(u.size)), s.settings, &error);
        if (!unit) {
            // Files are checked at build time; a failure here can only come from the settings.
            s.errors << QStringLiteral("%1: %2").arg(QString::fromLatin1(u.file), error);
            qWarning("contract catalogue: %s: %s", u.file, qPrintable(error));
            continue;
        }
        registerUnit(*unit, InvRegistry(), RemClassRegistry());
        s.units.push_back(std::move(unit));
    }
}

void releaseCatalogue()
{
    State &s = state();
    InvRegistry().clear();
    RemClassRegistry().clear();
    s.units.clear();
    s.errors.clear();
    s.loaded = false;
}

const std::vector<std::unique_ptr<UnitCatalogue>> &loadedUnits() { return state().units; }

const UnitCatalogue *loadedUnit(const QString &name)
{
    for (const auto &u : state().units)
        if (u->unit == name)
            return u.get();
    return nullptr;
}

const NamespaceSettings &loadedSettings() { return state().settings; }
QStringList loadErrors() { return state().errors; }

}  // namespace korva::services
