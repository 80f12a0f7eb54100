#include "lookup/screenshots.h"

#include "lookup/word_search.h"
#include "ui/application.h"
#include "ui/data_grid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace lookup {

namespace {

const QString kClientes = QStringLiteral(
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\", UF \"UF\" "
    "FROM KORVA_FIN.CLIENTE");

// Runs `open` with a step that types `search`, draws the dialog and cancels it.
template <class D, class Open> LookupPicture picture(const QString &name, D &dialog, const QString &search, Open open)
{
    LookupPicture p;
    p.name = name;
    QTimer::singleShot(0, &dialog, [&] {
        ui::guard(&dialog, [&] {
            if (!search.isEmpty()) {
                dialog.Word_Search->setText(search);
                dialog.B_OK->setFocus();
            }
            p.image = dialog.grab().toImage();
        });
        dialog.B_Cancela->click();
    });
    try {
        open();
    } catch (const std::exception &e) {
        p.error = ui::PluginApplication::messageOf(e);
    }
    return p;
}

} // namespace

QList<LookupPicture> screenshotDemo()
{
    QList<LookupPicture> out;
    {
        TF_PesquisaGlobal2 d;
        out << picture(QStringLiteral("F_PesquisaGlobal2"), d, QStringLiteral("carnes"),
                       [&] { d.Open(kClientes, 1, 2, 1, pgWordSearch); });
    }
    {
        TF_PesquisaGlobal5 d;
        out << picture(QStringLiteral("F_PesquisaGlobal5"), d, QStringLiteral("mercado"),
                       [&] { d.Open(kClientes, 1, 2, 3, pgWordSearch, QStringLiteral("Cliente")); });
    }
    return out;
}

} // namespace lookup
