#pragma once
// Query helpers of the report forms. Each runs on the alias "Data_Base" with a query object of its
// own and raises the data layer's errors (except LogoEmpresa, which gives nothing on any failure).

#include "db/value.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Query;
}

namespace data {

// "<Todas>" for a code <= 0; otherwise the company's name with a..z in upper case (other letters
// keep their case); empty when there is no such company.
QString NomeEmpresa(double codigo);
// The current company's logo (a Windows bitmap); nothing when there is none or it cannot be read.
std::optional<QImage> LogoEmpresa();
// The database user of the session.
QString UsuarioBanco();
// SELECT coluna FROM tabela WHERE chave = :1 [AND (condicao)], the key bound as text; the first
// column of the first row, or Null. tabela, coluna, chave and condicao must be fixed texts of the
// program: they are inserted unchecked.
db::Value BuscaValor(const QString &tabela, const QString &coluna, const QString &chave,
                     const QString &condicao, const db::Value &valor);
// The session's current company, as an integer.
db::Value EmpresaAtual();
// The server's clock, in days since 1899-12-30.
double DataServidor();
// Replaces marker by replacement in every line of the query's SQL (a marker spanning two lines is
// not found); changing the SQL closes the query.
void SubstituiNaSQL(db::Query &query, const QString &marca, const QString &novo);
// SubstituiTexto applied to every line (a marker never spans two lines).
void SubstituiNasLinhas(QStringList &linhas, const QString &marca, const QString &novo);
// One left-to-right pass, case-sensitive; the replacement is never rescanned; an empty marker
// leaves the text as it is.
QString SubstituiTexto(const QString &texto, const QString &marca, const QString &novo);

} // namespace data
