#pragma once
// Data pipelines feed reports with rows. The engine reads them forward; seek() lets the screen
// regenerate an earlier page from a saved position.

#include "db/value.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace report {

class Pipeline {
public:
    virtual ~Pipeline() = default;
    // Positions on the first row (opening or rewinding the source); eof() when there is none.
    virtual void first() = 0;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    // Field position by name, without regard to case; -1 when the pipeline has no such field.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QStringList fieldNames() const = 0;
    // Value of the current row (null at eof).
    virtual db::Value value(int index) const = 0;
    // 0-based number of the current row.
    virtual qint64 position() const = 0;
    // Moves to row `row` (eof when past the end). The default rewinds and reads forward.
    virtual void seek(qint64 row);

    db::Value value(const QString &name) const;   // null when absent
};

// Rows held in memory (tests, small data sets).
class MemoryPipeline : public Pipeline {
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QStringList fields, std::vector<std::vector<db::Value>> rows = {});
    void setFields(QStringList fields) { fields_ = std::move(fields); }
    void addRow(std::vector<db::Value> row) { rows_.push_back(std::move(row)); }
    qint64 rowCount() const { return static_cast<qint64>(rows_.size()); }

    void first() override { pos_ = 0; }
    bool eof() const override { return pos_ >= rowCount(); }
    void next() override { if (pos_ < rowCount()) ++pos_; }
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override { return fields_; }
    db::Value value(int index) const override;
    qint64 position() const override { return pos_; }
    void seek(qint64 row) override { pos_ = row; }

private:
    QStringList fields_;
    std::vector<std::vector<db::Value>> rows_;
    qint64 pos_ = 0;
};

// Rows computed on demand by a function of the row number (benchmarks, generated data).
class GeneratedPipeline : public Pipeline {
public:
    using RowFn = std::function<db::Value(qint64 row, int field)>;
    GeneratedPipeline(QStringList fields, qint64 rows, RowFn fn)
        : fields_(std::move(fields)), rows_(rows), fn_(std::move(fn)) {}
    void first() override { pos_ = 0; }
    bool eof() const override { return pos_ >= rows_; }
    void next() override { if (pos_ < rows_) ++pos_; }
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override { return fields_; }
    db::Value value(int index) const override;
    qint64 position() const override { return pos_; }
    void seek(qint64 row) override { pos_ = row; }

private:
    QStringList fields_;
    qint64 rows_;
    RowFn fn_;
    qint64 pos_ = 0;
};

} // namespace report
