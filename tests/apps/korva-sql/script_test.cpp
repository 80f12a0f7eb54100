// korva-sql scripts end to end: a script ending in a comment runs (the splitting cases are in shell_test.cpp).

#include "shell.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvasql;

namespace {

// Builds a small demo database with one run of korva-sql, then feeds a script to a second run and
// expects the comment after the last statement to add no output and no error.
TEST(KorvaSqlScript, ScriptEndingInACommentSucceeds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exe = QStringLiteral(KORVA_BINARY_DIR "/bin/korva-sql");
    const QString file = dir.filePath(QStringLiteral("demo.db"));

    QProcess create;
    create.start(exe, {QStringLiteral("--create-demo"), file, QStringLiteral("--boxes"), QStringLiteral("200")});
    ASSERT_TRUE(create.waitForFinished(120000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();

    QProcess run;
    run.start(exe, {QStringLiteral("--db"), file, QStringLiteral("--user"), QStringLiteral("DEMO"), QStringLiteral("--csv")});
    ASSERT_TRUE(run.waitForStarted());
    run.write("select 1 A from dual;\n-- end of the script\n");
    // No SQL argument was given, so the child reads its script from standard input and needs this
    // end of input to finish.
    run.closeWriteChannel();
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()), QStringLiteral("A\n1\n"));
}

} // namespace
