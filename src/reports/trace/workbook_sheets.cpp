/*
 * Lays out the cells of two workbook sheets, the mass balance and the record of the run, as plain
 * lists of rows. Rows may differ in length, and an empty row serves as a spacer between blocks.
 * The small helpers at the top fix each cell's type, so that counts and weights arrive as numbers
 * and not as text. Nothing is computed here beyond turning shares into percentages; the figures
 * come ready from Balance and RunRecord.
 */
#include "reports/trace/workbook_sheets.h"

#include "reports/trace/composition.h"

namespace trace {

namespace {

using Row = QList<db::Value>;

db::Value text(const QString &s) { return db::Value::text(s); }
db::Value number(double v) { return db::Value::floating(v); }
db::Value count(qint64 v) { return db::Value::integer(v); }

// Gives 13 cells: two texts, a box count and a weight for each of five masses, and the percentage.
// The heading row in balanceRows has the same 13 in the same order, so a mass added or moved here
// must be matched there. A share of 0.985 is written as 98.5.
Row balanceLine(const QString &part, const BalanceLine &l)
{
    Row row{text(part), text(l.produto)};
    for (const Mass *m : {&l.produced, &l.shipped, &l.soldNotShipped, &l.notSold, &l.unplaced})
        row << count(m->boxes) << number(m->kg);
    row << number(l.share() * 100.0);
    return row;
}

Row figuresRow(const QString &what, const TraceJob::Figures &f)
{
    return {text(what), count(f.customers), count(f.boxes), number(f.net)};
}

} // namespace

QList<QList<db::Value>> balanceRows(const Balance &b)
{
    QList<Row> rows;
    // With no balance computed, the sheet carries just the lines of balanceLines, one cell each,
    // without the heading.
    if (!b.computed) {
        for (const QString &line : balanceLines(b))
            rows << Row{text(line)};
        return rows;
    }
    rows << Row{text(QStringLiteral("Ligação")), text(QStringLiteral("Produto")), text(QStringLiteral("Produzido (caixas)")),
                text(QStringLiteral("Produzido (kg)")), text(QStringLiteral("Expedido (caixas)")), text(QStringLiteral("Expedido (kg)")),
                text(QStringLiteral("Vendido não expedido (caixas)")), text(QStringLiteral("Vendido não expedido (kg)")),
                text(QStringLiteral("Não vendido, na planta (caixas)")), text(QStringLiteral("Não vendido, na planta (kg)")),
                text(QStringLiteral("Sem destino (caixas)")), text(QStringLiteral("Sem destino (kg)")),
                text(QStringLiteral("Contabilizado (%)"))};
    const std::pair<QString, const BalancePart *> parts[] = {
        {QStringLiteral("Certa (Lote)"), &b.certain},
        {QStringLiteral("Possível (Data de abate, Ordem de produção)"), &b.possible}};
    for (const auto &[name, part] : parts) {
        // An empty part is left out completely, its total included. The overall line after the
        // loop is written either way.
        if (part->empty())
            continue;
        for (const BalanceLine &l : part->products)
            rows << balanceLine(name, l);
        rows << balanceLine(name, part->all);
    }
    rows << balanceLine(QStringLiteral("Em tudo"), b.total());
    if (!b.unplaced.isEmpty()) {
        rows << Row{} << Row{text(QStringLiteral("Sem destino (o que os dados não situam)"))}
             << Row{text(QStringLiteral("Lote de entrada")), text(QStringLiteral("Caixa")), text(QStringLiteral("Produto")),
                    text(QStringLiteral("kg")), text(QStringLiteral("Ligação")), text(QStringLiteral("Item de venda")),
                    text(QStringLiteral("Situação"))};
        for (const UnplacedBox &u : b.unplaced)
            rows << Row{count(u.entryLot), u.caixa.isEmpty() ? db::Value() : text(u.caixa), text(u.produto), number(u.kg),
                        text(u.certain ? QStringLiteral("Lote") : QStringLiteral("possível")), count(u.saleItem),
                        text(u.caixa.isEmpty() ? QStringLiteral("item de venda inexistente") : QStringLiteral("sem pedido"))};
    }
    return rows;
}

QList<QList<db::Value>> recordRows(const RunRecord &r, const QString &companyName)
{
    QList<Row> rows;
    rows << Row{text(QStringLiteral("Registro do exercício de recolhimento"))};
    for (const QString &f : r.filters)
        rows << Row{text(QStringLiteral("Filtro")), text(f)};
    // The start goes in as a date value and not as formatted text, so it remains a date in the
    // cell. The share is a number when there is one and a text otherwise, so readers of that cell
    // must accept both.
    rows << Row{text(QStringLiteral("Empresa")), count(r.empresa), text(companyName)}
         << Row{text(QStringLiteral("Usuário")), text(r.user)}
         << Row{text(QStringLiteral("Início")), db::Value::dateTime(db::toDays(r.started))}
         << Row{text(QStringLiteral("Segundos, do início à gravação desta planilha")), number(r.seconds)}
         << Row{text(QStringLiteral("Balanço contabilizado (%)")),
                r.share ? number(*r.share * 100.0) : text(QStringLiteral("sem balanço"))}
         << Row{}
         << Row{text(QStringLiteral("Caixas")), text(QStringLiteral("Clientes")), text(QStringLiteral("Caixas")),
                text(QStringLiteral("kg líquidos"))};
    // Slot k of byLink goes with Link(k + 1): the first row takes byLink[0] and the name of
    // Link(1).
    for (int k = 0; k < 3; ++k)
        rows << figuresRow(QStringLiteral("Expedido, ligação ") + linkName(Link(k + 1)), r.totals.byLink[k]);
    rows << figuresRow(QStringLiteral("Expedido, em tudo"), r.totals)
         << figuresRow(QStringLiteral("Ainda não expedido"), r.totals.naoExpedidas)
         << figuresRow(QStringLiteral("Fora do seu acesso (sem nomes)"), r.totals.ocultas);
    // The statement the first page prints when the user's grants hide boxes.
    if (const std::optional<QString> hidden = TraceJob::hiddenLine(r.totals))
        rows << Row{} << Row{text(*hidden)};
    return rows;
}

} // namespace trace
