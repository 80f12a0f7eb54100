/*
 * Turns numbers into edit text and back, and works out what one typed character does to an edit's
 * text, caret and selection. processKey copies the state and runs four steps on it in a fixed
 * order, which may alter the state, replace the key or swallow it by making it null; a key that
 * survives is then applied. Nothing is kept between calls. Formatting and the width check share
 * one digit limit, so that a typed number can be written back unchanged.
 */
#include "forms/numedit_logic.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace forms::numedit {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isControlKey(QChar k)
{
    return k == QChar(kBackspace) || k == QChar(kCopy) || k == QChar(kPaste) || k == QChar(kCut);
}

void reject(QChar &key, bool &beep)
{
    key = QChar();
    beep = true;
}

QString selectedText(const EditState &s)
{
    return s.text.mid(s.selStart, s.selLength);
}

void replaceSelection(EditState &s, const QString &with)
{
    s.text = s.text.left(s.selStart) + with + s.text.mid(s.selStart + s.selLength);
    s.selStart += with.length();
    s.selLength = 0;
}

// Pasted text: digits, separators, blanks and a leading minus of the result are accepted;
// thousands separators and blanks are dropped; more decimals than allowed refuse the paste.
bool paste(EditState &s, const QString &clipboard, const Options &o)
{
    const QString clip = clipboard.trimmed();
    if (clip.isEmpty())
        return true;
    // The check runs over the whole text as it would be after the paste, so a separator or minus
    // already there counts too. With "," as separator, "1.234,5" pasted after "12" gives
    // "121234,5". s is written only at the end, so a refusal leaves it as it was.
    const QString candidate = s.text.left(s.selStart) + clip + s.text.mid(s.selStart + s.selLength);
    const int pastedEnd = s.selStart + clip.length();
    QString out;
    int caret = 0;
    bool separatorSeen = false;
    int decimals = 0;
    for (int i = 0; i < candidate.size(); ++i) {
        const QChar c = candidate.at(i);
        bool keep = false;
        if (c == QLatin1Char('-')) {
            if (i != 0)
                return false;
            keep = true;
        } else if (isDigit(c)) {
            keep = true;
            if (separatorSeen)
                ++decimals;
        } else if (c == o.separator && !separatorSeen) {
            keep = true;
            separatorSeen = true;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == o.thousands || c.isSpace()) {
            keep = false;
        } else {
            return false;
        }
        if (keep) {
            out.append(c);
            // The caret ends behind the last kept character of the pasted part or of the text
            // before it, so dropped characters do not push it too far right.
            if (i < pastedEnd)
                caret = out.length();
        }
    }
    if ((separatorSeen && o.decimals == 0) || decimals > o.decimals)
        return false;
    s.text = out;
    s.selStart = caret;
    s.selLength = 0;
    return true;
}

} // namespace

