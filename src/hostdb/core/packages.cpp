/*
 * Implements the host's package routines as SQLite functions that work on the state of the session
 * they were registered for. registerPackages gives each function its own shared pointer to that
 * state, and a callback reaches it through the context's user data, so a company, role or pending
 * row set by one call is seen by the next. Routines that need tables run their own statements on
 * the calling connection. Failures come back as SQL errors, several of them worded as Oracle's.
 * The clock offset behind SYSDATE is the exception to the per-session state: it holds for the
 * whole process.
 */
#include "hostdb/core/packages.h"

#include "db/value.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sqlite3.h>

#include <atomic>
#include <cmath>

namespace hostdb {

namespace {

using StatePtr = std::shared_ptr<ConnectionState>;

ConnectionState &stateOf(sqlite3_context *ctx)
{
    // The user data is a heap-allocated shared_ptr, hence two dereferences: the first gives the
    // shared_ptr, the second the state.
    return **static_cast<StatePtr *>(sqlite3_user_data(ctx));
}

QString textArg(sqlite3_value *v)
{
    // The text must be asked for before the byte count, because the conversion to UTF-8 can change
    // the length. SQL NULL gives a null pointer and ends as a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as u is gone when this function returns.
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &msg)
{
    const QByteArray u = msg.toUtf8();
    sqlite3_result_error(ctx, u.constData(), u.size());
}

// A number argument as Oracle converts it (numbers, or text holding a number); nullopt for NULL.
// Throws nothing; sets ok=false for text that is not a number.
std::optional<double> numberArg(sqlite3_value *v, bool &ok)
{
    ok = true;
    // SQLite first tries to turn text into a number itself, so '12' already arrives here as an
    // integer. What reaches the code below the switch is text it could not convert, or a blob.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: break;
    }
    const QString t = textArg(v).trimmed();
    bool conv = false;
    const double d = t.toDouble(&conv);
    if (conv)
        return d;
    // Text that is empty after trimming ends here too: it counts as a failed conversion, not as
    // NULL. Callers must test ok before the result, since nullopt stands for both cases.
    ok = false;
    return std::nullopt;
}

const char *kNumericError = "ORA-06502: PL/SQL: numeric or value error: character to number conversion error";

void resultNumber(sqlite3_context *ctx, double d)
{
    // Whole values go back as integers, so 3.0 reads as 3 while 2.5 stays a double. The bound lies
    // just under 2^53 (about 9.007e15), up to which a double holds every integer exactly, and it
    // keeps the cast in range.
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

// ---- USER, SYSDATE -------------------------------------------------------------------------

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    // registerPackages filled userUtf8 once, which spares a conversion on every call.
    const QByteArray &u = stateOf(ctx).userUtf8;
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

// Seconds added to the system time, shared by all connections of the process; atomic because
// sessions may run on different threads.
std::atomic<qint64> g_clockOffset{0};

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    QDateTime now = QDateTime::currentDateTime().addSecs(g_clockOffset.load());
    // An Oracle DATE has no fraction of a second: 10:15:30.750 becomes 10:15:30.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sqlite3_result_double(ctx, db::toDays(now));
}

// ---- KORVA.PKG_KORVA, KORVA.SET_NLS_PARAMETERS, KORVA.PERMISSAO_EMPRESA, roles ---------------

void fnGetEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto &c = stateOf(ctx).company;
    if (c)
        resultNumber(ctx, *c);
    else
        sqlite3_result_null(ctx);
}

void fnSetEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool ok = false;
    const auto v = numberArg(argv[0], ok);
    if (!ok)
        return resultError(ctx, QString::fromLatin1(kNumericError));
    // A NULL argument passes the check above with ok true and clears the company, after which
    // fnGetEmpresa returns NULL.
    stateOf(ctx).company = v;
    sqlite3_result_null(ctx);
}

void fnSetNls(sqlite3_context *ctx, int, sqlite3_value **)
{
    stateOf(ctx).nlsSet = true;
    sqlite3_result_null(ctx);
}

void fnPermissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool ok = false;
    const auto code = numberArg(argv[0], ok);
    if (!ok)
        return resultError(ctx, QString::fromLatin1(kNumericError));
    // A NULL company is answered with 0 before any lookup; it is not an error.
    if (!code)
        return sqlite3_result_int(ctx, 0);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM korva__usuario_empresa WHERE username = ?1 AND codigo_empresa = ?2",
                           -1, &st, nullptr) != SQLITE_OK)
        return resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray user = stateOf(ctx).user.toUtf8();
    sqlite3_bind_text(st, 1, user.constData(), user.size(), SQLITE_STATIC);
    sqlite3_bind_double(st, 2, *code);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // Only a clean end without a row means "not granted". A failed read is raised as an error, so
    // it cannot pass for a missing permission.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_result_int(ctx, rc == SQLITE_ROW ? 1 : 0);
}

void fnSetRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The role name is matched without regard to case or outer blanks; the password is taken
    // exactly as given.
    const QString role = textArg(argv[0]).trimmed().toUpper();
    const QString password = textArg(argv[1]);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT senha_hash FROM korva__role_senha WHERE role = ?1", -1, &st, nullptr)
        != SQLITE_OK)
        return resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray r = role.toUtf8();
    sqlite3_bind_text(st, 1, r.constData(), r.size(), SQLITE_STATIC);
    QString stored;
    bool found = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        found = true;
        // Copied into a QString here because the finalize below frees the column's text.
        stored = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    if (!found)
        return resultError(ctx, QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
    // An empty password is refused before the stored hash is looked at.
    if (password.isEmpty() || !verifyRolePassword(password, stored))
        return resultError(ctx, QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
    auto &roles = stateOf(ctx).enabledRoles;
    // Enabling a role again leaves a single entry in the list.
    if (!roles.contains(role))
        roles << role;
    sqlite3_result_null(ctx);
}

// ---- KORVA_PCP.PKG_PARAMETROS, KORVA.PKG_ERRO ----------------------------------------------

void fnReformataRastreabilidade(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The printed form of a traceability code is the raw code itself on this plant.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, argv[1]);
}

void fnMensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, translateErrorMessage(sqlite3_context_db_handle(ctx), textArg(argv[0]), stateOf(ctx).language));
}

// ---- KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL -------------------------------------------------

void fnAdicionaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The row is only collected in memory; fnGravaInconsistencia writes it later. A bad number
    // returns before the push_back, so a partly filled row is never queued.
    PendingInconsistency p;
    bool ok = false;
    // NULL leaves the company unset, which is stored as NULL later; a fraction is cut off, so 12.7
    // becomes 12.
    if (auto v = numberArg(argv[0], ok); ok && v)
        p.codigoEmpresa = static_cast<qint64>(*v);
    else if (!ok)
        return resultError(ctx, QString::fromLatin1(kNumericError));
    if (auto v = numberArg(argv[1], ok); ok)
        p.data = v;
    else
        return resultError(ctx, QString::fromLatin1(kNumericError));
    if (auto v = numberArg(argv[2], ok); ok)
        p.chave = v;
    else
        return resultError(ctx, QString::fromLatin1(kNumericError));
    p.especie = textArg(argv[3]);
    p.documento = textArg(argv[4]);
    p.descricaoErro = textArg(argv[5]);
    stateOf(ctx).pending.push_back(std::move(p));
    sqlite3_result_null(ctx);
}

void fnGravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO korva_fis__inconsistencia_contabilizacao"
                           "(codigo_empresa, data, chave, especie, documento, descricao_erro)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           -1, &st, nullptr) != SQLITE_OK)
        return resultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
    auto bindText = [st](int i, const QString &s) {
        if (s.isEmpty())   // Oracle's '' is NULL
            sqlite3_bind_null(st, i);
        else {
            const QByteArray u = s.toUtf8();
            sqlite3_bind_text(st, i, u.constData(), u.size(), SQLITE_TRANSIENT);
        }
    };
    // One prepared statement serves all pending rows. Writing does not empty the list:
    // fnZeraInconsistencia does that, and a second write without it inserts the same rows again.
    for (const PendingInconsistency &p : stateOf(ctx).pending) {
        sqlite3_reset(st);
        // A reset keeps the old bindings, and the optional columns below are bound only when they
        // have a value. Without this line, a row without chave after one with chave 7 would be
        // stored with 7.
        sqlite3_clear_bindings(st);
        if (p.codigoEmpresa)
            sqlite3_bind_int64(st, 1, *p.codigoEmpresa);
        if (p.data)
            sqlite3_bind_double(st, 2, *p.data);
        if (p.chave)
            sqlite3_bind_double(st, 3, *p.chave);
        bindText(4, p.especie);
        bindText(5, p.documento);
        bindText(6, p.descricaoErro);
        if (sqlite3_step(st) != SQLITE_DONE) {
            // The message is copied first, as later SQLite calls may overwrite the connection's
            // error text.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            return resultError(ctx, msg);
        }
    }
    sqlite3_finalize(st);
    sqlite3_result_null(ctx);
}

void fnZeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    stateOf(ctx).pending.clear();
    sqlite3_result_null(ctx);
}

void destroyState(void *p)
{
    // SQLite calls this when a function is replaced or its connection closes. It drops one
    // reference, so the state lives at least as long as the last function using it.
    delete static_cast<StatePtr *>(p);
}

// PBKDF2 with HMAC-SHA256, limited to the first block, so the result is always 32 bytes. The fixed
// 00000001 after the salt is that block's number.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray out = u;
    // The first round was done above, so the loop runs iterations - 1 times. Each round hashes the
    // previous one and is XORed into the result: for 3 iterations, out = u1 ^ u2 ^ u3.
    for (int i = 1; i < iterations; ++i) {
        // Clears the data but keeps the key, so the password is set only once.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k)
            out[k] = static_cast<char>(out[k] ^ u[k]);
    }
    return out;
}

// Used for new hashes only. A stored hash carries its own count, so changing this value leaves
// existing ones verifiable.
constexpr int kIterations = 20000;

} // namespace

// Shifts SYSDATE for all sessions at once: 3600 puts it an hour ahead, a negative value sets it
// back, and 0 restores the system time.
void setClockOffset(qint64 seconds)
{
    g_clockOffset.store(seconds);
}

qint64 clockOffset()
{
    return g_clockOffset.load();
}

void registerPackages(sqlite3 *db, std::shared_ptr<ConnectionState> state)
{
    // "Constant" functions give one value for a whole statement: the session's user never changes,
    // SYSDATE is read once per statement as in Oracle, and the traceability reformatting depends on
    // its arguments only. SQLite then evaluates them once per run and can use indexes on them.
    struct Fn {
        const char *name;
        // SQLite itself rejects a call with another number of arguments, so the callbacks index
        // argv without checking it.
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
        bool constant;
    };
    // A double underscore stands for the dot of the Oracle name: korva__pkg_korva__get_empresa is
    // KORVA.PKG_KORVA.GET_EMPRESA. HostExtension::errorMessage relies on this to turn the names
    // back.
    static const Fn fns[] = {
        {"korva_user", 0, fnUser, true},
        {"korva_sysdate", 0, fnSysdate, true},
        {"korva__pkg_korva__get_empresa", 0, fnGetEmpresa, false},
        {"korva__pkg_korva__set_empresa", 1, fnSetEmpresa, false},
        {"korva__set_nls_parameters", 0, fnSetNls, false},
        {"korva__permissao_empresa", 1, fnPermissaoEmpresa, false},
        {"korva__set_role", 2, fnSetRole, false},
        {"korva_pcp__pkg_parametros__reformata_cod_rastreabilidade", 2, fnReformataRastreabilidade, true},
        {"korva__pkg_erro__mensagem_erro", 1, fnMensagemErro, false},
        {"korva_fis__pkg_inconsistencia_contabil__adiciona", 6, fnAdicionaInconsistencia, false},
        {"korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0, fnGravaInconsistencia, false},
        {"korva_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, fnZeraInconsistencia, false},
    };
    // state->user must be set before registration, as fnUser answers from this copy.
    state->userUtf8 = state->user.toUtf8();
    for (const Fn &f : fns) {
        // Each function needs a holder of its own, because destroyState runs once per function and
        // a shared holder would be deleted repeatedly. SQLite also calls it when the registration
        // fails, so the holder is not leaked.
        auto *holder = new StatePtr(state);
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.constant ? SQLITE_DETERMINISTIC : 0), holder,
                                   f.fn, nullptr, nullptr, destroyState);
    }
}

