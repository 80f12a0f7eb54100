// bench_preview: the preview window on the analytic shipping layout, one month of every manifest
// of company 1, on demo databases of 100,000 and 1,000,000 boxes. Each scale runs in a child
// process of its own so that its peak memory is its own. Prints "NAME VALUE UNIT" lines:
//   page 1 painted after the query returned its first row; the last page after Ctrl+End;
//   back to page 1 and to a middle page; revisits of pages in random order (median, worst);
//   a find from page 1 of a box number printed on the last page only (checked), its time and the
//   page it stopped on; peak memory; what the random access holds (row cache on
//   disk and in memory, checkpoints).
//
//   bench_preview [--scales 100000,1000000] [--dir DIR]
//   bench_preview --screenshots DB OUTDIR
#include "../support/bench_util.h"
#include "data/helpers.h"
#include "db/database.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "windows/page_search.h"
#include "windows/page_viewer.h"
#include "windows/preview.h"
#include "windows/screenshots.h"
#include "windows/print_frame.h"
#include "report/screen.h"
#include "reports/shipping/job.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace shipping;

namespace {

void line(const QString &name, double value, const char *unit)
{
    std::printf("%s %.3f %s\n", name.toUtf8().constData(), value, unit);
    std::fflush(stdout);
}

void openDb(const QString &file)
{
    hostdb::install();
    auto *d = new db::Database(QStringLiteral("Data_Base"));
    d->setDriverName(QStringLiteral("SQLITE"));
    d->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
    d->open();
}

// Company 1, every manifest, boxes moved in the last 30 days of the data.
void monthOfManifests(ShippingJob &job)
{
    FilterState &s = job.state();
    s.romaneio.ticked = false;
    job.selectCompany(1);
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select max(ipl.data_movimentacao) ULTIMA from korva_ven.item_pedido_lote ipl"));
    q.open();
    const double last = std::floor(q.field(0).asDateTime()) + 1;
    s.movimento = {true, last - 30, last};
    s.layout = Layout::Analitico;
    layoutChanged(s);
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Set when a page asked for was not shown: the figures would not measure what they name.
bool pageMissed = false;

// Shows page n and paints it; milliseconds.
double visit(output::TF_Preview &w, int n)
{
    QElapsedTimer t;
    t.start();
    w.gotoPage(n);
    w.runIdle(600000);
    w.ppViewer1->viewport()->repaint();
    const double r = ms(t);
    if (w.ppViewer1->currentPage() != n) {
        std::fprintf(stderr, "bench_preview: asked for page %d, shows %d\n", n, w.ppViewer1->currentPage());
        pageMissed = true;
    }
    return r;
}

int child(const QString &file)
{
    openDb(file);
    ShippingJob job;
    monthOfManifests(job);
    QElapsedTimer total;
    total.start();
    const ShippingJob::Result &r = job.execute();   // the main query open on its first row
    const double queryMs = ms(total);
    if (r.outcome != ShippingJob::Outcome::Ready) {
        std::fprintf(stderr, "bench_preview: no rows\n");
        return 1;
    }
    report::Report &rep = job.report();

    output::TF_Preview w;
    w.resize(1280, 960);
    QElapsedTimer t;
    t.start();
    w.open(rep);   // Execute without its modal loop: the same attach, show and generation
    QApplication::setActiveWindow(&w);
    while (!w.Executed || w.ppViewer1->currentPage() != 1)
        QCoreApplication::processEvents();
    w.ppViewer1->viewport()->repaint();
    const double page1 = ms(t);

    t.restart();
    w.lastPage();   // Ctrl+End
    w.runIdle(3600000);
    w.ppViewer1->viewport()->repaint();
    const double lastMs = ms(t);
    const int pages = w.pageSource()->pageCount();
    if (pages < 1 || w.ppViewer1->currentPage() != pages) {
        std::fprintf(stderr, "bench_preview: the last page was not reached\n");
        return 1;
    }
    const double back1 = visit(w, 1);
    const double middle = visit(w, pages / 2);
    std::vector<double> revisits;
    QRandomGenerator rng(7);
    for (int k = 0; k < 40; ++k)
        revisits.push_back(visit(w, 1 + int(rng.bounded(pages))));
    std::sort(revisits.begin(), revisits.end());

    // A text printed on the last page and on no other page (checked against every page of the page
    // source), searched from page 1: the find crosses every page to reach it. The last page of this
    // layout may be the slaughter summary, without box numbers: any field's text serves.
    visit(w, 1);
    report::ScreenPageSource &src = *w.pageSource();
    const std::shared_ptr<const report::Page> lastPage = src.page(pages);   // held: the checks below evict it
    const auto onlyOnLastPage = [&](const QString &text) {
        if (output::pageHits(*lastPage, text).size() != 1)
            return false;
        for (int n = 1; n < pages; ++n)
            if (src.pageMayContain(n, text) && !output::pageHits(*src.page(n), text).empty())
                return false;
        return true;
    };
    QString needle;
    for (const bool fieldsOnly : {true, false})
        for (auto it = lastPage->items.rbegin(); it != lastPage->items.rend() && needle.isEmpty(); ++it)
            if (it->kind == report::Item::Kind::Text && it->text.size() >= 6
                && (!fieldsOnly || it->element.startsWith(QLatin1String("ppDBText"))) && onlyOnLastPage(it->text))
                needle = it->text;
    if (needle.isEmpty()) {
        std::fprintf(stderr, "bench_preview: no text of the last page is printed on that page alone\n");
        return 1;
    }
    std::fprintf(stderr, "bench_preview: searching \"%s\", printed on page %d only\n", qPrintable(needle), pages);
    w.openFind();
    w.E_Localizar->setText(needle);
    t.restart();
    w.findNext();
    w.runIdle(3600000);
    const double findMs = ms(t);
    const int hit = w.ppViewer1->highlightPage();
    if (pageMissed)
        return 1;

    std::printf("query_ms %.3f\npage1_ms %.3f\nlast_ms %.3f\npages %d\nback1_ms %.3f\nmiddle_ms %.3f\n", queryMs, page1,
                lastMs, pages, back1, middle);
    std::printf("revisit_median_ms %.3f\nrevisit_max_ms %.3f\nfind_ms %.3f\nfind_page %d\n",
                revisits[revisits.size() / 2], revisits.back(), findMs, hit);
    std::printf("cache_disk_kb %.1f\ncache_mem_kb %.1f\ncheckpoints %d\nhwm_kb %ld\n",
                w.pageSource()->cacheDiskBytes() / 1024.0, w.pageSource()->cacheMemoryBytes() / 1024.0,
                w.pageSource()->checkpointCount(), bench::peakMemoryKb());
    w.close();
    return 0;
}

// Pictures of the windows on the real report (for a person to look at).
int screenshots(const QString &file, const QString &outDir)
{
    openDb(file);
    ShippingJob job;
    monthOfManifests(job);
    if (job.execute().outcome != ShippingJob::Outcome::Ready)
        return 1;
    QDir().mkpath(outDir);
    report::Report &rep = job.report();
    output::grabPreview(rep).save(QDir(outDir).filePath(QStringLiteral("preview-page1.png")));
    output::grabPreview(rep, QSize(1100, 820), 1, QStringLiteral("Cliente")).save(QDir(outDir).filePath(QStringLiteral("preview-find.png")));
    output::grabExportDialog().save(QDir(outDir).filePath(QStringLiteral("export-dialog.png")));
    forms::TF_Print_Form5 frame;
    frame.show();
    QCoreApplication::processEvents();
    frame.grab().save(QDir(outDir).filePath(QStringLiteral("print-frame.png")));
    return 0;
}

std::map<QString, double> spawn(const QString &self, const QString &file)
{
    return bench::runChild(self, {file}).value_or(std::map<QString, double>());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();   // no start-up warning where XDG_RUNTIME_DIR is unset
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--child"))
        return child(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("--screenshots"))
        return screenshots(args[2], args[3]);
    if (const auto rc = bench::checkOptions(
            args, {"--scales", "--dir"}, {},
            "usage: bench_preview [--scales 100000,1000000] [--dir DIR]\n"
            "       bench_preview --screenshots DB OUTDIR   pictures of the windows on the demo database\n"))
        return *rc;

    QList<qint64> scales{100000, 1000000};
    QString dir = QDir::current().filePath(QStringLiteral("bench-data"));
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--scales")) {
            scales.clear();
            for (const QString &s : args[i + 1].split(QLatin1Char(',')))
                scales << s.toLongLong();
        } else if (args[i] == QLatin1String("--dir")) {
            dir = args[i + 1];
        }
    }
    QDir().mkpath(dir);
    const QString self = QCoreApplication::applicationFilePath();
    std::map<qint64, double> peaks;
    bool findMissed = false;
    for (qint64 scale : scales) {
        const QString file = QDir(dir).filePath(QStringLiteral("demo-%1.db").arg(scale));
        const QString tag = scale >= 1000000 ? QStringLiteral("%1m").arg(scale / 1000000) : QStringLiteral("%1k").arg(scale / 1000);
        if (!QFileInfo::exists(file)) {
            hostdb::DemoOptions o;
            o.boxes = scale;
            const hostdb::DemoStats st = hostdb::createDatabase(file, o);
            line(QStringLiteral("preview_%1_demo_build").arg(tag), st.seconds, "s");
        }
        spawn(self, file);   // warm-up: the file into the page cache
        const auto r = spawn(self, file);
        if (r.empty()) {
            std::fprintf(stderr, "bench_preview: the case failed at scale %lld\n", scale);
            return 1;
        }
        const QString n = QStringLiteral("preview_%1_analitico").arg(tag);
        const auto v = [&](const char *k) { auto it = r.find(QString::fromLatin1(k)); return it == r.end() ? 0.0 : it->second; };
        line(n + QStringLiteral("_pages"), v("pages"), "pages");
        line(n + QStringLiteral("_query_first_row"), v("query_ms"), "ms");
        line(n + QStringLiteral("_page1_painted"), v("page1_ms"), "ms");
        bench::verdict(n + QStringLiteral("_page1_within_100ms"), v("page1_ms") < 100);
        line(n + QStringLiteral("_last_page_after_ctrl_end"), v("last_ms"), "ms");
        line(n + QStringLiteral("_back_to_page1"), v("back1_ms"), "ms");
        line(n + QStringLiteral("_middle_page"), v("middle_ms"), "ms");
        line(n + QStringLiteral("_revisit_median"), v("revisit_median_ms"), "ms");
        line(n + QStringLiteral("_revisit_worst"), v("revisit_max_ms"), "ms");
        bench::verdict(n + QStringLiteral("_revisits_within_30ms"),
                       std::max({v("back1_ms"), v("middle_ms"), v("revisit_max_ms")}) < 30);
        const bool hitLast = v("find_page") == v("pages");
        line(n + QStringLiteral("_find_page1_to_last_page"), v("find_ms"), "ms");
        bench::verdict(n + QStringLiteral("_find_hit_is_last_page"), hitLast);
        bench::verdict(n + QStringLiteral("_find_last_page_within_1s"), hitLast && v("find_ms") < 1000);
        findMissed = findMissed || !hitLast;
        line(n + QStringLiteral("_row_cache_disk"), v("cache_disk_kb") / 1024.0, "MB");
        line(n + QStringLiteral("_row_cache_memory"), v("cache_mem_kb") / 1024.0, "MB");
        line(n + QStringLiteral("_checkpoints"), v("checkpoints"), "count");
        line(n + QStringLiteral("_peak_memory"), v("hwm_kb") / 1024.0, "MB");
        peaks[scale] = v("hwm_kb") / 1024.0;
    }
    if (peaks.count(100000) && peaks.count(1000000) && peaks[100000] > 0) {
        const double ratio = peaks[1000000] / peaks[100000];
        line(QStringLiteral("preview_peak_memory_ratio_1m_to_100k"), ratio, "x");
        bench::verdict(QStringLiteral("preview_peak_memory_within_1_5x"), ratio <= 1.5);
    }
    if (findMissed) {
        std::fprintf(stderr, "bench_preview: the find did not stop on the only page that holds its text\n");
        return 1;
    }
    return 0;
}
