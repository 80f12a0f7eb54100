// The trace's filter checks, the command-line parsing of its filter rows and the description of
// what was searched.
#include "reports/trace/filter.h"

#include "db/calendar.h"

#include <gtest/gtest.h>
#include <set>

using namespace trace;

namespace {

// Follows a filter from typed text to the search and its description. A row from traceFilterRows
// parses one command-line value into a TraceFilter, checkFilter decides whether that filter may
// run and names the control at fault, and describeFilter turns it into lines for the reader.
// Parsing judges the form of a single value; a reversed date range passes it and is refused by
// checkFilter. Most tests are tables of cases, where a null expected message means the input is
// accepted.
double day(int y, int m, int d) { return db::daysFromCivil(QDate(y, m, d)); }

// A filter that passes the checks as it stands, so a case that changes one thing fails for that
// thing. Cases about having no filter, or about another filter standing alone, must clear the lots
// first.
TraceFilter withLot()
{
    TraceFilter f;
    f.empresa = 1;
    f.lotes = {3251};
    return f;
}

// One change to the filter from withLot() and the answer expected. The control is compared in
// full, the message by a part of it; when the message is null the control is not read.
struct CheckCase {
    const char *what;
    std::function<void(TraceFilter &)> edit;
    const char *message;   // part of the message; null: the filter runs
    const char *control;
};

TEST(TraceFilterChecks, RefuseBadInputNamingTheFilter)
{
    // The limit for codes is twelve digits: 999999999999 passes as a lot, while 1000000000000 is
    // refused as a production order. One bad code refuses the whole list, as with 12 beside
    // 1234567890123.
    const CheckCase cases[] = {
        {"company alone", [](TraceFilter &f) { f.lotes.clear(); }, "ao menos um filtro", "edLotes"},
        {"blank texts are no filter",
         [](TraceFilter &f) {
             // Without this the lot from withLot() would count as a filter and hide how the blank
             // texts are treated.
             f.lotes.clear();
             f.origem = QStringLiteral("   ");
             f.caixa = QStringLiteral(" ");
             f.rastreabilidade = QStringLiteral("\t");
         },
         "ao menos um filtro", "edLotes"},
        {"lot zero", [](TraceFilter &f) { f.lotes = {0}; }, "Lote de abate: Código inválido!!!", "edLotes"},
        {"lot of thirteen digits", [](TraceFilter &f) { f.lotes = {12, 1234567890123}; },
         "Lote de abate: Código inválido!!!", "edLotes"},
        {"negative lot", [](TraceFilter &f) { f.lotes = {-4}; }, "Lote de abate: Código inválido!!!", "edLotes"},
        {"reversed slaughter dates", [](TraceFilter &f) { f.abate = {true, day(2026, 11, 2), day(2026, 11, 1)}; },
         "Data de abate: a data inicial é maior que a final", "dtAbateIni"},
        {"reversed production dates",
         [](TraceFilter &f) { f.producao = {true, day(2026, 11, 30), day(2026, 11, 1)}; },
         "Data de produção: a data inicial é maior que a final", "dtProducaoIni"},
        {"negative production order", [](TraceFilter &f) { f.ordemProducao = -1; },
         "Ordem de produção: Código inválido!!!", "edOrdemProducao"},
        {"production order of thirteen digits", [](TraceFilter &f) { f.ordemProducao = 1000000000000; },
         "Ordem de produção: Código inválido!!!", "edOrdemProducao"},
        {"negative company", [](TraceFilter &f) { f.empresa = -2; }, "Empresa: Código inválido!!!", "cbEmpresa"},
        // Accepted: twelve digits, one day, an unticked reversed range, SQL in the origin (bound).
        {"twelve-digit lot", [](TraceFilter &f) { f.lotes = {999999999999}; }, nullptr, nullptr},
        {"one day", [](TraceFilter &f) { f.abate = {true, day(2026, 11, 2), day(2026, 11, 2)}; }, nullptr, nullptr},
        {"reversed range not ticked", [](TraceFilter &f) { f.producao = {false, day(2026, 11, 2), day(2026, 1, 1)}; },
         nullptr, nullptr},
        {"quotes and SQL in the origin",
         [](TraceFilter &f) {
             // Leaves the origin as the one filter besides the company, so its text has to be
             // enough for the filter to run.
             f.lotes.clear();
             f.origem = QStringLiteral("x' OR '1'='1'; DROP TABLE korva_ven.pedido; --");
         },
         nullptr, nullptr},
        {"box alone", [](TraceFilter &f) { f.lotes.clear(); f.caixa = QStringLiteral("2611010000017001"); }, nullptr,
         nullptr},
        {"production order alone", [](TraceFilter &f) { f.lotes.clear(); f.ordemProducao = 7; }, nullptr, nullptr},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so no edit carries over into the next.
        TraceFilter f = withLot();
        c.edit(f);
        const std::optional<CheckFailure> r = checkFilter(f);
        if (!c.message) {
            EXPECT_FALSE(r.has_value()) << (r ? r->message.toStdString() : std::string());
            continue;
        }
        // An ASSERT, because the lines below read through the optional; a failure here ends the
        // test and leaves the later cases unrun.
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->message.contains(QString::fromUtf8(c.message))) << r->message.toStdString();
        EXPECT_EQ(r->controlName, QString::fromLatin1(c.control));
    }
}

