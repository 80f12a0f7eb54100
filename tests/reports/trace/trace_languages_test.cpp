// The trace in the user's language: every caption of its layout and every word its query prints
// for a box's situation and link has a home in the catalogue; a run with the English catalogue
// installed prints page 1, the headings, the rows' words, the totals and the balance in English, and
// without a catalogue (the command line) the same run prints the Portuguese texts.

#include "trace_fixture.h"

#include "reports/trace/composition.h"
#include "reports/trace/texts.h"

#include "report/layout.h"
#include "report/model.h"
#include "db/value.h"
#include "output/exporter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <functional>

using namespace tracetest;
using trace::TraceJob;

namespace {

std::unique_ptr<report::Report> plainLayout()
{
    trace::initResources();
    return report::loadLayout(QStringLiteral(":/trace/layouts/rastreio.json"));
}

QStringList labelCaptions(report::Report &r)
{
    QStringList out;
    std::function<void(const std::vector<std::unique_ptr<report::Element>> &)> walk =
        [&](const std::vector<std::unique_ptr<report::Element>> &elements) {
            for (const auto &e : elements) {
                if (e->kind == report::ElementKind::Label && !e->caption.isEmpty())
                    out << e->caption;
                walk(e->children);
            }
        };
    for (report::Band *b : r.bands())
        walk(b->elements);
    return out;
}

// The plug-in's catalogue and the shared layers' one of a language, as DBSync installs them.
struct Installed {
    QTranslator trace, shared;
    explicit Installed(const char *suffix)
    {
        const QString dir = QStringLiteral(KORVA_BINARY_DIR "/i18n/");
        EXPECT_TRUE(trace.load(dir + QStringLiteral("rastreio_") + QLatin1String(suffix)));
        EXPECT_TRUE(shared.load(dir + QStringLiteral("korva_") + QLatin1String(suffix)));
        QCoreApplication::installTranslator(&trace);
        QCoreApplication::installTranslator(&shared);
    }
    ~Installed()
    {
        QCoreApplication::removeTranslator(&trace);
        QCoreApplication::removeTranslator(&shared);
    }
};

} // namespace

TEST(TraceLanguages, EveryCaptionAndEveryWordOfTheQueryHasATranslation)
{
    ensureApp();
    std::unique_ptr<report::Report> layout = plainLayout();
    const QStringList texts = trace::layoutTexts();
    for (const QString &caption : labelCaptions(*layout))
        EXPECT_TRUE(texts.contains(caption)) << "\"" << caption.toStdString() << "\" has no home in the catalogue";

    // The words are the query's own literals: a word changed in the SQL and not here would print
    // untranslated.
    QFile sql(QStringLiteral(":/trace/sql/caixas.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    const QString caixas = QString::fromUtf8(sql.readAll());
    std::map<QString, QString> words = trace::situationTexts();
    words.merge(trace::linkTexts());
    ASSERT_EQ(words.size(), 6u);
    for (const auto &[word, shown] : words)
        EXPECT_TRUE(caixas.contains(QLatin1Char('\'') + word + QLatin1Char('\''))) << word.toStdString();

    for (const char *suffix : {"es", "en"}) {
        SCOPED_TRACE(suffix);
        const Installed installed(suffix);
        for (const QString &t : texts)
            EXPECT_FALSE(installed.trace.translate("trace::Layout", t.toUtf8().constData()).isEmpty()) << t.toStdString();
        for (const auto &[word, shown] : trace::situationTexts())
            EXPECT_FALSE(installed.trace.translate("trace::Texts", word.toUtf8().constData()).isEmpty()) << word.toStdString();
    }
    const Installed english("en");
    EXPECT_EQ(trace::linkTexts(), (std::map<QString, QString>{{QStringLiteral("Lote"), QStringLiteral("Lot")},
                                                              {QStringLiteral("Data de abate"), QStringLiteral("Slaughter date")},
                                                              {QStringLiteral("Ordem de produção"), QStringLiteral("Production order")},
                                                              {QStringLiteral("Sem ligação"), QStringLiteral("No link")}}));
}

TEST(TraceLanguages, ARunPrintsInTheCataloguesLanguageAndInPortugueseWithoutOne)
{
    ensureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    hostdb::DemoOptions o;
    o.boxes = 800;
    o.seed = 3;
    hostdb::createDatabase(path, o);
    HostDb session(path, QStringLiteral("DEMO"));
    db::FormatSettings::Scope locale{db::FormatSettings::point()};

    // Every slaughter of company 1: boxes of every link, shipped and not, and the mass balance.
    auto run = [&](const QString &pdf) {
        TraceJob job;
        job.filter().empresa = 1;
        job.filter().abate = {true, db::toDays(QDate(2000, 1, 1)), db::toDays(QDate(2099, 12, 31))};
        EXPECT_EQ(job.execute().outcome, TraceJob::Outcome::Ready) << job.result().message.toStdString();
        output::ExportTarget target;
        target.path = dir.filePath(pdf);
        EXPECT_TRUE(job.exportTo(output::ExportFormat::Pdf, target).written);
        return pdfText(target.path);
    };
    QString english;
    {
        const Installed installed("en");
        english = run(QStringLiteral("en.pdf"));
    }
    const QString portuguese = run(QStringLiteral("pt.pdf"));

    const struct {
        const char *pt, *en;
    } texts[] = {
        {"Rastreio de Lote", "Lot trace"},
        {"Pesquisa:", "Search:"},
        {"Data de abate: 01/01/2000 a 31/12/2099", "Slaughter date: 01/01/2000 to 31/12/2099"},
        {"Expedido: ", "Shipped: "},
        {"Por ligação (Lote: certa;", "By link (Lot: certain;"},
        {"Registro: ", "Record: "},
        {"Ligação", "Link"},
        {"Rastreabilidade", "Traceability"},
        {"Total do cliente", "Customer total"},
        {"Cliente:", "Customer:"},
        {"Ainda não expedido (pedido sem romaneio ou caixa sem saída): bloqueie estas caixas",
         "Not shipped yet (order without a manifest or box not moved out): hold these boxes"},
        {"Balanço de massa dos abates rastreados", "Mass balance of the slaughters traced"},
        {"Balanço de massa, em tudo: Total: produzido", "Mass balance, overall: Total: produced"},
        {"Página 1", "Page 1"},
        {"Usuário: DEMO", "User: DEMO"},
    };
    for (const auto &t : texts) {
        EXPECT_TRUE(portuguese.contains(QString::fromUtf8(t.pt))) << t.pt;
        EXPECT_FALSE(english.contains(QString::fromUtf8(t.pt))) << "still \"" << t.pt << "\"";
        EXPECT_TRUE(english.contains(QString::fromUtf8(t.en))) << t.en;
    }
    // The rows' link words: a lot's boxes are linked by their lot.
    static const QRegularExpression lotLink(QStringLiteral("\\bLot\\s+\\d"));
    EXPECT_TRUE(english.contains(lotLink));
}
