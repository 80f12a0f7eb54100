/*
 * A line edit for numbers whose text is the stored value: Value() parses it and setValue() formats
 * it. Keys become characters, pass OnKeyPress and reach applyKey, where numedit::processKey works
 * out the new text, selection and clipboard content. Focus events drive OnEnter, OnExit and the
 * range check, with entered_, inside_ and refocusing_ telling real entries and exits from window
 * switches and refusals. Without the focus, the edit paints textoExibido() in place of the raw
 * text.
 */
#include "forms/numedit.h"

#include "db/format.h"
#include "ui/application.h"
#include "ui/interaction.h"
#include "ui/key_preview.h"

#include <QFocusEvent>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

namespace forms {

namespace {

// Last line of defence for changes that do not come through the key pipeline (context-menu
// paste, drops, input methods): only a well-formed number is accepted.
class NumberValidator : public QValidator {
public:
    explicit NumberValidator(TNumEdit *edit) : QValidator(edit), edit_(edit) {}
    State validate(QString &input, int &) const override
    {
        // The options are read anew at each check, so a later change of decimals or separators
        // takes effect. There is no intermediate state: input is either well formed or invalid.
        numedit::Options o;
        o.decimals = edit_->Decimals();
        o.separator = db::FormatSettings::current().decimalSeparator;
        o.thousands = db::FormatSettings::current().thousandSeparator;
        return numedit::textoBemFormado(input, o) ? Acceptable : Invalid;
    }
private:
    TNumEdit *edit_;
};

// Switching windows or opening a popup or menu moves the focus without the user leaving the field,
// so it must not trigger the range check or OnExit.
bool isRealFocusChange(Qt::FocusReason r)
{
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && r != Qt::MenuBarFocusReason;
}

} // namespace

// With left 2, right 101, text width 30 and margin 2, the text starts at 4 when left-aligned, at
// 36 when centred and at 68 when right-aligned. The extra 1 is there on the right side only.
int numEditTextX(Qt::Alignment alignment, int left, int right, int textWidth, int margin)
{
    if (alignment & Qt::AlignHCenter)
        return (left + right - textWidth) / 2;
    if (alignment & Qt::AlignRight)
        return right - textWidth - margin - 1;
    return left + margin;
}

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    // Calls the base directly, since the class's own setAlignment returns early for the value
    // FAlignment already holds.
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    setValidator(new NumberValidator(this));
    setAcceptDrops(false);
}

numedit::Options TNumEdit::options() const
{
    const db::FormatSettings &fs = db::FormatSettings::current();
    numedit::Options o;
    o.decimals = FDecimals;
    o.separator = fs.decimalSeparator;
    o.thousands = fs.thousandSeparator;
    return o;
}

QString TNumEdit::FormataValor(double v) const
{
    return numedit::formataValor(v, FDecimals, options().separator);
}

double TNumEdit::TextoParaValor(const QString &text) const
{
    return numedit::textoParaValor(text, options().separator);
}

