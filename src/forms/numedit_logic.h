#pragma once
// The numeric edit control's logic, free of widgets: number <-> text and the key pipeline
// (FiltraTecla, TrocaSinal, SaltaDecimais, LimitaDecimais) over text, caret and selection.

#include <QChar>
#include <QString>

namespace forms::numedit {

inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kCopy = 3;    // Ctrl+C
inline constexpr char16_t kPaste = 22;  // Ctrl+V
inline constexpr char16_t kCut = 24;    // Ctrl+X

struct Options {
    int decimals = 2;
    QChar separator = QLatin1Char(',');       // decimal separator of the user locale
    QChar thousands = QLatin1Char('.');       // thousands separator of the user locale
};

// Text, caret and selection of the edit. The caret is the selection's start (selLength 0: none).
struct EditState {
    QString text;
    int selStart = 0;
    int selLength = 0;
    // The selection covers the whole text (also when the text is empty).
    bool wholeSelected() const { return selStart <= 0 && selLength >= text.length(); }
    bool operator==(const EditState &) const = default;
};

struct KeyOutcome {
    EditState state;     // after the edit received the key
    bool beep = false;   // the key was rejected
    QString copied;      // text for the clipboard (Ctrl+C, Ctrl+X with a selection); null when none
};

// Digits a typed number may have: a double holds every decimal of at most 15 significant digits
// exactly enough to write it back unchanged.
inline constexpr int kMaxDigits = 15;

// Fixed notation with exactly `decimals` places, rounded, no thousands separators, "-" for
// negatives; at most kMaxDigits significant digits, further places are zeros. Values of 10^15 and
// above are written in full (never in scientific notation, which would not read back).
QString formataValor(double value, int decimals, QChar separator);
// The value of a text: digits and the first separator count, everything else is skipped; a
// leading "-" makes it negative. Never fails.
double textoParaValor(const QString &text, QChar separator);
// The unfocused display: formataValor, with thousands separators when asked.
QString textoExibido(double value, int decimals, bool showSeparator, const Options &o);
// Whether a value passes the range check (both bounds 0: no check).
bool dentroDaFaixa(double value, double minValue, double maxValue);
// Text the control can hold: optional "-", digits, at most one separator with at most
// `decimals` digits after it (none when decimals is 0).
bool textoBemFormado(const QString &text, const Options &o);
// Whether a text's number is narrow enough to read back as typed: at most kMaxDigits digits before
// the separator and at most kMaxDigits significant digits in all.
bool cabeNaLargura(const QString &text, QChar separator);

// The steps of the pipeline. `key` is changed in place; the null character means swallowed.
void filtraTecla(EditState &s, QChar &key, bool &beep, const Options &o);
void trocaSinal(EditState &s, QChar &key, const Options &o);
void saltaDecimais(EditState &s, QChar &key, const Options &o);
void limitaDecimais(EditState &s, QChar &key, bool &beep, const Options &o);

// The whole pipeline for one typed character, including what the edit does with the key that
// survives (insert over the selection, Backspace, copy, cut, paste of `clipboard`). A key or paste
// that would leave a number wider than cabeNaLargura allows is refused with a beep.
KeyOutcome processKey(const EditState &state, QChar key, const Options &o, const QString &clipboard = {});

} // namespace forms::numedit
