#pragma once
// The report's clock check: the server's clock and the workstation's, both in days since
// 1899-12-30, may differ by at most three hours (0.125 day) either way.

namespace plugin {

inline constexpr double kClockTolerance = 0.125;

// True when the report may be shown: neither server - 0.125 > local nor server + 0.125 < local.
bool clocksAgree(double server, double local);

// The workstation's clock in days.
double localClock();

} // namespace plugin
