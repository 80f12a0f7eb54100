/*
 * Turns user input into a TraceFilter, decides whether that filter can run, and puts it into
 * words. On the command line, each option's text goes through its row's parse function in
 * traceFilterRows, which writes one part of the filter or returns a message and leaves that part
 * alone. checkFilter then looks at the whole filter and stops at the first problem, naming the
 * control to focus. filtersOnSlaughter and filtersOnBox split the filters into two sides;
 * checkFilter needs at least one side set, and needs the box side for the widening. An unset
 * filter is a blank text, a zero number, an empty list or an unticked range, and describeFilter
 * skips it by the same rule.
 */
#include "reports/trace/filter.h"

#include "db/calendar.h"
#include "reports/common/option_rows.h"
#include "reports/trace/texts.h"

#include <QRegularExpression>
#include <cmath>

namespace trace {

namespace {

using reports::parseCode;

// The two ends are compared as written, so a range within one day collapses to a single date:
// 45000.0 to 45000.7 gives one date, 45000 to 45001 gives "… a …".
QString rangeText(const DateRange &r)
{
    const QString a = dateText(r.ini), b = dateText(r.fim);
    return a == b ? a : Texts::tr("%1 a %2").arg(a, b);
}

// `filter` is the source text that the caller marks with QT_TRANSLATE_NOOP; the translation is
// looked up here, when the message is built.
QString codeInvalid(const char *filter)
{
    return Texts::tr("%1: Código inválido!!!").arg(Texts::tr(filter));
}

// Compares whole days, so a time of day cannot reverse a range: 45000.9 to 45000.2 passes, because
// both floor to 45000. An unticked range is not checked, whatever dates it holds.
std::optional<CheckFailure> reversed(const DateRange &r, const char *filter, const char *control)
{
    if (r.ticked && std::floor(r.ini) > std::floor(r.fim))
        return CheckFailure{Texts::tr("%1: a data inicial é maior que a final!!!").arg(Texts::tr(filter)),
                            QString::fromLatin1(control)};
    return std::nullopt;
}

bool anyFilter(const TraceFilter &f)
{
    return filtersOnSlaughter(f) || filtersOnBox(f);
}

// Zero is refused along with unreadable text, because a zero field means "not filtered" and the
// option would silently do nothing. `field` is written after the check, so a refused value leaves
// it as it was.
std::optional<QString> parseNumber(qint64 &field, const QString &v, const char *option, const char *what)
{
    const std::optional<qint64> n = parseCode(v);
    // The multi-argument arg() fills all places in one pass, so a "%3" inside the user's value
    // stays as typed.
    if (!n || *n == 0)
        return QStringLiteral("--%1: \"%2\" não é um número de %3").arg(QString::fromLatin1(option), v, QString::fromUtf8(what));
    field = *n;
    return std::nullopt;
}

std::optional<QString> setSwitch(bool &field)
{
    field = true;
    return std::nullopt;
}

// "dd/mm/yyyy" or a period "dd/mm/yyyy..dd/mm/yyyy" (as expedicao-report writes it; also with a
// single '-') into a ticked range.
std::optional<QString> parseRange(DateRange &r, const QString &value, const char *option)
{
    const std::optional<reports::Period> p = reports::parsePeriod(value, false, true);
    if (!p)
        return QStringLiteral("--%1: \"%2\" não é uma data dd/mm/aaaa nem um período dd/mm/aaaa..dd/mm/aaaa")
            .arg(QString::fromLatin1(option), value);
    // Giving the option is what ticks the range; the command line has no separate tick for it.
    r = {true, p->start, p->end};
    return std::nullopt;
}

// Blank text is refused because a blank field counts as no filter. The value is stored trimmed, so
// "  Santa  " becomes "Santa".
std::optional<QString> requireText(QString &field, const QString &value, const char *option)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("--%1: informe um valor").arg(QString::fromLatin1(option));
    field = value.trimmed();
    return std::nullopt;
}

} // namespace

// The widening's days count as slaughter side, so a filter that holds nothing but diasAbate is
// still traced through the links.
bool filtersOnSlaughter(const TraceFilter &f)
{
    return !f.lotes.isEmpty() || f.abate.ticked || !f.origem.trimmed().isEmpty() || !f.diasAbate.isEmpty();
}

// The texts are trimmed first, so a field of blanks counts as unset. The numbers are tested
// against zero and not for being positive: a negative one counts as set and so gets as far as the
// range checks in checkFilter.
bool filtersOnBox(const TraceFilter &f)
{
    return f.producao.ticked || !f.rastreabilidade.trimmed().isEmpty() || f.ordemProducao != 0
        || !f.caixa.trimmed().isEmpty() || f.pedido != 0 || f.nota != 0;
}

// Form D splits an accented letter into its base letter and a combining mark, and the marks are
// dropped: "São João" becomes "SAO JOAO". checkFilter measures this form against kMinOrigem, so an
// accent entered as a separate mark does not count as a letter.
QString foldedText(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toUpper();
}

