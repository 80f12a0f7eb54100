/*
 * Shows one report page in a scrollable area and paints highlights over it. Layout starts from the
 * page size in points: scale() turns it into pixels per point, updateScrollBars() derives the
 * scroll ranges from that, and pageRect() places the page for painting. Whatever changes the
 * source, page, zoom or window size therefore has to refresh the ranges. drawPage() serves both
 * the widget and renderPage(), so images match the screen.
 */
#include "windows/page_viewer.h"

#include "report/output.h"
#include "report/screen.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace output {

double zoomScale(ZoomSetting setting, int percent, double pageWidthPt, double pageHeightPt, QSize viewport,
                 int margin, double screenDpi)
{
    if (pageWidthPt <= 0 || pageHeightPt <= 0)
        return screenDpi / 72.0;
    // Both fits keep at least one pixel, so a viewport smaller than its margins still gives a
    // positive scale. A 1000-pixel viewport with margins of 30 and a page 470 points wide gives
    // 940 / 470 = 2.
    const double fitWidth = std::max(1, viewport.width() - 2 * margin) / pageWidthPt;
    switch (setting) {
    case ZoomSetting::PageWidth:
        return fitWidth;
    case ZoomSetting::WholePage:
        return std::min(fitWidth, std::max(1, viewport.height() - 2 * margin) / pageHeightPt);
    case ZoomSetting::Percentage:
        break;
    }
    // At 96 dpi, 100 percent is 96 / 72 = 1.33 pixels per point and 50 percent is 0.67.
    // Percentages below 1 count as 1.
    return screenDpi / 72.0 * std::max(1, percent) / 100.0;
}

PageViewer::PageViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer1"));
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
}

void PageViewer::setSource(report::ScreenPageSource *source)
{
    // The source is not owned. Dropping the page and highlights here keeps content of the previous
    // source from being painted; null leaves a blank page.
    source_ = source;
    page_ = 0;
    current_.reset();
    clearHighlights();
    updateScrollBars();
    viewport()->update();
}

bool PageViewer::showPage(int n)
{
    if (!source_ || n < 1 || n > source_->pageCountSoFar())
        return false;
    std::shared_ptr<const report::Page> p = source_->page(n);
    if (!p)
        return false;
    // The signal is sent only when the number changes, so a caller that needs a reaction to
    // showing the same page again must trigger it itself.
    const bool changed = n != page_;
    page_ = n;
    current_ = std::move(p);
    updateScrollBars();
    viewport()->update();
    if (changed)
        emit pageChanged(n);
    return true;
}

void PageViewer::refresh()
{
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setZoom(ZoomSetting setting, int percent)
{
    zoom_ = setting;
    percent_ = percent;
    updateScrollBars();
    viewport()->update();
}

QSizeF PageViewer::pageSizePt() const
{
    if (source_) {
        const report::PageSetup &p = source_->report().page;
        return {p.width * report::kPtPerMm, p.height * report::kPtPerMm};
    }
    // A4 in points, so layout works before a source is set.
    return {595.0, 842.0};
}

double PageViewer::scale() const
{
    const QSizeF pt = pageSizePt();
    return zoomScale(zoom_, percent_, pt.width(), pt.height(), viewport()->size(), kMargin, logicalDpiY());
}

QRect PageViewer::pageRect() const
{
    const QSizeF pt = pageSizePt();
    const double s = scale();
    const int w = int(std::lround(pt.width() * s)), h = int(std::lround(pt.height() * s));
    const int contentW = w + 2 * kMargin;
    int x = kMargin - horizontalScrollBar()->value();
    // A page narrower than the viewport is centred: 800 pixels in 1000 start at x = 100. A wider
    // one starts at the margin less the scroll position.
    if (contentW < viewport()->width())
        x = (viewport()->width() - w) / 2;
    return {x, kMargin - verticalScrollBar()->value(), w, h};
}

void PageViewer::updateScrollBars()
{
    const QSizeF pt = pageSizePt();
    const double s = scale();
    const int contentW = int(std::lround(pt.width() * s)) + 2 * kMargin;
    const int contentH = int(std::lround(pt.height() * s)) + 2 * kMargin;
    // The range is the overflow alone: content of 1200 pixels in a viewport of 900 scrolls from 0
    // to 300, and content that fits gives 0.
    horizontalScrollBar()->setRange(0, std::max(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, contentH - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitting zooms depend on the viewport size, so the content size changes along with it.
    updateScrollBars();
}

void PageViewer::scrollLines(int dx, int dy)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx * kScrollStep);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy * kScrollStep);
}

