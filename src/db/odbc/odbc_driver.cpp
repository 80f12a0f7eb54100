// Server databases through unixODBC. SQL goes to the server unchanged except that ":NAME"
// markers become "?" bound by position.
#include "db/drivers.h"
#include "db/sql_params.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sql.h>
#include <sqlext.h>

namespace db {

namespace {

// wide() and fromWide() reinterpret Qt's UTF-16 data as SQLWCHAR and back without converting it,
// which holds only while both units have the same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC built with 2-byte SQLWCHAR expected");

// The pointer belongs to the string and is valid only while that string lives unchanged.
const SQLWCHAR *wide(const QString &s) { return reinterpret_cast<const SQLWCHAR *>(s.utf16()); }

QString fromWide(const SQLWCHAR *p, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), chars);
}

// Diagnostic records of a handle, joined by line breaks. Component prefixes ("[vendor][ODBC]")
// are dropped in front of a server message of the form "ORA-nnnnn: ...", which then reaches the
// error dialog as the server wrote it. `secret` (the password) never appears in the text.
QString diagnostics(SQLSMALLINT type, SQLHANDLE h, const QString &secret)
{
    // The lookahead limits the removal to messages where ORA- and a digit follow the bracketed
    // parts: "[a][b]ORA-00942: x" becomes "ORA-00942: x". Other messages keep their prefixes,
    // which name the reporting component.
    static const QRegularExpression prefix(QStringLiteral("^(\\[[^\\]]*\\])+\\s*(?=ORA-\\d)"));
    QStringList parts;
    // ODBC numbers diagnostic records from 1. The loop ends at the first call that yields no
    // record, or after 20.
    for (SQLSMALLINT rec = 1; rec <= 20; ++rec) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR msg[2048];
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, h, rec, state, &native, msg, 2048, &len);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        // For a truncated message the driver reports the full length, which can exceed the buffer;
        // the cap keeps the read inside its 2047 characters before the terminator.
        QString text = fromWide(msg, qMin<qsizetype>(len, 2047));
        text.remove(prefix);
        if (secret.size() >= 3)
            text.replace(secret, QStringLiteral("***"));
        if (!text.isEmpty() && !parts.contains(text))
            parts << text;
    }
    return parts.isEmpty() ? QStringLiteral("ODBC call failed") : parts.join(QLatin1Char('\n'));
}

// SQL_SUCCESS_WITH_INFO counts as success, so warnings and truncated output do not raise an error.
bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Connection string value, braced when it holds characters of the syntax.
QString attr(const QString &v)
{
    // A semicolon would end the attribute and a brace would open or close a quoted value. Inside
    // the braces a closing brace is doubled, so "a;b}" becomes "{a;b}}}".
    if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}'))
        || v.contains(QLatin1Char('=')) || v != v.trimmed()) {
        QString e = v;
        e.replace(QLatin1Char('}'), QStringLiteral("}}"));
        return QLatin1Char('{') + e + QLatin1Char('}');
    }
    return v;
}

// Owns the environment and connection handles. The connection and its statements share it through
// shared_ptr, so a statement that outlives its connection object still has a live link. It also
// cleans up a half-finished open, since each step tests what was reached.
struct Core {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    QString secret;
    QString user;

    // ODBC demands this order: disconnect, then free the connection, then the environment it was
    // allocated from.
    ~Core()
    {
        if (connected)
            SQLDisconnect(dbc);
        if (dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

// The type chosen here decides which C type readRow() asks for. Exact numerics are fetched as
// doubles, and codes not listed are read as text. Dates and times appear under both their ODBC 2
// and ODBC 3 codes.
FieldType typeOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR: case SQL_GUID:
        return FieldType::String;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
        return FieldType::Memo;
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: case SQL_BIT:
        return FieldType::Integer;
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_TYPE_DATE: case SQL_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: case SQL_TYPE_TIME: case SQL_TIME:
        return FieldType::DateTime;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// One bound parameter's storage, alive until the statement is executed again.
struct ParamBuffer {
    // SQLBindParameter stores addresses and SQLExecute reads through them later, so the converted
    // value and the indicator must live here and not in locals of bindBuffer().
    Value value;
    SQLLEN indicator = 0;
    qint64 i = 0;
    double d = 0;
    SQL_TIMESTAMP_STRUCT ts{};
    QString text;
    QByteArray bytes;
};

// Runs on first use: prepare in the constructor, bind() to fill values_, then step(), which
// executes once and afterwards fetches row by row into row_. executed_ and done_ carry this state;
// reset() clears both and keeps the prepared text and the bound values.
class OdbcStatement final : public Statement {
public:
    OdbcStatement(std::shared_ptr<Core> core, const QString &sql) : core_(std::move(core))
    {
        const auto markers = findParamMarkers(sql);
        // names_ holds each name once, order_ one entry per marker. With :A, :B and :A again,
        // names_ is A, B and order_ is A, B, A, so one bind() serves both places.
        names_ = distinctParamNames(markers);
        const QString text = replaceParamMarkers(sql, markers, false, &order_);
        values_.resize(static_cast<size_t>(names_.size()));
        if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, core_->dbc, &stmt_)))
            throw DatabaseError(diagnostics(SQL_HANDLE_DBC, core_->dbc, core_->secret));
        if (!ok(SQLPrepareW(stmt_, const_cast<SQLWCHAR *>(wide(text)), SQL_NTS))) {
            // The error is read before the handle goes, because its diagnostic records are freed
            // with it. The handle is freed by hand since the destructor does not run for an object
            // whose constructor throws.
            const DatabaseError e = error();
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
            stmt_ = SQL_NULL_HSTMT;
            throw e;
        }
    }

