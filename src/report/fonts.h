#pragma once
// Font metrics of report fonts. "Arial" is drawn and measured with Liberation Sans, its
// metric-compatible face, and characters it lacks with the fallback face (font_faces.h); widths are
// the faces' unhinted design advances without kerning. The PDF writer, the screen and the printer
// draw each glyph where these advances put it, so line breaks and alignment are the same on all.

#include "report/font_faces.h"
#include "report/model.h"
#include <QStringList>
#include <array>
#include <atomic>
#include <mutex>

namespace report {

class FontMetrics {
public:
    // ReportError when no report font is installed.
    static FontMetrics &instance();

    // Stable small id of a font (sizes and styles in use by reports are few).
    quint8 id(const FontSpec &f);
    const FontSpec &requested(quint8 id) const { return fonts_[id].requested; }
    // 0 regular, 1 bold, 2 italic, 3 bold italic.
    int style(quint8 id) const { return fonts_[id].style; }

    double width(quint8 id, const QString &text) const;   // points
    double ascent(quint8 id) const { return fonts_[id].ascent; }
    double descent(quint8 id) const { return fonts_[id].descent; }
    double lineSpacing(quint8 id) const { return fonts_[id].lineSpacing; }
    // Family actually used for drawing "Arial".
    const QString &family() const { return faces_.family(); }
    FontFaces &faces() const { return faces_; }

    // Word-wraps text to `width` points: breaks at blanks, honours line breaks, splits words
    // longer than a line.
    QStringList wrap(quint8 id, const QString &text, double width) const;

private:
    FontMetrics();
    struct Entry {
        FontSpec requested;
        int style = 0;
        double ascent = 0, descent = 0, lineSpacing = 0;
    };
    double ems(int style, const QString &text) const;

    FontFaces &faces_;
    std::array<std::array<float, 256>, FontFaces::kStyles> latin1_{};   // advances in ems
    std::array<double, 3> vertical_{};          // ascent, descent, line spacing per 1 pt
    // Entries never move once added: a writer thread reads those of the pages handed to it while
    // the layout adds more.
    std::array<Entry, 256> fonts_{};
    std::atomic<size_t> count_{0};
    std::mutex adding_;
};

} // namespace report