QString formataValor(double value, int decimals, QChar separator)
{
    if (std::isnan(value))
        value = 0;
    if (std::isinf(value))
        value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    decimals = std::clamp(decimals, 0, 255);
    const double magnitude = std::fabs(value);
    // kMaxDigits significant digits at most: further places are zeros. Whole numbers beyond them
    // are written with every digit the double holds, so that they read back as the same value.
    int places = decimals;
    if (magnitude >= 1e-300) {
        // The exponent of the value rounded to kMaxDigits digits (log10 rounds 99999999999999.9 up).
        const QString e = QString::number(magnitude, 'e', kMaxDigits - 1);
        const int exponent = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt();
        // 1234567.891 has exponent 6, so at most 8 places are real; with 10 decimals asked, the
        // last two are added below as zeros.
        places = std::min(decimals, std::max(0, kMaxDigits - 1 - exponent));
    }
    QString s = QString::number(value, 'f', places);
    if (places < decimals)
        s += (places == 0 ? QStringLiteral(".") : QString()) + QString(decimals - places, QLatin1Char('0'));
    // -0.001 at two places gives "-0.00"; the sign goes when no digit but zero is left.
    bool allZero = true;
    for (QChar c : s)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            allZero = false;
    if (allZero && s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    s.replace(QLatin1Char('.'), separator);
    return s;
}

double textoParaValor(const QString &text, QChar separator)
{
    // The starting zero lets an empty text read as 0 and ",5" as 0.5. With "," as separator the
    // dot of "1.234,5" is skipped, giving 1234.5.
    QString acc = QStringLiteral("0");
    bool separatorSeen = false;
    for (QChar c : text) {
        if (isDigit(c)) {
            acc.append(c);
        } else if (c == separator && !separatorSeen) {
            acc.append(QLatin1Char('.'));
            separatorSeen = true;
        }
    }
    bool ok = false;
    double v = QLocale::c().toDouble(acc.endsWith(QLatin1Char('.')) ? acc + QLatin1Char('0') : acc, &ok);
    if (!ok || !std::isfinite(v))
        v = std::numeric_limits<double>::max();
    if (acc != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

QString textoExibido(double value, int decimals, bool showSeparator, const Options &o)
{
    QString s = formataValor(value, decimals, o.separator);
    if (!showSeparator || s.contains(QLatin1Char('E')))
        return s;
    const int sign = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    int end = s.indexOf(o.separator);
    if (end < 0)
        end = s.length();
    // Goes from right to left, so an insertion does not move the places still to come. Stopping at
    // sign keeps "-123456" from becoming "-.123.456".
    for (int i = end - 3; i > sign; i -= 3)
        s.insert(i, o.thousands);
    return s;
}

bool dentroDaFaixa(double value, double minValue, double maxValue)
{
    // A single zero bound is still enforced: 0 to 100 refuses -1.
    if (minValue == 0 && maxValue == 0)
        return true;
    return minValue <= value && value <= maxValue;
}

bool textoBemFormado(const QString &text, const Options &o)
{
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int decimals = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == o.separator && decimals < 0 && o.decimals > 0)
            decimals = 0;
        else if (!isDigit(c))
            return false;
        else if (decimals >= 0 && ++decimals > o.decimals)
            return false;
    }
    return true;
}

bool cabeNaLargura(const QString &text, QChar separator)
{
    int whole = 0;          // digits before the separator, leading zeros left out
    int significant = 0;    // from the first non-zero digit to the last one
    int pendingZeros = 0;   // zeros after the last non-zero digit
    bool separatorSeen = false;
    for (QChar c : text) {
        if (c == separator) {
            separatorSeen = true;
            continue;
        }
        if (!isDigit(c))
            continue;
        const bool zero = c == QLatin1Char('0');
        if (!separatorSeen && (whole > 0 || !zero))
            ++whole;
        if (zero) {
            if (significant > 0)
                ++pendingZeros;
        } else {
            // Zeros count only once a later non-zero digit encloses them: "1005" has 4 significant
            // digits, and so has "12,3400".
            significant += pendingZeros + 1;
            pendingZeros = 0;
        }
    }
    // The first test is needed for round numbers: 1 followed by 15 zeros has one significant digit
    // but 16 whole ones.
    return whole <= kMaxDigits && significant <= kMaxDigits;
}

void filtraTecla(EditState &s, QChar &key, bool &beep, const Options &o)
{
    // Either key types the locale's separator. This comes first because the tests below and
    // saltaDecimais compare with o.separator.
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = o.separator;
    if (!isDigit(key) && key != QLatin1Char('-') && key != o.separator && !isControlKey(key)) {
        reject(key, beep);
        return;
    }
    // Nothing may be typed in front of the minus sign.
    if (s.text.startsWith(QLatin1Char('-')) && s.selStart == 0 && s.selLength == 0 && key != QLatin1Char('-')) {
        reject(key, beep);
        return;
    }
    if (key == o.separator && o.decimals == 0)
        reject(key, beep);
}

void trocaSinal(EditState &s, QChar &key, const Options &o)
{
    // With everything selected, or an empty text, the minus stays an ordinary character that
    // replaces the text and so starts a negative number.
    if (s.wholeSelected())
        return;
    const int caret = s.selStart;
    const int before = s.text.length();
    const double v = textoParaValor(s.text, o.separator);
    if (v > 0)
        s.text.prepend(QLatin1Char('-'));
    else if (v < 0)
        s.text.remove(0, 1);
    // The caret keeps its place among the digits: "12" with the caret at 2 becomes "-12" with it
    // at 3. A zero value keeps its text, and the key is swallowed all the same.
    s.selStart = std::clamp(caret + int(s.text.length()) - before, 0, int(s.text.length()));
    s.selLength = 0;
    key = QChar();
}

void saltaDecimais(EditState &s, QChar &key, const Options &o)
{
    if (s.wholeSelected())
        return;
    const int pos = s.text.indexOf(o.separator);
    if (pos >= 0) {
        s.selStart = pos + 1;
        s.selLength = 0;
        key = QChar();
        return;
    }
    if (s.selStart + o.decimals < s.text.length()) {
        // The separator never goes in front of the minus sign.
        if (s.selStart == 0 && s.text.startsWith(QLatin1Char('-')))
            s.selStart = 1;
        // Cuts the tail so that the separator, inserted later by processKey, has at most
        // o.decimals digits behind it: "123456" with the caret at 2 and two decimals becomes
        // "1234", then "12,34".
        s.text.truncate(s.selStart + o.decimals);
        s.selLength = 0;
    }
}

void limitaDecimais(EditState &s, QChar &key, bool &beep, const Options &o)
{
    const int pos = s.text.indexOf(o.separator);
    // Acts only with the caret behind the separator, no selection and a full decimal part. In
    // "1,23" with the caret at 2, typing 9 first cuts the text to "1,2" and then gives "1,92"; at
    // the end of the text every key but Backspace is refused.
    if (pos < 0 || s.selStart <= pos || s.selLength != 0 || s.text.length() - pos - 1 < o.decimals)
        return;
    if (s.selStart < s.text.length()) {
        // Typing inside a full decimal part pushes its last digit out; Backspace and the
        // clipboard keys make no room and push nothing.
        if (!isControlKey(key))
            s.text.chop(1);
    } else if (key != QChar(kBackspace)) {
        reject(key, beep);
    }
}

KeyOutcome processKey(const EditState &state, QChar key, const Options &o, const QString &clipboard)
{
    KeyOutcome out;
    EditState s = state;
    s.selStart = std::clamp(s.selStart, 0, int(s.text.length()));
    s.selLength = std::clamp(s.selLength, 0, int(s.text.length()) - s.selStart);
    const EditState before = s;
    bool beep = false;
    if (!key.isNull())
        filtraTecla(s, key, beep, o);
    // The sign must come before limitaDecimais, which would refuse a minus typed at the end of
    // "1,23".
    if (key == QLatin1Char('-'))
        trocaSinal(s, key, o);
    if (!key.isNull() && key == o.separator)
        saltaDecimais(s, key, o);
    if (!key.isNull())
        limitaDecimais(s, key, beep, o);

    const char16_t k = key.unicode();
    if (key.isNull()) {
        // swallowed
    } else if (k == kBackspace) {
        if (s.selLength > 0) {
            replaceSelection(s, {});
        } else if (s.selStart > 0) {
            s.text.remove(s.selStart - 1, 1);
            --s.selStart;
        }
    } else if (k == kCopy) {
        if (s.selLength > 0)
            out.copied = selectedText(s);
    } else if (k == kCut) {
        if (s.selLength > 0) {
            out.copied = selectedText(s);
            replaceSelection(s, {});
        }
    } else if (k == kPaste) {
        EditState pasted = s;
        if (paste(pasted, clipboard, o))
            s = pasted;
        else
            beep = true;
    } else {
        replaceSelection(s, QString(key));
    }
    // A number the edit could not write back as typed is never held.
    if (s.text != before.text && !cabeNaLargura(s.text, o.separator)) {
        // Undoes the whole key, including digits cut by the steps, and clears copied so that a
        // refused cut hands no text to the clipboard. A text that is already too wide can still be
        // copied, as copying does not change it.
        s = before;
        out.copied = QString();
        beep = true;
    }
    out.state = s;
    out.beep = beep;
    return out;
}

} // namespace forms::numedit
