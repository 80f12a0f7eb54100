/*
 * One constant table serves two ways of reading: a direct lookup by id and language, and a bulk
 * copy into a form translator, which then answers by the same ids.
 */
#include "i18n/standard_texts.h"
#include "i18n/form_translator.h"

#include <QStringList>

namespace i18n {

namespace {

struct Row {
    const char *id;
    const char *pt;
    const char *es;
    const char *en;
};

// The text columns serve languages 1, 2 and 3 in this order. '&' marks the shortcut letter, so
// "&No" takes N and "N&o to All" takes O.
const Row rows[] = {
    {ids::TitleWarning, "Warning", "Advertencia", "Warning"},
    {ids::TitleError, "Error", "Error", "Error"},
    {ids::TitleInformation, "Information", "Información", "Information"},
    {ids::TitleConfirm, "Confirm", "Confirmar", "Confirm"},
    {ids::Yes, "&Yes", "&Sí", "&Yes"},
    {ids::No, "&No", "&No", "&No"},
    {ids::OK, "OK", "OK", "OK"},
    {ids::Cancel, "Cancel", "Cancelar", "Cancel"},
    {ids::Abort, "&Abort", "&Abortar", "&Abort"},
    {ids::Retry, "&Retry", "&Reintente", "&Retry"},
    {ids::Ignore, "&Ignore", "&Pasar por alto", "&Ignore"},
    {ids::All, "&All", "&Todo", "&All"},
    {ids::NoToAll, "N&o to All", "N&o a todo", "N&o to All"},
    {ids::YesToAll, "Yes to &All", "Sí &a todo", "Yes to &All"},
    {ids::Help, "&Help", "&Ayudar", "&Help"},
};

} // namespace

QString standardDialogText(const char *id, int language)
{
    if (language < 1 || language > 3)
        return {};
    // Ids are compared by content, not by address; a null id matches no row.
    for (const Row &r : rows)
        if (qstrcmp(r.id, id) == 0)
            return QString::fromUtf8(language == 1 ? r.pt : language == 2 ? r.es : r.en);
    return {};
}

void addStandardDialogTexts(FormTranslator &t)
{
    // The list order must stay 1, 2, 3, because the translator picks a text by language number
    // minus one.
    for (const Row &r : rows)
        t.addString(QString::fromLatin1(r.id),
                    {QString::fromUtf8(r.pt), QString::fromUtf8(r.es), QString::fromUtf8(r.en)});
}

} // namespace i18n
