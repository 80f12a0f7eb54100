/*
 * Turns a JSON layout into a tree of Report, Band and Element objects. The bytes are parsed as a
 * whole, then Loader descends from the report to its bands and elements, and back to a report for
 * each sub-report. Once the tree is complete, linkParents() ties nested reports to the ones that
 * hold them. Pipelines and handlers are read as names only, and the caller binds them before
 * generation. A failed check throws ReportError with the layout's source in the message, and the
 * partly built tree is released.
 */
#include "report/layout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace report {

namespace {

// Carries just the source name for error messages. Its methods are const and return what they
// build, so the recursion through element() and report() shares no other state.
struct Loader {
    QString source;

    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QStringLiteral("Layout %1: %2").arg(source, what));
    }

    // A missing key and an explicit null both give the default. A value of another type is an
    // error, so "12" in quotes is refused, not read as 12 or 0.
    double num(const QJsonObject &o, const char *key, double def = 0) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isDouble())
            fail(QStringLiteral("'%1' of %2 must be a number").arg(QLatin1String(key), o.value(QLatin1String("name")).toString()));
        return v.toDouble();
    }

    // The size comes first, then styles in any order: "10 bold italic" gives 10 points with both
    // flags set, while "bold 10" fails because "bold" isn't a number. Empty text keeps the
    // FontSpec defaults, but text made of blanks alone is an error, as is a size of 0 or less.
    FontSpec font(const QString &text, const QString &owner) const
    {
        FontSpec f;
        if (text.isEmpty())
            return f;
        const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        f.size = parts.value(0).toDouble(&ok);
        if (!ok || f.size <= 0)
            fail(QStringLiteral("bad font \"%1\" in %2").arg(text, owner));
        for (int i = 1; i < parts.size(); ++i) {
            const QString p = parts[i].toLower();
            if (p == QLatin1String("bold"))
                f.bold = true;
            else if (p == QLatin1String("italic"))
                f.italic = true;
            else
                fail(QStringLiteral("bad font \"%1\" in %2").arg(text, owner));
        }
        return f;
    }

    // The origin is the absolute position of the parent within the band. Layout files give
    // absolute positions at every depth, while Element stores them relative to its parent.
    std::unique_ptr<Element> element(const QJsonObject &o, double originX, double originY) const
    {
        auto e = std::make_unique<Element>();
        e->name = o.value(QLatin1String("name")).toString();
        const QString type = o.value(QLatin1String("type")).toString();
        static const std::pair<const char *, ElementKind> kinds[] = {
            {"label", ElementKind::Label}, {"field", ElementKind::DBText}, {"memo", ElementKind::Memo},
            {"sum", ElementKind::Calc}, {"line", ElementKind::Line}, {"rect", ElementKind::Shape},
            {"image", ElementKind::Image}, {"system", ElementKind::SystemVar},
            {"region", ElementKind::Region}, {"subreport", ElementKind::SubReport}};
        bool known = false;
        for (const auto &[n, k] : kinds)
            if (type == QLatin1String(n)) {
                e->kind = k;
                known = true;
            }
        if (!known)
            fail(QStringLiteral("element %1 has unknown type \"%2\"").arg(e->name, type));
        e->font = font(o.value(QLatin1String("font")).toString(), e->name);
        // The absolute values are kept because the children need them as their origin. A region at
        // left 20 with a child at 25 stores 5 for the child, and a grandchild at 27 stores 2.
        const double absLeft = num(o, "left"), absTop = num(o, "top");
        e->left = absLeft - originX;
        e->top = absTop - originY;
        e->width = num(o, "width");
        // Without a height, the element gets 1.15 times its font size, converted from points to
        // millimetres: 10 pt gives 10 * 1.15 * 25.4 / 72, about 4.06 mm. The font must therefore
        // be read first.
        e->height = num(o, "height", e->font.size * 1.15 * kMmPerInch / 72.0);
        const QString align = o.value(QLatin1String("align")).toString(QStringLiteral("left")).toLower();
        if (align == QLatin1String("left"))
            e->align = Align::Left;
        else if (align == QLatin1String("right"))
            e->align = Align::Right;
        else if (align == QLatin1String("center") || align == QLatin1String("centre"))
            e->align = Align::Center;
        else
            fail(QStringLiteral("element %1 has bad align \"%2\"").arg(e->name, align));
        e->displayFormat = o.value(QLatin1String("format")).toString();
        // Unlike num(), toBool() doesn't complain about a wrong type: a value that isn't a JSON
        // boolean, such as "false" in quotes, yields the default.
        e->visible = o.value(QLatin1String("visible")).toBool(true);
        e->stretch = o.value(QLatin1String("stretch")).toBool(false);
        e->caption = o.value(QLatin1String("caption")).toString();
        e->field = o.value(QLatin1String("field")).toString();
        e->resetGroup = o.value(QLatin1String("resetGroup")).toString();
        e->lineWidth = num(o, "weight", 0.75);
        // A colour that is present must be valid, and one that isn't a string reads as empty and
        // fails too. The grey default applies to rectangles alone; other kinds keep the colour
        // Element starts with.
        if (o.contains(QLatin1String("color"))) {
            e->color = QColor(o.value(QLatin1String("color")).toString());
            if (!e->color.isValid())
                fail(QStringLiteral("element %1 has a bad color").arg(e->name));
        } else if (e->kind == ElementKind::Shape) {
            e->color = QColor(Qt::lightGray);
        }
        if (e->kind == ElementKind::SystemVar) {
            const QString v = o.value(QLatin1String("variable")).toString(QStringLiteral("pageNoDesc"));
            if (v == QLatin1String("printDateTime"))
                e->systemVar = SystemVarKind::PrintDateTime;
            else if (v == QLatin1String("pageNo"))
                e->systemVar = SystemVarKind::PageNo;
            else if (v == QLatin1String("pageNoDesc"))
                e->systemVar = SystemVarKind::PageNoDesc;
            else
                fail(QStringLiteral("element %1 has unknown variable \"%2\"").arg(e->name, v));
        }
        // Only a missing key is an error. An explicit empty "field" is accepted, and
        // prepareReport() then leaves the element unresolved until a field is set.
        if ((e->kind == ElementKind::DBText || e->kind == ElementKind::Calc) && e->field.isEmpty()
            && !o.contains(QLatin1String("field")))
            fail(QStringLiteral("element %1 needs a field").arg(e->name));
        for (const QJsonValue &c : o.value(QLatin1String("children")).toArray())
            e->children.push_back(element(c.toObject(), absLeft, absTop));
        // An absent report and an empty object are treated alike, as an error. The nested report
        // goes through the same report() method, so sub-reports may contain further ones.
        if (e->kind == ElementKind::SubReport) {
            const QJsonObject sub = o.value(QLatin1String("report")).toObject();
            if (sub.isEmpty())
                fail(QStringLiteral("sub-report %1 needs a report").arg(e->name));
            e->subReport = std::make_unique<SubReportDef>();
            e->subReport->report = report(sub);
        }
        return e;
    }

    // An absent or null band gives nullptr, which Report::bands() leaves out. An empty object does
    // create a band, with height 0.
    std::unique_ptr<Band> band(const QJsonValue &v, BandKind kind) const
    {
        if (v.isUndefined() || v.isNull())
            return nullptr;
        if (!v.isObject())
            fail(QStringLiteral("a band must be an object"));
        const QJsonObject o = v.toObject();
        auto b = std::make_unique<Band>();
        b->kind = kind;
        b->name = o.value(QLatin1String("name")).toString();
        b->height = num(o, "height");
        b->stretch = o.value(QLatin1String("stretch")).toBool(false);
        b->visible = o.value(QLatin1String("visible")).toBool(true);
        b->newPage = o.value(QLatin1String("newPage")).toBool(false);
        b->beforePrint = o.value(QLatin1String("beforePrint")).toString();
        // Elements directly in a band have its top left corner as their origin, so their positions
        // are stored unchanged.
        for (const QJsonValue &e : o.value(QLatin1String("elements")).toArray())
            b->elements.push_back(element(e.toObject(), 0, 0));
        return b;
    }

    std::unique_ptr<Report> report(const QJsonObject &o) const
    {
        auto r = std::make_unique<Report>();
        r->name = o.value(QLatin1String("name")).toString();
        r->pipelineName = o.value(QLatin1String("pipeline")).toString();
        r->beforePrint = o.value(QLatin1String("beforePrint")).toString();
        // Without a page object, toObject() returns an empty one and the lookups below fall back
        // to A4 portrait in millimetres.
        const QJsonObject page = o.value(QLatin1String("page")).toObject();
        r->page.width = num(page, "width", 210);
        r->page.height = num(page, "height", 297);
        const QJsonArray m = page.value(QLatin1String("margins")).toArray();
        // The order is left, top, right, bottom: [10, 15, 10, 20] makes the top margin 15 and the
        // bottom one 20. An absent or empty list keeps the margins the report was created with.
        if (!m.isEmpty()) {
            if (m.size() != 4)
                fail(QStringLiteral("margins need four numbers"));
            r->page.marginLeft = m[0].toDouble();
            r->page.marginTop = m[1].toDouble();
            r->page.marginRight = m[2].toDouble();
            r->page.marginBottom = m[3].toDouble();
        }
        r->title = band(o.value(QLatin1String("title")), BandKind::Title);
        r->pageHeader = band(o.value(QLatin1String("pageHeader")), BandKind::PageHeader);
        r->detail = band(o.value(QLatin1String("detail")), BandKind::Detail);
        r->pageFooter = band(o.value(QLatin1String("pageFooter")), BandKind::PageFooter);
        r->summary = band(o.value(QLatin1String("summary")), BandKind::Summary);
        // The order in the file is the nesting, outermost group first. Generation relies on it
        // when it compares group fields and decides which footers to close.
        for (const QJsonValue &gv : o.value(QLatin1String("groups")).toArray()) {
            const QJsonObject go = gv.toObject();
            auto g = std::make_unique<Group>();
            g->name = go.value(QLatin1String("name")).toString();
            g->field = go.value(QLatin1String("field")).toString();
            if (g->field.isEmpty())
                fail(QStringLiteral("group %1 needs a field").arg(g->name));
            g->header = band(go.value(QLatin1String("header")), BandKind::GroupHeader);
            g->footer = band(go.value(QLatin1String("footer")), BandKind::GroupFooter);
            r->groups.push_back(std::move(g));
        }
        return r;
    }
};

