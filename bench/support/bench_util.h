#pragma once
// What every benchmark prints and measures: "NAME VALUE UNIT" lines, medians, peak memory, CPU time.

#include "common/program.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// The options of a benchmark, checked before it starts: `usage` (its first line the usage line,
// the rest the help) on standard output for --help, and the usage line with exit code 2 on standard
// error for an unknown option or an option without its value. Returns the exit code when the
// program should stop. `args` is the whole command line, program name first.
inline std::optional<int> checkOptions(const QStringList &args, const QStringList &withValue,
                                       const QStringList &flags, const char *usage)
{
    const QByteArray text(usage);
    const QByteArray usageLine = text.left(text.indexOf('\n') + 1);
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (flags.contains(a))
            continue;
        if (withValue.contains(a) && i + 1 < args.size()) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "%s: %s '%s'\n%s", qPrintable(args[0].section(QLatin1Char('/'), -1)),
                     withValue.contains(a) ? "missing value of" : "unknown option", qPrintable(a),
                     usageLine.constData());
        return 2;
    }
    return std::nullopt;
}

// One figure on its own line: "NAME VALUE UNIT".
inline void figure(const QString &name, double value, const char *unit)
{
    std::printf("%s %.3f %s\n", name.toUtf8().constData(), value, unit);
    std::fflush(stdout);
}

// A yes/no target on its own line: "NAME yes" or "NAME no".
inline void verdict(const QString &name, bool met)
{
    std::printf("%s %s\n", name.toUtf8().constData(), met ? "yes" : "no");
    std::fflush(stdout);
}

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Peak resident memory of this process image in kB (VmHWM starts afresh at exec); 0 when unknown.
inline long peakMemoryKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// CPU time of this process (user and system) in milliseconds.
inline double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Runs this program again as `self --child ARGS...`, so that a case's peak memory is its own, and
// reads the "key value" lines it prints; nothing when it does not exit with 0.
inline std::optional<std::map<QString, double>> runChild(const QString &self, const QStringList &args)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    std::vector<QByteArray> argv8{self.toLocal8Bit(), QByteArrayLiteral("--child")};
    for (const QString &a : args)
        argv8.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    QByteArray text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, int(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::map<QString, double> out;
    for (const QByteArray &l : text.split('\n')) {
        const QList<QByteArray> kv = l.split(' ');
        if (kv.size() == 2)
            out[QString::fromLatin1(kv[0])] = kv[1].toDouble();
    }
    return out;
}

} // namespace bench
