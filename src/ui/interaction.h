#pragma once
// One seam for everything that talks to the user outside our own windows: message boxes,
// the save-file, folder and print dialogs, the clipboard, opening a file with the desktop and the system
// beep.
// QtInteraction does the real thing; ScriptedInteraction answers from a script and records
// what was asked (tests, batch runs).

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace ui {

enum class MsgIcon { None, Information, Warning, Error, Question };

enum class MsgButton : unsigned {
    None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8, Abort = 16, Retry = 32, Ignore = 64
};
using MsgButtons = unsigned;
inline constexpr MsgButtons operator|(MsgButton a, MsgButton b) { return unsigned(a) | unsigned(b); }
inline constexpr MsgButtons operator|(MsgButtons a, MsgButton b) { return a | unsigned(b); }
inline constexpr bool hasButton(MsgButtons set, MsgButton b) { return (set & unsigned(b)) != 0; }

struct MessageRequest {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = unsigned(MsgButton::Ok);
    MsgButton defaultButton = MsgButton::None;   // None: the first of the buttons
};

struct SaveFileRequest {
    QString title;
    QString directory;       // initial folder
    QString fileName;        // proposed name
    QString filter;          // Qt filter text, "PDF (*.pdf);;Todos (*)"
    QString defaultSuffix;   // appended when the user types none
    bool confirmOverwrite = true;
};

struct FolderRequest {
    QString title;
    QString directory;   // initial folder
};

// Default captions of the message kinds: "Warning", "Error", "Information", "Confirm" (the
// language dispatcher may replace them); a plain message (no icon) takes the plug-in's caption
// (PluginApplication::title), or the application's name while there is none. QtInteraction shows
// a request with an empty title under its kind's default caption.
QString defaultTitle(MsgIcon icon);
void setDefaultTitle(MsgIcon icon, const QString &title);
// Captions of the message-box buttons (the language dispatcher sets them); empty: Qt's own text.
QString buttonText(MsgButton button);
void setButtonText(MsgButton button, const QString &text);

class Interaction {
public:
    virtual ~Interaction() = default;

    // Shows a message and returns the button chosen (Cancel or No when the box is closed otherwise).
    virtual MsgButton message(QWidget *parent, const MessageRequest &request) = 0;
    // The chosen path, or an empty text when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const SaveFileRequest &request) = 0;
    // An existing folder the user chose, or an empty text when the user cancelled.
    virtual QString existingFolder(QWidget *parent, const FolderRequest &request) = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;
    // Opens a file with the desktop's default application; false when that failed.
    virtual bool openWithDesktop(const QString &path) = 0;
    virtual void beep() = 0;
    // The print dialog over `printer` (printer, copies, a page range of pages 1..9999); the
    // choices are left on the printer. False when the user cancelled. A null parent: the active
    // window.
    virtual bool printDialog(QWidget *parent, QPrinter &printer) = 0;

    // Conveniences: one OK button, the kind's default caption when title is empty.
    void information(QWidget *parent, const QString &text, const QString &title = {});
    void warning(QWidget *parent, const QString &text, const QString &title = {});
    void error(QWidget *parent, const QString &text, const QString &title = {});
    MsgButton question(QWidget *parent, const QString &text, MsgButtons buttons = MsgButton::Yes | MsgButton::No,
                       const QString &title = {});
};

// The process-wide seam (a QtInteraction unless replaced).
Interaction &interaction();
// Replaces the seam; nullptr puts the Qt implementation back. Returns the previous one.
Interaction *setInteraction(Interaction *i);

// Installs an interaction for the lifetime of the scope.
class InteractionScope {
public:
    explicit InteractionScope(Interaction &i) : saved_(setInteraction(&i)) {}
    ~InteractionScope() { setInteraction(saved_); }
    InteractionScope(const InteractionScope &) = delete;
    InteractionScope &operator=(const InteractionScope &) = delete;
private:
    Interaction *saved_;
};

class QtInteraction : public Interaction {
public:
    MsgButton message(QWidget *parent, const MessageRequest &request) override;
    QString saveFileName(QWidget *parent, const SaveFileRequest &request) override;
    QString existingFolder(QWidget *parent, const FolderRequest &request) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    bool openWithDesktop(const QString &path) override;
    void beep() override;
    bool printDialog(QWidget *parent, QPrinter &printer) override;
};

// Answers from queues; records every request. With an empty queue a message gets its default
// button (or the first one), a save or folder dialog is cancelled.
class ScriptedInteraction : public Interaction {
public:
    MsgButton message(QWidget *parent, const MessageRequest &request) override;
    QString saveFileName(QWidget *parent, const SaveFileRequest &request) override;
    QString existingFolder(QWidget *parent, const FolderRequest &request) override;
    void setClipboardText(const QString &text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    bool openWithDesktop(const QString &path) override { opened << path; return openResult; }
    void beep() override { ++beeps; }
    // The next print answer; with none left the dialog is cancelled.
    bool printDialog(QWidget *parent, QPrinter &printer) override;

    // A print dialog's answer: accepted or not, the page range chosen (0, 0: all pages) and,
    // when not empty, "print to file" into this PDF.
    struct PrintAnswer {
        bool accept = true;
        int fromPage = 0, toPage = 0;
        QString toFile;
    };

    void answer(MsgButton b) { answers.push_back(b); }
    void answerPrint(PrintAnswer a) { printAnswers.push_back(a); }
    void answerSave(const QString &path) { saveAnswers.push_back(path); }
    void answerFolder(const QString &path) { folderAnswers.push_back(path); }

    std::deque<MsgButton> answers;
    std::deque<QString> saveAnswers;
    std::vector<MessageRequest> messages;
    std::vector<SaveFileRequest> saveRequests;
    std::deque<QString> folderAnswers;
    std::vector<FolderRequest> folderRequests;
    std::deque<PrintAnswer> printAnswers;
    int printDialogs = 0;   // print dialogs asked for
    QString clipboard;
    QStringList opened;
    bool openResult = true;
    int beeps = 0;
    // Called for every message before it is answered (a test may act on the open windows here).
    std::function<void(const MessageRequest &)> onMessage;
};

// A failed validation: a plain message box with `text`, the focus to `field`, then a silent abort.
[[noreturn]] void failValidation(QWidget *field, const QString &text);

} // namespace ui
