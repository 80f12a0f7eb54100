#pragma once
// A generated page: drawing items in points (1/72 inch) from the top-left corner of the paper.

#include "report/model.h"
#include <QImage>
#include <QRgb>
#include <QString>
#include <vector>

namespace report {

constexpr double kPtPerMm = 72.0 / kMmPerInch;

struct Item {
    enum class Kind : quint8 { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    quint8 font = 0;         // Text: id in FontMetrics (fonts.h)
    int image = -1;          // Image: index in Page::images
    QRgb color = 0xff000000;
    // Text: x = left end of the text, y = baseline, w = advance width, h = font size.
    // Line: from (x, y) to (x + w, y + h), lineWidth thick.
    // Rect, Image: the box.
    float x = 0, y = 0, w = 0, h = 0;
    float lineWidth = 0;
    // Text: the element's box when the text reaches outside it; what lies outside is not drawn.
    bool clipped = false;
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    QString text;
    QString element;         // name of the element that produced it (tests, hit testing)

    void moveBy(float dx, float dy)
    {
        x += dx;
        y += dy;
        clipX += dx;
        clipY += dy;
    }
};

struct Page {
    int number = 0;                 // 1-based
    double width = 0, height = 0;   // points
    std::vector<Item> items;
    std::vector<QImage> images;

    // Texts in drawing order (tests).
    QStringList texts() const;
    // Items produced by one element, in order.
    std::vector<const Item *> itemsOf(const QString &element) const;
    const Item *firstOf(const QString &element) const;
};

} // namespace report
