#include "reports/trace/job.h"

#include "report/model.h"

namespace trace {

TraceJob::TraceJob(const QString &alias) : ReportJob(QString()), alias_(alias), Q_Rastreio(alias) {}

TraceJob::~TraceJob() = default;

std::vector<Company> TraceJob::companies() const
{
    return {};
}

const TraceJob::Result &TraceJob::execute()
{
    beginRun();
    result_ = {};
    return result_;
}

db::Query &TraceJob::openMainQueryOnly()
{
    return Q_Rastreio;
}

std::unique_ptr<db::Query> TraceJob::openRowsApart()
{
    return std::make_unique<db::Query>(alias_);
}

void TraceJob::prepareRun() {}

report::Report &TraceJob::layoutForRun()
{
    return *layout_;
}

void TraceJob::reopenRows() {}

} // namespace trace
