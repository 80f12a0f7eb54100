/*
 * Supplies the query text, column table and footer text used by the grid, and prints or exports
 * the same rows through a layout loaded from the resources. The constructor binds the query's
 * pipeline and a handler to that layout; setHeader() must come before print() or exportPdf(),
 * since the handler reads the stored texts when the report runs.
 */
#include "reports/accounting/inconsistency_report.h"

#include "db/format.h"
#include "report/layout.h"
#include "report/output.h"

#include <QtGlobal>

// Kept outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initAccountingResources()
{
    Q_INIT_RESOURCE(accounting);
}

namespace accounting {

// Matched by field name, so the order here does not move the grid's columns.
const GridColumn kGridColumns[6] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};

QStringList inconsistencySql()
{
    return {QStringLiteral("select i.*,"),
            QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
            QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
            QStringLiteral("order by i.data,"),
            QStringLiteral("         i.especie"),
            QStringLiteral(" ")};
}

QString periodText(double first, double second)
{
    const QString f = QStringLiteral("dd/mm/yyyy");
    return db::formatDateTime(f, first) + QStringLiteral(" a ") + db::formatDateTime(f, second);
}

QString totalText(qint64 rows)
{
    return QStringLiteral("Total:") + db::formatFloat(QStringLiteral(",0"), double(rows));
}

InconsistencyReport::InconsistencyReport(db::Query &query) : pipeline_(query)
{
    initAccountingResources();
    report_ = report::loadLayout(QStringLiteral(":/accounting/layouts/inconsistencias.json"));
    report_->bindPipeline(QStringLiteral("ppBDEPipeline1"), &pipeline_);
    // The handler holds this and the report a pointer to pipeline_, so the object must stay at its
    // address.
    report_->bindHandler(QStringLiteral("RelatorioBeforePrint"), [this](report::EventSender &s) {
        s.report.element(QStringLiteral("ppLabelEmpresaContabil")).caption = empresa_;
        s.report.element(QStringLiteral("ppLabelPeriodoContabil")).caption = periodo_;
    });
}

InconsistencyReport::~InconsistencyReport() = default;

void InconsistencyReport::setHeader(const QString &empresa, const QString &periodo)
{
    empresa_ = empresa;
    periodo_ = periodo;
}

bool InconsistencyReport::print(bool showDialog, QPrinter *printer)
{
    // Set on each run, because one report object serves both printer and PDF.
    report_->deviceType = report::DeviceType::Printer;
    return report::printReport(*report_, showDialog, printer);
}

void InconsistencyReport::exportPdf(const QString &path)
{
    report_->deviceType = report::DeviceType::PdfFile;
    report_->outputFileName = path;
    report::writePdf(*report_, path);
}

} // namespace accounting
