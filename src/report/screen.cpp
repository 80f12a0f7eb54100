/*
 * Turns a generator that only runs forward into numbered pages that can be asked for in any order.
 * A request enters page(), which tries the small page cache, then either lets the generator go on
 * from where it stands or restores a checkpoint, and calls produceNext() until the wanted page is
 * made. genNext_ is the page the generator would make next and produced_ the furthest page reached
 * so far. Comparing them tells new pages from repeated ones, and only new ones change the count,
 * the status and the kept texts. Until start() has succeeded, page() returns null.
 */
#include "report/screen.h"
#include "report/output.h"
#include "report/row_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

namespace report {

ScreenPageSource::ScreenPageSource(Report &report, QObject *parent) : QObject(parent), report_(report) {}

ScreenPageSource::~ScreenPageSource()
{
    // The report outlives this object, so it must not stay bound to row caches that are about to
    // be destroyed.
    uncacheRows();
}

void ScreenPageSource::setStatus(const QString &s)
{
    if (s == status_)
        return;
    status_ = s;
    emit statusChanged(s);
}

void ScreenPageSource::cacheRows()
{
    if (!cachedPipelines_.empty())
        return;
    // Pipelines that already move freely need no cache.
    for (const auto &[name, p] : report_.pipelines()) {
        if (!p || dynamic_cast<MemoryPipeline *>(p) || dynamic_cast<GeneratedPipeline *>(p)
            || dynamic_cast<RowCachePipeline *>(p))
            continue;
        // Only collected here: binding waits for the second loop, so the report's pipelines are
        // not changed while they are being walked.
        cachedPipelines_.push_back({name, p, std::make_unique<RowCachePipeline>(*p)});
    }
    for (Cached &c : cachedPipelines_)
        report_.bindPipeline(c.name, c.cache.get());
}

void ScreenPageSource::uncacheRows()
{
    // A name that was bound to something else in the meantime keeps its new binding. The caches
    // are destroyed only after this loop, once the report has let go of them.
    for (Cached &c : cachedPipelines_)
        if (report_.pipeline(c.name) == c.cache.get())
            report_.bindPipeline(c.name, c.original);
    cachedPipelines_.clear();
}

qint64 ScreenPageSource::cacheMemoryBytes() const
{
    qint64 n = 0;
    for (const Cached &c : cachedPipelines_)
        n += c.cache->memoryBytes();
    return n;
}

qint64 ScreenPageSource::cacheDiskBytes() const
{
    qint64 n = 0;
    for (const Cached &c : cachedPipelines_)
        n += c.cache->diskBytes();
    return n;
}

void ScreenPageSource::start()
{
    // A restart drops the rows of the previous run and wraps whatever pipelines are bound now.
    uncacheRows();
    cacheRows();
    gen_ = std::make_unique<Generator>(report_);
    started_ = false;
    complete_ = false;
    failed_ = false;
    produced_ = 0;
    genNext_ = 1;
    checkpoints_.clear();
    frontier_ = {};
    cache_.clear();
    textFile_.reset();
    // The leading 0 is where page 1 begins, so the list holds one entry more than the pages kept.
    textOffsets_.assign(1, 0);
    textsKept_ = true;
    setStatus(QCoreApplication::translate("report::ScreenPages", "Gerando página %1").arg(1));
    try {
        gen_->begin();
    } catch (...) {
        failed_ = true;
        setStatus(QCoreApplication::translate("report::ScreenPages", "Erro ao gerar o relatório"));
        throw;
    }
    started_ = true;
    page(1);
}

std::shared_ptr<const Page> ScreenPageSource::produceNext()
{
    const int n = genNext_;
    // Saved before the page is made, so restoring it yields page n itself. With a step of 8 this
    // happens at pages 1, 9 and 17; the size test stops a second copy when page 9 is made again.
    if ((n - 1) % kCheckpointEvery == 0 && static_cast<int>(checkpoints_.size()) == (n - 1) / kCheckpointEvery)
        checkpoints_.push_back(gen_->checkpoint());
    std::shared_ptr<const Page> p;
    try {
        p = std::make_shared<const Page>(gen_->nextPage());
    } catch (...) {
        // The generator's state is half-way through a page: produce from a checkpoint next time.
        genNext_ = 0;
        // A failure while repeating an old page does not mark the report as failed, since the
        // pages already counted still stand.
        if (n > produced_) {
            failed_ = true;
            setStatus(QCoreApplication::translate("report::ScreenPages", "Erro ao gerar a página %1").arg(n));
        }
        throw;
    }
    ++genNext_;
    cache_.push_front(p);
    if (cache_.size() > kCacheSize)
        cache_.pop_back();
    if (n > produced_) {
        keepTexts(*p);
        produced_ = n;
        // Lets page() go on with new pages after the generator was sent back to an earlier one.
        frontier_ = gen_->checkpoint();
        if (gen_->done()) {
            complete_ = true;
            setStatus(QCoreApplication::translate("report::ScreenPages", "%1 páginas").arg(produced_));
        } else {
            setStatus(QCoreApplication::translate("report::ScreenPages", "Gerando página %1").arg(produced_ + 1));
        }
        emit pageCountChanged(produced_);
    }
    return p;
}

std::shared_ptr<const Page> ScreenPageSource::page(int n)
{
    if (!started_ || n < 1)
        return nullptr;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if ((*it)->number == n) {
            auto p = *it;
            // Moving a hit to the front keeps the list in order of use, so the page dropped at the
            // back is the one unused for longest.
            cache_.splice(cache_.begin(), cache_, it);
            return p;
        }
    if (n > produced_) {
        if (complete_)
            return nullptr;
        // The generator is elsewhere after an earlier page was repeated, a page failed or
        // pipelinesMoved() was called. Without a frontier no page has been finished yet, so it
        // begins again at page 1.
        if (genNext_ != produced_ + 1) {
            if (frontier_.state) {
                gen_->restore(frontier_);
                genNext_ = produced_ + 1;
            } else {
                gen_->restore(checkpoints_.front());
                genNext_ = 1;
            }
        }
        std::shared_ptr<const Page> p;
        while (genNext_ <= n && !gen_->done())
            p = produceNext();
        // The report may end before page n: asking for page 20 of 12 leaves page 12 in p, and the
        // answer is null.
        return produced_ >= n ? p : nullptr;
    }
    // An earlier page: regenerate from the checkpoint before it.
    const size_t cp = static_cast<size_t>((n - 1) / kCheckpointEvery);
    // For page 20, cp is 19 / 8 = 2, the checkpoint before page 17. A generator standing at 17 to
    // 20 simply goes on; from anywhere else it is restored and makes 17 to 20.
    if (!(genNext_ <= n && genNext_ > static_cast<int>(cp) * kCheckpointEvery)) {
        gen_->restore(checkpoints_[cp]);
        genNext_ = static_cast<int>(cp) * kCheckpointEvery + 1;
    }
    std::shared_ptr<const Page> p;
    while (genNext_ <= n)
        p = produceNext();
    return p;
}

void ScreenPageSource::keepTexts(const Page &page)
{
    if (!textsKept_)
        return;
    if (!textFile_) {
        textFile_ = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("korva-texts-XXXXXX")));
        if (!textFile_->open()) {
            textsKept_ = false;   // searching then produces every page
            return;
        }
    }
    QString all;
    for (const Item &it : page.items)
        if (it.kind == Item::Kind::Text) {
            // The line break keeps a search from matching across the end of one item and the start
            // of the next.
            all += it.text;
            all += QLatin1Char('\n');
        }
    const qint64 bytes = all.size() * qint64(sizeof(QChar));
    // The seek is needed because pageMayContain() moves the position of the same file.
    if (!textFile_->seek(textOffsets_.back())
        || textFile_->write(reinterpret_cast<const char *>(all.constData()), bytes) != bytes) {
        // A missing page would shift the offsets of all later ones, so keeping stops for the whole
        // run.
        textsKept_ = false;
        return;
    }
    textOffsets_.push_back(textOffsets_.back() + bytes);
}