// Finds the row by the text of its option, hence qstrcmp rather than a comparison of pointers.
const TraceFilterRow &row(const char *option)
{
    for (const TraceFilterRow &r : traceFilterRows())
        if (qstrcmp(r.option, option) == 0)
            return r;
    ADD_FAILURE() << "no row for --" << option;
    // Static, so that the reference returned outlives the call; the failure is already recorded by
    // then.
    static const TraceFilterRow none{};
    return none;
}

TEST(TraceFilterRows, OneRowPerControlOfTheForm)
{
    // Kept by hand: a new row needs its control added here, and its option among the switches if
    // it takes no value.
    const std::set<std::string> controls = {"cbEmpresa", "edLotes", "cbAbate", "edOrigem", "cbProducao",
                                            "edRastreabilidade", "edOrdemProducao", "edCaixa", "edPedido",
                                            "edNota", "B_Ampliar", "cbPorCaixa"};
    const std::set<std::string> switches = {"ampliar", "por-caixa"};
    std::set<std::string> seenControls, seenOptions;
    for (const TraceFilterRow &r : traceFilterRows()) {
        EXPECT_TRUE(controls.count(r.controlName)) << r.controlName;
        // The insert reports false for a name already seen, which catches two rows for one
        // control. The comparison after the loop catches the opposite, a control with no row.
        EXPECT_TRUE(seenControls.insert(r.controlName).second) << r.controlName;
        EXPECT_TRUE(seenOptions.insert(r.option).second) << r.option;
        EXPECT_TRUE(r.parse) << r.option;
        EXPECT_GT(qstrlen(r.help), 0u) << r.option;
        // A switch has no value.
        EXPECT_EQ(r.valueName == nullptr, switches.count(r.option) > 0) << r.option;
    }
    EXPECT_EQ(seenControls, controls);
}

// A value for one option and the answer expected. The error is matched from the start of the
// message, so it has to begin with the option, as in "--lotes".
struct ParseCase {
    const char *option;
    const char *value;
    const char *error;   // part of the message; null: accepted
};

TEST(TraceFilterRows, ParseCommandLineValues)
{
    // Lots may be parted by commas, blanks or semicolons, but separators alone are refused. Dates
    // are day/month/year and must exist, so 31/02/2026 fails; a range is joined by a hyphen or by
    // two dots.
    const ParseCase cases[] = {
        {"lotes", "12A", "--lotes: Lote de abate inválido: \"12A\""},
        {"lotes", "12,,-3", "--lotes"},
        {"lotes", "1234567890123456", "--lotes"},   // more digits than a code has (thirteen: checkFilter)
        {"lotes", " , ", "--lotes"},
        {"lotes", "12, 15 20;12", nullptr},
        {"abate", "31/02/2026", "--abate: \"31/02/2026\""},
        {"abate", "01/11/2026-x", "--abate"},
        {"abate", "01/11/2026-07/11/2026", nullptr},
        {"abate", "01/11/2026..07/11/2026", nullptr},
        {"producao", "01/11/2026..x", "--producao"},
        {"producao", "2026-11-01", "--producao"},
        {"producao", "05/11/2026", nullptr},
        {"ordem-producao", "abc", "--ordem-producao: \"abc\""},
        {"ordem-producao", "0", "--ordem-producao"},
        {"ordem-producao", "42", nullptr},
        {"empresa", "um", "--empresa"},
        {"empresa", "2", nullptr},
        {"origem", "  ", "--origem"},
        {"origem", "Fazenda 'Boa' Vista", nullptr},
        {"caixa", "", "--caixa"},
        {"rastreabilidade", "BR1234-011126-01", nullptr},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        TraceFilter f;
        // The parser returns the error, and an empty optional means the value was accepted.
        const std::optional<QString> err = row(c.option).parse(f, QString::fromUtf8(c.value));
        if (c.error) {
            ASSERT_TRUE(err.has_value());
            EXPECT_TRUE(err->startsWith(QString::fromUtf8(c.error))) << err->toStdString();
        } else {
            // The streamed text is evaluated when the expectation fails, which is just when err
            // has a value to read.
            EXPECT_FALSE(err.has_value()) << err->toStdString();
        }
    }
}

