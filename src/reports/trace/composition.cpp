#include "reports/trace/composition.h"

#include "reports/common/sql_texts.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>

// Resources of a static library are dropped by the linker unless registered by name.
static void initTraceResources()
{
    Q_INIT_RESOURCE(trace);
}

namespace trace {

namespace {

using reports::Binding;
using reports::ComposedQuery;

// Accented letters of Portuguese and Spanish names and their plain forms, for TRANSLATE.
const char *kAcentos = "ÁÀÂÃÄáàâãäÉÈÊËéèêëÍÌÎÏíìîïÓÒÔÕÖóòôõöÚÙÛÜúùûüÇçÑñ";
const char *kSemAcentos = "AAAAAaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcNn";

Binding dateBinding(const QString &name, double day)
{
    return {name, db::FieldType::Date, db::Value::dateTime(std::floor(day))};
}

Binding numberBinding(const QString &name, qint64 v)
{
    return {name, db::FieldType::Float, db::Value::floating(double(v))};
}

Binding textBinding(const QString &name, const QString &v)
{
    return {name, db::FieldType::String, db::Value::text(v)};
}

// "  AND (<column> BETWEEN :P_1 AND :P_1 + 0.99999 OR ...)" over whole days.
QString daysCondition(ComposedQuery &q, const QString &column, const QString &prefix, const QList<double> &days)
{
    QStringList terms;
    for (int i = 0; i < days.size(); ++i) {
        const QString n = QStringLiteral("%1_%2").arg(prefix).arg(i + 1);
        terms << QStringLiteral("%1 BETWEEN :%2 AND :%2 + 0.99999").arg(column, n);
        bind(q, dateBinding(n, days[i]));
    }
    return QStringLiteral("    AND (%1)").arg(terms.join(QStringLiteral(" OR ")));
}

// The slaughter lot's own conditions (number, date, origin) on LA.
QStringList lotConditions(ComposedQuery &q, const TraceFilter &f)
{
    QStringList out;
    if (!f.lotes.isEmpty()) {
        QStringList names;
        for (int i = 0; i < f.lotes.size(); ++i) {
            const QString n = QStringLiteral("LOTE_%1").arg(i + 1);
            names << QLatin1Char(':') + n;
            bind(q, numberBinding(n, f.lotes[i]));
        }
        out << QStringLiteral("    AND LA.NUMERO_LOTE IN (%1)").arg(names.join(QStringLiteral(", ")));
    }
    if (f.abate.ticked) {
        out << QStringLiteral("    AND LA.DATA_ABATE BETWEEN :DT_ABATE_INI AND :DT_ABATE_FIM + 0.99999");
        bind(q, dateBinding(QStringLiteral("DT_ABATE_INI"), f.abate.ini));
        bind(q, dateBinding(QStringLiteral("DT_ABATE_FIM"), f.abate.fim));
    }
    if (!f.origem.trimmed().isEmpty()) {
        // Capitals without accents on both sides: "santa fe" finds "Santa Fé".
        out << QStringLiteral("    AND INSTR(UPPER(TRANSLATE(LA.ORIGEM, '%1', '%2')), :ORIGEM) > 0")
                   .arg(QString::fromUtf8(kAcentos), QString::fromUtf8(kSemAcentos));
        bind(q, textBinding(QStringLiteral("ORIGEM"), foldedText(f.origem.trimmed())));
    }
    return out;
}

// A printed code built from an inspection number and a slaughter day ("1234" "311026" "ØØØØ"):
// that day, else nullopt.
std::optional<double> dayOfCode(const QString &code)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}(\\d{2})(\\d{2})(\\d{2})\\x{00D8}{4}$"));
    const auto m = shape.match(code);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return double(QDate(1899, 12, 30).daysTo(d));
}

