/*
 * Puts a user interface on plug-ins that are already loaded: the menu actions call straight into
 * the loaders, the label lists the reports and the connection, and the status bar shows the
 * library paths. The actions capture raw loader pointers, so the loaders must stay in place while
 * the window can still trigger one. Closing the window unloads nothing here, it only emits
 * exitRequested.
 */
#include "main_window.h"

#include "plugin_loader.h"

#include <QCoreApplication>
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace host {

HostWindow::HostWindow(const LoadedPlugins &plugins, const QString &connectionText, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Korva ERP"));
    resize(640, 360);

    QMenu *arquivo = menuBar()->addMenu(tr("&Arquivo"));
    actionExit = arquivo->addAction(tr("&Sair"));
    actionExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(actionExit, &QAction::triggered, this, &QWidget::close);

    // Two items per plug-in: modal (its shortcut) and non-modal (Shift added); the loaders outlive
    // the window.
    QMenu *relatorios = menuBar()->addMenu(tr("&Relatórios"));
    QStringList names, files;
    for (const auto &loader : plugins) {
        PluginLoader *p = loader.get();
        // row() is null for a loader without a library, so the list passed in may hold loaded
        // plug-ins only.
        const plugin::ReportPlugin &row = *p->row();
        const QKeySequence key(QString::fromLatin1(row.shortcut));
        QAction *modal = relatorios->addAction(QCoreApplication::translate("plugin::ReportPlugin", row.menuText));
        modal->setObjectName(QStringLiteral("actionModal_") + QString::fromLatin1(row.id));
        modal->setShortcut(key);
        QAction *nonModal = relatorios->addAction(QCoreApplication::translate("plugin::ReportPlugin", row.nonModalMenuText));
        nonModal->setObjectName(QStringLiteral("actionNonModal_") + QString::fromLatin1(row.id));
        // key[0] exists only when the shortcut text gave a sequence. Its first chord is the one
        // used: Ctrl+1 becomes Ctrl+Shift+1.
        if (!key.isEmpty())
            nonModal->setShortcut(QKeySequence(key[0].toCombined() | Qt::SHIFT));
        connect(modal, &QAction::triggered, this, [p] { p->openReport(true); });
        connect(nonModal, &QAction::triggered, this, [p] { p->openReport(false); });
        // The label shows rich text, hence the entity in the literal and the escaping of the
        // caption.
        names << tr("Relatórios &gt; ") + QCoreApplication::translate("plugin::ReportPlugin", row.caption).toHtmlEscaped();
        files << p->path();
    }

    auto *label = new QLabel(QStringLiteral("<p style='font-size:14pt'><b>Korva ERP</b></p><p>%1</p><p>%2</p>")
                                 .arg(names.join(QStringLiteral("<br>")), connectionText.toHtmlEscaped()),
                             this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    statusBar()->showMessage(files.join(QStringLiteral("  ·  ")));
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // The menu item and its shortcut arrive here too, through close().
    event->accept();
    emit exitRequested();
}

} // namespace host
