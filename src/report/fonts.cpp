#include "report/fonts.h"
#include "report/displaylist.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

namespace report {

namespace {
constexpr int kMeasurePx = 1000;
}

FontMetrics &FontMetrics::instance()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw ReportError(QStringLiteral("The report engine needs a QGuiApplication for its fonts"));
    static FontMetrics fm;
    return fm;
}

FontMetrics::FontMetrics()
{
    const QStringList families = QFontDatabase::families();
    family_ = families.contains(QStringLiteral("Liberation Sans")) ? QStringLiteral("Liberation Sans")
                                                                    : QStringLiteral("Arial");
    for (int s = 0; s < 4; ++s) {
        Style &st = styles_[static_cast<size_t>(s)];
        st.font = QFont(family_);
        st.font.setPixelSize(kMeasurePx);
        st.font.setBold(s & 1);
        st.font.setItalic(s & 2);
        st.font.setKerning(false);
        st.font.setHintingPreference(QFont::PreferNoHinting);
        st.font.setStyleStrategy(QFont::ForceOutline);
        st.unit = 1.0 / kMeasurePx;
        const QFontMetricsF m(st.font);
        for (int c = 0; c < 256; ++c)
            st.advance[static_cast<size_t>(c)] = static_cast<float>(m.horizontalAdvance(QChar(c)) * st.unit);
        if (s == 0) {
            vertical_[0] = m.ascent() * st.unit;
            vertical_[1] = m.descent() * st.unit;
            vertical_[2] = m.lineSpacing() * st.unit;
        }
    }
}

quint8 FontMetrics::id(const FontSpec &f)
{
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].requested.size == f.size && fonts_[i].requested.bold == f.bold && fonts_[i].requested.italic == f.italic)
            return static_cast<quint8>(i);
    if (fonts_.size() >= 255)
        throw ReportError(QStringLiteral("Too many report fonts"));
    Entry e;
    e.requested = f;
    e.style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0);
    e.ascent = vertical_[0] * f.size;
    e.descent = vertical_[1] * f.size;
    e.lineSpacing = vertical_[2] * f.size;
    fonts_.push_back(e);
    return static_cast<quint8>(fonts_.size() - 1);
}

double FontMetrics::charAdvance(int style, QChar c) const
{
    const Style &st = styles_[static_cast<size_t>(style)];
    if (c.unicode() < 256)
        return st.advance[c.unicode()];
    static QHash<quint32, double> cache;
    const quint32 key = (static_cast<quint32>(style) << 16) | c.unicode();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const double w = QFontMetricsF(st.font).horizontalAdvance(c) * st.unit;
    cache.insert(key, w);
    return w;
}

double FontMetrics::width(quint8 id, const QString &text) const
{
    const Entry &e = fonts_[id];
    const Style &st = styles_[static_cast<size_t>(e.style)];
    double w = 0;
    for (QChar c : text)
        w += c.unicode() < 256 ? st.advance[c.unicode()] : charAdvance(e.style, c);
    return w * e.requested.size;
}

QFont FontMetrics::qfont(quint8 id, double dpi) const
{
    const Entry &e = fonts_[id];
    QFont f(family_);
    f.setPointSizeF(e.requested.size * 72.0 / dpi);
    f.setBold(e.requested.bold);
    f.setItalic(e.requested.italic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QStringList FontMetrics::wrap(quint8 id, const QString &text, double width) const
{
    QStringList out;
    QString norm = text;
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
            while (ww > width && word.size() > 1) {
                int cut = 1;
                double cw = this->width(id, word.left(1));
                while (cut < word.size() && cw + this->width(id, word.mid(cut, 1)) <= width - lineW + 1e-6) {
                    cw += this->width(id, word.mid(cut, 1));
                    ++cut;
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
        if (!line.isEmpty() || !any)
            out << line;
    }
    // Trailing empty lines of a text ending in a line break do not print.
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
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