// The box-side filters (alias IPL, LE, ITPCP, PED, N in the query they are appended to).
QStringList boxConditions(ComposedQuery &q, const TraceFilter &f)
{
    QStringList out;
    if (f.producao.ticked) {
        // A subquery: the planner starts from the entry lots of those days.
        out << QStringLiteral("    AND IPL.ID_ITEM_PEDIDO_LOTE IN (SELECT LEP.ID_ITEM_PEDIDO_LOTE FROM KORVA_PCP.LOTE_ENTRADA LEP"
                              " WHERE LEP.DATA_PRODUCAO BETWEEN :DT_PROD_INI AND :DT_PROD_FIM + 0.99999)");
        bind(q, dateBinding(QStringLiteral("DT_PROD_INI"), f.producao.ini));
        bind(q, dateBinding(QStringLiteral("DT_PROD_FIM"), f.producao.fim));
    }
    if (f.ordemProducao != 0) {
        out << QStringLiteral("    AND ITPCP.ID_TABELA_PCP = :ID_TABELA_PCP");
        bind(q, numberBinding(QStringLiteral("ID_TABELA_PCP"), f.ordemProducao));
    }
    if (!f.caixa.trimmed().isEmpty()) {
        out << QStringLiteral("    AND IPL.NUMERO_CAIXA = :CAIXA");
        bind(q, textBinding(QStringLiteral("CAIXA"), f.caixa.trimmed()));
    }
    if (f.pedido != 0) {
        out << QStringLiteral("    AND PED.SEQUENCIAL_PEDIDO = :PEDIDO");
        bind(q, numberBinding(QStringLiteral("PEDIDO"), f.pedido));
    }
    if (f.nota != 0) {
        out << QStringLiteral("    AND N.NOTA_SAIDA = :NOTA");
        bind(q, numberBinding(QStringLiteral("NOTA"), f.nota));
    }
    const QString code = f.rastreabilidade.trimmed();
    if (!code.isEmpty()) {
        // The boxes that can carry the code, found through indexes (the production-order item's
        // code, or the day a plant code names), then the code as printed on each of them.
        QString candidates = QStringLiteral(
            "    AND IPL.ID_ITEM_PEDIDO_LOTE IN (SELECT LER.ID_ITEM_PEDIDO_LOTE FROM KORVA_PCP.LOTE_ENTRADA LER,"
            " KORVA_PCP.ITEM_TABELA_PCP ITR WHERE LER.ID_ITEM_TABELA_PCP = ITR.ID_ITEM_TABELA_PCP"
            " AND ITR.RASTREABILIDADE = :RASTREABILIDADE");
        if (const std::optional<double> day = dayOfCode(code)) {
            candidates += QStringLiteral(
                " UNION ALL SELECT LED.ID_ITEM_PEDIDO_LOTE FROM KORVA_PCP.LOTE_ENTRADA LED"
                " WHERE LED.DATA_ABATE BETWEEN :RAST_DIA AND :RAST_DIA + 0.99999"
                " UNION ALL SELECT LEQ.ID_ITEM_PEDIDO_LOTE FROM KORVA_PEC.LOTE_ABATE LAQ, KORVA_PEC.REGISTRO_ABATE RQ,"
                " KORVA_PCP.QUARTEIO QQ, KORVA_PCP.LOTE_ENTRADA LEQ WHERE RQ.ID_LOTE_ABATE = LAQ.ID_LOTE_ABATE"
                " AND QQ.ID_REGISTRO_ABATE = RQ.ID_REGISTRO_ABATE AND LEQ.ID_LOTE_ENTRADA = QQ.ID_LOTE_ENTRADA"
                " AND LAQ.DATA_ABATE BETWEEN :RAST_DIA AND :RAST_DIA + 0.99999");
            bind(q, dateBinding(QStringLiteral("RAST_DIA"), *day));
        }
        out << candidates + QLatin1Char(')');
        QStringList expr = sqlLines(QStringLiteral("rastreabilidade"));
        expr.first().prepend(QStringLiteral("    AND "));
        expr.last().append(QStringLiteral(" = :RASTREABILIDADE"));
        out << expr;
        bind(q, textBinding(QStringLiteral("RASTREABILIDADE"), code));
    }
    return out;
}

// The company's own inspection number, for an entry lot without one.
const char *kSifEmpresa = "(SELECT E.SIF FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA)";

