#include "reports/trace/composition.h"

#include "reports/common/sql_texts.h"

static void initTraceResources()
{
    Q_INIT_RESOURCE(trace);
}

namespace trace {

QStringList sqlLines(const QString &name)
{
    static const bool once = (initTraceResources(), true);
    (void)once;
    return reports::sqlLines(QStringLiteral(":/trace/sql"), name);
}

reports::ComposedQuery composeTrace(const TraceFilter &, qint64, AccessMode)
{
    reports::ComposedQuery q;
    q.sql = sqlLines(QStringLiteral("rastreio"));
    return q;
}

} // namespace trace
