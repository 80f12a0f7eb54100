// Host packages on raw connections: per-connection state, grants, role password, messages,
// accounting inconsistencies.

#include "hostdb/core/extension.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/packages.h"
#include "../../support/raw_sql.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using hostdb::test::RawDb;

namespace {

// The letters are upper case, so toLower() yields a different string and the role test can show
// that the comparison is case-sensitive.
const QString kRolePassword = QStringLiteral("TESTROLEPASSWORD0123456789ABC");

// Each test gets a new host database in its own temporary directory, so rows or messages that one
// test adds never reach another. The grants differ on purpose: ANA holds companies 1 and 3, BETO
// only 2, and no company is shared. Tests that need two independent sessions call session() twice
// on the same path.
class PackagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and makes googletest skip the test body, so no test runs
        // against a path that does not exist.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("host.db"));
        hostdb::createEmptyDatabase(path, kRolePassword);
        // This connection never goes through openSession; plain inserts need no host user, and the
        // users a session could log in as do not exist until this statement has run.
        RawDb setup(path);
        setup.exec(QStringLiteral(
            "INSERT INTO korva__usuario VALUES ('ANA','Ana'),('BETO','Beto');"
            "INSERT INTO korva__usuario_empresa VALUES ('ANA',1),('ANA',3),('BETO',2);"
            "INSERT INTO korva_fis__empresa(codigo_empresa, razao_social) VALUES (1,'Um'),(2,'Dois'),(3,'Três');"));
    }

    // A raw connection prepared as a host session.
    std::unique_ptr<RawDb> session(const QStringList &params)
    {
        // A new connection is opened on each call. Two sessions therefore share the tables of the
        // file but hold separate session state, which the per-connection tests depend on.
        auto db = std::make_unique<RawDb>(path);
        hostdb::openSession(db->handle(), params);
        return db;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(PackagesTest, UnknownOrMissingUserIsRefused)
{
    // An unknown name, a missing entry and an empty value must all end in the same refusal. Each
    // round uses a new RawDb, so a failed login cannot affect the next one.
    for (const QStringList &params : {QStringList{QStringLiteral("USER NAME=NOBODY")}, QStringList{},
                                      QStringList{QStringLiteral("USER NAME=")}}) {
        RawDb db(path);
        try {
            hostdb::openSession(db.handle(), params);
            // FAIL() returns from the test function without throwing, so the handler below does
            // not swallow it and the remaining parameter lists are not tried.
            FAIL() << "accepted " << params.join(',').toStdString();
        } catch (const db::DatabaseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        }
    }
}

// The user name given is one that the normal fixture would accept. Only the file is wrong, so an
// ORA-01017 here would send the reader looking in the wrong place.
TEST_F(PackagesTest, AFileWithoutTheHostSchemaIsNotBlamedOnTheUser)
{
    const QString other = dir.filePath(QStringLiteral("empty.db"));
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement, before SQLite opens the same path.
    QFile(other).open(QIODevice::WriteOnly);   // a 0-byte file is a valid, empty SQLite database
    RawDb db(other);
    try {
        hostdb::openSession(db.handle(), {QStringLiteral("USER NAME=ANA")});
        FAIL() << "accepted a file without the host schema";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("is not a host database"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("ORA-01017")));
    }
}

TEST_F(PackagesTest, UserNameIsCaseInsensitiveAndReportedUpperCase)
{
    // Both the parameter key and the value are in lower case here, while the stored user is 'ANA'.
    // The lookup has to ignore case in both, and korva_user() must return the upper-case form.
    auto db = session({QStringLiteral("user name=ana")});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT korva_user()")), QStringLiteral("ANA"));
}

TEST_F(PackagesTest, CurrentCompanyIsPerConnection)
{
    auto a = session({QStringLiteral("USER NAME=ANA")});
    // Both sessions belong to the same user, so any difference between them comes from the
    // connection and not from the grants.
    auto b = session({QStringLiteral("USER NAME=ANA"), QStringLiteral("DEFAULT COMPANY=3")});
    // Without DEFAULT COMPANY the first granted company is current.
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT korva__pkg_korva__get_empresa()")), QStringLiteral("1"));
    EXPECT_EQ(b->scalar(QStringLiteral("SELECT korva__pkg_korva__get_empresa()")), QStringLiteral("3"));
    // The company is kept as a number without rounding, and setting it does not consult the
    // grants: ANA holds neither 2.5 nor 4, yet both are accepted.
    a->exec(QStringLiteral("SELECT korva__pkg_korva__set_empresa(2.5)"));
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT korva__pkg_korva__get_empresa()")), QStringLiteral("2.5"));
    EXPECT_EQ(b->scalar(QStringLiteral("SELECT korva__pkg_korva__get_empresa()")), QStringLiteral("3"));
    // Text that reads as a number is converted, so '4' comes back as 4. Text that does not, such
    // as 'x', raises ORA-06502.
    a->exec(QStringLiteral("SELECT korva__pkg_korva__set_empresa('4')"));
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT korva__pkg_korva__get_empresa()")), QStringLiteral("4"));
    EXPECT_TRUE(a->error(QStringLiteral("SELECT korva__pkg_korva__set_empresa('x')")).startsWith(QStringLiteral("ORA-06502")));
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT korva__set_nls_parameters()")), QStringLiteral("<null>"));
}

