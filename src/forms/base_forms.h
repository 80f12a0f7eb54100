#pragma once
// The chain of base forms the product's dialogs derive from:
//   TF_Global_Form5  - the common look: a white tool-bar strip at the top;
//   TF_Single_Form5  - a dialog with a close button (Esc presses it) where Enter moves between fields;
//   TF_Consult_Form5 - a consultation form with a search button and sorting of a data grid by titles.
// Controls carry their design names as Qt object names. Descendants place their own controls in
// clientArea() and their own buttons in ToolBar1.
//
// Creation and destruction steps: a virtual called from a constructor or destructor never reaches
// the descendant's override, so FormCreate and FormDestroy run outside them. Create a form with
// forms::create<T>(...) (FormCreate of the most derived class runs once the object is complete) and
// destroy it with forms::destroy(), a FormPtr, deleteLater() or through the plug-in's application
// object; each of these runs FormDestroy of the most derived class before the destructors.

#include <QDialog>
#include <QPointer>
#include <memory>
#include <utility>

class QAction;
class QFrame;
class QMenu;
class QPrintDialog;
class QToolBar;
class QToolButton;

namespace ui { class DataGrid; class KeyPreview; }

namespace forms {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    QWidget *clientArea() const { return clientArea_; }
    // Speed button of the product's tool bars: flat, 65 x 26, navy bold caption under its glyph.
    static QToolButton *makeSpeedButton(QWidget *parent, const QString &name, const QString &caption,
                                        const QString &hint);
    // Adds a button (or divider) to ToolBar1 before the trailing separator panel.
    void addToolBarWidget(QWidget *w);

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Panel_Separator_1 = nullptr;

protected:
    // Sees every key pressed in the form before the focused control (after the popup-menu
    // shortcuts); true consumes the key.
    virtual bool previewKey(QWidget *focus, QKeyEvent *event);
    void showEvent(QShowEvent *event) override;
    bool centerOnScreen_ = true;

private:
    QWidget *clientArea_ = nullptr;
    ui::KeyPreview *keyPreview_ = nullptr;
    QAction *separatorAction_ = nullptr;
    bool shownOnce_ = false;
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    // Closes the form.
    virtual void B_SairClick(QObject *sender);
    // Clicks B_Sair: whatever handler B_Sair has runs (so rebinding B_Sair changes Esc too).
    virtual void Sair1Click(QObject *sender);
    // The Enter rule: Enter moves to the next control, except in a data grid (which moves to its
    // next column and still gets the key), a memo or another grid (which get it unchanged).
    virtual void FormKeyPress(QObject *sender, QChar &key);
    // Lets the window system process the messages pending at creation.
    virtual void FormCreate(QObject *sender);
    // Runs on every show but a spontaneous one (the window restored from minimised).
    virtual void FormShow(QObject *sender);
    virtual void FormDestroy(QObject *sender);

    // Run FormCreate / FormDestroy of the most derived class, each at most once (an exception goes
    // to the application's exception handler). A form shown without afterConstruction() having run
    // runs it first.
    Q_INVOKABLE void afterConstruction();
    Q_INVOKABLE void beforeDestruction();

protected:
    bool previewKey(QWidget *focus, QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool created_ = false;
    bool destroyed_ = false;
};

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *b_detalhe = nullptr;
    QToolButton *b_imprime = nullptr;
    QToolButton *b_grafico = nullptr;
    // The printer dialog, created on first use.
    QPrintDialog *PrintDialog1();

    // Clears the active control, so that the control with the focus finishes its edit (its exit
    // handler runs). Descendants call it first from their own handler.
    virtual void B_LocalizaClick(QObject *sender);
    // Re-sorts the grid's query by the clicked column (the title-click handler of a data grid).
    void CliqueTitulo(ui::DataGrid *grid, int column);

private:
    QPointer<QPrintDialog> printDialog_;
};

// Creates a form and runs its creation steps.
template <class T, class... Args> T *create(Args &&...args)
{
    T *form = new T(std::forward<Args>(args)...);
    form->afterConstruction();
    return form;
}

// Runs the form's destruction steps, then destroys it.
inline void destroy(TF_Single_Form5 *form)
{
    if (!form)
        return;
    form->beforeDestruction();
    delete form;
}

struct FormDeleter {
    void operator()(TF_Single_Form5 *form) const { destroy(form); }
};
template <class T> using FormPtr = std::unique_ptr<T, FormDeleter>;

template <class T, class... Args> FormPtr<T> makeForm(Args &&...args)
{
    return FormPtr<T>(create<T>(std::forward<Args>(args)...));
}

} // namespace forms
