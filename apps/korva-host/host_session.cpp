/*
 * Turns the host's command line into an open database connection and leaves in korva.korva_session
 * the rows from which the report plug-ins learn how to connect. parseOptions() fills a
 * HostOptions; openHostSession() then completes it with the demo database if no other was named,
 * builds a HostSession from it and opens it. connectionParams() feeds both the connection itself
 * and the rows, so the two agree, while the password is added only to the connection. The options
 * must be final before the HostSession is built, since it keeps its own copy.
 */
#include "host_session.h"

#include "common/bounded_read.h"
#include "common/error.h"
#include "common/options.h"
#include "db/error.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/packages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace host {

namespace {

// Both bounds are accepted, and out is written only on success, so a refused value leaves the
// default in place. The whole text must be a number: "2x" fails.
bool intOption(const QString &text, int low, int high, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Failures are thrown as DatabaseError, so inside open() they take the same way to the user as a
// failed connection. The message names the option and the file, never the content.
QString readPassword(const QString &path)
{
    korva::ReadFailure failure;
    const std::optional<QString> password = korva::readSecretLine(path, failure);
    if (!password)
        throw db::DatabaseError(QStringLiteral("--password-file: ") + korva::readFailureText(path, failure, false));
    return *password;
}

} // namespace

// Ranges and defaults are repeated here as plain text; parseOptions() and HostOptions hold the
// ones in force, so a change there needs one here.
QString usage()
{
    return QStringLiteral(
        "Uso: korva-host [--db ARQUIVO | --dsn DSN] --user NOME [--password-file ARQUIVO]\n"
        "                [--language 1|2|3] [--company N] [--plugin CAMINHO]... [--screenshots PASTA] [--check]\n"
        "\n"
        "Abre uma conexão com o banco, grava os parâmetros de sessão (korva.korva_session), carrega os\n"
        "relatórios (um plug-in cada, os da tabela do host), entrega a conexão a cada um com DBSync e\n"
        "os oferece no menu, modal e não modal. Ao sair chama LibExit e descarrega as bibliotecas.\n"
        "\n"
        "  --db ARQUIVO           banco de dados embutido (padrão: o banco de demonstração, criado no\n"
        "                         primeiro uso em $KORVA_DEMO_DB ou na pasta de dados do usuário)\n"
        "  --dsn DSN              banco de dados do servidor, por ODBC\n"
        "  --user NOME            usuário da conexão (padrão: DEMO)\n"
        "  --password-file ARQ    senha da conexão ODBC (primeira linha do arquivo)\n"
        "  --language 1|2|3       idioma dos formulários: 1 português, 2 espanhol, 3 inglês (padrão 1)\n"
        "  --company N            empresa padrão da sessão (padrão 1)\n"
        "  --plugin CAMINHO       carrega só esta biblioteca de relatório; pode ser dada mais de uma vez\n"
        "                         (padrão: todas as da tabela do host, ao lado do executável ou,\n"
        "                         instalado, na pasta de bibliotecas)\n"
        "  --screenshots PASTA    desenha cada janela dos relatórios em PASTA/*.png e termina\n"
        "  --check                carrega as bibliotecas, entrega a conexão (DBSync), chama LibExit,\n"
        "                         descarrega, mostra o caminho de cada biblioteca e termina\n"
        "  --clock-offset SEG     só no banco embutido: desloca o relógio do servidor (demonstração)\n");
}

// Works in two passes: first each value on its own, then the combinations, which therefore do not
// depend on the order of the options. When it returns false, o may already hold some values and
// should not be used.
bool parseOptions(const QStringList &args, HostOptions &o, QString &error)
{
    // An option without a value name is a plain switch to QCommandLineOption; giving it a name
    // makes it expect a value.
    const auto option = [](const char *name, const char *valueName = "") {
        return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
    };
    const QList<QCommandLineOption> options = {
        QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}),
        option("db", "ARQUIVO"), option("dsn", "DSN"), option("user", "NOME"),
        option("password-file", "ARQ"), option("plugin", "CAMINHO"), option("check"),
        option("screenshots", "PASTA"), option("language", "1|2|3"), option("company", "N"),
        option("clock-offset", "SEG"),
    };
    const korva::ParsedOptions parsed =
        korva::parseOptions(options, args, false, {.lists = {}, .repeatable = {QStringLiteral("plugin")}});
    for (const korva::OptionUse &use : parsed.uses) {
        const QString &name = use.name, &v = use.value;
        if (name == QLatin1String("help")) {
            // The loop goes on after --help, so a bad value elsewhere is still an error: "--help
            // --language 9" returns false.
            o.help = true;
            continue;
        }
        if (name == QLatin1String("check")) {
            o.check = true;
            continue;
        }
        if (v.isEmpty()) {   // never a silent fall-back to the default
            error = QStringLiteral("%1: o valor está vazio").arg(use.spelled);
            return false;
        }
        if (name == QLatin1String("db")) {
            o.db = v;
        } else if (name == QLatin1String("dsn")) {
            o.dsn = v;
        } else if (name == QLatin1String("user")) {
            o.user = v;
        } else if (name == QLatin1String("password-file")) {
            o.passwordFile = v;
        } else if (name == QLatin1String("plugin")) {
            // The one option that collects its values, in the order given; the others hold a
            // single value.
            o.plugins.append(v);
        } else if (name == QLatin1String("screenshots")) {
            o.screenshots = v;
        } else if (name == QLatin1String("language")) {
            // korva-host's main() uses this number as an index into an array of four suffixes, so
            // the range must not be widened here alone.
            if (!intOption(v, 1, 3, o.language)) {
                error = QStringLiteral("--language: use 1, 2 ou 3 (não \"%1\")").arg(v);
                return false;
            }
        } else if (name == QLatin1String("company")) {
            if (!intOption(v, 0, 999999, o.company)) {
                error = QStringLiteral("--company: número de empresa inválido: \"%1\"").arg(v);
                return false;
            }
        } else if (name == QLatin1String("clock-offset")) {
            bool ok = false;
            const qint64 s = v.toLongLong(&ok);
            // Ten years of 365 days either way, which is 315,360,000 seconds; both ends are
            // accepted.
            if (!ok || s < -10LL * 365 * 86400 || s > 10LL * 365 * 86400) {
                error = QStringLiteral("--clock-offset: segundos inválidos: \"%1\"").arg(v);
                return false;
            }
            o.clockOffset = s;
        }
    }
    // What the parser could not read comes after the mistakes in the values before it.
    if (!parsed.ok()) {
        error = korva::optionFailureText(parsed, false);
        return false;
    }
    if (!o.db.isEmpty() && !o.dsn.isEmpty()) {
        error = QStringLiteral("use --db ou --dsn, não os dois");
        return false;
    }
    if (!o.passwordFile.isEmpty() && o.dsn.isEmpty()) {
        error = QStringLiteral("--password-file vale só com --dsn (o banco embutido não pede senha)");
        return false;
    }
    // Tests whether the option was given, not its value, so "--clock-offset 0" with --dsn is
    // refused too.
    if (!o.dsn.isEmpty() && o.clockOffset) {
        error = QStringLiteral("--clock-offset vale só para o banco embutido");
        return false;
    }
    // Filled in here and not in the struct, so a HostOptions that did not pass through this
    // function has no user.
    if (o.user.isEmpty())
        o.user = QStringLiteral("DEMO");
    return true;
}

