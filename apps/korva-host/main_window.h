#pragma once
// The host's main window: a menu that opens the shipping report modally or non-modally.

#include <QMainWindow>

namespace host {

class PluginLoader;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(PluginLoader &plugin, const QString &connectionText, QWidget *parent = nullptr);

    QAction *actionModal = nullptr;
    QAction *actionNonModal = nullptr;
    QAction *actionExit = nullptr;

signals:
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PluginLoader &plugin_;
};

} // namespace host
