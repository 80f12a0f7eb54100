#pragma once
// A form's translation table: for each language, the texts of its properties (captions, hints)
// and of named strings the form asks for at run time (message-box titles, button captions).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace i18n {

class LangDispatcher;

class FormTranslator : public QObject {
    Q_OBJECT
public:
    // Translates `form` and its children; becomes a child of `form`, so it lives as long as it.
    explicit FormTranslator(QObject *form, int languageCount = 3);
    ~FormTranslator() override;

    QObject *form() const { return form_; }
    int languageCount() const { return count_; }
    // The language whose texts are shown; 1 at creation.
    int language() const { return language_; }

    // One text per language, language 1 first. An empty object name is the form itself; other
    // names are found among the form's descendants (objects that do not exist are skipped).
    // A list shorter than the language number leaves that property as it is in that language.
    void addProperty(const QString &objectName, const QByteArray &property, const QStringList &texts);
    void addString(const QString &id, const QStringList &texts);
    // The text of `id` in the current language; the text of language 1 when the list has none
    // for it; `id` itself when it is not in the table.
    QString string(const QString &id) const;
    bool hasString(const QString &id) const { return strings_.count(id) != 0; }

    // Binds to a dispatcher (nullptr unbinds) and takes its active language.
    void setDispatcher(LangDispatcher *dispatcher);
    LangDispatcher *dispatcher() const { return dispatcher_; }

    // Shows the texts of language n; a number outside 1..languageCount() is ignored.
    void setLanguage(int n);

signals:
    void languageChanged(int language);

private:
    friend class LangDispatcher;
    struct Entry {
        QString objectName;
        QByteArray property;
        QStringList texts;
    };
    QObject *target(const QString &objectName) const;

    QPointer<QObject> form_;
    int count_;
    int language_ = 1;
    std::vector<Entry> entries_;
    std::map<QString, QStringList> strings_;
    LangDispatcher *dispatcher_ = nullptr;
};

} // namespace i18n
