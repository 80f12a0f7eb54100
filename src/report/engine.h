#pragma once
// Page generation. A Generator walks a report's pipeline and produces pages one at a time as
// display lists; it keeps only the state needed to continue (running sums, the previous row,
// bands waiting for room), so memory does not depend on the report's length. A Checkpoint taken
// before a page lets the same page be produced again later.

#include "report/displaylist.h"
#include "report/model.h"
#include "db/value.h"
#include <deque>
#include <memory>
#include <unordered_map>

namespace report {

class Pipeline;
class FontMetrics;

class Generator : private RowSource {
public:
    explicit Generator(Report &report);
    ~Generator();
    Generator(const Generator &) = delete;
    Generator &operator=(const Generator &) = delete;

    // Starts a generation: checks the layout against its pipelines (unknown fields, unbound
    // handlers and pipelines are ReportErrors), runs the report's before-print event and
    // positions the pipeline on its first row.
    void begin();
    bool done() const;
    // The next page; ReportError after the last one.
    Page nextPage();
    int pagesProduced() const { return state_.pageNo; }
    double printDateTime() const { return printTime_; }
    void setPrintDateTime(double days) { printTime_ = days; fixedTime_ = true; }

    struct State;
    struct Checkpoint {
        std::shared_ptr<const State> state;
    };
    // The state before the next page.
    Checkpoint checkpoint() const;
    void restore(const Checkpoint &cp);

    // Internal pieces shared with the implementation file.
    enum class Ctx : quint8 { Current, Previous, Sub };
    struct Unit {
        enum class Kind : quint8 { Band, Accumulate, Reset, SubStream } kind = Kind::Band;
        Band *band = nullptr;
        Group *group = nullptr;
        Ctx ctx = Ctx::Current;
        int level = 0;   // Reset: first group level whose sums restart
    };
    struct SubRun {
        Element *element = nullptr;
        Report *report = nullptr;
        enum class Phase : quint8 { Title, Rows, Summary, Done } phase = Phase::Title;
        qint64 row = 0;
        bool accumulated = false;
        double startY = -1;      // points; where the sub-report begins on the current page
        double resumeY = -1;     // bottom of the band that holds it, on that page
        std::vector<db::Value> previous;   // last row read, for its summary band
        bool hasPrevious = false;
    };
    struct State {
        enum class Phase : quint8 { Rows, End, Done } phase = Phase::Rows;
        std::deque<Unit> pending;
        std::vector<double> sums;
        std::vector<db::Value> previous;
        bool hasPrevious = false;
        bool rowQueued = false;
        qint64 row = 0;
        int pageNo = 0;
        bool hasSub = false;
        SubRun sub;
    };

private:
    struct Laid;
    struct Calc {
        Element *element;
        Report *owner;
        int resetLevel;   // -1: whole report
        int field;
    };

    void fire(const QString &handler, Report &r, Band *band, Group *group, Ctx ctx = Ctx::Current);
    db::Value fieldValue(const Report &r, const QString &field) override;
    // The row kept for footers and summaries of `r` (null when none was read).
    const std::vector<db::Value> *keptRow(const Report &r) const;
    void keepRow(Report &r, std::vector<db::Value> &into);
    bool refill();
    db::Value fieldValue(Report &r, const Element &e, Ctx ctx);
    int resolve(Report &r, const QString &field, const QString &owner);
    QString text(Report &r, const Element &e, Ctx ctx);
    double layoutList(Report &r, std::vector<std::unique_ptr<Element>> &els, double ox, double oy,
                      Ctx ctx, Page &page, bool emitting, std::vector<Item> &out);
    double bandHeight(Report &r, Band &b, Ctx ctx, std::vector<Item> &out, Page &page);
    void accumulate(Report &owner, Ctx ctx);
    void collect(Report &r);
    Pipeline &pipeOf(Report &r);

    Report &report_;
    FontMetrics &fm_;
    State state_;
    std::vector<Calc> calcs_;
    std::unordered_map<const Element *, int> calcIndex_;
    std::unordered_map<const Report *, std::unordered_map<QString, int>> fieldCache_;
    std::vector<int> groupField_;
    // Field of each data element, resolved once per binding, and its last text: consecutive rows
    // often repeat a value, which is then not formatted again.
    struct FieldSlot {
        QString field;
        int index = -1;
        bool hasText = false;
        db::Value value;
        QString format;
        QString text;
    };
    FieldSlot &slot(Report &r, const Element &e);
    std::unordered_map<const Element *, FieldSlot> elementField_;
    // Fields of each pipeline that the layout (or a handler) reads: copied into the kept row
    // (State::previous, SubRun::previous) before the pipeline moves on.
    struct Used {
        std::vector<int> fields;
        std::vector<char> flag;
    };
    std::unordered_map<const Report *, Used> used_;
    // Row context of the band whose event is running (for Report::fieldValue).
    Ctx eventCtx_ = Ctx::Current;
    std::vector<Item> scratch_;
    size_t lastItemCount_ = 64;
    double printTime_ = 0;
    bool fixedTime_ = false;
    bool begun_ = false;
    // Sub-report start found while laying out a band (element, y in points).
    Element *subFound_ = nullptr;
    double subFoundY_ = 0;
};

} // namespace report
