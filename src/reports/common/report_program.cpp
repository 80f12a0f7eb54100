/*
 * Carries a command-line report from process setup to exit code. runProgram prepares the
 * environment and turns exceptions into exit code 3; within it, checkOutputs comes before any
 * work, openHostDatabase before the job runs, and writeOutputs last. Messages and progress go to
 * standard error, which keeps standard output free for the data of a "-" output.
 */
#include "reports/common/report_program.h"

#include "reports/common/report_job.h"

#include "common/error.h"
#include "common/program.h"
#include "db/database.h"
#include "db/read_snapshot.h"
#include "hostdb/core/hostdb.h"

#include <QApplication>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <cstdio>
#include <unistd.h>

namespace reports {

void printError(const QString &line)
{
    const QByteArray u = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
}

TerminalProgress::TerminalProgress() : tty_(isatty(fileno(stderr)) != 0)
{
    clock_.start();
}

void TerminalProgress::step(const QString &what, qint64 rows)
{
    // Nothing is shown in the first second, then at most one update every 200 ms: after a step at
    // 1000 ms, one at 1100 is dropped and one at 1200 is shown. shown_ is tested before last_
    // because that timer has not started until the first update.
    if (!tty_ || clock_.elapsed() < 1000 || (shown_ && last_.elapsed() < 200))
        return;
    last_.start();
    shown_ = true;
    // The carriage return rewrites the same terminal line, and the trailing blanks cover the end
    // of a slightly longer earlier text.
    const QByteArray u = QStringLiteral("\r%1: %2 linhas   ").arg(what).arg(rows).toUtf8();
    std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
}

void TerminalProgress::done()
{
    if (shown_)
        std::fputc('\n', stderr);
    // clock_ is not restarted, so once the program has run for a second, a later output shows its
    // progress at once.
    shown_ = false;
}

QString defaultDemoDatabase()
{
    // A variable that is set but empty counts as unset.
    const QString env = qEnvironmentVariable("KORVA_DEMO_DB");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korva/demo.db");
}

namespace {

bool toStandardOutput(const ProgramOutput &o)
{
    // For the printer, "-" is just a non-empty text that asks for printing, so it does not mean
    // standard output.
    return o.path == QLatin1String("-") && o.format != output::ExportFormat::Printer;
}

} // namespace

int checkOutputs(const QString &program, const QList<ProgramOutput> &outputs, const QString &database)
{
    // Holds only real files; printer and standard output have no path that could clash or be
    // unwritable.
    QList<db::NamedPath> files;
    for (const ProgramOutput &o : outputs) {
        const QString option = QString::fromLatin1(o.option);
        if (o.path.isEmpty() || o.format == output::ExportFormat::Printer)
            continue;
        if (!toStandardOutput(o)) {
            files.append({option, o.path});
        } else if (o.format != output::ExportFormat::Csv) {
            printError(QStringLiteral("%1: %2: \"-\" (a saída padrão) vale só para o CSV").arg(program, option));
            return 2;
        }
    }
    // Clashes are looked for across the whole list before any target is tested, so exit code 2
    // wins when both kinds of problem are present.
    const QString clash = db::conflictingPaths(files, db::databaseFiles(QStringLiteral("--db"), database));
    if (!clash.isEmpty()) {
        printError(program + QStringLiteral(": ") + clash);
        return 2;
    }
    for (const db::NamedPath &o : files) {
        const QString why = db::AtomicFile::checkTarget(o.path);
        if (!why.isEmpty()) {
            printError(QStringLiteral("%1: %2: não foi possível gravar %3: %4").arg(program, o.option, o.path, why));
            return 3;
        }
    }
    return 0;
}

int openHostDatabase(db::Database &database, const QString &file, const QString &user, bool twin)
{
    hostdb::install();
    QString path = file;
    // Only the default path is ever created. A missing file named by the user is refused below, so
    // a mistyped name does not produce a new database.
    if (path.isEmpty()) {
        path = defaultDemoDatabase();
        if (!QFileInfo::exists(path)) {
            // On first use the folder itself may not exist yet.
            QDir().mkpath(QFileInfo(path).absolutePath());
            printError(QStringLiteral("criando o banco de demonstração em %1 ...").arg(path));
            hostdb::DemoOptions o;
            o.rolePassword = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
            hostdb::createDatabase(path, o);
        }
    } else if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("--db: arquivo não encontrado: %1").arg(path));
        return 2;
    }
    database.setDriverName(QStringLiteral("SQLITE"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user});
    database.open();
    // Needs the handle of an open database and must precede the run's first query, which would
    // otherwise read outside the snapshot.
    db::beginReadSnapshot(database.handle(), twin);
    return 0;
}

