// Laying out a band's elements: texts formatted for the row the band shows, memos wrapped with
// the font's metrics, stretching memos and regions moving what lies below them.
#include "report/engine_p.h"
#include "report/fonts.h"
#include "report/pipeline.h"

#include "db/format.h"

#include <QCoreApplication>
#include <algorithm>

namespace report {

namespace {

// Null prints as nothing even when there is a format. The format applies to numbers and dates;
// other types ignore it and print as plain text.
QString formatValue(const db::Value &v, const QString &fmt)
{
    if (v.isNull())
        return QString();
    if (fmt.isEmpty())
        return v.toText();
    switch (v.type()) {
    case db::Value::Type::Integer:
    case db::Value::Type::Float:
        return db::formatFloat(fmt, v.toDouble());
    case db::Value::Type::DateTime:
        return db::formatDateTime(fmt, v.toDateTime());
    default:
        return v.toText();
    }
}

// A stretching memo or a region: what lies below it moves with its height.
bool movesElementsBelow(const Element &e)
{
    // A hidden region still counts, because it closes the space it occupied; a hidden memo keeps
    // its space and moves nothing.
    return e.kind == ElementKind::Region || (e.kind == ElementKind::Memo && e.stretch && e.visible);
}

} // namespace

// Caches the field lookup per element, keyed by the element's address. A changed field name
// resolves again and clears hasText, so that text formatted for the old field is not reused.
ElementField &Generation::elementField(Report &r, const Element &e)
{
    ElementField &f = elementFields_[&e];
    if (f.index < 0 || f.field != e.field) {
        f.index = resolveField(r, e.field, e.name);
        f.field = e.field;
        f.hasText = false;
    }
    return f;
}

// LastRead takes the value from the saved row, since the pipeline may already be past the end.
// Without a saved row, or with one too short for the index, the result is a default-constructed
// value.
db::Value Generation::elementValue(Report &r, const Element &e, RowShown row)
{
    const int i = elementField(r, e).index;
    if (row == RowShown::LastRead) {
        const std::vector<db::Value> *last = lastRowOf(r);
        if (!last || i >= static_cast<int>(last->size()))
            return {};
        return (*last)[static_cast<size_t>(i)];
    }
    return pipelineOf(r).value(i);
}

QString Generation::elementText(Report &r, const Element &e, RowShown row)
{
    switch (e.kind) {
    case ElementKind::Label:
        return e.caption;
    case ElementKind::DBText: {
        if (e.field.isEmpty())
            return QString();
        db::Value v = elementValue(r, e, row);
        ElementField &f = elementField(r, e);
        // The formatted text is reused while value and format both stay the same. The types are
        // compared first, so an equal value of another type is formatted anew.
        if (f.hasText && f.value.type() == v.type() && f.value == v && f.format == e.displayFormat)
            return f.text;
        f.text = formatValue(v, e.displayFormat);
        // The lookup uses the formatted text, not the raw value, so the keys of valueTexts must be
        // written the way displayFormat prints them.
        if (const auto shown = e.valueTexts.find(f.text); shown != e.valueTexts.end())
            f.text = shown->second;
        f.value = std::move(v);
        f.format = e.displayFormat;
        f.hasText = true;
        return f.text;
    }
    case ElementKind::Memo:
        return e.field.isEmpty() ? e.caption : elementValue(r, e, row).toText();
    case ElementKind::Calc: {
        auto it = runningSumIndex_.find(&e);
        // A Calc element without a registered running sum prints as zero.
        const double sum = it == runningSumIndex_.end() ? 0.0 : state.sums[static_cast<size_t>(it->second)];
        return e.displayFormat.isEmpty() ? db::floatToStr(sum) : db::formatFloat(e.displayFormat, sum);
    }
    case ElementKind::SystemVar:
        switch (e.systemVar) {
        case SystemVarKind::PrintDateTime:
            return db::formatDateTime(e.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : e.displayFormat, printTime);
        case SystemVarKind::PageNo:
            return QString::number(state.pageNo);
        case SystemVarKind::PageNoDesc:
            return QCoreApplication::translate("report::Generation", "Página %1").arg(state.pageNo);
        }
        break;
    default:
        break;
    }
    return QString();
}

namespace {

// The box grown sideways to hold `textWidth`, anchored at the side its alignment keeps.
Box widenedToText(Box box, Align align, double textWidth)
{
    // For a box at x 100, 40 wide, and a text 50 wide, right alignment moves x to 90, centring
    // moves it to 95 and left alignment keeps 100; the width becomes 50 in all three. A box that
    // is wide enough comes back unchanged.
    const double grow = textWidth - box.w;
    if (grow <= 0)
        return box;
    if (align == Align::Right)
        box.x -= grow;
    else if (align == Align::Center)
        box.x -= grow / 2;
    box.w = textWidth;
    return box;
}

} // namespace

// The line's top is separate from the box because a memo places many lines in one box: the box
// gives the horizontal alignment and the clipping edges, top gives the baseline. Empty text
// produces no item.
void Generation::placeText(const Placement &at, const Element &e, const QString &t, double top, const Box &box, quint8 font)
{
    if (t.isEmpty())
        return;
    Item it;
    it.kind = Item::Kind::Text;
    it.font = font;
    it.color = e.color.rgba();
    const double tw = fonts.width(font, t);
    double tx = box.x;
    if (e.align == Align::Right)
        tx = box.x + box.w - tw;
    else if (e.align == Align::Center)
        tx = box.x + (box.w - tw) / 2;
    const double baseline = top + fonts.ascent(font);
    it.x = static_cast<float>(tx);
    it.y = static_cast<float>(baseline);
    it.w = static_cast<float>(tw);
    it.h = static_cast<float>(e.font.size);
    // Text reaching outside the element's box is cut at its edges.
    constexpr double kSlack = 0.01;
    // The slack keeps rounding from marking a fitting text as clipped: a left-aligned text 50.005
    // wide in a box of 50 stays unclipped.
    if (tx < box.x - kSlack || tx + tw > box.x + box.w + kSlack || baseline - fonts.ascent(font) < box.y - kSlack
        || baseline + fonts.descent(font) > box.y + box.h + kSlack) {
        it.clipped = true;
        it.clipX = static_cast<float>(box.x);
        it.clipY = static_cast<float>(box.y);
        it.clipW = static_cast<float>(std::max(0.0, box.w));
        it.clipH = static_cast<float>(std::max(0.0, box.h));
    }
    it.text = t;
    it.element = e.name;
    at.out.push_back(std::move(it));
}

// Lines already wrapped by the measuring pass are used as they are; without them the memo wraps
// its own text to the box width.
void Generation::placeMemo(const Placement &at, const Element &e, const Box &box, const QStringList *lines)
{
    const quint8 font = fonts.id(e.font);
    QStringList own;
    if (!lines) {
        own = fonts.wrap(font, elementText(at.report, e, at.row), box.w);
        lines = &own;
    }
    const double spacing = fonts.lineSpacing(font);
    double ly = box.y;
    for (const QString &l : *lines) {
        // The first line is placed even when the box is too low for it, and placeText then clips
        // it. Later lines must fit whole: with a spacing of 12 and a box 30 high, lines go at 0
        // and 12, and the third, ending at 36, is dropped.
        if (ly + spacing > box.y + box.h + kFitTolerance && ly > box.y)
            break;
        placeText(at, e, l, ly, box, font);
        ly += spacing;
    }
}

void Generation::placeLine(const Placement &at, const Element &e, const Box &box)
{
    Item it;
    it.kind = Item::Kind::Line;
    it.color = e.color.rgba();
    it.x = static_cast<float>(box.x);
    it.y = static_cast<float>(box.y);
    // A line is either horizontal or vertical: with any width it runs across and its height is
    // ignored.
    if (e.width > 0)
        it.w = static_cast<float>(box.w);
    else
        it.h = static_cast<float>(box.h);
    it.lineWidth = static_cast<float>(e.lineWidth);
    it.element = e.name;
    at.out.push_back(std::move(it));
}

void Generation::placeShape(const Placement &at, const Element &e, const Box &box)
{
    Item it;
    it.kind = Item::Kind::Rect;
    it.color = e.color.rgba();
    it.x = static_cast<float>(box.x);
    it.y = static_cast<float>(box.y);
    it.w = static_cast<float>(box.w);
    it.h = static_cast<float>(box.h);
    it.element = e.name;
    at.out.push_back(std::move(it));
}

void Generation::placeImage(const Placement &at, const Element &e, const Box &box)
{
    if (e.image.isNull())
        return;
    std::vector<QImage> &images = at.page.images;
    int index = -1;
    // Copies of a QImage that share their data have the same cacheKey, so a picture repeated in
    // many rows is stored once per page. The index is valid only for this page's list.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].cacheKey() == e.image.cacheKey())
            index = static_cast<int>(i);
    if (index < 0) {
        images.push_back(e.image);
        index = static_cast<int>(images.size() - 1);
    }
    Item it;
    it.kind = Item::Kind::Image;
    it.image = index;
    it.x = static_cast<float>(box.x);
    it.y = static_cast<float>(box.y);
    it.w = static_cast<float>(box.w);
    it.h = static_cast<float>(box.h);
    it.element = e.name;
    at.out.push_back(std::move(it));
}

void Generation::placeRegion(const Placement &at, const Box &box, std::vector<Item> *regionItems)
{
    if (!regionItems)
        return;
    for (Item &it : *regionItems) {
        // Region items were laid out from (0, 0), before the region's final position was known.
        // moveBy shifts their clip boxes along with them.
        it.moveBy(static_cast<float>(box.x), static_cast<float>(box.y));
        at.out.push_back(std::move(it));
    }
}

void Generation::placeSubReport(Element &e, const Box &box)
{
    // Only the first sub-report met is remembered. placeBands clears the pointer before each
    // layout and starts the sub-report once the band itself is on the page.
    if (!subReportFound) {
        subReportFound = &e;
        subReportFoundY = box.y;
    }
}

void Generation::place(const Placement &at, Element &e, const Box &box, const QStringList *memoLines,
                       std::vector<Item> *regionItems)
{
    switch (e.kind) {
    case ElementKind::Label: {
        // A caption is sized to its text, as a banded engine's labels are: the stored widths
        // were measured at screen resolution and may be a little short of the printed text.
        const quint8 font = fonts.id(e.font);
        const QString text = elementText(at.report, e, at.row);
        placeText(at, e, text, box.y, widenedToText(box, e.align, fonts.width(font, text)), font);
        break;
    }
    case ElementKind::DBText:
    case ElementKind::Calc:
        placeText(at, e, elementText(at.report, e, at.row), box.y, box, fonts.id(e.font));
        break;
    case ElementKind::SystemVar: {
        const quint8 font = fonts.id(e.font);
        QString text = elementText(at.report, e, at.row);
        // A page number never loses digits to its box: shorter wordings when "Página N" is too wide.
        if (e.systemVar == SystemVarKind::PageNoDesc && fonts.width(font, text) > box.w) {
            text = QCoreApplication::translate("report::Generation", "Pág. %1").arg(state.pageNo);
            if (fonts.width(font, text) > box.w)
                text = QString::number(state.pageNo);
        }
        placeText(at, e, text, box.y, box, font);
        break;
    }
    case ElementKind::Memo:
        placeMemo(at, e, box, memoLines);
        break;
    case ElementKind::Line:
        placeLine(at, e, box);
        break;
    case ElementKind::Shape:
        placeShape(at, e, box);
        break;
    case ElementKind::Image:
        placeImage(at, e, box);
        break;
    case ElementKind::Region:
        placeRegion(at, box, regionItems);
        break;
    case ElementKind::SubReport:
        placeSubReport(e, box);
        break;
    }
}

QStringList Generation::wrapped(quint8 font, const QString &text, double width)
{
    constexpr qsizetype kLong = 2000;
    if (text.size() < kLong)
        return fonts.wrap(font, text, width);
    // A band that continues over several pages is laid out again from its start on each of them,
    // so the last long text keeps its lines instead of being wrapped once per page.
    if (lastWrap_.font != font || lastWrap_.width != width || lastWrap_.text != text)
        lastWrap_ = {font, width, text, fonts.wrap(font, text, width)};
    return lastWrap_.lines;
}

// Places the elements at the offset (ox, oy) and returns the lowest bottom edge measured from oy,
// not from the page. When something can move its neighbours, all heights are measured before
// anything is placed.
double Generation::layoutElements(const Placement &at, std::vector<std::unique_ptr<Element>> &els, double ox, double oy)
{
    const bool anyMoves = std::any_of(els.begin(), els.end(), [](const auto &e) { return movesElementsBelow(*e); });
    double bottom = 0;
    if (!anyMoves) {
        for (auto &ep : els) {
            Element &e = *ep;
            if (!e.visible)
                continue;
            place(at, e, {ox + e.left * kPtPerMm, oy + e.top * kPtPerMm, e.width * kPtPerMm, e.height * kPtPerMm},
                  nullptr, nullptr);
            // A sub-report prints after its band, so its design box must not make a stretching
            // band taller.
            if (e.kind != ElementKind::SubReport)
                bottom = std::max(bottom, (e.top + e.height) * kPtPerMm);
        }
        return bottom;
    }

    // Heights first: how much each stretching memo or region grows (or a hidden region shrinks).
    struct Measured {
        Element *e;
        double top, h, growth;
        QStringList memoLines;
        std::vector<Item> regionItems;
    };
    std::vector<Measured> measured;
    measured.reserve(els.size());
    for (auto &ep : els) {
        Element &e = *ep;
        Measured m{&e, e.top * kPtPerMm, e.height * kPtPerMm, 0, {}, {}};
        if (e.kind == ElementKind::Region) {
            if (!e.visible) {
                // Negative growth pulls what lies below up by the region's full height.
                m.growth = -m.h;
            } else {
                // The children go into the region's own list, because its shift depends on
                // elements not measured yet. The page stays the real one, so that image indexes
                // remain valid.
                const Placement inner{at.report, at.row, at.page, m.regionItems};
                const double contentBottom = layoutElements(inner, e.children, 0, 0);
                if (e.stretch && contentBottom > m.h)
                    m.growth = contentBottom - m.h;
            }
        } else if (e.kind == ElementKind::Memo && e.visible) {
            const quint8 font = fonts.id(e.font);
            // A memo that does not stretch is wrapped here as well, since its lines are handed to
            // place below.
            m.memoLines = wrapped(font, elementText(at.report, e, at.row), e.width * kPtPerMm);
            const double need = m.memoLines.size() * fonts.lineSpacing(font);
            // Five lines at a spacing of 12 need 60, so a memo 40 high grows by 20.
            if (e.stretch && need > m.h)
                m.growth = need - m.h;
        }
        measured.push_back(std::move(m));
    }
    for (Measured &m : measured) {
        Element &e = *m.e;
        if (!e.visible)
            continue;
        double shift = 0;
        // Above and below are judged by design positions, so the order of the elements does not
        // matter and the growths add up. If a memo from 10 to 50 grows by 20, an element at 50
        // moves to 70, while one at 30, beside the memo, stays.
        for (const Measured &above : measured)
            if (&above != &m && above.growth != 0 && movesElementsBelow(*above.e) && above.top + above.h <= m.top + kFitTolerance)
                shift += above.growth;
        const double h = m.h + std::max(0.0, m.growth);
        place(at, e, {ox + e.left * kPtPerMm, oy + m.top + shift, e.width * kPtPerMm, h},
              e.kind == ElementKind::Memo ? &m.memoLines : nullptr,
              e.kind == ElementKind::Region ? &m.regionItems : nullptr);
        if (e.kind != ElementKind::SubReport)
            bottom = std::max(bottom, m.top + shift + h);
    }
    return bottom;
}

double Generation::layoutBand(Report &r, Band &b, RowShown row, std::vector<Item> &out, Page &page)
{
    // Bands lay out at (0, 0); PageFill::put moves them to their place.
    const double content = layoutElements(Placement{r, row, page, out}, b.elements, 0, 0);
    const double design = b.height * kPtPerMm;
    // With a design height of 20 and content reaching 35, a stretching band reports 35 and a fixed
    // one 20. A stretching band never gets lower than its design, even when hidden regions shrink
    // the content.
    return b.stretch ? std::max(design, content) : design;
}

} // namespace report
