/*
 * Puts the program's questions to the user through one replaceable Interaction. Callers go through
 * interaction(), which gives the installed object or, with none installed, the Qt one. The
 * convenience calls all build a MessageRequest and end in message(), so an implementation supplies
 * that one method for every kind of message. QtInteraction shows real dialogs, while
 * ScriptedInteraction records each request and takes its answers from queues, in order. Titles and
 * button texts are process-wide settings read when a message is built or shown, so they must be
 * set before it.
 */
#include "ui/interaction.h"

#include "ui/application.h"
#include "ui/focus.h"
#include "ui/silent_abort.h"

#include "common/error.h"

#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// Indexed by the value of MsgIcon. The first entry, for no icon, is empty so that defaultTitle()
// falls back to a caption.
QString g_titles[5] = {QString(), QStringLiteral("Information"), QStringLiteral("Warning"), QStringLiteral("Error"),
                       QStringLiteral("Confirm")};
// By the bit of the button (Ok = bit 0 ... Ignore = bit 6).
QString g_buttons[7];

// Accepts exactly one button: the value 4 gives index 2, while a combination such as 5, or no
// button at all, gives -1.
int buttonIndex(MsgButton b)
{
    const unsigned v = unsigned(b);
    for (int i = 0; i < 7; ++i)
        if (v == 1u << i)
            return i;
    return -1;
}

} // namespace

QString defaultTitle(MsgIcon icon)
{
    const QString &t = g_titles[int(icon)];
    // Only the title without an icon has a fallback; a title emptied for another icon stays empty.
    if (icon == MsgIcon::None && t.isEmpty()) {
        // The plug-in's caption, not the name of the executable that loaded it.
        if (PluginApplication *app = PluginApplication::instance(); app && !app->title().isEmpty())
            return app->title();
        return QGuiApplication::applicationDisplayName();
    }
    return t;
}

void setDefaultTitle(MsgIcon icon, const QString &title)
{
    g_titles[int(icon)] = title;
}

QString buttonText(MsgButton button)
{
    const int i = buttonIndex(button);
    // An empty text means that no label was set, and the message box then keeps Qt's own.
    return i < 0 ? QString() : g_buttons[i];
}

void setButtonText(MsgButton button, const QString &text)
{
    if (const int i = buttonIndex(button); i >= 0)
        g_buttons[i] = text;
}

// Never returns normally. The user has already seen the text, so it leaves with SilentAbort, which
// the exception routing drops without a second message.
void failValidation(QWidget *field, const QString &text)
{
    MessageRequest r;
    r.title = defaultTitle(MsgIcon::None);
    r.text = text;
    r.icon = MsgIcon::None;
    r.buttons = unsigned(MsgButton::Ok);
    interaction().message(field ? field->window() : nullptr, r);
    // Done after the message has closed, because the Qt box gives the focus back to the earlier
    // control when it ends; the field must come last to keep it.
    if (field && field->isEnabled() && field->isVisible())
        field->setFocus(Qt::OtherFocusReason);
    throw SilentAbort();
}

namespace {

// Built on first use, so no Qt object is created during static initialization.
QtInteraction &qtInteraction()
{
    static QtInteraction instance;
    return instance;
}

// Not owned here; null selects the Qt implementation.
Interaction *g_current = nullptr;

MessageRequest request(MsgIcon icon, const QString &text, const QString &title, MsgButtons buttons)
{
    MessageRequest r;
    r.icon = icon;
    r.text = text;
    r.title = title.isEmpty() ? defaultTitle(icon) : title;
    r.buttons = buttons;
    return r;
}

// The window a message belongs to: the asking widget's window when it is on screen; for a helper
// form that is never shown, the nearest shown window it belongs to, else the one the user works in.
QWidget *askingWindow(QWidget *parent)
{
    // Climbs from the widget through its parents, so a box asked for by a hidden form still lands
    // over the visible window that owns the form.
    for (QWidget *w = parent; w; w = w->parentWidget())
        if (w->window()->isVisible())
            return w->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return QApplication::activeModalWidget();
}

// A message box centred on the window that asked (on its screen), at least as wide as its
// caption needs in the window's title bar (caption in bold, the bar's icon and buttons beside it).
class PlacedMessageBox : public QMessageBox {
public:
    // QMessageBox takes its size from its layout, so a plain resize would not last. An invisible
    // spacer of the needed width, in a new last row across all columns, forces it instead: a bold
    // caption of 200 pixels makes that row 320 wide.
    PlacedMessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *over)
        : QMessageBox(icon, title, text, buttons, over), over_(over)
    {
        QFont bold = font();
        bold.setBold(true);
        constexpr int kTitleBarButtons = 120;
        const int need = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarButtons;
        if (auto *grid = qobject_cast<QGridLayout *>(layout()))
            grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                          grid->columnCount());
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);   // the box takes its final size here
        // Spontaneous events come from the window system, for instance when a minimized window is
        // restored; the box then stays where the user put it.
        if (event->spontaneous())
            return;
        // over_ is a guarded pointer: if that window is gone, the box is centred on its own
        // screen.
        QScreen *screen = over_ ? over_->screen() : this->screen();
        const QPoint centre = over_ ? over_->frameGeometry().center()
                                    : (screen ? screen->availableGeometry().center() : QPoint());
        QRect place(QPoint(0, 0), size());
        place.moveCenter(centre);
        if (screen) {
            const QRect area = screen->availableGeometry();
            // Keeps the box on the screen: one 400 wide centred 100 pixels from the left edge
            // would start outside and is moved to the edge. The inner max keeps the upper bound
            // from falling below the lower one, which std::clamp requires; a box wider than the
            // screen is aligned left.
            place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width())));
            place.moveTop(std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - place.height())));
        }
        move(place.topLeft());
    }