    ~OdbcStatement() override
    {
        // Runs before the core_ member is released, so the connection handle still exists at this
        // point.
        if (stmt_)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }

    const QStringList &paramNames() const override { return names_; }

    void bind(const QString &name, const Value &v) override
    {
        // Names are stored in upper case, so the lookup does not depend on the caller's spelling.
        const int k = static_cast<int>(names_.indexOf(name.toUpper()));
        if (k < 0)
            throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
        // A new value after execution closes the cursor, so the next step() runs the statement
        // again. Values of the other parameters stay as they were.
        if (executed_)
            reset();
        values_[static_cast<size_t>(k)] = v;
    }

    bool step() override
    {
        // Once the end is reached, further calls return false without executing again; reset() or
        // a new bind() is needed for another run.
        if (done_)
            return false;
        if (!executed_)
            execute();
        // A statement without result columns has done its work in execute(). Fetching would fail,
        // as there is no cursor.
        if (columns_.empty()) {
            done_ = true;
            return false;
        }
        const SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_NO_DATA) {
            done_ = true;
            return false;
        }
        if (!ok(rc))
            throw error();
        readRow();
        return true;
    }

    void reset() override
    {
        // SQL_CLOSE drops the cursor and pending rows but leaves the statement prepared. It also
        // succeeds when no cursor is open.
        SQLFreeStmt(stmt_, SQL_CLOSE);
        executed_ = false;
        done_ = false;
    }

    const std::vector<ColumnInfo> &columns() const override
    {
        // Columns can be asked for before the first step(); the driver then describes them from
        // the prepared statement. The const_cast is needed because the result is cached.
        if (!executed_)
            const_cast<OdbcStatement *>(this)->describe();
        return columns_;
    }

    Value value(int column) const override
    {
        // The index counts from 0. Out of range, or before a row was read, the result is a default
        // Value.
        if (column < 0 || column >= static_cast<int>(row_.size()))
            return Value();
        return row_[static_cast<size_t>(column)];
    }

    qint64 rowsAffected() const override { return rowsAffected_; }

