#pragma once
// Qt's own texts (the print and file dialogs, standard buttons, shortcut names) in the plug-in's
// language: Qt's translation catalogues from QLibraryInfo::TranslationsPath, installed on the
// application with a QTranslator while a language is set, removed when this object goes.

#include <QString>
#include <memory>

class QTranslator;

namespace i18n {

class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    // Language 1 Portuguese (Brazil), 2 Spanish, 3 English; any other number keeps the current one.
    // False when no catalogue of Qt's could be loaded for the language (Qt's own English texts
    // show then).
    bool setLanguage(int n);
    int language() const { return language_; }
    bool installed() const { return installed_; }

    // The locale name of a language number ("pt_BR", "es", "en"); empty outside 1..3.
    static QString localeName(int n);
    // The folder Qt's catalogues are read from.
    static QString folder();

private:
    void remove();

    std::unique_ptr<QTranslator> translator_;
    int language_ = 0;
    bool installed_ = false;
};

} // namespace i18n
