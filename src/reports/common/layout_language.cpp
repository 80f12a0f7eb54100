/*
 * Replaces label captions throughout a report tree with their catalogue translations, in place.
 * Bands lead to elements, elements to their children and to sub-reports, and a sub-report's bands
 * start the same walk again, so nesting of any depth is followed.
 */
#include "reports/common/layout_language.h"

#include "report/model.h"

#include <QCoreApplication>

namespace reports {

namespace {

// Declared ahead because the two walkers call each other.
void translateBands(report::Report &r, const char *context);

void translateElements(const std::vector<std::unique_ptr<report::Element>> &elements, const char *context)
{
    for (const auto &e : elements) {
        // The present caption is the lookup key, so a second pass over the same report would
        // search for the translated text instead of the source text.
        if (e->kind == report::ElementKind::Label && !e->caption.isEmpty())
            e->caption = QCoreApplication::translate(context, e->caption.toUtf8().constData());
        translateElements(e->children, context);
        if (e->subReport && e->subReport->report)
            translateBands(*e->subReport->report, context);
    }
}

void translateBands(report::Report &r, const char *context)
{
    for (report::Band *b : r.bands())
        translateElements(b->elements, context);
}

} // namespace

void translateLabels(report::Report &r, const char *context)
{
    translateBands(r, context);
}

} // namespace reports
