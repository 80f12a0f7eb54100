/*
 * Holds the rules that keep a filter state consistent and decide whether a run may start.
 * abreFormulario sets the starting values, cbOpClick and layoutChanged carry one choice over to
 * the fields that depend on it, and aplicaEscolhaLayout settles the layout and picks the base
 * text. checkFilter only reads the state and returns the first failure with the control it
 * concerns. The line code helpers at the end define the list format that the command line and the
 * SQL composition share.
 */
#include "reports/shipping/filter_state.h"

#include <QCoreApplication>
#include <cmath>

namespace shipping {

QString todasText()
{
    // Looked up on each call, so the text follows the translator installed at that moment.
    return QCoreApplication::translate("shipping::FilterState", "<Todas>");
}

void FilterState::setAllDates(double day)
{
    for (DateRow *r : {&producao, &etiqueta, &movimento, &faturamento})
        r->start = r->end = day;
}

void abreFormulario(FilterState &s, double today)
{
    // floor drops the time of day: 45000.75 becomes 45000, midnight of the same day.
    s.setAllDates(std::floor(today));
    habilitaFiltros(s);
    layoutChanged(s);
}

namespace {
// Clears the value of an unticked row and leaves a ticked one alone. The echo depends on this, as
// it looks at the value and not at the tick.
void discard(CodeRow &r)
{
    if (!r.ticked) {
        r.code = 0;
        r.description.clear();
    }
}
void discard(TextRow &r)
{
    if (!r.ticked)
        r.text.clear();
}
} // namespace

// Date rows are left out: they keep their dates when unticked, and the tick alone decides whether
// they count.
void habilitaFiltros(FilterState &s)
{
    for (CodeRow *r : {&s.regiao, &s.romaneio, &s.pedido, &s.agente, &s.cliente, &s.produto, &s.op})
        discard(*r);
    for (TextRow *r : {&s.linhas, &s.caixa, &s.unidadeFabril})
        discard(*r);
}

// Ticking the production order forces the analytic layout and locks the selector. Unticking
// unlocks it but does not bring back the earlier layout.
void cbOpClick(FilterState &s)
{
    habilitaFiltros(s);
    if (s.op.ticked) {
        // Forcing the layout is a layout change like any other: the report name follows it.
        if (s.layout != Layout::Analitico) {
            s.layout = Layout::Analitico;
            layoutChanged(s);
        }
        s.layoutSelectorEnabled = false;
    } else {
        s.layoutSelectorEnabled = true;
    }
}

void layoutChanged(FilterState &s)
{
    // Overwrites whatever name is there, so a name chosen by the user has to be set after this
    // call.
    s.nomeRelatorio = s.layout == Layout::Sintetico ? kNomeSintetico : kNomeAnalitico;
}

// The traceability flag matters only in the synthetic layout; the analytic one has a single text
// for each of region and team mode.
BaseText baseTextFor(const FilterState &s)
{
    const bool region = s.regionMode();
    if (s.layout == Layout::Analitico)
        return region ? BaseText::Analitico : BaseText::AnaliticoEquipe;
    if (region)
        return s.codRastreabilidade ? BaseText::SinteticoRast : BaseText::Sintetico;
    return s.codRastreabilidade ? BaseText::SinteticoEquipeRast : BaseText::SinteticoEquipe;
}

QString baseTextResource(BaseText b)
{
    switch (b) {
    case BaseText::Analitico: return QStringLiteral("analitico");
    case BaseText::AnaliticoEquipe: return QStringLiteral("analitico_equipe");
    case BaseText::Sintetico: return QStringLiteral("sintetico");
    case BaseText::SinteticoEquipe: return QStringLiteral("sintetico_equipe");
    case BaseText::SinteticoRast: return QStringLiteral("sintetico_rast");
    case BaseText::SinteticoEquipeRast: return QStringLiteral("sintetico_equipe_rast");
    }
    return {};
}

BaseText aplicaEscolhaLayout(FilterState &s)
{
    // The synthetic layout does not filter by box, so the row is unticked and emptied before the
    // queries are composed from the state.
    if (s.layout == Layout::Sintetico && s.caixa.ticked) {
        s.caixa.ticked = false;
        s.caixa.text.clear();
    }
    const BaseText b = baseTextFor(s);
    habilitaFiltros(s);
    return b;
}

// Checks only ticked rows and reports the first bad one in the order of the list. Zero passes
// here; checkFilter deals with a production order of zero.
std::optional<CheckFailure> verificaCodigos(const FilterState &s)
{
    const struct {
        const CodeRow &row;
        const char *control;
    } rows[] = {
        {s.regiao, "nEdit6"}, {s.romaneio, "nEdit1"}, {s.pedido, "nEdit2"}, {s.agente, "nEdit5"},
        {s.cliente, "nEdit4"}, {s.produto, "nEdit3"}, {s.op, "nEdit7"},
    };
    for (const auto &r : rows)
        if (r.row.ticked && (r.row.code < 0 || r.row.code > kMaxCode))
            return CheckFailure{QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "Código inválido!!!")), QString::fromLatin1(r.control)};
    return std::nullopt;
}

