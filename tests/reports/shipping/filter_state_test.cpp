/*
 * Exercises the rules behind the shipping report's filter form on plain FilterState values,
 * without opening a window. The form steps (abreFormulario, habilitaFiltros, layoutChanged,
 * cbOpClick, aplicaEscolhaLayout) change the state they are given, so each test sets fields, calls
 * a step and reads the same object back. checkFilter instead returns an optional refusal holding
 * the message and the name of a control, while filterEcho builds the header texts from the state.
 * No state passes from one test to another.
 */
#include "reports/shipping/echo.h"
#include "reports/shipping/filter_state.h"

#include "db/value.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace shipping;

namespace {
// Dates are doubles counting days, so a time of day is added as a fraction: + 0.75 is 18:00 and +
// 17.5 / 24 is 17:30.
double day(int y, int m, int d) { return db::toDays(QDate(y, m, d)); }
} // namespace

TEST(ShippingFilters, OpeningDefaults)
{
    FilterState s;
    EXPECT_TRUE(s.romaneio.ticked);
    EXPECT_FALSE(s.pedido.ticked || s.regiao.ticked || s.op.ticked || s.producao.ticked || s.caixa.ticked);
    EXPECT_EQ(s.layout, Layout::Analitico);
    EXPECT_EQ(s.nomeRelatorio, QStringLiteral("Conferência de Expedição - Analítico"));
    EXPECT_EQ(s.regiaoCaption(), QStringLiteral("Região"));
    s.filtroDigitacaoPedido = QStringLiteral("E");
    EXPECT_EQ(s.regiaoCaption(), QStringLiteral("Equipe"));
    s.filtroDigitacaoPedido = QString();   // anything but "R" is team mode
    EXPECT_FALSE(s.regionMode());

    FilterState o;
    o.pedido = {false, 12, QStringLiteral("x")};
    o.nomeRelatorio = QStringLiteral("typed");
    // The moment passed in is 18:00, yet the ranges must hold the bare day: the fraction is
    // dropped. Opening also overwrites what the state held before, here code 12 and the typed
    // name.
    abreFormulario(o, day(2026, 7, 10) + 0.75);
    EXPECT_EQ(o.producao.start, day(2026, 7, 10));
    EXPECT_EQ(o.movimento.end, day(2026, 7, 10));
    EXPECT_EQ(o.pedido.code, 0);
    EXPECT_EQ(o.nomeRelatorio, kNomeAnalitico);
    EXPECT_FALSE(o.quebraVisible());
}

// A row without its tick loses code, description or text, while a date range keeps both ends.
// Ticked rows pass through unchanged.
TEST(ShippingFilters, UntickedRowsLoseTheirValuesDatesStay)
{
    FilterState s;
    // The braces fill tick, code, description in that order; text rows such as linhas have only
    // tick and text, and ranges have tick, start, end.
    s.romaneio = {false, 1234, QStringLiteral("ABC-1234 - 01/07/2026")};
    s.pedido = {true, 55, QStringLiteral("SUL")};
    s.linhas = {false, QStringLiteral("3,7")};
    s.caixa = {false, QStringLiteral("X")};
    s.unidadeFabril = {true, QStringLiteral("001")};
    s.producao = {false, day(2026, 7, 1), day(2026, 7, 9)};
    habilitaFiltros(s);
    EXPECT_EQ(s.romaneio.code, 0);
    EXPECT_TRUE(s.romaneio.description.isEmpty());
    EXPECT_EQ(s.pedido.code, 55);
    EXPECT_EQ(s.pedido.description, QStringLiteral("SUL"));
    EXPECT_TRUE(s.linhas.text.isEmpty());
    EXPECT_TRUE(s.caixa.text.isEmpty());
    EXPECT_EQ(s.unidadeFabril.text, QStringLiteral("001"));
    EXPECT_EQ(s.producao.start, day(2026, 7, 1));
    EXPECT_EQ(s.producao.end, day(2026, 7, 9));
    // Ticking again keeps the discarded value.
    s.romaneio.ticked = true;
    habilitaFiltros(s);
    EXPECT_EQ(s.romaneio.code, 0);
}