// The time of day is floored away. A day that has no civil date gives an empty text, which callers
// put into their messages as it is.
QString dateText(double day)
{
    const auto c = db::civilFromDays(std::floor(day));
    return c ? c->date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// One bad part refuses the whole text, so no lot is dropped unnoticed. Empty text gives an empty
// list, which is different from nullopt; callers that need at least one lot must test for it.
std::optional<QList<qint64>> parseLotes(const QString &text)
{
    QList<qint64> out;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        const std::optional<qint64> n = parseCode(part);
        if (!n)
            return std::nullopt;
        // Repeats are dropped and the first order is kept: "15, 12 15" gives 15, 12.
        if (!out.contains(*n))
            out << *n;
    }
    return out;
}

QString loteInvalido(const QString &text)
{
    return Texts::tr("Lote de abate inválido: \"%1\" (informe números separados por vírgula).").arg(text.trimmed());
}

std::optional<CheckFailure> checkFilter(const TraceFilter &f)
{
    // Zero passes here, since it stands for the session's current company.
    if (f.empresa < 0 || f.empresa > kMaxCode)
        return CheckFailure{codeInvalid(QT_TRANSLATE_NOOP("trace::Texts", "Empresa")), QStringLiteral("cbEmpresa")};
    // ampliar and porCaixa do not count as filters: they change how a trace runs or is listed, not
    // what it looks for.
    if (!anyFilter(f))
        return CheckFailure{Texts::tr("Informe ao menos um filtro além da empresa: lote, data de abate, origem, "
                                      "data de produção, rastreabilidade, ordem de produção, caixa, pedido ou nota fiscal."),
                            QStringLiteral("edLotes")};
    // Zero is refused here, unlike in the single number fields below: a lot in the list is a
    // filter in itself, and "no lots" is the empty list.
    for (qint64 lote : f.lotes)
        if (lote <= 0 || lote > kMaxCode)
            return CheckFailure{codeInvalid(QT_TRANSLATE_NOOP("trace::Texts", "Lote de abate")), QStringLiteral("edLotes")};
    if (auto r = reversed(f.abate, QT_TRANSLATE_NOOP("trace::Texts", "Data de abate"), "dtAbateIni"))
        return r;
    if (auto r = reversed(f.producao, QT_TRANSLATE_NOOP("trace::Texts", "Data de produção"), "dtProducaoIni"))
        return r;
    if (f.ordemProducao < 0 || f.ordemProducao > kMaxCode)
        return CheckFailure{codeInvalid(QT_TRANSLATE_NOOP("trace::Texts", "Ordem de produção")), QStringLiteral("edOrdemProducao")};
    if (f.pedido < 0 || f.pedido > kMaxCode)
        return CheckFailure{codeInvalid(QT_TRANSLATE_NOOP("trace::Texts", "Pedido")), QStringLiteral("edPedido")};
    if (f.nota < 0 || f.nota > kMaxCode)
        return CheckFailure{codeInvalid(QT_TRANSLATE_NOOP("trace::Texts", "Nota fiscal")), QStringLiteral("edNota")};
    // One or two letters match half the farms: the recall would list everything.
    if (!f.origem.trimmed().isEmpty() && foldedText(f.origem.trimmed()).size() < kMinOrigem)
        return CheckFailure{Texts::tr("Origem: informe ao menos %1 letras do nome da fazenda!!!").arg(kMinOrigem),
                            QStringLiteral("edOrigem")};
    // The widening starts from boxes, so a lot, a slaughter date or an origin alone gives it
    // nothing to start from. Those may still be set beside a box-side filter.
    if (f.ampliar && !filtersOnBox(f))
        return CheckFailure{Texts::tr("Ampliar para o abate de origem: informe a caixa, o código de rastreabilidade, "
                                      "o pedido, a nota fiscal, a ordem de produção ou a data de produção de onde partir!!!"),
                            QStringLiteral("edCaixa")};
    return std::nullopt;
}

