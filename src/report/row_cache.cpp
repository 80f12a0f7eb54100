/*
 * Saves each row as it is read from the source, so that earlier rows can be decoded again without
 * moving the source back. Rows collect in writeBlock_ and go to the temporary file a block at a
 * time. The current row is either live, read straight from the source, or decoded into current_;
 * currentFromCache_ tells which. next() walks the cached rows first and turns to the source when
 * they run out.
 */
#include "report/row_cache.h"
#include "report/model.h"

#include <QDir>
#include <cstring>

namespace report {

namespace {

// Row encoding: per field a type byte, then 8 bytes for numbers and date-times, or a 32-bit
// length and the data for texts (UTF-16) and blobs.
void put(QByteArray &out, const void *p, qsizetype n)
{
    out.append(static_cast<const char *>(p), n);
}

// Lengths count UTF-16 units for texts and bytes for blobs: "abc" takes 1 + 4 + 6 = 11 bytes, an
// integer 9, a null 1. Numbers are copied in the machine's own byte order.
void encode(QByteArray &out, const db::Value &v)
{
    const auto t = static_cast<quint8>(v.type());
    out.append(static_cast<char>(t));
    switch (v.type()) {
    case db::Value::Type::Null:
        break;
    case db::Value::Type::Integer: {
        const qint64 i = v.toInt();
        put(out, &i, sizeof i);
        break;
    }
    case db::Value::Type::Float: {
        const double d = v.toDouble();
        put(out, &d, sizeof d);
        break;
    }
    case db::Value::Type::DateTime: {
        const double d = v.toDateTime();
        put(out, &d, sizeof d);
        break;
    }
    case db::Value::Type::Text: {
        const QString s = v.toText();
        const qint32 n = static_cast<qint32>(s.size());
        put(out, &n, sizeof n);
        put(out, s.constData(), n * qsizetype(sizeof(QChar)));
        break;
    }
    case db::Value::Type::Blob: {
        const QByteArray b = v.toBlob();
        const qint32 n = static_cast<qint32>(b.size());
        put(out, &n, sizeof n);
        put(out, b.constData(), n);
        break;
    }
    }
}

// Packed values can start at any address, so they are copied out rather than read through a cast
// pointer.
template <class T> T get(const char *&p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Must mirror encode() in sizes and order; p is left on the type byte of the next value, which
// lets load() decode a row field by field.
db::Value decode(const char *&p)
{
    const auto t = static_cast<db::Value::Type>(static_cast<quint8>(*p++));
    switch (t) {
    case db::Value::Type::Null:
        return {};
    case db::Value::Type::Integer:
        return db::Value::integer(get<qint64>(p));
    case db::Value::Type::Float:
        return db::Value::floating(get<double>(p));
    case db::Value::Type::DateTime:
        return db::Value::dateTime(get<double>(p));
    case db::Value::Type::Text: {
        const qint32 n = get<qint32>(p);
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * sizeof(QChar));
        p += qsizetype(n) * qsizetype(sizeof(QChar));
        return db::Value::text(s);
    }
    case db::Value::Type::Blob: {
        const qint32 n = get<qint32>(p);
        QByteArray b(p, n);
        p += n;
        return db::Value::blob(b);
    }
    }
    return {};
}

// Skips one encoded value.
void skip(const char *&p)
{
    const auto t = static_cast<db::Value::Type>(static_cast<quint8>(*p++));
    switch (t) {
    case db::Value::Type::Null:
        break;
    case db::Value::Type::Integer:
    case db::Value::Type::Float:
    case db::Value::Type::DateTime:
        p += 8;
        break;
    case db::Value::Type::Text:
        // The right side is evaluated first, so p already stands past the 4-byte length when the
        // data size is added.
        p += qsizetype(get<qint32>(p)) * qsizetype(sizeof(QChar));
        break;
    case db::Value::Type::Blob:
        p += get<qint32>(p);
        break;
    }
}

} // namespace

RowCachePipeline::RowCachePipeline(Pipeline &source, const QString &folder) : source_(source), folder_(folder) {}

RowCachePipeline::~RowCachePipeline() = default;

qint64 RowCachePipeline::memoryBytes() const
{
    return static_cast<qint64>(blockOffsets_.capacity() * sizeof(qint64) + readRowOffsets_.capacity() * sizeof(int))
        + writeBlock_.capacity() + readBlock_.capacity();
}

void RowCachePipeline::rethrowFailure() const
{
    if (failure_)
        std::rethrow_exception(*failure_);
}

void RowCachePipeline::first()
{
    if (started_) {
        seek(0);
        return;
    }
    try {
        source_.first();
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
    started_ = true;
    // Encoded rows carry no field count, so this number, taken once at the start, is what splits a
    // block into rows.
    fields_ = static_cast<int>(source_.fieldNames().size());
    pos_ = 0;
    cached_ = 0;
    currentFromCache_ = false;
    if (!source_.eof())
        append();
}

bool RowCachePipeline::eof() const
{
    // Past the last row pos_ equals cached_ and the source is at its end; with an empty source
    // both are 0.
    return !started_ || (pos_ >= cached_ && source_.eof());
}

db::Value RowCachePipeline::value(int index) const
{
    if (eof() || index < 0 || index >= fields_)
        return {};
    if (!currentFromCache_)
        return source_.value(index);
    return current_[static_cast<size_t>(index)];
}

void RowCachePipeline::append()
{
    for (int i = 0; i < fields_; ++i)
        encode(writeBlock_, source_.value(i));
    ++cached_;
    if (cached_ % kBlockRows == 0)
        flushBlock();
}

void RowCachePipeline::flushBlock()
{
    // Created with the first full block, so a source of fewer than 256 rows needs no file.
    if (!file_) {
        const QString dir = folder_.isEmpty() ? QDir::tempPath() : folder_;
        file_ = std::make_unique<QTemporaryFile>(QDir(dir).filePath(QStringLiteral("korva-rows-XXXXXX")));
        if (!file_->open())
            throw ReportError(QStringLiteral("Não é possível gravar o arquivo temporário das páginas em \"%1\": %2")
                                  .arg(dir, file_->errorString()));
    }
    // load() moves the file position, so return to the end before writing. The index and size
    // change only after a complete write.
    if (!file_->seek(fileSize_) || file_->write(writeBlock_) != writeBlock_.size())
        throw ReportError(QStringLiteral("Não é possível gravar o arquivo temporário das páginas: %1").arg(file_->errorString()));
    blockOffsets_.push_back(fileSize_);
    fileSize_ += writeBlock_.size();
    writeBlock_.clear();
}

// Needs row < cached_. Row 600 is entry 88 of block 2 (600 / 256 and 600 % 256); with two blocks
// flushed, block 2 is still in writeBlock_ and is copied from there. Further rows of the same
// flushed block reuse the bytes and offsets already read.
void RowCachePipeline::load(qint64 row)
{
    const qint64 block = row / kBlockRows;
    const bool unflushed = block == static_cast<qint64>(blockOffsets_.size());
    if (unflushed || block != readBlockNo_) {
        if (unflushed) {
            readBlock_ = writeBlock_;
            readBlockNo_ = -1;   // it still grows: read it again next time
        } else {
            const qint64 start = blockOffsets_[static_cast<size_t>(block)];
            const qint64 end = block + 1 < static_cast<qint64>(blockOffsets_.size())
                ? blockOffsets_[static_cast<size_t>(block + 1)] : fileSize_;
            if (!file_->seek(start))
                throw ReportError(QStringLiteral("Não é possível ler o arquivo temporário das páginas: %1").arg(file_->errorString()));
            readBlock_ = file_->read(end - start);
            if (readBlock_.size() != end - start)
                throw ReportError(QStringLiteral("Não é possível ler o arquivo temporário das páginas: %1").arg(file_->errorString()));
            readBlockNo_ = block;
        }
        // Rows vary in length, so one pass over the block finds where each begins.
        readRowOffsets_.clear();
        const char *p = readBlock_.constData();
        const char *end = p + readBlock_.size();
        while (p < end) {
            readRowOffsets_.push_back(static_cast<int>(p - readBlock_.constData()));
            for (int i = 0; i < fields_; ++i)
                skip(p);
        }
    }
    const char *p = readBlock_.constData() + readRowOffsets_[static_cast<size_t>(row % kBlockRows)];
    current_.resize(static_cast<size_t>(fields_));
    for (int i = 0; i < fields_; ++i)
        current_[static_cast<size_t>(i)] = decode(p);
    currentFromCache_ = true;
}

void RowCachePipeline::next()
{
    if (eof())
        return;
    if (pos_ + 1 < cached_) {
        ++pos_;
        load(pos_);
        return;
    }
    // At the last row cached, where the source stands: read on from the source.
    rethrowFailure();
    // Reached from the last row, decoded from the cache, of an exhausted source: stepping past it
    // makes eof() true.
    if (source_.eof()) {
        ++pos_;
        currentFromCache_ = false;
        return;
    }
    try {
        source_.next();
        // Moved before append(), which then raises cached_ to pos_ + 1; at the end of the source
        // pos_ is left equal to cached_.
        ++pos_;
        currentFromCache_ = false;
        if (!source_.eof())
            append();
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
}

void RowCachePipeline::seek(qint64 row)
{
    if (!started_) {
        first();
    }
    if (row < 0)
        row = 0;
    if (row < cached_) {
        pos_ = row;
        // An exhausted source has no current row any more, so the last cached row is then decoded
        // like the others.
        if (row == cached_ - 1 && !source_.eof())
            currentFromCache_ = false;   // the source's own current row
        else
            load(row);
        return;
    }
    if (cached_ == 0) {
        pos_ = 0;
        currentFromCache_ = false;
        return;
    }
    // Stepping on from the last cached row stores every row passed, leaving no gaps. With 300 rows
    // and an exhausted source, seek(1000) loads row 299, then next() moves to 300 and eof() stops
    // the loop.
    pos_ = cached_ - 1;
    if (source_.eof())
        load(pos_);
    else
        currentFromCache_ = false;
    while (!eof() && pos_ < row)
        next();
}

} // namespace report
