/*
 * Builds the filter controls on the print frame and, when a report button is clicked, copies them
 * into the job's filter before running that job. Both buttons share one path, and the sender goes
 * along to the frame.
 */
#include "example_report/form/tf_rempresas.h"

#include "forms/numedit.h"
#include "report/model.h"
#include "ui/cursor.h"
#include "ui/interaction.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace example {

TF_REmpresas::TF_REmpresas(QWidget *parent) : TF_Print_Form5(parent), job_(std::make_unique<CompanyListJob>())
{
    setObjectName(QStringLiteral("TF_REmpresas"));
    setWindowTitle(QStringLiteral("Relação de Empresas"));
    auto *grid = new QGridLayout(clientArea());
    cbCodigo = new QCheckBox(QStringLiteral("A partir do código"), clientArea());
    cbCodigo->setObjectName(QStringLiteral("cbCodigo"));
    nEditCodigo = new forms::TNumEdit(clientArea());
    nEditCodigo->setObjectName(QStringLiteral("nEditCodigo"));
    cbUf = new QCheckBox(QStringLiteral("UF"), clientArea());
    cbUf->setObjectName(QStringLiteral("cbUf"));
    sEditUf = new QLineEdit(clientArea());
    sEditUf->setObjectName(QStringLiteral("sEditUf"));
    sEditUf->setMaxLength(2);
    auto *lblTitulo = new QLabel(QStringLiteral("Título"), clientArea());
    EdtTitulo = new QLineEdit(clientArea());
    EdtTitulo->setObjectName(QStringLiteral("EdtTitulo"));
    grid->addWidget(cbCodigo, 0, 0);
    grid->addWidget(nEditCodigo, 0, 1);
    grid->addWidget(cbUf, 1, 0);
    grid->addWidget(sEditUf, 1, 1);
    grid->addWidget(lblTitulo, 2, 0);
    grid->addWidget(EdtTitulo, 2, 1);
    // Row 3 holds no widget and takes the spare height, so the three filled rows stay together at
    // the top.
    grid->setRowStretch(3, 1);
}

TF_REmpresas::~TF_REmpresas() = default;

// Edits are copied whether or not their boxes are ticked, with the flags beside them: with cbUf
// off and "MT" typed, ufTicked is false while uf is still "MT".
void TF_REmpresas::leFiltros()
{
    CompanyFilter &f = job_->filter();
    f.codeTicked = cbCodigo->isChecked();
    f.minCode = qint64(nEditCodigo->Value());
    f.ufTicked = cbUf->isChecked();
    f.uf = sEditUf->text();
    f.title = EdtTitulo->text();
}

void TF_REmpresas::B_VisualizaClick(QObject *sender)
{
    B_ImprimeClick(sender);
}

void TF_REmpresas::B_ImprimeClick(QObject *sender)
{
    leFiltros();
    executaEMostra(sender, *job_, [] { return kNadaParaImprimir; });
}

} // namespace example
