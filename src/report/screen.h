#pragma once
// Page source for an on-screen viewer: pages are generated when first asked for; a checkpoint is
// kept every few pages so an earlier page can be produced again, and only a few display lists
// are cached, so memory stays flat however long the report is.
//
// While it runs, the report's forward-only pipelines are replaced by row caches (row_cache.h):
// producing an earlier page again reads its rows back from the cache instead of running the query
// from its start. The original bindings come back when the source is destroyed.

#include "report/displaylist.h"
#include "report/engine.h"
#include <QObject>
#include <QTemporaryFile>
#include <list>
#include <memory>

class QPainter;

namespace report {

class RowCachePipeline;

class ScreenPageSource : public QObject {
    Q_OBJECT
public:
    explicit ScreenPageSource(Report &report, QObject *parent = nullptr);
    ~ScreenPageSource() override;

    // Starts (or restarts) a generation: runs the report's before-print event and produces page 1.
    void start();
    bool started() const { return started_; }
    // Page n (1-based), generating up to it when needed; null when the report has fewer pages.
    std::shared_ptr<const Page> page(int n);
    // Draws page n; false when there is no such page.
    bool paintPage(int n, QPainter &painter);
    // Generates every remaining page (for "last page" and the page count).
    void generateAll();
    // Generates up to `pages` more pages (from a timer, to keep a window responsive); true once
    // the report is complete.
    bool generateMore(int pages);

    int pageCountSoFar() const { return produced_; }
    bool complete() const { return complete_; }
    // The page count once known, else 0.
    int pageCount() const { return complete_ ? produced_ : 0; }
    // A generation error stopped the report short: it is not complete and the error is raised
    // again by every request past the last page produced.
    bool failed() const { return failed_; }
    QString statusText() const { return status_; }
    Report &report() { return report_; }

    // Someone else read the report's pipelines (a print of the same report): the next page is
    // produced from a checkpoint instead of where the generator stood.
    void pipelinesMoved() { genNext_ = 0; }

    // Memory and disk held by the row caches, in bytes; one checkpoint (the generator's state:
    // pending bands, sums, the kept row) is held every kCheckpointEvery pages.
    qint64 cacheMemoryBytes() const;
    qint64 cacheDiskBytes() const;
    int checkpointCount() const { return static_cast<int>(checkpoints_.size()); }

    // Whether page n may contain `text` (without regard to case): false only for a page already
    // produced whose texts do not hold it. The texts of every page produced are kept in a spill
    // file, so a search skips pages without producing them again.
    bool pageMayContain(int n, const QString &text) const;

    static constexpr int kCheckpointEvery = 8;
    static constexpr size_t kCacheSize = 6;

signals:
    void pageCountChanged(int pagesSoFar);
    void statusChanged(const QString &text);

private:
    std::shared_ptr<const Page> produceNext();
    void setStatus(const QString &s);
    void cacheRows();
    void uncacheRows();

    Report &report_;
    std::unique_ptr<Generator> gen_;
    bool started_ = false;
    bool complete_ = false;
    bool failed_ = false;
    int produced_ = 0;
    int genNext_ = 0;                                  // number of the page the generator makes next
    Generator::Checkpoint frontier_;                   // state after the last page produced
    std::vector<Generator::Checkpoint> checkpoints_;   // before pages 1, 1+k, 1+2k, ...
    std::list<std::shared_ptr<const Page>> cache_;
    QString status_;
    struct Cached {
        QString name;
        Pipeline *original;
        std::unique_ptr<RowCachePipeline> cache;
    };
    std::vector<Cached> cachedPipelines_;
    // Texts of the pages produced (items joined by line breaks, UTF-16), page n from
    // textOffsets_[n - 1] to textOffsets_[n].
    void keepTexts(const Page &page);
    std::unique_ptr<QTemporaryFile> textFile_;
    std::vector<qint64> textOffsets_;
    bool textsKept_ = true;
};

} // namespace report