private:
    // Must be called straight after the failing call, since the next ODBC call on the handle
    // replaces its diagnostic records.
    DatabaseError error() const { return DatabaseError(diagnostics(SQL_HANDLE_STMT, stmt_, core_->secret)); }

    void execute()
    {
        buffers_.clear();
        // Sized in full before the first bind. Growing the vector later would move the buffers and
        // leave the driver with stale addresses.
        buffers_.resize(order_.size());
        for (int pos = 0; pos < order_.size(); ++pos) {
            ParamBuffer &b = buffers_[static_cast<size_t>(pos)];
            b.value = values_[static_cast<size_t>(names_.indexOf(order_.at(pos)))];
            // ODBC parameter positions start at 1.
            bindBuffer(static_cast<SQLUSMALLINT>(pos + 1), b);
        }
        const SQLRETURN rc = SQLExecute(stmt_);
        // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that matched no row, which is not
        // an error.
        if (!ok(rc) && rc != SQL_NO_DATA)
            throw error();
        executed_ = true;
        SQLLEN count = 0;
        // Drivers may report -1 when the count is not known, as for queries; that becomes 0.
        rowsAffected_ = ok(SQLRowCount(stmt_, &count)) && count > 0 ? count : 0;
        describe();
    }

    void bindBuffer(SQLUSMALLINT pos, ParamBuffer &b)
    {
        SQLRETURN rc = SQL_SUCCESS;
        switch (b.value.type()) {
        // The indicator alone carries the null. Type and size are formal, but the call still needs
        // valid ones.
        case Value::Type::Null:
            b.indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b.indicator);
            break;
        case Value::Type::Integer:
            b.i = b.value.toInt();
            rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.i, 0, nullptr);
            break;
        case Value::Type::Float:
            b.d = b.value.toDouble();
            rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.d, 0, nullptr);
            break;
        // The fraction is in nanoseconds, so 250 ms becomes 250000000. Size 23 with 3 decimals is
        // the length of "yyyy-mm-dd hh:mm:ss.fff".
        case Value::Type::DateTime: {
            const QDateTime dt = fromDays(b.value.toDateTime());
            b.ts.year = static_cast<SQLSMALLINT>(dt.date().year());
            b.ts.month = static_cast<SQLUSMALLINT>(dt.date().month());
            b.ts.day = static_cast<SQLUSMALLINT>(dt.date().day());
            b.ts.hour = static_cast<SQLUSMALLINT>(dt.time().hour());
            b.ts.minute = static_cast<SQLUSMALLINT>(dt.time().minute());
            b.ts.second = static_cast<SQLUSMALLINT>(dt.time().second());
            b.ts.fraction = static_cast<SQLUINTEGER>(dt.time().msec()) * 1000000u;
            rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                                  &b.ts, 0, nullptr);
            break;
        }
        case Value::Type::Text: {
            b.text = b.value.toText();
            // Length in bytes, not characters: 10 UTF-16 units give 20. The column size below
            // counts characters and is at least 1, because drivers may refuse a size of 0 for
            // empty text.
            b.indicator = static_cast<SQLLEN>(b.text.size() * sizeof(SQLWCHAR));
            const SQLULEN size = static_cast<SQLULEN>(qMax<qsizetype>(1, b.text.size()));
            // Long texts travel as long data (servers limit the plain varying type, 4000 on Oracle).
            const SQLSMALLINT sqlType = b.text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_WCHAR, sqlType, size, 0,
                                  const_cast<ushort *>(b.text.utf16()), b.indicator, &b.indicator);
            break;
        }
        case Value::Type::Blob: {
            // The copy in the buffer keeps the bytes alive until SQLExecute has read them.
            b.bytes = b.value.toBlob();
            b.indicator = static_cast<SQLLEN>(b.bytes.size());
            rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                  static_cast<SQLULEN>(qMax<qsizetype>(1, b.bytes.size())), 0, b.bytes.data(),
                                  b.indicator, &b.indicator);
            break;
        }
        }
        if (!ok(rc))
            throw error();
    }

    void describe()
    {
        // Done once per statement. The columns belong to the prepared text, so a later execution
        // uses the same list.
        if (described_)
            return;
        SQLSMALLINT n = 0;
        if (!ok(SQLNumResultCols(stmt_, &n)))
            throw error();
        columns_.clear();
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLWCHAR name[512];
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!ok(SQLDescribeColW(stmt_, static_cast<SQLUSMALLINT>(i), name, 512, &nameLen, &type, &size,
                                    &digits, &nullable)))
                throw error();
            // nameLen is the full length even when the name was cut, so it is limited to what the
            // buffer can hold. ODBC columns count from 1, the vector from 0.
            columns_.push_back({fromWide(name, qMin<qsizetype>(nameLen, 511)), typeOf(type)});
        }
        described_ = true;
    }

    // Variable-length data in pieces.
    template <typename Unit>
    bool readLong(SQLUSMALLINT col, SQLSMALLINT cType, std::basic_string<Unit> &out)
    {
        out.clear();
        Unit buf[4096];
        for (;;) {
            SQLLEN ind = 0;
            // Repeated calls for one column continue where the last one stopped. SQL_SUCCESS marks
            // the final piece, SQL_SUCCESS_WITH_INFO means that more follows.
            const SQLRETURN rc = SQLGetData(stmt_, col, cType, buf, sizeof(buf), &ind);
            if (rc == SQL_NO_DATA)
                break;
            if (!ok(rc))
                throw error();
            // False stands for null, so the caller can tell it from an empty value, which returns
            // true with no data.
            if (ind == SQL_NULL_DATA)
                return false;
            // Text pieces end in a terminator that takes one unit, so 4095 of 4096 are data;
            // binary pieces have none.
            const size_t room = sizeof(buf) / sizeof(Unit) - (cType == SQL_C_BINARY ? 0 : 1);
            // The indicator gives the bytes left before this call, or SQL_NO_TOTAL, so a larger
            // figure means a full buffer. Text of 10000 characters arrives as 4095, 4095 and 1810.
            const size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) / sizeof(Unit) > room)
                                   ? room
                                   : static_cast<size_t>(ind) / sizeof(Unit);
            out.append(buf, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        return true;
    }

    void readRow()
    {
        // Columns start as default values, and those that are null in the database are left that
        // way. They are read from left to right, the order that SQLGetData guarantees on every
        // driver.
        row_.assign(columns_.size(), Value());
        for (size_t c = 0; c < columns_.size(); ++c) {
            const auto col = static_cast<SQLUSMALLINT>(c + 1);
            SQLLEN ind = 0;
            Value &v = row_[c];
            switch (columns_[c].type) {
            case FieldType::Integer: {
                qint64 x = 0;
                if (!ok(SQLGetData(stmt_, col, SQL_C_SBIGINT, &x, 0, &ind)))
                    throw error();
                if (ind != SQL_NULL_DATA)
                    v = Value::integer(x);
                break;
            }
            case FieldType::Float:
            case FieldType::BCD: {
                double x = 0;
                if (!ok(SQLGetData(stmt_, col, SQL_C_DOUBLE, &x, 0, &ind)))
                    throw error();
                if (ind != SQL_NULL_DATA)
                    v = Value::floating(x);
                break;
            }
            case FieldType::Date:
            case FieldType::DateTime: {
                // Date columns are fetched as timestamps too, so one structure serves both types.
                SQL_TIMESTAMP_STRUCT ts{};
                if (!ok(SQLGetData(stmt_, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind)))
                    throw error();
                if (ind != SQL_NULL_DATA) {
                    // UTC has no daylight-saving gaps, so each clock time the server sends is
                    // valid here. The fraction goes from nanoseconds to milliseconds.
                    const QDateTime dt(QDate(ts.year, ts.month, ts.day),
                                       QTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u)),
                                       Qt::UTC);
                    v = Value::dateTime(toDays(dt));
                }
                break;
            }
            case FieldType::Blob: {
                std::basic_string<char> bytes;
                if (readLong<char>(col, SQL_C_BINARY, bytes))
                    v = Value::blob(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
                break;
            }
            // Text, memo and types without a case of their own are read in pieces, so their length
            // needs no limit known in advance.
            default: {
                std::basic_string<char16_t> text;
                if (readLong<char16_t>(col, SQL_C_WCHAR, text))
                    v = Value::text(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
                break;
            }
            }
        }
    }

    std::shared_ptr<Core> core_;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    QStringList names_;
    QStringList order_;
    std::vector<Value> values_;
    std::vector<ParamBuffer> buffers_;
    std::vector<ColumnInfo> columns_;
    std::vector<Value> row_;
    bool executed_ = false;
    bool described_ = false;
    bool done_ = false;
    qint64 rowsAffected_ = 0;
};

