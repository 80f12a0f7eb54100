/*
 * Builds and lays out the white tool-bar strip and passes typed characters to a form's key
 * handler. buildToolBarStrip creates the pieces, ToolBarPanel places them on each resize, and
 * layOutUnderStrip puts the finished strip above the client area.
 */
#include "forms/form_parts.h"

#include "ui/key_preview.h"

#include <QPalette>
#include <QToolBar>
#include <QVBoxLayout>

namespace forms {

QFont formFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

QFrame *whitePanel(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    // Without automatic filling the frame would not paint the white Window colour set below.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    return f;
}

// In the strip's height of 37 the bar covers rows 5 to 34 and the bevel rows 34 to 36, so they
// share row 34, where the bevel, created later, lies on top. The pointers stay null until
// buildToolBarStrip ends, hence the checks.
void ToolBarPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    const int w = width();
    if (top) top->setGeometry(0, 0, w, 5);
    if (bar) bar->setGeometry(0, 5, w, 30);
    if (bevel) bevel->setGeometry(0, height() - 3, w, 3);
}

ToolBarStrip buildToolBarStrip(QWidget *form)
{
    ToolBarStrip s;
    s.panel = new ToolBarPanel(form);
    s.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    s.panel->setFrameShape(QFrame::NoFrame);
    s.panel->setAutoFillBackground(true);
    QPalette wp = s.panel->palette();
    wp.setColor(QPalette::Window, Qt::white);
    s.panel->setPalette(wp);
    s.panel->setFixedHeight(37);

    s.top = whitePanel(s.panel, QStringLiteral("Panel_TopToolBar"));

    s.bar = new QToolBar(s.panel);
    s.bar->setObjectName(QStringLiteral("ToolBar1"));
    s.bar->setMovable(false);
    s.bar->setFloatable(false);
    s.bar->setIconSize(QSize(16, 16));
    s.bar->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; spacing: 0px; }"));
    s.bar->setFixedHeight(30);

    s.bevel = new QFrame(s.panel);
    s.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    s.bevel->setFrameShape(QFrame::HLine);
    s.bevel->setFrameShadow(QFrame::Sunken);

    s.panel->top = s.top;
    s.panel->bar = s.bar;
    s.panel->bevel = s.bevel;
    return s;
}

QWidget *layOutUnderStrip(QWidget *form, QWidget *strip)
{
    auto *clientArea = new QWidget(form);
    clientArea->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(clientArea, 1);
    return clientArea;
}

// Keys that type no character skip the handler and return false. Only clearing counts: if the
// handler puts another character in key, the event still goes on unchanged. Enter in a plain field
// arrives as 13, is cleared by the handler and returns true.
bool keyThroughFormKeyPress(QKeyEvent *event, const std::function<void(QChar &key)> &formKeyPress)
{
    QChar key = ui::typedChar(event);
    if (key.isNull())
        return false;
    formKeyPress(key);
    return key.isNull();
}

} // namespace forms
