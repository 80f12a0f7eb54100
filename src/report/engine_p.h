#pragma once
// Private to the report engine (src/report): the generator's internals. The public side is
// engine.h; nothing outside this folder includes this header.

#include "report/engine.h"
#include "report/displaylist.h"
#include "report/model.h"
#include "db/value.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace report {

class FontMetrics;
class Pipeline;

// Tolerance when deciding whether a band still fits above the page footer (points).
constexpr double kFitTolerance = 0.01;

// The row a band shows.
enum class RowShown : quint8 {
    Current,   // the pipeline's current row
    LastRead   // the last row read: group footers, summaries, page bands past the end
};

// One step waiting for room on a page: print a band, add the current row to the running sums,
// or restart the sums of the groups that just ended.
struct PendingStep {
    enum class Action : quint8 { PrintBand, AddRowToSums, ResetSums };
    Action action = Action::PrintBand;
    Band *band = nullptr;
    Group *group = nullptr;
    RowShown row = RowShown::Current;
    int firstResetLevel = 0;   // ResetSums: sums reset by this group level or a deeper one restart
    double continueFrom = 0;   // PrintBand: points of the band printed on earlier pages
};

// How far a sub-report has printed.
struct SubReportProgress {
    enum class Phase : quint8 { Title, Rows, Summary, Done };
    Element *element = nullptr;
    Report *report = nullptr;
    Phase phase = Phase::Title;
    qint64 row = 0;
    bool rowAddedToSums = false;
    double startY = -1;    // points; where the sub-report begins on the current page
    double resumeY = -1;   // bottom of the band that holds it, on that page
    std::vector<db::Value> lastRow;   // for its summary band
    bool hasLastRow = false;
};

// Everything a generation needs to continue from one page to the next; a checkpoint is a copy.
struct GenerationState {
    enum class Phase : quint8 { Rows, End, Done };
    Phase phase = Phase::Rows;
    std::deque<PendingStep> pending;
    std::vector<double> sums;            // by RunningSum index
    std::vector<db::Value> lastRow;      // kept fields of the last row read (KeptFields)
    bool hasLastRow = false;
    bool rowQueued = false;              // the current row's steps are pending
    qint64 row = 0;
    int pageNo = 0;
    bool inSubReport = false;
    SubReportProgress sub;
};

// The running sum of a calculated element.
struct RunningSum {
    Element *element;
    Report *owner;
    int resetLevel;   // first group level whose break restarts it; -1: whole report
    int field;
};

// The field an element shows, resolved once per binding, and its last text: consecutive rows
// often repeat a value, which is then not formatted again.
struct ElementField {
    QString field;
    int index = -1;
    bool hasText = false;
    db::Value value;
    QString format;
    QString text;
};

// Fields of a pipeline that the layout (or a handler) reads: copied into the kept last row
// (GenerationState::lastRow, SubReportProgress::lastRow) before the pipeline moves on.
struct KeptFields {
    std::vector<int> indexes;
    std::vector<char> isKept;   // by field index
};

// The page being filled. Bands are laid out at (0, 0) into `band` and then moved to their place.
struct PageFill {
    Page page;
    double left = 0;        // left margin
    double footerTop = 0;   // top of the page footer (or of the bottom margin)
    double y = 0;           // next free position
    bool placedAny = false;
    std::vector<Item> &band;

    explicit PageFill(std::vector<Item> &scratch) : band(scratch) {}
    // Moves the laid-out band to `top`.
    void put(double top);
    // Whether a band of `height` fits at `top`; the first band of a page always does.
    bool fits(double top, double height) const { return !(top + height > footerTop + kFitTolerance && placedAny); }
};

// What one element list is laid out for.
struct Placement {
    Report &report;
    RowShown row;
    Page &page;
    std::vector<Item> &out;
};

// Installs a generation as the report's row source for the length of a call.
struct RowSourceScope {
    Report &report;
    RowSource *previous;
    RowSourceScope(Report &r, RowSource *source) : report(r), previous(r.setRowSource(source)) {}
    ~RowSourceScope() { report.setRowSource(previous); }
    RowSourceScope(const RowSourceScope &) = delete;
    RowSourceScope &operator=(const RowSourceScope &) = delete;
};

// Every before-print handler a report (and its sub-reports) names is bound; ReportError if not.
void checkHandlers(Report &r);

// A box in points on the page.
struct Box {
    double x, y, w, h;
};

class Generation final : private RowSource {
public:
    explicit Generation(Report &report);

    void begin();
    bool done() const;
    Page nextPage();
    // Continues from a saved state: the pipelines go back to the rows it was at.
    void restore(const GenerationState &saved);