void PageViewer::scrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void PageViewer::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool PageViewer::atTop() const
{
    return verticalScrollBar()->value() <= 0;
}

bool PageViewer::atBottom() const
{
    // The scroll position equals the range less the visible height.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void PageViewer::setHighlights(int page, const std::vector<QRectF> &boxes)
{
    highlightPage_ = page;
    highlights_ = boxes;
    // Scrolling happens only if the page is already shown, so showPage() has to come before this
    // call. Boxes for another page are kept and drawn once that page appears.
    if (!boxes.empty() && page == page_) {
        // Bring the first box into view, with some room above it.
        const double s = scale();
        const QRectF &b = boxes.front();
        const int top = kMargin + int(b.top() * s), bottom = kMargin + int(b.bottom() * s);
        QScrollBar *v = verticalScrollBar();
        // An already visible box does not move the view. Otherwise its top lands a third of the
        // way down.
        if (top < v->value() || bottom > v->value() + viewport()->height())
            v->setValue(top - viewport()->height() / 3);
        const int left = kMargin + int(b.left() * s), right = kMargin + int(b.right() * s);
        QScrollBar *hb = horizontalScrollBar();
        if (left < hb->value() || right > hb->value() + viewport()->width())
            hb->setValue(left - kMargin);
    }
    viewport()->update();
}

void PageViewer::clearHighlights()
{
    highlights_.clear();
    highlightPage_ = 0;
    viewport()->update();
}

namespace {

void drawPage(QPainter &p, const report::Page &page, double pixelsPerPoint, double deviceDpi,
              const std::vector<QRectF> &highlights)
{
    p.save();
    // paintPage scales points to the device's resolution; the zoom comes on top of that.
    p.scale(pixelsPerPoint * 72.0 / deviceDpi, pixelsPerPoint * 72.0 / deviceDpi);
    report::paintPage(page, p);
    // Undoes the correction for the device's resolution, leaving exactly pixelsPerPoint, so the
    // boxes can be filled in points. For 2 pixels per point at 96 dpi the first scale is 1.5, and
    // paintPage's own 96 / 72 brings it to 2.
    p.scale(deviceDpi / 72.0, deviceDpi / 72.0);
    for (const QRectF &r : highlights)
        p.fillRect(r, QColor(255, 214, 0, 110));
    p.restore();
}

} // namespace

void PageViewer::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const QRect r = pageRect();
    p.fillRect(r, palette().color(QPalette::Base));
    if (!current_)
        return;
    // Set before the translation because the rectangle is in viewport coordinates.
    p.setClipRect(r);
    p.translate(r.topLeft());
    // A named empty vector lets the choice below bind by reference instead of copying the
    // highlights at each paint.
    static const std::vector<QRectF> none;
    drawPage(p, *current_, scale(), logicalDpiY(), highlightPage_ == page_ ? highlights_ : none);
}

QImage PageViewer::renderPage(int n, double pixelsPerPoint)
{
    const QSizeF pt = pageSizePt();
    QImage img(QSize(int(std::lround(pt.width() * pixelsPerPoint)), int(std::lround(pt.height() * pixelsPerPoint))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    if (!source_)
        return img;
    std::shared_ptr<const report::Page> page = source_->page(n);
    // A page the source cannot give comes back as a blank white image of the normal size, not as a
    // null image.
    if (!page)
        return img;
    QPainter p(&img);
    drawPage(p, *page, pixelsPerPoint, img.logicalDpiY(), highlightPage_ == n ? highlights_ : std::vector<QRectF>{});
    return img;
}

} // namespace output
