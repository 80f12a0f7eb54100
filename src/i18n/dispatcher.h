#pragma once
// The language dispatcher: one active language number for the whole plug-in; every form
// translator bound to it is told when the number changes.

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace i18n {

class FormTranslator;

class LangDispatcher : public QObject {
    Q_OBJECT
public:
    // Languages 1 = "Portuguese", 2 = "Spanish", 3 = "English"; active language 1.
    explicit LangDispatcher(QObject *parent = nullptr);
    ~LangDispatcher() override;

    const QStringList &languageNames() const { return names_; }
    int languageCount() const { return static_cast<int>(names_.size()); }

    int activeLanguage() const { return active_; }
    // Name of the last language selected within 1..languageCount(); a number outside the list
    // leaves it as it was.
    const QString &languageName() const { return name_; }

    // When n differs from the active language, every bound translator is told n (a translator
    // ignores numbers outside its own list); then, for n within the list, the language name
    // follows. Any integer is accepted and kept as the active language.
    void setActiveLanguage(int n);

    const std::vector<FormTranslator *> &translators() const { return translators_; }

signals:
    void activeLanguageChanged(int language);

private:
    friend class FormTranslator;
    void bind(FormTranslator *t);
    void unbind(FormTranslator *t);

    QStringList names_;
    int active_ = 1;
    QString name_;
    std::vector<FormTranslator *> translators_;
};

} // namespace i18n
