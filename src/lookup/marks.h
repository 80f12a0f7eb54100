#pragma once
// The user's marks of a multi-selection lookup, kept by row content so that they survive a new
// search: a row the user marked or unmarked keeps that mark whenever it is shown again; a row the
// user never touched shows the mark its query delivers (its SEL column).

#include "db/value.h"

#include <QHash>
#include <QString>
#include <vector>

namespace lookup {

class MarkSet {
public:
    // A row's identity: the text of every column but the mark column.
    static QString keyOf(const std::vector<db::Value> &row, int markColumn);

    void clear() { marks_.clear(); }
    bool isEmpty() const { return marks_.isEmpty(); }
    void set(const QString &key, bool marked) { marks_.insert(key, marked); }
    // The user's mark of the row, or the delivered one when the user never touched it.
    bool effective(const QString &key, bool delivered) const { return marks_.value(key, delivered); }
    bool touched(const QString &key) const { return marks_.contains(key); }
    // Keys the user marked.
    QList<QString> markedKeys() const;

private:
    QHash<QString, bool> marks_;
};

// A mark column value: 1 marked, anything else (0, null) not.
bool isMarked(const db::Value &v);

} // namespace lookup
