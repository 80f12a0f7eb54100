#pragma once
// The shipping filters as command-line options: one row per filter row of the form, the one source
// of the option's name, its help line and how its value is read and checked.

#include "reports/shipping/filter_state.h"
#include "reports/shipping/form_model.h"
#include "reports/common/option_rows.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <span>

namespace shipping {

enum class OptionValue {
    Code,            // a whole number (the range check is the form's: verificaCodigos)
    CodeList,        // line codes separated by commas
    Text,
    DateRange,       // DD/MM/AAAA..DD/MM/AAAA
    DateTimeRange,   // DD/MM/AAAA HH:MM..DD/MM/AAAA HH:MM
};

struct FilterOption {
    FilterRow row;
    const char *name;        // without the dashes
    const char *valueName;   // as shown in the help
    const char *help;        // empty: the value name says it all
    OptionValue value;
    CodeRow FilterState::*code = nullptr;
    TextRow FilterState::*text = nullptr;
    DateRow FilterState::*range = nullptr;
};

// The fourteen rows, in the form's order.
std::span<const FilterOption> filterOptions();

QList<QCommandLineOption> filterCommandLineOptions();

// The help line writer and the code parser of every report program (reports/common/option_rows.h).
using reports::optionHelpLine;
using reports::parseCode;
// The filters' lines of the help, one per row.
QString filterOptionsHelp();

// Reads `value` into the option's row and ticks it; false with `error` naming `spelled` (the
// option as typed) when the value is not one the row takes.
bool applyFilterOption(const FilterOption &option, const QString &spelled, const QString &value, FilterState &s,
                       QString &error);

} // namespace shipping
