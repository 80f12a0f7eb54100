#pragma once
// The example report's command line (step 6): options into the filter, checked here; the values
// reach the SQL only as bound parameters.

#include "example_report/company_list.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace example {

struct CommandLine {
    CompanyFilter filter;
    QString db;                         // database file
    QString user = QStringLiteral("DEMO");
    QString pdf = QStringLiteral("empresas.pdf");
    QString csv;                        // also the rows as CSV when given
    bool help = false;
};

// The options of arguments (without the program name). std::nullopt with `error` set on a bad option.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, QString &error);
// The --help text.
QString usage();

} // namespace example