bool ScreenPageSource::pageMayContain(int n, const QString &text) const
{
    if (!textsKept_ || !textFile_ || n < 1 || n >= static_cast<int>(textOffsets_.size()))
        return true;
    const qint64 from = textOffsets_[static_cast<size_t>(n - 1)], to = textOffsets_[static_cast<size_t>(n)];
    if (!textFile_->seek(from))
        return true;
    const QByteArray raw = textFile_->read(to - from);
    if (raw.size() != to - from)
        return true;
    // A view over raw, not a copy, so raw must live until the search is done.
    const QStringView texts(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / qsizetype(sizeof(QChar)));
    return texts.contains(text, Qt::CaseInsensitive);
}

bool ScreenPageSource::paintPage(int n, QPainter &painter)
{
    auto p = page(n);
    if (!p)
        return false;
    // Qualified because the member of the same name hides the free function.
    report::paintPage(*p, painter);
    return true;
}

void ScreenPageSource::generateAll()
{
    if (!started_)
        start();
    while (!complete_)
        page(produced_ + 1);
}

bool ScreenPageSource::generateMore(int pages)
{
    if (!started_)
        start();
    // Counted after start(), which makes page 1 itself: a first call with 3 can leave 4 pages. A
    // negative count asks for none.
    const int target = produced_ + std::max(0, pages);
    while (!complete_ && produced_ < target)
        page(produced_ + 1);
    return complete_;
}

} // namespace report
