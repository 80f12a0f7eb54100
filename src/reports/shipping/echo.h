#pragma once
// The filter echo printed in the page header of both layouts.

#include "reports/shipping/filter_state.h"

namespace shipping {

struct FilterEcho {
    QString empresa;
    QString regiaoCaption;   // "Região:" or "Equipe:"
    QString regiao, romaneio, pedido, agente, cliente, produto, op, linha, caixa;
    QString producaoIni, producaoA, producaoFim;
    QString etiquetaIni, etiquetaA, etiquetaFim;
    QString movimento;
    QString faturamentoIni, faturamentoA, faturamentoFim;
    QString unidadeFabril;
};

FilterEcho filterEcho(const FilterState &s);

// Heading and field of the traceability column.
inline QString traceabilityHeading(const FilterState &s)
{
    return s.codRastreabilidade ? QStringLiteral("Rastreabilidade - Abate") : QStringLiteral("Validade");
}
inline QString traceabilityField(const FilterState &s)
{
    return s.codRastreabilidade ? QStringLiteral("RASTREABILIDADE") : QStringLiteral("VALIDADE");
}

} // namespace shipping
