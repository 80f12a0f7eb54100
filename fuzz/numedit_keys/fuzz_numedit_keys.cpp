// The numeric edit's key pipeline under arbitrary sequences of keys, pastes and selections: the
// edit only ever holds a well-formed number, and the text always reads as the value it shows,
// which focusing writes back digit for digit.
//
// Input: byte 0 picks the decimals (0..8) and the locale, byte 1 the starting value; then
// operations: 'k' key, 'p' paste (length byte, text), 's' selection (start, length bytes),
// anything else a key.

#include "forms/numedit_logic.h"
#include "fuzz_common.h"

#include <cmath>

using namespace forms::numedit;

namespace {

// The digits a text stands for, as focusing writes them: no leading zeros in the integer part,
// exactly `decimals` places, no sign on zero.
QString canonical(const QString &text, const Options &o)
{
    QString whole, frac;
    bool sep = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            (sep ? frac : whole).append(c);
        else if (c == o.separator && !sep)
            sep = true;
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    frac = frac.leftJustified(o.decimals, QLatin1Char('0'), true);
    QString out = whole;
    if (o.decimals > 0)
        out += o.separator + frac;
    bool zero = true;
    for (QChar c : out)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            zero = false;
    if (!zero && text.startsWith(QLatin1Char('-')))
        out.prepend(QLatin1Char('-'));
    return out;
}

void checkState(const EditState &s, const Options &o)
{
    fuzz::check(textoBemFormado(s.text, o), "the edit holds a malformed number", s.text);
    fuzz::check(s.selStart >= 0 && s.selLength >= 0 && s.selStart + s.selLength <= s.text.size(),
                "selection outside the text", s.text);
    const double v = textoParaValor(s.text, o.separator);
    const QString shown = formataValor(v, o.decimals, o.separator);
    fuzz::check(textoParaValor(shown, o.separator) == v, "the shown text reads as another value",
                s.text + QLatin1String(" -> ") + shown);
    fuzz::check(canonical(s.text, o) == shown, "focusing changes the digits", s.text + QLatin1String(" -> ") + shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1024)
        return 0;
    Options o;
    o.decimals = data[0] % 9;
    if (data[0] & 0x80) {
        o.separator = QLatin1Char('.');
        o.thousands = QLatin1Char(',');
    }
    static const double starts[] = {0, 1, -1, 12.5, -3, 1234567.891, 999999999999999, 1e15, 1e18, 1.5e300,
                                    0.1, 123456789012345, -0.001};
    EditState s;
    s.text = formataValor(starts[data[1] % (sizeof starts / sizeof *starts)], o.decimals, o.separator);
    s.selStart = 0;
    s.selLength = int(s.text.size());
    checkState(s, o);

    static const char16_t keys[] = {u'0', u'1', u'5', u'9', u'-', u',', u'.', kBackspace, kCopy, kPaste, kCut,
                                    u'a', u' ', u'+', u'e'};
    QString clipboard;
    size_t i = 2;
    while (i < size) {
        const uint8_t op = data[i++];
        if (op == 'p' && i < size) {
            const size_t want = data[i++];
            const size_t len = std::min(want, size - i);
            clipboard = QString::fromUtf8(reinterpret_cast<const char *>(data + i), int(len));
            i += len;
            const KeyOutcome out = processKey(s, QChar(kPaste), o, clipboard);
            s = out.state;
        } else if (op == 's' && i + 1 < size) {
            const int n = int(s.text.size()) + 1;
            s.selStart = data[i] % n;
            s.selLength = data[i + 1] % (n - s.selStart);
            i += 2;
        } else {
            const QChar key = op == 'k' && i < size ? QChar(char16_t(data[i++])) : QChar(keys[op % (sizeof keys / sizeof *keys)]);
            const KeyOutcome out = processKey(s, key, o, clipboard);
            if (!out.copied.isNull())
                clipboard = out.copied;
            s = out.state;
        }
        checkState(s, o);
    }
    return 0;
}