namespace {

// A textual output for standard output is written whole to a private file first, then copied:
// a run that fails midway prints nothing.
void copyToStandardOutput(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw korva::Error(QStringLiteral("não foi possível ler %1: %2").arg(file, in.errorString()));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty chunk alone could be mistaken for the end of the file; the error state tells a
        // failed read apart.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw korva::Error(QStringLiteral("não foi possível ler %1: %2").arg(file, in.errorString()));
        if (std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout) != size_t(chunk.size()))
            throw korva::Error(QStringLiteral("não foi possível escrever na saída padrão: %1")
                                   .arg(db::writeFailureReason(errno)));
    }
    // fwrite may only have filled the stdio buffer, so a full disk or a closed pipe can show up as
    // late as this flush.
    if (std::fflush(stdout) != 0)
        throw korva::Error(QStringLiteral("não foi possível escrever na saída padrão: %1").arg(db::writeFailureReason(errno)));
}

} // namespace

void writeOutputs(ReportJob &job, const QList<ProgramOutput> &outputs, TerminalProgress &progress)
{
    for (const ProgramOutput &o : outputs) {
        if (o.path.isEmpty())
            continue;
        output::ExportTarget target;
        // Declared inside the loop, so the folder and its file are removed at the end of each
        // round, also when an exception leaves it.
        std::unique_ptr<QTemporaryDir> privateDir;
        if (toStandardOutput(o)) {
            privateDir = std::make_unique<QTemporaryDir>();   // 0700
            if (!privateDir->isValid())
                throw korva::Error(QStringLiteral("não foi possível criar uma pasta temporária: %1").arg(privateDir->errorString()));
            target.path = privateDir->filePath(QStringLiteral("saida"));
        } else if (o.format != output::ExportFormat::Printer) {
            target.path = o.path;
        }
        const QString what = QString::fromUtf8(o.progressName);
        // Captures by reference; `what` and `progress` both outlive the exportTo call that uses
        // them.
        target.progress = [&](qint64 n) { progress.step(what, n); };
        job.exportTo(o.format, target);
        // Ends the progress line first, so that the data or the message below starts on a line of
        // its own.
        progress.done();
        if (toStandardOutput(o))
            copyToStandardOutput(target.path);
        const QString done = QString::fromUtf8(o.doneMessage);
        // QString::arg warns when the text has no placeholder, so it is called only for messages
        // that have one.
        printError(done.contains(QLatin1String("%1")) ? done.arg(toStandardOutput(o) ? QStringLiteral("saída padrão") : o.path)
                                                      : done);
    }
}

int runProgram(const QString &program, char **argv, const std::function<int()> &run)
{
    // Has to happen before QApplication is constructed, since that is when Qt loads its platform
    // plug-in. A platform chosen by the user is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();
    db::installTempFileCleanup();
    // Qt sees one argument only, so it cannot take options such as -style or -platform for itself.
    // QApplication keeps a reference to this variable, which must therefore outlive it.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    try {
        return run();
    } catch (const korva::Error &e) {
        printError(program + QStringLiteral(": ") + e.message());
    } catch (const std::exception &e) {
        printError(program + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    // Reached only from the handlers above; a normal return keeps the code that `run` gave.
    return 3;
}

} // namespace reports
