// Lookup dialog figures on long customer lists (one "NAME VALUE UNIT" line each), for every scale:
//   lookups_<N>_open_first_screen_ms      TF_PesquisaGlobal5::Open to the grid's first painted screen
//   lookups_<N>_sort_first_screen_ms      a title sort of the whole list (by name) to its painted first screen
//   lookups_<N>_search_first_screen_ms    then a "Contendo" search in upper case to its painted first screen
//   lookups_<N>_search_no_match_ms        the same for a text no customer holds (the whole list scanned)
//   lookups_<N>_multi_open_first_screen_ms TF_PesquisaGlobal5Report::Open to its first painted screen
//   lookups_<N>_rows_held                 rows the grid holds after all that (the first screens only)
//   lookups_<N>_peak_rss_kb               the process's peak memory after the scale's runs
// Times are medians over the runs, in wall-clock time and (_cpu) in the process's CPU time, which a
// busy machine disturbs less. Scales run smallest first, so a peak that stays flat from one
// scale to the next shows memory that does not grow with the list.
//
// usage: bench_lookups [--customers N,N,...] [--runs R] [--dir DIR]
// With --dir the databases are kept there and reused by later runs.

#include "../support/bench_util.h"
#include "db/database.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "lookup/pesquisa_global5_report.h"
#include "lookup/word_search.h"
#include "ui/application.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

const QString kClientes = QStringLiteral(
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\", UF \"UF\" FROM KORVA_FIN.CLIENTE");
const QString kMarcaveis = QStringLiteral(
    "SELECT 0 SEL, CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\", "
    "DECODE(UF, 'SP', 0, 1) ATIVO FROM KORVA_FIN.CLIENTE");

void line(const QString &name, double value, const char *unit)
{
    std::printf("%s %.3f %s\n", name.toUtf8().constData(), value, unit);
    std::fflush(stdout);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Wall-clock and CPU milliseconds from a start.
struct Clock {
    QElapsedTimer wall;
    double cpu0 = 0;
    void start() { wall.start(); cpu0 = cpuMs(); }
    std::pair<double, double> elapsed() const { return {wall.nsecsElapsed() / 1e6, cpuMs() - cpu0}; }
};

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Notes the moment the grid has painted a screen with rows: the paint event is handled here, then
// the clock is read.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(ui::DataGrid *grid) : grid_(grid) { grid->viewport()->installEventFilter(this); }
    std::function<void()> onPainted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !onPainted || grid_->queryModel()->rowCount() == 0)
            return false;
        watched->event(event);   // QObject::event is public; the widget paints here
        auto done = std::move(onPainted);
        onPainted = nullptr;
        done();
        return true;
    }
private:
    ui::DataGrid *grid_;
};

// Runs `action` and paints the grid at once; milliseconds for both.
std::pair<double, double> toPaintedScreen(ui::DataGrid *grid, const std::function<void()> &action)
{
    Clock c;
    c.start();
    action();
    grid->viewport()->repaint();
    return c.elapsed();
}

struct Figure {
    std::vector<double> wall, cpu;
    void add(std::pair<double, double> t) { wall.push_back(t.first); cpu.push_back(t.second); }
};

struct Figures {
    Figure open, search, noMatch, sort, multiOpen;
    int rowsHeld = 0;
};