std::optional<CheckFailure> checkFilter(const FilterState &s)
{
    if (std::optional<CheckFailure> bad = verificaCodigos(s))
        return bad;
    // The region row is missing from this list on purpose of the rule below: a region or team
    // alone is not enough to run the report.
    const bool outros = s.romaneio.ticked || s.pedido.ticked || s.cliente.ticked || s.produto.ticked
        || s.caixa.ticked || s.producao.ticked || s.movimento.ticked || s.linhas.ticked
        || s.faturamento.ticked || s.etiqueta.ticked || s.agente.ticked || s.unidadeFabril.ticked;
    if (!outros && !s.op.ticked)
        return CheckFailure{QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "É Necessário escolher uma das opções!!!")), QStringLiteral("cbRomaneio")};
    // Equal dates pass, so a period of a single day is allowed.
    if (s.producao.ticked && s.producao.start > s.producao.end)
        return CheckFailure{QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "Data de Produção Inválida!!!")), QStringLiteral("AdrockDateTimeEdit1")};
    if (s.etiqueta.ticked && s.etiqueta.start > s.etiqueta.end)
        return CheckFailure{QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "Data de Produção Inválida!!!")), QStringLiteral("cxDateEtiquetaInicial")};
    if (s.movimento.ticked && s.movimento.start > s.movimento.end)
        return CheckFailure{QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "Data de Movimentação Inválida!!!")), QStringLiteral("AdrockDateTimeEdit3")};
    if (s.faturamento.ticked && s.faturamento.start > s.faturamento.end)
        return CheckFailure{QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "Data de Faturamento Inválida!!!")), QStringLiteral("AdrockDateTimeEdit5")};
    // A production order of 0 adds no condition to the queries, so with no other row ticked
    // nothing would narrow them. Order 15 alone passes, and so does order 0 together with a
    // client.
    if (s.op.ticked && !outros && s.op.code == 0)
        return CheckFailure{
            QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "É Necessário escolher mais uma das opções ou informar um número de Ordem de Produção!!!")),
            QStringLiteral("cbOp")};
    // A ticked lines row without any code would send an empty IN list to the database.
    if (s.linhas.ticked && splitLineCodes(s.linhas.text).isEmpty())
        return CheckFailure{QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "É Necessário informar ao menos uma Linha!!!")), QStringLiteral("sEdit1")};
    return std::nullopt;
}

// Drops blanks and empty parts: " 3, ,7," gives "3" and "7". Duplicates stay, and nothing checks
// that the parts are numbers.
QStringList splitLineCodes(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString joinLineCodes(const QStringList &codes)
{
    QString r;
    for (const QString &c : codes) {
        // The comma goes in only once there is text before it, so the result has no leading comma
        // and an empty list gives an empty string.
        if (!r.isEmpty())
            r += QLatin1Char(',');
        r += c;
    }
    return r;
}

} // namespace shipping
