/*
 * Passes one active language number to the bound FormTranslators, then signals the change. The
 * dispatcher holds plain pointers and owns none: bind adds each once and unbind drops it.
 */
#include "i18n/dispatcher.h"
#include "i18n/form_translator.h"

#include <algorithm>

namespace i18n {

LangDispatcher::LangDispatcher(QObject *parent)
    : QObject(parent),
      names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")},
      name_(names_.first())
{
}

LangDispatcher::~LangDispatcher()
{
    // Translators outliving the dispatcher must not call back into it.
    const auto bound = translators_;
    for (FormTranslator *t : bound)
        t->dispatcher_ = nullptr;
    translators_.clear();
}

void LangDispatcher::setActiveLanguage(int n)
{
    if (n == active_)
        return;
    active_ = n;
    // Copy: a translator's change may create or destroy forms (and so translators).
    const auto bound = translators_;
    for (FormTranslator *t : bound) {
        // Looks in the live list, because an earlier translator's change may have unbound this one
        // and its pointer may no longer be valid.
        if (std::find(translators_.begin(), translators_.end(), t) != translators_.end())
            t->setLanguage(n);
    }
    // A number outside the list still becomes active_ and is passed on, but name_ keeps its former
    // value.
    if (n >= 1 && n <= languageCount())
        name_ = names_.at(n - 1);
    emit activeLanguageChanged(n);
}

void LangDispatcher::bind(FormTranslator *t)
{
    if (std::find(translators_.begin(), translators_.end(), t) == translators_.end())
        translators_.push_back(t);
}

void LangDispatcher::unbind(FormTranslator *t)
{
    translators_.erase(std::remove(translators_.begin(), translators_.end(), t), translators_.end());
}

} // namespace i18n
