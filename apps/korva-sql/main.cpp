// korva-sql: runs the product's Oracle SQL on an embedded host database through the real data layer.
//
//   korva-sql --db FILE --user NAME [--param NAME=VALUE[:TYPE] ...] [--csv] [--explain] ["SQL"]
//   korva-sql --create-demo FILE [--boxes N] [--customers N] [--seed S] [--force]
//
// Without "SQL", statements are read from standard input (see splitStatements).

#include "common/bounded_read.h"
#include "common/error.h"
#include "common/options.h"
#include "common/program.h"
#include "db/atomic_file.h"
#include "db/database.h"
#include "db/query.h"
#include "db/sqlite_extension.h"
#include "hostdb/core/hostdb.h"
#include "shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

namespace {

// The limits here are typed by hand, while createDemo() and needs() take theirs from
// hostdb::kMaxDemoBoxes and hostdb::kMaxDemoCustomers. Change them together.
const char *kUsage =
    "usage: korva-sql --db FILE --user NAME [--param NAME=VALUE[:TYPE] ...] [--csv] [--explain] [\"SQL\"]\n"
    "       korva-sql --create-demo FILE [--boxes N] [--customers N] [--seed S] [--force]\n"
    "\n"
    "A demo database holds at most 10,000,000 boxes (--boxes) and 1,000,000 customers (--customers).\n"
    "Without SQL on the command line, statements are read from standard input: a line holding only\n"
    "\"/\" ends a statement; a statement other than a PL/SQL block also ends at a \";\" closing a line.\n"
    "An SQL text that starts with \"--\" (a comment) is taken as SQL when it holds a blank or a line\n"
    "break; \"--\" alone ends the options.\n"
    "TYPE is string (default), integer, float, date or datetime (DD/MM/YYYY [HH:MI[:SS]]).\n"
    "--explain prints the SQLite text the statement is translated to instead of running it.\n"
    "The role password of a new demo database is read from the environment variable\n"
    "KORVA_ROLE_PASSWORD (or the file named by KORVA_ROLE_PASSWORD_FILE); without it the role gets a\n"
    "random password.\n";

void out(const QString &s)
{
    // The UTF-8 bytes are written by length, so the text does not pass through the locale's
    // encoding.
    const QByteArray u = s.toUtf8();
    std::fwrite(u.constData(), 1, static_cast<size_t>(u.size()), stdout);
}

void err(const QString &s)
{
    // Messages and row counts go to stderr, which leaves stdout to query results, SQL text and
    // requested help, so it can be redirected to a file.
    const QByteArray u = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, static_cast<size_t>(u.size()), stderr);
}

// Returns 2, the exit code for a bad command line, so that callers can write "return usage(...)".
// An empty reason prints the usage text alone.
int usage(const QString &why)
{
    if (!why.isEmpty())
        err(QStringLiteral("korva-sql: ") + why);
    std::fputs(kUsage, stderr);
    return 2;
}

QCommandLineOption option(const char *name, const char *valueName = "")
{
    // With an empty value name QCommandLineOption is a switch; with a name such as "FILE" it takes
    // a value.
    return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
}

QCommandLineOption helpOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

// What an option lacks when its value is missing or refused.
QString needs(const QString &option)
{
    // The comparisons include the dashes, so callers must pass "--db" and not "db".
    if (option == QLatin1String("--db") || option == QLatin1String("--create-demo"))
        return option + QStringLiteral(" needs a file name");
    if (option == QLatin1String("--user"))
        return QStringLiteral("--user needs a user name");
    if (option == QLatin1String("--param"))
        return QStringLiteral("--param needs NAME=VALUE[:TYPE]");
    // %L1 prints the limit with the digit grouping of the default locale.
    if (option == QLatin1String("--boxes"))
        return QStringLiteral("--boxes needs a number of boxes from 0 to %L1").arg(hostdb::kMaxDemoBoxes);
    if (option == QLatin1String("--customers"))
        return QStringLiteral("--customers needs a number of customers from 0 to %L1").arg(hostdb::kMaxDemoCustomers);
    return option + QStringLiteral(" needs a number");
}

QString repeatedText(const QString &option)
{
    return QStringLiteral("option '%1' given more than once").arg(option);
}

