// korva-plugin-screenshots: the windows every report plug-in carries (the error dialog, the
// accounting inconsistencies, the lookup dialogs), one line each, drawn for korva-host --screenshots.
// Each report draws its own windows with its own program.

#include "screenshot_program.h"

#include "errors/error_dialog.h"
#include "lookup/screenshots.h"
#include "reports/accounting/accounting_form.h"

#include <QDir>
#include <QWidget>
#include <stdexcept>
#include <vector>

namespace {

QWidget *errorDialog()
{
    auto *d = new errors::TF_Erro;
    d->prepare(QStringLiteral("ORA-00001: unique constraint (KORVA_VEN.PK_ITEM_PEDIDO) violated"));
    return d;
}

QWidget *accountingReport()
{
    return forms::create<accounting::TF_ProcessarContabilizacaoInconsistencia>();
}

// The four lookup dialogs, each with rows and a search typed in.
QStringList lookupDialogs(const QString &dir)
{
    QStringList written, failed;
    for (const lookup::LookupPicture &p : lookup::screenshotDemo()) {
        const QString path = QDir(dir).filePath(p.name + QStringLiteral(".png"));
        if (p.image.isNull()) {
            failed << QStringLiteral("%1: %2").arg(p.name, p.error);
            continue;
        }
        try {
            host::savePicture(p.image, path, written);
        } catch (const std::exception &e) {
            failed << QString::fromUtf8(e.what());
        }
    }
    if (!failed.isEmpty())
        throw std::runtime_error(failed.join(QStringLiteral("; ")).toStdString());
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    return host::screenshotProgram(argc, argv, {{"pesquisas", lookupDialogs}},
                                   {{"erro", errorDialog}, {"inconsistencias-contabeis", accountingReport}});
}
