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

// The outputs are checked before anything runs: none is the database or another output (under any
// name), none is a device or a write-protected file. Prints the message (prefixed with `program`)
// and returns the exit code: 0 all fine, 2 a clash between options, 3 an output that cannot be written.
int checkOutputs(const QString &program, const QList<db::NamedPath> &outputs, const QString &database);

// Opens `database` on `file` as `user`; an empty `file` is the demo database, built when missing.
// Returns 0, or 2 after printing the message when the file named by --db does not exist.
int openHostDatabase(db::Database &database, const QString &file, const QString &user);

// One output of a program: its format, its file (for the printer any text but empty), the progress
// name ("relatório", "planilha", "CSV") and the message once written ("%1": the file).
struct ProgramOutput {
    output::ExportFormat format;
    QString path;
    const char *progressName;
    const char *doneMessage;
};

// Writes each output that has a path, in order, through the job; progress on the terminal, the
// messages on standard error. Throws what the exporters throw.
void writeOutputs(ReportJob &job, const QList<ProgramOutput> &outputs, TerminalProgress &progress);

// The rest of a report program once its options are read: the offscreen platform when there is no
// display, the private runtime folder, temporary files removed on a signal, an application object
// that gets only the program name; then `run`. An exception is a message "program: ..." and exit 3.
int runProgram(const QString &program, char **argv, const std::function<int()> &run);

} // namespace reports
