/*
 * Measures and wraps report text, and answers simple queries about a page's items. FontMetrics
 * gives each combination of size, bold and italic a small id, which width and wrap take in place
 * of the font. A text's width is the plain sum of its characters' advances, without kerning, so
 * the widths of two pieces add up to the width of the whole. The wrapping relies on this when it
 * builds lines piece by piece.
 */
#include "report/fonts.h"
#include "report/displaylist.h"


namespace report {

FontMetrics &FontMetrics::instance()
{
    static FontMetrics fm;
    return fm;
}

FontMetrics::FontMetrics() : faces_(FontFaces::instance())
{
    for (int s = 0; s < FontFaces::kStyles; ++s)
        for (char32_t c = 0; c < 256; ++c)
            latin1_[static_cast<size_t>(s)][c] = faces_.glyph(s, c).advance;
    // Line heights come from the face that draws a regular x, which is a fallback face when the
    // main family is missing. One set serves all styles, so bold and italic text keeps the regular
    // line spacing.
    const GlyphRef &x = faces_.glyph(0, U'x');
    const FontFace &main = faces_.face(x.face == FontFaces::kNoFace ? 0 : x.face);
    vertical_[0] = main.ascent();
    vertical_[1] = main.descent();
    vertical_[2] = main.ascent() + main.descent() + main.lineGap();
}

quint8 FontMetrics::id(const FontSpec &f)
{
    const auto find = [&](size_t count) -> int {
        for (size_t i = 0; i < count; ++i)
            if (fonts_[i].requested.size == f.size && fonts_[i].requested.bold == f.bold && fonts_[i].requested.italic == f.italic)
                return static_cast<int>(i);
        return -1;
    };
    // Known fonts are found without the lock: entries below count_ are complete and no longer
    // change.
    if (const int i = find(count_.load(std::memory_order_acquire)); i >= 0)
        return static_cast<quint8>(i);
    std::lock_guard lock(adding_);
    const size_t n = count_.load(std::memory_order_relaxed);
    // Searched again under the lock, since another thread may have added the same font in the
    // meantime.
    if (const int i = find(n); i >= 0)
        return static_cast<quint8>(i);
    if (n >= 255)
        throw ReportError(QStringLiteral("Too many report fonts"));
    Entry &e = fonts_[n];
    e.requested = f;
    e.style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0);
    e.ascent = vertical_[0] * f.size;
    e.descent = vertical_[1] * f.size;
    e.lineSpacing = vertical_[2] * f.size;
    // Raised only after the entry is filled, so a reader never meets a half-written one.
    count_.store(n + 1, std::memory_order_release);
    return static_cast<quint8>(n);
}

double FontMetrics::ems(int style, const QString &text) const
{
    const std::array<float, 256> &latin1 = latin1_[static_cast<size_t>(style)];
    double w = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 256) {
            w += latin1[u];
            continue;
        }
        // Anything beyond Latin-1: code points (surrogate pairs) through the faces.
        w = 0;
        // Starts over from the first character, which is why w was cleared: in "ab€" the a and b
        // would otherwise count twice.
        forEachCodePoint(text, [&](char32_t cp) { w += cp < 256 ? latin1[cp] : faces_.glyph(style, cp).advance; });
        return w;
    }
    return w;
}

double FontMetrics::width(quint8 id, const QString &text) const
{
    const Entry &e = fonts_[id];
    return ems(e.style, text) * e.requested.size;
}

QStringList FontMetrics::wrap(quint8 id, const QString &text, double width) const
{
    QStringList out;
    QString norm = text;
    // The pair is replaced first; the other way round, \r\n would turn into two breaks and add an
    // empty line.
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = norm.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        QString line;
        double lineW = 0;
        int i = 0;
        const int n = para.size();
        bool any = false;
        while (i < n) {
            // Next word with the blanks before it.
            int j = i;
            while (j < n && para[j] == QLatin1Char(' '))
                ++j;
            int k = j;
            while (k < n && para[k] != QLatin1Char(' '))
                ++k;
            const QString blanks = para.mid(i, j - i);
            QString word = para.mid(j, k - j);
            const double bw = width > 0 ? this->width(id, blanks) : 0;
            double ww = this->width(id, word);
            // At a width of 50, a line of 30, a blank of 5 and a word of 20 come to 55, so the
            // line ends and the word starts the next one without the blank. The small tolerance
            // keeps rounding from wrapping a text that fits exactly.
            if (!line.isEmpty() && lineW + bw + ww > width + 1e-6) {
                out << line;
                any = true;
                line.clear();
                lineW = 0;
            } else if (!line.isEmpty()) {
                line += blanks;
                lineW += bw;
            }
            // A word longer than the line is split by characters.
            // A surrogate pair is never cut in two.
            auto charLength = [&word](qsizetype at) {
                return at + 1 < word.size() && word[at].isHighSurrogate() && word[at + 1].isLowSurrogate() ? 2 : 1;
            };
            while (ww > width && word.size() > charLength(0)) {
                // One character is taken even if it is wider than the line, so the word gets
                // shorter and the loop ends. At a width of 25, a word of seven characters of 10
                // each gives three pieces of two, and the last character starts a line that later
                // words can join.
                qsizetype cut = charLength(0);
                double cw = this->width(id, word.left(cut));
                while (cut < word.size()) {
                    const qsizetype step = charLength(cut);
                    const double next = this->width(id, word.mid(cut, step));
                    if (cw + next > width - lineW + 1e-6)
                        break;
                    cw += next;
                    cut += step;
                }
                if (!line.isEmpty() && lineW + cw > width + 1e-6) {
                    out << line;
                    line.clear();
                    lineW = 0;
                    continue;
                }
                out << line + word.left(cut);
                any = true;
                line.clear();
                lineW = 0;
                word = word.mid(cut);
                ww = this->width(id, word);
            }
            line += word;
            lineW += ww;
            i = k;
        }
        // An empty paragraph still gives one empty line, while a paragraph that has already put
        // out lines does not end with an extra one.
        if (!line.isEmpty() || !any)
            out << line;
    }
    // Trailing empty lines of a text ending in a line break do not print.
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    // At least one line is returned: an empty text gives a single empty line.
    return out;
}

QStringList Page::texts() const
{
    QStringList r;
    for (const Item &i : items)
        if (i.kind == Item::Kind::Text)
            r << i.text;
    return r;
}

std::vector<const Item *> Page::itemsOf(const QString &element) const
{
    // The pointers lead into the page's own items, so they hold only while that list is left
    // unchanged.
    std::vector<const Item *> r;
    for (const Item &i : items)
        if (i.element == element)
            r.push_back(&i);
    return r;
}

const Item *Page::firstOf(const QString &element) const
{
    for (const Item &i : items)
        if (i.element == element)
            return &i;
    return nullptr;
}

} // namespace report