void runOnce(Figures &f)
{
    lookup::TF_PesquisaGlobal5 d;
    FirstPaint painted(d.DBGrid1);
    Clock clock;
    painted.onPainted = [&] {
        f.open.add(clock.elapsed());
        // The rest runs after this paint has ended.
        QTimer::singleShot(0, &d, [&] {
            // The whole list sorted by name, then searched (the sort stays).
            f.sort.add(toPaintedScreen(d.DBGrid1, [&] { d.OrdenaPorTitulo(1); }));
            d.rbMaiusculas->setChecked(true);
            d.ComboBox2->setCurrentIndex(2);   // Contendo
            d.Word_Search->setText(QStringLiteral("carnes"));
            f.search.add(toPaintedScreen(d.DBGrid1, [&] { d.Localizar1->trigger(); }));
            d.Word_Search->setText(QStringLiteral("nenhum cliente assim"));
            f.noMatch.add(toPaintedScreen(d.DBGrid1, [&] { d.Localizar1->trigger(); }));
            d.Word_Search->setText(QStringLiteral("carnes"));
            d.Localizar1->trigger();
            f.rowsHeld = d.DBGrid1->queryModel()->rowCount();
            d.B_Cancela->click();
        });
    };
    clock.start();
    d.Open(kClientes, 1, 2, 3, lookup::pgWordSearch, QString());

    lookup::TF_PesquisaGlobal5Report m;
    FirstPaint multiPainted(m.cxGrid1);
    multiPainted.onPainted = [&] {
        f.multiOpen.add(clock.elapsed());
        QTimer::singleShot(0, &m, [&] { m.B_Cancela->click(); });
    };
    m.parametrosPesquisa.Sql = kMarcaveis;
    m.parametrosPesquisa.utilizaMultiplasSelecao = true;
    clock.start();
    m.Open();
}

void report(const QString &name, const Figure &f)
{
    line(name + QStringLiteral("_ms"), median(f.wall), "ms");
    line(name + QStringLiteral("_cpu_ms"), median(f.cpu), "ms");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    korva::ensureRuntimeDir();   // no start-up warning where XDG_RUNTIME_DIR is unset
    QApplication app(argc, argv);
    QList<qint64> scales{10000, 100000};
    int runs = 5;
    QString dirArg;
    const QStringList args = app.arguments();
    if (const auto rc = bench::checkOptions(args, {"--customers", "--runs", "--dir"}, {},
                                            "usage: bench_lookups [--customers N,N,...] [--runs R] [--dir DIR]\n"
                                            "Times the lookups on demo databases with that many customers\n"
                                            "(default 10000,100000) and prints NAME VALUE UNIT lines.\n"))
        return *rc;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--customers") && i + 1 < args.size()) {
            scales.clear();
            for (const QString &s : args[++i].split(QLatin1Char(',')))
                scales << s.toLongLong();
        } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--dir") && i + 1 < args.size()) {
            dirArg = args[++i];
        } else {
            std::fprintf(stderr, "usage: bench_lookups [--customers N,N,...] [--runs R] [--dir DIR]\n");
            return 2;
        }
    }
    QTemporaryDir temp;
    const QString dir = dirArg.isEmpty() ? temp.path() : dirArg;
    hostdb::install();
    ui::PluginApplication::setExceptionHandler([](QObject *, const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    });
    for (qint64 n : scales) {
        const QString path = dir + QStringLiteral("/lookups_%1.db").arg(n);
        if (!QFileInfo::exists(path)) {
            hostdb::DemoOptions o;
            o.boxes = 2000;
            o.customers = n;
            hostdb::createDatabase(path, o);
        }
        db::Database database(QStringLiteral("Data_Base"));
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=DEMO")});
        database.open();
        Figures f;
        for (int r = 0; r < runs; ++r)
            runOnce(f);
        const QString prefix = QStringLiteral("lookups_%1_").arg(n);
        report(prefix + QStringLiteral("open_first_screen"), f.open);
        report(prefix + QStringLiteral("search_first_screen"), f.search);
        report(prefix + QStringLiteral("search_no_match"), f.noMatch);
        report(prefix + QStringLiteral("sort_first_screen"), f.sort);
        report(prefix + QStringLiteral("multi_open_first_screen"), f.multiOpen);
        line(prefix + QStringLiteral("rows_held"), f.rowsHeld, "rows");
        line(prefix + QStringLiteral("peak_rss_kb"), double(peakRssKb()), "KB");
    }
    return 0;
}
