// A sub-report printed from its element's position: title, one detail band per row of its own
// pipeline, summary; continued on the next pages when it does not fit.
#include "report/engine_p.h"
#include "report/pipeline.h"

#include <algorithm>

namespace report {

double SubReportRun::start(Element &element, double bandTop, double bandBottom)
{
    Report &sub = *element.subReport->report;
    if (sub.parent() == nullptr)
        sub.setParent(&gen_.report);
    Pipeline &pipeline = gen_.pipelineOf(sub);
    checkHandlers(sub);
    gen_.runHandler(sub.beforePrint, sub, nullptr, nullptr);
    pipeline.first();
    gen_.fieldIndexCache_.erase(&sub);
    gen_.keptFields_.erase(&sub);
    gen_.prepareReport(sub);
    gen_.resetSums(sub, -1);
    gen_.state.inSubReport = true;
    progress_ = SubReportProgress{};
    progress_.element = &element;
    progress_.report = &sub;
    progress_.startY = bandTop + gen_.subReportFoundY;
    progress_.resumeY = bandBottom;
    return progress_.startY;
}

void SubReportRun::newPage()
{
    progress_.startY = -1;
    progress_.resumeY = -1;
}

// The band of the current phase (null when the phase has none); moves on to the summary past the
// last row.
Band *SubReportRun::currentBand(Report &sub)
{
    for (;;) {
        switch (progress_.phase) {
        case SubReportProgress::Phase::Title:
            return sub.title.get();
        case SubReportProgress::Phase::Rows:
            if (gen_.pipelineOf(sub).eof()) {
                progress_.phase = SubReportProgress::Phase::Summary;
                continue;
            }
            if (!progress_.rowAddedToSums) {
                gen_.addRowToSums(sub);
                progress_.rowAddedToSums = true;
            }
            return sub.detail.get();
        case SubReportProgress::Phase::Summary:
            return sub.summary.get();
        case SubReportProgress::Phase::Done:
            return nullptr;
        }
    }
}

// The height of what prints right after the title: the first detail band, or the summary when
// there are no rows (their handlers do not run here).
double SubReportRun::heightAfterTitle(Report &sub)
{
    Band *next = gen_.pipelineOf(sub).eof() ? sub.summary.get() : sub.detail.get();
    if (!next || !next->visible)
        return 0;
    Element *const found = gen_.subReportFound;
    const double foundY = gen_.subReportFoundY;
    std::vector<Item> probe;
    Page scratch;
    const double h = gen_.layoutBand(sub, *next, next == sub.summary.get() ? RowShown::LastRead : RowShown::Current,
                                     probe, scratch);
    gen_.subReportFound = found;
    gen_.subReportFoundY = foundY;
    return h;
}

void SubReportRun::advance(Report &sub)
{
    switch (progress_.phase) {
    case SubReportProgress::Phase::Title:
        progress_.phase = SubReportProgress::Phase::Rows;
        break;
    case SubReportProgress::Phase::Rows:
        gen_.keepLastRow(sub, progress_.lastRow);
        progress_.hasLastRow = true;
        gen_.pipelineOf(sub).next();
        ++progress_.row;
        progress_.rowAddedToSums = false;
        break;
    case SubReportProgress::Phase::Summary:
        progress_.phase = SubReportProgress::Phase::Done;
        break;
    case SubReportProgress::Phase::Done:
        break;
    }
}

bool SubReportRun::fill(PageFill &onPage)
{
    Report &sub = *progress_.report;
    for (;;) {
        Band *b = currentBand(sub);
        if (progress_.phase == SubReportProgress::Phase::Done) {
            if (progress_.resumeY >= 0)
                onPage.y = std::max(onPage.y, progress_.resumeY);
            gen_.state.inSubReport = false;
            return true;
        }
        // The summary shows the last row read.
        const RowShown row = progress_.phase == SubReportProgress::Phase::Summary ? RowShown::LastRead : RowShown::Current;
        if (b)
            gen_.runHandler(b->beforePrint, sub, b, nullptr, row);
        if (!b || !b->visible) {
            advance(sub);
            continue;
        }
        const double top = progress_.startY >= 0 ? progress_.startY : onPage.y;
        onPage.band.clear();
        const double h = gen_.layoutBand(sub, *b, row, onPage.band, onPage.page);
        // The title goes to the next page with the band that follows it, never alone at the foot.
        const double kept = progress_.phase == SubReportProgress::Phase::Title ? heightAfterTitle(sub) : 0;
        if (!onPage.fits(top, h + kept)) {
            onPage.band.clear();
            return false;
        }
        onPage.put(top);
        onPage.y = std::max(onPage.y, top + h);
        if (progress_.startY >= 0)
            onPage.y = top + h;
        progress_.startY = -1;
        onPage.placedAny = true;
        advance(sub);
    }
}

} // namespace report
