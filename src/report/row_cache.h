#pragma once
// RowCachePipeline: random access over a forward-only pipeline. Every row read from the source is
// appended to a compact binary spill file (rows packed into blocks of kBlockRows); going back to
// an earlier row reads it from the file, so a viewer that regenerates an earlier page never runs
// the source's query again. The source stays where it was and is read on only past the last row
// cached.
//
// Memory: one file offset per block (8 bytes per kBlockRows rows), the block being written and the
// block being read back; the rows themselves live on disk (in the temporary folder).
//
// A source that fails while reading keeps failing: the error is raised again on every later step
// past the last good row, so a report is never taken as complete after a read error.

#include "report/pipeline.h"

#include <QByteArray>
#include <QTemporaryFile>
#include <memory>
#include <optional>
#include <vector>

namespace report {

class RowCachePipeline : public Pipeline {
public:
    // `source` must outlive this object. `folder` is where the spill file goes (empty: the
    // system's temporary folder).
    explicit RowCachePipeline(Pipeline &source, const QString &folder = {});
    ~RowCachePipeline() override;

    void first() override;
    bool eof() const override;
    void next() override;
    int fieldIndex(const QString &name) const override { return source_.fieldIndex(name); }
    QStringList fieldNames() const override { return source_.fieldNames(); }
    db::Value value(int index) const override;
    qint64 position() const override { return pos_; }
    void seek(qint64 row) override;

    Pipeline &source() { return source_; }
    // Rows read from the source so far (all of them when sourceExhausted()).
    qint64 rowsCached() const { return cached_; }
    bool sourceExhausted() const { return started_ && source_.eof(); }
    // Bytes in the spill file and bytes held in memory for the cache (index and buffers).
    qint64 diskBytes() const { return fileSize_ + static_cast<qint64>(writeBlock_.size()); }
    qint64 memoryBytes() const;

    static constexpr int kBlockRows = 256;

private:
    void append();            // the source's current row into the cache
    void flushBlock();
    void load(qint64 row);    // decodes a cached row into current_
    void readLive();          // reads from the source up to pos_ (forward only)
    void rethrowFailure() const;

    Pipeline &source_;
    QString folder_;
    std::unique_ptr<QTemporaryFile> file_;
    bool started_ = false;
    int fields_ = 0;
    qint64 pos_ = 0;
    qint64 cached_ = 0;        // rows appended; the source stands on row cached_ - 1 (or at eof)
    qint64 fileSize_ = 0;
    std::vector<qint64> blockOffsets_;   // start of each flushed block in the file
    QByteArray writeBlock_;              // rows of the block not yet flushed
    // The block last read back: its raw bytes and the offset of each of its rows.
    qint64 readBlockNo_ = -1;
    QByteArray readBlock_;
    std::vector<int> readRowOffsets_;
    std::vector<db::Value> current_;     // the row at pos_ when it comes from the cache
    bool currentFromCache_ = false;
    std::optional<std::exception_ptr> failure_;
};

} // namespace report