TEST_F(PackagesTest, CompanyPermissionFollowsTheUsersGrants)
{
    auto ana = session({QStringLiteral("USER NAME=ANA")});
    auto beto = session({QStringLiteral("USER NAME=BETO")});
    // The function is evaluated for each company row. The inner ORDER BY feeds group_concat in
    // company order, which keeps the expected string stable: of companies 1, 2 and 3, ANA's rows
    // give "1,3".
    const QString q = QStringLiteral(
        "SELECT group_concat(codigo_empresa) FROM (SELECT codigo_empresa FROM korva_fis__empresa"
        " WHERE korva__permissao_empresa(codigo_empresa) = 1 ORDER BY 1)");
    EXPECT_EQ(ana->scalar(q), QStringLiteral("1,3"));
    EXPECT_EQ(beto->scalar(q), QStringLiteral("2"));
    // A NULL company yields 0 and not NULL, so callers can compare the result with 0 or 1
    // directly.
    EXPECT_EQ(ana->scalar(QStringLiteral("SELECT korva__permissao_empresa(NULL)")), QStringLiteral("0"));
}

TEST_F(PackagesTest, RolePasswordIsChecked)
{
    auto db = session({QStringLiteral("USER NAME=ANA")});
    // An empty error means that the role was granted. The role name is matched without regard to
    // case, the password is not, and an unknown role is reported as such even when the password is
    // right.
    struct Case {
        QString role, password, error;
    } cases[] = {
        {QStringLiteral("KORVA_USER"), kRolePassword, QString()},
        {QStringLiteral("korva_user"), kRolePassword, QString()},
        {QStringLiteral("KORVA_USER"), QStringLiteral("WRONG"),
         QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'")},
        {QStringLiteral("KORVA_USER"), QString(), QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'")},
        {QStringLiteral("KORVA_USER"), kRolePassword.toLower(),
         QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'")},
        {QStringLiteral("OTHER_ROLE"), kRolePassword, QStringLiteral("ORA-01919: role 'OTHER_ROLE' does not exist")},
    };
    for (const Case &c : cases) {
        // A null QString becomes the SQL keyword NULL, while a set password becomes a quoted
        // literal. Passing both arguments to one arg() call below replaces them in a single pass,
        // so a percent sign in one cannot be taken as a marker for the other.
        const QString pw = c.password.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(c.password);
        EXPECT_EQ(db->error(QStringLiteral("SELECT korva__set_role('%1', %2)").arg(c.role, pw)), c.error)
            << c.role.toStdString() << " " << c.password.toStdString();
    }
    // The database keeps a salted digest, never the password.
    const QString stored = db->scalar(QStringLiteral("SELECT senha_hash FROM korva__role_senha"));
    EXPECT_FALSE(stored.contains(kRolePassword));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
}

TEST(RolePasswordHash, SaltedAndVerifiable)
{
    // The same password hashed twice gives different strings because each digest has its own salt.
    // Stored digests can therefore not be compared for equality; verifyRolePassword must be used.
    // A string that is not a digest yields false, not an exception.
    const QString a = hostdb::hashRolePassword(QStringLiteral("ABC"));
    const QString b = hostdb::hashRolePassword(QStringLiteral("ABC"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(hostdb::verifyRolePassword(QStringLiteral("ABC"), a));
    EXPECT_FALSE(hostdb::verifyRolePassword(QStringLiteral("ABD"), a));
    EXPECT_FALSE(hostdb::verifyRolePassword(QStringLiteral("ABC"), QStringLiteral("garbage")));
}

TEST_F(PackagesTest, ErrorMessagesAreTranslatedFromTheTable)
{
    auto db = session({QStringLiteral("USER NAME=ANA")});
    // The doubled quotes are SQL escapes, so the stored message is Mensagem 'teste' with single
    // quotes. Only this code is added here; the message for ORA-01017 is expected without the test
    // inserting it.
    db->exec(QStringLiteral("INSERT INTO korva__mensagem_erro VALUES ('ORA-99999', 'Mensagem ''teste''')"));
    // A code without a message does not end the search: in the second case ORA-06512 is passed
    // over and ORA-99999 on the next line supplies the text. For ORA-20001 the text after the code
    // is itself the message, and the stack line below it is dropped. Input without a known code
    // comes back unchanged.
    struct Case {
        QString raw, shown;
    } cases[] = {
        {QStringLiteral("ORA-01017: invalid username/password; logon denied"),
         QStringLiteral("Usuário ou senha inválidos. Acesso negado.")},
        {QStringLiteral("ORA-06512: at line 1\nORA-99999: x"), QStringLiteral("Mensagem 'teste'")},
        {QStringLiteral("ORA-20001: Pedido bloqueado pelo financeiro\nORA-06512: at \"KORVA.PKG\", line 10"),
         QStringLiteral("Pedido bloqueado pelo financeiro")},
        {QStringLiteral("Something else went wrong"), QStringLiteral("Something else went wrong")},
        {QStringLiteral("ORA-12345: unknown code"), QStringLiteral("ORA-12345: unknown code")},
    };
    for (const Case &c : cases) {
        QString lit = c.raw;
        // Quotes are doubled because the raw text is placed inside a SQL string literal; an
        // undoubled one would end the literal early.
        lit.replace(QLatin1Char('\''), QStringLiteral("''"));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT korva__pkg_erro__mensagem_erro('%1')").arg(lit)), c.shown);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT korva__pkg_erro__mensagem_erro(NULL)")), QStringLiteral("<null>"));
}

// The session's language (LANGUAGE at login) picks the message; a code without a message of that
// language gets the Portuguese one; a language outside 1..3 is Portuguese.
TEST_F(PackagesTest, ErrorMessagesFollowTheSessionLanguage)
{
    const QString raw = QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected");
    // This code stands for the fallback: it is expected in Portuguese in all five rounds,
    // including languages 2 and 3, while the other code has a text for each of the three.
    const QString other = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    struct Case {
        const char *language;
        const char *shown;
    } cases[] = {
        {"1", "Data inválida: informe somente números, no formato DD/MM/AAAA. (ORA-01858)"},
        {"2", "Fecha inválida: informe solo números, con el formato DD/MM/AAAA. (ORA-01858)"},
        {"3", "Invalid date: enter numbers only, as DD/MM/YYYY. (ORA-01858)"},
        {"7", "Data inválida: informe somente números, no formato DD/MM/AAAA. (ORA-01858)"},
        {"x", "Data inválida: informe somente números, no formato DD/MM/AAAA. (ORA-01858)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is fixed at login, so each case needs a session of its own.
        auto db = session({QStringLiteral("USER NAME=ANA"), QStringLiteral("LANGUAGE=") + QString::fromLatin1(c.language)});
        QString lit = raw;
        lit.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The expected texts hold accented letters in UTF-8, hence fromUtf8; fromLatin1 would
        // split each accented letter into two characters.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT korva__pkg_erro__mensagem_erro('%1')").arg(lit)), QString::fromUtf8(c.shown));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT korva__pkg_erro__mensagem_erro('%1')").arg(other)),
                  QStringLiteral("Usuário ou senha inválidos. Acesso negado."));
    }
}

// The adiciona calls collect rows in the connection, and grava_inconsistencia writes them to the
// table that all connections see. The test keeps rows pending in two sessions at once to show that
// writing or clearing in one leaves the other alone.
TEST_F(PackagesTest, PendingInconsistenciesArePerConnection)
{
    auto a = session({QStringLiteral("USER NAME=ANA")});
    auto b = session({QStringLiteral("USER NAME=BETO")});
    // Three hundred characters are used so that the length read back below shows the text was
    // stored uncut.
    const QString longText = QString(300, QLatin1Char('x'));
    a->exec(QStringLiteral("SELECT korva_fis__pkg_inconsistencia_contabil__adiciona(1, 46000.5, 77, 'NF', 'NF 1/1', '%1')")
                .arg(longText));
    // The empty document is read back as <null> below, just like the NULL key, so an empty string
    // is stored as NULL.
    a->exec(QStringLiteral("SELECT korva_fis__pkg_inconsistencia_contabil__adiciona(3, 46001, NULL, 'ROM', '', 'curta')"));
    b->exec(QStringLiteral("SELECT korva_fis__pkg_inconsistencia_contabil__adiciona(2, 46002, 9, 'X', 'Y', 'da outra')"));

    const QString table = QStringLiteral(
        "SELECT codigo_empresa, data, chave, especie, documento, length(descricao_erro)"
        " FROM korva_fis__inconsistencia_contabilizacao ORDER BY data");
    // Only the first session writes here. The two rows expected below prove that the row pending
    // in the second session was not written with them.
    a->exec(QStringLiteral("SELECT korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia()"));
    EXPECT_EQ(a->rows(table), (QStringList{QStringLiteral("1|46000.5|77|NF|NF 1/1|300"),
                                           QStringLiteral("3|46001|<null>|ROM|<null>|5")}));

    // Cleared pending rows are not written again; the other connection's stay pending.
    a->exec(QStringLiteral("DELETE FROM korva_fis__inconsistencia_contabilizacao"));
    // The DELETE before this empties the table and this call empties the pending list. Both are
    // needed for the check: the table can stay empty after the next write only if nothing was left
    // pending.
    a->exec(QStringLiteral("SELECT korva_fis__pkg_inconsistencia_contabil__zera_inconsistencia()"));
    a->exec(QStringLiteral("SELECT korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia()"));
    EXPECT_TRUE(a->rows(table).isEmpty());
    b->exec(QStringLiteral("SELECT korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia()"));
    // The first connection reads what the second one wrote, so the write is visible outside the
    // session that made it.
    EXPECT_EQ(a->rows(table), QStringList{QStringLiteral("2|46002|9|X|Y|8")});
}

TEST_F(PackagesTest, TraceabilityCodeIsPrintedAsStored)
{
    // The code must come through character for character, including the trailing Ø letters, and a
    // NULL code stays NULL.
    auto db = session({QStringLiteral("USER NAME=ANA")});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT korva_pcp__pkg_parametros__reformata_cod_rastreabilidade(1, '1234081126ØØØØ')")),
              QStringLiteral("1234081126ØØØØ"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT korva_pcp__pkg_parametros__reformata_cod_rastreabilidade(1, NULL)")),
              QStringLiteral("<null>"));
}

TEST_F(PackagesTest, SysdateIsNowInWholeSeconds)
{
    auto db = session({QStringLiteral("USER NAME=ANA")});
    const double d = db->scalar(QStringLiteral("SELECT korva_sysdate()")).toDouble();
    // The host counts days from 30/12/1899, so today's count is midnight today and the fraction is
    // the time of day. At noon korva_sysdate() is this number plus 0.5.
    const double now = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    EXPECT_GE(d, now);
    EXPECT_LT(d, now + 1.0001);
    // Converted to seconds, the value must lie on a whole number. The tolerance absorbs the
    // rounding of a day fraction held as a double and passed through text.
    const double secs = d * 86400.0;
    EXPECT_NEAR(secs, std::round(secs), 1e-3);

    // One value per statement run; a prepared statement run again reads the clock again.
    sqlite3_stmt *st = nullptr;
    // The query reads a table with three rows so that the function is evaluated for several rows
    // of one run. The prepared statement is kept because the second part has to run this same
    // statement again.
    ASSERT_EQ(sqlite3_prepare_v2(db->handle(), "SELECT korva_sysdate() FROM korva_fis__empresa", -1, &st, nullptr), SQLITE_OK);
    std::vector<double> first;
    while (sqlite3_step(st) == SQLITE_ROW)
        first.push_back(sqlite3_column_double(st, 0));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], first[2]);
    sqlite3_reset(st);
    // The clock value has whole seconds only, so the wait must exceed one second for the next run
    // to be certain of a larger value.
    QThread::msleep(1100);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_double(st, 0), first[0]);
    // The statement is finalized before the connection goes out of scope, since SQLite cannot
    // fully close a connection that still has a live statement.
    sqlite3_finalize(st);
}

TEST_F(PackagesTest, DoubleQuotedStringsAreIdentifiers)
{
    auto db = session({QStringLiteral("USER NAME=ANA")});
    // By default SQLite falls back to treating an unknown double-quoted name as a string and would
    // return the text NO_SUCH_COLUMN. An error is required, so that a misspelt column does not
    // turn into a constant.
    EXPECT_FALSE(db->error(QStringLiteral("SELECT \"NO_SUCH_COLUMN\" FROM dual")).isEmpty());
}

} // namespace
