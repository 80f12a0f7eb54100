/*
 * Opens four lookup dialogs on KORVA_FIN.CLIENTE, draws each while its modal loop runs and cancels
 * it, giving one LookupPicture per dialog. The work hangs on order: picture queues a timer first
 * and then calls open, which blocks until the timer's step has closed the dialog. An exception
 * from open is kept as text, so one failing dialog does not stop the rest.
 */
#include "lookup/screenshots.h"

#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global5_report.h"
#include "lookup/word_search.h"
#include "ui/application.h"
#include "ui/data_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace lookup {

namespace {

const QString kClientes = QStringLiteral(
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\", UF \"UF\" "
    "FROM KORVA_FIN.CLIENTE");

// Runs `open` with a step that types `search`, acts as `user` does, draws the dialog and cancels it.
template <class D, class Open>
LookupPicture picture(const QString &name, D &dialog, const QString &search, Open open,
                      std::function<void()> user = {})
{
    LookupPicture p;
    p.name = name;
    // The captures by reference hold because open does not return before this step has run. If
    // open fails earlier, the timer goes with the dialog that is its context.
    QTimer::singleShot(0, &dialog, [&] {
        ui::guard(&dialog, [&] {
            if (user)
                user();
            if (!search.isEmpty())
                dialog.Word_Search->setText(search);
            p.image = dialog.grab().toImage();
        });
        // The cancel stands outside the guarded block because open returns only when the dialog
        // closes.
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
        TF_PesquisaGlobal d;
        d.Query.setSql(kClientes + QStringLiteral(" WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch ORDER BY 2"));
        d.WordSearch = true;
        d.ResultField = 1;
        out << picture(QStringLiteral("F_PesquisaGlobal"), d, QStringLiteral("ltda"), [&] { d.Open(); });
    }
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
    {
        // Customers outside Goiás count as inactive here, so both colours show.
        TF_PesquisaGlobal5Report d;
        d.parametrosPesquisa.Sql = QStringLiteral(
            "SELECT 0 SEL, CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\", "
            "DECODE(UF, 'GO', 1, 0) ATIVO FROM KORVA_FIN.CLIENTE ORDER BY CODIGO_CLIENTE");
        d.parametrosPesquisa.utilizaMultiplasSelecao = true;
        d.parametrosPesquisa.DefaultField = 2;
        out << picture(QStringLiteral("F_PesquisaGlobal5Report"), d, QString(), [&] { d.Open(); }, [&] {
            // click runs a new search, which setChecked would not, so the inactive rows are in the
            // result before rows are marked.
            d.chkInativos->click();
            for (int row : {0, 2, 3})
                d.setMark(row, true);
            // Row 1 is left unmarked and made current, so the highlight stands apart from the
            // marked rows 0, 2 and 3.
            d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(1, 2));
        });
    }
    return out;
}

} // namespace lookup
