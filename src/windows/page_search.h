#pragma once
// Find in a previewed report: texts are searched page by page, in small steps that a window runs
// from a timer, so that a search through a thousand pages never freezes it and can be stopped.
// A hit is one text item of a page that contains the needle (without regard to case); the search moves forward or backward from the last hit or from the page
// shown, wraps around once and ends where it started.

#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace report { class ScreenPageSource; struct Page; }

namespace output {

// Items of a page whose text contains `text` (without regard to case), in drawing order.
std::vector<int> pageHits(const report::Page &page, const QString &text);
// The box of a text item, in points (from its baseline and font size).
QRectF itemBox(const report::Page &page, int item);

class PageSearch {
public:
    enum class Direction { Forward, Backward };
    enum class State { Idle, Running, Found, NotFound, Stopped };

    explicit PageSearch(report::ScreenPageSource &source);

    // Starts a search for `text` from page `fromPage` (the page shown). The same text again
    // continues from the last hit.
    void start(const QString &text, Direction direction, int fromPage);
    // Searches up to `pages` more pages; returns the state afterwards. Generation errors propagate
    // (the search is then stopped).
    State step(int pages);
    void stop();

    State state() const { return state_; }
    const QString &text() const { return text_; }
    // The hit (page and item) once Found.
    int hitPage() const { return hitPage_; }
    int hitItem() const { return hitItem_; }
    QRectF hitBox() const { return hitBox_; }
    // The page the search is looking at (progress).
    int currentPage() const { return page_; }
    int pagesSearched() const { return searched_; }

private:
    bool searchPage(int n, int afterItem, int beforeItem);

    report::ScreenPageSource &source_;
    QString text_;
    Direction dir_ = Direction::Forward;
    State state_ = State::Idle;
    int page_ = 0;          // next page to look at
    int startPage_ = 0;     // where the search began (it ends there after wrapping)
    int startItem_ = -1;    // item of the hit it began from (-1: none)
    bool wrapped_ = false;
    bool firstPage_ = true; // the page the search begins on is searched from after/before startItem_
    int hitPage_ = 0, hitItem_ = -1;
    QRectF hitBox_;
    int searched_ = 0;
};

} // namespace output
