/*
 * Builds a fixed-size, frameless message window and decides how an exception reaches the user.
 * Translate extracts the raw message and sends it to a plain message box if the dialog is already
 * visible, to the accounting handler if it is an accounting error, or else to showError. showError
 * fills the memo through prepare and then runs the modal loop. The raw text stays in
 * sMensagemTecnica beside the translated memo text, so the clipboard report can give both.
 */
#include "errors/error_dialog.h"

#include "errors/translation.h"
#include "ui/application.h"
#include "ui/focus.h"
#include "ui/interaction.h"
#include "ui/key_preview.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

namespace errors {

TF_Erro *F_Erro = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

// Paints the caption into the pixmap because a frameless window has no title bar of its own. The
// rule at height - 50 (y = 158) lies above the OK button, which starts at y = 171.
QPixmap background(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, 34);
    band.setColorAt(0, QColor(0, 0, 128));
    band.setColorAt(1, QColor(40, 70, 160));
    p.fillRect(0, 0, size.width(), 34, band);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(16, 0, size.width() - 32, 34), Qt::AlignVCenter | Qt::AlignLeft,
               QCoreApplication::translate("errors::TF_Erro", "Mensagem"));
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    p.setPen(QPen(QColor(200, 205, 225), 1));
    p.drawLine(16, size.height() - 50, size.width() - 16, size.height() - 50);
    return pm;
}

QPixmap warningIcon(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Width is used for both sides to keep the disc round: a 53 by 57 pixmap gives a 47-pixel
    // circle from y = 5 to 52. The bar then ends at y = 37 and the dot starts at 39, which leaves
    // a gap between them.
    const QRectF r(3, 5, size.width() - 6, size.width() - 6);
    p.setPen(QPen(QColor(150, 0, 0), 2));
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(r);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double cx = r.center().x();
    p.drawRoundedRect(QRectF(cx - 3.5, r.top() + 9, 7, r.height() - 24), 3, 3);
    p.drawEllipse(QPointF(cx, r.bottom() - 9), 4, 4);
    return pm;
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(tr("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Image1 covers the whole dialog, so it is created first: Qt stacks later siblings above
    // earlier ones, and the icon, memo and button would otherwise be hidden behind it. The fixed
    // size must already be set, since background() paints to size().
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(background(size()));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(20, 48, 53, 57);
    Image2->setPixmap(warningIcon(QSize(53, 57)));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(90, 48, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette mp = Memo1->palette();
    mp.setColor(QPalette::Text, kNavy);
    mp.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(mp);
    QFont mf(QStringLiteral("MS Sans Serif"));
    mf.setStyleHint(QFont::SansSerif);
    mf.setPointSize(9);
    Memo1->setFont(mf);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(tr("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // Clicking the button leaves the keyboard focus in the memo.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setGeometry(479 - 100 - 16, 208 - 25 - 12, 100, 25);
    QFont bf(QStringLiteral("MS Sans Serif"));
    bf.setStyleHint(QFont::SansSerif);
    bf.setPointSize(8);
    bf.setBold(true);
    SpeedButton1->setFont(bf);
    QPalette bp = SpeedButton1->palette();
    bp.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(bp);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { ui::guard(SpeedButton1, [&] { SpeedButton1Click(SpeedButton1); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CopiarInformacoesTecnicas1 = PopupMenu1->addAction(tr("Copiar informações técnicas"));
    CopiarInformacoesTecnicas1->setObjectName(QStringLiteral("CopiarInformacoesTecnicas1"));
    Fechar1 = PopupMenu1->addAction(tr("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    connect(CopiarInformacoesTecnicas1, &QAction::triggered, this, [this] {
        ui::guard(CopiarInformacoesTecnicas1, [&] { CopiarInformacoesTecnicas1Click(CopiarInformacoesTecnicas1); });
    });
    // The menu entry shares the button's handler, so both ways of closing end the modal loop with
    // the same result.
    connect(Fechar1, &QAction::triggered, this, [this] { ui::guard(Fechar1, [&] { SpeedButton1Click(Fechar1); }); });
    ui::setPopupMenu(Memo1, PopupMenu1);
    new ui::KeyPreview(this);

    Memo1->setFocus();
}

TF_Erro::~TF_Erro()
{
    if (F_Erro == this)
        F_Erro = nullptr;
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    // Hides the dialog and makes exec() return; the object itself survives for the next error.
    done(QDialog::Accepted);
}

void TF_Erro::CopiarInformacoesTecnicas1Click(QObject *)
{
    // The displayed part is read back from the memo, so the report holds what the user saw,
    // including the raw text when translation failed.
    ui::interaction().setClipboardText(technicalReport(messageLines(Memo1->toPlainText()), sMensagemTecnica));
}

void TF_Erro::prepare(const QString &raw)
{
    // Stored before the translation is tried, so the technical text is kept whatever the database
    // does.
    sMensagemTecnica = raw;
    QString shown;
    try {
        shown = translateMessage(raw);
    } catch (...) {
        // The database cannot translate (it may be the very failure being reported).
        shown = raw;
    }
    Memo1->setPlainText(messageLines(shown).join(QLatin1Char('\n')));
}

void TF_Erro::showError(const QString &raw)
{
    prepare(raw);
    // Centres by hand on the area free of taskbars: 1920 by 1040 at the origin has its centre at
    // (959, 519), which puts the corner at (720, 415). With no screen the position is left alone.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // The user goes on where the error found them.
    ui::FocusKeeper keeper(QApplication::activeWindow() && QApplication::activeWindow() != this
                               ? QApplication::activeWindow() : nullptr);
    Memo1->setFocus();
    exec();
}

void TF_Erro::accountingPath()
{
    const AccountingHandler handler = accounting_;   // a handler may install another while it runs
    // An empty release has to be tested here because calling an empty std::function throws. show
    // needs no test, as Translate comes here only when it is set.
    runAccountingPath(handler.show, [&handler] {
        if (handler.release)
            handler.release();
    });
}

void TF_Erro::Translate(QObject *, const std::exception &e)
{
    const QString raw = ui::PluginApplication::messageOf(e);
    if (isVisible()) {
        // An error while the dialog is up: shown on its own, never by re-entering the dialog.
        ui::interaction().error(this, raw);
        return;
    }
    ++depth_;
    // Lowers the count on every way out, including the early returns and an exception, so busy()
    // cannot stay true.
    struct Leave {
        int &d;
        ~Leave() { --d; }
    } leave{depth_};
    // Only the outermost call takes the accounting path. If show raises another accounting error
    // that comes back through Translate, depth_ is 2 and the error is displayed instead of
    // starting the path again.
    if (depth_ == 1 && handlesAccountingErrors() && isAccountingError(raw)) {
        try {
            accountingPath();
            // SilentAbort ends the path with nothing shown. Other failures are displayed, and by
            // then runAccountingPath has already tried to release the window and reset the
            // records.
            return;
        } catch (const ui::SilentAbort &) {
            return;
        } catch (const std::exception &failure) {
            showError(ui::PluginApplication::messageOf(failure));
            return;
        }
    }
    showError(raw);
}

} // namespace errors
