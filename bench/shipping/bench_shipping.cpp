// bench_shipping: the shipping report on demo databases of 100,000 and 1,000,000 boxes, one month of
// every manifest of company 1, analytic and synthetic, to PDF and to XLSX; then the whole history of
// company 1 (every manifest, no dates) in the analytic layout to PDF, XLSX and CSV at the largest
// scale. Each case runs in a child process of its own so that its peak memory is its own. Prints
// "NAME VALUE UNIT" lines.
//
//   bench_shipping [--scales 100000,1000000] [--dir DIR] [--repeat N] [--no-full-history]
//
// DIR holds the demo databases as demo-<boxes>.db (built there when missing) and the outputs.
// Every case prints its bare query beside it (the composition and the main query alone, every row
// read: the floor of the run's cost). Targets (the _within_ lines): a month of the analytic layout
// as PDF within 1.5 times its bare query and as XLSX within 1.3 times, the synthetic layout within
// 1.5 times in both; the whole history within 1.5 times its bare query in every format and under
// 150 MB at 1,000,000 boxes.
#include "../support/bench_util.h"
#include "db/database.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "reports/shipping/job.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>

using namespace shipping;

namespace {

// A run's time at most this many times its bare query.
constexpr double kPdfRatio = 1.5;
constexpr double kAnalyticXlsxRatio = 1.3;
constexpr double kSyntheticXlsxRatio = 1.5;
constexpr double kFullHistoryRatio = 1.5;

void openDb(const QString &file)
{
    static db::Database *d = nullptr;
    hostdb::install();
    d = new db::Database(QStringLiteral("Data_Base"));
    d->setDriverName(QStringLiteral("SQLITE"));
    d->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
    d->open();
}

// Company 1, every manifest, analytic, boxes moved on any day of the data.
void wholeHistory(ShippingJob &job)
{
    FilterState &s = job.state();
    s.romaneio.ticked = false;
    job.selectCompany(1);
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select min(ipl.data_movimentacao) PRIMEIRA, max(ipl.data_movimentacao) ULTIMA"
                            " from korva_ven.item_pedido_lote ipl"));
    q.open();
    s.movimento = {true, std::floor(q.field(0).asDateTime()), std::floor(q.field(1).asDateTime()) + 1};
    s.layout = Layout::Analitico;
    layoutChanged(s);
}

// Company 1, every manifest, boxes moved in the last 30 days of the data.
void monthOfManifests(ShippingJob &job, bool sintetico)
{
    FilterState &s = job.state();
    s.romaneio.ticked = false;
    job.selectCompany(1);
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select max(ipl.data_movimentacao) ULTIMA from korva_ven.item_pedido_lote ipl"));
    q.open();
    const double last = std::floor(q.field(0).asDateTime()) + 1;
    s.movimento = {true, last - 30, last};
    s.layout = sintetico ? Layout::Sintetico : Layout::Analitico;
    layoutChanged(s);
}

// One case in this (child) process: prints "key value" lines for the parent.
int child(const QString &file, const QString &mode, const QString &out)
{
    openDb(file);
    const bool sintetico = mode.endsWith(QLatin1String("sintetico"));
    ShippingJob job;
    if (mode.endsWith(QLatin1String("-full")))
        wholeHistory(job);
    else
        monthOfManifests(job, sintetico);
    QElapsedTimer t;
    t.start();
    if (mode.startsWith(QLatin1String("bare"))) {
        db::Query &q = job.openMainQueryOnly();
        qint64 rows = 0;
        for (; !q.eof(); q.next())
            ++rows;
        std::printf("ms %.3f\nrows %lld\nhwm_kb %ld\n", t.nsecsElapsed() / 1e6, rows, bench::peakMemoryKb());
        return 0;
    }
    const ShippingJob::Result &r = job.execute();
    const double queryOpenMs = t.nsecsElapsed() / 1e6;
    if (r.outcome != ShippingJob::Outcome::Ready) {
        std::fprintf(stderr, "no rows for %s\n", qPrintable(mode));
        return 1;
    }
    output::ExportTarget target;
    target.path = out;
    const output::ExportFormat format = mode.startsWith(QLatin1String("pdf"))  ? output::ExportFormat::Pdf
                                      : mode.startsWith(QLatin1String("csv")) ? output::ExportFormat::Csv
                                                                               : output::ExportFormat::XlsxTyped;
    const int pages = job.exportTo(format, target).pages;
    std::printf("ms %.3f\nopen_ms %.3f\npages %d\nhwm_kb %ld\n", t.nsecsElapsed() / 1e6, queryOpenMs, pages, bench::peakMemoryKb());
    return 0;
}

