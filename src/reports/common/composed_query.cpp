/*
 * Collects the parameters of a composed SQL text and later copies them to a database query. bind
 * keeps the vector and the name index in step, find looks names up through that index, and
 * bindComposed walks the vector in order of first insertion.
 */
#include "reports/common/composed_query.h"

#include "db/query.h"

namespace reports {

const Binding *ComposedQuery::find(const QString &name) const
{
    const auto it = index.constFind(name.toUpper());
    // The pointer leads into the vector, so a later bind that makes the vector grow leaves it
    // dangling.
    return it == index.cend() ? nullptr : &params[*it];
}

void bind(ComposedQuery &q, Binding b)
{
    const QString key = b.name.toUpper();
    if (const auto it = q.index.constFind(key); it != q.index.cend()) {
        // The position stays the same, so the index entry remains right without an update.
        q.params[*it] = std::move(b);
        return;
    }
    // The size before push_back is the new element's position: 0 for the first parameter.
    q.index.insert(key, q.params.size());
    q.params.push_back(std::move(b));
}

void bindComposed(db::Query &q, const ComposedQuery &c)
{
    q.close();
    q.setSql(c.sql);
    for (const Binding &b : c.params) {
        db::Param &p = q.paramByName(b.name);
        switch (b.type) {
        case db::FieldType::Float: p.setAsFloat(b.value.toDouble()); break;
        case db::FieldType::Integer: p.setAsInteger(b.value.toInt()); break;
        case db::FieldType::Date: p.setAsDate(b.value.toDateTime()); break;
        case db::FieldType::DateTime: p.setAsDateTime(b.value.toDateTime()); break;
        default: p.setAsString(b.value.toText()); break;
        }
    }
}

} // namespace reports