// The company and the one-row-per-box choice get no line here. Texts are shown trimmed but
// otherwise as typed, so the origin keeps its accents and case although it is compared folded.
QStringList describeFilter(const TraceFilter &f)
{
    QStringList out;
    if (!f.lotes.isEmpty()) {
        QStringList n;
        for (qint64 l : f.lotes)
            n << QString::number(l);
        out << QStringLiteral("%1: %2").arg(f.lotes.size() == 1 ? Texts::tr("Lote de abate") : Texts::tr("Lotes de abate"),
                                            n.join(QStringLiteral(", ")));
    }
    if (f.abate.ticked)
        out << Texts::tr("Data de abate: ") + rangeText(f.abate);
    if (!f.origem.trimmed().isEmpty())
        out << Texts::tr("Origem contendo \"%1\"").arg(f.origem.trimmed());
    if (f.producao.ticked)
        out << Texts::tr("Data de produção: ") + rangeText(f.producao);
    if (!f.rastreabilidade.trimmed().isEmpty())
        out << Texts::tr("Rastreabilidade: ") + f.rastreabilidade.trimmed();
    if (f.ordemProducao != 0)
        out << Texts::tr("Ordem de produção: %1").arg(f.ordemProducao);
    if (!f.caixa.trimmed().isEmpty())
        out << Texts::tr("Caixa: ") + f.caixa.trimmed();
    if (f.pedido != 0)
        out << Texts::tr("Pedido: %1").arg(f.pedido);
    if (f.nota != 0)
        out << Texts::tr("Nota fiscal: %1").arg(f.nota);
    if (!f.diasAbate.isEmpty()) {
        QStringList d;
        for (double day : f.diasAbate)
            d << dateText(day);
        out << Texts::tr("Dias de abate: ") + d.join(QStringLiteral(", "));
    }
    if (f.ampliar)
        out << Texts::tr("Ampliado para o abate de origem");
    return out;
}

// The table is built on the first call and shared from then on, so the reference stays valid. The
// parse functions capture nothing and write to the filter they are given, which lets one table
// serve several filters.
const std::vector<TraceFilterRow> &traceFilterRows()
{
    static const std::vector<TraceFilterRow> rows = {
        {"cbEmpresa", "empresa", "código", "empresa (código); sem ela, a empresa atual da sessão",
         [](TraceFilter &f, const QString &v) -> std::optional<QString> {
             // Lambdas that return both a text and nullopt must spell out their return type; the
             // one-line ones take it from the helper they call. Zero is refused because leaving
             // the option out is how the session's company is chosen.
             const std::optional<qint64> n = parseCode(v);
             if (!n || *n == 0)
                 return QStringLiteral("--empresa: \"%1\" não é um código de empresa").arg(v);
             f.empresa = *n;
             return std::nullopt;
         }},
        {"edLotes", "lotes", "n[,n...]", "números dos lotes de abate, separados por vírgula",
         [](TraceFilter &f, const QString &v) -> std::optional<QString> {
             // parseLotes accepts a text without numbers, such as ",", as an empty list. An option
             // given that way is an error here, while an empty field on the form means no lot
             // filter.
             const auto lotes = parseLotes(v);
             if (!lotes || lotes->isEmpty())
                 return QStringLiteral("--lotes: ") + loteInvalido(v);
             f.lotes = *lotes;
             return std::nullopt;
         }},
        {"cbAbate", "abate", "dd/mm/aaaa[..dd/mm/aaaa]", "data de abate do lote, um dia ou um período",
         [](TraceFilter &f, const QString &v) { return parseRange(f.abate, v, "abate"); }},
        {"edOrigem", "origem", "texto", "origem (fazenda) do lote: parte do nome, sem diferença de maiúsculas",
         [](TraceFilter &f, const QString &v) { return requireText(f.origem, v, "origem"); }},
        {"cbProducao", "producao", "dd/mm/aaaa[..dd/mm/aaaa]", "data de produção da caixa, um dia ou um período",
         [](TraceFilter &f, const QString &v) { return parseRange(f.producao, v, "producao"); }},
        {"edRastreabilidade", "rastreabilidade", "código", "código de rastreabilidade como impresso",
         [](TraceFilter &f, const QString &v) { return requireText(f.rastreabilidade, v, "rastreabilidade"); }},
        {"edOrdemProducao", "ordem-producao", "número", "ordem de produção",
         [](TraceFilter &f, const QString &v) -> std::optional<QString> {
             const std::optional<qint64> n = parseCode(v);
             if (!n || *n == 0)
                 return QStringLiteral("--ordem-producao: \"%1\" não é um número de ordem de produção").arg(v);
             f.ordemProducao = *n;
             return std::nullopt;
         }},
        {"edCaixa", "caixa", "número", "número da caixa",
         [](TraceFilter &f, const QString &v) { return requireText(f.caixa, v, "caixa"); }},
        {"edPedido", "pedido", "número", "pedido de venda",
         [](TraceFilter &f, const QString &v) { return parseNumber(f.pedido, v, "pedido", "pedido"); }},
        {"edNota", "nota", "número", "nota fiscal de saída",
         [](TraceFilter &f, const QString &v) { return parseNumber(f.nota, v, "nota", "nota fiscal"); }},
        {"B_Ampliar", "ampliar", nullptr,
         "parte da caixa, do código, do pedido ou da nota: acha os lotes e dias de abate e rastreia todos os clientes",
         [](TraceFilter &f, const QString &) { return setSwitch(f.ampliar); }},
        {"cbPorCaixa", "por-caixa", nullptr, "uma linha por caixa (número, código, produto, peso, cliente, pedido...)",
         [](TraceFilter &f, const QString &) { return setSwitch(f.porCaixa); }},
    };
    return rows;
}

} // namespace trace
