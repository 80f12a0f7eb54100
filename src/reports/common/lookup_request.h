#pragma once
// What a report's lookup button opens: the arguments of the word-search dialog's Open. Plain data,
// so a report's lookups are tested without widgets; the window hands them to the dialog.

#include <QString>

namespace reports {

struct LookupRequest {
    QString sql;
    int resultField = 1;
    int defaultField = 1;
    int defaultOperator = 1;   // 1 "Iniciado", 2 "Finalizado", 3 "Contendo"
    int style = 1;             // 0 the list only, 1 the word search
    QString orderField;
};

} // namespace reports
