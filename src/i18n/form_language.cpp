/*
 * Holds one language number, 1 until a valid one is set, and turns any number into a locale, with
 * Portuguese (Brazil) as fallback.
 */
#include "i18n/form_language.h"

namespace i18n {

namespace {
int g_language = 1;
}

int formLanguage()
{
    return g_language;
}

void setFormLanguage(int n)
{
    if (n >= 1 && n <= 3)
        g_language = n;
}

QLocale languageLocale(int n)
{
    switch (n) {
    case 2: return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

} // namespace i18n
