// Host database figures (one "NAME VALUE UNIT" line each):
//   hostdb_build_<N>_boxes                 demo database build time
//   hostdb_<N>_<query>_query               median run through db::Query (translation cached), all rows read
//   hostdb_<N>_<query>_sqlite3_shell       median run of the same translated text in the sqlite3 shell
//   hostdb_<N>_<query>_ratio               the two divided
//   ..._query_cpu, ..._sqlite3_shell_cpu, ..._ratio_cpu: the same in CPU time (the machine is shared)
// Queries: the analytic and synthetic region texts with a one-manifest filter and a one-month movement range,
// and the synthetic traceability text over every shipment of company 1 (timed once).
//
// usage: bench_hostdb [--boxes N,N,...] [--runs R] [--dir DIR]
// With --dir the databases are kept there and reused by later runs (no build line then).

#include "../support/bench_util.h"
#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "db/sqlite_extension.h"
#include "hostdb/core/hostdb.h"
#include "reports/shipping/run.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The report's filter state for one case: company 1, every row unticked but those the case sets.
shipping::FilterState reportState(bool synthetic)
{
    shipping::FilterState s;
    s.company.code = 1;
    s.romaneio.ticked = false;
    s.layout = synthetic ? shipping::Layout::Sintetico : shipping::Layout::Analitico;
    return s;
}

struct Bench {
    QString name;
    shipping::ComposedQuery query;   // the report's main query as the report composes it
    int maxRuns = 1000;              // long cases are timed fewer times
};

qint64 runOnce(const QString &alias, const Bench &b)
{
    db::Query q(alias);
    shipping::bindComposed(q, b.query);
    q.setUniDirectional(true);
    q.open();
    qint64 rows = 0;
    for (; !q.eof(); q.next()) {
        for (int i = 0; i < q.fieldCount(); ++i)
            (void)q.field(i).value();
        ++rows;
    }
    return rows;
}

// Median "Run Time" (real, and user + sys) of the translated text in the sqlite3 shell, in milliseconds.
std::pair<double, double> shellRun(const QString &dbPath, const Bench &b, int runs)
{
    const db::TranslatedSql t = db::sqliteExtension()->translate(b.query.text());
    QString script = QStringLiteral(".load %1\n").arg(QStringLiteral(KORVA_SQLITE_EXT));
    for (int k = 0; k < t.paramNames.size(); ++k) {
        const db::Value &v = b.query.find(t.paramNames[k])->value;
        script += QStringLiteral(".parameter set ?%1 %2\n").arg(k + 1).arg(QString::number(v.toDouble(), 'f', 8));
    }
    script += QStringLiteral(".output /dev/null\n.timer on\n");
    for (int r = 0; r < runs + 1; ++r)
        script += t.sql + QStringLiteral(";\n");
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {dbPath});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(600000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (!err.trimmed().isEmpty())
        std::fprintf(stderr, "sqlite3: %s\n", err.toUtf8().constData());
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    std::vector<double> times, cpu;
    auto it = re.globalMatch(out);
    bool first = true;
    while (it.hasNext()) {
        const auto m = it.next();
        if (first) {   // warm-up
            first = false;
            continue;
        }
        times.push_back(m.captured(1).toDouble() * 1000.0);
        cpu.push_back((m.captured(2).toDouble() + m.captured(3).toDouble()) * 1000.0);
    }
    return {bench::median(times), bench::median(cpu)};
}

} // namespace

