/*
 * Implements the lookups and bindings of the report tree. Names of elements, bands and groups are
 * matched without regard to case, and element and band searches try a report's own tree before its
 * sub-reports. Handlers and pipelines are kept in the root report, so the parent links must be in
 * place before they are bound or looked up. Field reads go to the running generation if there is
 * one, otherwise straight to the pipeline.
 */
#include "report/model.h"
#include "report/pipeline.h"

#include <QBuffer>
#include <QImageReader>

namespace report {

Element::Element() = default;
Element::~Element() = default;
Element::Element(Element &&) noexcept = default;
Element &Element::operator=(Element &&) noexcept = default;

// The old image is dropped first, so after a failure the element has no image instead of a stale
// one.
bool Element::loadImage(const QByteArray &data)
{
    image = QImage();
    if (data.isEmpty())
        return false;
    QImage img;
    if (!img.loadFromData(data))
        return false;
    image = img;
    return true;
}

// Depth first: everything below one child is searched before its next sibling, and the first match
// wins.
Element *Element::child(const QString &n)
{
    for (auto &c : children) {
        if (c->name.size() == n.size() && c->name.compare(n, Qt::CaseInsensitive) == 0)
            return c.get();
        if (Element *e = c->child(n))
            return e;
    }
    return nullptr;
}

Element *Band::element(const QString &n)
{
    for (auto &e : elements) {
        // The length first: most names differ in it, and the case-blind comparison costs more.
        if (e->name.size() == n.size() && e->name.compare(n, Qt::CaseInsensitive) == 0)
            return e.get();
        if (Element *c = e->child(n))
            return c;
    }
    return nullptr;
}

// The element lives on the heap, so the returned reference stays valid when later additions make
// the vector grow.
Element &Band::add(Element e)
{
    elements.push_back(std::make_unique<Element>(std::move(e)));
    return *elements.back();
}

// A report's own handler has no band, so it gets the report's name.
const QString &EventSender::name() const
{
    if (group && band)
        return band->name;
    return band ? band->name : report.name;
}

Report::Report() = default;
Report::~Report() = default;

// Bands that don't exist are left out, so callers needn't test for null. With groups A and B the
// order is header A, header B, detail, footer B, footer A.
std::vector<Band *> Report::bands()
{
    std::vector<Band *> r;
    if (title) r.push_back(title.get());
    if (pageHeader) r.push_back(pageHeader.get());
    for (auto &g : groups)
        if (g->header) r.push_back(g->header.get());
    if (detail) r.push_back(detail.get());
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if ((*it)->footer) r.push_back((*it)->footer.get());
    if (pageFooter) r.push_back(pageFooter.get());
    if (summary) r.push_back(summary.get());
    return r;
}

namespace {
template <typename F>
void forEachElement(std::vector<std::unique_ptr<Element>> &els, F &&f)
{
    for (auto &e : els) {
        f(*e);
        forEachElement(e->children, f);
    }
}
} // namespace

// Two passes, so that an element of this report wins over one of the same name in a sub-report,
// even if the sub-report sits in an earlier band. The walk can't be stopped early, hence the test
// of `found`.
Element *Report::findElement(const QString &n)
{
    for (Band *b : bands()) {
        if (Element *e = b->element(n))
            return e;
    }
    Element *found = nullptr;
    for (Band *b : bands()) {
        forEachElement(b->elements, [&](Element &e) {
            if (!found && e.subReport && e.subReport->report)
                found = e.subReport->report->findElement(n);
        });
        if (found)
            return found;
    }
    return nullptr;
}

Band *Report::findBand(const QString &n)
{
    for (Band *b : bands())
        if (b->name.compare(n, Qt::CaseInsensitive) == 0)
            return b;
    Band *found = nullptr;
    for (Band *b : bands()) {
        forEachElement(b->elements, [&](Element &e) {
            if (!found && e.subReport && e.subReport->report)
                found = e.subReport->report->findBand(n);
        });
        if (found)
            return found;
    }
    return nullptr;
}

// Searches this report alone, unlike findElement() and findBand().
Group *Report::findGroup(const QString &n)
{
    for (auto &g : groups)
        if (g->name.compare(n, Qt::CaseInsensitive) == 0)
            return g.get();
    return nullptr;
}

Element &Report::element(const QString &n)
{
    if (Element *e = findElement(n))
        return *e;
    throw ReportError(QStringLiteral("Report %1 has no element '%2'").arg(name, n));
}

Band &Report::band(const QString &n)
{
    if (Band *b = findBand(n))
        return *b;
    throw ReportError(QStringLiteral("Report %1 has no band '%2'").arg(name, n));
}

const EventHandler *Report::handler(const QString &n) const
{
    const Report &r = root();
    auto it = r.handlers_.find(n);
    return it == r.handlers_.end() ? nullptr : &it->second;
}

// Stored in the root under this report's current pipelineName, so reports in one tree that use the
// same name share the binding. Renaming the pipeline afterwards requires binding it again.
void Report::setPipeline(Pipeline *p)
{
    root().pipelines_[pipelineName] = p;
}

Pipeline *Report::pipeline(const QString &n) const
{
    const Report &r = root();
    auto it = r.pipelines_.find(n);
    return it == r.pipelines_.end() ? nullptr : it->second;
}

db::Value Report::fieldValue(const QString &field) const
{
    // During generation the pipeline may already be past the row a footer shows, so
    // Generation::fieldValue() picks the right one.
    if (RowSource *s = rowSource())
        return s->fieldValue(*this, field);
    Pipeline *p = pipeline();
    // Tested before the name is looked up, so at the end of the data even an unknown field gives
    // an empty value, not an error.
    if (!p || p->eof())
        return {};
    const int i = p->fieldIndex(field);
    if (i < 0)
        throw ReportError(QStringLiteral("Field '%1' not found in pipeline %2").arg(field, pipelineName));
    return p->value(i);
}

} // namespace report