TEST(ShippingFilters, ProductionOrderLocksAnalyticLayout)
{
    FilterState s;
    s.layout = Layout::Sintetico;
    s.op.ticked = true;
    // Gives the state the synthetic name first. A new state already carries the analytic name, so
    // without this call the name check below would pass even if cbOpClick never touched it.
    layoutChanged(s);
    cbOpClick(s);
    EXPECT_EQ(s.layout, Layout::Analitico);
    EXPECT_FALSE(s.layoutSelectorEnabled);
    EXPECT_EQ(s.nomeRelatorio, kNomeAnalitico);   // the name follows the forced layout
    EXPECT_FALSE(s.quebraVisible());
    s.op.ticked = false;
    cbOpClick(s);
    EXPECT_TRUE(s.layoutSelectorEnabled);
    // Unticking only frees the selector; the synthetic layout chosen before the lock does not come
    // back.
    EXPECT_EQ(s.layout, Layout::Analitico);

    // Already analytic: a name the user typed stays.
    s.nomeRelatorio = QStringLiteral("Expedição da OP 15");
    s.op.ticked = true;
    cbOpClick(s);
    EXPECT_EQ(s.nomeRelatorio, QStringLiteral("Expedição da OP 15"));
}

// Mode and layout both pick the base text, but the traceability flag matters only in the synthetic
// layout: the analytic rows come in pairs with the same result.
TEST(ShippingFilters, LayoutChoiceTable)
{
    struct Case { Layout layout; const char *mode; bool rast; BaseText base; };
    const Case cases[] = {
        {Layout::Analitico, "R", false, BaseText::Analitico},
        {Layout::Analitico, "R", true, BaseText::Analitico},
        {Layout::Analitico, "E", false, BaseText::AnaliticoEquipe},
        {Layout::Analitico, "E", true, BaseText::AnaliticoEquipe},
        {Layout::Sintetico, "R", false, BaseText::Sintetico},
        {Layout::Sintetico, "R", true, BaseText::SinteticoRast},
        {Layout::Sintetico, "E", false, BaseText::SinteticoEquipe},
        {Layout::Sintetico, "E", true, BaseText::SinteticoEquipeRast},
    };
    for (const Case &c : cases) {
        // A fresh state for each row, because aplicaEscolhaLayout can change the one it gets, as
        // the next test shows.
        FilterState s;
        s.layout = c.layout;
        s.filtroDigitacaoPedido = QString::fromLatin1(c.mode);
        s.codRastreabilidade = c.rast;
        EXPECT_EQ(aplicaEscolhaLayout(s), c.base) << int(c.layout) << c.mode << c.rast;
    }
}

TEST(ShippingFilters, SyntheticChoiceUnticksBoxNumber)
{
    FilterState s;
    s.caixa = {true, QStringLiteral("123456789012345678")};
    aplicaEscolhaLayout(s);
    EXPECT_TRUE(s.caixa.ticked);   // analytic keeps it
    s.layout = Layout::Sintetico;
    aplicaEscolhaLayout(s);
    EXPECT_FALSE(s.caixa.ticked);
    EXPECT_TRUE(s.caixa.text.isEmpty());
}

TEST(ShippingFilters, ReportNameFollowsLayout)
{
    // A typed name survives only until layoutChanged runs, which replaces it in either direction.
    FilterState s;
    s.nomeRelatorio = QStringLiteral("Meu relatório");
    s.layout = Layout::Sintetico;
    layoutChanged(s);
    EXPECT_EQ(s.nomeRelatorio, QStringLiteral("Conferência de Expedição - Sintético"));
    s.layout = Layout::Analitico;
    layoutChanged(s);
    EXPECT_EQ(s.nomeRelatorio, QStringLiteral("Conferência de Expedição - Analítico"));
}

