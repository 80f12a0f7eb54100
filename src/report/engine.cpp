// Page assembly: the page header, as many pending bands (and sub-report bands) as fit above the
// page footer, then the page footer.
#include "report/engine.h"
#include "report/engine_p.h"
#include "report/fonts.h"
#include "report/pipeline.h"

#include <algorithm>
#include <limits>

namespace report {

Generator::Generator(Report &report) : generation_(std::make_unique<Generation>(report)) {}
Generator::~Generator() = default;

void Generator::begin() { generation_->begin(); }
bool Generator::done() const { return generation_->done(); }
Page Generator::nextPage() { return generation_->nextPage(); }
int Generator::pagesProduced() const { return generation_->state.pageNo; }
double Generator::printDateTime() const { return generation_->printTime; }

void Generator::setPrintDateTime(double days)
{
    generation_->printTime = days;
    generation_->fixedTime = true;
}

Generator::Checkpoint Generator::checkpoint() const
{
    return Checkpoint{std::make_shared<GenerationState>(generation_->state)};
}

void Generator::restore(const Checkpoint &cp)
{
    generation_->restore(*cp.state);
}

void PageFill::put(double top)
{
    for (Item &it : band) {
        it.moveBy(static_cast<float>(left), static_cast<float>(top));
        page.items.push_back(std::move(it));
    }
    band.clear();
}

Page Generation::nextPage()
{
    if (!begun)
        throw ReportError(QStringLiteral("The report has not been started"));
    if (done())
        throw ReportError(QStringLiteral("The report has no more pages"));
    GenerationState &s = state;
    RowSourceScope rows(report, this);
    ++s.pageNo;
    bandItems_.clear();
    PageFill fill(bandItems_);
    Page &page = fill.page;
    // Past the last row, page bands show the last row read as well.
    const RowShown pageRow = s.hasLastRow && pipelineOf(report).eof() ? RowShown::LastRead : RowShown::Current;
    page.number = s.pageNo;
    const PageSetup &ps = report.page;
    page.width = ps.width * kPtPerMm;
    page.height = ps.height * kPtPerMm;
    fill.left = ps.marginLeft * kPtPerMm;
    const bool footer = report.pageFooter && report.pageFooter->visible;
    fill.footerTop = (ps.height - ps.marginBottom - (footer ? report.pageFooter->height : 0)) * kPtPerMm;
    fill.y = ps.marginTop * kPtPerMm;
    page.items.reserve(lastItemCount_ + lastItemCount_ / 4);

    if (report.pageHeader) {
        Band &b = *report.pageHeader;
        runHandler(b.beforePrint, report, &b, nullptr, pageRow);
        if (b.visible) {
            const double h = layoutBand(report, b, pageRow, fill.band, page);
            fill.put(fill.y);
            fill.y += h;
        }
        if (fill.y > fill.footerTop + kFitTolerance)
            throw ReportError(QStringLiteral("The page header of report %1 is taller than the page").arg(report.name));
    }
    if (s.inSubReport)
        SubReportRun(*this, s.sub).newPage();
    placeBands(fill);
    if (footer)
        placePageFooter(fill);
    lastItemCount_ = page.items.size();
    return std::move(fill.page);
}

namespace {

struct Extent {
    double top, bottom;
};

// How far an item reaches up and down (text: its line box; lines: their stroke).
Extent extentOf(const Item &it, const FontMetrics &fm)
{
    switch (it.kind) {
    case Item::Kind::Text:
        return {it.y - fm.ascent(it.font), it.y + fm.descent(it.font)};
    case Item::Kind::Line: {
        const double half = it.lineWidth / 2.0;
        return {std::min(it.y, it.y + it.h) - half, std::max(it.y, it.y + it.h) + half};
    }
    case Item::Kind::Rect:
    case Item::Kind::Image:
        break;
    }
    return {it.y, it.y + it.h};
}

constexpr double kNothingLeft = std::numeric_limits<double>::infinity();

} // namespace

// Pending bands, and the sub-report one of them starts, until the page is full or the report ends.
void Generation::placeBands(PageFill &fill)
{
    GenerationState &s = state;
    for (;;) {
        if (s.inSubReport && !SubReportRun(*this, s.sub).fill(fill))
            return;
        if (s.pending.empty() && !queueNextRow())
            return;
        const PendingStep step = s.pending.front();
        if (step.action == PendingStep::Action::AddRowToSums) {
            addRowToSums(report);
            s.pending.pop_front();
            continue;
        }
        if (step.action == PendingStep::Action::ResetSums) {
            resetSums(report, step.firstResetLevel);
            s.pending.pop_front();
            continue;
        }
        Band &b = *step.band;
        runHandler(b.beforePrint, report, &b, step.group, step.row);
        if (!b.visible || (b.height <= 0 && b.elements.empty())) {
            s.pending.pop_front();
            continue;
        }
        if (b.newPage && fill.placedAny && step.continueFrom == 0)
            return;   // the rest of this page stays empty; the band opens the next one
        fill.band.clear();
        subReportFound = nullptr;
        double h = layoutBand(report, b, step.row, fill.band, fill.page);
        if (step.continueFrom > 0)
            h = dropPrinted(fill.band, step.continueFrom, h);
        const double room = fill.footerTop - fill.y;
        bool whole = h <= room + kFitTolerance;
        if (whole && fill.placedAny && step.group)
            whole = h + heightKeptWithGroupHeader(step) <= room + kFitTolerance;
        if (!whole) {
            // On the next page when only what is kept with it does not fit, or when not even its
            // design height fits here; else what fits here, the rest on the next pages.
            const bool nextPage = fill.placedAny && (h <= room + kFitTolerance || room + kFitTolerance < b.height * kPtPerMm);
            const double rest = nextPage ? -1 : placeSplit(fill);
            if (rest != 0) {
                if (rest > 0)
                    s.pending.front().continueFrom += rest;
                fill.band.clear();
                subReportFound = nullptr;
                return;
            }
        } else {
            fill.put(fill.y);
        }
        const double bandTop = fill.y;
        fill.y += h;
        fill.placedAny = true;
        s.pending.pop_front();
        if (subReportFound) {
            Element *element = subReportFound;
            subReportFound = nullptr;
            if (element->subReport && element->subReport->report)
                fill.y = SubReportRun(*this, s.sub).start(*element, bandTop, fill.y);
        }
    }
}

double Generation::dropPrinted(std::vector<Item> &items, double from, double height)
{
    std::erase_if(items, [&](const Item &it) { return extentOf(it, fonts).top < from - kFitTolerance; });
    for (Item &it : items)
        it.moveBy(0, static_cast<float>(-from));
    if (subReportFound)
        subReportFoundY -= from;
    return std::max(0.0, height - from);
}

double Generation::placeSplit(PageFill &fill)
{
    std::vector<Item> &items = fill.band;
    const double room = fill.footerTop - fill.y;
    std::vector<Extent> ext;
    ext.reserve(items.size());
    for (const Item &it : items)
        ext.push_back(extentOf(it, fonts));
    // The cut moves up to the top of any item it would go through.
    auto settle = [&](double cut) {
        for (bool moved = true; moved;) {
            moved = false;
            for (const Extent &e : ext)
                if (e.top < cut - kFitTolerance && e.bottom > cut + kFitTolerance) {
                    cut = e.top;
                    moved = true;
                }
        }
        return cut;
    };
    // Where the next page goes on: the top of the first item below the cut; a sub-report starts
    // after the band, so it goes on the next page with whatever is left of the band.
    auto restFrom = [&](double cut, bool moveSubReport) {
        double rest = kNothingLeft;
        for (const Extent &e : ext)
            if (e.top >= cut - kFitTolerance)
                rest = std::min(rest, e.top);
        if (subReportFound && (subReportFoundY >= cut - kFitTolerance || (moveSubReport && rest < kNothingLeft)))
            rest = std::min(rest, subReportFoundY);
        return rest;
    };
    double rest = restFrom(settle(std::max(0.0, room)), true);
    if (rest <= kFitTolerance) {
        if (fill.placedAny)
            return -1;
        // Its first item is taller than a page: it prints anyway, so that the report goes on.
        double first = kNothingLeft;
        for (const Extent &e : ext)
            first = std::min(first, e.bottom);
        rest = first < kNothingLeft ? restFrom(std::max(room, first), false) : kNothingLeft;
        if (rest <= kFitTolerance)
            rest = kNothingLeft;
    }
    if (rest < kNothingLeft) {
        std::vector<Item> kept;
        kept.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            if (ext[i].top < rest - kFitTolerance)
                kept.push_back(std::move(items[i]));
        items.swap(kept);
        if (subReportFound && subReportFoundY >= rest - kFitTolerance)
            subReportFound = nullptr;
    }
    fill.put(fill.y);
    fill.placedAny = true;
    if (rest < kNothingLeft) {
        fill.y = fill.footerTop;
        return rest;
    }
    return 0;
}

// A group header is kept with its group: the height of the deeper group headers and the detail
// band queued after it (0 for any other band). Their handlers do not run here.
double Generation::heightKeptWithGroupHeader(const PendingStep &step)
{
    if (!step.group || step.band != step.group->header.get())
        return 0;
    Element *const found = subReportFound;
    const double foundY = subReportFoundY;
    double height = 0;
    std::vector<Item> probe;
    Page scratch;
    for (size_t i = 1; i < state.pending.size(); ++i) {
        const PendingStep &next = state.pending[i];
        if (next.action != PendingStep::Action::PrintBand)
            continue;
        const bool header = next.group && next.band == next.group->header.get();
        if (!header && next.band != report.detail.get())
            break;
        if (next.band->visible) {
            probe.clear();
            height += layoutBand(report, *next.band, next.row, probe, scratch);
        }
        if (!header)
            break;
    }
    subReportFound = found;
    subReportFoundY = foundY;
    return height;
}

void Generation::placePageFooter(PageFill &fill)
{
    Band &b = *report.pageFooter;
    const RowShown row = state.hasLastRow && pipelineOf(report).eof() ? RowShown::LastRead : RowShown::Current;
    runHandler(b.beforePrint, report, &b, nullptr, row);
    if (!b.visible)
        return;
    fill.band.clear();
    layoutBand(report, b, row, fill.band, fill.page);
    fill.put(fill.footerTop);
}

} // namespace report
