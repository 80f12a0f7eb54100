#pragma once
// The shipping report's database side: the company list, the order-entry mode, the region
// visibility flag, descriptions, the run (Q_Expedicao and Q_ResumoAbate) and the manifest notes.

#include "reports/shipping/composition.h"
#include "reports/shipping/filter_state.h"
#include "reports/shipping/lookups.h"
#include "reports/common/report_job.h"

#include "data/alias.h"
#include "db/query.h"

#include <memory>
#include <optional>
#include <vector>

namespace shipping {

// Sets the text of the query and binds every parameter with its declared type (reports/common).
using reports::bindComposed;

// Q_Empresa: the companies granted to the user, ordered by the shown text.
std::vector<Company> empresas(const QString &alias = data::hostAlias());
// CarregaFiltroDigitacaoPedido: the company's order-entry filter mode ("R" without a row).
QString carregaFiltroDigitacaoPedido(qint64 codigoEmpresa, const QString &alias = data::hostAlias());
// Q_Permissao: VISUALIZAR_REGIOES of the user's employee row (0 without one).
int visualizarRegioes(const QString &alias = data::hostAlias());
// ObservacoesRomaneio: "(Pedido: n) notes\r\n" for each order of the manifest, by order number.
QString observacoesRomaneio(qint64 romaneio, const QString &alias = data::hostAlias());
// The description look-ups of the form, through BuscaValor.
BuscaValorFn buscaValorNoBanco();

// The report's two queries (Q_Expedicao, Q_ResumoAbate) and how a run opens them; they stay open
// after the run for the output. The whole run with its layouts and outputs is ShippingJob's.
class ShippingQueries {
public:
    explicit ShippingQueries(const QString &alias = data::hostAlias());

    db::Query Q_Expedicao;
    db::Query Q_ResumoAbate;

    using Outcome = reports::Outcome;
    struct Result : reports::RunResult {
        RunPlan plan;   // Empty, Ready
    };

    // Checks, layout choice, composition, opening of the main query and, when it has rows, of
    // the summary (AbreResumoAbate). The state changes as the form's would (the synthetic layout
    // unticks the box-number row).
    Result execute(FilterState &state);

    // Opens the main query alone (benchmarks: the bare query); the overload opens the same text
    // and parameters in another query.
    void abreExpedicao(const RunPlan &plan);
    static void abreExpedicao(db::Query &q, const RunPlan &plan);
    void abreResumoAbate(const RunPlan &plan);
};

using reports::kNadaParaImprimir;

} // namespace shipping
