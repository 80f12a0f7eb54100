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
    if (produced.kg <= 0)
        return 0.0;
    return (produced.kg - unplaced.kg) / produced.kg;
}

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
    b.computed = true;
    // By product code; an entry lot whose product is gone last.
    std::map<std::pair<qint64, QString>, BalanceLine> perProduct[2];
    for (; !q.eof(); q.next()) {
        const bool certain = q.fieldByName(QStringLiteral("LIGACAO")).asInteger() == 1;
        const int destino = int(q.fieldByName(QStringLiteral("DESTINO")).asInteger());
        const double w = q.fieldByName(QStringLiteral("PESO")).asFloat();
        const db::Field &code = q.fieldByName(QStringLiteral("COD_PRODUTO"));
        const QString produto = code.isNull() ? kSemProduto
                                              : code.asString() + QLatin1Char(' ')
                                                    + q.fieldByName(QStringLiteral("DESC_PRODUTO")).asString();
        const qint64 order = code.isNull() ? std::numeric_limits<qint64>::max() : qint64(code.asFloat());
        BalanceLine &l = perProduct[certain ? 0 : 1][{order, produto}];
        l.produto = produto;
        addTo(l, destino, w);
        if (destino == 4)
            b.unplaced << UnplacedBox{q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).asInteger(),
                                      q.fieldByName(QStringLiteral("ID_ITEM_PEDIDO_LOTE")).asInteger(),
                                      q.fieldByName(QStringLiteral("CAIXA")).asString(), produto, w, certain};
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
    const std::pair<const char *, const BalancePart *> parts[] = {
        {QT_TRANSLATE_NOOP("trace::Texts", "Balanço de massa, ligação certa (Lote)"), &b.certain},
        {QT_TRANSLATE_NOOP("trace::Texts", "Balanço de massa, ligação possível (Data de abate, Ordem de produção)"), &b.possible}};
    for (auto [title, part] : parts) {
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
