#pragma once
// What the report programs' command lines share: the one --help line writer and the value parsers
// every option row uses, so every program words its help alike and takes the same codes.

#include <QString>
#include <optional>

namespace reports {

// "  --name VALUE" and its help from column 23; a longer column puts the help on the next line.
QString optionHelpLine(const QString &name, const QString &valueName, const QString &help);

// A code: a whole number of one to kCodeDigits digits, blanks around allowed; nullopt otherwise
// (the range, kMaxCode, is the report's checks').
std::optional<qint64> parseCode(const QString &text);

// A period "dd/mm/aaaa..dd/mm/aaaa" (each end with " HH:MM" when withTime), as days since
// 1899-12-30. With oneDateOrDash, one date (start and end) and "a-b" are read too. On failure
// *badPart names the end that is not a date, or stays null when the value has no period's shape.
struct Period {
    double start = 0;
    double end = 0;
};
std::optional<Period> parsePeriod(const QString &value, bool withTime, bool oneDateOrDash, QString *badPart = nullptr);

} // namespace reports
