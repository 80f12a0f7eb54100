#pragma once
// The user's marks of a multi-selection lookup, kept by row identity so that they survive a new
// search: a row the user marked or unmarked keeps that mark whenever it is shown again; a row the
// user never touched shows the mark its query delivers (its SEL column).
//
// A row's identity is its content together with its place among the rows of the same content in
// the caller's query. A search filters and sorts by content, so rows of the same content are kept
// or dropped together and keep their order among themselves: the n-th of them in any result is the
// n-th of them in the unfiltered query, and two rows that show the same text keep marks of their own.

#include "db/value.h"

#include <QHash>
#include <QString>
#include <vector>

namespace lookup {

class MarkSet {
public:
    // A row's content: the text of every column but the mark column.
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

// The identities of a result's rows, given one after the other in the result's order.
class RowKeys {
public:
    void clear() { seen_.clear(); }
    QString next(const std::vector<db::Value> &row, int markColumn);

private:
    QHash<QString, int> seen_;
};

// A mark column value: 1 marked, anything else (0, null) not.
bool isMarked(const db::Value &v);

} // namespace lookup