    Report &report;
    FontMetrics &fonts;
    GenerationState state;
    double printTime = 0;
    bool fixedTime = false;
    bool begun = false;

    // Pipelines, fields, rows (generation.cpp).
    Pipeline &pipelineOf(Report &r);
    int resolveField(Report &r, const QString &field, const QString &owner);
    void prepareReport(Report &r);   // running sums and fields of a report's layout
    void runHandler(const QString &handler, Report &r, Band *band, Group *group, RowShown row = RowShown::Current);
    void keepLastRow(Report &r, std::vector<db::Value> &into);
    void addRowToSums(Report &owner);
    void resetSums(const Report &owner, int firstLevel);
    // Queues the steps of the next row (or of the report's end); false when nothing is left.
    bool queueNextRow();

    // Element layout (element_layout.cpp). Returns the height the band takes.
    double layoutBand(Report &r, Band &b, RowShown row, std::vector<Item> &out, Page &page);
    // Sub-report element met while laying out a band (element, y in points from the band's top).
    Element *subReportFound = nullptr;
    double subReportFoundY = 0;

private:
    db::Value fieldValue(const Report &r, const QString &field) override;
    const std::vector<db::Value> *lastRowOf(const Report &r) const;
    ElementField &elementField(Report &r, const Element &e);
    db::Value elementValue(Report &r, const Element &e, RowShown row);
    QString elementText(Report &r, const Element &e, RowShown row);
    void placeBands(PageFill &fill);
    void placePageFooter(PageFill &fill);
    // The part of a band not printed yet: drops what lies above `from` and moves the rest up.
    double dropPrinted(std::vector<Item> &items, double from, double height);
    // A band taller than the room left: places what fits without cutting through a line of
    // text; returns where the rest starts in the band's current coordinates (0: nothing left),
    // or -1 when nothing could be placed.
    double placeSplit(PageFill &fill);
    double heightKeptWithGroupHeader(const PendingStep &step);

    // One list of elements (a band's, a region's children) with its origin at (ox, oy); returns
    // the bottom of its content relative to oy.
    double layoutElements(const Placement &at, std::vector<std::unique_ptr<Element>> &els, double ox, double oy);
    // One function per element kind; `box` already holds the element's stretched height.
    void place(const Placement &at, Element &e, const Box &box, const QStringList *memoLines,
               std::vector<Item> *regionItems);
    // A line of text whose top is at `top`, aligned and clipped in the element's box.
    void placeText(const Placement &at, const Element &e, const QString &text, double top, const Box &box, quint8 font);
    void placeMemo(const Placement &at, const Element &e, const Box &box, const QStringList *lines);
    void placeLine(const Placement &at, const Element &e, const Box &box);
    void placeShape(const Placement &at, const Element &e, const Box &box);
    void placeImage(const Placement &at, const Element &e, const Box &box);
    void placeRegion(const Placement &at, const Box &box, std::vector<Item> *regionItems);
    void placeSubReport(Element &e, const Box &box);

    std::vector<RunningSum> runningSums_;
    std::unordered_map<const Element *, int> runningSumIndex_;
    std::unordered_map<const Report *, std::unordered_map<QString, int>> fieldIndexCache_;
    std::vector<int> groupFields_;
    std::unordered_map<const Element *, ElementField> elementFields_;
    std::unordered_map<const Report *, KeptFields> keptFields_;
    RowShown handlerRow_ = RowShown::Current;   // row shown by the band whose handler runs
    std::vector<Item> bandItems_;
    size_t lastItemCount_ = 64;
    // The last long text wrapped: a band laid out again (the next page of a long memo, a group
    // header's keep check) does not wrap it again.
    struct Wrapped {
        quint8 font = 0;
        double width = -1;
        QString text;
        QStringList lines;
    };
    Wrapped lastWrap_;
    QStringList wrapped(quint8 font, const QString &text, double width);

    friend class SubReportRun;
};

// Prints a sub-report's title, detail rows and summary from where its element stands on the
// band that holds it, continuing on the next pages; the band below it resumes after it.
class SubReportRun {
public:
    SubReportRun(Generation &gen, SubReportProgress &progress) : gen_(gen), progress_(progress) {}
    // Starts the sub-report of `element`, found on a band placed at `bandTop` whose bottom is
    // `bandBottom`; returns where the page continues (the sub-report's top).
    double start(Element &element, double bandTop, double bandBottom);
    // A new page: the sub-report continues at the top of its free space.
    void newPage();
    // Places the sub-report's bands; true once it has ended, false when the page is full.
    bool fill(PageFill &onPage);

private:
    Band *currentBand(Report &sub);
    double heightAfterTitle(Report &sub);
    void advance(Report &sub);

    Generation &gen_;
    SubReportProgress &progress_;
};

} // namespace report
