/*
 * Keeps one language's compiled Qt catalogues installed on the application. setLanguage drops the
 * current set, loads every named file and only then installs them, so a missing file leaves none
 * installed rather than a part. The destructor uses the same removal.
 */
#include "i18n/catalogues.h"

#include "common/error.h"

#include <QCoreApplication>
#include <QTranslator>

namespace i18n {

Catalogues::Catalogues(QString folder, QStringList names) : folder_(std::move(folder)), names_(std::move(names)) {}

Catalogues::~Catalogues()
{
    remove();
}

QString Catalogues::suffix(int n)
{
    switch (n) {
    case 2: return QStringLiteral("es");
    case 3: return QStringLiteral("en");
    default: return {};
    }
}

void Catalogues::remove()
{
    for (auto &t : translators_)
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(t.get());
    translators_.clear();
}

void Catalogues::setLanguage(int n)
{
    // A repeated 2 or 3 still goes on when nothing is installed, so a load that threw, or ran
    // before the application existed, can be tried again.
    if (n < 1 || n > 3 || (n == language_ && (n == 1 || !translators_.empty())))
        return;
    remove();
    language_ = n;
    if (n == 1)
        return;
    std::vector<std::unique_ptr<QTranslator>> loaded;
    for (const QString &name : names_) {
        auto t = std::make_unique<QTranslator>();
        const QString file = name + QLatin1Char('_') + suffix(n);
        if (!t->load(file, folder_, {}, QStringLiteral(".qm")))
            throw korva::Error(QStringLiteral("Catálogo de traduções não encontrado: %1/%2.qm").arg(folder_, file));
        loaded.push_back(std::move(t));
    }
    if (!QCoreApplication::instance())
        return;
    for (auto &t : loaded) {
        QCoreApplication::installTranslator(t.get());
        translators_.push_back(std::move(t));
    }
}

} // namespace i18n
