// Page assembly: the page header, as many pending bands (and sub-report bands) as fit above the
// page footer, then the page footer.
#include "report/engine.h"
#include "report/engine_p.h"
#include "report/pipeline.h"

#include <algorithm>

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
    }
    if (s.inSubReport)
        SubReportRun(*this, s.sub).newPage();
    placeBands(fill);
    if (footer)
        placePageFooter(fill);
    lastItemCount_ = page.items.size();
    return std::move(fill.page);
}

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
        fill.band.clear();
        subReportFound = nullptr;
        const double h = layoutBand(report, b, step.row, fill.band, fill.page);
        if (!fill.fits(fill.y, h) || (fill.placedAny && !fill.fits(fill.y, h + heightKeptWithGroupHeader(step)))) {
            fill.band.clear();
            subReportFound = nullptr;
            return;
        }
        fill.put(fill.y);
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
