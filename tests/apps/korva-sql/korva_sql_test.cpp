// korva-sql end to end: the real binary on a real host database file.

#include "hostdb/core/hostdb.h"
#include "../../support/raw_sql.h"

#include "../../support/small_disk.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Runs the built korva-sql binary as a child process and checks its exit code, standard output and
// standard error against SQLite host database files. The suite setup seeds one file in a temporary
// directory, and most tests share it through static members, so a test that adds rows has to take
// them away again. A test usually extends the list from base(), hands it to run() and compares the
// Result. The expected codes are 0 for success, 1 for a failing statement, login or file, 2 for a
// command line mistake and 3 for a --create-demo target that is a device or a folder.
struct Result {
    // run() also returns -1 for a crashed process, which no expected code here (0 to 3) can match.
    int code = -1;
    QString out, err;
};

class KorvaSqlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created here rather than as a static object, so that TearDownTestSuite() decides when
        // the directory and the files in it are removed.
        dir = new QTemporaryDir;
        db = dir->filePath(QStringLiteral("host.db"));
        // The second argument is the role password; the error test below passes 'WRONG' instead
        // and expects ORA-01979.
        hostdb::createEmptyDatabase(db, QStringLiteral("ROLEPW"));
        hostdb::test::RawDb raw(db);
        // Raw SQL names the tables as the file does, schema and table joined by two underscores,
        // while the tests query them as schema.table. The values are chosen for the output tests:
        // a comma, double quotes, a NULL and a non-ASCII letter in the companies, and a date with
        // a fraction. Changing them changes the expected texts below.
        raw.exec(QStringLiteral(
            "INSERT INTO korva__usuario VALUES ('DEMO','Demo');"
            "INSERT INTO korva__usuario_empresa VALUES ('DEMO',1);"
            "INSERT INTO korva_fis__empresa(codigo_empresa, razao_social, uf) VALUES (1,'Frigorífico, Um',NULL),(2,'Dois \"D\"','GO');"
            "INSERT INTO korva_ven__romaneio(sequencial_romaneio, codigo_empresa, data) VALUES (7, 1, 46000.75);"));
    }
    static void TearDownTestSuite() { delete dir; }

    // Without input the child sees an empty standard input; with input and no SQL argument it
    // reads the input as a script.
    static Result run(const QStringList &args, const QByteArray &input = QByteArray())
    {
        QProcess p;
        p.start(QStringLiteral(KORVA_BINARY_DIR "/bin/korva-sql"), args);
        p.write(input);
        // Signals the end of the input. A child reading its script from standard input would
        // otherwise wait for more until the timeout.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // Qt's exitCode() means something only after a normal exit, hence the check of
        // exitStatus() first.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Builds a new list on each call, so a test can append its options and SQL with << without
    // affecting another one. The user can be replaced to test a refused login.
    static QStringList base(const QString &user = QStringLiteral("DEMO"))
    {
        return {QStringLiteral("--db"), db, QStringLiteral("--user"), user};
    }

    // Static because SetUpTestSuite() runs once, before any fixture object exists, while gtest
    // makes a new object for each test.
    static QTemporaryDir *dir;
    static QString db;
};
QTemporaryDir *KorvaSqlTest::dir = nullptr;
QString KorvaSqlTest::db;

