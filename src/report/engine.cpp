#include "report/engine.h"
#include "report/fonts.h"
#include "report/pipeline.h"

#include "db/format.h"
#include "db/value.h"

#include <QDateTime>
#include <algorithm>

namespace report {

namespace {

constexpr double kEps = 0.01;   // points

// Installs a generator as the report's row source for the length of a call.
struct RowSourceScope {
    Report &r;
    RowSource *old;
    RowSourceScope(Report &rep, RowSource *s) : r(rep), old(rep.setRowSource(s)) {}
    ~RowSourceScope() { r.setRowSource(old); }
    RowSourceScope(const RowSourceScope &) = delete;
    RowSourceScope &operator=(const RowSourceScope &) = delete;
};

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

bool isShifter(const Element &e)
{
    return e.kind == ElementKind::Region || (e.kind == ElementKind::Memo && e.stretch && e.visible);
}

template <typename F>
void walkElements(std::vector<std::unique_ptr<Element>> &els, F &&f)
{
    for (auto &e : els) {
        f(*e);
        walkElements(e->children, f);
    }
}

} // namespace

Generator::Generator(Report &report) : report_(report), fm_(FontMetrics::instance()) {}
Generator::~Generator() = default;

Pipeline &Generator::pipeOf(Report &r)
{
    Pipeline *p = r.pipeline();
    if (!p)
        throw ReportError(QStringLiteral("No data pipeline \"%1\" is bound for report %2").arg(r.pipelineName, r.name));
    return *p;
}

int Generator::resolve(Report &r, const QString &field, const QString &owner)
{
    auto &cache = fieldCache_[&r];
    auto it = cache.find(field);
    if (it != cache.end())
        return it->second;
    const int i = pipeOf(r).fieldIndex(field);
    if (i < 0)
        throw ReportError(QStringLiteral("Field '%1' not found in data pipeline \"%2\" (%3)")
                              .arg(field, r.pipelineName, owner));
    cache.emplace(field, i);
    Used &u = used_[&r];
    if (static_cast<size_t>(i) >= u.flag.size())
        u.flag.resize(static_cast<size_t>(i) + 1, 0);
    if (!u.flag[static_cast<size_t>(i)]) {
        u.flag[static_cast<size_t>(i)] = 1;
        u.fields.push_back(i);
    }
    return i;
}

void Generator::fire(const QString &name, Report &r, Band *band, Group *group, Ctx ctx)
{
    if (name.isEmpty())
        return;
    const EventHandler *h = r.handler(name);
    if (!h)
        throw ReportError(QStringLiteral("Event handler \"%1\" is not bound").arg(name));
    EventSender s{r, band, group};
    const Ctx saved = eventCtx_;
    eventCtx_ = ctx;
    struct Back {
        Ctx &c;
        Ctx v;
        ~Back() { c = v; }
    } back{eventCtx_, saved};
    (*h)(s);
}

void Generator::keepRow(Report &r, std::vector<db::Value> &into)
{
    const Used &u = used_[&r];
    Pipeline &p = pipeOf(r);
    into.resize(u.flag.size());
    for (int i : u.fields)
        into[static_cast<size_t>(i)] = p.value(i);
}

const std::vector<db::Value> *Generator::keptRow(const Report &r) const
{
    if (&r == &report_)
        return state_.hasPrevious ? &state_.previous : nullptr;
    if (state_.hasSub && state_.sub.report == &r)
        return state_.sub.hasPrevious ? &state_.sub.previous : nullptr;
    return nullptr;
}

// Report::fieldValue() from a handler: the row the band being printed shows. A field first read
// here becomes one of the kept fields from the next row on.
db::Value Generator::fieldValue(const Report &cr, const QString &field)
{
    Report &r = const_cast<Report &>(cr);
    Pipeline *pp = r.pipeline();
    if (!pp)
        return {};
    Pipeline &p = *pp;
    const int i = p.fieldIndex(field);
    if (i < 0)
        throw ReportError(QStringLiteral("Field '%1' not found in pipeline %2").arg(field, r.pipelineName));
    resolve(r, field, QStringLiteral("event handler"));
    if (eventCtx_ == Ctx::Previous) {
        const std::vector<db::Value> *kept = keptRow(r);
        if (!kept || i >= static_cast<int>(kept->size()))
            return {};
        return (*kept)[static_cast<size_t>(i)];
    }
    return p.eof() ? db::Value() : p.value(i);
}

namespace {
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
} // namespace

void Generator::collect(Report &r)
{
    for (Band *b : r.bands()) {
        walkElements(b->elements, [&](Element &e) {
            if (e.kind == ElementKind::Calc) {
                int level = -1;
                if (!e.resetGroup.isEmpty()) {
                    for (size_t g = 0; g < r.groups.size(); ++g)
                        if (r.groups[g]->name.compare(e.resetGroup, Qt::CaseInsensitive) == 0)
                            level = static_cast<int>(g);
                    if (level < 0)
                        throw ReportError(QStringLiteral("Element %1 resets on unknown group \"%2\"").arg(e.name, e.resetGroup));
                }
                const int field = e.field.isEmpty() ? -1 : resolve(r, e.field, e.name);
                auto it = calcIndex_.find(&e);
                if (it == calcIndex_.end()) {
                    calcIndex_.emplace(&e, static_cast<int>(calcs_.size()));
                    calcs_.push_back({&e, &r, level, field});
                } else {
                    calcs_[static_cast<size_t>(it->second)] = {&e, &r, level, field};
                }
            } else if ((e.kind == ElementKind::DBText || e.kind == ElementKind::Memo) && e.visible && !e.field.isEmpty()) {
                resolve(r, e.field, e.name);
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
        for (const QString &f : pipeOf(r).fieldNames())
            resolve(r, f, r.name);
    state_.sums.resize(calcs_.size(), 0.0);
}

void Generator::begin()
{
    state_ = State{};
    calcs_.clear();
    calcIndex_.clear();
    fieldCache_.clear();
    elementField_.clear();
    used_.clear();
    begun_ = false;
    if (!fixedTime_)
        printTime_ = db::toDays(QDateTime::currentDateTime());
    Pipeline &p = pipeOf(report_);
    checkHandlers(report_);
    RowSourceScope rows(report_, this);
    fire(report_.beforePrint, report_, nullptr, nullptr);
    p.first();
    groupField_.clear();
    for (auto &g : report_.groups)
        groupField_.push_back(resolve(report_, g->field, g->name));
    collect(report_);
    begun_ = true;
}

bool Generator::done() const
{
    return begun_ && state_.phase == State::Phase::Done && state_.pending.empty() && !state_.hasSub;
}

Generator::Checkpoint Generator::checkpoint() const
{
    return Checkpoint{std::make_shared<State>(state_)};
}

void Generator::restore(const Checkpoint &cp)
{
    state_ = *cp.state;
    state_.sums.resize(calcs_.size(), 0.0);
    pipeOf(report_).seek(state_.row);
    if (state_.hasSub && state_.sub.report)
        pipeOf(*state_.sub.report).seek(state_.sub.row);
}

Generator::FieldSlot &Generator::slot(Report &r, const Element &e)
{
    FieldSlot &s = elementField_[&e];
    if (s.index < 0 || s.field != e.field) {
        s.index = resolve(r, e.field, e.name);
        s.field = e.field;
        s.hasText = false;
    }
    return s;
}

db::Value Generator::fieldValue(Report &r, const Element &e, Ctx ctx)
{
    const int i = slot(r, e).index;
    if (ctx == Ctx::Previous) {
        const std::vector<db::Value> *kept = keptRow(r);
        if (!kept || i >= static_cast<int>(kept->size()))
            return {};
        return (*kept)[static_cast<size_t>(i)];
    }
    return pipeOf(r).value(i);
}

QString Generator::text(Report &r, const Element &e, Ctx ctx)
{
    switch (e.kind) {
    case ElementKind::Label:
        return e.caption;
    case ElementKind::DBText: {
        if (e.field.isEmpty())
            return QString();
        db::Value v = fieldValue(r, e, ctx);
        FieldSlot &s = slot(r, e);
        if (s.hasText && s.value.type() == v.type() && s.value == v && s.format == e.displayFormat)
            return s.text;
        s.text = formatValue(v, e.displayFormat);
        s.value = std::move(v);
        s.format = e.displayFormat;
        s.hasText = true;
        return s.text;
    }
    case ElementKind::Memo:
        return e.field.isEmpty() ? e.caption : fieldValue(r, e, ctx).toText();
    case ElementKind::Calc: {
        auto it = calcIndex_.find(&e);
        const double sum = it == calcIndex_.end() ? 0.0 : state_.sums[static_cast<size_t>(it->second)];
        return e.displayFormat.isEmpty() ? db::floatToStr(sum) : db::formatFloat(e.displayFormat, sum);
    }
    case ElementKind::SystemVar:
        switch (e.systemVar) {
        case SystemVarKind::PrintDateTime:
            return db::formatDateTime(e.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : e.displayFormat, printTime_);
        case SystemVarKind::PageNo:
            return QString::number(state_.pageNo);
        case SystemVarKind::PageNoDesc:
            return QStringLiteral("Página %1").arg(state_.pageNo);
        }
        break;
    default:
        break;
    }
    return QString();
}

// Lays out a list of elements whose container origin is (ox, oy) in points. Returns the bottom of
// the content relative to oy. Items go to `out`.
double Generator::layoutList(Report &r, std::vector<std::unique_ptr<Element>> &els, double ox, double oy,
                             Ctx ctx, Page &page, bool emitting, std::vector<Item> &out)
{
    struct Info {
        Element *e;
        double top, h, delta;
        QStringList lines;
        std::vector<Item> inner;
        double innerBottom = 0;
    };
    bool anyShifter = false;
    for (auto &e : els)
        if (isShifter(*e)) {
            anyShifter = true;
            break;
        }

    double bottom = 0;
    auto emitText = [&](const Element &e, const QString &t, double x, double y, double w, quint8 fid) {
        if (t.isEmpty())
            return;
        Item it;
        it.kind = Item::Kind::Text;
        it.font = fid;
        it.color = e.color.rgba();
        const double tw = fm_.width(fid, t);
        double tx = x;
        if (e.align == Align::Right)
            tx = x + w - tw;
        else if (e.align == Align::Center)
            tx = x + (w - tw) / 2;
        it.x = static_cast<float>(tx);
        it.y = static_cast<float>(y + fm_.ascent(fid));
        it.w = static_cast<float>(tw);
        it.h = static_cast<float>(e.font.size);
        it.text = t;
        it.element = e.name;
        out.push_back(std::move(it));
    };

    // Emits one element at (x, y) with height h (points); memo lines and region items precomputed.
    auto place = [&](Element &e, double x, double y, double h, const QStringList *lines, std::vector<Item> *inner) {
        const double w = e.width * kPtPerMm;
        switch (e.kind) {
        case ElementKind::Label:
        case ElementKind::DBText:
        case ElementKind::Calc:
        case ElementKind::SystemVar:
            emitText(e, text(r, e, ctx), x, y, w, fm_.id(e.font));
            break;
        case ElementKind::Memo: {
            const quint8 fid = fm_.id(e.font);
            QStringList own;
            if (!lines) {
                own = fm_.wrap(fid, text(r, e, ctx), w);
                lines = &own;
            }
            const double ls = fm_.lineSpacing(fid);
            double ly = y;
            for (const QString &l : *lines) {
                if (ly + ls > y + h + kEps && ly > y)
                    break;
                emitText(e, l, x, ly, w, fid);
                ly += ls;
            }
            break;
        }
        case ElementKind::Line: {
            Item it;
            it.kind = Item::Kind::Line;
            it.color = e.color.rgba();
            it.x = static_cast<float>(x);
            it.y = static_cast<float>(y);
            if (e.width > 0) {
                it.w = static_cast<float>(w);
            } else {
                it.h = static_cast<float>(h);
            }
            it.lineWidth = static_cast<float>(e.lineWidth);
            it.element = e.name;
            out.push_back(std::move(it));
            break;
        }
        case ElementKind::Shape: {
            Item it;
            it.kind = Item::Kind::Rect;
            it.color = e.color.rgba();
            it.x = static_cast<float>(x);
            it.y = static_cast<float>(y);
            it.w = static_cast<float>(w);
            it.h = static_cast<float>(h);
            it.element = e.name;
            out.push_back(std::move(it));
            break;
        }
        case ElementKind::Image: {
            if (e.image.isNull())
                break;
            int idx = -1;
            for (size_t i = 0; i < page.images.size(); ++i)
                if (page.images[i].cacheKey() == e.image.cacheKey())
                    idx = static_cast<int>(i);
            if (idx < 0) {
                page.images.push_back(e.image);
                idx = static_cast<int>(page.images.size() - 1);
            }
            Item it;
            it.kind = Item::Kind::Image;
            it.image = idx;
            it.x = static_cast<float>(x);
            it.y = static_cast<float>(y);
            it.w = static_cast<float>(w);
            it.h = static_cast<float>(h);
            it.element = e.name;
            out.push_back(std::move(it));
            break;
        }
        case ElementKind::Region:
            if (inner)
                for (Item &it : *inner) {
                    it.x += static_cast<float>(x);
                    it.y += static_cast<float>(y);
                    out.push_back(std::move(it));
                }
            break;
        case ElementKind::SubReport:
            if (emitting && !subFound_) {
                subFound_ = &e;
                subFoundY_ = y;
            }
            break;
        }
    };

    if (!anyShifter) {
        for (auto &ep : els) {
            Element &e = *ep;
            if (!e.visible)
                continue;
            const double h = e.height * kPtPerMm;
            place(e, ox + e.left * kPtPerMm, oy + e.top * kPtPerMm, h, nullptr, nullptr);
            if (e.kind != ElementKind::SubReport)
                bottom = std::max(bottom, (e.top + e.height) * kPtPerMm);
        }
        return bottom;
    }

    std::vector<Info> infos;
    infos.reserve(els.size());
    for (auto &ep : els) {
        Element &e = *ep;
        Info in{&e, e.top * kPtPerMm, e.height * kPtPerMm, 0, {}, {}, 0};
        if (e.kind == ElementKind::Region) {
            if (!e.visible) {
                in.delta = -in.h;
            } else {
                in.innerBottom = layoutList(r, e.children, 0, 0, ctx, page, emitting, in.inner);
                if (e.stretch && in.innerBottom > in.h)
                    in.delta = in.innerBottom - in.h;
            }
        } else if (e.kind == ElementKind::Memo && e.visible) {
            const quint8 fid = fm_.id(e.font);
            in.lines = fm_.wrap(fid, text(r, e, ctx), e.width * kPtPerMm);
            const double need = in.lines.size() * fm_.lineSpacing(fid);
            if (e.stretch && need > in.h)
                in.delta = need - in.h;
        }
        infos.push_back(std::move(in));
    }
    for (Info &in : infos) {
        Element &e = *in.e;
        if (!e.visible)
            continue;
        double shift = 0;
        for (const Info &s : infos)
            if (&s != &in && s.delta != 0 && isShifter(*s.e) && s.top + s.h <= in.top + kEps)
                shift += s.delta;
        const double h = in.h + std::max(0.0, in.delta);
        const bool hasLines = e.kind == ElementKind::Memo;
        place(e, ox + e.left * kPtPerMm, oy + in.top + shift, h, hasLines ? &in.lines : nullptr,
              e.kind == ElementKind::Region ? &in.inner : nullptr);
        if (e.kind != ElementKind::SubReport)
            bottom = std::max(bottom, in.top + shift + h);
    }
    return bottom;
}

double Generator::bandHeight(Report &r, Band &b, Ctx ctx, std::vector<Item> &out, Page &page)
{
    // The caller sets the origin through the first items' translation; bands lay out at (0, 0).
    const double content = layoutList(r, b.elements, 0, 0, ctx, page, true, out);
    const double design = b.height * kPtPerMm;
    return b.stretch ? std::max(design, content) : design;
}

void Generator::accumulate(Report &owner, Ctx ctx)
{
    Pipeline &p = pipeOf(owner);
    (void)ctx;
    for (size_t i = 0; i < calcs_.size(); ++i) {
        const Calc &c = calcs_[i];
        if (c.owner != &owner || c.field < 0)
            continue;
        state_.sums[i] += toNumber(p.value(c.field));
    }
}

bool Generator::refill()
{
    State &s = state_;
    Pipeline &p = pipeOf(report_);
    const int groups = static_cast<int>(report_.groups.size());
    for (;;) {
        switch (s.phase) {
        case State::Phase::Done:
            return false;
        case State::Phase::End:
            s.phase = State::Phase::Done;
            return false;
        case State::Phase::Rows:
            break;
        }
        if (p.eof()) {
            if (s.row == 0 && !s.hasPrevious && report_.title)
                s.pending.push_back({Unit::Kind::Band, report_.title.get(), nullptr, Ctx::Current, 0});
            if (s.hasPrevious)
                for (int g = groups - 1; g >= 0; --g)
                    if (Band *f = report_.groups[static_cast<size_t>(g)]->footer.get())
                        s.pending.push_back({Unit::Kind::Band, f, report_.groups[static_cast<size_t>(g)].get(), Ctx::Previous, g});
            if (report_.summary)
                s.pending.push_back({Unit::Kind::Band, report_.summary.get(), nullptr,
                                     s.hasPrevious ? Ctx::Previous : Ctx::Current, 0});
            s.phase = State::Phase::End;
            if (!s.pending.empty())
                return true;
            continue;
        }
        if (!s.rowQueued) {
            if (s.row == 0 && !s.hasPrevious && report_.title)
                s.pending.push_back({Unit::Kind::Band, report_.title.get(), nullptr, Ctx::Current, 0});
            int k = groups;
            if (!s.hasPrevious) {
                k = 0;
            } else {
                for (int g = 0; g < groups; ++g) {
                    const int f = groupField_[static_cast<size_t>(g)];
                    if (p.value(f) != s.previous[static_cast<size_t>(f)]) {
                        k = g;
                        break;
                    }
                }
            }
            if (s.hasPrevious && k < groups) {
                for (int g = groups - 1; g >= k; --g)
                    if (Band *f = report_.groups[static_cast<size_t>(g)]->footer.get())
                        s.pending.push_back({Unit::Kind::Band, f, report_.groups[static_cast<size_t>(g)].get(), Ctx::Previous, g});
                s.pending.push_back({Unit::Kind::Reset, nullptr, nullptr, Ctx::Current, k});
            }
            for (int g = k; g < groups; ++g)
                if (Band *h = report_.groups[static_cast<size_t>(g)]->header.get())
                    s.pending.push_back({Unit::Kind::Band, h, report_.groups[static_cast<size_t>(g)].get(), Ctx::Current, g});
            s.pending.push_back({Unit::Kind::Accumulate, nullptr, nullptr, Ctx::Current, 0});
            if (report_.detail)
                s.pending.push_back({Unit::Kind::Band, report_.detail.get(), nullptr, Ctx::Current, 0});
            s.rowQueued = true;
            return true;
        }
        // Only the fields the layout reads are kept for the footers and the summary.
        keepRow(report_, s.previous);
        s.hasPrevious = true;
        p.next();
        ++s.row;
        s.rowQueued = false;
    }
}

Page Generator::nextPage()
{
    if (!begun_)
        throw ReportError(QStringLiteral("The report has not been started"));
    if (done())
        throw ReportError(QStringLiteral("The report has no more pages"));
    State &s = state_;
    RowSourceScope rows(report_, this);
    ++s.pageNo;
    Page page;
    // Past the last row, page bands show the last row read as well.
    const Ctx pageCtx = s.hasPrevious && pipeOf(report_).eof() ? Ctx::Previous : Ctx::Current;
    page.number = s.pageNo;
    const PageSetup &ps = report_.page;
    page.width = ps.width * kPtPerMm;
    page.height = ps.height * kPtPerMm;
    const double left = ps.marginLeft * kPtPerMm;
    const bool footer = report_.pageFooter && report_.pageFooter->visible;
    const double footerTop = (ps.height - ps.marginBottom - (footer ? report_.pageFooter->height : 0)) * kPtPerMm;
    double y = ps.marginTop * kPtPerMm;
    std::vector<Item> &scratch = scratch_;
    scratch.clear();
    page.items.reserve(lastItemCount_ + lastItemCount_ / 4);

    auto put = [&](double at) {
        for (Item &it : scratch) {
            it.x += static_cast<float>(left);
            it.y += static_cast<float>(at);
            page.items.push_back(std::move(it));
        }
        scratch.clear();
    };

    if (report_.pageHeader) {
        Band &b = *report_.pageHeader;
        fire(b.beforePrint, report_, &b, nullptr, pageCtx);
        if (b.visible) {
            const double h = bandHeight(report_, b, pageCtx, scratch, page);
            put(y);
            y += h;
        }
    }
    if (s.hasSub) {
        s.sub.startY = -1;
        s.sub.resumeY = -1;
    }
    bool placedAny = false;
    for (;;) {
        if (s.hasSub) {
            SubRun &sr = s.sub;
            Report &sub = *sr.report;
            Pipeline &sp = pipeOf(sub);
            Band *b = nullptr;
            switch (sr.phase) {
            case SubRun::Phase::Title:
                b = sub.title.get();
                break;
            case SubRun::Phase::Rows:
                if (sp.eof()) {
                    sr.phase = SubRun::Phase::Summary;
                    continue;
                }
                if (!sr.accumulated) {
                    accumulate(sub, Ctx::Sub);
                    sr.accumulated = true;
                }
                b = sub.detail.get();
                break;
            case SubRun::Phase::Summary:
                b = sub.summary.get();
                break;
            case SubRun::Phase::Done:
                if (sr.resumeY >= 0)
                    y = std::max(y, sr.resumeY);
                s.hasSub = false;
                continue;
            }
            auto advance = [&] {
                switch (sr.phase) {
                case SubRun::Phase::Title: sr.phase = SubRun::Phase::Rows; break;
                case SubRun::Phase::Rows:
                    keepRow(sub, sr.previous);
                    sr.hasPrevious = true;
                    sp.next();
                    ++sr.row;
                    sr.accumulated = false;
                    break;
                case SubRun::Phase::Summary: sr.phase = SubRun::Phase::Done; break;
                case SubRun::Phase::Done: break;
                }
            };
            // The summary shows the last row read.
            const Ctx subCtx = sr.phase == SubRun::Phase::Summary ? Ctx::Previous : Ctx::Sub;
            if (b)
                fire(b->beforePrint, sub, b, nullptr, subCtx);
            if (!b || !b->visible) {
                advance();
                continue;
            }
            const double at = sr.startY >= 0 ? sr.startY : y;
            scratch.clear();
            const double h = bandHeight(sub, *b, subCtx, scratch, page);
            if (at + h > footerTop + kEps && placedAny) {
                scratch.clear();
                break;
            }
            put(at);
            y = std::max(y, at + h);
            if (sr.startY >= 0)
                y = at + h;
            sr.startY = -1;
            placedAny = true;
            advance();
            continue;
        }
        if (s.pending.empty() && !refill())
            break;
        Unit u = s.pending.front();
        if (u.kind == Unit::Kind::Accumulate) {
            accumulate(report_, Ctx::Current);
            s.pending.pop_front();
            continue;
        }
        if (u.kind == Unit::Kind::Reset) {
            for (size_t i = 0; i < calcs_.size(); ++i)
                if (calcs_[i].owner == &report_ && calcs_[i].resetLevel >= u.level)
                    s.sums[i] = 0;
            s.pending.pop_front();
            continue;
        }
        Band &b = *u.band;
        fire(b.beforePrint, report_, &b, u.group, u.ctx);
        if (!b.visible || (b.height <= 0 && b.elements.empty())) {
            s.pending.pop_front();
            continue;
        }
        scratch.clear();
        subFound_ = nullptr;
        const double h = bandHeight(report_, b, u.ctx, scratch, page);
        if (y + h > footerTop + kEps && placedAny) {
            scratch.clear();
            subFound_ = nullptr;
            break;
        }
        put(y);
        const double bandTop = y;
        y += h;
        placedAny = true;
        s.pending.pop_front();
        if (subFound_) {
            Element *el = subFound_;
            subFound_ = nullptr;
            if (el->subReport && el->subReport->report) {
                Report &sub = *el->subReport->report;
                if (sub.parent() == nullptr)
                    sub.setParent(&report_);
                Pipeline &sp = pipeOf(sub);
                checkHandlers(sub);
                fire(sub.beforePrint, sub, nullptr, nullptr);
                sp.first();
                fieldCache_.erase(&sub);
                used_.erase(&sub);
                collect(sub);
                for (size_t i = 0; i < calcs_.size(); ++i)
                    if (calcs_[i].owner == &sub)
                        s.sums[i] = 0;
                s.hasSub = true;
                s.sub = SubRun{};
                s.sub.element = el;
                s.sub.report = &sub;
                s.sub.startY = bandTop + subFoundY_;
                s.sub.resumeY = y;
                y = bandTop + subFoundY_;
            }
        }
    }
    if (footer) {
        Band &b = *report_.pageFooter;
        const Ctx footerCtx = s.hasPrevious && pipeOf(report_).eof() ? Ctx::Previous : Ctx::Current;
        fire(b.beforePrint, report_, &b, nullptr, footerCtx);
        if (b.visible) {
            scratch.clear();
            bandHeight(report_, b, footerCtx, scratch, page);
            put(footerTop);
        }
    }
    lastItemCount_ = page.items.size();
    return page;
}

} // namespace report
