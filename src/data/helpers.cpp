/*
 * Runs small fixed lookups through the shared alias and turns the first row into a plain value for
 * the caller. Each lookup builds its own query, so it leaves the caller's queries alone; the SQL
 * replacement instead edits the query it is given.
 */
#include "data/helpers.h"

#include "data/alias.h"
#include "db/query.h"

#include <QStringList>

namespace data {

namespace {
// Built from a function call, so it does not depend on the start-up order of a constant in another
// source file.
const QString kAlias = hostAlias();
}

QString NomeEmpresa(double codigo)
{
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(kAlias);
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q.open();
    if (q.eof())
        return QString();
    QString nome = q.fieldByName(QStringLiteral("NOME")).asString();
    // Only the 26 unaccented letters move, by 32 code points: "ação" becomes "AçãO".
    for (QChar &c : nome) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return nome;
}

std::optional<QImage> LogoEmpresa()
{
    try {
        db::Query q(kAlias);
        q.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA")});
        q.open();
        if (q.eof())
            return std::nullopt;
        const db::Field &f = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (f.isNull())
            return std::nullopt;
        QImage img;
        // The format is forced to BMP, so image data of another kind counts as no logo.
        if (!img.loadFromData(f.value().toBlob(), "BMP") || img.isNull())
            return std::nullopt;
        return img;
    } catch (...) {
        return std::nullopt;
    }
}

QString UsuarioBanco()
{
    db::Query q(kAlias);
    q.setSql(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

db::Value BuscaValor(const QString &tabela, const QString &coluna, const QString &chave,
                     const QString &condicao, const db::Value &valor)
{
    db::Query q(kAlias);
    QStringList sql{QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                    QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from escaping the key test: "A=1 OR B=2"
    // still applies only to rows with the wanted key.
    if (!condicao.isEmpty())
        sql << QStringLiteral("AND (") + condicao + QStringLiteral(")");
    q.setSql(sql);
    // The placeholder :1 is bound under the name "1".
    q.paramByName(QStringLiteral("1")).setAsString(valor.toText());
    q.open();
    if (q.eof() || q.fieldCount() == 0)
        return db::Value();
    return q.field(0).value();
}

db::Value EmpresaAtual()
{
    db::Query q(kAlias);
    q.setSql(QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"));
    q.open();
    return db::Value::integer(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

double DataServidor()
{
    db::Query q(kAlias);
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

void SubstituiNaSQL(db::Query &query, const QString &marca, const QString &novo)
{
    // Works on a copy of the lines and sets them back as a whole.
    QStringList lines = query.sql();
    SubstituiNasLinhas(lines, marca, novo);
    query.setSql(lines);
}

} // namespace data