TEST_F(KorvaSqlTest, AlignedTextWithDatesAndNulls)
{
    // Each column is as wide as its longest text, counted in characters: 14 for the heading
    // CODIGO_EMPRESA, 15 for "Frigorífico, Um" although its í takes two bytes in UTF-8. Numbers
    // are aligned right, the NULL uf leaves blanks, and the last column gets no trailing spaces.
    const Result r = run(base() << QStringLiteral(
                             "select codigo_empresa, uf, razao_social from korva_fis.empresa order by codigo_empresa"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("CODIGO_EMPRESA UF RAZAO_SOCIAL\n"
                                    "-------------- -- ---------------\n"
                                    "             1    Frigorífico, Um\n"
                                    "             2 GO Dois \"D\"\n"
                                    "(2 rows)\n"));
    // The seeded 46000.75 is a day count with the time as its fraction: day 46000 is 09/12/2025
    // and 0.75 of a day is 18:00.
    const Result d = run(base() << QStringLiteral("select data from korva_ven.romaneio"));
    ASSERT_EQ(d.code, 0) << d.err.toStdString();
    EXPECT_TRUE(d.out.contains(QStringLiteral("09/12/2025 18:00:00"))) << d.out.toStdString();
}

TEST_F(KorvaSqlTest, CsvQuotesWhereNeeded)
{
    // Covers the quoting rules in two rows: a comma forces quotes, an inner quote is doubled, a
    // NULL is an empty field and plain text stays bare. The division must follow Oracle and give
    // 0.5 for 1 / 2, where SQLite's integer division would give 0.
    const Result r = run(base() << QStringLiteral("--csv")
                                << QStringLiteral("select razao_social, uf, codigo_empresa / 2 metade from korva_fis.empresa order by 1 desc"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("RAZAO_SOCIAL,UF,METADE\n"
                                    "\"Frigorífico, Um\",,0.5\n"
                                    "\"Dois \"\"D\"\"\",GO,1\n"));
}

TEST_F(KorvaSqlTest, ParametersOfEveryType)
{
    // Names match in any case, as n with :N and T with :t. In T=a:b the part after the colon is no
    // type, so the whole text is the value. The :MI inside the quoted date mask must not be taken
    // for a parameter, or the run would fail for a missing value. The results are 2.5 * 2 = 5 and
    // 3 + 1 = 4.
    const Result r = run(base() << QStringLiteral("--csv") << QStringLiteral("--param") << QStringLiteral("D=05/03/2026 14:30:00:datetime")
                                << QStringLiteral("--param") << QStringLiteral("n=2.5:float") << QStringLiteral("--param")
                                << QStringLiteral("T=a:b") << QStringLiteral("--param") << QStringLiteral("I=3:integer")
                                << QStringLiteral("select to_char(:D, 'DD/MM/YYYY HH24:MI') d, :N * 2 n, :t t, :i + 1 i from dual"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("D,N,T,I\n05/03/2026 14:30,5,a:b,4\n"));

    // A date that does not exist is caught while the arguments are read, so the code is 2. A
    // parameter without a value, below, shows up only with the statement and gives 1.
    const Result bad = run(base() << QStringLiteral("--param") << QStringLiteral("D=31/02/2026:date") << QStringLiteral("select 1 from dual"));
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("not a date")));
    const Result missing = run(base() << QStringLiteral("select :X from dual"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("X"))) << missing.err.toStdString();
}

TEST_F(KorvaSqlTest, ScriptOnStandardInputRunsOnOneSession)
{
    // Mixes the ways to end a statement: a block closed by a slash line, a query closed by a
    // semicolon and one closed by a slash line. The 42 set by the block is session state, so the
    // next query can read it back only if both run on the same session.
    const QByteArray script =
        "BEGIN\n  KORVA.PKG_KORVA.SET_EMPRESA(42);\nEND;\n/\n"
        "select korva.pkg_korva.get_empresa empresa\n  from dual;\n"
        "select user from dual\n/\n";
    const Result r = run(base() << QStringLiteral("--csv"), script);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("EMPRESA\n42\nUSER\nDEMO\n"));
}

// Numbers and dates as the host's own SQL client shows them.
TEST_F(KorvaSqlTest, NumbersAndDatesAsOraclePrintsThem)
{
    {
        // 100,000 weights with three decimals; the host's server adds them exactly (43300). Added one
        // after another as doubles they give 43300.0000000063.
        hostdb::test::RawDb raw(db);
        // The weights repeat every seven rows, from 0.1 to 0.766, and one cycle adds up to 3.031.
        // The 100,000 rows are 14,285 cycles (43297.835) and five more rows (2.165), which makes
        // exactly 43300 and an average of 0.433.
        raw.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO korva_ven__item_pedido_lote(id_item_pedido_lote, peso) "
            "SELECT i, round(0.1 + (i % 7) * 0.111, 3) FROM n"));
    }
    // The running sum only grows, since every weight is positive, so its maximum is the last value
    // and must equal the plain sum. The bound dates are selected without to_char, which shows that
    // they stay dates and are printed with their time, even at midnight.
    struct Case {
        const char *what;
        QStringList args;
        QString out;
    } cases[] = {
        {"a sum of weights", {QStringLiteral("select sum(peso) s, avg(peso) a from korva_ven.item_pedido_lote")},
         QStringLiteral("S,A\n43300,0.433\n")},
        {"a running sum",
         {QStringLiteral("select max(s) s from (select sum(peso) over (order by id_item_pedido_lote) s "
                         "from korva_ven.item_pedido_lote)")},
         QStringLiteral("S\n43300\n")},
        {"a bound date", {QStringLiteral("--param"), QStringLiteral("D=09/12/2025:date"), QStringLiteral("select :d d from dual")},
         QStringLiteral("D\n09/12/2025 00:00:00\n")},
        {"a bound date-time",
         {QStringLiteral("--param"), QStringLiteral("D=05/03/2026 14:30:00:datetime"), QStringLiteral("select :D d, 1 n from dual")},
         QStringLiteral("D,N\n05/03/2026 14:30:00,1\n")},
        {"a bound number stays one", {QStringLiteral("--param"), QStringLiteral("N=2.5:float"), QStringLiteral("select :n n from dual")},
         QStringLiteral("N\n2.5\n")},
    };
    // The checks are EXPECT and not ASSERT, so a failing case neither hides the later ones nor
    // skips the DELETE after the loop.
    for (const Case &c : cases) {
        const Result r = run(base() << QStringLiteral("--csv") << c.args);
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.what;
    }
    // The file is shared by the suite, so the 100,000 rows must not remain for other tests.
    hostdb::test::RawDb raw(db);
    raw.exec(QStringLiteral("DELETE FROM korva_ven__item_pedido_lote"));
}

