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

// Codes (companies, manifests, orders, lots) are whole numbers from 0 to kMaxCode (twelve digits).
// A command line reads up to kCodeDigits digits, so that a longer code meets the checks' range and
// gets the form's own message.
inline constexpr qint64 kMaxCode = 999999999999;
inline constexpr int kCodeDigits = 15;

} // namespace reports
