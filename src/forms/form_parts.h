// Pieces the base forms and the print frame build their tool-bar strips from.
#pragma once

#include <QFont>
#include <QFrame>
#include <functional>

class QKeyEvent;
class QToolBar;

namespace forms {

// The forms' font: "MS Sans Serif" 8, falling back to the system sans.
QFont formFont();

// A borderless white panel.
QFrame *whitePanel(QWidget *parent, const QString &name);

// The tool-bar strip: the white strip (5) at the top, ToolBar1 (30) under it, the bevel line (3)
// at the bottom.
class ToolBarPanel : public QFrame {
public:
    using QFrame::QFrame;
    QWidget *top = nullptr;
    QWidget *bar = nullptr;
    QWidget *bevel = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
};

// The strip's pieces, built with their object names (Panel_ToolBar, Panel_TopToolBar, ToolBar1,
// Bevel_Panel) on a form.
struct ToolBarStrip {
    ToolBarPanel *panel = nullptr;
    QFrame *top = nullptr;
    QToolBar *bar = nullptr;
    QFrame *bevel = nullptr;
};
ToolBarStrip buildToolBarStrip(QWidget *form);

// Lays the strip above a new client area (ClientArea) that takes the rest of the form.
QWidget *layOutUnderStrip(QWidget *form, QWidget *strip);

// A form's key preview: a typed character goes through its FormKeyPress; true (the key is eaten)
// when the handler cleared it.
bool keyThroughFormKeyPress(QKeyEvent *event, const std::function<void(QChar &key)> &formKeyPress);

} // namespace forms