private:
    QPointer<QWidget> over_;
};

// Takes the lowest bit in the set, so Ok wins wherever it is offered. An empty set also gives Ok,
// matching the single button that message() shows for it.
MsgButton firstButton(MsgButtons set)
{
    for (unsigned b = 1; b <= unsigned(MsgButton::Ignore); b <<= 1)
        if (set & b)
            return MsgButton(b);
    return MsgButton::Ok;
}

} // namespace

void Interaction::information(QWidget *parent, const QString &text, const QString &title)
{
    message(parent, request(MsgIcon::Information, text, title, unsigned(MsgButton::Ok)));
}

void Interaction::warning(QWidget *parent, const QString &text, const QString &title)
{
    message(parent, request(MsgIcon::Warning, text, title, unsigned(MsgButton::Ok)));
}

void Interaction::error(QWidget *parent, const QString &text, const QString &title)
{
    message(parent, request(MsgIcon::Error, text, title, unsigned(MsgButton::Ok)));
}

MsgButton Interaction::question(QWidget *parent, const QString &text, MsgButtons buttons, const QString &title)
{
    return message(parent, request(MsgIcon::Question, text, title, buttons));
}

Interaction &interaction()
{
    return g_current ? *g_current : qtInteraction();
}

// Returns the previous object so that the caller can put it back later. The installed one must
// live until it is replaced.
Interaction *setInteraction(Interaction *i)
{
    Interaction *previous = g_current;
    g_current = i;
    return previous;
}

// ---- Qt ----

MsgButton QtInteraction::message(QWidget *parent, const MessageRequest &r)
{
    // Serves both directions: requested buttons to Qt's, and Qt's result back to ours.
    static const std::pair<MsgButton, QMessageBox::StandardButton> map[] = {
        {MsgButton::Ok, QMessageBox::Ok},       {MsgButton::Cancel, QMessageBox::Cancel},
        {MsgButton::Yes, QMessageBox::Yes},     {MsgButton::No, QMessageBox::No},
        {MsgButton::Abort, QMessageBox::Abort}, {MsgButton::Retry, QMessageBox::Retry},
        {MsgButton::Ignore, QMessageBox::Ignore},
    };
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (r.icon) {
    case MsgIcon::Information: icon = QMessageBox::Information; break;
    case MsgIcon::Warning: icon = QMessageBox::Warning; break;
    case MsgIcon::Error: icon = QMessageBox::Critical; break;
    case MsgIcon::Question: icon = QMessageBox::Question; break;
    case MsgIcon::None: break;
    }
    QMessageBox::StandardButtons buttons;
    for (auto [ours, theirs] : map)
        if (hasButton(r.buttons, ours))
            buttons |= theirs;
    // A box needs at least one button to be answered.
    if (!buttons)
        buttons = QMessageBox::Ok;
    QWidget *over = askingWindow(parent);
    PlacedMessageBox box(icon, r.title.isEmpty() ? defaultTitle(r.icon) : r.title, r.text, buttons, over);
    MsgButton def = r.defaultButton == MsgButton::None ? firstButton(r.buttons) : r.defaultButton;
    for (auto [ours, theirs] : map) {
        // A default that is not among the buttons shown is ignored.
        if (ours == def && (buttons & theirs))
            box.setDefaultButton(theirs);
        if (QAbstractButton *b = box.button(theirs); b && !buttonText(ours).isEmpty())
            b->setText(buttonText(ours));
    }
    // Created before exec(), while the focus is still on the user's control. A hidden parent has
    // no focus worth keeping, so the window the box is placed over is used.
    const FocusKeeper keeper(parent && parent->isVisible() ? parent : over);
    const int chosen = box.exec();
    for (auto [ours, theirs] : map)
        if (chosen == theirs)
            return ours;
    // Reached when the result matches no known button. The answer is then the most cautious one
    // offered: Cancel, else No, else the first button.
    return hasButton(r.buttons, MsgButton::Cancel) ? MsgButton::Cancel
           : hasButton(r.buttons, MsgButton::No)   ? MsgButton::No
                                                    : firstButton(r.buttons);
}

