#pragma once
// TF_Erro: the plug-in's error dialog and, once DBSync has installed Translate, the handler of
// every exception that leaves an event handler of the plug-in's windows. The message shown comes
// from the host database (korva.pkg_erro.mensagem_erro); accounting errors (CTB_ONLINE) go to the
// accounting handler the library installs (the inconsistency report), when one is installed.

#include <QDialog>
#include <QString>
#include <exception>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace errors {

// What the dialog does with an accounting error instead of showing it: `show` opens the window over
// the inconsistencies the dialog has just recorded (it may throw); `release` closes that window,
// whatever `show` did. The dialog resets the inconsistencies afterwards (runAccountingPath).
struct AccountingHandler {
    std::function<void()> show;
    std::function<void()> release;
};

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    QString sMensagemTecnica;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *CopiarInformacoesTecnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    // The exception handler. A failure of its own never reaches it again: a translation that
    // cannot be read shows the raw message, and an error raised while the dialog is up is shown
    // in a plain message box.
    void Translate(QObject *sender, const std::exception &e);

    // The error path without the modal loop: the raw message kept, the translation in the memo.
    void prepare(const QString &raw);
    // Puts the technical report on the clipboard (through the interaction seam).
    void CopiarInformacoesTecnicas1Click(QObject *sender);
    void SpeedButton1Click(QObject *sender);

    // True while Translate runs.
    bool busy() const { return depth_ > 0; }

    // Without a handler (or with one lacking `show`) an accounting error is shown like any other.
    void setAccountingHandler(AccountingHandler handler) { accounting_ = std::move(handler); }
    bool handlesAccountingErrors() const { return bool(accounting_.show); }

private:
    void showError(const QString &raw);
    void accountingPath();

    int depth_ = 0;
    AccountingHandler accounting_;
};

// The shared instance (created at load, released by LibExit).
extern TF_Erro *F_Erro;

} // namespace errors
