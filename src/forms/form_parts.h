// Pieces the base forms and the print frame build their tool-bar strips from.
#pragma once

#include <QFont>
#include <QFrame>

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

} // namespace forms
