#pragma once
// The plug-in's own catalogues of Qt's translation system (compiled .qm files, Portuguese source
// texts): for Spanish and English each named catalogue is loaded from a folder (a plug-in's
// resources, ":/i18n/<plug-in>") and installed on the application; Portuguese installs none.
// Removed when the language changes and when this object goes. Every QTranslator is this
// object's own, so another plug-in's catalogues are never touched.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace i18n {

class Catalogues {
public:
    Catalogues(QString folder, QStringList names);
    ~Catalogues();
    Catalogues(const Catalogues &) = delete;
    Catalogues &operator=(const Catalogues &) = delete;

    // Language 1 Portuguese, 2 Spanish, 3 English; any other number keeps the current one.
    // Throws korva::Error naming the file when a catalogue of the language cannot be loaded.
    void setLanguage(int n);
    int language() const { return language_; }
    // Translators installed on the application now.
    int installedCount() const { return static_cast<int>(translators_.size()); }

    // The file suffix of a language's catalogues ("es", "en"); empty for Portuguese and others.
    static QString suffix(int n);

private:
    void remove();

    QString folder_;
    QStringList names_;
    int language_ = 0;
    std::vector<std::unique_ptr<QTranslator>> translators_;
};

} // namespace i18n
