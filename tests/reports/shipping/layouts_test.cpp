/*
 * Checks how the analytic and synthetic shipping layouts adapt to the filter state, without
 * printing a page. A test changes the state shared with the layouts, then either passes a composed
 * plan to prepareRun or fires print handlers by name, and reads back captions, fields, visibility
 * and sizes from the elements. The same report objects serve several runs within a test, so what
 * an earlier run switched on has to be undone by the next one.
 */
#include "reports/shipping/layouts.h"

#include "report/pipeline.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace shipping;

namespace {

// Looks the handler up by name and calls it directly, as a stand-alone event. A failed ASSERT_NE
// leaves only this helper: the test is marked as failed but its body goes on. The band is passed
// only for handlers that belong to a group header here.
void fire(report::Report &r, const QString &handler, report::Band *band = nullptr)
{
    const report::EventHandler *h = r.handler(handler);
    ASSERT_NE(h, nullptr) << handler.toStdString();
    report::EventSender ev{r, band, nullptr};
    (*h)(ev);
}

// The state must stay declared ahead of the layouts that are built on it. The user callback
// captures this, so a Fixture has to stay where it was made. The 4 by 4 red picture is a non-null
// logo, which lets a test tell a loaded image from an empty one.
struct Fixture {
    FilterState state;
    int userCalls = 0;
    ShippingLayouts layouts{state, [this] { ++userCalls; return QStringLiteral("DEMO"); },
                            [] { QImage img(4, 4, QImage::Format_RGB32); img.fill(Qt::red); return std::optional<QImage>(img); }};
};

// The layout choice is applied first, so that the plan is composed from the state that step leaves
// behind.
RunPlan planFor(FilterState &s)
{
    aplicaEscolhaLayout(s);
    return composeRun(s);
}

} // namespace

TEST(ShippingLayouts, EveryEventOfTheLayoutsIsBound)
{
    Fixture f;
    for (report::Report *r : {&f.layouts.ppAnalitico(), &f.layouts.ppSintetico()}) {
        ASSERT_FALSE(r->beforePrint.isEmpty());
        EXPECT_NE(r->handler(r->beforePrint), nullptr);
        // A band may have no handler name, but a name that is set must resolve to a handler.
        for (report::Band *b : r->bands())
            if (!b->beforePrint.isEmpty()) {
                EXPECT_NE(r->handler(b->beforePrint), nullptr) << b->name.toStdString();
            }
    }
    EXPECT_EQ(f.layouts.ppAnalitico().pageHeader->height, 52.4);
    EXPECT_EQ(f.layouts.ppSintetico().groups.size(), 2u);
    EXPECT_EQ(f.layouts.ppAnalitico().groups.size(), 4u);
    EXPECT_EQ(f.layouts.ppAnalitico().groups[3]->field, QStringLiteral("PRODUCAO"));
}

TEST(ShippingLayouts, TraceabilityColumnSwitch)
{
    Fixture f;
    RunPlan p = planFor(f.state);
    f.layouts.prepareRun(p, {});
    EXPECT_EQ(f.layouts.ppAnalitico().element("ppLabel95").caption, QStringLiteral("Validade"));
    EXPECT_EQ(f.layouts.ppAnalitico().element("ppDBText19").field, QStringLiteral("VALIDADE"));
    EXPECT_EQ(f.layouts.ppSintetico().element("ppDBText20").field, QStringLiteral("VALIDADE"));
    // Only the flag changes between the two runs, so the second prepareRun must rewrite the
    // caption and field that the first one put on the same elements.
    f.state.codRastreabilidade = true;
    f.layouts.prepareRun(planFor(f.state), {});
    EXPECT_EQ(f.layouts.ppSintetico().element("ppLabel96").caption, QStringLiteral("Rastreabilidade - Abate"));
    EXPECT_EQ(f.layouts.ppAnalitico().element("ppDBText19").field, QStringLiteral("RASTREABILIDADE"));
}

TEST(ShippingLayouts, OrderDetailRegionAndHeaderHeight)
{
    Fixture f;
    report::Report &s = f.layouts.ppSintetico();
    f.state.layout = Layout::Sintetico;
    f.state.pedido = {true, 42, {}};
    f.state.imprimirObservacao = false;
    f.layouts.prepareRun(planFor(f.state), {});
    EXPECT_TRUE(s.element("ppRegion1").visible);
    EXPECT_NEAR(s.element("ppRegion1").top, 42.6, 0.01);
    // With the order detail the header is 63.76 high; without it, below, it is 43.13, so the
    // region accounts for 20.63. The tolerance of 0.01 absorbs floating-point sums.
    EXPECT_NEAR(s.band("ppHeaderBand2").height, 63.76, 0.01);
    EXPECT_EQ(s.element("ppDBText33").field, QStringLiteral("DESCRIÇÃO_AGENTE"));
    EXPECT_EQ(s.element("ppDBText38").field, QStringLiteral("NUMERO_CONTAINER"));
    EXPECT_FALSE(s.element("ppLabel141").visible);
    EXPECT_FALSE(s.element("ppRegion2").visible);

    // Only the tick is removed and code 42 stays in the state, so it is the tick that decides. The
    // second run must also return the region's top to 0 and unbind its fields, or the first run's
    // layout would linger.
    f.state.pedido.ticked = false;
    f.layouts.prepareRun(planFor(f.state), {});
    EXPECT_FALSE(s.element("ppRegion1").visible);
    EXPECT_EQ(s.element("ppRegion1").top, 0);
    EXPECT_NEAR(s.band("ppHeaderBand2").height, 43.13, 0.01);
    EXPECT_TRUE(s.element("ppDBText31").field.isEmpty());
}