TEST(TraceFilterRows, ParsedValuesLandInTheFilter)
{
    // One filter takes the values in turn, as with several options on one command line.
    TraceFilter f;
    ASSERT_FALSE(row("lotes").parse(f, QStringLiteral("12, 15 20;12")));
    // The repeated 12 is dropped and the order of first appearance is kept.
    EXPECT_EQ(f.lotes, (QList<qint64>{12, 15, 20}));
    ASSERT_FALSE(row("abate").parse(f, QStringLiteral("01/11/2026-07/11/2026")));
    // Parsing must tick the range as well as fill it, since checkFilter passes over the dates of
    // an unticked one.
    EXPECT_TRUE(f.abate.ticked);
    EXPECT_EQ(f.abate.ini, day(2026, 11, 1));
    EXPECT_EQ(f.abate.fim, day(2026, 11, 7));
    ASSERT_FALSE(row("producao").parse(f, QStringLiteral("05/11/2026")));
    // A single date stands for a range of one day, with both ends equal.
    EXPECT_EQ(f.producao.ini, f.producao.fim);
    ASSERT_FALSE(row("origem").parse(f, QStringLiteral("  Fazenda 'Boa' Vista ")));
    // Outer blanks are trimmed; the inner quotes stay as typed.
    EXPECT_EQ(f.origem, QStringLiteral("Fazenda 'Boa' Vista"));
    ASSERT_FALSE(row("ordem-producao").parse(f, QStringLiteral("42")));
    EXPECT_EQ(f.ordemProducao, 42);
    ASSERT_FALSE(row("empresa").parse(f, QStringLiteral("2")));
    EXPECT_EQ(f.empresa, 2);
    // A reversed range parses; the checks refuse it, with the same message as the form's.
    ASSERT_FALSE(row("abate").parse(f, QStringLiteral("07/11/2026-01/11/2026")));
    ASSERT_TRUE(checkFilter(f).has_value());
    EXPECT_EQ(checkFilter(f)->controlName, QStringLiteral("dtAbateIni"));
}

TEST(TraceFilterDescription, OneLinePerFilterSet)
{
    TraceFilter f;
    EXPECT_TRUE(describeFilter(f).isEmpty());
    // The company gets no line of its own in the description, as the expected list below shows.
    f.empresa = 1;
    f.lotes = {3251, 3261};
    f.abate = {true, day(2026, 11, 1), day(2026, 11, 7)};
    // Typed with blanks around it to show that the description trims them.
    f.origem = QStringLiteral(" Fazenda Boa Vista ");
    // Equal ends are written as one date, without the "a" that joins the two ends of the slaughter
    // range.
    f.producao = {true, day(2026, 11, 5), day(2026, 11, 5)};
    f.rastreabilidade = QStringLiteral("BR1234-011126-01");
    f.ordemProducao = 42;
    f.caixa = QStringLiteral("2611010000017001");
    // The whole list is compared, so the order of the lines and the absence of further ones are
    // checked too.
    EXPECT_EQ(describeFilter(f), (QStringList{
                                     QStringLiteral("Lotes de abate: 3251, 3261"),
                                     QStringLiteral("Data de abate: 01/11/2026 a 07/11/2026"),
                                     QStringLiteral("Origem contendo \"Fazenda Boa Vista\""),
                                     QStringLiteral("Data de produção: 05/11/2026"),
                                     QStringLiteral("Rastreabilidade: BR1234-011126-01"),
                                     QStringLiteral("Ordem de produção: 42"),
                                     QStringLiteral("Caixa: 2611010000017001"),
                                 }));
    f = {};
    f.lotes = {7};
    // A single lot takes the singular label, where two lots gave "Lotes de abate".
    EXPECT_EQ(describeFilter(f), QStringList{QStringLiteral("Lote de abate: 7")});
}

} // namespace