QString hashRolePassword(const QString &password, const QByteArray &saltIn)
{
    QByteArray salt = saltIn;
    // Without a given salt, 16 random bytes are drawn, so hashing the same password twice gives
    // different strings. A given salt makes the result repeatable.
    if (salt.isEmpty()) {
        salt.resize(16);
        for (char &c : salt)
            c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    const QByteArray h = pbkdf2(password.toUtf8(), salt, kIterations);
    // Four fields parted by $: scheme, iteration count, salt and hash, the last two in hex.
    // verifyRolePassword splits on the same sign and needs this order.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(h.toHex()));
}

bool verifyRolePassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iter = parts[1].toInt(&ok);
    // The count comes from the stored text, so it is bounded before use: 0 would be meaningless
    // and a huge value would keep the call busy for very long.
    if (!ok || iter < 1 || iter > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray want = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray got = pbkdf2(password.toUtf8(), salt, iter);
    // A stored hash that is not 32 bytes long fails here, which also keeps the index into want
    // below within range.
    if (got.size() != want.size())
        return false;
    unsigned char diff = 0;
    // Differences are gathered over all bytes instead of stopping at the first, so the time taken
    // does not tell how many leading bytes match.
    for (int i = 0; i < got.size(); ++i)
        diff |= static_cast<unsigned char>(got[i] ^ want[i]);
    return diff == 0;
}

namespace {

// The message of `code`: from the statement's first column; nullopt when it has no row or a null.
std::optional<QString> messageOf(sqlite3 *db, const char *sql, const QByteArray &code, int language)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return std::nullopt;   // a database built before the table existed
    sqlite3_bind_text(st, 1, code.constData(), code.size(), SQLITE_STATIC);
    // Serves both kinds of statement: one without ?2 ignores the language.
    if (sqlite3_bind_parameter_count(st) > 1)
        sqlite3_bind_int(st, 2, language);
    std::optional<QString> found;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        found = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return found;
}

} // namespace

// Tries the ORA codes in the order they appear and returns the first message found. In a stack of
// errors the leading one therefore wins over the codes that follow it.
QString translateErrorMessage(sqlite3 *db, const QString &raw, int language)
{
    static const QRegularExpression code(QStringLiteral("ORA-(\\d{5})"));
    auto it = code.globalMatch(raw);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int n = m.captured(1).toInt();
        if (n >= 20000 && n <= 20999) {
            // Application errors carry the user's message themselves.
            int start = m.capturedEnd(0);
            if (start < raw.size() && raw.at(start) == QLatin1Char(':'))
                ++start;
            int end = raw.indexOf(QLatin1Char('\n'), start);
            const int nextOra = raw.indexOf(QLatin1String("ORA-"), start);
            if (nextOra >= 0 && (end < 0 || nextOra < end))
                end = nextOra;
            const QString msg = raw.mid(start, end < 0 ? -1 : end - start).trimmed();
            if (!msg.isEmpty())
                return msg;
            // An application error without text has nothing to show, so the next code is tried.
            continue;
        }
        const QByteArray c = m.captured(0).toUtf8();
        // Only languages 2 and 3 have rows of their own to look up. When the translation is
        // missing, the general table below still answers.
        if (language == 2 || language == 3) {
            if (auto found = messageOf(db,
                                       "SELECT mensagem FROM korva__mensagem_erro_idioma WHERE codigo_erro = ?1 "
                                       "AND idioma = ?2",
                                       c, language))
                return *found;
        }
        if (auto found = messageOf(db, "SELECT mensagem FROM korva__mensagem_erro WHERE codigo_erro = ?1", c, 1))
            return *found;
    }
    // No code matched or none had a message: the caller gets the text unchanged, not an empty one.
    return raw;
}

} // namespace hostdb
