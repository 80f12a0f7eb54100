#pragma once
// The recall trace's filters as plain data, their checks and their description, and the table of
// filter rows the window and the command line share (control names, options, parsing). No
// widgets here.

#include "reports/common/run_contract.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace trace {

// A date row: ticked, and its first and last day (days since 1899-12-30).
struct DateRange {
    bool ticked = false;
    double ini = 0, fim = 0;
};

// What the trace searches for; at least one filter besides the company.
struct TraceFilter {
    qint64 empresa = 0;            // company; 0: the session's current company
    QList<qint64> lotes;           // slaughter lot numbers (none: not filtered)
    DateRange abate;               // slaughter date
    QString origem;                // origin (farm): part of its text, any case
    DateRange producao;            // production date
    QString rastreabilidade;       // traceability code as printed
    qint64 ordemProducao = 0;      // production order (0: none)
    QString caixa;                 // box number
    qint64 pedido = 0;             // sales order (0: none)
    qint64 nota = 0;               // invoice number (0: none)
    // One step back: the lots and slaughter days of the boxes the filters find, traced forward.
    bool ampliar = false;
    // One row per box instead of one per customer, order, product, code and lot.
    bool porCaixa = false;
    // Slaughter days (days since 1899-12-30) traced besides the lots' own, set by the widening.
    QList<double> diasAbate;
};

// Whether the filter names the slaughter side (lots, slaughter days, origin): boxes are then found
// through the three links; otherwise the box-side filters name the boxes themselves.
bool filtersOnSlaughter(const TraceFilter &f);
// Whether a box-side filter (production day, code, production order, box, order, invoice) is set.
bool filtersOnBox(const TraceFilter &f);
// The origin as compared: capitals without accents ("Santa Fé" -> "SANTA FE").
QString foldedText(const QString &text);

// A refused run: the message and the object name of the control the form focuses.
using reports::CheckFailure;

// Checks before a run, in the form's order; nullopt when the filter can run.
std::optional<CheckFailure> checkFilter(const TraceFilter &f);

// What was searched, one line per filter set (the first page and the empty-run message).
QStringList describeFilter(const TraceFilter &f);

// One row per filter: the form's control object name, the command-line option name, its value
// name (nullptr: a switch, parsed with an empty value) and help line, and how a command-line value is parsed into the filter (a message naming
// the option on a bad value). The command line's options and --help are generated from it.
struct TraceFilterRow {
    const char *controlName;
    const char *option;
    const char *valueName;
    const char *help;
    std::function<std::optional<QString>(TraceFilter &, const QString &value)> parse;
};
const std::vector<TraceFilterRow> &traceFilterRows();

// Codes (lots, production order) are whole numbers of up to twelve digits (the skeleton's range).
using reports::kMaxCode;
// The shortest origin text searched.
inline constexpr int kMinOrigem = 3;

// Lot numbers as the form's edLotes holds them ("12, 15 20", commas or blanks between them): nullopt
// on anything else (letters, signs, a number of more than fifteen digits; checkFilter refuses those
// beyond kMaxCode). Empty text: no lots.
std::optional<QList<qint64>> parseLotes(const QString &text);
// The message of a lot text parseLotes refuses, naming the filter.
QString loteInvalido(const QString &text);
// A date as dd/mm/yyyy (days since 1899-12-30).
QString dateText(double day);

} // namespace trace