struct CaseResult {
    double ms = 0;
    double pages = 0;
    double rows = 0;
    double peakMb = 0;
    bool ok = false;
};

CaseResult spawn(const QString &self, const QString &file, const QString &mode, const QString &out)
{
    CaseResult r;
    const auto kv = bench::runChild(self, {file, mode, out});
    if (!kv)
        return r;
    const auto value = [&](const char *key) {
        const auto it = kv->find(QString::fromLatin1(key));
        return it == kv->end() ? 0.0 : it->second;
    };
    r.ok = true;
    r.ms = value("ms");
    r.pages = value("pages");
    r.rows = value("rows");
    r.peakMb = value("hwm_kb") / 1024.0;
    return r;
}

// The whole history of company 1 at one scale, analytic, to PDF, XLSX and CSV: time and peak memory
// of each (one run; the embedded database must sort and group it without holding it in memory).
int wholeHistoryRun(const QString &self, const QString &dir, qint64 scale)
{
    const QString file = QDir(dir).filePath(QStringLiteral("demo-%1.db").arg(scale));
    const QString tag = scale >= 1000000 ? QStringLiteral("%1m").arg(scale / 1000000) : QStringLiteral("%1k").arg(scale / 1000);
    const QString n = QStringLiteral("shipping_%1_full_history_analitico").arg(tag);
    spawn(self, file, QStringLiteral("bare-analitico-full"), {});   // warm-up: the file into the page cache
    const CaseResult bare = spawn(self, file, QStringLiteral("bare-analitico-full"), {});
    if (!bare.ok) {
        std::fprintf(stderr, "bench_shipping: the whole history's bare query failed at scale %lld\n", scale);
        return 1;
    }
    bench::figure(n + QStringLiteral("_rows"), bare.rows, "rows");
    bench::figure(n + QStringLiteral("_bare_query"), bare.ms, "ms");
    bench::figure(n + QStringLiteral("_bare_query_peak_memory"), bare.peakMb, "MB");
    double peak = 0;
    for (const char *format : {"pdf", "xlsx", "csv"}) {
        const QString f = QString::fromLatin1(format);
        const QString out = QDir(dir).filePath(QStringLiteral("out-full-history.%1").arg(f));
        const CaseResult r = spawn(self, file, f + QStringLiteral("-analitico-full"), out);
        if (!r.ok) {
            std::fprintf(stderr, "bench_shipping: the whole history to %s failed at scale %lld\n", format, scale);
            return 1;
        }
        if (f == QLatin1String("pdf"))
            bench::figure(n + QStringLiteral("_pdf_pages"), r.pages, "pages");
        bench::figure(n + QStringLiteral("_%1_total").arg(f), r.ms, "ms");
        bench::figure(n + QStringLiteral("_%1_ratio_to_query").arg(f), bare.ms > 0 ? r.ms / bare.ms : 0, "x");
        bench::verdict(n + QStringLiteral("_%1_within_1.5x_bare_query").arg(f), r.ms <= kFullHistoryRatio * bare.ms);
        bench::figure(n + QStringLiteral("_%1_peak_memory").arg(f), r.peakMb, "MB");
        peak = std::max(peak, r.peakMb);
    }
    bench::figure(n + QStringLiteral("_peak_memory"), peak, "MB");
    if (scale >= 1000000)
        bench::verdict(n + QStringLiteral("_within_150mb"), peak < 150);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();   // no start-up warning where XDG_RUNTIME_DIR is unset
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3], args[4]);

    if (const auto rc = bench::checkOptions(
            args, {"--scales", "--dir", "--repeat"}, {"--no-full-history"},
            "usage: bench_shipping [--scales 100000,1000000] [--dir DIR] [--repeat N] [--no-full-history]\n"
            "  --scales  demo database sizes in boxes (default 100000,1000000)\n"
            "  --dir     folder of the demo databases, named demo-<boxes>.db, built there when\n"
            "            missing; the outputs are written there too (default ./bench-data)\n"
            "  --repeat  runs of each case; medians are printed (default 3)\n"
            "  --no-full-history  leave out the whole history run at the largest scale\n"))
        return *rc;
    const bool fullHistory = !args.contains(QStringLiteral("--no-full-history"));
    args.removeAll(QStringLiteral("--no-full-history"));
    QList<qint64> scales{100000, 1000000};
    QString dir = QDir::current().filePath(QStringLiteral("bench-data"));
    int repeat = 3;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--scales")) {
            scales.clear();
            for (const QString &s : args[i + 1].split(QLatin1Char(',')))
                scales << s.toLongLong();
        } else if (args[i] == QLatin1String("--dir")) {
            dir = args[i + 1];
        } else if (args[i] == QLatin1String("--repeat")) {
            repeat = std::max(1, args[i + 1].toInt());
        }
    }
    QDir().mkpath(dir);
    const QString self = QCoreApplication::applicationFilePath();

    for (qint64 scale : scales) {
        const QString file = QDir(dir).filePath(QStringLiteral("demo-%1.db").arg(scale));
        const QString tag = scale >= 1000000 ? QStringLiteral("%1m").arg(scale / 1000000) : QStringLiteral("%1k").arg(scale / 1000);
        if (!QFileInfo::exists(file)) {
            hostdb::DemoOptions o;
            o.boxes = scale;
            const hostdb::DemoStats st = hostdb::createDatabase(file, o);
            bench::figure(QStringLiteral("shipping_%1_demo_build").arg(tag), st.seconds, "s");
        }
        for (const char *layout : {"analitico", "sintetico"}) {
            const QString L = QString::fromLatin1(layout);
            std::vector<double> bare, pdf, xlsx, pdfPages, pdfBytes;
            double barePeak = 0, pdfPeak = 0, xlsxPeak = 0, rows = 0;
            spawn(self, file, QStringLiteral("bare-") + L, {});   // warm-up: the file into the page cache
            for (int k = 0; k < repeat; ++k) {
                CaseResult b = spawn(self, file, QStringLiteral("bare-") + L, {});
                const QString pdfOut = QDir(dir).filePath(QStringLiteral("out-%1.pdf").arg(L));
                CaseResult p = spawn(self, file, QStringLiteral("pdf-") + L, pdfOut);
                pdfBytes.push_back(double(QFileInfo(pdfOut).size()));
                CaseResult x = spawn(self, file, QStringLiteral("xlsx-") + L, QDir(dir).filePath(QStringLiteral("out-%1.xlsx").arg(L)));
                if (!b.ok || !p.ok || !x.ok) {
                    std::fprintf(stderr, "bench_shipping: a case failed at scale %lld (%s)\n", scale, layout);
                    return 1;
                }
                bare.push_back(b.ms);
                pdf.push_back(p.ms);
                xlsx.push_back(x.ms);
                pdfPages.push_back(p.pages);
                barePeak = std::max(barePeak, b.peakMb);
                pdfPeak = std::max(pdfPeak, p.peakMb);
                xlsxPeak = std::max(xlsxPeak, x.peakMb);
                rows = b.rows;
            }
            const QString n = QStringLiteral("shipping_%1_%2").arg(tag, L);
            const double q = bench::median(bare), p = bench::median(pdf), x = bench::median(xlsx), pages = bench::median(pdfPages);
            bench::figure(n + QStringLiteral("_rows"), rows, "rows");
            bench::figure(n + QStringLiteral("_bare_query"), q, "ms");
            bench::figure(n + QStringLiteral("_pdf_total"), p, "ms");
            bench::figure(n + QStringLiteral("_pdf_pages"), pages, "pages");
            bench::figure(n + QStringLiteral("_pdf_pages_per_s"), p > 0 ? pages / (p / 1000.0) : 0, "pages/s");
            bench::figure(n + QStringLiteral("_pdf_query_share"), p > 0 ? 100.0 * q / p : 0, "%");
            bench::figure(n + QStringLiteral("_pdf_ratio_to_query"), q > 0 ? p / q : 0, "x");
            bench::verdict(n + QStringLiteral("_pdf_within_1.5x_bare_query"), p <= kPdfRatio * q);
            bench::figure(n + QStringLiteral("_pdf_bytes_per_page"), pages > 0 ? bench::median(pdfBytes) / pages : 0, "bytes");
            bench::figure(n + QStringLiteral("_pdf_peak_memory"), pdfPeak, "MB");
            bench::figure(n + QStringLiteral("_xlsx_total"), x, "ms");
            bench::figure(n + QStringLiteral("_xlsx_query_share"), x > 0 ? 100.0 * q / x : 0, "%");
            bench::figure(n + QStringLiteral("_xlsx_ratio_to_query"), q > 0 ? x / q : 0, "x");
            const double xlsxRatio = L == QLatin1String("analitico") ? kAnalyticXlsxRatio : kSyntheticXlsxRatio;
            bench::verdict(n + QStringLiteral("_xlsx_within_%1x_bare_query").arg(xlsxRatio), x <= xlsxRatio * q);
            bench::figure(n + QStringLiteral("_xlsx_peak_memory"), xlsxPeak, "MB");
            bench::figure(n + QStringLiteral("_bare_query_peak_memory"), barePeak, "MB");
        }
    }
    if (fullHistory && !scales.isEmpty())
        return wholeHistoryRun(self, dir, *std::max_element(scales.begin(), scales.end()));
    return 0;
}
