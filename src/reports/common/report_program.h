#pragma once
// What every report's command-line program shares: messages
// on standard error, progress on a terminal, the outputs checked before a run and the host
// database opened (the demo database built on first use).

#include "db/atomic_file.h"
#include "output/exporter.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>

namespace db { class Database; }

namespace reports {

class ReportJob;

// One line on standard error.
void printError(const QString &line);

// Progress on a terminal, shown only once the run has taken more than a second.
class TerminalProgress {
public:
    TerminalProgress();
    void step(const QString &what, qint64 rows);
    void done();

private:
    bool tty_;
    bool shown_ = false;
    QElapsedTimer clock_, last_;
};

// The demo database without --db: $KORVA_DEMO_DB, else korva/demo.db in the user's data folder.
QString defaultDemoDatabase();

// One output of a program: its option, its format, its file (for the printer any text but empty;
// "-" standard output, for the one textual output), the progress name ("relatório", "planilha",
// "CSV") and the message once written ("%1": the file).
struct ProgramOutput {
    const char *option;
    output::ExportFormat format;
    QString path;
    const char *progressName;
    const char *doneMessage;
};

// The outputs are checked before anything runs: none is the database, one of its -wal, -shm or
// -journal files or another output (under any name, links followed), none is a device, a pipe, a
// terminal or a write-protected file; "-" is standard output, for a textual output only. Prints
// the message (prefixed with `program`) and returns the exit code: 0 all fine, 2 a clash between
// options, 3 an output that cannot be written.
int checkOutputs(const QString &program, const QList<ProgramOutput> &outputs, const QString &database);

// Opens `database` on `file` as `user`; an empty `file` is the demo database, built when missing.
// Every query of the run then reads one snapshot of the database (a read transaction held until
// the database closes), so that all outputs, totals and pages of a run show the same data while
// other programs write; twin: with a second connection on the same snapshot, for a query a job
// reads on another thread (db::snapshotTwin). Returns 0, or 2 after printing the message when the file named by --db
// does not exist.
int openHostDatabase(db::Database &database, const QString &file, const QString &user, bool twin = false);

// Writes each output that has a path, in order, through the job; progress on the terminal, the
// messages on standard error. Throws what the exporters throw.
void writeOutputs(ReportJob &job, const QList<ProgramOutput> &outputs, TerminalProgress &progress);

// The rest of a report program once its options are read: the offscreen platform when there is no
// display, the private runtime folder, temporary files removed on a signal, an application object
// that gets only the program name; then `run`. An exception is a message "program: ..." and exit 3.
int runProgram(const QString &program, char **argv, const std::function<int()> &run);

} // namespace reports
