#include "reports/trace/filter.h"

namespace trace {

std::optional<CheckFailure> checkFilter(const TraceFilter &)
{
    return std::nullopt;
}

QStringList describeFilter(const TraceFilter &)
{
    return {};
}

const std::vector<TraceFilterRow> &traceFilterRows()
{
    static const std::vector<TraceFilterRow> rows;
    return rows;
}

std::optional<QList<qint64>> parseLotes(const QString &)
{
    return std::nullopt;
}

} // namespace trace
