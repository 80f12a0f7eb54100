#pragma once
// The host's main window: a menu that opens each loaded report plug-in modally or non-modally.

#include "plugin_loader.h"

#include <QMainWindow>

namespace host {

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(const LoadedPlugins &plugins, const QString &connectionText, QWidget *parent = nullptr);

    QAction *actionExit = nullptr;

signals:
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace host
