#pragma once
// The pieces of korva-sql that are not about the process: statement splitting, parameter parsing,
// result formatting.

#include "db/value.h"
#include "db/driver.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace korvasql {

// Splits a script the way the host's SQL client does: a line holding only "/" ends a statement;
// a statement that is not a PL/SQL block (BEGIN/DECLARE) also ends at a ";" closing a line, which
// is dropped. Empty statements are skipped.
QStringList splitStatements(const QString &script);

// A statement given on the command line: a trailing ";" is dropped unless it is a PL/SQL block.
QString normaliseStatement(const QString &sql);

bool returnsRows(const QString &sql);

struct ParamArg {
    QString name;   // upper case, without colon
    db::Value value;
    db::FieldType type = db::FieldType::String;
};
// NAME=VALUE[:TYPE], TYPE one of string, integer, float, date, datetime (default string).
// Dates: DD/MM/YYYY[ HH:MI[:SS]]. Returns nullopt and sets error on bad input.
std::optional<ParamArg> parseParam(const QString &arg, QString &error);

// One printable cell: dates as DD/MM/YYYY HH24:MI:SS, numbers with a decimal point, NULL empty.
QString cellText(const db::Value &v, db::FieldType type);

struct ResultTable {
    QStringList headers;
    std::vector<bool> rightAligned;
    std::vector<QStringList> rows;
};
QString formatAligned(const ResultTable &t);
QString formatCsv(const ResultTable &t);

} // namespace korvasql
