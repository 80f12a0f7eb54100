#pragma once
// A pipeline over a db::Query. The query is opened by first() when it is not active; a
// uni-directional query is re-opened to go back, others move by bookmark.

#include "report/pipeline.h"

namespace db { class Query; }

namespace report {

class QueryPipeline : public Pipeline {
public:
    explicit QueryPipeline(db::Query &query) : q_(query) {}
    void first() override;
    bool eof() const override;
    void next() override;
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override;
    db::Value value(int index) const override;
    qint64 position() const override { return pos_; }
    void seek(qint64 row) override;
    db::Query &query() { return q_; }

private:
    db::Query &q_;
    qint64 pos_ = 0;
};

} // namespace report
