#pragma once
// What every report's run ends with, the same for the form, the command line and the tests: a
// refused check (its message and the control the form focuses), no rows, or rows to print; and the
// range every code filter takes. A report adds its own fields to the result by deriving from it.

#include <QString>
#include <optional>

namespace reports {

// A refused run: the message to show and the object name of the control that gets the focus.
struct CheckFailure {
    QString message;
    QString controlName;
};

enum class Outcome { Refused, Empty, Ready };

struct RunResult {
    Outcome outcome = Outcome::Refused;
    std::optional<CheckFailure> check;   // Refused
};

// Codes (companies, manifests, orders, lots) are whole numbers of up to twelve digits.
inline constexpr int kCodeDigits = 12;
inline constexpr qint64 kMaxCode = 999999999999;

} // namespace reports
