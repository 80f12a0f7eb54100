/*
 * Adds up the mass balance from the rows of a query and words it as text. readBalance makes one
 * pass over an open query, adds each row to a product's line in the certain or the possible part,
 * then fills each part's product list and sum. balanceLines turns that result into lines for the
 * reader. The data keeps the fixed names kTotal and kSemProduto, and productText translates them
 * only when text is made, so stored balances do not depend on the language.
 */
#include "reports/trace/balance.h"

#include "db/format.h"
#include "reports/trace/texts.h"

#include <limits>
#include <map>

namespace trace {

namespace {

// The names of a total's line and of an entry lot's product that is gone ("<code> <name>" else).
const QString kTotal = QStringLiteral("Total");
const QString kSemProduto = QStringLiteral("(produto inexistente)");

QString productText(const QString &produto)
{
    if (produto == kTotal)
        return Texts::tr("Total");
    return produto == kSemProduto ? Texts::tr("(produto inexistente)") : produto;
}

// Each row counts once in produced and once in a single destination, so the four destinations add
// up to produced in boxes. A code other than 1, 2 or 3 lands in unplaced.
void addTo(BalanceLine &l, int destino, double kg)
{
    l.produced.add(kg);
    switch (destino) {
    case 1: l.shipped.add(kg); break;
    case 2: l.soldNotShipped.add(kg); break;
    case 3: l.notSold.add(kg); break;
    default: l.unplaced.add(kg); break;
    }
}

// Adds masses only: the name in `into` is left alone and has to be set by the caller. The share is
// worked out again from the summed masses, never added.
void sum(BalanceLine &into, const BalanceLine &l)
{
    for (auto [to, from] : {std::pair{&into.produced, &l.produced}, {&into.shipped, &l.shipped},
                            {&into.soldNotShipped, &l.soldNotShipped}, {&into.notSold, &l.notSold},
                            {&into.unplaced, &l.unplaced}}) {
        to->boxes += from->boxes;
        to->kg += from->kg;
    }
}

QString kg(double v)
{
    return db::formatFloat(QStringLiteral("#,0.000"), v) + QStringLiteral(" kg");
}

QString mass(const Mass &m)
{
    return QStringLiteral("%1 %2, %3")
        .arg(db::formatFloat(QStringLiteral("#,0"), double(m.boxes)), m.boxes == 1 ? Texts::tr("caixa") : Texts::tr("caixas"),
             kg(m.kg));
}

QString lineText(const BalanceLine &l)
{
    // A single arg call fills all seven places in one pass, so a product name that contains "%2"
    // is printed as it stands. In "%7%" the last sign is the percent sign itself: a share of 0.985
    // reads 98.5%.
    return Texts::tr("%1: produzido %2; expedido %3; vendido não expedido %4; não vendido (na planta) %5; "
                     "sem destino %6; contabilizado %7%")
        .arg(productText(l.produto), mass(l.produced), mass(l.shipped), mass(l.soldNotShipped), mass(l.notSold), mass(l.unplaced),
             db::formatFloat(QStringLiteral("0.0"), l.share() * 100.0));
}

} // namespace

double BalanceLine::share() const
{
    // What is not placed, taken from the whole: exactly 1 when nothing is unplaced.
    if (unplaced.boxes == 0)
        return 1.0;
    // Unplaced boxes without any produced weight: there is nothing to divide by, and the share is
    // 0.
    if (produced.kg <= 0)
        return 0.0;
    // With 1000 kg produced and 50 kg unplaced, 950 / 1000 gives 0.95.
    return (produced.kg - unplaced.kg) / produced.kg;
}

// Worked out at each call from the sums of the two parts. A balance that was not computed gives
// zeros, whose share is 1.
BalanceLine Balance::total() const
{
    BalanceLine t;
    t.produto = kTotal;
    sum(t, certain.all);
    sum(t, possible.all);
    return t;
}

Balance readBalance(db::Query &q)
{
    Balance b;
    // Set even if no row follows: an empty result is still a computed balance, and balanceLines
    // then prints its overall line instead of the hint about --ampliar.
    b.computed = true;
    // By product code; an entry lot whose product is gone last.
    std::map<std::pair<qint64, QString>, BalanceLine> perProduct[2];
    // The field references are taken once and follow the cursor, giving the values of the current
    // row after each next().
    const db::Field &ligacao = q.fieldByName(QStringLiteral("LIGACAO"));
    const db::Field &destinoField = q.fieldByName(QStringLiteral("DESTINO"));
    const db::Field &peso = q.fieldByName(QStringLiteral("PESO"));
    const db::Field &code = q.fieldByName(QStringLiteral("COD_PRODUTO"));
    const db::Field &desc = q.fieldByName(QStringLiteral("DESC_PRODUTO"));
    const db::Field &entryLot = q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA"));
    const db::Field &saleItem = q.fieldByName(QStringLiteral("ID_ITEM_PEDIDO_LOTE"));
    const db::Field &caixa = q.fieldByName(QStringLiteral("CAIXA"));
    // The rows come by link and product code: the last line is found again without a lookup.
    struct Last {
        bool valid = false, nullCode = false;
        double code = 0;
        QString desc;
        // Points into perProduct; std::map leaves its elements in place when others are inserted,
        // so the pointer stays valid.
        BalanceLine *line = nullptr;
    } last[2];
    for (; !q.eof(); q.next()) {
        const int k = ligacao.asInteger() == 1 ? 0 : 1;
        const int destino = int(destinoField.asInteger());
        const double w = peso.asFloat();
        Last &l = last[k];
        const QString d = desc.asString();
        // Null is compared before the code, so a missing code never matches a real one. The same
        // code with another description starts a separate line.
        if (!l.valid || l.nullCode != code.isNull() || (!code.isNull() && l.code != code.asFloat()) || l.desc != d) {
            const QString produto = code.isNull() ? kSemProduto
                                                  : code.asString() + QLatin1Char(' ') + d;
            // The largest key puts the lots without a product after every real code.
            const qint64 order = code.isNull() ? std::numeric_limits<qint64>::max() : qint64(code.asFloat());
            // operator[] returns the existing line when a product comes back after another one, so
            // the row order affects speed but not the sums.
            l = {true, code.isNull(), code.asFloat(), d, &perProduct[k][{order, produto}]};
            l.line->produto = produto;
        }
        addTo(*l.line, destino, w);
        // Destination 4 is also kept box by box, so that balanceLines can list each one with its
        // sale item.
        if (destino == 4)
            b.unplaced << UnplacedBox{entryLot.asInteger(), saleItem.asInteger(), caixa.asString(), l.line->produto, w, k == 0};
    }
    for (int k = 0; k < 2; ++k) {
        BalancePart &part = k == 0 ? b.certain : b.possible;
        part.all.produto = kTotal;
        for (const auto &[key, line] : perProduct[k]) {
            part.products << line;
            sum(part.all, line);
        }
    }
    return b;
}

QStringList balanceLines(const Balance &b)
{
    QStringList out;
    if (!b.computed) {
        out << Texts::tr("Balanço de massa: o rastreio não parte de um abate (lote, data de abate, origem); "
                         "use --ampliar para o balanço dos abates das caixas");
        return out;
    }
    // The titles are only marked for translation here; tr(title) in the loop looks them up.
    const std::pair<const char *, const BalancePart *> parts[] = {
        {QT_TRANSLATE_NOOP("trace::Texts", "Balanço de massa, ligação certa (Lote)"), &b.certain},
        {QT_TRANSLATE_NOOP("trace::Texts", "Balanço de massa, ligação possível (Data de abate, Ordem de produção)"), &b.possible}};
    for (auto [title, part] : parts) {
        // A part without boxes gets no heading and no lines, while the overall line below is
        // printed regardless.
        if (part->empty())
            continue;
        out << Texts::tr(title) + QLatin1Char(':');
        for (const BalanceLine &l : part->products)
            out << QStringLiteral("  ") + lineText(l);
        out << QStringLiteral("  ") + lineText(part->all);
    }
    out << Texts::tr("Balanço de massa, em tudo: ") + lineText(b.total());
    for (const UnplacedBox &u : b.unplaced)
        out << QStringLiteral("  ") + Texts::tr("Sem destino: lote de entrada %1, caixa %2, %3, %4 (%5; item de venda %6 %7)")
                   .arg(QString::number(u.entryLot), u.caixa.isEmpty() ? QStringLiteral("-") : u.caixa, productText(u.produto), kg(u.kg),
                        u.certain ? linkText(Link::Lote) : Texts::tr("possível"), QString::number(u.saleItem),
                        u.caixa.isEmpty() ? Texts::tr("inexistente") : Texts::tr("sem pedido"));
    return out;
}

} // namespace trace