// The day links' condition: the filter's period when it names only that, else the lots' days (the
// entry lot's own link also at the lots' plant) and the widening's days.
QString dayLinkCondition(ComposedQuery &q, const TraceFilter &f, bool entryLot, const QList<SlaughterDay> &lotDays)
{
    const QString column = entryLot ? QStringLiteral("LE.DATA_ABATE") : QStringLiteral("ITPCP.DATA_ABATE");
    const QString prefix = entryLot ? QStringLiteral("DIA_LE") : QStringLiteral("DIA_OP");
    const QString ownPlant = QStringLiteral("NVL(LE.CODIGO_SIF, %1)").arg(QString::fromLatin1(kSifEmpresa));
    if (f.lotes.isEmpty() && f.origem.trimmed().isEmpty() && f.diasAbate.isEmpty()) {
        const QString ini = prefix + QStringLiteral("_INI"), fim = prefix + QStringLiteral("_FIM");
        bind(q, dateBinding(ini, f.abate.ini));
        bind(q, dateBinding(fim, f.abate.fim));
        QString c = QStringLiteral("    AND %1 BETWEEN :%2 AND :%3 + 0.99999").arg(column, ini, fim);
        c += entryLot ? QStringLiteral(" AND (LE.CODIGO_SIF IS NULL OR LE.CODIGO_SIF = %1)").arg(QString::fromLatin1(kSifEmpresa))
                      : QStringLiteral(" AND TP.CODIGO_EMPRESA = :EMPRESA");
        return c;
    }
    struct Day {
        double day;
        std::optional<double> sif;
        qint64 empresa;
        bool widened;   // a day the widening found: the company's own plant
    };
    QList<Day> days;
    auto inPeriod = [&](double d) {
        return !f.abate.ticked || (d >= std::floor(f.abate.ini) && d < std::floor(f.abate.fim) + 1);
    };
    for (const SlaughterDay &d : lotDays)
        if (inPeriod(d.day))
            days << Day{std::floor(d.day), d.sif, d.empresa, false};
    for (double d : f.diasAbate)
        if (inPeriod(d))
            days << Day{std::floor(d), std::nullopt, 0, true};
    QStringList terms;
    for (int i = 0; i < days.size(); ++i) {
        const QString n = QStringLiteral("%1_%2").arg(prefix).arg(i + 1);
        bind(q, dateBinding(n, days[i].day));
        QString term = QStringLiteral("%1 BETWEEN :%2 AND :%2 + 0.99999").arg(column, n);
        if (entryLot) {
            if (days[i].widened) {
                term += QStringLiteral(" AND (LE.CODIGO_SIF IS NULL OR LE.CODIGO_SIF = %1)").arg(QString::fromLatin1(kSifEmpresa));
            } else if (days[i].sif) {
                const QString s = QStringLiteral("SIF_%1").arg(i + 1);
                bind(q, {s, db::FieldType::Float, db::Value::floating(*days[i].sif)});
                term += QStringLiteral(" AND %1 = :%2").arg(ownPlant, s);
            } else {
                term += QStringLiteral(" AND LE.CODIGO_SIF IS NULL AND %1 IS NULL").arg(QString::fromLatin1(kSifEmpresa));
            }
        } else if (days[i].widened) {
            term += QStringLiteral(" AND TP.CODIGO_EMPRESA = :EMPRESA");
        } else {
            // The production tables of the plant that slaughtered the lot.
            const QString e = QStringLiteral("EMP_%1").arg(i + 1);
            bind(q, numberBinding(e, days[i].empresa));
            term += QStringLiteral(" AND TP.CODIGO_EMPRESA = :%1").arg(e);
        }
        terms << QLatin1Char('(') + term + QLatin1Char(')');
    }
    if (terms.isEmpty())
        return QStringLiteral("    AND 1 = 0");
    return QStringLiteral("    AND (%1)").arg(terms.join(QStringLiteral("\n          OR ")));
}

// The three links to the filter's slaughters, one row per link found: per sold box (the trace), or
// per entry lot, sold or not (the balance: the same links, keyed by ID_LOTE_ENTRADA).
QStringList slaughterLinks(ComposedQuery &q, const TraceFilter &f, const QList<SlaughterDay> &lotDays, bool perEntryLot)
{
    auto link = [perEntryLot](const char *name) {
        QStringList lines = sqlLines(QString::fromLatin1(name));
        if (perEntryLot) {
            lines.first().replace(QStringLiteral("LE.ID_ITEM_PEDIDO_LOTE ID_ITEM_PEDIDO_LOTE"),
                                  QStringLiteral("LE.ID_LOTE_ENTRADA ID_LOTE_ENTRADA"));
            lines.replaceInStrings(QStringLiteral("WHERE LE.ID_ITEM_PEDIDO_LOTE IS NOT NULL"), QStringLiteral("WHERE 1 = 1"));
        }
        return lines;
    };
    QStringList sql = link("ligacao_lote");
    QStringList lot = lotConditions(q, f);
    const QString ownLots = QStringLiteral("    AND LA.CODIGO_EMPRESA = :EMPRESA");
    if (lot.isEmpty()) {   // widened from boxes without lots: the company's lots of those days
        lot << daysCondition(q, QStringLiteral("LA.DATA_ABATE"), QStringLiteral("DIA_LOTE"), f.diasAbate);
        lot << ownLots;
    } else if (perEntryLot) {
        // The balance is the plant's: its own lots (another company's lot of the same number is
        // another slaughter), as its day links are its own plant's.
        lot << ownLots;
    }
    sql << lot;
    sql << QStringLiteral("         UNION ALL");
    sql << link("ligacao_data_abate");
    sql << dayLinkCondition(q, f, true, lotDays);
    sql << QStringLiteral("         UNION ALL");
    sql << link("ligacao_ordem_producao");
    sql << dayLinkCondition(q, f, false, lotDays);
    return sql;
}

