/*
 * Takes one trace from the filter to a result: it checks the filter, widens it when asked,
 * composes the queries, reads the listing, the hidden figures and the mass balance, and later
 * fills the report page and the workbook sheets from what it kept. The order is fixed: widen()
 * settles traced_, compose() builds the queries from it, and only then can they be opened. What a
 * run leaves in the members is read afterwards by the layout, the sheets and the box rows. The
 * balance may be read on a second thread, over a connection of its own, while the listing is read
 * on the caller's.
 */
#include "reports/trace/job.h"

#include "reports/trace/composition.h"
#include "reports/trace/record.h"
#include "reports/trace/texts.h"
#include "reports/trace/workbook_sheets.h"

#include "data/helpers.h"
#include "db/database.h"
#include "db/format.h"
#include "db/read_snapshot.h"
#include "db/session.h"
#include "report/layout.h"
#include "report/model.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <set>

namespace trace {

namespace {

using reports::kNadaParaImprimir;

QString kilos(double v)
{
    return db::formatFloat(QStringLiteral("#,0.000"), v) + QStringLiteral(" kg");
}

QString count(double v)
{
    return db::formatFloat(QStringLiteral("#,0"), v);
}

// Pieces and gross weight are left out, so a line reads as customers, boxes and net kilos.
QString figuresText(const TraceJob::Figures &f)
{
    return QStringLiteral("%1, %2, %3")
        .arg(TraceJob::counted(f.customers, Texts::tr("cliente"), Texts::tr("clientes")),
             TraceJob::counted(f.boxes, Texts::tr("caixa"), Texts::tr("caixas")), kilos(f.net));
}

// The balance read on the snapshot's twin connection (a session of its own: sessions are not shared
// between threads).
Balance balanceOn(db::ConnectionHandle twin, const reports::ComposedQuery &composed)
{
    const QString alias = QStringLiteral("Twin");
    db::Session session(alias);   // on leaving, the twin forgets it
    twin->setSession(&session);
    session.registerHandle(twin);
    // The locals die in reverse order, so the query and the database are gone before the session
    // they point to.
    db::Database database(alias, &session);
    database.attach(twin);
    db::Query q(alias, &session);
    reports::bindComposed(q, composed);
    q.open();
    return readBalance(q);
}

} // namespace

TraceJob::TraceJob(const QString &alias) : ReportJob(kNadaParaImprimir), alias_(alias), Q_Rastreio(alias)
{
    // One-way reading is only the starting state: execute() turns it off because its rows are read
    // twice, and openMainQueryOnly() turns it on again.
    Q_Rastreio.setUniDirectional(true);
}

TraceJob::~TraceJob() = default;

std::vector<Company> TraceJob::companies() const
{
    return reports::grantedCompanies(alias_);
}

qint64 TraceJob::runCompany() const
{
    // Zero in the filter means the session's company; if that is zero as well, execute() refuses
    // the run.
    if (filter_.empresa != 0)
        return filter_.empresa;
    return data::EmpresaAtual().toInt();
}

QString TraceJob::counted(qint64 n, const QString &one, const QString &many)
{
    // Only exactly 1 takes the singular, so zero gives "0 caixas".
    return count(double(n)) + QLatin1Char(' ') + (n == 1 ? one : many);
}

QStringList TraceJob::summaryLines(const Totals &t)
{
    QStringList out;
    QStringList links;
    // Link values start at 1 and byLink at 0, so slot 0 is Link(1) and slot 3 is Link(4). Kinds
    // without boxes are skipped, and the whole line goes when none has any.
    for (int k = 0; k < 4; ++k)
        if (t.byLink[k].boxes > 0)
            links << QStringLiteral("%1: %2").arg(linkText(Link(k + 1)), figuresText(t.byLink[k]));
    if (!links.isEmpty())
        out << Texts::tr("Por ligação (Lote: certa; Data de abate e Ordem de produção: mesmo dia de abate, possível): ")
                   + links.join(QStringLiteral("; "));
    if (t.naoExpedidas.boxes > 0)
        out << Texts::tr("Ainda não expedido: %1 (listadas à parte, ao fim, com o pedido): bloqueie-as")
                   .arg(figuresText(t.naoExpedidas));
    if (const std::optional<QString> hidden = hiddenLine(t))
        out << *hidden;
    return out;
}

std::optional<QString> TraceJob::hiddenLine(const Totals &t)
{
    if (t.ocultas.boxes == 0)
        return std::nullopt;
    return Texts::tr("Fora do seu acesso: %1 (sem nomes); a lista está incompleta: peça o rastreio a quem vê "
                     "todas as regiões e equipes de venda")
        .arg(figuresText(t.ocultas));
}

QList<output::SheetTable> TraceJob::moreSheets()
{
    // Both sheets come from the last run's result_, and the record's seconds are taken at this
    // call.
    requireRows();
    return {{kSheetBalanco, balanceRows(result_.balance)},
            {kSheetRegistro, recordRows(recordOf(*this, secondsSinceStart()), companyName_)}};
}

// Builds the listing, its box-by-box form, the totals and the balance from the same traced_ and
// the same lot days, so the four describe one trace. mode_ is kept for addHiddenTotals(); the
// balance is composed without an access mode.
void TraceJob::compose(qint64 empresa)
{
    mode_ = accessModeOf(reports::filtroDigitacaoPedido(empresa, alias_));
    const AccessMode mode = mode_;
    QList<SlaughterDay> lotDays;
    // The days are looked up only when lots or an origin are named; otherwise the compositions get
    // an empty list.
    if (!traced_.lotes.isEmpty() || !traced_.origem.trimmed().isEmpty()) {
        db::Query q(alias_);
        reports::bindComposed(q, composeLotDays(traced_, empresa));
        for (q.open(); !q.eof(); q.next()) {
            const db::Field &sif = q.fieldByName(QStringLiteral("SIF"));
            // A null SIF stays without a value, so it cannot be taken for a real zero.
            lotDays << SlaughterDay{q.fieldByName(QStringLiteral("DIA")).asDateTime(),
                                    sif.isNull() ? std::nullopt : std::optional<double>(sif.asFloat()),
                                    q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()};
        }
    }
    composed_ = composeTrace(traced_, empresa, mode, lotDays);
    // A copy, so that traced_ keeps the listing's own porCaixa, which layoutForRun() reads to show
    // or hide the box column.
    TraceFilter perBox = traced_;
    perBox.porCaixa = true;
    boxesComposed_ = composeTrace(perBox, empresa, mode, lotDays);
    totalsComposed_ = composeTotals(traced_, empresa, mode, lotDays);
    balanceComposed_ = composeBalance(traced_, empresa, lotDays);
}

// No value means go on, with traced_ ready; a message means there is nothing to widen, and traced_
// is then still the plain filter.
std::optional<QString> TraceJob::widen(qint64 empresa)
{
    traced_ = filter_;
    if (!filter_.ampliar)
        return std::nullopt;
    db::Query q(alias_);
    reports::bindComposed(q, composeOrigins(filter_, empresa));
    bool anyBox = false;
    // Starts blank and takes over only the company and the box-by-box choice. The box or order the
    // user named is dropped, or the trace would stay narrowed to it. Rows (lot 12, day A), (lot
    // 10, day A) and (lot 10, no day) give lots 10 and 12 and the single day A.
    TraceFilter w;
    w.empresa = filter_.empresa;
    w.porCaixa = filter_.porCaixa;
    w.ampliar = true;
    for (q.open(); !q.eof(); q.next()) {
        anyBox = true;
        const db::Field &lote = q.fieldByName(QStringLiteral("NUMERO_LOTE"));
        if (!lote.isNull() && !w.lotes.contains(lote.asInteger()))
            w.lotes << lote.asInteger();
        const db::Field &dia = q.fieldByName(QStringLiteral("DATA_ABATE"));
        if (!dia.isNull() && !w.diasAbate.contains(dia.asDateTime()))
            w.diasAbate << dia.asDateTime();
    }
    const QString from = describeFilter(filter_).join(QStringLiteral("; "));
    if (!anyBox)
        return Texts::tr("Nenhuma caixa encontrada para %1.").arg(from);
    // Boxes were found but none gave a lot or a day. Going on would trace with a filter that names
    // no slaughter at all.
    if (w.lotes.isEmpty() && w.diasAbate.isEmpty())
        return Texts::tr("Sem ligação com nenhum abate (sem quarteio, sem data de abate no lote de entrada nem na "
                        "ordem de produção): nada a ampliar para %1.").arg(from);
    // Sorted so that the same boxes give the same filter, whatever order their rows came in.
    std::sort(w.lotes.begin(), w.lotes.end());
    std::sort(w.diasAbate.begin(), w.diasAbate.end());
    traced_ = w;
    return std::nullopt;
}

const TraceJob::Result &TraceJob::execute()
{
    beginRun();
    started_ = QDateTime::currentDateTime();
    clock_.start();
    author_ = data::UsuarioBanco();
    // Last run's figures and rows go before the checks, so a refused run cannot show them.
    result_ = {};
    Q_Rastreio.close();
    auto refuse = [this](CheckFailure c) -> const Result & {
        // The message is copied before the check is moved from; the other way round it would be
        // read from an emptied object.
        result_.message = c.message;
        result_.check = std::move(c);
        return result_;
    };
    if (auto c = checkFilter(filter_))
        return refuse(*c);
    const qint64 empresa = runCompany();
    if (empresa == 0)
        return refuse({Texts::tr("Empresa: selecione a empresa!!!"), QStringLiteral("cbEmpresa")});
    // The name doubles as the permission check: it stays empty when the company is not in the
    // user's list.
    companyName_.clear();
    for (const Company &c : companies())
        if (c.code == empresa)
            companyName_ = c.name;
    if (companyName_.isEmpty())
        return refuse({Texts::tr("Empresa: a empresa %1 não está liberada para o usuário!!!").arg(empresa),
                       QStringLiteral("cbEmpresa")});

    // Nothing to widen counts as an empty run, not as a refused filter, so no field is named.
    if (const std::optional<QString> nothing = widen(empresa)) {
        result_.outcome = Outcome::Empty;
        result_.message = *nothing;
        return result_;
    }
    compose(empresa);
    // With a twin of the run's snapshot, the balance is read on the other core beside the listing.
    std::future<Balance> balance;
    // Without a slaughter filter, a registered database or a twin, the future stays invalid and
    // the balance is computed further down. std::async copies its arguments, so the thread does
    // not touch this job's members; the future's destructor waits for the thread, also on an early
    // return or an exception.
    if (filtersOnSlaughter(traced_))
        if (const db::Database *d = db::Session::defaultSession().findDatabase(alias_))
            if (const db::ConnectionHandle twin = db::snapshotTwin(d->handle()))
                balance = std::async(std::launch::async, balanceOn, twin, balanceComposed_);
    searched_ = describeFilter(filter_);
    // Of the widened filter only the first two description lines are added, after what the user
    // searched.
    if (filter_.ampliar)
        searched_ << Texts::tr("Ampliado para: ") + describeFilter(traced_).mid(0, 2).join(QStringLiteral("; "));
    // The listing is read once: its rows give the figures of the boxes shown, then the report
    // reads them again from memory; the hidden boxes are counted by a query of their own.
    Q_Rastreio.setUniDirectional(false);
    openQuery();
    result_.totals = shownTotals();
    addHiddenTotals(result_.totals);
    const Totals &t = result_.totals;
    // Hidden boxes alone still make an empty run. With 0 shown, 0 not shipped and 5 hidden, the
    // message says none was found and then gets the hidden line, the only one summaryLines() has
    // to give here.
    if (t.boxes == 0 && t.naoExpedidas.boxes == 0) {
        Q_Rastreio.close();
        result_.outcome = Outcome::Empty;
        result_.message = Texts::tr(kNenhumaCaixaText).arg(searched_.join(QStringLiteral("; ")));
        if (t.ocultas.boxes > 0)
            result_.message += QLatin1Char(' ') + summaryLines(t).join(QLatin1Char(' ')) + QLatin1Char('.');
        return result_;
    }
    // get() waits for the thread and rethrows here whatever it threw.
    result_.balance = balance.valid() ? balance.get() : computeBalance();
    runHasRows(Q_Rastreio);
    result_.outcome = Outcome::Ready;
    return result_;
}

namespace {

// Customers, boxes, pieces and weights added up, customers counted once per figure.
class FigureSum {
public:
    explicit FigureSum(TraceJob::Figures &figures) : into(figures) {}
    // Writes straight into the target figures, and the set keeps a repeated customer from counting
    // twice. Customer 7 with 2 boxes, 7 again with 3 and 9 with 1 give 2 customers and 6 boxes.
    void add(qint64 customer, qint64 boxes, double pieces, double net, double gross)
    {
        customers.insert(customer);
        into.customers = qint64(customers.size());
        into.boxes += boxes;
        into.pieces += pieces;
        into.net += net;
        into.gross += gross;
    }

private:
    TraceJob::Figures &into;
    std::set<qint64> customers;
};

} // namespace

TraceJob::Totals TraceJob::shownTotals()
{
    db::Query &q = Q_Rastreio;
    Totals t;
    // Totals is itself a Figures, so this sum fills its base part, the delivered boxes.
    FigureSum all(t), notShipped(t.naoExpedidas);
    FigureSum byLink[4] = {FigureSum(t.byLink[0]), FigureSum(t.byLink[1]), FigureSum(t.byLink[2]), FigureSum(t.byLink[3])};
    const db::Field &customer = q.fieldByName(QStringLiteral("CODIGO_CLIENTE"));
    const db::Field &shipped = q.fieldByName(QStringLiteral("EXPEDIDA"));
    const db::Field &linkText = q.fieldByName(QStringLiteral("TIPO_LIGACAO"));
    const db::Field &boxes = q.fieldByName(QStringLiteral("CAIXAS"));
    const db::Field &pieces = q.fieldByName(QStringLiteral("PECAS"));
    const db::Field &net = q.fieldByName(QStringLiteral("PESO"));
    const db::Field &gross = q.fieldByName(QStringLiteral("PESO_BRUTO"));
    const QString links[3] = {linkName(Link::Lote), linkName(Link::DataAbate), linkName(Link::OrdemProducao)};
    for (; !q.eof(); q.next()) {
        const qint64 c = customer.asInteger();
        const qint64 n = boxes.asInteger();
        const double p = pieces.asFloat(), w = net.asFloat(), g = gross.asFloat();
        // A row not shipped goes into its own figure alone, so the delivered total and the link
        // figures cover delivered boxes only.
        if (shipped.asInteger() != 1) {
            notShipped.add(c, n, p, w, g);
            continue;
        }
        const QString l = linkText.asString();
        // Finds the slot by the link's name: the second name gives 1, and a text that matches none
        // of the three ends at 3, the last slot. Each delivered row thus lands in exactly one
        // slot.
        int k = 0;
        while (k < 3 && l != links[k])
            ++k;
        all.add(c, n, p, w, g);
        byLink[k].add(c, n, p, w, g);
    }
    // Back to the first row for the report, which is why execute() turns one-way reading off
    // before opening.
    q.first();
    return t;
}

void TraceJob::addHiddenTotals(Totals &t)
{
    // Only the region mode has this shortcut. No row, a null or a value other than 1 falls through
    // to the count.
    if (mode_ == AccessMode::Region) {
        // A user who sees every region sees every box: nothing to count.
        db::Query all(alias_);
        all.setSql(sqlLines(QStringLiteral("ve_todas_regioes")));
        all.open();
        if (!all.eof() && !all.field(0).isNull() && all.field(0).asInteger() == 1)
            return;
    }
    db::Query q(alias_);
    reports::bindComposed(q, totalsComposed_);
    FigureSum hidden(t.ocultas), hiddenShipped(t.ocultasExpedidas);
    q.open();
    const db::Field &customer = q.fieldByName(QStringLiteral("CODIGO_CLIENTE"));
    const db::Field &boxes = q.fieldByName(QStringLiteral("CAIXAS"));
    const db::Field &pieces = q.fieldByName(QStringLiteral("PECAS"));
    const db::Field &net = q.fieldByName(QStringLiteral("PESO"));
    const db::Field &gross = q.fieldByName(QStringLiteral("PESO_BRUTO"));
    const db::Field &shipped = q.fieldByName(QStringLiteral("EXPEDIDA"));
    for (; !q.eof(); q.next()) {
        hidden.add(customer.asInteger(), boxes.asInteger(), pieces.asFloat(), net.asFloat(), gross.asFloat());
        // These boxes are already in the hidden figure: ocultasExpedidas is a part of ocultas, not
        // to be added to it.
        if (shipped.asInteger() == 1)
            hiddenShipped.add(customer.asInteger(), boxes.asInteger(), pieces.asFloat(), net.asFloat(), gross.asFloat());
    }
}

Balance TraceJob::computeBalance()
{
    // The same condition as in execute(): a trace that names no slaughter gets an empty balance
    // and no query.
    if (!filtersOnSlaughter(traced_))
        return {};
    db::Query q(alias_);
    reports::bindComposed(q, balanceComposed_);
    q.open();
    return readBalance(q);
}

void TraceJob::openQuery()
{
    reports::bindComposed(Q_Rastreio, composed_);
    Q_Rastreio.open();
    // Set after opening, when the fields can be looked up; a column the listing lacks is passed
    // over.
    for (const char *name : {"PESO", "PESO_BRUTO"})
        if (db::Field *f = Q_Rastreio.findField(QString::fromLatin1(name)))
            f->setDisplayFormat(QStringLiteral("#,0.000"));
}

db::Query &TraceJob::openMainQueryOnly()
{
    // The message is not used: when there is nothing to widen, the plain filter is what gets
    // composed.
    widen(runCompany());
    compose(runCompany());
    Q_Rastreio.setUniDirectional(true);
    openQuery();
    return Q_Rastreio;
}

Balance TraceJob::balanceOnly()
{
    widen(runCompany());
    compose(runCompany());
    return computeBalance();
}

std::unique_ptr<db::Query> TraceJob::openBoxRows()
{
    requireRows();
    auto q = std::make_unique<db::Query>(alias_);
    q->setUniDirectional(true);
    // Uses the per-box composition of the last run, even when the listing itself was grouped.
    reports::bindComposed(*q, boxesComposed_);
    q->open();
    return q;
}

std::unique_ptr<db::Query> TraceJob::openRowsApart()
{
    // A separate query, so reading it does not move the cursor of Q_Rastreio, which the report may
    // be on.
    auto q = std::make_unique<db::Query>(alias_);
    reports::bindComposed(*q, composed_);
    q->open();
    return q;
}

void TraceJob::reopenRows()
{
    // The run's rows are kept: back to the first one.
    if (Q_Rastreio.active() && !Q_Rastreio.uniDirectional())
        Q_Rastreio.first();
    else
        openQuery();
}

void TraceJob::prepareRun()
{
    // Loaded and translated once, then kept for later runs. The resources are registered first,
    // because the layout is read from a resource path. The pipeline is bound on every run.
    if (!layout_) {
        initResources();
        layout_ = report::loadLayout(QStringLiteral(":/trace/layouts/rastreio.json"));
        translateLayout(*layout_);
    }
    layout_->bindPipeline(QStringLiteral("ppRastreio"), &mainPipeline());
    author_ = data::UsuarioBanco();
}

report::Report &TraceJob::layoutForRun()
{
    // The same layout object serves every run, so each caption and visibility is set anew, also
    // when it is empty or false; otherwise the previous run's would stay. prepareRun() must have
    // loaded it.
    report::Report &r = *layout_;
    const Totals &t = result_.totals;
    r.element(QStringLiteral("ppLabelEmpresa")).caption = companyName_;
    r.element(QStringLiteral("ppMemoPesquisa")).caption = searched_.join(QLatin1Char('\n'));
    // Pieces are summed as a double and rounded to the nearest whole for the count.
    r.element(QStringLiteral("ppLabelEncontrado")).caption =
        Texts::tr("Expedido: %1, %2, %3 líquidos (%4 brutos), %5")
            .arg(counted(t.customers, Texts::tr("cliente"), Texts::tr("clientes")),
                 counted(t.boxes, Texts::tr("caixa"), Texts::tr("caixas")), kilos(t.net), kilos(t.gross),
                 counted(qint64(std::llround(t.pieces)), Texts::tr("peça"), Texts::tr("peças")));
    r.element(QStringLiteral("ppMemoResumo")).caption = summaryLines(t).join(QLatin1Char('\n'));
    // The exercise's record, its seconds up to this page's layout, as it says: the page is laid out
    // before the last one exists (the JSON line and the workbook carry the time to the end).
    r.element(QStringLiteral("ppMemoRegistro")).caption = recordLines(recordOf(*this, secondsSinceStart())).join(QLatin1Char('\n'));
    r.element(QStringLiteral("ppLabelUsuario")).caption = Texts::tr("Usuário: ") + author_;
    // The box number is a column of the box-by-box listing only.
    r.element(QStringLiteral("ppLabelHCaixa")).visible = traced_.porCaixa;
    r.element(QStringLiteral("ppDBTextCaixa")).visible = traced_.porCaixa;
    // The balance on a page of its own after the customers; nothing when the trace named no slaughter.
    const bool balance = result_.balance.computed;
    r.element(QStringLiteral("ppRegionBalanco")).visible = balance;
    r.element(QStringLiteral("ppMemoBalanco")).caption = balance ? balanceLines(result_.balance).join(QLatin1Char('\n')) : QString();
    if (r.summary)
        r.summary->newPage = balance;
    r.documentTitle = Texts::tr("Rastreio de Lote");
    r.author = author_;
    return r;
}

} // namespace trace
