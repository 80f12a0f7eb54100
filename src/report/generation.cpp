// The generator's rows: pipelines, field resolution, the kept last row, handlers, running sums and
// the steps each row queues (group footers and headers, detail).
#include "report/engine_p.h"
#include "report/fonts.h"
#include "report/pipeline.h"

#include "db/format.h"

#include <QDateTime>

namespace report {

namespace {

// Integers and floats convert directly, and text is parsed. Text that doesn't parse and values of
// other types count as 0, so such a row leaves a running sum unchanged instead of stopping the
// report.
double toNumber(const db::Value &v)
{
    switch (v.type()) {
    case db::Value::Type::Integer:
    case db::Value::Type::Float:
        return v.toDouble();
    case db::Value::Type::Text:
        if (auto f = db::strToFloat(v.toText()))
            return *f;
        return 0;
    default:
        return 0;
    }
}

// Visits a parent before its children, at any depth, so elements nested in regions are reached as
// well. It doesn't step into the report of a sub-report element; checkHandlers does that itself.
template <typename F>
void walkElements(std::vector<std::unique_ptr<Element>> &els, F &&f)
{
    for (auto &e : els) {
        f(*e);
        walkElements(e->children, f);
    }
}

} // namespace

Generation::Generation(Report &r) : report(r), fonts(FontMetrics::instance()) {}

// Turns an unbound pipeline into an error naming both pipeline and report, so callers can use the
// reference without a null check.
Pipeline &Generation::pipelineOf(Report &r)
{
    Pipeline *p = r.pipeline();
    if (!p)
        throw ReportError(QStringLiteral("No data pipeline \"%1\" is bound for report %2").arg(r.pipelineName, r.name));
    return *p;
}

// Besides finding the index, this registers the field as one that keepLastRow copies. A cache hit
// may skip the registration because the miss that filled the cache did it. The two maps therefore
// have to be cleared together, as begin() does.
int Generation::resolveField(Report &r, const QString &field, const QString &owner)
{
    auto &cache = fieldIndexCache_[&r];
    auto it = cache.find(field);
    if (it != cache.end())
        return it->second;
    const int i = pipelineOf(r).fieldIndex(field);
    if (i < 0)
        throw ReportError(QStringLiteral("Field '%1' not found in data pipeline \"%2\" (%3)")
                              .arg(field, r.pipelineName, owner));
    cache.emplace(field, i);
    KeptFields &kept = keptFields_[&r];
    if (static_cast<size_t>(i) >= kept.isKept.size())
        kept.isKept.resize(static_cast<size_t>(i) + 1, 0);
    // Two names may resolve to the same index, and the flag keeps `indexes` free of duplicates.
    // For a first field with index 5, isKept grows to 6 entries, entry 5 is set and `indexes`
    // becomes {5}.
    if (!kept.isKept[static_cast<size_t>(i)]) {
        kept.isKept[static_cast<size_t>(i)] = 1;
        kept.indexes.push_back(i);
    }
    return i;
}

// `row` decides what fieldValue() returns while the handler runs: the pipeline's current row or
// the kept last one. An empty name means no handler and is skipped, while a name without a bound
// handler is an error.
void Generation::runHandler(const QString &name, Report &r, Band *band, Group *group, RowShown row)
{
    if (name.isEmpty())
        return;
    const EventHandler *h = r.handler(name);
    if (!h)
        throw ReportError(QStringLiteral("Event handler \"%1\" is not bound").arg(name));
    EventSender sender{r, band, group};
    // The destructor puts the former row back even when the handler throws, and nested calls
    // unwind in the right order.
    struct RestoreRow {
        RowShown &shown;
        RowShown saved;
        ~RestoreRow() { shown = saved; }
    } restore{handlerRow_, handlerRow_};
    handlerRow_ = row;
    (*h)(sender);
}

// Slots are addressed by field index, so `into` is as long as the highest kept index plus one.
// With fields 2 and 5 kept it has 6 slots, of which just 2 and 5 are filled. The pipeline must
// still stand on the row being copied.
void Generation::keepLastRow(Report &r, std::vector<db::Value> &into)
{
    const KeptFields &kept = keptFields_[&r];
    Pipeline &p = pipelineOf(r);
    into.resize(kept.isKept.size());
    for (int i : kept.indexes)
        into[static_cast<size_t>(i)] = p.value(i);
}

// Null means there is no kept row: none has been read yet, or `r` is neither the main report nor
// the sub-report being printed. The pointer leads into `state`, so don't hold it across begin() or
// restore().
const std::vector<db::Value> *Generation::lastRowOf(const Report &r) const
{
    if (&r == &report)
        return state.hasLastRow ? &state.lastRow : nullptr;
    if (state.inSubReport && state.sub.report == &r)
        return state.sub.hasLastRow ? &state.sub.lastRow : nullptr;
    return nullptr;
}

// Report::fieldValue() from a handler: the row the band being printed shows. A field first read
// here becomes one of the kept fields from the next row on.
db::Value Generation::fieldValue(const Report &cr, const QString &field)
{
    Report &r = const_cast<Report &>(cr);
    Pipeline *pp = r.pipeline();
    // A handler reading from a report with no pipeline gets an empty value here, not the error
    // pipelineOf() would raise.
    if (!pp)
        return {};
    Pipeline &p = *pp;
    const int i = p.fieldIndex(field);
    if (i < 0)
        throw ReportError(QStringLiteral("Field '%1' not found in pipeline %2").arg(field, r.pipelineName));
    // The index is already known; this call is made to register the field as kept, so that later
    // rows include it.
    resolveField(r, field, QStringLiteral("event handler"));
    // Footers and the summary are printed when the pipeline has already moved on, so their
    // handlers read the copy. A field beyond the end of that copy wasn't kept when the row was
    // saved and gives an empty value.
    if (handlerRow_ == RowShown::LastRead) {
        const std::vector<db::Value> *last = lastRowOf(r);
        if (!last || i >= static_cast<int>(last->size()))
            return {};
        return (*last)[static_cast<size_t>(i)];
    }
    return p.eof() ? db::Value() : p.value(i);
}

// Descends into sub-reports, so a handler missing deep in the layout is reported from begin()
// before the first row is fetched, not halfway through printing.
void checkHandlers(Report &r)
{
    auto check = [&](const QString &n) {
        if (!n.isEmpty() && !r.handler(n))
            throw ReportError(QStringLiteral("Event handler \"%1\" of report %2 is not bound").arg(n, r.name));
    };
    check(r.beforePrint);
    for (Band *b : r.bands()) {
        check(b->beforePrint);
        walkElements(b->elements, [&](Element &e) {
            if (e.subReport && e.subReport->report)
                checkHandlers(*e.subReport->report);
        });
    }
}

// Can run again for the same report: a known sum is overwritten at its old index. That matters
// because state.sums is matched to runningSums_ by position alone.
void Generation::prepareReport(Report &r)
{
    for (Band *b : r.bands()) {
        walkElements(b->elements, [&](Element &e) {
            if (e.kind == ElementKind::Calc) {
                // Level -1 marks a sum without a reset group. resetSums() is given levels from 0
                // up, so such a sum runs on to the end of the report. With groups Region and City,
                // a resetGroup of "city" gives level 1.
                int level = -1;
                if (!e.resetGroup.isEmpty()) {
                    for (size_t g = 0; g < r.groups.size(); ++g)
                        if (r.groups[g]->name.compare(e.resetGroup, Qt::CaseInsensitive) == 0)
                            level = static_cast<int>(g);
                    if (level < 0)
                        throw ReportError(QStringLiteral("Element %1 resets on unknown group \"%2\"").arg(e.name, e.resetGroup));
                }
                const int field = e.field.isEmpty() ? -1 : resolveField(r, e.field, e.name);
                auto it = runningSumIndex_.find(&e);
                if (it == runningSumIndex_.end()) {
                    runningSumIndex_.emplace(&e, static_cast<int>(runningSums_.size()));
                    runningSums_.push_back({&e, &r, level, field});
                } else {
                    runningSums_[static_cast<size_t>(it->second)] = {&e, &r, level, field};
                }
            } else if ((e.kind == ElementKind::DBText || e.kind == ElementKind::Memo) && e.visible && !e.field.isEmpty()) {
                resolveField(r, e.field, e.name);
            }
        });
    }
    // A handler of a band that shows the last row read may ask for any field: keep them all.
    bool keepAll = (r.summary && !r.summary->beforePrint.isEmpty())
                   || (r.pageHeader && !r.pageHeader->beforePrint.isEmpty())
                   || (r.pageFooter && !r.pageFooter->beforePrint.isEmpty());
    for (auto &g : r.groups)
        keepAll = keepAll || (g->footer && !g->footer->beforePrint.isEmpty());
    if (keepAll)
        for (const QString &f : pipelineOf(r).fieldNames())
            resolveField(r, f, r.name);
    // Adds zeros for newly registered sums and leaves the totals already running as they are.
    state.sums.resize(runningSums_.size(), 0.0);
}

// Order matters. Handlers are checked before one is run, and the report's own handler runs before
// prepareReport(), so changes it makes to fields or visibility are taken into account. `begun` is
// set last: after an exception on the way, done() stays false.
void Generation::begin()
{
    state = GenerationState{};
    runningSums_.clear();
    // These maps are keyed by the addresses of reports and elements, so entries from an earlier
    // run must not survive into this one.
    runningSumIndex_.clear();
    fieldIndexCache_.clear();
    elementFields_.clear();
    keptFields_.clear();
    begun = false;
    if (!fixedTime)
        printTime = db::toDays(QDateTime::currentDateTime());
    Pipeline &p = pipelineOf(report);
    checkHandlers(report);
    RowSourceScope rows(report, this);
    runHandler(report.beforePrint, report, nullptr, nullptr);
    p.first();
    // Parallel to report.groups: queueNextRow() looks up the field of a group by its level.
    groupFields_.clear();
    for (auto &g : report.groups)
        groupFields_.push_back(resolveField(report, g->field, g->name));
    prepareReport(report);
    begun = true;
}

// Sums may have been registered after `saved` was taken, so the vector is extended with zeros to
// match runningSums_ again. The pipelines have positions of their own and must be moved to the
// rows the state names, or later steps would read the wrong data.
void Generation::restore(const GenerationState &saved)
{
    state = saved;
    state.sums.resize(runningSums_.size(), 0.0);
    pipelineOf(report).seek(state.row);
    if (state.inSubReport && state.sub.report)
        pipelineOf(*state.sub.report).seek(state.sub.row);
}

bool Generation::done() const
{
    return begun && state.phase == GenerationState::Phase::Done && state.pending.empty() && !state.inSubReport;
}

// Reads the row the owner's pipeline stands on, so it has to run exactly once per row, before the
// pipeline advances. Sums without a field are skipped.
void Generation::addRowToSums(Report &owner)
{
    Pipeline &p = pipelineOf(owner);
    for (size_t i = 0; i < runningSums_.size(); ++i) {
        const RunningSum &sum = runningSums_[i];
        if (sum.owner != &owner || sum.field < 0)
            continue;
        state.sums[i] += toNumber(p.value(sum.field));
    }
}

// Clears the changed level and those inside it. With Region at 0 and City at 1, a new city passes
// 1: city sums drop to 0, while region sums and the grand totals at -1 carry on.
void Generation::resetSums(const Report &owner, int firstLevel)
{
    for (size_t i = 0; i < runningSums_.size(); ++i)
        if (runningSums_[i].owner == &owner && runningSums_[i].resetLevel >= firstLevel)
            state.sums[i] = 0;
}

// One call queues the steps of one row, or the closing bands after the last. The next call first
// moves the pipeline on, so queued steps must be finished before calling again. Progress is held
// in `state`, which lets restore() resume anywhere. False means nothing is left to queue.
bool Generation::queueNextRow()
{
    GenerationState &s = state;
    Pipeline &p = pipelineOf(report);
    const int groups = static_cast<int>(report.groups.size());
    auto group = [&](int g) { return report.groups[static_cast<size_t>(g)].get(); };
    auto printBand = [&](Band *b, Group *g, RowShown row) {
        s.pending.push_back({PendingStep::Action::PrintBand, b, g, row, 0});
    };
    for (;;) {
        switch (s.phase) {
        case GenerationState::Phase::Done:
            return false;
        case GenerationState::Phase::End:
            s.phase = GenerationState::Phase::Done;
            return false;
        case GenerationState::Phase::Rows:
            break;
        }
        // With no rows at all, the title and the summary are still queued, but no group footers,
        // since no group was opened. If nothing was queued, the loop goes round once more and ends
        // in Done.
        if (p.eof()) {
            if (s.row == 0 && !s.hasLastRow && report.title)
                printBand(report.title.get(), nullptr, RowShown::Current);
            if (s.hasLastRow)
                for (int g = groups - 1; g >= 0; --g)
                    if (Band *f = group(g)->footer.get())
                        printBand(f, group(g), RowShown::LastRead);
            if (report.summary)
                printBand(report.summary.get(), nullptr, s.hasLastRow ? RowShown::LastRead : RowShown::Current);
            s.phase = GenerationState::Phase::End;
            if (!s.pending.empty())
                return true;
            continue;
        }
        if (!s.rowQueued) {
            if (s.row == 0 && !s.hasLastRow && report.title)
                printBand(report.title.get(), nullptr, RowShown::Current);
            // First group level whose field changed (all of them on the first row).
            int changed = groups;
            if (!s.hasLastRow) {
                changed = 0;
            } else {
                // Stops at the outermost change, because a new outer group also closes those
                // inside it. Going from North/Leeds to South/Leeds gives changed = 0: the City and
                // Region footers, then both headers, although the city is the same.
                for (int g = 0; g < groups; ++g) {
                    const int f = groupFields_[static_cast<size_t>(g)];
                    if (p.value(f) != s.lastRow[static_cast<size_t>(f)]) {
                        changed = g;
                        break;
                    }
                }
            }
            if (s.hasLastRow && changed < groups) {
                for (int g = groups - 1; g >= changed; --g)
                    if (Band *f = group(g)->footer.get())
                        printBand(f, group(g), RowShown::LastRead);
                // Queued after the footers, which still need the old totals, and before the new
                // row is added. With 10 and 20 in one group and 5 in the next, the footer shows 30
                // and the new sum starts at 5.
                s.pending.push_back({PendingStep::Action::ResetSums, nullptr, nullptr, RowShown::Current, changed});
            }
            for (int g = changed; g < groups; ++g)
                if (Band *h = group(g)->header.get())
                    printBand(h, group(g), RowShown::Current);
            // Comes ahead of the detail band, so a running sum printed there includes its own row.
            s.pending.push_back({PendingStep::Action::AddRowToSums, nullptr, nullptr, RowShown::Current, 0});
            if (report.detail)
                printBand(report.detail.get(), nullptr, RowShown::Current);
            s.rowQueued = true;
            return true;
        }
        // Only the fields the layout reads are kept for the footers and the summary.
        keepLastRow(report, s.lastRow);
        s.hasLastRow = true;
        // The row has to be copied before this call, since afterwards the pipeline no longer
        // stands on it and the footers would have nothing to read.
        p.next();
        ++s.row;
        s.rowQueued = false;
    }
}

} // namespace report
