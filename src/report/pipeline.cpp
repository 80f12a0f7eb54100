/*
 * Gives row pipelines their common fallbacks, and serves rows held in memory or computed on
 * request. Names become positions through one lookup, and a missing field or row reads as null.
 */
#include "report/pipeline.h"

namespace report {

// A row below 0 ends on the first row; one past the end stops at eof().
void Pipeline::seek(qint64 row)
{
    first();
    while (!eof() && position() < row)
        next();
}

db::Value Pipeline::value(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? db::Value() : value(i);
}

namespace {
int indexIn(const QStringList &fields, const QString &name)
{
    // With duplicate names the first match wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

MemoryPipeline::MemoryPipeline(QStringList fields, std::vector<std::vector<db::Value>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

int MemoryPipeline::fieldIndex(const QString &name) const { return indexIn(fields_, name); }

db::Value MemoryPipeline::value(int index) const
{
    if (eof() || index < 0)
        return {};
    const auto &row = rows_[static_cast<size_t>(pos_)];
    // A row may be shorter than the field list; its missing cells read as null.
    return index < static_cast<int>(row.size()) ? row[static_cast<size_t>(index)] : db::Value();
}

int GeneratedPipeline::fieldIndex(const QString &name) const { return indexIn(fields_, name); }

db::Value GeneratedPipeline::value(int index) const
{
    if (eof() || index < 0 || index >= fields_.size())
        return {};
    return fn_(pos_, index);
}

} // namespace report