QString QtInteraction::saveFileName(QWidget *parent, const SaveFileRequest &r)
{
    QFileDialog dialog(parent, r.title, r.directory, r.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!r.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    // The Qt option is the negative of the request's flag, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    const FocusKeeper keeper(parent ? parent : QApplication::activeWindow());
    // An empty path is the sign of a cancelled dialog, for files and folders alike.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtInteraction::existingFolder(QWidget *parent, const FolderRequest &r)
{
    QFileDialog dialog(parent, r.title, r.directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // This mode accepts a directory rather than a file; ShowDirsOnly also hides the files from the
    // list.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const FocusKeeper keeper(parent ? parent : QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void QtInteraction::setClipboardText(const QString &text)
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(text);
}

QString QtInteraction::clipboardText()
{
    QClipboard *c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

bool QtInteraction::openWithDesktop(const QString &path)
{
    // fromLocalFile() takes the text as a path, so a '#' or '%' in a file name is not read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtInteraction::beep()
{
    QApplication::beep();
}

// ---- scripted ----

MsgButton ScriptedInteraction::message(QWidget *, const MessageRequest &r)
{
    // Recorded before the callback runs, and the answers are looked at after it, so onMessage can
    // inspect the message and still queue the answer to it.
    messages.push_back(r);
    if (onMessage)
        onMessage(r);
    if (!answers.empty()) {
        MsgButton b = answers.front();
        answers.pop_front();
        return b;
    }
    // With no answer left, the reply is the button the Qt box would preselect by the same rule.
    return r.defaultButton == MsgButton::None ? firstButton(r.buttons) : r.defaultButton;
}

namespace {
// The next scripted path; none left: cancelled.
QString nextPath(std::deque<QString> &answers)
{
    // Empty like a cancelled Qt dialog, so callers take the same path.
    if (answers.empty())
        return {};
    QString path = answers.front();
    answers.pop_front();
    return path;
}
} // namespace

QString ScriptedInteraction::saveFileName(QWidget *, const SaveFileRequest &r)
{
    saveRequests.push_back(r);
    return nextPath(saveAnswers);
}

QString ScriptedInteraction::existingFolder(QWidget *, const FolderRequest &r)
{
    folderRequests.push_back(r);
    return nextPath(folderAnswers);
}

bool QtInteraction::printDialog(QWidget *parent, QPrinter &printer)
{
    // The dialog is a widget, and Qt cannot create widgets under a mere core or GUI application.
    // The check turns that case into an error the caller can handle.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw korva::Error(QStringLiteral("The print dialog needs a QApplication"));
    QPrintDialog dlg(&printer, parent ? parent : QApplication::activeWindow());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Bounds the page numbers the user may enter.
    dlg.setMinMax(1, 9999);
    return dlg.exec() == QDialog::Accepted;
}

bool ScriptedInteraction::printDialog(QWidget *, QPrinter &printer)
{
    // Counts refused dialogs too. Without a queued answer the dialog is cancelled, unlike a
    // message, which falls back to its default button.
    ++printDialogs;
    if (printAnswers.empty())
        return false;
    const PrintAnswer a = printAnswers.front();
    printAnswers.pop_front();
    if (!a.accept)
        return false;
    // A first page of 0 or less leaves the printer's range as it was; 2 and 4 would print pages 2
    // to 4.
    if (a.fromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(a.fromPage, a.toPage);
    }
    // The format is set explicitly, so the output is PDF even when the file name has another
    // suffix.
    if (!a.toFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(a.toFile);
    }
    return true;
}

} // namespace ui
