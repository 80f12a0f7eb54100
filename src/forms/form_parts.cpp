#include "forms/form_parts.h"

#include <QPalette>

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
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    return f;
}

void ToolBarPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    const int w = width();
    if (top) top->setGeometry(0, 0, w, 5);
    if (bar) bar->setGeometry(0, 5, w, 30);
    if (bevel) bevel->setGeometry(0, height() - 3, w, 3);
}

} // namespace forms
