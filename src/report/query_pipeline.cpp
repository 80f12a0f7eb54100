/*
 * Steps through a query while counting rows in pos_, the number that decides whether a move goes
 * forward or back. Forward moves read row by row; backward ones reopen a uni-directional query or
 * jump by bookmark.
 */
#include "report/query_pipeline.h"
#include "db/query.h"

namespace report {

void QueryPipeline::first()
{
    if (!q_.active())
        q_.open();
    else if (q_.uniDirectional() && pos_ != 0) {
        // Reopened only once rows have been passed; at row 0 the open query is already in place.
        q_.close();
        q_.open();
    } else if (!q_.uniDirectional())
        q_.first();
    pos_ = 0;
}

bool QueryPipeline::eof() const { return !q_.active() || q_.eof(); }

void QueryPipeline::next()
{
    if (eof())
        return;
    q_.next();
    ++pos_;
}

int QueryPipeline::fieldIndex(const QString &name) const
{
    db::Field *f = q_.findField(name);
    return f ? f->index() : -1;
}

QStringList QueryPipeline::fieldNames() const
{
    QStringList r;
    for (int i = 0; i < q_.fieldCount(); ++i)
        r << q_.field(i).fieldName();
    return r;
}

db::Value QueryPipeline::value(int index) const
{
    if (eof() || index < 0 || index >= q_.fieldCount())
        return {};
    return q_.field(index).value();
}

void QueryPipeline::seek(qint64 row)
{
    if (!q_.active() || row < pos_) {
        if (q_.uniDirectional() || !q_.active()) {
            // The base version calls this class's first() and next(), so pos_ restarts at 0 and
            // keeps count.
            Pipeline::seek(row);
            return;
        }
    }
    if (!q_.uniDirectional() && row < pos_) {
        q_.gotoBookmark(row);
        pos_ = row;
        return;
    }
    while (!eof() && pos_ < row)
        next();
}

} // namespace report