TEST(ShippingLayouts, ManifestNotesRegion)
{
    Fixture f;
    report::Report &s = f.layouts.ppSintetico();
    f.state.layout = Layout::Sintetico;
    f.state.romaneio.code = 7;
    f.state.imprimirObservacao = true;
    f.layouts.prepareRun(planFor(f.state), QStringLiteral("(Pedido: 1) A\r\n"));
    EXPECT_TRUE(s.element("ppRegion2").visible);
    EXPECT_EQ(s.element("ppMemoObservacaoResumo").caption, QStringLiteral("(Pedido: 1) A\r\n"));
    f.state.imprimirObservacao = false;
    // A text is passed on purpose although notes are off: the region must hide and its memo must
    // be emptied, not just left with the previous run's notes.
    f.layouts.prepareRun(planFor(f.state), QStringLiteral("ignored"));
    EXPECT_FALSE(s.element("ppRegion2").visible);
    EXPECT_TRUE(s.element("ppMemoObservacaoResumo").caption.isEmpty());
}

TEST(ShippingLayouts, BeforePrintEventsTitleUserBreakAndLogoOnce)
{
    Fixture f;
    report::Report &a = f.layouts.ppAnalitico();
    report::Report &s = f.layouts.ppSintetico();
    f.state.nomeRelatorio = QStringLiteral("Expedição de julho");
    f.state.filtroDigitacaoPedido = QStringLiteral("E");
    f.state.company.razaoSocial = QStringLiteral("(01) EMPRESA UM");
    // Everything not set above keeps its default, so the filter captions checked below include the
    // "<Todas>" shown when nothing is chosen.
    fire(a, "ppAnaliticoBeforePrint");
    fire(a, "ppHeaderBand1BeforePrint");
    EXPECT_EQ(a.element("ppLabel2").caption, QStringLiteral("Expedição de julho"));
    EXPECT_EQ(a.element("ppNomeUsuario").caption, QStringLiteral("Usuário: DEMO"));
    EXPECT_EQ(a.element("ppLabel26").caption, QStringLiteral("Equipe:"));
    EXPECT_EQ(a.element("ppLabel32").caption, QStringLiteral("(01) EMPRESA UM"));
    EXPECT_EQ(a.element("ppLabel43").caption, QStringLiteral("<Todas>"));
    EXPECT_EQ(a.element("ppLabel128").caption, QStringLiteral("<Todas>"));
    EXPECT_FALSE(a.element("ppImage1").image.isNull());

    f.state.quebra = Quebra::Pedido;
    fire(s, "ppSinteticoBeforePrint");
    fire(s, "ppHeaderBand2BeforePrint");
    EXPECT_EQ(s.element("lblQuebra0").caption, QStringLiteral("Pedido:"));
    // Joined with && under EXPECT_TRUE, both order elements must show; joined with || under
    // EXPECT_FALSE below, neither line element may.
    EXPECT_TRUE(s.element("txtPedidoQuebra").visible && s.element("ppLblNotaFiscal").visible);
    EXPECT_FALSE(s.element("ppDBText25").visible || s.element("ppLabel35").visible);
    EXPECT_EQ(s.element("ppLabel22").caption, QStringLiteral("Total da Linha:"));
    EXPECT_EQ(s.element("ppNomeUsuario1").caption, QStringLiteral("Usuário: DEMO"));
    // Only the report's own handler is fired after this change, not the header's, so that handler
    // alone must swap the break caption and the visible elements back.
    f.state.quebra = Quebra::Linha;
    fire(s, "ppSinteticoBeforePrint");
    EXPECT_EQ(s.element("lblQuebra0").caption, QStringLiteral("Linha:"));
    EXPECT_TRUE(s.element("ppDBText26").visible);
    EXPECT_FALSE(s.element("ppDbNotaFiscal").visible);

    // Later runs reuse the first logo.
    fire(a, "ppAnaliticoBeforePrint");
    fire(s, "ppHeaderBand2BeforePrint");
    // Seven handler calls have been made by now, three on the analytic layout and four on the
    // synthetic, yet the count stays at 2 for the two layouts.
    EXPECT_EQ(f.layouts.logoLoads(), 2);
}

TEST(ShippingLayouts, OrderNotesOnlyWhenAskedAndPresent)
{
    Fixture f;
    report::Report &a = f.layouts.ppAnalitico();
    // Two rows, the first with a note and the second with a null value, so moving the pipeline is
    // enough to change whether a note is present.
    report::MemoryPipeline rows({"OBSERVACAO"}, {{db::Value::text("frágil")}, {db::Value()}});
    f.layouts.bindPipelines(&rows, &rows);
    rows.first();
    f.state.imprimirObservacao = true;
    fire(a, "ppGroupHeaderBand1BeforePrint", &a.band("ppGroupHeaderBand1"));
    EXPECT_TRUE(a.element("ppDBMemo1").visible);
    rows.next();
    fire(a, "ppGroupHeaderBand1BeforePrint", &a.band("ppGroupHeaderBand1"));
    EXPECT_FALSE(a.element("ppLabel24").visible);
    // Back on the row that has a note, so the memo can only be hidden because notes were not asked
    // for.
    rows.first();
    f.state.imprimirObservacao = false;
    fire(a, "ppGroupHeaderBand1BeforePrint", &a.band("ppGroupHeaderBand1"));
    EXPECT_FALSE(a.element("ppDBMemo1").visible);
}
