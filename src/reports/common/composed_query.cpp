#include "reports/common/composed_query.h"

#include "db/query.h"

namespace reports {

const Binding *ComposedQuery::find(const QString &name) const
{
    for (const Binding &b : params)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

void bind(ComposedQuery &q, Binding b)
{
    for (Binding &x : q.params)
        if (x.name.compare(b.name, Qt::CaseInsensitive) == 0) {
            x = std::move(b);
            return;
        }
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
