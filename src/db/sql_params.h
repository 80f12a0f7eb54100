#pragma once
// Finds ":NAME" parameter markers in SQL text, outside string literals, quoted identifiers and
// comments. Shared by the query component and the drivers.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

struct ParamMarker {
    int start = 0;    // position of the colon
    int length = 0;   // colon included
    QString name;     // as written, without the colon
};

std::vector<ParamMarker> findParamMarkers(const QString &sql);

// Distinct names (upper case) in order of first appearance.
QStringList distinctParamNames(const std::vector<ParamMarker> &markers);

// Replaces every marker: with "?" (positional) or "?N" where N is the 1-based position of the
// name in distinctParamNames (numbered). `order` receives the name of each marker in text order.
QString replaceParamMarkers(const QString &sql, const std::vector<ParamMarker> &markers, bool numbered,
                            QStringList *order = nullptr);

} // namespace db
