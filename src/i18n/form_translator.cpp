/*
 * Keeps texts per language and writes them into a form's objects as Qt properties. Adding an entry
 * only stores it; the form shows it at the next setLanguage(), which a bound dispatcher also uses
 * to pass on its changes.
 */
#include "i18n/form_translator.h"
#include "i18n/dispatcher.h"

#include <QVariant>

namespace i18n {

FormTranslator::FormTranslator(QObject *form, int languageCount)
    : QObject(form), form_(form), count_(languageCount)
{
}

FormTranslator::~FormTranslator()
{
    if (dispatcher_)
        dispatcher_->unbind(this);
}

void FormTranslator::addProperty(const QString &objectName, const QByteArray &property, const QStringList &texts)
{
    entries_.push_back({objectName, property, texts});
}

void FormTranslator::addString(const QString &id, const QStringList &texts)
{
    strings_[id] = texts;
}

QString FormTranslator::string(const QString &id) const
{
    const auto it = strings_.find(id);
    if (it == strings_.end() || it->second.isEmpty())
        return id;
    const QStringList &texts = it->second;
    if (language_ >= 1 && language_ <= texts.size())
        return texts.at(language_ - 1);
    return texts.first();
}

void FormTranslator::setDispatcher(LangDispatcher *dispatcher)
{
    if (dispatcher_ == dispatcher)
        return;
    // The old dispatcher is left before the new one is joined, so no two of them list this
    // translator.
    if (dispatcher_)
        dispatcher_->unbind(this);
    dispatcher_ = dispatcher;
    if (dispatcher_) {
        dispatcher_->bind(this);
        // An active language outside this form's list, such as 7 with three languages, leaves the
        // form's texts as they were.
        setLanguage(dispatcher_->activeLanguage());
    }
}

QObject *FormTranslator::target(const QString &objectName) const
{
    if (!form_)
        return nullptr;
    if (objectName.isEmpty())
        return form_;
    return form_->findChild<QObject *>(objectName);
}

void FormTranslator::setLanguage(int n)
{
    if (n < 1 || n > count_)
        return;
    language_ = n;
    for (const Entry &e : entries_) {
        // Two texts and n = 3: the entry is skipped, since at(2) would be out of range.
        if (e.texts.size() < n)
            continue;
        if (QObject *obj = target(e.objectName))
            obj->setProperty(e.property.constData(), e.texts.at(n - 1));
    }
    emit languageChanged(n);
}

} // namespace i18n
