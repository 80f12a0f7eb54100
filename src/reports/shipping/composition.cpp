#include "reports/shipping/composition.h"

#include "db/error.h"

#include <QFile>

static void initShippingResources()
{
    Q_INIT_RESOURCE(shipping);
}

namespace shipping {

const Binding *ComposedQuery::find(const QString &name) const
{
    for (const Binding &b : params)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

QString sqlText(const QString &name)
{
    static const bool once = (initShippingResources(), true);
    (void)once;
    QFile f(QStringLiteral(":/shipping/sql/%1.sql").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DatabaseError(QStringLiteral("SQL text \"%1\" is missing from the library").arg(name));
    return QString::fromUtf8(f.readAll());
}

QStringList sqlLines(const QString &name)
{
    return sqlText(name).split(QLatin1Char('\n'));
}

void substituiNasLinhas(QStringList &lines, const QString &marker, const QString &replacement)
{
    if (marker.isEmpty())
        return;
    for (QString &l : lines)
        l.replace(marker, replacement);   // left to right, replacement never rescanned
}

namespace {

Binding number(const QString &name, double v) { return {name, db::FieldType::Float, db::Value::floating(v)}; }
Binding text(const QString &name, const QString &v) { return {name, db::FieldType::String, db::Value::text(v)}; }
Binding date(const QString &name, double v) { return {name, db::FieldType::Date, db::Value::dateTime(v)}; }
Binding dateTime(const QString &name, double v) { return {name, db::FieldType::DateTime, db::Value::dateTime(v)}; }

void bind(ComposedQuery &q, Binding b)
{
    for (Binding &x : q.params)
        if (x.name.compare(b.name, Qt::CaseInsensitive) == 0) {
            x = std::move(b);
            return;
        }
    q.params.push_back(std::move(b));
}

// "  AND <column> IN (:LINHA_1, :LINHA_2, ...)" with one text parameter per listed code.
void appendLines(ComposedQuery &q, const QString &column, const QString &codes)
{
    const QStringList list = splitLineCodes(codes);
    QStringList names;
    for (int i = 0; i < list.size(); ++i) {
        const QString n = QStringLiteral("LINHA_%1").arg(i + 1);
        names << QLatin1Char(':') + n;
        bind(q, text(n, list[i]));
    }
    q.sql << QStringLiteral("  AND %1 IN (%2)").arg(column, names.join(QStringLiteral(", ")));
}

bool opPositive(const FilterState &s) { return s.op.ticked && s.op.code > 0; }

} // namespace

RunPlan composeRun(const FilterState &s)
{
    RunPlan plan;
    plan.base = baseTextFor(s);
    plan.layout = s.layout;
    const bool sintetico = s.layout == Layout::Sintetico;
    ComposedQuery &q = plan.main;
    q.sql = sqlLines(baseTextResource(plan.base));

    if (s.regiao.ticked) {
        if (s.regionMode()) {
            q.sql << QStringLiteral("  AND PED.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA");
            bind(q, number(QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), s.regiao.code));
        } else {
            q.sql << QStringLiteral("  AND PED.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA");
            bind(q, number(QStringLiteral("ID_EQUIPE_VENDA"), s.regiao.code));
        }
    }
    if (s.romaneio.ticked) {
        q.sql << QStringLiteral("  AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM");
        bind(q, number(QStringLiteral("SEQ_ROM"), s.romaneio.code));
    }
    if (s.pedido.ticked) {
        q.sql << QStringLiteral("  AND PED.SEQUENCIAL_PEDIDO = :SEQ_PED");
        bind(q, number(QStringLiteral("SEQ_PED"), s.pedido.code));
        if (sintetico)
            substituiNasLinhas(q.sql, QStringLiteral("/*DETALHES*/"), sqlText(QStringLiteral("sintetico_detalhes")));
    }
    if (s.agente.ticked) {
        q.sql << QStringLiteral("  AND rep.codigo_representante = :cod_rep");
        bind(q, number(QStringLiteral("cod_rep"), s.agente.code));
    }
    if (s.cliente.ticked) {
        q.sql << QStringLiteral("  AND CLI.CODIGO_CLIENTE = :COD_CLI");
        bind(q, number(QStringLiteral("COD_CLI"), s.cliente.code));
    }
    if (s.produto.ticked) {
        q.sql << QStringLiteral("  AND DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, PRD_PED.CODIGO_PRODUTO) = :COD_PROD");
        bind(q, number(QStringLiteral("COD_PROD"), s.produto.code));
    }
    if (s.linhas.ticked)
        appendLines(q, QStringLiteral("LIN.CODIGO_LINHA"), s.linhas.text);
    if (s.caixa.ticked) {
        q.sql << QStringLiteral("  AND IPL.NUMERO_CAIXA = :CAIXA");
        bind(q, text(QStringLiteral("CAIXA"), s.caixa.text));
    }
    if (s.etiqueta.ticked) {
        q.sql << QStringLiteral("  AND LE.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999");
        bind(q, date(QStringLiteral("DT_ETQ_INI"), s.etiqueta.start));
        bind(q, date(QStringLiteral("DT_ETQ_FIM"), s.etiqueta.end));
    }
    if (s.movimento.ticked) {
        q.sql << QStringLiteral("  AND IPL.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM");
        bind(q, dateTime(QStringLiteral("DT_MOVIM_INI"), s.movimento.start));
        bind(q, dateTime(QStringLiteral("DT_MOVIM_FIM"), s.movimento.end));
    }
    if (s.faturamento.ticked) {
        q.sql << QStringLiteral("  AND PED.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM");
        bind(q, dateTime(QStringLiteral("DT_FATURA_INI"), s.faturamento.start));
        bind(q, dateTime(QStringLiteral("DT_FATURA_FIM"), s.faturamento.end));
    }
    if (s.unidadeFabril.ticked) {
        q.sql << QStringLiteral("  AND SUBSTR(IPL.NUMERO_CAIXA,(LENGTH(IPL.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL");
        bind(q, text(QStringLiteral("UNID_FABRIL"), s.unidadeFabril.text));
    }
    if (opPositive(s)) {
        q.sql << QStringLiteral("  AND ITPCP.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, ITPCP.ID_TABELA_PCP,:ID_TABELA_PCP)");
        bind(q, number(QStringLiteral("ID_TABELA_PCP"), s.op.code));
    }
    bind(q, number(QStringLiteral("EMPRESA"), s.company.code));

    // Close the inner select, then grouping and sort order.
    const QStringList tail = sqlLines(sintetico ? QStringLiteral("sintetico_agrupamento")
                                                : QStringLiteral("analitico_agrupamento"));
    q.sql << tail[0];
    if (s.producao.ticked) {
        q.sql << tail[1];
        bind(q, date(QStringLiteral("DT_PROD_INI"), s.producao.start));
        bind(q, date(QStringLiteral("DT_PROD_FIM"), s.producao.end));
    }
    if (sintetico) {
        q.sql << tail.mid(2);
        plan.manifestNotes = s.romaneio.ticked && !s.pedido.ticked;
        if (s.pedido.ticked) {
            q.sql << sqlLines(QStringLiteral("sintetico_detalhes_agrupamento"));
            plan.orderDetail = true;
        }
        const QStringList ordem = sqlLines(QStringLiteral("sintetico_ordem"));
        q.sql << ordem.mid(0, 3);
        if (s.codRastreabilidade)
            q.sql << ordem[3];
        bind(q, number(QStringLiteral("QUEBRA"), s.quebra == Quebra::Pedido ? 1 : 0));
    } else {
        // Everything after the production-date line; the last line only with traceability.
        const QStringList rest = tail.mid(2);
        q.sql << rest.mid(0, rest.size() - 1);
        if (s.codRastreabilidade)
            q.sql << rest.last();
    }

    plan.summary = composeResumoAbate(s);
    return plan;
}

ComposedQuery composeResumoAbate(const FilterState &s)
{
    ComposedQuery q;
    q.sql = sqlLines(QStringLiteral("resumo_abate"));
    if (s.regiao.ticked) {
        if (s.regionMode()) {
            q.sql << QStringLiteral("  AND V.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA");
            bind(q, number(QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), s.regiao.code));
        } else {
            q.sql << QStringLiteral("  AND V.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA");
            bind(q, number(QStringLiteral("ID_EQUIPE_VENDA"), s.regiao.code));
        }
    }
    if (s.romaneio.ticked) {
        q.sql << QStringLiteral("  AND V.SEQUENCIAL_ROMANEIO = :SEQ_ROM");
        bind(q, number(QStringLiteral("SEQ_ROM"), s.romaneio.code));
    }
    if (s.pedido.ticked) {
        q.sql << QStringLiteral("  AND V.SEQUENCIAL_PEDIDO = :SEQ_PED");
        bind(q, number(QStringLiteral("SEQ_PED"), s.pedido.code));
    }
    if (s.agente.ticked) {
        q.sql << QStringLiteral("  AND V.codigo_representante = :cod_rep");
        bind(q, number(QStringLiteral("cod_rep"), s.agente.code));
    }
    if (s.cliente.ticked) {
        q.sql << QStringLiteral("  AND V.CODIGO_CLIENTE = :COD_CLI");
        bind(q, number(QStringLiteral("COD_CLI"), s.cliente.code));
    }
    if (s.produto.ticked) {
        q.sql << QStringLiteral("  AND V.CODIGO_PRODUTO = :COD_PROD");
        bind(q, number(QStringLiteral("COD_PROD"), s.produto.code));
    }
    if (s.linhas.ticked)
        appendLines(q, QStringLiteral("V.CODIGO_LINHA"), s.linhas.text);
    if (s.caixa.ticked) {
        q.sql << QStringLiteral("  AND V.NUMERO_CAIXA = :CAIXA");
        bind(q, text(QStringLiteral("CAIXA"), s.caixa.text));
    }
    if (s.producao.ticked) {
        q.sql << QStringLiteral("  AND V.DATA_PRODUCAO between :DT_PROD_INI and :DT_PROD_FIM");
        bind(q, date(QStringLiteral("DT_PROD_INI"), s.producao.start));
        bind(q, date(QStringLiteral("DT_PROD_FIM"), s.producao.end));
    }
    if (s.etiqueta.ticked) {
        q.sql << QStringLiteral("  AND V.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999");
        bind(q, date(QStringLiteral("DT_ETQ_INI"), s.etiqueta.start));
        bind(q, date(QStringLiteral("DT_ETQ_FIM"), s.etiqueta.end));
    }
    if (s.movimento.ticked) {
        q.sql << QStringLiteral("  AND V.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM");
        bind(q, dateTime(QStringLiteral("DT_MOVIM_INI"), s.movimento.start));
        bind(q, dateTime(QStringLiteral("DT_MOVIM_FIM"), s.movimento.end));
    }
    if (s.faturamento.ticked) {
        q.sql << QStringLiteral("  AND V.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM");
        bind(q, dateTime(QStringLiteral("DT_FATURA_INI"), s.faturamento.start));
        bind(q, dateTime(QStringLiteral("DT_FATURA_FIM"), s.faturamento.end));
    }
    if (s.unidadeFabril.ticked) {
        q.sql << QStringLiteral("  AND SUBSTR(V.NUMERO_CAIXA,(LENGTH(V.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL");
        bind(q, text(QStringLiteral("UNID_FABRIL"), s.unidadeFabril.text));
    }
    if (opPositive(s)) {
        q.sql << QStringLiteral("  AND V.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, V.ID_TABELA_PCP,:ID_TABELA_PCP)");
        bind(q, number(QStringLiteral("ID_TABELA_PCP"), s.op.code));
    }
    q.sql << sqlLines(QStringLiteral("resumo_abate_fim"));
    return q;
}

} // namespace shipping
