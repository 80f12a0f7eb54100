// The localizer's INI reader on arbitrary bytes: a file either loads or is refused with a
// LocalizerError naming it, keeping the languages loaded before; every language of a loaded file
// can be selected and asked for translations.

#include "fuzz_common.h"
#include "i18n/localizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static i18n::Localizer *loc = [] {
        auto *l = new i18n::Localizer;
        l->loadFromData("[Base]\nOK=Certo\n", QStringLiteral("base.ini"));
        return l;
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QStringList before = loc->languages();
    try {
        loc->loadFromData(bytes, QStringLiteral("fuzz.ini"));
    } catch (const i18n::LocalizerError &e) {
        fuzz::check(e.message().contains(QLatin1String("fuzz.ini")), "an INI error that does not name the file",
                    e.message());
        fuzz::check(loc->languages() == before, "a refused file changed the languages");
        return 0;
    }
    const QStringList langs = loc->languages();
    for (int i = -1; i <= int(langs.size()); ++i) {
        loc->setLanguageIndex(i);
        loc->translate(QStringLiteral("OK"));
        loc->translate(QString::fromUtf8(bytes.left(32)));
    }
    loc->loadFromData("[Base]\nOK=Certo\n", QStringLiteral("base.ini"));
    return 0;
}
