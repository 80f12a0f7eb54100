#pragma once
// rastreio-report's command line: one option per filter row of the trace, the company's among
// them (their names, value names, help lines and parsing come from trace::traceFilterRows()), the
// connection and the outputs. Values reach the filter only through the rows' parsers, never the SQL text.

#include "reports/trace/filter.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace rastreio {

struct CommandLine {
    trace::TraceFilter filter;      // filter.empresa: --empresa, 0 the session's current company
    QString user = QStringLiteral("DEMO");
    QString db;                     // empty: the demo database
    QString pdf, xlsx, csv;         // none given (nor --avisos): the PDF rastreio.pdf
    QString registro;               // the file the run's record is appended to (one JSON line)
    QString avisos;                 // the folder of the notices (one PDF per customer)
    bool help = false;
};

// Parses the arguments (without the program name). On an error returns nullopt and sets `error`
// to a message that names the option.
std::optional<CommandLine> parseCommandLine(const QStringList &args, QString &error);

QString commandLineUsage();

} // namespace rastreio
