#include "reports/shipping/form/screenshots.h"

#include "data/alias.h"
#include "db/error.h"
#include "db/query.h"
#include "forms/numedit.h"
#include "windows/screenshots.h"
#include "reports/shipping/form/linhas_dialog.h"
#include "reports/shipping/form/tf_rexpedicao.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace shipping {

namespace {

using output::saveScreenshot;


// Runs `open`, which shows a modal dialog and returns once it is closed; while the dialog is up
// it is prepared, grabbed into `path` and closed.
void grabModal(const std::function<void()> &open, const std::function<void(QWidget *)> &prepare, const QString &path,
               QStringList &written)
{
    QImage image;
    QTimer timer;
    timer.setInterval(10);
    int tries = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            if (++tries > 1000)
                timer.stop();
            return;
        }
        timer.stop();
        output::settleWindows();
        if (prepare)
            prepare(w);
        output::settleWindows();
        image = w->grab().toImage();
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
    timer.start();
    open();
    timer.stop();
    saveScreenshot(image, path, written);
}

qint64 newestManifest(qint64 company)
{
    db::Query q(data::hostAlias());
    q.setSql({QStringLiteral("SELECT MAX(PED.SEQUENCIAL_ROMANEIO) FROM KORVA_VEN.PEDIDO PED"),
              QStringLiteral(" WHERE PED.CODIGO_EMPRESA = :EMPRESA AND PED.SEQUENCIAL_ROMANEIO IS NOT NULL")});
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(double(company));
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

// The first sales team of the database user, 0 when none.
qint64 firstTeamOfUser()
{
    db::Query q(data::hostAlias());
    q.setSql({QStringLiteral("SELECT MIN(EU.ID_EQUIPE_VENDA) FROM KORVA_VEN.EQUIPE_VENDA_USUARIO EU"),
              QStringLiteral(" WHERE EU.USERNAME = USER")});
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

// Chooses the first company of the box in team mode, as a user does; false when there is none.
bool chooseTeamModeCompany(TF_RExpedicaoV2 &form)
{
    for (int i = 0; i < form.DBLookupComboBox1->count(); ++i) {
        form.DBLookupComboBox1->setCurrentIndex(i);
        form.DBLookupComboBox1CloseUp(form.DBLookupComboBox1);
        if (!form.state().regionMode())
            return true;
    }
    return false;
}

} // namespace

QStringList saveShippingScreenshots(const QString &dir)
{
    QDir().mkpath(dir);
    auto file = [&](const char *name) { return QDir(dir).filePath(QString::fromLatin1(name)); };
    QStringList written;

    TF_RExpedicaoV2 form;
    form.show();
    output::settleWindows();

    // The form with a few filters: the newest manifest of the company, its orders' notes.
    const qint64 manifest = newestManifest(form.state().company.code);
    form.nEdit1->setValue(double(manifest));
    form.nEdit1Exit(form.nEdit1);
    form.CheckBox1->click();
    form.cbProducao->click();
    form.cbProducao->click();   // ticked and unticked again: the dates stay, greyed
    output::settleWindows();
    saveScreenshot(form.grab().toImage(), file("expedicao.png"), written);

    // Each lookup, with the rows the manifest's filters give.
    for (QCheckBox *cb : {form.cbRegiao, form.cbPedido, form.cbAgente, form.cbCliente, form.cbProduto, form.cbOp})
        if (!cb->isChecked())
            cb->click();
    form.nEdit1->setValue(double(manifest));
    form.nEdit1Exit(form.nEdit1);
    const std::pair<QToolButton *, const char *> lookups[] = {
        {form.B_Romaneio, "lookup_romaneio.png"}, {form.B_Pedido, "lookup_pedido.png"},
        {form.B_Produto, "lookup_produto.png"},   {form.B_Cliente, "lookup_cliente.png"},
        {form.B_Agente, "lookup_agente.png"},     {form.B_Regiao, "lookup_regiao.png"},
        {form.b_Op, "lookup_op.png"},
    };
    for (const auto &[button, name] : lookups)
        grabModal([b = button] { b->click(); }, {}, file(name), written);

    // The product-line dialog with two lines chosen.
    form.cbLinhas->click();
    grabModal([&] { form.B_Linhas->click(); },
              [](QWidget *w) {
                  if (auto *d = qobject_cast<TF_RExpedicaoLinhas *>(w)) {
                      QAbstractItemModel *m = d->DBGrid1->model();
                      for (int row : {0, 2})
                          if (row < m->rowCount())
                              d->DBGrid1->selectionModel()->select(
                                  m->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                  }
              },
              file("linhas.png"), written);

    // The preview on page 1 of the manifest's report, then the export dialog.
    for (QCheckBox *cb : {form.cbRegiao, form.cbPedido, form.cbAgente, form.cbCliente, form.cbProduto, form.cbOp,
                          form.cbLinhas})
        if (cb->isChecked())
            cb->click();
    form.nEdit1->setValue(double(manifest));
    form.nEdit1Exit(form.nEdit1);
    ShippingJob &job = form.job();
    if (job.execute().outcome != ShippingJob::Outcome::Ready)
        throw db::DatabaseError(QStringLiteral("O romaneio %1 não tem caixas para o relatório").arg(manifest));
    saveScreenshot(output::grabPreview(job.report(), QSize(1100, 820), 1, {},
                             [&form](report::Report &shown) {
                                 form.exportaVisualizado(shown, [&form] { return form.job().openRowsApart(); });
                             }),
         file("preview.png"), written);
    saveScreenshot(output::grabExportDialog(), file("exportar.png"), written);

    // The form in team mode: a company whose orders are filtered by sales team, one team chosen.
    if (chooseTeamModeCompany(form)) {
        if (!form.cbRegiao->isChecked())
            form.cbRegiao->click();
        form.nEdit1->setValue(double(newestManifest(form.state().company.code)));
        form.nEdit1Exit(form.nEdit1);
        form.nEdit6->setValue(double(firstTeamOfUser()));
        form.nEdit6Exit(form.nEdit6);
        output::settleWindows();
        saveScreenshot(form.grab().toImage(), file("expedicao-equipe.png"), written);
    }

    form.close();
    return written;
}

} // namespace shipping
