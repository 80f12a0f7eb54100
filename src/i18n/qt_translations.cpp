/*
 * Keeps at most one Qt catalogue loaded and swaps it when the language changes. The old translator
 * is removed and freed before the new load is tried, so a failed load leaves none in place.
 */
#include "i18n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace i18n {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    remove();
}

QString QtTranslations::localeName(int n)
{
    switch (n) {
    case 1: return QStringLiteral("pt_BR");
    case 2: return QStringLiteral("es");
    case 3: return QStringLiteral("en");
    default: return {};
    }
}

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void QtTranslations::remove()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator_.get());
    installed_ = false;
    translator_.reset();
}

bool QtTranslations::setLanguage(int n)
{
    const QString locale = localeName(n);
    // An unknown number changes nothing and reports the present state.
    if (locale.isEmpty())
        return installed_;
    // Without an application a repeated call would load the catalogue for nothing. Once one
    // exists, repeating the call with the same number loads and installs it.
    if (n == language_ && (installed_ || !QCoreApplication::instance()))
        return installed_;
    remove();
    language_ = n;
    auto t = std::make_unique<QTranslator>();
    // "qt_<locale>" is the catalogue of every Qt module's texts (it loads qtbase_<locale> and the rest).
    if (!t->load(QStringLiteral("qt_") + locale, folder()) && !t->load(QStringLiteral("qtbase_") + locale, folder()))
        return false;
    translator_ = std::move(t);
    if (QCoreApplication::instance())
        installed_ = QCoreApplication::installTranslator(translator_.get());
    return installed_;
}

} // namespace i18n