// Handlers and pipelines are looked up in the root report, so without these links a sub-report
// would search its own empty tables. Each nested report is linked before its own sub-reports are
// handled, and children of regions are walked as well.
void linkParents(Report &r)
{
    for (Band *b : r.bands()) {
        // A std::function because the lambda has to call itself by name.
        std::function<void(std::vector<std::unique_ptr<Element>> &)> walk = [&](auto &els) {
            for (auto &e : els) {
                if (e->subReport && e->subReport->report) {
                    e->subReport->report->setParent(&r);
                    linkParents(*e->subReport->report);
                }
                walk(e->children);
            }
        };
        walk(b->elements);
    }
}

} // namespace

// Accepts a JSON object at the top level and nothing else; an array is refused even if it is well
// formed. Syntax errors are reported with their offset in the data.
std::unique_ptr<Report> loadLayoutData(const QByteArray &json, const QString &source)
{
    Loader l{source.isEmpty() ? QStringLiteral("(data)") : source};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        l.fail(QStringLiteral("%1 at offset %2").arg(err.errorString()).arg(err.offset));
    if (!doc.isObject())
        l.fail(QStringLiteral("the document must be an object"));
    auto r = l.report(doc.object());
    linkParents(*r);
    return r;
}

// The path doubles as the source name, so errors in the content also tell which file they come
// from.
std::unique_ptr<Report> loadLayout(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot read layout %1: %2").arg(path, f.errorString()));
    return loadLayoutData(f.readAll(), path);
}

} // namespace report
