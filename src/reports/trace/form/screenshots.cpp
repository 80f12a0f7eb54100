/*
 * Fills the real trace form with a lot taken from the database, saves a picture of it, then runs
 * that trace and saves a picture of its preview. The typed controls reach the job through
 * leFiltros, which therefore has to come before execute. A database without a usable lot, or a run
 * that does not end Ready, stops the work with a DatabaseError.
 */
#include "reports/trace/form/screenshots.h"

#include "data/alias.h"
#include "data/helpers.h"
#include "db/error.h"
#include "db/query.h"
#include "db/value.h"
#include "reports/trace/form/tf_rastreio_lote.h"
#include "windows/screenshots.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>

#include <optional>

namespace trace {

namespace {

using output::saveScreenshot;


// The company's slaughter lot with the most shipped boxes: its number, slaughter day and origin.
struct ShippedLot {
    qint64 numero = 0;
    QDate abate;
    QString origem;
};

// Lots are ranked by their number of rows in the view, and a tie goes to the lower lot number. MIN
// reduces the day and the origin to one value per lot. Returns nullopt when the company has no row
// there.
std::optional<ShippedLot> busiestLot(qint64 company)
{
    db::Query q(data::hostAlias());
    q.setSql({QStringLiteral("SELECT V.NUMERO_LOTE, MIN(V.DATA_ABATE_LOTE_ENTRADA), MIN(V.ORIGEM)"),
              QStringLiteral("  FROM KORVA_VEN.V_LOTE_ABATE_ROMANEIO V"),
              QStringLiteral(" WHERE V.CODIGO_EMPRESA = :EMPRESA AND V.NUMERO_LOTE IS NOT NULL"),
              QStringLiteral(" GROUP BY V.NUMERO_LOTE ORDER BY COUNT(*) DESC, V.NUMERO_LOTE")});
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(double(company));
    q.open();
    if (q.eof())
        return std::nullopt;
    return ShippedLot{q.field(0).asInteger(), db::fromDays(q.field(1).asDateTime()).date(), q.field(2).asString()};
}

} // namespace

QStringList saveTraceScreenshots(const QString &dir)
{
    QDir().mkpath(dir);
    auto file = [&](const char *name) { return QDir(dir).filePath(QString::fromLatin1(name)); };
    QStringList written;

    TF_RastreioLote form;
    form.show();
    output::settleWindows();

    // A lot as the quality office types it: its number, its slaughter week and a part of its origin.
    const qint64 company = form.empresa() ? form.empresa() : data::EmpresaAtual().toInt();
    const std::optional<ShippedLot> lot = busiestLot(company);
    if (!lot)
        throw db::DatabaseError(QStringLiteral("A empresa %1 não tem lotes de abate expedidos").arg(company));
    form.edLotes->setText(QString::number(lot->numero));
    form.cbAbate->click();
    // Three days on each side give a seven-day range around the slaughter: a lot of the 10th is
    // searched from the 7th to the 13th.
    form.dtAbateIni->setDate(lot->abate.addDays(-3));
    form.dtAbateFim->setDate(lot->abate.addDays(3));
    // The first word is enough, since the origin filter matches a part of the name.
    form.edOrigem->setText(lot->origem.section(QLatin1Char(' '), 0, 0));
    form.edLotes->setFocus();
    output::settleWindows();
    saveScreenshot(form.grab().toImage(), file("rastreio.png"), written);

    form.leFiltros();
    TraceJob &job = form.job();
    const TraceJob::Result &result = job.execute();
    if (result.outcome != TraceJob::Outcome::Ready)
        throw db::DatabaseError(result.message);
    saveScreenshot(output::grabPreview(job.report(), QSize(1100, 820), 1, {},
                             [&form](report::Report &shown) {
                                 form.exportaVisualizado(shown, [&form] { return form.job().openRowsApart(); });
                             }),
         file("rastreio-preview.png"), written);

    form.close();
    return written;
}

} // namespace trace
