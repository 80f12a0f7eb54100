/*
 * Loads the analytic and synthetic layouts once, then adapts the same two objects to each run.
 * prepareRun() makes the settings that hold for a whole run, while the handlers bound in the
 * constructor fill captions, logo and filter echo as pages are produced, reading the filter state
 * at that moment. Because the layouts are reused, a setting changed for one run has to be set
 * again or undone for the next.
 */
#include "reports/shipping/layouts.h"

#include "reports/shipping/echo.h"
#include "reports/shipping/layout_texts.h"

#include "report/layout.h"
#include "report/pipeline.h"

#include <QFile>

namespace shipping {

namespace {

std::unique_ptr<report::Report> load(const QString &name)
{
    sqlText(QStringLiteral("analitico"));   // makes sure the library's resources are registered
    std::unique_ptr<report::Report> r = report::loadLayout(QStringLiteral(":/shipping/layouts/%1.json").arg(name));
    // The label pass runs once, at load; a caption assigned later is not covered by it, which is
    // why the handlers call layoutText() themselves.
    translateLayout(*r);
    return r;
}

void setCaption(report::Report &r, const char *name, const QString &text)
{
    r.element(QString::fromLatin1(name)).caption = text;
}

// The eight fields of the order-detail region and the columns they show.
const std::pair<const char *, const char *> kDetailFields[] = {
    {"ppDBText31", "CODIGO_CLIENTE"}, {"ppDBText32", "RAZAO_CLIENTE"},
    {"ppDBText34", "CODIGO_AGENTE"}, {"ppDBText33", "DESCRIÇÃO_AGENTE"},
    {"ppDBText35", "CODIGO_MOTORISTA"}, {"ppDBText36", "MOTORISTA"},
    {"ppDBText37", "PLACA"}, {"ppDBText38", "NUMERO_CONTAINER"},
};

} // namespace

ShippingLayouts::ShippingLayouts(const FilterState &state, UserFn usuarioBanco, LogoFn logoEmpresa)
    : state_(state), user_(std::move(usuarioBanco)), logo_(std::move(logoEmpresa)),
      analitico_(load(QStringLiteral("analitico"))), sintetico_(load(QStringLiteral("sintetico")))
{
    // Saved before any run, because prepareRun() sets this height to 0 when there is no order
    // detail and a later run with detail needs the original back.
    region1Height_ = sintetico_->element(QStringLiteral("ppRegion1")).height;
    // The handlers capture this. The object can be neither copied (unique_ptr members) nor moved
    // (declared destructor), so that pointer stays valid as long as the layouts do.
    bindHandlers();
}

ShippingLayouts::~ShippingLayouts() = default;

// Both layouts get the same two pipelines under the same names, so either can be printed without
// binding again. This class keeps neither pointer.
void ShippingLayouts::bindPipelines(report::Pipeline *main, report::Pipeline *summary)
{
    for (report::Report *r : {analitico_.get(), sintetico_.get()}) {
        r->bindPipeline(QStringLiteral("ppBDEPipeline1"), main);
        r->bindPipeline(QStringLiteral("ppBDEPipeline2"), summary);
    }
}

void ShippingLayouts::prepareRun(const RunPlan &plan, const QString &observacoes)
{
    report::Report &a = *analitico_;
    report::Report &s = *sintetico_;
    // Hidden first, so that a run without manifest notes does not inherit the visible region of
    // the run before.
    s.element(QStringLiteral("ppRegion2")).visible = false;

    // The heading is text for the reader and is translated; the column names a query field and
    // must stay as it is.
    const QString heading = layoutText(traceabilityHeading(state_));
    const QString column = traceabilityField(state_);
    a.element(QStringLiteral("ppLabel95")).caption = heading;
    s.element(QStringLiteral("ppLabel96")).caption = heading;
    a.element(QStringLiteral("ppDBText19")).field = column;
    s.element(QStringLiteral("ppDBText20")).field = column;

    // What follows touches the synthetic layout alone. An analytic run may leave it as the last
    // synthetic run did, since the next one sets both cases anew.
    if (plan.layout != Layout::Sintetico)
        return;
    if (plan.manifestNotes) {
        report::Element &memo = s.element(QStringLiteral("ppMemoObservacaoResumo"));
        // The region shows when the plan has manifest notes and the user asked for notes; with the
        // option off the memo is also emptied, so no text of an earlier run stays in it.
        s.element(QStringLiteral("ppRegion2")).visible = state_.imprimirObservacao;
        memo.caption.clear();
        if (state_.imprimirObservacao)
            memo.caption = observacoes;
    }
    report::Element &region = s.element(QStringLiteral("ppRegion1"));
    report::Band &header = s.band(QStringLiteral("ppHeaderBand2"));
    if (plan.orderDetail) {
        region.setTopIn(1.6771);
        // Height is read and restored through the same plain member, so no unit conversion comes
        // between the two.
        region.height = region1Height_;
        region.visible = true;
        header.setHeightIn(2.5104);
        // The other branch clears these fields, so each run with order detail binds them again.
        // Column names go through fromUtf8 because DESCRIÇÃO_AGENTE is not ASCII.
        for (const auto &[name, field] : kDetailFields)
            s.element(QString::fromLatin1(name)).field = QString::fromUtf8(field);
        s.element(QStringLiteral("ppLabel141")).visible = state_.imprimirObservacao;
        s.element(QStringLiteral("ppDBMemo2")).visible = state_.imprimirObservacao;
    } else {
        // Parked at the top and hidden; with no height it moves nothing below it.
        region.setTopIn(0);
        region.height = 0;
        region.visible = false;
        // The header loses 2.5104 - 1.6979 = 0.8125 and now ends just below 1.6771, where the
        // region starts when it is shown.
        header.setHeightIn(1.6979);
        for (const auto &[name, field] : kDetailFields)
            s.element(QString::fromLatin1(name)).field.clear();
    }
}

void ShippingLayouts::loadLogo(report::Element &image)
{
    // The image is told apart by address: ppImage1 of the analytic layout has its own flag, and
    // another image uses the second one.
    bool &loaded = &image == analitico_->findElement(QStringLiteral("ppImage1")) ? image1Loaded_ : image2Loaded_;
    // A hidden image returns before its flag is set, so it can still be loaded once it becomes
    // visible.
    if (!image.visible || loaded)
        return;
    // Set before the read, so a logo that fails or does not exist is not asked for again at every
    // page header. The counter likewise counts attempts, not successes.
    loaded = true;
    try {
        ++logoLoads_;
        if (const std::optional<QImage> logo = logo_ ? logo_() : std::nullopt)
            image.image = *logo;
    } catch (...) {
        // A logo that cannot be read leaves the image empty; printing goes on.
    }
}

void ShippingLayouts::fillEcho(report::Report &r, bool analytic)
{
    // The rows below point into this local copy, so it must live until the loop ends.
    const FilterEcho e = filterEcho(state_);
    struct Row { const char *a; const char *s; const QString *text; };
    const Row rows[] = {
        {"ppLabel32", "ppLabel65", &e.empresa}, {"ppLabel33", "ppLabel66", &e.regiao},
        {"ppLabel40", "ppLabel72", &e.romaneio}, {"ppLabel41", "ppLabel73", &e.pedido},
        {"ppLabel42", "ppLabel74", &e.agente}, {"ppLabel43", "ppLabel75", &e.cliente},
        {"ppLabel44", "ppLabel76", &e.produto}, {"ppLabel128", nullptr, &e.op},
        {"ppLabel45", "ppLabel77", &e.linha}, {"ppLabel46", "ppLabel78", &e.caixa},
        {"ppLabel47", "ppLabel79", &e.producaoIni}, {"ppLabel60", "ppLabel92", &e.producaoA},
        {"ppLabel57", "ppLabel89", &e.producaoFim},
        {"ppLabel119", "ppLabel123", &e.etiquetaIni}, {"ppLabel120", "ppLabel124", &e.etiquetaA},
        {"ppLabel121", "ppLabel125", &e.etiquetaFim},
        {"ppLabel48", "ppLabel80", &e.movimento},
        {"ppLabel49", "ppLabel81", &e.faturamentoIni}, {"ppLabel62", "ppLabel94", &e.faturamentoA},
        {"ppLabel59", "ppLabel91", &e.faturamentoFim},
        {"ppLabel50", "ppLabel82", &e.unidadeFabril},
    };
    for (const Row &row : rows) {
        const char *name = analytic ? row.a : row.s;
        // ppLabel128, the production-order echo, has no synthetic counterpart: the analytic layout
        // gets 21 captions, the synthetic one 20.
        if (name)
            setCaption(r, name, *row.text);
    }
}

// The captured references name the reports owned by this object, not locals of this function, so
// they remain good after it returns.
void ShippingLayouts::bindHandlers()
{
    report::Report &a = *analitico_;
    report::Report &s = *sintetico_;

    a.bindHandler(QStringLiteral("ppAnaliticoBeforePrint"), [this, &a](report::EventSender &) {
        for (const char *n : {"ppLabel2", "ppShape1", "ppLabel34"})
            a.element(QString::fromLatin1(n)).visible = true;
        // Without a user function the label prints alone, with no name after it.
        setCaption(a, "ppNomeUsuario", layoutText(QStringLiteral("Usuário: ")) + (user_ ? user_() : QString()));
        setCaption(a, "ppLabel26", layoutText(state_.regionMode() ? QStringLiteral("Região:") : QStringLiteral("Equipe:")));
        setCaption(a, "ppLabel2", layoutText(state_.nomeRelatorio));
        loadLogo(a.element(QStringLiteral("ppImage1")));
    });
    a.bindHandler(QStringLiteral("ppHeaderBand1BeforePrint"), [this, &a](report::EventSender &) {
        fillEcho(a, true);
    });
    a.bindHandler(QStringLiteral("ppGroupHeaderBand1BeforePrint"), [this, &a](report::EventSender &ev) {
        // Decided for each group from the current row: label and memo appear together, and a null
        // OBSERVACAO hides both even when notes are switched on.
        const bool show = state_.imprimirObservacao && !ev.report.fieldValue(QStringLiteral("OBSERVACAO")).isNull();
        a.element(QStringLiteral("ppLabel24")).visible = show;
        a.element(QStringLiteral("ppDBMemo1")).visible = show;
    });

    s.bindHandler(QStringLiteral("ppSinteticoBeforePrint"), [this, &s](report::EventSender &) {
        setCaption(s, "ppNomeUsuario1", layoutText(QStringLiteral("Usuário: ")) + (user_ ? user_() : QString()));
        setCaption(s, "ppLabel64", layoutText(state_.regionMode() ? QStringLiteral("Região:") : QStringLiteral("Equipe:")));
        setCaption(s, "ppLabel1", layoutText(state_.nomeRelatorio));
        // Both sets are assigned in either case, since the layout may still carry the opposite
        // choice: a run broken by order hides the first three elements, and a later run by line
        // must bring them back.
        const bool porPedido = state_.quebra == Quebra::Pedido;
        for (const char *n : {"ppLabel35", "ppDBText25", "ppDBText26"})
            s.element(QString::fromLatin1(n)).visible = !porPedido;
        for (const char *n : {"txtPedidoQuebra", "ppLblNotaFiscal", "ppDbNotaFiscal"})
            s.element(QString::fromLatin1(n)).visible = porPedido;
        setCaption(s, "lblQuebra0", porPedido ? QStringLiteral("Pedido:") : QStringLiteral("Linha:"));
    });
    s.bindHandler(QStringLiteral("ppHeaderBand2BeforePrint"), [this, &s](report::EventSender &) {
        // Called at each header, but the flag in loadLogo() makes later calls return at once.
        loadLogo(s.element(QStringLiteral("ppImage2")));
        fillEcho(s, false);
    });
}

} // namespace shipping
