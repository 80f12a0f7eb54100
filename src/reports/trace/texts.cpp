/*
 * Supplies the trace's words in the user's language. The two tables hold the source strings,
 * marked for the translation tools by QT_TRANSLATE_NOOP, which itself translates nothing; the
 * lookup happens when a function here is called. Column values that come from the query are
 * handled by maps from the query's word to the translated one, and translateLayout attaches those
 * maps to the layout after its labels are done.
 */
#include "reports/trace/texts.h"

#include "reports/common/layout_language.h"

#include "report/model.h"

namespace trace {

namespace {

// Every caption of layouts/rastreio.json.
const char *const kLayoutTexts[] = {
    QT_TRANSLATE_NOOP("trace::Layout", "Rastreio de Lote"),
    QT_TRANSLATE_NOOP("trace::Layout", "Pedido"),
    QT_TRANSLATE_NOOP("trace::Layout", "Romaneio"),
    QT_TRANSLATE_NOOP("trace::Layout", "Nota fiscal"),
    QT_TRANSLATE_NOOP("trace::Layout", "Expedição"),
    QT_TRANSLATE_NOOP("trace::Layout", "Produto"),
    QT_TRANSLATE_NOOP("trace::Layout", "Descrição"),
    QT_TRANSLATE_NOOP("trace::Layout", "Caixa"),
    QT_TRANSLATE_NOOP("trace::Layout", "Rastreabilidade"),
    QT_TRANSLATE_NOOP("trace::Layout", "Ligação"),
    QT_TRANSLATE_NOOP("trace::Layout", "Lote"),
    QT_TRANSLATE_NOOP("trace::Layout", "Caixas"),
    QT_TRANSLATE_NOOP("trace::Layout", "Peças"),
    QT_TRANSLATE_NOOP("trace::Layout", "Líquido"),
    QT_TRANSLATE_NOOP("trace::Layout", "Bruto"),
    QT_TRANSLATE_NOOP("trace::Layout", "Pesquisa:"),
    QT_TRANSLATE_NOOP("trace::Layout", "Total"),
    QT_TRANSLATE_NOOP("trace::Layout", "Cliente:"),
    QT_TRANSLATE_NOOP("trace::Layout", "Total do cliente"),
    QT_TRANSLATE_NOOP("trace::Layout", "Balanço de massa dos abates rastreados"),
};

// SITUACAO of sql/caixas.sql.
const char *const kSituations[] = {
    QT_TRANSLATE_NOOP("trace::Texts", "Expedido"),
    QT_TRANSLATE_NOOP("trace::Texts", "Ainda não expedido (pedido sem romaneio ou caixa sem saída): bloqueie estas caixas"),
};

} // namespace

QString linkText(Link l)
{
    // There is no default case, so a compiler that checks switches can point out a new Link value.
    // Nenhuma and values outside the enum reach the text after the switch.
    switch (l) {
    case Link::Lote: return Texts::tr("Lote");
    case Link::DataAbate: return Texts::tr("Data de abate");
    case Link::OrdemProducao: return Texts::tr("Ordem de produção");
    case Link::Nenhuma: break;
    }
    return Texts::tr("Sem ligação");
}

std::map<QString, QString> situationTexts()
{
    std::map<QString, QString> out;
    // The key must equal the query's word exactly, accents included, so changing a situation text
    // in the SQL means changing kSituations too. The literals are read as UTF-8 for the same
    // reason.
    for (const char *s : kSituations)
        out.emplace(QString::fromUtf8(s), Texts::tr(s));
    return out;
}

std::map<QString, QString> linkTexts()
{
    std::map<QString, QString> out;
    for (Link l : {Link::Lote, Link::DataAbate, Link::OrdemProducao, Link::Nenhuma})
        out.emplace(linkName(l), linkText(l));
    return out;
}

void translateLayout(report::Report &r)
{
    reports::translateLabels(r, "trace::Layout");
    // These two columns print data, not captions, so translating the labels does not reach them.
    r.element(QStringLiteral("ppDBTextSituacao")).valueTexts = situationTexts();
    r.element(QStringLiteral("ppDBTextLigacao")).valueTexts = linkTexts();
}

QStringList layoutTexts()
{
    QStringList out;
    for (const char *t : kLayoutTexts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace trace
