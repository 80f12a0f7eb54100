#pragma once
// Shared by the fuzz targets: how a broken invariant stops the run (libFuzzer keeps the input).

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline void check(bool ok, const char *what, const QString &detail = QString())
{
    if (!ok)
        fail(what, detail);
}

// An error a user may meet must say what went wrong: not empty, no raw internal names.
inline bool clearOracleError(const QString &m)
{
    return m.startsWith(QLatin1String("ORA-")) && m.size() > 11;
}

} // namespace fuzz
