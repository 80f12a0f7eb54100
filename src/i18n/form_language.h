#pragma once
// The language the plug-in's windows speak (1 Portuguese, 2 Spanish, 3 English), as the host last
// handed it over; one per plug-in, since every plug-in links its own copy. Windows that draw texts
// of Qt's own (a date edit's calendar) take its locale.

#include <QLocale>

namespace i18n {

int formLanguage();
// A number outside 1..3 keeps the current language.
void setFormLanguage(int n);
// Portuguese (Brazil), Spanish or English; Portuguese for any other number.
QLocale languageLocale(int n);

} // namespace i18n
