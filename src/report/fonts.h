#pragma once
// Font metrics of report fonts. "Arial" is drawn and measured with Liberation Sans, its
// metric-compatible face; widths are the unhinted design advances without kerning, so the PDF's
// standard Helvetica (the same widths) and QPainter output agree. Needs a QGuiApplication.

#include "report/model.h"
#include <QFont>
#include <array>
#include <vector>

namespace report {

class FontMetrics {
public:
    static FontMetrics &instance();

    // Stable small id of a font (sizes and styles in use by reports are few).
    quint8 id(const FontSpec &f);
    const FontSpec &requested(quint8 id) const { return fonts_[id].requested; }

    double width(quint8 id, const QString &text) const;   // points
    double ascent(quint8 id) const { return fonts_[id].ascent; }
    double descent(quint8 id) const { return fonts_[id].descent; }
    double lineSpacing(quint8 id) const { return fonts_[id].lineSpacing; }
    // Family actually used for drawing "Arial".
    const QString &family() const { return family_; }
    // A font for QPainter output at `pointSize` on a device of `dpi` drawn with a world transform of
    // dpi/72 (points to device units).
    QFont qfont(quint8 id, double dpi) const;

    // Word-wraps text to `width` points: breaks at blanks, honours line breaks, splits words
    // longer than a line.
    QStringList wrap(quint8 id, const QString &text, double width) const;

private:
    FontMetrics();
    struct Style {
        std::array<float, 256> advance{};     // per 1 pt of size, Latin-1 range
        QFont font;                            // measuring font (large pixel size)
        double unit = 1.0;                     // 1 / pixel size of the measuring font
    };
    struct Entry {
        FontSpec requested;
        int style = 0;
        double ascent = 0, descent = 0, lineSpacing = 0;
    };
    double charAdvance(int style, QChar c) const;

    QString family_;
    std::array<Style, 4> styles_;               // regular, bold, italic, bold italic
    std::array<double, 3> vertical_{};          // ascent, descent, line spacing per 1 pt
    std::vector<Entry> fonts_;
};

} // namespace report
