#include "main_window.h"

#include "plugin_loader.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace host {

HostWindow::HostWindow(PluginLoader &plugin, const QString &connectionText, QWidget *parent)
    : QMainWindow(parent), plugin_(plugin)
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Korva ERP"));
    resize(640, 360);

    QMenu *arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    actionExit = arquivo->addAction(QStringLiteral("&Sair"));
    actionExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *relatorios = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    actionModal = relatorios->addAction(QStringLiteral("Relatório de &Expedição..."));
    actionModal->setObjectName(QStringLiteral("actionModal"));
    actionModal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actionNonModal = relatorios->addAction(QStringLiteral("Relatório de Expedição (&não modal)"));
    actionNonModal->setObjectName(QStringLiteral("actionNonModal"));
    actionNonModal->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));

    connect(actionModal, &QAction::triggered, this, [this] { plugin_.openReport(true); });
    connect(actionNonModal, &QAction::triggered, this, [this] { plugin_.openReport(false); });
    connect(actionExit, &QAction::triggered, this, &QWidget::close);

    auto *label = new QLabel(QStringLiteral("<p style='font-size:14pt'><b>Korva ERP</b></p>"
                                            "<p>Relatórios &gt; Relatório de Expedição</p><p>%1</p>")
                                 .arg(connectionText.toHtmlEscaped()),
                             this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    statusBar()->showMessage(plugin.path());
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit exitRequested();
}

} // namespace host
