/*
 * Fills the form with fixed filter values, code 2 and UF MT, shows it, lets the windows settle and
 * saves its picture, so the grab comes only after the show and settle calls.
 */
#include "example_report/form/screenshots.h"

#include "example_report/form/tf_rempresas.h"
#include "forms/numedit.h"
#include "windows/screenshots.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

namespace example {

QStringList saveExampleScreenshots(const QString &dir)
{
    QDir().mkpath(dir);
    TF_REmpresas form;
    form.cbCodigo->setChecked(true);
    form.nEditCodigo->setValue(2);
    form.cbUf->setChecked(true);
    form.sEditUf->setText(QStringLiteral("MT"));
    form.show();
    output::settleWindows();
    QStringList written;
    output::saveScreenshot(form.grab().toImage(), QDir(dir).filePath(QStringLiteral("empresas.png")), written);
    form.close();
    return written;
}

} // namespace example
