/*
 * Turns a row's values into a text key under which the user's mark is stored, numbers rows of
 * equal content, and reads the mark a query delivers.
 */
#include "lookup/marks.h"

namespace lookup {

QString MarkSet::keyOf(const std::vector<db::Value> &row, int markColumn)
{
    QString key;
    for (int i = 0; i < int(row.size()); ++i) {
        if (i == markColumn)
            continue;
        const db::Value &v = row[size_t(i)];
        // The type keeps a null apart from an empty text, and 1 apart from '1'.
        key += QChar(u'0' + int(v.type()));
        key += v.toText();
        // The separator keeps the columns "ab", "c" apart from "a", "bc".
        key += QChar(0x1F);
    }
    return key;
}

// Two equal rows get the same content key ending in 0 and 1. The count starts over only with
// clear(), which is needed before another result is numbered.
QString RowKeys::next(const std::vector<db::Value> &row, int markColumn)
{
    QString key = MarkSet::keyOf(row, markColumn);
    const int place = seen_.value(key, 0);
    seen_.insert(key, place + 1);
    return key + QString::number(place);
}

QList<QString> MarkSet::markedKeys() const
{
    QList<QString> out;
    for (auto it = marks_.cbegin(); it != marks_.cend(); ++it)
        if (it.value())
            out << it.key();
    return out;
}

bool isMarked(const db::Value &v)
{
    switch (v.type()) {
    case db::Value::Type::Integer:
    case db::Value::Type::Float:
        return v.toDouble() == 1.0;
    case db::Value::Type::Text:
        return v.toText().trimmed() == QLatin1String("1");
    default:
        return false;
    }
}

} // namespace lookup