// Hands its Core to the statements it prepares and switches the link between autocommit and a read
// transaction. snapshot_ is true while that transaction is open.
class OdbcConnection final : public Connection {
public:
    OdbcConnection(std::shared_ptr<Core> core, QString driverName)
        : core_(std::move(core)), driverName_(std::move(driverName))
    {
    }

    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        return std::make_unique<OdbcStatement>(core_, sql);
    }

    QString userName() const override { return core_->user; }
    QString driverName() const override { return driverName_; }

    // Serializable isolation: every query of the transaction sees the data as of its start (on
    // Oracle statement-level read consistency is the default; serializable makes it the
    // transaction's). Where a driver does not offer it, its default isolation stays.
    void beginReadSnapshot()
    {
        // Calls are not counted: a second begin does nothing, and the first end closes the
        // snapshot.
        if (snapshot_)
            return;
        // Set before autocommit goes off, because the isolation level cannot change inside an open
        // transaction. The result is ignored on purpose so that a refusal keeps the driver's
        // default.
        SQLSetConnectAttr(core_->dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_SERIALIZABLE), 0);
        if (!ok(SQLSetConnectAttr(core_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
            throw DatabaseError(diagnostics(SQL_HANDLE_DBC, core_->dbc, core_->secret));
        snapshot_ = true;
    }

    void endReadSnapshot()
    {
        if (!snapshot_)
            return;
        snapshot_ = false;
        // Commit comes first, as it ends the read transaction. Autocommit is switched back on even
        // when the commit failed, and the error is raised after both attempts.
        const bool ended = ok(SQLEndTran(SQL_HANDLE_DBC, core_->dbc, SQL_COMMIT));
        const bool restored =
            ok(SQLSetConnectAttr(core_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0));
        if (!ended || !restored)
            throw DatabaseError(diagnostics(SQL_HANDLE_DBC, core_->dbc, core_->secret));
    }

private:
    std::shared_ptr<Core> core_;
    QString driverName_;
    bool snapshot_ = false;
};

} // namespace

