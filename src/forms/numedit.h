#pragma once
// TNumEdit: single-line edit for numbers. Focused, it shows the plain number and lets only a
// well-formed number be typed; unfocused, it paints the number itself (optionally with thousands
// separators) aligned as configured; on leaving it can refuse values outside a range.
// Separators are those of db::FormatSettings::current() (the user locale).

#include "forms/numedit_logic.h"

#include <QLineEdit>
#include <functional>

namespace forms {

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    Qt::Alignment Alignment() const { return FAlignment; }
    // Left, right or centred (horizontal part only); select all when focused.
    void setAlignment(Qt::Alignment a);
    int Decimals() const { return FDecimals; }
    // 0..255; rewrites the text with the current value.
    void setDecimals(int d);
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool on);
    // Read from the text (0 when the text equals the component name); written as FormataValor.
    double Value() const;
    void setValue(double v);

    // The text painted while unfocused.
    QString textoExibido() const;
    // Whether the current value passes the range check.
    bool ValidaFaixa() const;

    // Handlers (run under the event guard). OnKeyPress sees each typed character first and may
    // change it (a null character swallows the key). OnExit does not run when the range check fails.
    std::function<void(TNumEdit *sender, QChar &key)> OnKeyPress;
    std::function<void(TNumEdit *sender)> OnEnter;
    std::function<void(TNumEdit *sender)> OnExit;
    std::function<void(TNumEdit *sender)> OnOutOfRange;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    numedit::Options options() const;
    QString FormataValor(double v) const;
    double TextoParaValor(const QString &text) const;
    bool handleKey(QKeyEvent *e);   // false: left to the line edit
    void applyKey(QChar key);       // the pipeline for one character, applied to the edit
    bool fits(const QString &text) const;

    Qt::Alignment FAlignment = Qt::AlignRight;
    int FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;
    bool refocusing_ = false;
    bool selectOnPress_ = false;
    // A focus-in was received since the last focus-out. Taking the focus back from inside a
    // focus-out sends a focus-out to the control that was about to get the focus without a
    // focus-in first: that one was never entered and is neither checked nor exited.
    bool entered_ = false;
    // The enter steps ran and no real focus change has taken the control out since: a window
    // deactivated and activated again gives the focus back without entering anew.
    bool inside_ = false;
};

// X of text of width `textWidth` drawn in [left, right] with margin `margin`, by alignment.
int numEditTextX(Qt::Alignment alignment, int left, int right, int textWidth, int margin);

} // namespace forms
