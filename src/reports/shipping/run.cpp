/*
 * Opens the two queries of the shipping report and supplies the look-ups around them.
 * ShippingQueries::execute drives a run: it checks the filter, composes both query texts into one
 * plan, opens Q_Expedicao and, when that has a row, Q_ResumoAbate. The rows stay in the two query
 * members, while the Result carries the check, the outcome and the plan.
 */
#include "reports/shipping/run.h"

#include "data/helpers.h"
#include "reports/common/company_access.h"
#include "db/error.h"

namespace shipping {

std::vector<Company> empresas(const QString &alias)
{
    std::vector<Company> out;
    for (const reports::Company &c : reports::grantedCompanies(alias))
        out.push_back({c.code, c.name});
    return out;
}

QString carregaFiltroDigitacaoPedido(qint64 codigoEmpresa, const QString &alias)
{
    return reports::filtroDigitacaoPedido(codigoEmpresa, alias);
}

int visualizarRegioes(const QString &alias)
{
    return reports::visualizarRegioes(alias);
}

QString observacoesRomaneio(qint64 romaneio, const QString &alias)
{
    db::Query q(alias);
    q.setSql(sqlLines(QStringLiteral("observacoes_romaneio")));
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(double(romaneio));
    q.open();
    QString out;
    for (; !q.eof(); q.next())
        out += QStringLiteral("(Pedido: ") + q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asString()
            + QStringLiteral(") ") + q.fieldByName(QStringLiteral("OBSERVACAO")).asString() + QStringLiteral("\r\n");
    return out;
}

BuscaValorFn buscaValorNoBanco()
{
    return [](const QString &t, const QString &c, const QString &k, const QString &cond, const db::Value &v) {
        return data::BuscaValor(t, c, k, cond, v);
    };
}

ShippingQueries::ShippingQueries(const QString &alias) : Q_Expedicao(alias), Q_ResumoAbate(alias)
{
    // Rows are read forward only; the eof test in execute does not advance, so the output still
    // starts at the first row.
    Q_Expedicao.setUniDirectional(true);
}

void ShippingQueries::abreExpedicao(const RunPlan &plan)
{
    abreExpedicao(Q_Expedicao, plan);
}

void ShippingQueries::abreExpedicao(db::Query &q, const RunPlan &plan)
{
    bindComposed(q, plan.main);
    q.open();
    if (db::Field *peso = q.findField(QStringLiteral("PESO")))
        peso->setDisplayFormat(QStringLiteral("0.000"));
}

void ShippingQueries::abreResumoAbate(const RunPlan &plan)
{
    bindComposed(Q_ResumoAbate, plan.summary);
    Q_ResumoAbate.open();
}

ShippingQueries::Result ShippingQueries::execute(FilterState &state)
{
    Result r;
    r.check = checkFilter(state);
    // Stops before anything is composed or opened, so the plan stays at its defaults.
    if (r.check)
        return r;
    // Must come before composeRun, which reads the state this call changes.
    aplicaEscolhaLayout(state);
    r.plan = composeRun(state);
    // Closes the summary of an earlier run, so that an Empty outcome does not leave old rows open.
    Q_ResumoAbate.close();
    abreExpedicao(r.plan);
    if (Q_Expedicao.eof()) {
        r.outcome = Outcome::Empty;
        return r;
    }
    abreResumoAbate(r.plan);
    r.outcome = Outcome::Ready;
    return r;
}

} // namespace shipping
