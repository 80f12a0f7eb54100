/*
 * Tests two day counts for closeness and reads the workstation's one.
 */
#include "plugin/clock_check.h"

#include "db/value.h"

#include <QDateTime>

namespace plugin {

bool clocksAgree(double server, double local)
{
    // Both ends count as agreement: server 10.0 accepts local 9.875 through 10.125.
    return !(server - kClockTolerance > local || server + kClockTolerance < local);
}

double localClock()
{
    return db::toDays(QDateTime::currentDateTime());
}

} // namespace plugin