// A host table the file lacks (an older file) is Oracle's error with the Oracle name.
TEST_F(KorvaSqlTest, ATableMissingFromTheFileIsOra00942)
{
    // The test drops a table, so it works on a file of its own and leaves the shared one whole.
    QTemporaryDir own;
    const QString file = own.filePath(QStringLiteral("old.db"));
    hostdb::createEmptyDatabase(file, QStringLiteral("ROLEPW"));
    {
        hostdb::test::RawDb raw(file);
        raw.exec(QStringLiteral("INSERT INTO korva__usuario VALUES ('DEMO','Demo'); DROP TABLE korva_ven__romaneio;"));
    }
    // The user was inserted into this file too; without that row the login would fail before the
    // query is looked at.
    const Result r = run({QStringLiteral("--db"), file, QStringLiteral("--user"), QStringLiteral("DEMO"),
                          QStringLiteral("select count(*) from korva_ven.romaneio")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("ORA-00942: table or view \"KORVA_VEN\".\"ROMANEIO\" does not exist"));
    // A table the host never had gets the same error as one this file lacks.
    const Result unknown = run(base() << QStringLiteral("select 1 from korva_fis.nao_existe"));
    EXPECT_EQ(unknown.err.trimmed(), QStringLiteral("ORA-00942: table or view \"KORVA_FIS\".\"NAO_EXISTE\" does not exist"));
}

TEST_F(KorvaSqlTest, ErrorsExitWithTheDatabasesMessage)
{
    // The arguments are well formed in each case, so the failure comes from opening the file, the
    // login or the statement, and the code is 1 throughout. The two nesting cases stop at
    // different limits: 60 nested calls get the general message, 10,000 parentheses the one that
    // names 100 levels.
    struct Case {
        QStringList args;
        QString message;
    } cases[] = {
        {base() << QStringLiteral("select nada from korva_fis.empresa"), QStringLiteral("ORA-00904")},
        {base() << QStringLiteral("select 1 from korva_fis.nao_existe"), QStringLiteral("ORA-00942")},
        // Found by fuzzing: a host routine with too few arguments.
        {base() << QStringLiteral("begin korva.set_role('KORVA_USER'); end;"),
         QStringLiteral("ORA-06553: PLS-306: wrong number or types of arguments in call to 'KORVA.SET_ROLE'")},
        // Deeper than SQLite's parser takes, within the bridge's limit.
        {base() << QStringLiteral("select ") + QStringLiteral("nvl(").repeated(60) + QStringLiteral("1") + QStringLiteral(", 0)").repeated(60)
                       + QStringLiteral(" from dual"),
         QStringLiteral("ORA-03001: unimplemented feature: a statement nested this deep")},
        {base() << QStringLiteral("select ") + QStringLiteral("(").repeated(10000) + QStringLiteral("1") + QStringLiteral(")").repeated(10000)
                       + QStringLiteral(" from dual"),
         QStringLiteral("ORA-03001: unimplemented feature: expressions or subqueries nested more than 100 levels deep")},
        {base(QStringLiteral("INTRUSO")) << QStringLiteral("select 1 from dual"), QStringLiteral("ORA-01017")},
        {{QStringLiteral("--db"), dir->filePath(QStringLiteral("missing.db")), QStringLiteral("--user"), QStringLiteral("DEMO"),
          QStringLiteral("select 1 from dual")},
         QStringLiteral("not found")},
        {base() << QStringLiteral("begin korva.set_role('KORVA_USER', 'WRONG'); end;"),
         QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'")},
    };
    for (const Case &c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // Errors go to standard error alone, so output piped elsewhere cannot mix them with data.
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The script stops at the first failing statement.
    const Result r = run(base() << QStringLiteral("--csv"), "select 1 a from dual;\nselect x from dual;\nselect 2 b from dual;\n");
    EXPECT_EQ(r.code, 1);
    // The first result was already printed and stays; the third statement would have added a
    // column B.
    EXPECT_EQ(r.out, QStringLiteral("A\n1\n"));
}

TEST_F(KorvaSqlTest, ExplainPrintsTheTranslation)
{
    // Needs neither --db nor --user, since the statement is translated and not run. For the same
    // reason :P may go without a value and is only listed.
    const Result r = run({QStringLiteral("--explain"), QStringLiteral("select sysdate from korva_ven.pedido where sequencial_pedido = :P")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("korva_ven__pedido"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("korva_sysdate()"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("-- parameters: P"))) << r.out.toStdString();
}

TEST_F(KorvaSqlTest, CreateDemoKeepsAnExistingFile)
{
    const QString file = dir->filePath(QStringLiteral("demo.db"));
    // Each box becomes one row of item_pedido_lote, which the count below relies on.
    Result r = run({QStringLiteral("--create-demo"), file, QStringLiteral("--boxes"), QStringLiteral("300"), QStringLiteral("--seed"), QStringLiteral("3")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = run({QStringLiteral("--db"), file, QStringLiteral("--user"), QStringLiteral("DEMO"), QStringLiteral("--csv"),
             QStringLiteral("select count(*) n from korva_ven.item_pedido_lote")});
    EXPECT_EQ(r.out, QStringLiteral("N\n300\n"));
    // Without --force an existing file is refused with code 1.
    r = run({QStringLiteral("--create-demo"), file});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("already exists")));
    // The file still exists here, yet the code is 2: the option's value is checked before the
    // target.
    r = run({QStringLiteral("--create-demo"), file, QStringLiteral("--boxes"), QStringLiteral("many")});
    EXPECT_EQ(r.code, 2);
}

TEST_F(KorvaSqlTest, CommandLineMistakesAndRefusals)
{
    // Qt's own number parsing accepts nan and inf, so they need a refusal of their own, and 1e999
    // is beyond the range of a double. The huge box count still fits a signed 64-bit integer, so
    // only the range check can stop it. --force allows replacing a file, not a device or a folder.
    struct Case {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {base() << "--param" << "N=nan:float" << "select :n from dual", 2, "'nan' is not a number"},
        {base() << "--param" << "N=inf:float" << "select :n from dual", 2, "'inf' is not a number"},
        {base() << "--param" << "N=-inf:float" << "select :n from dual", 2, "'-inf' is not a number"},
        {base() << "--param" << "N=1e999:float" << "select :n from dual", 2, "is not a number"},
        {{"--db", "", "--user", "DEMO", "select 1 from dual"}, 2, "--db needs a file name"},
        {{"--db", db, "--user", "", "select 1 from dual"}, 2, "--user needs a user name"},
        {{"--create-demo", ""}, 2, "--create-demo needs a file name"},
        {{"--create-demo", dir->filePath("x.db"), "--boxes", "9223372036854775807"}, 2, "from 0 to 10,000,000"},
        {{"--create-demo", dir->filePath("x.db"), "--customers", "1000000000"}, 2, "from 0 to 1,000,000"},
        {{"--create-demo", "/dev/null", "--force"}, 3, "not a regular file"},
        {{"--create-demo", "/dev/full", "--force"}, 3, "not a regular file"},
        {{"--create-demo", dir->path(), "--force"}, 3, "is a folder"},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
    };
    for (const Case &c : cases) {
        // Adds the arguments to any failure message, since the cases share the same checks.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // A build that renamed its result over the target would have turned the device into a regular
    // file.
    for (const char *device : {"/dev/null", "/dev/full"})
        EXPECT_FALSE(QFileInfo(QString::fromLatin1(device)).isFile()) << device;
    // The refused counts must be caught before the target or its build file is created.
    EXPECT_FALSE(QFile::exists(dir->filePath("x.db")));
    EXPECT_FALSE(QFile::exists(dir->filePath("x.db.building")));
}

TEST_F(KorvaSqlTest, SqlStartingWithACommentIsSql)
{
    // An argument beginning with two dashes is SQL when a space follows them. In the second case a
    // lone "--" ends the options, so "--comment" after it is not read as an unknown one.
    for (const QStringList &sql : {QStringList{"-- the first box\nselect 1 a from dual"},
                                   QStringList{"--", "--comment\nselect 1 a from dual"},
                                   QStringList{"-- count\tnothing\nselect 1 a from dual"}}) {
        SCOPED_TRACE(sql.join(' ').toStdString());
        const Result r = run(base() << "--csv" << sql);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("A\n1\n"));
    }
}

// Killed while building, --create-demo leaves neither the file nor its build file.
TEST_F(KorvaSqlTest, AnInterruptedCreateDemoLeavesNothing)
{
    const QString file = dir->filePath(QStringLiteral("grande.db"));
    const QString building = file + QStringLiteral(".building");
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        QProcess p;
        // Five million boxes keep the build going long enough for the signal to arrive in the
        // middle of it.
        p.start(QStringLiteral(KORVA_BINARY_DIR "/bin/korva-sql"),
                {QStringLiteral("--create-demo"), file, QStringLiteral("--boxes"), QStringLiteral("5000000")});
        ASSERT_TRUE(p.waitForStarted());
        QElapsedTimer t;
        t.start();
        // Waits until the build file exists, because a signal sent earlier would find nothing to
        // clean up. The loop also ends if the process does, or after 30 seconds. A build file left
        // by the first signal would end the second wait at once.
        while (!QFile::exists(building) && t.elapsed() < 30000 && p.state() == QProcess::Running)
            QThread::msleep(10);
        ASSERT_TRUE(QFile::exists(building));
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000));
        // Qt reports CrashExit for a process ended by a signal, so the tool has to die of the
        // signal after cleaning up, not exit with a code.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(QFile::exists(building));
        EXPECT_FALSE(QFile::exists(file));
    }
}

// A database that cannot be written (a read-only mount) is read, and a change is refused clearly.
TEST_F(KorvaSqlTest, AReadOnlyDatabaseIsRead)
{
    korvatest::SmallDisk disk(64 * 1024 * 1024);
    // Mounting needs rights that a test machine may not give, so the test is skipped there and
    // does not fail.
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString file = disk.filePath(QStringLiteral("demo.db"));
    hostdb::DemoOptions o;
    o.boxes = 300;
    // Built through the library while the disk is still writable; the remount has to come after
    // it.
    hostdb::createDatabase(file, o);
    ASSERT_TRUE(disk.remountReadOnly());
    Result r = run({"--db", file, "--user", "DEMO", "--csv", "select count(*) n from korva_ven.item_pedido_lote"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("N\n300\n"));
    // The query before it proves that opening and logging in need no write; only the change itself
    // is refused.
    r = run({"--db", file, "--user", "DEMO", "delete korva_ven.item_pedido_lote"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("is open read-only"))) << r.err.toStdString();
}

// Option forms the parser reads, and SQL text that looks like an option.
TEST_F(KorvaSqlTest, OptionFormsAndSqlThatLooksLikeAnOption)
{
    // Covers both ways to give a value, "--db=file" and "--db file". In --param=B=3:integer only
    // the first equals sign ends the option name, so B=3:integer is the value and the sum is 2 + 3
    // = 5. Options are also read after the SQL text, as --explain shows.
    struct Case {
        QStringList args;
        int code;
        const char *out;   // the whole standard output, or a fragment of the error
    } cases[] = {
        {{"--db=" + db, "--user=DEMO", "--csv", "select 1 a from dual"}, 0, "A\n1\n"},
        {base() << "--csv" << "--param" << "A=2:integer" << "--param=B=3:integer" << "select :a + :b s from dual", 0,
         "S\n5\n"},
        {base() << "--csv" << "select 1 a from dual" << "--explain", 0, ""},
        {{"-h"}, 0, ""},
        {base() << "--csv=yes" << "select 1 from dual", 2, "option '--csv' takes no value"},
        {base() << "--param", 2, "--param needs NAME=VALUE[:TYPE]"},
        {base() << "select 1 from dual" << "select 2 from dual", 2, "only one SQL text may be given"},
        {{"--create-demo", dir->filePath("y.db"), "--seed"}, 2, "--seed needs a number"},
        {{"--create-demo", dir->filePath("y.db"), "extra"}, 2, "unexpected argument 'extra'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        // Success compares the whole output, failure looks for a fragment in the errors. An empty
        // text, as for -h, leaves only the exit code checked.
        if (c.code == 0 && *c.out) {
            EXPECT_EQ(r.out, QString::fromUtf8(c.out)) << r.err.toStdString();
        } else if (*c.out) {
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.out))) << r.err.toStdString();
        }
    }
    EXPECT_TRUE(run({"--help"}).out.startsWith(QStringLiteral("usage: korva-sql")));
    EXPECT_EQ(run({"-h"}).out, run({"--help"}).out);
    // Both refused --create-demo calls name this file and must stop before creating it.
    EXPECT_FALSE(QFile::exists(dir->filePath("y.db")));
}

} // namespace