TEST(ShippingFilters, ChecksInOrder)
{
    struct Case {
        const char *what;
        // std::function rather than a plain function pointer, since the date cases capture d9 and
        // d10.
        std::function<void(FilterState &)> setup;
        const char *message;   // nullptr: passes
        // Left null for passing cases, where the loop moves on before reading it.
        const char *control;
    };
    const double d9 = day(2026, 7, 9), d10 = day(2026, 7, 10);
    // Each case starts from a state whose manifest row is already ticked, so those about a missing
    // choice untick it first. Order of production alone needs a code: 0 is refused, 15 passes, and
    // 0 passes beside a ticked manifest. Ranges may have equal ends, and times count: 12:00 to
    // 06:00 on one day is reversed.
    const Case cases[] = {
        {"nothing ticked", [](FilterState &s) { s.romaneio.ticked = false; },
         "É Necessário escolher uma das opções!!!", "cbRomaneio"},
        {"only region", [](FilterState &s) { s.romaneio.ticked = false; s.regiao = {true, 3, {}}; },
         "É Necessário escolher uma das opções!!!", "cbRomaneio"},
        {"production reversed", [=](FilterState &s) { s.producao = {true, d10, d9}; },
         "Data de Produção Inválida!!!", "AdrockDateTimeEdit1"},
        {"production equal", [=](FilterState &s) { s.producao = {true, d10, d10}; }, nullptr, nullptr},
        {"packing reversed", [=](FilterState &s) { s.etiqueta = {true, d10, d9}; },
         "Data de Produção Inválida!!!", "cxDateEtiquetaInicial"},
        {"movement reversed by minutes", [=](FilterState &s) { s.movimento = {true, d10 + 0.5, d10 + 0.25}; },
         "Data de Movimentação Inválida!!!", "AdrockDateTimeEdit3"},
        {"invoicing reversed", [=](FilterState &s) { s.faturamento = {true, d10, d9}; },
         "Data de Faturamento Inválida!!!", "AdrockDateTimeEdit5"},
        {"production before invoicing", [=](FilterState &s) { s.producao = {true, d10, d9}; s.faturamento = {true, d10, d9}; },
         "Data de Produção Inválida!!!", "AdrockDateTimeEdit1"},
        {"only op with 0", [](FilterState &s) { s.romaneio.ticked = false; s.op = {true, 0, {}}; },
         "É Necessário escolher mais uma das opções ou informar um número de Ordem de Produção!!!", "cbOp"},
        {"only op with 15", [](FilterState &s) { s.romaneio.ticked = false; s.op = {true, 15, {}}; }, nullptr, nullptr},
        {"op 0 with manifest", [](FilterState &s) { s.op = {true, 0, {}}; }, nullptr, nullptr},
        {"empty lines", [](FilterState &s) { s.linhas = {true, QStringLiteral(" , ")}; },
         "É Necessário informar ao menos uma Linha!!!", "sEdit1"},
        {"synthetic with only box number", [](FilterState &s) {
             // The check accepts a ticked box number as the sole choice even in this layout; it is
             // aplicaEscolhaLayout, not called here, that would untick it.
             s.romaneio.ticked = false; s.layout = Layout::Sintetico; s.caixa = {true, QStringLiteral("1")}; },
         nullptr, nullptr},
        // Codes: twelve digits at most, checked before anything else, rows in the form's order.
        {"twelve-digit manifest", [](FilterState &s) { s.romaneio.code = kMaxCode; }, nullptr, nullptr},
        {"thirteen-digit manifest", [](FilterState &s) { s.romaneio.code = kMaxCode + 1; },
         "Código inválido!!!", "nEdit1"},
        {"negative customer", [](FilterState &s) { s.cliente = {true, -1, {}}; }, "Código inválido!!!", "nEdit4"},
        {"unticked row keeps any code", [](FilterState &s) { s.pedido = {false, kMaxCode + 1, {}}; }, nullptr, nullptr},
        {"region before manifest", [](FilterState &s) {
             // Both codes are one above the limit, so the control returned tells which row was
             // examined first: nEdit6 for the region, not nEdit1 for the manifest.
             s.romaneio.code = kMaxCode + 1; s.regiao = {true, kMaxCode + 1, {}}; },
         "Código inválido!!!", "nEdit6"},
        {"range before dates", [=](FilterState &s) { s.producao = {true, d10, d9}; s.op = {true, kMaxCode + 1, {}}; },
         "Código inválido!!!", "nEdit7"},
        {"range before nothing-ticked", [](FilterState &s) {
             s.romaneio.ticked = false; s.op = {false, 0, {}}; s.produto = {true, kMaxCode + 1, {}}; },
         "Código inválido!!!", "nEdit3"},
    };
    for (const Case &c : cases) {
        FilterState s;
        s.setAllDates(day(2026, 7, 10));
        c.setup(s);
        const FilterState before = s;
        const auto r = checkFilter(s);
        if (!c.message) {
            // The streamed text is evaluated only if the expectation fails, that is, when r holds
            // a value to read.
            EXPECT_FALSE(r.has_value()) << c.what << ": " << r->message.toStdString();
            continue;
        }
        // ASSERT, not EXPECT: the lines below dereference r, which must not be empty.
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(r->message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r->controlName, QString::fromUtf8(c.control)) << c.what;
        // A refused filter must keep the user's manifest code.
        EXPECT_EQ(s.romaneio.code, before.romaneio.code);
    }
}

