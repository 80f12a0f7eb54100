#pragma once
// The toolkit localizer: translations of the toolkit's own texts (standard buttons, dialogs),
// read from a plain INI file and installed on the application as a QTranslator.
//
// File format (UTF-8, optional BOM, LF or CR LF line ends):
//   ; comment            # comment            (blank lines ignored)
//   [Language name]      one section per language, in the order the file gives them
//   source text=translation
// The first unescaped '=' splits a line; blanks around both sides are dropped. In both sides
// "\\" is a backslash, "\=" an equals sign, "\n" a line break, "\t" a tab, "\s" a blank.
// Anything else (a line outside a section, a line without '=', an empty source text, an unknown
// escape, a repeated section name, bytes that are not UTF-8) makes the file invalid.

#include "common/error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

class QTranslator;

namespace i18n {

class LocalizerError : public korva::Error {
public:
    explicit LocalizerError(const QString &message) : korva::Error(message) {}
};

class Localizer {
public:
    Localizer();
    ~Localizer();
    Localizer(const Localizer &) = delete;
    Localizer &operator=(const Localizer &) = delete;

    // Replaces the languages with those of the file; throws LocalizerError when the file cannot
    // be read or parsed (the previous languages are kept then). Selects no language.
    void loadFromFile(const QString &path);
    void loadFromData(const QByteArray &data, const QString &origin);

    QStringList languages() const;
    // Zero-based; an index past the last language selects the last one; with no languages (or a
    // negative index) no language is selected.
    void setLanguageIndex(int index);
    int languageIndex() const { return index_; }
    QString languageName() const;

    // Active: the translator is installed on the application (when one exists) and answers.
    void setActive(bool on);
    bool active() const { return active_; }
    bool installed() const { return installed_; }

    // The selected language's translation of a source text; empty when it has none.
    QString translate(const QString &source) const;
    QTranslator *translator() const;

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    class Translator;
    std::vector<Language> languages_;
    int index_ = -1;
    bool active_ = false;
    bool installed_ = false;
    std::unique_ptr<Translator> translator_;
};

} // namespace i18n