QString rolePasswordSetting()
{
    // The file wins over KORVA_ROLE_PASSWORD when both are set. An unset and an empty variable
    // count the same, and both lead on to the plain one.
    const QString file = qEnvironmentVariable("KORVA_ROLE_PASSWORD_FILE");
    if (!file.isEmpty()) {
        korva::ReadFailure failure;
        const std::optional<QString> password = korva::readSecretLine(file, failure);
        // An unreadable file is an error and not a reason to fall back, or the role would silently
        // get another password than the one intended.
        if (!password)
            throw db::DatabaseError(QStringLiteral("KORVA_ROLE_PASSWORD_FILE: ") + korva::readFailureText(file, failure, true));
        return *password;
    }
    return qEnvironmentVariable("KORVA_ROLE_PASSWORD");
}

int createDemo(const QStringList &args)
{
    // The uses are walked before parsed.ok() is looked at, so a --help or a refused value found
    // among them is answered ahead of a parse failure.
    const korva::ParsedOptions parsed =
        korva::parseOptions({option("create-demo", "FILE"), option("boxes", "N"), option("customers", "N"),
                             option("seed", "S"), option("force"), helpOption()},
                            args);
    hostdb::DemoOptions o;
    QString file;
    for (const korva::OptionUse &use : parsed.uses) {
        const QString &a = use.name, &v = use.value;
        bool ok = true;
        if (a == QLatin1String("create-demo")) {
            file = v;
            if (file.isEmpty())
                return usage(needs(QStringLiteral("--create-demo")));
        } else if (a == QLatin1String("boxes")) {
            // ok turns false for text that is no number and for one too large for 64 bits. The
            // range test then refuses -1, while 0 and the limit itself are accepted.
            o.boxes = v.toLongLong(&ok);
            if (!ok || o.boxes < 0 || o.boxes > hostdb::kMaxDemoBoxes)
                return usage(needs(QStringLiteral("--boxes")));
        } else if (a == QLatin1String("customers")) {
            o.customers = v.toLongLong(&ok);
            if (!ok || o.customers < 0 || o.customers > hostdb::kMaxDemoCustomers)
                return usage(needs(QStringLiteral("--customers")));
        } else if (a == QLatin1String("seed")) {
            o.seed = v.toULongLong(&ok);
            if (!ok)
                return usage(needs(QStringLiteral("--seed")));
        } else if (a == QLatin1String("force")) {
            o.overwrite = true;
        } else if (a == QLatin1String("help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // Repeated and missing values get their own wording; the other kinds of failure share
    // "unexpected argument".
    if (!parsed.ok()) {
        if (parsed.failure == korva::ParsedOptions::Failure::Repeated)
            return usage(repeatedText(parsed.argument));
        if (parsed.failure != korva::ParsedOptions::Failure::MissingValue)
            return usage(QStringLiteral("unexpected argument '%1'").arg(parsed.argument));
        return usage(needs(parsed.argument));
    }
    if (file.isEmpty())
        return usage(QStringLiteral("--create-demo needs a file name"));
    // An existing file is replaced only with --force. The test comes before the password is read
    // and before createDatabase() is called.
    if (!o.overwrite && QFile::exists(file)) {
        err(QStringLiteral("korva-sql: File already exists: %1").arg(file));
        return 1;
    }
    hostdb::DemoStats s;
    try {
        // Read before createDatabase(), so a bad password file stops the run while the target is
        // still untouched.
        o.rolePassword = rolePasswordSetting();
        s = hostdb::createDatabase(file, o);
    } catch (const korva::Error &e) {
        err(QStringLiteral("korva-sql: ") + e.message());
        return 3;   // nothing was written
    }
    err(QStringLiteral("%1: %2 boxes, %3 orders, %4 manifests in %5 s")
            .arg(file)
            .arg(s.boxes)
            .arg(s.orders)
            .arg(s.manifests)
            .arg(s.seconds, 0, 'f', 1));
    return 0;
}

// Runs one statement; prints its rows (or the affected-row count on stderr).
void runStatement(const QString &sql, const std::vector<korvasql::ParamArg> &params, bool csv)
{
    // KORVA_SQL is the name run() gives its Database, which must be open before this function is
    // called.
    db::Query q(QStringLiteral("KORVA_SQL"));
    q.setSql(sql);
    // Names match without regard to case. The inner loop does not stop at a match, so when a name
    // is given twice the last value wins. An argument that matches no parameter of this statement
    // is passed over, which lets one --param list serve a whole script.
    for (db::Param &p : q.params()) {
        for (const korvasql::ParamArg &a : params) {
            if (a.name.compare(p.name(), Qt::CaseInsensitive) == 0) {
                p.setDataType(a.type);
                p.setValue(a.value);
            }
        }
    }
    // Only statements starting with SELECT or WITH are opened as a result set. The others are
    // executed, and their count goes to stderr, so stdout stays empty even with --csv.
    if (!korvasql::returnsRows(sql)) {
        q.execSql();
        err(QStringLiteral("%1 row(s) affected.").arg(q.rowsAffected()));
        return;
    }
    // The rows are read once, from first to last, so no scrolling back is needed. It is set before
    // open().
    q.setUniDirectional(true);
    q.open();
    // All rows are collected before printing, because formatAligned() needs the longest cell of
    // each column. Memory use therefore grows with the result.
    korvasql::ResultTable t;
    for (int c = 0; c < q.fieldCount(); ++c) {
        const db::Field &f = q.field(c);
        t.headers << f.fieldName();
        const auto ty = f.dataType();
        // One flag per header at the same index: numeric columns are set to the right, the others
        // to the left.
        t.rightAligned.push_back(ty == db::FieldType::Integer || ty == db::FieldType::Float
                                 || ty == db::FieldType::BCD);
    }
    for (; !q.eof(); q.next()) {
        // Each row gets exactly one cell per field. formatAligned() indexes the cells by header
        // position and relies on this.
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row << korvasql::cellText(q.field(c).value(), q.field(c).dataType());
        t.rows.push_back(row);
    }
    out(csv ? korvasql::formatCsv(t) : korvasql::formatAligned(t));
}

// SQL text is told from an option as before the parser existed: an argument starting with "--"
// that holds a blank or a line break ("-- comment\nselect ...") is SQL, and so is one starting with
// a single dash other than "-h". Such arguments reach the parser behind a mark that makes them
// positional; the mark comes off every value and SQL text read back.
const QChar kSqlMark(0xE000);

QString unmarked(const QString &s)
{
    // Takes off one mark only, so an argument that itself began with this character, and was given
    // a second one in run(), comes back as typed.
    return s.startsWith(kSqlMark) ? s.mid(1) : s;
}

// Carries out one call of the program and returns its exit code: 0 for success, 2 for a bad
// command line, 1 for a missing database file, or whatever createDemo() returns. Errors from the
// data layer leave as exceptions and are printed by main().
int run(const QStringList &args)
{
    // Demo mode is chosen before parsing because it has its own set of options; --boxes, for one,
    // is unknown to the parser call below.
    for (const QString &a : args)
        if (a == QLatin1String("--create-demo") || a.startsWith(QLatin1String("--create-demo=")))
            return createDemo(args);

    static const QRegularExpression blank(QStringLiteral("\\s"));
    QStringList marked;
    for (const QString &a : args) {
        // "-- note\nselect 1" holds blanks and is marked as SQL, "--csv" holds none and stays an
        // option, "-1" is marked and "-h" is not. A lone "--" holds no blank either, so it still
        // reaches the parser as the end of the options.
        const bool sqlLike = a.startsWith(QLatin1String("--")) ? a.contains(blank)
                                                                : a.startsWith(QLatin1Char('-')) && a != QLatin1String("-h");
        // An argument that already starts with the mark gets another, so that unmarked() gives
        // back the original text.
        marked << (sqlLike || a.startsWith(kSqlMark) ? kSqlMark + a : a);
    }
    // Only param is listed as repeatable; a second --db, for example, is reported below as given
    // more than once.
    const korva::ParsedOptions parsed = korva::parseOptions(
        {option("db", "FILE"), option("user", "NAME"), option("param", "NAME=VALUE[:TYPE]"), option("csv"),
         option("explain"), helpOption()},
        marked, true, {.lists = {}, .repeatable = {QStringLiteral("param")}});
    if (parsed.positional.size() > 1)
        return usage(QStringLiteral("only one SQL text may be given"));
    // Kept apart from the text itself: an empty SQL argument still counts as given, so standard
    // input is not read.
    const bool haveSql = !parsed.positional.isEmpty();
    const QString sql = haveSql ? unmarked(parsed.positional.front()) : QString();

    QString file, user;
    bool csv = false, explain = false;
    std::vector<korvasql::ParamArg> params;
    for (const korva::OptionUse &use : parsed.uses) {
        // Option values may carry the mark too, since a value such as "-5" looks like SQL to the
        // loop above.
        const QString &a = use.name, v = unmarked(use.value);
        if (a == QLatin1String("db")) {
            file = v;
            if (file.isEmpty())
                return usage(needs(use.spelled));
        } else if (a == QLatin1String("user")) {
            user = v;
            // Trimmed for the test only; the name is passed on as typed.
            if (user.trimmed().isEmpty())
                return usage(needs(use.spelled));
        } else if (a == QLatin1String("param")) {
            QString error;
            auto p = korvasql::parseParam(v, error);
            if (!p)
                return usage(error);
            params.push_back(*p);
        } else if (a == QLatin1String("csv")) {
            csv = true;
        } else if (a == QLatin1String("explain")) {
            explain = true;
        } else if (a == QLatin1String("help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }

    // Looked at after the uses, so --help still prints the usage text when a later argument is
    // wrong.
    switch (parsed.failure) {
    case korva::ParsedOptions::Failure::None:
        break;
    case korva::ParsedOptions::Failure::Unknown:
        return usage(QStringLiteral("unknown option '%1'").arg(parsed.argument));
    case korva::ParsedOptions::Failure::MissingValue:
        return usage(needs(parsed.argument));
    case korva::ParsedOptions::Failure::UnexpectedValue:
        return usage(QStringLiteral("option '%1' takes no value").arg(parsed.argument));
    case korva::ParsedOptions::Failure::Repeated:
        return usage(repeatedText(parsed.argument));
    }

    QStringList statements;
    if (haveSql) {
        // The argument is taken as one statement and is not split; only a ";" at its very end is
        // dropped.
        statements << korvasql::normaliseStatement(sql);
    } else {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return usage(QStringLiteral("cannot read standard input"));
        // The whole input is read as UTF-8 up to its end before the first statement runs.
        statements = korvasql::splitStatements(QString::fromUtf8(in.readAll()));
    }

    // Must stay ahead of both uses of the data layer below, the translation for --explain and the
    // opening of the database.
    hostdb::install();
    // Only translates, so neither --db nor --user is needed and no database is opened.
    if (explain) {
        for (const QString &s : statements) {
            const db::TranslatedSql t = db::sqliteExtension()->translate(s);
            out(t.sql + QLatin1Char('\n'));
            // Written as an SQL comment, so the printed text can still be used as SQL.
            if (!t.paramNames.isEmpty())
                out(QStringLiteral("-- parameters: %1\n").arg(t.paramNames.join(QStringLiteral(", "))));
        }
        return 0;
    }
    if (file.isEmpty() || user.isEmpty())
        return usage(QStringLiteral("--db and --user are required"));
    // SQLite can create a missing file on opening, so a mistyped path is refused here.
    if (!QFile::exists(file)) {
        err(QStringLiteral("korva-sql: database file not found: %1").arg(file));
        return 1;
    }
    // Lives until run() returns and so outlasts each Query made in runStatement().
    db::Database database(QStringLiteral("KORVA_SQL"));
    database.setDriverName(QStringLiteral("SQLITE"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + user});
    database.open();
    // Statements run in order with the same parameters. An exception ends the loop: earlier
    // results are already printed, later statements are not run, and main() returns 1.
    for (const QString &s : statements)
        runStatement(s, params, csv);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Our options are read as given; Qt gets only the program name.
    const QStringList args = korva::programArguments(argc, argv);
    korva::ensureRuntimeDir();
    db::useEnglishFileMessages(true);
    db::installTempFileCleanup();
    // QCoreApplication keeps a reference to this count, so the variable must live as long as app
    // does.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    try {
        return run(args);
    } catch (const korva::Error &e) {
        err(e.message());
    } catch (const std::exception &e) {
        err(QString::fromUtf8(e.what()));
    }
    // Reached only after one of the handlers above has printed its message.
    return 1;
}