QString defaultDemoDatabase()
{
    const QString env = qEnvironmentVariable("KORVA_DEMO_DB");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korva/demo.db");
}

// An existing file is taken as it is, without looking inside, so repeated calls do nothing. The
// notice goes out before the build starts, because that is the step that takes time.
void ensureDemoDatabase(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::fprintf(stderr, "criando o banco de demonstração em %s ...\n", qPrintable(path));
    hostdb::DemoOptions d;
    d.rolePassword = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    hostdb::createDatabase(path, d);
}

// A DSN wins over a file. These lines are also copied into the hand-over rows, so nothing secret
// may be added here; open() appends the password to its own list.
QStringList connectionParams(const HostOptions &o)
{
    if (!o.dsn.isEmpty())
        return {QStringLiteral("ODBC DSN=") + o.dsn, QStringLiteral("USER NAME=") + o.user};
    return {QStringLiteral("SERVER NAME=") + o.db, QStringLiteral("USER NAME=") + o.user};
}

QList<std::pair<QString, QString>> handOverRows(const HostOptions &o)
{
    QList<std::pair<QString, QString>> rows;
    for (const QString &line : connectionParams(o)) {
        // Only the first "=" separates name from value, so "ODBC DSN=a=b" becomes ("ODBC DSN",
        // "a=b"). Every line from connectionParams() must contain one.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        rows.append({line.left(eq), line.mid(eq + 1)});
    }
    rows.append({QStringLiteral("LANGUAGE"), QString::number(o.language)});
    rows.append({QStringLiteral("DEFAULT COMPANY"), QString::number(o.company)});
    return rows;
}

