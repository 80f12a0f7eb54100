#include "example_report/form/screenshots.h"

#include "example_report/form/tf_rempresas.h"
#include "forms/numedit.h"

#include <QCheckBox>
#include <QLineEdit>

namespace example {

QWidget *screenshotForm()
{
    auto *form = new TF_REmpresas;
    form->cbCodigo->setChecked(true);
    form->nEditCodigo->setValue(2);
    form->cbUf->setChecked(true);
    form->sEditUf->setText(QStringLiteral("MT"));
    return form;
}

} // namespace example
