/*
 * Defines the filter options of the command line in one table and applies their values to the
 * filter state. The parser's option list and the help text are both generated from the table, so a
 * new row appears in both. applyFilterOption reads a value according to the row's OptionValue and
 * writes to the state only once the whole value has been accepted, so a refused value leaves the
 * row as it was.
 */
#include "reports/shipping/filter_options.h"

#include "db/calendar.h"


namespace shipping {

namespace {

constexpr const char *kDateForm = "DD/MM/AAAA..DD/MM/AAAA";
constexpr const char *kDateTimeForm = "DD/MM/AAAA HH:MM..DD/MM/AAAA HH:MM";

// The member pointer set in a row must match its OptionValue, because applyFilterOption
// dereferences it without a test: code for Code, text for CodeList and Text, range for the two
// date kinds. The movement form is shown in quotes because its value contains spaces, which a
// shell would split.
const FilterOption kFilterOptions[] = {
    {FilterRow::Regiao, "regiao", "N", "região de venda (modo região) ou equipe de venda (modo equipe)",
     OptionValue::Code, &FilterState::regiao},
    {FilterRow::Romaneio, "romaneio", "N", "romaneio", OptionValue::Code, &FilterState::romaneio},
    {FilterRow::Pedido, "pedido", "N", "pedido", OptionValue::Code, &FilterState::pedido},
    {FilterRow::Agente, "agente", "N", "agente (representante)", OptionValue::Code, &FilterState::agente},
    {FilterRow::Cliente, "cliente", "N", "cliente", OptionValue::Code, &FilterState::cliente},
    {FilterRow::Produto, "produto", "N", "produto", OptionValue::Code, &FilterState::produto},
    {FilterRow::Linhas, "linhas", "3,7,12", "linhas de produto, separadas por vírgulas", OptionValue::CodeList,
     nullptr, &FilterState::linhas},
    {FilterRow::Caixa, "caixa", "TEXTO", "número da caixa (layout Analítico)", OptionValue::Text, nullptr,
     &FilterState::caixa},
    {FilterRow::Op, "op", "N", "ordem de produção", OptionValue::Code, &FilterState::op},
    {FilterRow::Producao, "producao", kDateForm, "", OptionValue::DateRange, nullptr, nullptr,
     &FilterState::producao},
    {FilterRow::Etiqueta, "embalagem", kDateForm, "", OptionValue::DateRange, nullptr, nullptr,
     &FilterState::etiqueta},
    {FilterRow::Movimento, "movimento", "\"DD/MM/AAAA HH:MM..DD/MM/AAAA HH:MM\"", "", OptionValue::DateTimeRange,
     nullptr, nullptr, &FilterState::movimento},
    {FilterRow::Faturamento, "faturamento", kDateForm, "", OptionValue::DateRange, nullptr, nullptr,
     &FilterState::faturamento},
    {FilterRow::UnidadeFabril, "unidade-fabril", "TEXTO", "últimos três caracteres do número da caixa",
     OptionValue::Text, nullptr, &FilterState::unidadeFabril},
};

bool rangeValue(const QString &spelled, const QString &value, bool withTime, DateRow &row, QString &error)
{
    const QString form = QString::fromLatin1(withTime ? kDateTimeForm : kDateForm);
    QString bad;
    const std::optional<reports::Period> p = reports::parsePeriod(value, withTime, false, &bad);
    if (!p) {
        // A null `bad` gives the message with just the expected form; otherwise the message also
        // quotes the part that was refused.
        error = bad.isNull() ? QStringLiteral("%1: use %2").arg(spelled, form)
                             : QStringLiteral("%1: data inexistente ou fora do formato %2: \"%3\"").arg(spelled, form, bad);
        return false;
    }
    // Ticks the row and sets both ends in one step. Start and end are not compared here;
    // checkFilter does that.
    row = {true, p->start, p->end};
    return true;
}

} // namespace

std::span<const FilterOption> filterOptions()
{
    // The span points at the static table, so it stays valid for the whole run.
    return kFilterOptions;
}

QList<QCommandLineOption> filterCommandLineOptions()
{
    QList<QCommandLineOption> list;
    for (const FilterOption &o : kFilterOptions)
        list.append(QCommandLineOption(QString::fromLatin1(o.name), QString::fromUtf8(o.help),
                                       QString::fromUtf8(o.valueName)));
    return list;
}

QString filterOptionsHelp()
{
    QString text;
    for (const FilterOption &o : kFilterOptions)
        text += optionHelpLine(QString::fromLatin1(o.name), QString::fromUtf8(o.valueName), QString::fromUtf8(o.help));
    return text;
}

bool applyFilterOption(const FilterOption &option, const QString &spelled, const QString &value, FilterState &s,
                       QString &error)
{
    switch (option.value) {
    case OptionValue::Code: {
        const std::optional<qint64> c = parseCode(value);
        if (!c) {
            // The two-argument form of arg fills both places in one pass, so a "%1" typed by the
            // user is printed as it is.
            error = QStringLiteral("%1: \"%2\" não é um código numérico").arg(spelled, value);
            return false;
        }
        CodeRow &row = s.*option.code;
        row.ticked = true;
        row.code = *c;
        return true;
    }
    case OptionValue::CodeList: {
        const QStringList codes = splitLineCodes(value);
        if (codes.isEmpty()) {
            error = QStringLiteral("%1: informe ao menos um código de linha (ex.: %1 3,7,12)").arg(spelled);
            return false;
        }
        // Each code is checked before the row is written, so "3,x,12" is refused whole and names
        // "x".
        for (const QString &c : codes)
            if (!parseCode(c)) {
                error = QStringLiteral("%1: \"%2\" não é um código de linha numérico").arg(spelled, c);
                return false;
            }
        // Stores the cleaned list: "3, 7,,12" becomes "3,7,12".
        s.*option.text = {true, joinLineCodes(codes)};
        return true;
    }
    case OptionValue::Text:
        if (value.trimmed().isEmpty()) {   // an empty text would filter nothing, silently
            error = QStringLiteral("%1: informe um valor").arg(spelled);
            return false;
        }
        // Trimming serves the emptiness test only; the text is stored with any spaces it was
        // given.
        s.*option.text = {true, value};
        return true;
    case OptionValue::DateRange:
    case OptionValue::DateTimeRange:
        return rangeValue(spelled, value, option.value == OptionValue::DateTimeRange, s.*option.range, error);
    }
    return false;
}

} // namespace shipping
