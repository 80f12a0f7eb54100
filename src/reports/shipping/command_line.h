#pragma once
// The shipping report's command line: one option per filter row, the print options, layout,
// break, report name, connection and outputs. Parsing fills a filter state; values are checked
// here (numbers, dates, line codes) and never reach the SQL text.

#include "reports/shipping/filter_state.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace shipping {

struct CommandLine {
    FilterState state;              // every row unticked unless its option is given
    std::optional<qint64> empresa;  // --empresa; none: the session's current company
    QString user = QStringLiteral("DEMO");
    QString db;                     // empty: the demo database
    QString pdf, xlsx, csv;
    QString xlsxTexto;              // the spreadsheet under the text-typed rules
    bool print = false;
    bool help = false;
    bool nomeGiven = false;
};

// Parses the arguments (without the program name). On an error returns nullopt and sets `error`
// to a message that names the option.
std::optional<CommandLine> parseCommandLine(const QStringList &args, QString &error);

QString commandLineUsage();

} // namespace shipping