void TNumEdit::setAlignment(Qt::Alignment a)
{
    // Vertical flags are dropped, and anything but one plain horizontal choice becomes left.
    a &= Qt::AlignHorizontal_Mask;
    if (a != Qt::AlignLeft && a != Qt::AlignRight && a != Qt::AlignHCenter)
        a = Qt::AlignLeft;
    if (a == FAlignment)
        return;
    FAlignment = a;
    QLineEdit::setAlignment(a | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int d)
{
    d = std::clamp(d, 0, 255);
    // The value is read before the text it comes from is rewritten with the new number of
    // decimals.
    const double v = Value();
    FDecimals = d;
    setText(FormataValor(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == FShowSeparator)
        return;
    FShowSeparator = on;
    update();
}

double TNumEdit::Value() const
{
    // Text equal to the object's name counts as zero and is not parsed.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return TextoParaValor(text());
}

void TNumEdit::setValue(double v)
{
    setText(FormataValor(v));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::textoExibido() const
{
    return numedit::textoExibido(Value(), FDecimals, FShowSeparator, options());
}

bool TNumEdit::ValidaFaixa() const
{
    return numedit::dentroDaFaixa(Value(), FMinValue, FMaxValue);
}

bool TNumEdit::fits(const QString &t) const
{
    if (t.length() > maxLength())
        return false;
    // The edit does not scroll: text wider than the edit area is refused.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                        .marginsRemoved(textMargins());
    // A contents width of 60 pixels admits text up to 56 pixels wide.
    return fontMetrics().horizontalAdvance(t) <= r.width() - 4;
}

void TNumEdit::keyPressEvent(QKeyEvent *e)
{
    // Starts as true so that a key whose handling throws is still accepted and does not travel on
    // to the parent.
    bool ours = true;
    ui::guard(this, [&] { ours = handleKey(e); });
    if (ours)
        e->accept();
}

bool TNumEdit::handleKey(QKeyEvent *e)
{
    using namespace numedit;
    QChar k;
    if (e->matches(QKeySequence::Paste))
        k = QChar(kPaste);
    else if (e->matches(QKeySequence::Copy))
        k = QChar(kCopy);
    else if (e->matches(QKeySequence::Cut))
        k = QChar(kCut);
    else
        k = ui::typedChar(e);
    // Enter, Esc, Tab and keys without a character keep the line edit's normal handling and do not
    // reach OnKeyPress.
    const bool editKey = !k.isNull() && k != QChar(13) && k != QChar(27) && k != QChar(9);
    if (!editKey) {
        QLineEdit::keyPressEvent(e);
        return false;
    }
    // The handler may clear k, which swallows the key; otherwise the k it leaves is the one
    // processed.
    if (OnKeyPress)
        OnKeyPress(this, k);
    if (k.isNull())
        return true;
    if (isReadOnly()) {
        if (k == QChar(kCopy) && hasSelectedText())
            ui::interaction().setClipboardText(selectedText());
        return true;
    }
    applyKey(k);
    return true;
}

void TNumEdit::applyKey(QChar k)
{
    using namespace numedit;
    EditState state;
    state.text = text();
    if (hasSelectedText()) {
        state.selStart = selectionStart();
        state.selLength = int(selectedText().length());
    } else {
        // Without a selection selectionStart() gives -1, so the caret position is used.
        state.selStart = cursorPosition();
    }
    ui::Interaction &ia = ui::interaction();
    const QString clip = k == QChar(kPaste) ? ia.clipboardText() : QString();
    KeyOutcome out = processKey(state, k, options(), clip);
    // Only growing text is tested, so characters can still be deleted from text that is already
    // too wide. A refusal restores the old text and selection and beeps.
    if (out.state.text.length() > state.text.length() && !fits(out.state.text)) {
        out.state = state;
        out.beep = true;
    }
    if (out.beep)
        ia.beep();
    if (!out.copied.isNull())
        ia.setClipboardText(out.copied);
    // setText moves the caret to the end, so the selection or caret is set after it.
    if (out.state.text != state.text)
        setText(out.state.text);
    if (out.state.selLength > 0)
        setSelection(out.state.selStart, out.state.selLength);
    else
        setCursorPosition(out.state.selStart);
}

void TNumEdit::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu's Paste goes through the key pipeline like Ctrl+V.
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString pasteText = QLineEdit::tr("&Paste");   // as the standard menu names it
    for (QAction *action : menu->actions()) {
        if (!action->text().startsWith(pasteText))
            continue;
        // All existing connections are cut first, otherwise the standard paste would run as well.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this,
                [this] { ui::guard(this, [&] { applyKey(QChar(numedit::kPaste)); }); });
    }
    menu->popup(e->globalPos());
}

// entered_ pairs each focus-out with a focus-in, while inside_ stays true across window switches
// and popups, so that coming back does not reformat the text or run OnEnter again.
void TNumEdit::focusInEvent(QFocusEvent *e)
{
    entered_ = true;
    QLineEdit::focusInEvent(e);
    // The window coming back to the front returns the focus to a control that never left; the
    // focus a window gives as it first activates enters the control like any other.
    if (!isRealFocusChange(e->reason()) && inside_)
        return;
    inside_ = true;
    selectOnPress_ = e->reason() == Qt::MouseFocusReason;
    ui::guard(this, [&] {
        setText(FormataValor(Value()));
        if (OnEnter && !refocusing_)
            OnEnter(this);
    });
    // Outside the guard, so the text is selected even when OnEnter fails.
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *e)
{
    const bool entered = entered_;
    entered_ = false;
    QLineEdit::focusOutEvent(e);
    if (!entered || !isRealFocusChange(e->reason()))
        return;
    inside_ = false;
    ui::guard(this, [&] {
        // A hidden or disabled control, or one in a closed window, cannot hold the focus, so the
        // range check is skipped and OnExit runs.
        const bool canKeepFocus = isVisible() && isEnabled() && window()->isVisible();
        if (canKeepFocus && !ValidaFaixa()) {
            if (OnOutOfRange)
                ui::guard(this, [&] { OnOutOfRange(this); });
            else
                ui::interaction().beep();
            // Set before setFocus because the focus-in may be handled within that call; it keeps
            // OnEnter from running for a field the user was not allowed to leave. OnExit does not
            // run on this path.
            refocusing_ = true;
            inside_ = true;
            setFocus(Qt::OtherFocusReason);
            refocusing_ = false;
            selectAll();
            return;
        }
        update();
        if (OnExit)
            OnExit(this);
    });
}

void TNumEdit::mousePressEvent(QMouseEvent *e)
{
    // Qt gives the focus before the press arrives: the press that focused the control selects all.
    const bool focusingPress = selectOnPress_;
    // Cleared at once, so a second click in the focused field places the caret as usual. The
    // selection comes after the base call, which would otherwise undo it.
    selectOnPress_ = false;
    QLineEdit::mousePressEvent(e);
    if (focusingPress && hasFocus())
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    const QString t = textoExibido();
    p.setFont(font());
    // The active colour is used even in an inactive window.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QFontMetrics fm(font());
    const int margin = 2;   // the edit's own horizontal text margin
    const int x = numEditTextX(FAlignment, r.left(), r.right(), fm.horizontalAdvance(t), margin);
    // Centres the line and then steps down to the baseline: top 3, height 20, font height 13 and
    // ascent 11 give 3 + 4 + 11 = 18.
    const int y = r.top() + (r.height() - fm.height() + 1) / 2 + fm.ascent();
    p.setClipRect(r);
    p.drawText(x, y, t);
}

} // namespace forms
