#pragma once
// What every program of the project does before Qt starts.
//
// Where XDG_RUNTIME_DIR is unset (cron, CI, a service) Qt warns about it on every start; the
// programs then use a private runtime folder of their own, /tmp/korva-runtime-<uid>, created 0700
// (a folder of that name that is not ours or not private is passed over for a fresh one).
//
// The command line is the program's: Qt is handed only the program name, so that no value of ours
// ("--nome -platform") is ever taken for one of Qt's options.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

inline void ensureRuntimeDir()
{
    const char *set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return;
    const uid_t uid = ::geteuid();
    QByteArray dir = "/tmp/korva-runtime-" + QByteArray::number(uint(uid));
    ::mkdir(dir.constData(), 0700);
    struct stat st;
    const bool ours = ::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid
                      && (st.st_mode & 0777) == 0700;
    if (!ours) {
        QByteArray fresh = dir + "-XXXXXX";
        if (!::mkdtemp(fresh.data()))
            return;
        dir = fresh;
    }
    ::setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
}

// The arguments after the program name, decoded as the system encodes file names.
inline QStringList programArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace korva
