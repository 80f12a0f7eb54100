/*
 * Turns the Portuguese captions of the printed layouts into the host's language through Qt's
 * translation catalogue. A caption is its own key: layoutText() looks up one string, and
 * translateLayout() hands a whole loaded report to the shared label pass. Both depend on the
 * context string being identical to the one in the table's macros. The table takes no part in a
 * lookup; it marks the strings for extraction and is what layoutTexts() returns.
 */
#include "reports/shipping/layout_texts.h"

#include "reports/common/layout_language.h"

#include <QCoreApplication>

namespace shipping {

namespace {

// Every label caption of both layouts but names, codes and captions replaced at run time, and the
// captions the report sets itself.
const char *const kTexts[] = {
    QT_TRANSLATE_NOOP("shipping::Layouts", "Agente:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Cliente:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Conferência de Expedição - Analítico"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Conferência de Expedição - Sintético"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Container:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Data Etiqueta:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Data Faturamento:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Data do Pedido:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Descrição"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Embalagem"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Empresa:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Faturamento:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Fecha Faena"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Fecha Prod."),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Fecha vencimiento desde:."),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Linha:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Lote"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Motorista:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Movimentação"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Movimento:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "No. Etiqueta"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Nota Fiscal:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Nº Caixa:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Nº Peças"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "O.P."),
    QT_TRANSLATE_NOOP("shipping::Layouts", "O.P.:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Observação:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Origem"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Pedido:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Peso"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Peso Bruto"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Placa:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Prod."),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Produto"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Produto:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Produção Origem"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Produção:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Qtde."),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Rastreabilidade - Abate"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Região:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Romaneio:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "TOTAL"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Total da Data Produção"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Total da Linha:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Total do Pedido:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Unid. Fabril:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "hasta:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Usuário: "),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Equipe:"),
    QT_TRANSLATE_NOOP("shipping::Layouts", "Validade"),
};

} // namespace

// The match is on the exact text, blanks and punctuation included: "Usuário: " with its final
// blank is an entry, "Usuário:" without it is not and comes back unchanged. A caption with a value
// in it must therefore pass the fixed part alone and append the value afterwards.
QString layoutText(const QString &caption)
{
    // The UTF-8 buffer is a temporary that lives until the end of this statement, long enough for
    // translate(), which returns a QString of its own.
    return QCoreApplication::translate("shipping::Layouts", caption.toUtf8().constData());
}

void translateLayout(report::Report &r)
{
    reports::translateLabels(r, "shipping::Layouts");
}

QStringList layoutTexts()
{
    QStringList out;
    // The table holds UTF-8 bytes, so entries such as "Região:" need fromUtf8 to keep their
    // accents; the list keeps the table's order.
    for (const char *t : kTexts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace shipping
