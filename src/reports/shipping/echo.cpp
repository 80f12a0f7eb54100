/*
 * Turns a filter state into the strings shown in the page header. Code and text rows are judged by
 * their value and not by their tick, so they rely on habilitaFiltros having emptied the unticked
 * ones; date rows keep their dates when unticked and are judged by the tick.
 */
#include "reports/shipping/echo.h"

#include "db/format.h"

namespace shipping {

namespace {
// A code of 0 or less prints the "all" text even when a description is present.
QString codeEcho(const CodeRow &r, const QString &text) { return r.code <= 0 ? todasText() : text; }
QString textEcho(const TextRow &r) { return r.text.isEmpty() ? todasText() : r.text; }
void range(const DateRow &r, QString &ini, QString &a, QString &fim)
{
    if (!r.ticked) {
        // The "a" between the dates is cleared too, so no lone word is left in the header.
        ini.clear(); a.clear(); fim.clear();
        return;
    }
    ini = db::formatDateTime(QStringLiteral("dd/mm/yyyy"), r.start);
    a = QStringLiteral("a");
    fim = db::formatDateTime(QStringLiteral("dd/mm/yyyy"), r.end);
}
} // namespace

FilterEcho filterEcho(const FilterState &s)
{
    FilterEcho e;
    e.empresa = s.company.razaoSocial;
    e.regiaoCaption = s.regionMode() ? QStringLiteral("Região:") : QStringLiteral("Equipe:");
    e.regiao = codeEcho(s.regiao, s.regiao.description);
    e.romaneio = codeEcho(s.romaneio, QString::number(s.romaneio.code) + QStringLiteral(" - ") + s.romaneio.description);
    e.pedido = codeEcho(s.pedido, s.pedido.description);
    e.agente = codeEcho(s.agente, s.agente.description);
    e.cliente = codeEcho(s.cliente, s.cliente.description);
    e.produto = codeEcho(s.produto, s.produto.description);
    e.op = codeEcho(s.op, s.op.description);
    e.linha = textEcho(s.linhas);
    e.caixa = textEcho(s.caixa);
    range(s.producao, e.producaoIni, e.producaoA, e.producaoFim);
    range(s.etiqueta, e.etiquetaIni, e.etiquetaA, e.etiquetaFim);
    if (s.movimento.ticked)
        e.movimento = db::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), s.movimento.start) + QStringLiteral(" a ")
            + db::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), s.movimento.end);
    range(s.faturamento, e.faturamentoIni, e.faturamentoA, e.faturamentoFim);
    e.unidadeFabril = textEcho(s.unidadeFabril);
    return e;
}

} // namespace shipping
