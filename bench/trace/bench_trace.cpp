// bench_trace: the recall trace on the demo database of 1,000,000 boxes (company 1): a single
// slaughter lot with its possible boxes, that lot's slaughter day through the three links, two
// traceability codes as printed (a plant code of that day, a production-order item's code) and a
// single production day traced to page 1 (execute() and the first page produced), a week of
// slaughter days to PDF (every page), each beside the bare main query
// (composition, the query and every row read) in the same run. Each case runs in a child process of
// its own, after a warm-up run, so that the file is in the page cache and no case profits from
// another's SQLite cache. Prints "NAME VALUE UNIT" lines.
//
//   bench_trace [--scale 1000000] [--dir DIR] [--repeat N]
//
// DIR holds the demo database as demo-<boxes>.db (built there when missing) and the outputs.
// Each case also prints the CPU time (user and system, all threads) of the same runs ("_cpu").
// Targets: the lot, the slaughter day, the codes and the production day to page 1 under 200 ms, the
// week under 2 s and within 1.5 times its bare query (the _within_ lines).
#include "../support/bench_util.h"
#include "db/database.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "report/screen.h"
#include "reports/trace/job.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QDate>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>

namespace {

const QString kAlias = QStringLiteral("Data_Base");

void openDb(const QString &file)
{
    static db::Database *d = nullptr;
    hostdb::install();
    d = new db::Database(kAlias);
    d->setDriverName(QStringLiteral("SQLITE"));
    d->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
    d->open();
}

// The filter of a case: "lot N", "slaughter D" (one slaughter day), "code C" and "opcode C" (a
// traceability code as printed), "day D" (one production day), "week D" (the 7 slaughter days up to D).
void setFilter(trace::TraceFilter &f, const QString &what, const QString &text)
{
    f = {};
    f.empresa = 1;
    const double value = text.toDouble();
    if (what == QLatin1String("lot"))
        f.lotes = {qint64(value)};
    else if (what == QLatin1String("slaughter"))
        f.abate = {true, value, value};
    else if (what == QLatin1String("code") || what == QLatin1String("opcode"))
        f.rastreabilidade = text;
    else if (what == QLatin1String("day"))
        f.producao = {true, value, value};
    else
        f.abate = {true, value - 6, value};
}

// One case in this (child) process: prints "key value" lines for the parent.
//   bare:  composition and the main query alone, every row read
//   page1: execute() and page 1 produced
//   pdf:   execute() and every page written to `out`
int child(const QString &file, const QString &mode, const QString &what, const QString &value, const QString &out)
{
    openDb(file);
    trace::TraceJob job(kAlias);
    setFilter(job.filter(), what, value);
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::cpuMs();
    if (mode == QLatin1String("bare")) {
        db::Query &q = job.openMainQueryOnly();
        qint64 rows = 0;
        for (; !q.eof(); q.next())
            ++rows;
        std::printf("ms %.3f\ncpu_ms %.3f\nrows %lld\nhwm_kb %ld\n", t.nsecsElapsed() / 1e6, bench::cpuMs() - cpu0, rows,
                    bench::peakMemoryKb());
        return 0;
    }
    if (mode == QLatin1String("balance")) {
        const trace::Balance b = job.balanceOnly();
        const trace::BalanceLine all = b.total();
        std::printf("ms %.3f\nproduced %lld\nunplaced %lld\nhwm_kb %ld\n", t.nsecsElapsed() / 1e6, all.produced.boxes,
                    all.unplaced.boxes, bench::peakMemoryKb());
        return 0;
    }
    const trace::TraceJob::Result &r = job.execute();
    const double executeMs = t.nsecsElapsed() / 1e6;
    if (r.outcome != trace::TraceJob::Outcome::Ready) {
        std::fprintf(stderr, "bench_trace: %s %s: %s\n", qPrintable(what), qPrintable(value), qPrintable(r.message));
        return 1;
    }
    int pages = 0;
    if (mode == QLatin1String("page1")) {
        report::ScreenPageSource source(job.report());
        source.start();
        if (!source.page(1)) {
            std::fprintf(stderr, "bench_trace: no page 1\n");
            return 1;
        }
        pages = 1;
    } else {
        output::ExportTarget target;
        target.path = out;
        pages = job.exportTo(output::ExportFormat::Pdf, target).pages;
    }
    std::printf("ms %.3f\ncpu_ms %.3f\nexecute_ms %.3f\npages %d\nboxes %lld\ncustomers %lld\nhwm_kb %ld\n",
                t.nsecsElapsed() / 1e6, bench::cpuMs() - cpu0, executeMs, pages, r.totals.boxes, r.totals.customers,
                bench::peakMemoryKb());
    return 0;
}

struct CaseResult {
    bool ok = false;
    std::map<QString, double> kv;
    double operator[](const char *key) const
    {
        const auto it = kv.find(QString::fromLatin1(key));
        return it == kv.end() ? 0.0 : it->second;
    }
};

CaseResult spawn(const QString &self, const QStringList &args)
{
    CaseResult r;
    if (const auto kv = bench::runChild(self, args)) {
        r.ok = true;
        r.kv = *kv;
    }
    return r;
}

// The first column of the first row (the case's lot or day), read once by the parent; `lot` is
// bound to :LOTE when the text has it.
double scalar(const QString &sql, double lot = 0)
{
    db::Query q(kAlias);
    q.setSql(sql);
    if (sql.contains(QLatin1String(":LOTE")))
        q.paramByName(QStringLiteral("LOTE")).setAsFloat(lot);
    q.open();
    if (q.eof())
        return 0;
    return q.field(0).dataType() == db::FieldType::Date ? q.field(0).asDateTime() : q.field(0).asFloat();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();   // no start-up warning where XDG_RUNTIME_DIR is unset
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 7 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3], args[4], args[5], args[6]);

    if (const auto rc = bench::checkOptions(
            args, {"--scale", "--dir", "--repeat"}, {},
            "usage: bench_trace [--scale 1000000] [--dir DIR] [--repeat N]\n"
            "  --scale   demo database size in boxes (default 1000000)\n"
            "  --dir     folder of the demo database, named demo-<boxes>.db, built there when\n"
            "            missing; the outputs are written there too (default ./bench-data)\n"
            "  --repeat  runs of each case; medians are printed (default 5)\n"))
        return *rc;
    qint64 scale = 1000000;
    QString dir = QDir::current().filePath(QStringLiteral("bench-data"));
    int repeat = 5;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--dir"))
            dir = args[i + 1];
        else if (args[i] == QLatin1String("--repeat"))
            repeat = std::max(1, args[i + 1].toInt());
    }
    QDir().mkpath(dir);
    const QString self = QCoreApplication::applicationFilePath();
    const QString file = QDir(dir).filePath(QStringLiteral("demo-%1.db").arg(scale));
    const QString tag = scale >= 1000000 ? QStringLiteral("%1m").arg(scale / 1000000) : QStringLiteral("%1k").arg(scale / 1000);
    if (!QFileInfo::exists(file)) {
        hostdb::DemoOptions o;
        o.boxes = scale;
        const hostdb::DemoStats st = hostdb::createDatabase(file, o);
        bench::figure(QStringLiteral("trace_%1_demo_build").arg(tag), st.seconds, "s");
    }

    // The cases' lot and day: company 1's slaughter lot with the most shipped boxes, and its busiest
    // production day (the worst single lot and day of the data).
    openDb(file);
    const double lot = scalar(QStringLiteral(
        "select la.numero_lote, count(*) n"
        "  from korva_pec.lote_abate la, korva_pec.registro_abate r, korva_pcp.quarteio q,"
        "       korva_pcp.lote_entrada le, korva_ven.item_pedido_lote ipl, korva_ven.item_pedido itp,"
        "       korva_ven.pedido ped"
        " where r.id_lote_abate = la.id_lote_abate and q.id_registro_abate = r.id_registro_abate"
        "   and le.id_lote_entrada = q.id_lote_entrada and ipl.id_item_pedido_lote = le.id_item_pedido_lote"
        "   and itp.sequencial_item_pedido = ipl.sequencial_item_pedido and ped.sequencial_pedido = itp.sequencial_pedido"
        "   and ped.codigo_empresa = 1 group by la.numero_lote order by n desc, la.numero_lote"));
    const double day = scalar(QStringLiteral(
        "select trunc(le.data_producao) dia, count(*) n"
        "  from korva_pcp.lote_entrada le, korva_ven.item_pedido_lote ipl, korva_ven.item_pedido itp,"
        "       korva_ven.pedido ped"
        " where ipl.id_item_pedido_lote = le.id_item_pedido_lote"
        "   and itp.sequencial_item_pedido = ipl.sequencial_item_pedido and ped.sequencial_pedido = itp.sequencial_pedido"
        "   and ped.codigo_empresa = 1 group by trunc(le.data_producao) order by n desc, 1"));
    const double slaughter =
        scalar(QStringLiteral("select min(data_abate) from korva_pec.lote_abate where numero_lote = :LOTE"), lot);
    bench::figure(QStringLiteral("trace_%1_lot_number").arg(tag), lot, "lot");
    bench::figure(QStringLiteral("trace_%1_slaughter_day").arg(tag), std::floor(slaughter), "days");
    bench::figure(QStringLiteral("trace_%1_day").arg(tag), day, "days");
    // Codes as printed: the plant's code of the lot's slaughter day, and the production-order item
    // code carried by the most boxes of company 1.
    const QDate sd = QDate(1899, 12, 30).addDays(qint64(std::floor(slaughter)));
    const QString plantCode = QStringLiteral("1234") + sd.toString(QStringLiteral("ddMMyy")) + QString(4, QChar(0x00D8));
    QString opCode;
    {
        db::Query q(kAlias);
        q.setSql(QStringLiteral(
            "select it.rastreabilidade, count(*) n from korva_pcp.item_tabela_pcp it, korva_pcp.tabela_pcp tp,"
            "       korva_pcp.lote_entrada le"
            " where tp.id_tabela_pcp = it.id_tabela_pcp and tp.codigo_empresa = 1"
            "   and le.id_item_tabela_pcp = it.id_item_tabela_pcp and it.rastreabilidade is not null"
            " group by it.rastreabilidade order by n desc, 1"));
        q.open();
        opCode = q.eof() ? QString() : q.field(0).asString();
    }
    std::printf("trace_%s_codes %s %s\n", qPrintable(tag), qPrintable(plantCode), qPrintable(opCode));

    struct Case {
        const char *what;
        QString value;
        const char *mode;       // page1 or pdf
        double targetMs;
        bool balance;           // the balance's query alone measured beside (slaughter filters)
    };
    const QString slaughterDay = QString::number(std::floor(slaughter), 'f', 0);
    const Case cases[] = {
        {"lot", QString::number(lot, 'f', 0), "page1", 200, true},
        {"slaughter", slaughterDay, "page1", 300, true},
        {"code", plantCode, "page1", 200, false},
        {"opcode", opCode, "page1", 200, false},
        {"day", QString::number(day, 'f', 0), "page1", 200, false},
        {"week", slaughterDay, "pdf", 2000, true},
    };
    for (const Case &c : cases) {
        const QString what = QString::fromLatin1(c.what), mode = QString::fromLatin1(c.mode);
        const QString &value = c.value;
        const QString out = QDir(dir).filePath(QStringLiteral("trace-%1.pdf").arg(what));
        spawn(self, {file, QStringLiteral("bare"), what, value, QString()});   // warm-up: the file into the page cache
        std::vector<double> bare, full, execute, balance, bareCpu, fullCpu;
        CaseResult last, lastBare, lastBalance;
        for (int k = 0; k < repeat; ++k) {
            lastBare = spawn(self, {file, QStringLiteral("bare"), what, value, QString()});
            last = spawn(self, {file, mode, what, value, out});
            if (!lastBare.ok || !last.ok) {
                std::fprintf(stderr, "bench_trace: the %s case failed\n", c.what);
                return 1;
            }
            if (c.balance) {
                lastBalance = spawn(self, {file, QStringLiteral("balance"), what, value, QString()});
                if (!lastBalance.ok) {
                    std::fprintf(stderr, "bench_trace: the %s balance failed\n", c.what);
                    return 1;
                }
                balance.push_back(lastBalance["ms"]);
            }
            bare.push_back(lastBare["ms"]);
            full.push_back(last["ms"]);
            bareCpu.push_back(lastBare["cpu_ms"]);
            fullCpu.push_back(last["cpu_ms"]);
            execute.push_back(last["execute_ms"]);
        }
        const QString n = QStringLiteral("trace_%1_%2").arg(tag, what);
        const double total = bench::median(full);
        bench::figure(n + QStringLiteral("_rows"), lastBare["rows"], "rows");
        bench::figure(n + QStringLiteral("_boxes"), last["boxes"], "boxes");
        bench::figure(n + QStringLiteral("_customers"), last["customers"], "customers");
        bench::figure(n + QStringLiteral("_bare_query"), bench::median(bare), "ms");
        bench::figure(n + QStringLiteral("_bare_query_cpu"), bench::median(bareCpu), "ms");
        if (c.balance) {
            bench::figure(n + QStringLiteral("_balance_produced"), lastBalance["produced"], "boxes");
            bench::figure(n + QStringLiteral("_balance_unplaced"), lastBalance["unplaced"], "boxes");
            bench::figure(n + QStringLiteral("_bare_balance"), bench::median(balance), "ms");
        }
        bench::figure(n + QStringLiteral("_execute"), bench::median(execute), "ms");
        const QString outcome = mode == QLatin1String("pdf") ? QStringLiteral("_pdf_total") : QStringLiteral("_page1");
        bench::figure(n + outcome, total, "ms");
        bench::figure(n + outcome + QStringLiteral("_cpu"), bench::median(fullCpu), "ms");
        if (mode == QLatin1String("pdf"))
            bench::figure(n + QStringLiteral("_pdf_pages"), last["pages"], "pages");
        bench::figure(n + QStringLiteral("_peak_memory"), last["hwm_kb"] / 1024.0, "MB");
        bench::verdict(n + outcome + QStringLiteral("_within_%1ms").arg(c.targetMs), total < c.targetMs);
        if (mode == QLatin1String("pdf")) {
            const double q = bench::median(bare);
            bench::figure(n + QStringLiteral("_pdf_ratio_to_query"), q > 0 ? total / q : 0, "x");
            bench::verdict(n + QStringLiteral("_pdf_within_1.5x_bare_query"), total <= 1.5 * q);
            // CPU time beside it: on shared cores the wall clock measures the load as much as the run.
            const double qc = bench::median(bareCpu);
            bench::figure(n + QStringLiteral("_pdf_cpu_ratio_to_query"), qc > 0 ? bench::median(fullCpu) / qc : 0, "x");
        }
    }
    return 0;
}
