#pragma once
// Page generation. A Generator walks a report's pipeline and produces pages one at a time as
// display lists; it keeps only the state needed to continue (running sums, the previous row,
// bands waiting for room), so memory does not depend on the report's length. A Checkpoint taken
// before a page lets the same page be produced again later.

#include "report/displaylist.h"
#include "report/model.h"
#include <memory>

namespace report {

class Generation;
struct GenerationState;

class Generator {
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
    int pagesProduced() const;
    double printDateTime() const;
    void setPrintDateTime(double days);

    struct Checkpoint {
        std::shared_ptr<const GenerationState> state;
    };
    // The state before the next page.
    Checkpoint checkpoint() const;
    void restore(const Checkpoint &cp);

private:
    std::unique_ptr<Generation> generation_;
};

} // namespace report