// Splitting trims blanks and drops empty pieces, so " 4 ,,5 " gives 4 and 5. Joining keeps the
// given order and does not sort.
TEST(ShippingFilters, LineCodesSplitAndJoin)
{
    // The outer parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(splitLineCodes(QStringLiteral("3, 7,12")), (QStringList{"3", "7", "12"}));
    EXPECT_EQ(splitLineCodes(QStringLiteral(" 4 ,,5 ")), (QStringList{"4", "5"}));
    EXPECT_TRUE(splitLineCodes(QString()).isEmpty());
    EXPECT_EQ(joinLineCodes({"7", "3", "12"}), QStringLiteral("7,3,12"));
    EXPECT_EQ(joinLineCodes({}), QString());
}

TEST(ShippingFilters, HeaderEcho)
{
    FilterState s;
    s.company = {1, QStringLiteral("(01) FRIGORIFICO A")};
    s.romaneio = {true, 1234, QStringLiteral("ABC1D23 - 10/07/2026")};
    // Ticked but with code 0: the row counts as unfiltered and its leftover description must not
    // be printed.
    s.produto = {true, 0, QStringLiteral("stale")};
    // 8.0, not 8: integer division would give 0 and lose the time.
    s.movimento = {true, day(2026, 7, 1) + 8.0 / 24, day(2026, 7, 2) + 17.5 / 24};
    // Real dates without a tick, so that all three echo parts, the "a" between them included, must
    // come out empty.
    s.faturamento = {false, day(2026, 7, 1), day(2026, 7, 2)};
    s.producao = {true, day(2026, 7, 1), day(2026, 7, 2)};
    const FilterEcho e = filterEcho(s);
    EXPECT_EQ(e.empresa, QStringLiteral("(01) FRIGORIFICO A"));
    EXPECT_EQ(e.regiaoCaption, QStringLiteral("Região:"));
    EXPECT_EQ(e.regiao, kTodas);
    EXPECT_EQ(e.romaneio, QStringLiteral("1234 - ABC1D23 - 10/07/2026"));
    EXPECT_EQ(e.produto, kTodas);
    EXPECT_EQ(e.linha, kTodas);
    EXPECT_EQ(e.caixa, kTodas);
    EXPECT_EQ(e.unidadeFabril, kTodas);
    EXPECT_EQ(e.producaoIni, QStringLiteral("01/07/2026"));
    EXPECT_EQ(e.producaoA, QStringLiteral("a"));
    EXPECT_EQ(e.producaoFim, QStringLiteral("02/07/2026"));
    EXPECT_EQ(e.movimento, QStringLiteral("01/07/2026 08:00 a 02/07/2026 17:30"));
    EXPECT_TRUE(e.faturamentoIni.isEmpty() && e.faturamentoA.isEmpty() && e.faturamentoFim.isEmpty());
    EXPECT_TRUE(e.etiquetaA.isEmpty());
    // e was built before this change, so the checks below call filterEcho again.
    s.filtroDigitacaoPedido = QStringLiteral("E");
    s.regiao = {true, 4, QStringLiteral("EQUIPE NORTE")};
    EXPECT_EQ(filterEcho(s).regiaoCaption, QStringLiteral("Equipe:"));
    // Only the description is shown, without code 4, whereas the manifest's echo puts its code in
    // front.
    EXPECT_EQ(filterEcho(s).regiao, QStringLiteral("EQUIPE NORTE"));
    EXPECT_EQ(traceabilityHeading(s), QStringLiteral("Validade"));
    s.codRastreabilidade = true;
    EXPECT_EQ(traceabilityHeading(s), QStringLiteral("Rastreabilidade - Abate"));
    EXPECT_EQ(traceabilityField(s), QStringLiteral("RASTREABILIDADE"));
}
