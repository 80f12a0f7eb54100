// The windows drawn by korva-host --screenshots, one line each.

#include "report_table.h"
#include "screenshots.h"

#include "errors/error_dialog.h"
#include "lookup/screenshots.h"
#include "db/error.h"
#include "windows/screenshots.h"
#include "reports/accounting/accounting_form.h"

#include <QDir>
#include <QWidget>
#include <stdexcept>
#include <vector>

namespace host {

namespace {

QWidget *errorDialog()
{
    // Created without a parent, so ownership passes to the caller: drawScreenshots deletes the
    // window once its picture is taken.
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
        // A picture without an image carries its reason in p.error. It is noted and the loop goes
        // on, so the other dialogs are still saved.
        if (p.image.isNull()) {
            failed << QStringLiteral("%1: %2").arg(p.name, p.error);
            continue;
        }
        try {
            output::saveScreenshot(p.image, path, written);
        } catch (const db::DatabaseError &e) {
            failed << e.message();
        }
    }
    // Thrown after the loop, so one failed dialog does not keep the later ones from being saved.
    // drawScreenshots turns the joined text into a single error line under the set's name.
    if (!failed.isEmpty())
        throw std::runtime_error(failed.join(QStringLiteral("; ")).toStdString());
    return written;
}

} // namespace

const std::vector<ScreenshotWindow> &screenshotWindows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ScreenshotWindow> windows = {
        {"erro", errorDialog},
        {"inconsistencias-contabeis", accountingReport},
    };
    return windows;
}

const std::vector<ScreenshotSet> &screenshotSets()
{
    // Each report's windows (its row in the host's table), then the lookup dialogs.
    static const std::vector<ScreenshotSet> sets = [] {
        std::vector<ScreenshotSet> s;
        for (const HostReport &r : hostReports())
            s.push_back({r.plugin.id, r.screenshots});
        // The name serves only as the prefix of an error line; the file names come from the
        // pictures themselves.
        s.push_back({"pesquisas", lookupDialogs});
        return s;
    }();
    return sets;
}

} // namespace host
