/*
 * Keeps the outcome of a trace run and gives it out as a JSON object, as printed text or as a line
 * added to a file. recordOf copies what it needs from the job into a RunRecord, and the other
 * functions work from that copy alone. The job must have run first. The caller supplies the
 * elapsed seconds, because each carrier of the record is finished at a different moment.
 */
#include "reports/trace/record.h"

#include "reports/trace/composition.h"
#include "reports/trace/texts.h"

#include "db/format.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace trace {

namespace {

// Grams at most: kilograms with three decimals.
double kg3(double v)
{
    // 12.34567 becomes 12345.67, rounds to 12346 and returns as 12.346.
    return std::round(v * 1000.0) / 1000.0;
}

QJsonObject figuresJson(const TraceJob::Figures &f)
{
    return {{QStringLiteral("clientes"), f.customers}, {QStringLiteral("caixas"), f.boxes},
            {QStringLiteral("kg"), kg3(f.net)}};
}

} // namespace

RunRecord recordOf(const TraceJob &job, double seconds)
{
    RunRecord r;
    r.filters = job.searched();
    r.user = job.runUser();
    r.empresa = job.runCompanyCode();
    r.started = job.startedAt();
    r.seconds = seconds;
    r.totals = job.result().totals;
    // Without a computed balance the share stays unset, which is different from a share of zero:
    // the outputs show null or "sem balanço".
    if (job.result().balance.computed)
        r.share = job.result().balance.total().share();
    return r;
}

QJsonObject recordJson(const RunRecord &r)
{
    QJsonObject links;
    // byLink counts from 0 and the Link values from 1, so slot k belongs to Link(k + 1). The other
    // loops over byLink use the same shift.
    for (int k = 0; k < 3; ++k)
        links.insert(linkName(Link(k + 1)), figuresJson(r.totals.byLink[k]));
    QJsonObject o{{QStringLiteral("filtros"), QJsonArray::fromStringList(r.filters)},
                  {QStringLiteral("empresa"), r.empresa},
                  {QStringLiteral("usuario"), r.user},
                  {QStringLiteral("inicio"), r.started.toString(Qt::ISODate)},
                  {QStringLiteral("segundos"), std::round(r.seconds * 1000.0) / 1000.0},
                  {QStringLiteral("expedido"), figuresJson(r.totals)},
                  {QStringLiteral("por_ligacao"), links},
                  {QStringLiteral("ainda_nao_expedido"), figuresJson(r.totals.naoExpedidas)},
                  {QStringLiteral("fora_do_acesso"), figuresJson(r.totals.ocultas)}};
    // A missing share is written as null, so the key is present in every record.
    o.insert(QStringLiteral("balanco_contabilizado"), r.share ? QJsonValue(*r.share) : QJsonValue());
    return o;
}

QStringList recordLines(const RunRecord &r)
{
    QStringList counts;
    for (int k = 0; k < 3; ++k)
        counts << QStringLiteral("%1 %2").arg(linkText(Link(k + 1)), QString::number(r.totals.byLink[k].boxes));
    counts << Texts::tr("ainda não expedido %1").arg(r.totals.naoExpedidas.boxes)
           << Texts::tr("fora do acesso %1").arg(r.totals.ocultas.boxes);
    return {Texts::tr("Registro: %1 por %2 em %3, %4 s até esta página; caixas: %5; balanço contabilizado: %6")
                .arg(r.filters.join(QStringLiteral("; ")), r.user, r.started.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                     db::formatFloat(QStringLiteral("0.000"), r.seconds), counts.join(QStringLiteral(", ")),
                     r.share ? db::formatFloat(QStringLiteral("0.0"), *r.share * 100.0) + QLatin1Char('%')
                             : Texts::tr("sem balanço"))};
}

std::optional<QString> appendRecord(const QString &path, const RunRecord &r)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("não é um arquivo comum");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return f.errorString();
    // Compact JSON holds no line breaks, so one record takes exactly one line and the file can be
    // read line by line.
    const QByteArray line = QJsonDocument(recordJson(r)).toJson(QJsonDocument::Compact) + '\n';
    // write() may only fill QFile's buffer; a full disk can show up first at flush(), so both are
    // checked.
    if (f.write(line) != line.size() || !f.flush())
        return f.errorString();
    return std::nullopt;
}

} // namespace trace