HostSession::HostSession(const HostOptions &options)
    : options_(options), database_(QStringLiteral("KORVA_HOST"))
{
}

// Parameters are completed and set before the connection opens, and the rows are written last,
// through that connection. If any step throws, the caller must treat the session as not opened.
void HostSession::open()
{
    QStringList params = connectionParams(options_);
    if (!options_.dsn.isEmpty()) {
        database_.setDriverName(QStringLiteral("ODBC"));
        if (!options_.passwordFile.isEmpty())
            params << QStringLiteral("PASSWORD=") + readPassword(options_.passwordFile);
    } else {
        database_.setDriverName(QStringLiteral("SQLITE"));
        // By default SQLite creates a missing file on opening, so the check turns a wrong path
        // into a clear message instead of an empty database.
        if (!QFileInfo::exists(options_.db))
            throw db::DatabaseError(QStringLiteral("Banco de dados não encontrado: %1").arg(options_.db));
    }
    params << QStringLiteral("DEFAULT COMPANY=") + QString::number(options_.company);
    // The session's language, as a client sets it at login (the host database's messages follow it).
    params << QStringLiteral("LANGUAGE=") + QString::number(options_.language);
    database_.setParams(params);
    database_.open();
    writeHandOverRows();
}

// In LIKE only the final % is a wildcard and the asterisks are literal. The prefix must stay the
// same as the one writeHandOverRows() puts before each name. Finding no rows is fine, so it can be
// called after DBSync has taken them.
void HostSession::removeHandOverRows()
{
    db::Query q(database_.alias(), &database_.session());
    q.setSql(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    q.execSql();
}

// Runs one prepared insert per row with new values each time. For an embedded database the rows
// are *BDE*SERVER NAME, *BDE*USER NAME, *BDE*LANGUAGE and *BDE*DEFAULT COMPANY, with n_value 1 to
// 4. It does not delete earlier rows, so a second call would insert the same names again.
void HostSession::writeHandOverRows()
{
    db::Query q(database_.alias(), &database_.session());
    q.setSql(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:n, :c, :o)"));
    double order = 0;
    for (const auto &[name, value] : handOverRows(options_)) {
        q.paramByName(QStringLiteral("n")).setAsString(QStringLiteral("*BDE*") + name);
        q.paramByName(QStringLiteral("c")).setAsString(value);
        q.paramByName(QStringLiteral("o")).setAsFloat(++order);
        q.execSql();
    }
}

// Changes options.db when it falls back to the demo database, so the caller can show the path in
// use. A null result always comes with error set.
std::unique_ptr<HostSession> openHostSession(HostOptions &options, QString &error)
{
    hostdb::install();
    if (options.dsn.isEmpty()) {
        if (options.db.isEmpty()) {
            options.db = defaultDemoDatabase();
            try {
                ensureDemoDatabase(options.db);
            } catch (const db::DatabaseError &e) {
                error = e.message();
                return nullptr;
            }
        }
        // Applied before the session opens, and only on the embedded branch, in line with what
        // parseOptions() accepts.
        if (options.clockOffset)
            hostdb::setClockOffset(*options.clockOffset);
    }
    auto session = std::make_unique<HostSession>(options);
    try {
        session->open();
    } catch (const std::exception &e) {
        // korva::Error carries its message as a QString, which is used directly; for other
        // exceptions what() is read as UTF-8.
        const auto *k = dynamic_cast<const korva::Error *>(&e);
        error = QStringLiteral("Não foi possível conectar ao banco de dados: %1")
                    .arg(k ? k->message() : QString::fromUtf8(e.what()));
        return nullptr;
    }
    return session;
}

} // namespace host