// The rows of one box each: links gathered per box, the box's columns and whether it is shown.
QStringList boxRows(ComposedQuery &q, const TraceFilter &f, qint64 empresa, AccessMode mode,
                    const QList<SlaughterDay> &lotDays)
{
    QStringList sql = sqlLines(QStringLiteral("caixas"));
    QStringList code = sqlLines(QStringLiteral("rastreabilidade"));
    code.first().prepend(QStringLiteral("       , "));
    code.last().append(QStringLiteral(" RASTREABILIDADE"));
    sql << code;
    sql << sqlLines(mode == AccessMode::Region ? QStringLiteral("caixas_regiao") : QStringLiteral("caixas_equipe"));
    sql << sqlLines(QStringLiteral("ligacoes_inicio"));
    if (filtersOnSlaughter(f)) {
        sql << slaughterLinks(q, f, lotDays, false);
        sql << sqlLines(QStringLiteral("ligacoes_fim"));
        sql << boxConditions(q, f);
    } else {
        sql << sqlLines(QStringLiteral("ligacao_caixa"));
        sql << boxConditions(q, f);
        sql << sqlLines(QStringLiteral("ligacoes_fim"));
    }
    bind(q, numberBinding(QStringLiteral("EMPRESA"), empresa));
    return sql;
}

} // namespace

AccessMode accessModeOf(const QString &filtroDigitacaoPedido)
{
    return filtroDigitacaoPedido == QLatin1String("R") ? AccessMode::Region : AccessMode::Team;
}

void initResources()
{
    static const bool once = (initTraceResources(), true);
    (void)once;
}

QStringList sqlLines(const QString &name)
{
    initResources();
    return reports::sqlLines(QStringLiteral(":/trace/sql"), name);
}

QString linkName(Link l)
{
    switch (l) {
    case Link::Lote: return QStringLiteral("Lote");
    case Link::DataAbate: return QStringLiteral("Data de abate");
    case Link::OrdemProducao: return QStringLiteral("Ordem de produção");
    case Link::Nenhuma: break;
    }
    return QStringLiteral("Sem ligação");
}

ComposedQuery composeLotDays(const TraceFilter &f, qint64)
{
    ComposedQuery q;
    q.sql = sqlLines(QStringLiteral("dias_dos_lotes"));
    q.sql << lotConditions(q, f);
    return q;
}

ComposedQuery composeOrigins(const TraceFilter &f, qint64 empresa)
{
    ComposedQuery q;
    q.sql = QStringList{QStringLiteral("SELECT DISTINCT O.NUMERO_LOTE, TRUNC(O.DATA_ABATE) DATA_ABATE"),
                        QStringLiteral("  FROM (")};
    q.sql << sqlLines(QStringLiteral("ligacao_caixa"));
    q.sql << boxConditions(q, f);
    q.sql << QStringLiteral("       ) O");
    bind(q, numberBinding(QStringLiteral("EMPRESA"), empresa));
    return q;
}

ComposedQuery composeTrace(const TraceFilter &f, qint64 empresa, AccessMode mode, const QList<SlaughterDay> &lotDays)
{
    ComposedQuery q;
    q.sql = sqlLines(f.porCaixa ? QStringLiteral("por_caixa_inicio") : QStringLiteral("agrupado_inicio"));
    q.sql << boxRows(q, f, empresa, mode, lotDays);
    q.sql << sqlLines(QStringLiteral("fecha_visiveis"));
    if (!f.porCaixa)
        q.sql << sqlLines(QStringLiteral("agrupamento"));
    q.sql << sqlLines(QStringLiteral("ordem"));
    if (f.porCaixa)
        q.sql.last() += QStringLiteral("\n         ,T.CAIXA");
    return q;
}

ComposedQuery composeBalance(const TraceFilter &f, qint64 empresa, const QList<SlaughterDay> &lotDays)
{
    ComposedQuery q;
    q.sql = sqlLines(QStringLiteral("balanco_inicio"));
    // The plant's own slaughters: the days of its own lots.
    QList<SlaughterDay> ownDays;
    for (const SlaughterDay &d : lotDays)
        if (d.empresa == empresa)
            ownDays << d;
    q.sql << slaughterLinks(q, f, ownDays, true);
    q.sql << sqlLines(QStringLiteral("balanco_fim"));
    if (q.text().contains(QStringLiteral(":EMPRESA")))
        bind(q, numberBinding(QStringLiteral("EMPRESA"), empresa));
    return q;
}

ComposedQuery composeTotals(const TraceFilter &f, qint64 empresa, AccessMode mode, const QList<SlaughterDay> &lotDays)
{
    ComposedQuery q;
    q.sql = sqlLines(QStringLiteral("totais_inicio"));
    q.sql << boxRows(q, f, empresa, mode, lotDays);
    q.sql << sqlLines(QStringLiteral("totais_fim"));
    return q;
}

} // namespace trace
