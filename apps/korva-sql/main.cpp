// korva-sql: runs the product's Oracle SQL on an embedded host database through the real data layer.
//
//   korva-sql --db FILE --user NAME [--param NAME=VALUE[:TYPE] ...] [--csv] [--explain] ["SQL"]
//   korva-sql --create-demo FILE [--boxes N] [--customers N] [--seed S] [--force]
//
// Without "SQL", statements are read from standard input (see splitStatements).

#include "common/error.h"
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
    const QByteArray u = s.toUtf8();
    std::fwrite(u.constData(), 1, static_cast<size_t>(u.size()), stdout);
}

void err(const QString &s)
{
    const QByteArray u = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, static_cast<size_t>(u.size()), stderr);
}

int usage(const QString &why)
{
    if (!why.isEmpty())
        err(QStringLiteral("korva-sql: ") + why);
    std::fputs(kUsage, stderr);
    return 2;
}

QString rolePasswordSetting()
{
    const QString file = qEnvironmentVariable("KORVA_ROLE_PASSWORD_FILE");
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw db::DatabaseError(QStringLiteral("Cannot read %1").arg(file));
        return QString::fromUtf8(f.readAll()).trimmed();
    }
    return qEnvironmentVariable("KORVA_ROLE_PASSWORD");
}

int createDemo(const QStringList &args)
{
    hostdb::DemoOptions o;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto next = [&](QString &v) {
            if (i + 1 >= args.size())
                return false;
            v = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--create-demo")) {
            if (!next(file) || file.isEmpty())
                return usage(QStringLiteral("--create-demo needs a file name"));
        } else if (a == QLatin1String("--boxes")) {
            ok = next(v);
            o.boxes = v.toLongLong(&ok);
            if (!ok || o.boxes < 0 || o.boxes > hostdb::kMaxDemoBoxes)
                return usage(QStringLiteral("--boxes needs a number of boxes from 0 to %L1").arg(hostdb::kMaxDemoBoxes));
        } else if (a == QLatin1String("--customers")) {
            ok = next(v);
            o.customers = v.toLongLong(&ok);
            if (!ok || o.customers < 0 || o.customers > hostdb::kMaxDemoCustomers)
                return usage(QStringLiteral("--customers needs a number of customers from 0 to %L1")
                                 .arg(hostdb::kMaxDemoCustomers));
        } else if (a == QLatin1String("--seed")) {
            ok = next(v);
            o.seed = v.toULongLong(&ok);
            if (!ok)
                return usage(QStringLiteral("--seed needs a number"));
        } else if (a == QLatin1String("--force")) {
            o.overwrite = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return usage(QStringLiteral("unexpected argument '%1'").arg(a));
        }
    }
    if (file.isEmpty())
        return usage(QStringLiteral("--create-demo needs a file name"));
    if (!o.overwrite && QFile::exists(file)) {
        err(QStringLiteral("korva-sql: File already exists: %1").arg(file));
        return 1;
    }
    hostdb::DemoStats s;
    try {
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
    db::Query q(QStringLiteral("KORVA_SQL"));
    q.setSql(sql);
    for (db::Param &p : q.params()) {
        for (const korvasql::ParamArg &a : params) {
            if (a.name.compare(p.name(), Qt::CaseInsensitive) == 0) {
                p.setDataType(a.type);
                p.setValue(a.value);
            }
        }
    }
    if (!korvasql::returnsRows(sql)) {
        q.execSql();
        err(QStringLiteral("%1 row(s) affected.").arg(q.rowsAffected()));
        return;
    }
    q.setUniDirectional(true);
    q.open();
    korvasql::ResultTable t;
    for (int c = 0; c < q.fieldCount(); ++c) {
        const db::Field &f = q.field(c);
        t.headers << f.fieldName();
        const auto ty = f.dataType();
        t.rightAligned.push_back(ty == db::FieldType::Integer || ty == db::FieldType::Float
                                 || ty == db::FieldType::BCD);
    }
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c)
            row << korvasql::cellText(q.field(c).value(), q.field(c).dataType());
        t.rows.push_back(row);
    }
    out(csv ? korvasql::formatCsv(t) : korvasql::formatAligned(t));
}

int run(const QStringList &args)
{
    if (args.contains(QLatin1String("--create-demo")))
        return createDemo(args);

    QString file, user, sql;
    bool csv = false, explain = false, haveSql = false, optionsEnded = false;
    std::vector<korvasql::ParamArg> params;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &v) {
            if (i + 1 >= args.size())
                return false;
            v = args[++i];
            return true;
        };
        // An option name never holds a blank: "-- comment\nselect ..." is SQL.
        const bool option = !optionsEnded && a.startsWith(QLatin1String("--"))
                            && !a.contains(QRegularExpression(QStringLiteral("\\s")));
        if (!option) {
            if (haveSql)
                return usage(QStringLiteral("only one SQL text may be given"));
            sql = a;
            haveSql = true;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--db")) {
            if (!value(file) || file.isEmpty())
                return usage(QStringLiteral("--db needs a file name"));
        } else if (a == QLatin1String("--user")) {
            if (!value(user) || user.trimmed().isEmpty())
                return usage(QStringLiteral("--user needs a user name"));
        } else if (a == QLatin1String("--param")) {
            QString v, error;
            if (!value(v))
                return usage(QStringLiteral("--param needs NAME=VALUE[:TYPE]"));
            auto p = korvasql::parseParam(v, error);
            if (!p)
                return usage(error);
            params.push_back(*p);
        } else if (a == QLatin1String("--csv")) {
            csv = true;
        } else if (a == QLatin1String("--explain")) {
            explain = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        }
    }

    QStringList statements;
    if (haveSql) {
        statements << korvasql::normaliseStatement(sql);
    } else {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return usage(QStringLiteral("cannot read standard input"));
        statements = korvasql::splitStatements(QString::fromUtf8(in.readAll()));
    }

    hostdb::install();
    if (explain) {
        for (const QString &s : statements) {
            const db::TranslatedSql t = db::sqliteExtension()->translate(s);
            out(t.sql + QLatin1Char('\n'));
            if (!t.paramNames.isEmpty())
                out(QStringLiteral("-- parameters: %1\n").arg(t.paramNames.join(QStringLiteral(", "))));
        }
        return 0;
    }
    if (file.isEmpty() || user.isEmpty())
        return usage(QStringLiteral("--db and --user are required"));
    if (!QFile::exists(file)) {
        err(QStringLiteral("korva-sql: database file not found: %1").arg(file));
        return 1;
    }
    db::Database database(QStringLiteral("KORVA_SQL"));
    database.setDriverName(QStringLiteral("SQLITE"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + user});
    database.open();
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
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    try {
        return run(args);
    } catch (const korva::Error &e) {
        err(e.message());
    } catch (const std::exception &e) {
        err(QString::fromUtf8(e.what()));
    }
    return 1;
}