int main(int argc, char **argv)
{
    korva::ensureRuntimeDir();   // no start-up warning where XDG_RUNTIME_DIR is unset
    QCoreApplication app(argc, argv);
    QList<qint64> scales = {100000, 1000000};
    int runs = 5;
    QString dirArg;
    const QStringList args = app.arguments();
    if (const auto rc = bench::checkOptions(
            args, {"--boxes", "--runs", "--dir"}, {},
            "usage: bench_hostdb [--boxes N,N,...] [--runs R] [--dir DIR]\n"
            "Builds demo databases (default 100000 and 1000000 boxes; kept and reused with --dir) and\n"
            "prints NAME VALUE UNIT lines: build time, and per query (one manifest, one month of\n"
            "movements, the company's whole traceability list) the median time through db::Query\n"
            "and in the sqlite3 shell, wall and CPU.\n"))
        return *rc;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--boxes")) {
            scales.clear();
            for (const QString &s : args[++i].split(QLatin1Char(',')))
                scales << s.toLongLong();
        } else if (args[i] == QLatin1String("--runs")) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--dir")) {
            dirArg = args[++i];
        }
    }
    QTemporaryDir tmp;
    const QString dir = dirArg.isEmpty() ? tmp.path() : dirArg;
    try {
        hostdb::install();
        for (qint64 boxes : scales) {
            const QString path = QStringLiteral("%1/bench_%2.db").arg(dir).arg(boxes);
            if (dirArg.isEmpty() || !QFile::exists(path)) {
                hostdb::DemoOptions o;
                o.boxes = boxes;
                o.overwrite = true;
                const auto stats = hostdb::createDatabase(path, o);
                bench::figure(QStringLiteral("hostdb_build_%1_boxes").arg(boxes), stats.seconds, "s");
            }

            const QString alias = QStringLiteral("BENCH_%1").arg(boxes);
            db::Database database(alias);
            database.setDriverName(QStringLiteral("SQLITE"));
            database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=DEMO")});

            // A manifest of company 1 of typical size, and the last full month of movements.
            db::Query pick(alias);
            pick.setSql(QStringLiteral("select max(sequencial_romaneio) rom from korva_ven.romaneio where codigo_empresa = 1"));
            pick.open();
            const double rom = pick.field(0).asFloat();
            pick.close();
            const double monthStart = db::toDays(QDate(2026, 11, 1));
            const double monthEnd = db::toDays(QDate(2026, 11, 30)) + (86399.0 / 86400.0);

            auto compose = [](shipping::FilterState st) {
                shipping::aplicaEscolhaLayout(st);
                return shipping::composeRun(st).main;
            };
            shipping::FilterState manifest = reportState(false), month = reportState(false);
            manifest.romaneio = {true, qint64(rom), {}};
            month.movimento = {true, monthStart, monthEnd};
            shipping::FilterState manifestSynthetic = manifest, monthSynthetic = month, company = reportState(true);
            manifestSynthetic.layout = monthSynthetic.layout = shipping::Layout::Sintetico;
            company.codRastreabilidade = true;
            std::vector<Bench> benches = {
                {QStringLiteral("analytic_manifest"), compose(manifest)},
                {QStringLiteral("analytic_month"), compose(month)},
                {QStringLiteral("synthetic_manifest"), compose(manifestSynthetic)},
                {QStringLiteral("synthetic_month"), compose(monthSynthetic)},
                // Every shipment of the company with traceability (~310k rows at 1M boxes).
                {QStringLiteral("synthetic_traceability_company"), compose(company), 1},
            };

            for (const Bench &b : benches) {
                const qint64 rows = runOnce(alias, b);   // warm-up, translation cached
                const int caseRuns = std::min(runs, b.maxRuns);
                std::vector<double> times, cpu;
                for (int r = 0; r < caseRuns; ++r) {
                    QElapsedTimer t;
                    t.start();
                    const double c0 = bench::cpuMs();
                    runOnce(alias, b);
                    cpu.push_back(bench::cpuMs() - c0);
                    times.push_back(t.nsecsElapsed() / 1e6);
                }
                const double ours = bench::median(times), oursCpu = bench::median(cpu);
                const auto [shell, shellCpu] = shellRun(path, b, caseRuns);
                const QString prefix = QStringLiteral("hostdb_%1_%2").arg(boxes).arg(b.name);
                bench::figure(prefix + QStringLiteral("_rows"), double(rows), "rows");
                bench::figure(prefix + QStringLiteral("_query"), ours, "ms");
                bench::figure(prefix + QStringLiteral("_sqlite3_shell"), shell, "ms");
                bench::figure(prefix + QStringLiteral("_ratio"), shell > 0 ? ours / shell : 0, "x");
                bench::figure(prefix + QStringLiteral("_query_cpu"), oursCpu, "ms");
                bench::figure(prefix + QStringLiteral("_sqlite3_shell_cpu"), shellCpu, "ms");
                bench::figure(prefix + QStringLiteral("_ratio_cpu"), shellCpu > 0 ? oursCpu / shellCpu : 0, "x");
            }
            database.close();
            if (dirArg.isEmpty())
                QFile::remove(path);
        }
    } catch (const db::DatabaseError &e) {
        std::fprintf(stderr, "bench_hostdb: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