std::unique_ptr<Connection> openOdbcConnection(const QStringList &params, const QString &driverName)
{
    const QString user = paramOf(params, QStringLiteral("USER NAME"));
    const QString password = paramOf(params, QStringLiteral("PASSWORD"));
    // A full connection string wins over the other parameters and is used as given; user and
    // password are not added to it. Otherwise the string is built from ODBC DSN or, failing that,
    // SERVER NAME.
    QString conn = paramOf(params, QStringLiteral("ODBC CONNECT")).trimmed();
    if (conn.isEmpty()) {
        QString dsn = paramOf(params, QStringLiteral("ODBC DSN")).trimmed();
        if (dsn.isEmpty())
            dsn = paramOf(params, QStringLiteral("SERVER NAME")).trimmed();
        if (dsn.isEmpty())
            throw DatabaseError(QStringLiteral("No ODBC data source given (parameter ODBC DSN or ODBC CONNECT)"));
        conn = QStringLiteral("DSN=") + attr(dsn);
        if (!user.isEmpty())
            conn += QStringLiteral(";UID=") + attr(user);
        if (!password.isEmpty())
            conn += QStringLiteral(";PWD=") + attr(password);
    }

    // Created before the first handle, so that an exception in a later step frees what has been
    // allocated by then.
    auto core = std::make_shared<Core>();
    core->secret = password;
    if (core->secret.isEmpty()) {
        // A password written into the connection string is kept out of messages just the same.
        static const QRegularExpression pwd(QStringLiteral("(?:^|;)\\s*PWD\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
        const auto m = pwd.match(conn);
        if (m.hasMatch()) {
            // A braced value is unwrapped to the form a message would show: "{a}}b}" becomes
            // "a}b".
            QString v = m.captured(1).trimmed();
            if (v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}')))
                v = v.mid(1, v.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
            core->secret = v;
        }
    }
    core->user = user;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &core->env)))
        throw DatabaseError(QStringLiteral("Could not allocate an ODBC environment"));
    // The version must be declared before a connection handle can be allocated. It also selects
    // ODBC 3 behaviour, such as SQL_NO_DATA from SQLExecute.
    SQLSetEnvAttr(core->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!ok(SQLAllocHandle(SQL_HANDLE_DBC, core->env, &core->dbc)))
        throw DatabaseError(diagnostics(SQL_HANDLE_ENV, core->env, core->secret));
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT makes missing details an error instead of a driver dialog. The completed
    // string in out is not used.
    const SQLRETURN rc = SQLDriverConnectW(core->dbc, nullptr, const_cast<SQLWCHAR *>(wide(conn)), SQL_NTS, out,
                                           1024, &outLen, SQL_DRIVER_NOPROMPT);
    if (!ok(rc))
        throw DatabaseError(diagnostics(SQL_HANDLE_DBC, core->dbc, core->secret));
    // Set only after success, since the destructor of Core disconnects when it is true.
    core->connected = true;
    if (core->user.isEmpty()) {
        SQLWCHAR name[256];
        SQLSMALLINT len = 0;
        // Without a USER NAME parameter the server is asked. The length comes back in bytes, hence
        // the division; if the call fails, the name stays empty.
        if (ok(SQLGetInfoW(core->dbc, SQL_USER_NAME, name, sizeof name, &len)))
            core->user = fromWide(name, qMin<qsizetype>(len / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 255));
    }
    return std::make_unique<OdbcConnection>(std::move(core), driverName);
}

bool odbcReadSnapshot(Connection *connection, bool begin)
{
    // A null pointer or a connection of another driver gives false and is left untouched. True
    // means the call was handled here; a failure to begin or end is thrown.
    auto *c = dynamic_cast<OdbcConnection *>(connection);
    if (!c)
        return false;
    if (begin)
        c->beginReadSnapshot();
    else
        c->endReadSnapshot();
    return true;
}

} // namespace db
