// The windows drawn by korva-host --screenshots, one line each.

#include "screenshots.h"

#include "errors/error_dialog.h"
#include "reports/accounting/accounting_form.h"

#include <QWidget>
#include <vector>

namespace host {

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

} // namespace

const std::vector<ScreenshotWindow> &screenshotWindows()
{
    static const std::vector<ScreenshotWindow> windows = {
        {"erro", errorDialog},
        {"inconsistencias-contabeis", accountingReport},
    };
    return windows;
}

} // namespace host
