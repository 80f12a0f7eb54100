/*
 * Finds a text in a report page by page and remembers where the last hit was. start() only records
 * the starting point and sets the state to Running; the work is done by repeated step() calls,
 * which choose the next page and hand it to searchPage(). That method takes the matches from
 * pageHits(), keeps those inside an open range of item indexes and stores the hit with its
 * itemBox(). The page source is held by reference, so it must outlive the search.
 */
#include "windows/page_search.h"

#include "report/screen.h"

#include <limits>

namespace output {

std::vector<int> pageHits(const report::Page &page, const QString &text)
{
    std::vector<int> out;
    if (text.isEmpty())
        return out;
    for (size_t i = 0; i < page.items.size(); ++i) {
        const report::Item &it = page.items[i];
        if (it.kind == report::Item::Kind::Text && it.text.contains(text, Qt::CaseInsensitive))
            out.push_back(static_cast<int>(i));
    }
    return out;
}

// An item 10 high with its baseline at y = 100 gives a box from 90.8 to 102.6, one unit wider on
// each side. An index outside the page gives an empty box.
QRectF itemBox(const report::Page &page, int item)
{
    if (item < 0 || item >= static_cast<int>(page.items.size()))
        return {};
    const report::Item &it = page.items[static_cast<size_t>(item)];
    // Text items hold the baseline and the font size: the box spans the ascent and the descent.
    return {it.x - 1.0, it.y - it.h * 0.92, it.w + 2.0, it.h * 1.18};
}

PageSearch::PageSearch(report::ScreenPageSource &source) : source_(source) {}

void PageSearch::start(const QString &text, Direction direction, int fromPage)
{
    // Compared before text_ is overwritten. The search continues from the hit only if the caller
    // still shows the hit's page; from another page it begins afresh there.
    const bool again = text.compare(text_, Qt::CaseInsensitive) == 0 && state_ == State::Found
        && hitPage_ == fromPage;
    text_ = text;
    dir_ = direction;
    searched_ = 0;
    wrapped_ = false;
    firstPage_ = true;
    if (text.isEmpty()) {
        state_ = State::NotFound;
        return;
    }
    startPage_ = again ? hitPage_ : std::max(1, fromPage);
    startItem_ = again ? hitItem_ : -1;
    page_ = startPage_;
    state_ = State::Running;
}

void PageSearch::stop()
{
    if (state_ == State::Running)
        state_ = State::Stopped;
}

bool PageSearch::searchPage(int n, int afterItem, int beforeItem)
{
    // A page already produced whose texts lack the needle is not produced again.
    if (!source_.pageMayContain(n, text_)) {
        // Skipped pages count as searched too, so the progress figure keeps moving.
        ++searched_;
        return false;
    }
    std::shared_ptr<const report::Page> p = source_.page(n);
    if (!p)
        return false;
    ++searched_;
    const std::vector<int> hits = pageHits(*p, text_);
    int found = -1;
    if (dir_ == Direction::Forward) {
        // Both bounds are exclusive, so -1 and the largest int leave the page unrestricted.
        for (int h : hits)
            if (h > afterItem && h < beforeItem) {
                found = h;
                break;
            }
    } else {
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (*it > afterItem && *it < beforeItem) {
                found = *it;
                break;
            }
    }
    if (found < 0)
        return false;
    state_ = State::Found;
    hitPage_ = n;
    hitItem_ = found;
    hitBox_ = itemBox(*p, found);
    return true;
}

PageSearch::State PageSearch::step(int pages)
{
    constexpr int kAll = std::numeric_limits<int>::max();
    try {
        for (int k = 0; k < pages && state_ == State::Running; ++k) {
            // Back where it began, after wrapping: only the part of that page not searched yet.
            if (wrapped_ && page_ == startPage_) {
                // Assumed first; a hit below turns it back to Found. With no starting item the
                // whole page was covered at the beginning and nothing is left.
                state_ = State::NotFound;
                if (startItem_ >= 0) {
                    // The starting item itself is included: from item 4, forward looks at items 0
                    // to 4 and backward at 4 and up, so a sole match is found again.
                    const bool hit = dir_ == Direction::Forward ? searchPage(page_, -1, startItem_ + 1)
                                                                : searchPage(page_, startItem_ - 1, kAll);
                    if (hit)
                        state_ = State::Found;
                }
                break;
            }
            // A page produced already exists; one beyond is produced to know (forward only).
            const bool exists = page_ >= 1
                && (page_ <= source_.pageCountSoFar() || (!source_.complete() && source_.page(page_)));
            if (!exists) {
                // Past either end: wrap around once.
                if (wrapped_) {
                    state_ = State::NotFound;
                    break;
                }
                // Wrapping uses up one of the steps the caller allowed.
                wrapped_ = true;
                page_ = dir_ == Direction::Forward ? 1 : source_.pageCountSoFar();
                continue;
            }
            int after = -1, before = kAll;
            if (firstPage_ && startItem_ >= 0) {
                if (dir_ == Direction::Forward)
                    after = startItem_;
                else
                    before = startItem_;
            }
            firstPage_ = false;
            if (searchPage(page_, after, before))
                break;
            page_ += dir_ == Direction::Forward ? 1 : -1;
        }
    } catch (...) {
        state_ = State::Stopped;
        throw;
    }
    return state_;
}

} // namespace output
