#pragma once
// The report's page viewer: one page at a time on a grey background, 30 pixels of dead space
// around it, scrolled within the page, at a zoom setting (page width, whole page or a percentage).
// Pages come from a ScreenPageSource; the viewer only shows pages that exist (the window decides
// when to generate more). Search hits are drawn as highlights over their text.

#include "report/screen.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <vector>


namespace output {

enum class ZoomSetting { PageWidth, WholePage, Percentage };

// Pixels per point at a zoom: for the page-width and whole-page settings the factor that fits
// the page (in points) into the viewport less the margins; for a percentage, the screen's
// resolution times the percentage.
double zoomScale(ZoomSetting setting, int percent, double pageWidthPt, double pageHeightPt, QSize viewport,
                 int margin, double screenDpi);

class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMargin = 30;        // dead space around the page, pixels
    static constexpr int kScrollStep = 16;    // one scroll increment, pixels

    explicit PageViewer(QWidget *parent = nullptr);

    void setSource(report::ScreenPageSource *source);
    report::ScreenPageSource *source() const { return source_; }

    // The page shown (0 before any); showPage() moves to an existing page, false otherwise.
    int currentPage() const { return page_; }
    bool showPage(int n);
    // Shows the current page again (after its display list changed or was produced).
    void refresh();

    ZoomSetting zoomSetting() const { return zoom_; }
    int zoomPercent() const { return percent_; }
    void setZoom(ZoomSetting setting, int percent = 100);
    double scale() const;   // pixels per point at the current zoom

    // Scrolling within the page.
    void scrollLines(int dx, int dy);   // by scroll increments
    void scrollToTop();
    void scrollToBottom();
    bool atTop() const;
    bool atBottom() const;

    // Highlighted boxes on one page, in points; the view moves so the first is visible.
    void setHighlights(int page, const std::vector<QRectF> &boxes);
    void clearHighlights();
    const std::vector<QRectF> &highlights() const { return highlights_; }
    int highlightPage() const { return highlightPage_; }

    // Renders page n as the viewer draws it, at scale 1 point = 1 pixel * zoom (tests, screenshots).
    QImage renderPage(int n, double pixelsPerPoint);

signals:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollBars();
    QSizeF pageSizePt() const;
    QRect pageRect() const;   // in viewport coordinates

    QPointer<report::ScreenPageSource> source_;
    int page_ = 0;
    std::shared_ptr<const report::Page> current_;   // the display list shown
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    std::vector<QRectF> highlights_;
    int highlightPage_ = 0;
};

} // namespace output
