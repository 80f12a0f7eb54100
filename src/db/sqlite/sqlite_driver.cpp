// The embedded driver: a SQLite file, optionally with the installed extension that prepares
// every connection and translates every SQL text.
#include "db/atomic_file.h"
#include "db/drivers.h"
#include "db/format.h"
#include "db/sql_params.h"
#include "db/sqlite_extension.h"
#include "db/sqlite_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <unordered_map>
#include <sqlite3.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace db {

namespace {

std::shared_ptr<SqliteExtension> &installedExtension()
{
    static std::shared_ptr<SqliteExtension> ext;
    return ext;
}

// A prepared SQL text: one or more SQLite statements (the last one gives the rows).
struct Prepared {
    std::vector<sqlite3_stmt *> stmts;
    QStringList paramNames;
    QHash<QString, int> paramIndex;   // upper-cased name -> position in paramNames
    std::vector<FieldType> columnTypes;
    QStringList columnParams;
    std::vector<std::vector<int>> bindIndex;   // [param][statement] -> SQLite index, 0 = unused

    ~Prepared()
    {
        for (sqlite3_stmt *s : stmts)
            sqlite3_finalize(s);
    }
};

// The connection's state, shared with its statements so that a statement never outlives the
// handle it was prepared on.
struct Core {
    sqlite3 *db = nullptr;
    bool closed = false;
    std::shared_ptr<SqliteExtension> ext;
    QStringList params;
    QString readOnlyFile;   // set when the file was opened read-only
    std::unordered_map<QString, std::vector<std::unique_ptr<Prepared>>> idle;   // statement cache by SQL text
    int idleCount = 0;

    void clearCache()
    {
        idle.clear();
        idleCount = 0;
    }
    ~Core()
    {
        clearCache();
        sqlite3_close_v2(db);
    }
};

constexpr int kCacheLimit = 128;

DatabaseError sqliteError(sqlite3 *db)
{
    return DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

QString sqliteFailureText(sqlite3 *handle, const QString &message)
{
    QString msg = message.isEmpty() ? QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "out of memory") : message;
    const int code = handle ? sqlite3_extended_errcode(handle) & 0xff : SQLITE_NOMEM;
    const int e = handle ? sqlite3_system_errno(handle) : 0;
    if ((code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN) && e != 0)
        msg += QStringLiteral(" (%1)").arg(writeFailureReason(e));
    return msg;
}

void replaceDatabaseFile(const QString &built, const QString &target)
{
    const QString final = resolveLinks(target);
    const QByteArray finalName = QFile::encodeName(final);
    sqlite3 *old = nullptr;
    auto release = [&] {
        if (old) {
            sqlite3_exec(old, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(old);
        }
        old = nullptr;
    };
    struct stat st;
    if (::stat(finalName.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        if (sqlite3_open_v2(finalName.constData(), &old, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString why = sqliteFailureText(old);
            release();
            throw DatabaseError(QStringLiteral("Cannot replace %1: %2").arg(target, why));
        }
        sqlite3_extended_result_codes(old, 1);
        sqlite3_busy_timeout(old, 2000);
        // Leaving write-ahead logging needs every other connection gone; the exclusive lock keeps
        // readers and writers of a rollback-journal file out until the new file is in place.
        int rc = sqlite3_exec(old, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(old, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if ((rc & 0xff) == SQLITE_NOTADB) {
            release();
        } else if (rc != SQLITE_OK) {
            const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
            const QString why = busy ? QStringLiteral("the database is in use (another program has it open); close "
                                                      "that program and try again")
                                     : sqliteFailureText(old);
            release();
            throw DatabaseError(QStringLiteral("Cannot replace %1: %2").arg(target, why));
        }
    }
    if (::rename(QFile::encodeName(built).constData(), finalName.constData()) != 0) {
        const int e = errno;
        release();
        throw DatabaseError(QStringLiteral("Could not write %1: %2").arg(target, writeFailureReason(e)));
    }
    release();
}

namespace {

// "database is locked" in words, with what to do (empty for another failure).
QString lockedText(sqlite3 *db, const QString &msg)
{
    if ((sqlite3_extended_errcode(db) & 0xff) != SQLITE_BUSY)
        return QString();
    const char *file = sqlite3_db_filename(db, "main");
    return QStringLiteral("%1: another program is writing to the database %2 (or holds it in an unfinished "
                          "transaction) and did not let go within 5 seconds; try again once it has finished, or "
                          "close it")
        .arg(msg, QString::fromUtf8(file ? file : ""));
}

// SQLite's message for the last failure, as the extension reports it.
DatabaseError coreError(const Core &core)
{
    QString msg = sqliteFailureText(core.db);
    if (const QString locked = lockedText(core.db, msg); !locked.isEmpty())
        return DatabaseError(locked);
    if (!core.readOnlyFile.isEmpty() && (sqlite3_extended_errcode(core.db) & 0xff) == SQLITE_READONLY)
        return DatabaseError(QStringLiteral("%1: the database %2 is open read-only (the file, its folder or its file "
                                            "system cannot be written), so nothing can be changed in it")
                                 .arg(msg, core.readOnlyFile));
    return DatabaseError(core.ext ? core.ext->errorMessage(msg) : msg);
}

// How a file that cannot be written is opened: read-only, and immutable (no locks, no -shm) where
// no writer can exist, i.e. on a read-only file system or in a folder nobody may write to. A
// write-ahead-log database needs that to be read where its -shm file cannot be created.
struct OpenMode {
    bool readOnly = false;
    bool immutable = false;
};

// SQLite looks a "?NNN" up in its list of names (a scan) whenever it is not above the highest number
// seen so far and again when it codes the statement, so thousands of them prepare in quadratic
// time; a plain "?" takes the next number without a lookup. Renumbers the markers by first
// appearance (string literals, quoted names and comments left alone), writes a first appearance in
// the first statement as "?" (the number SQLite gives it is the new one) and reorders `names` to
// match.
void renumberInTextOrder(QString &sql, QStringList &names)
{
    const qsizetype n = sql.size();
    std::vector<int> newNumber(size_t(names.size()) + 1, 0);
    QStringList ordered;
    QString out;
    out.reserve(n + 16);
    int next = 0;
    bool firstStatement = true;
    auto digit = [&](qsizetype i) { return i < n && sql[i] >= QLatin1Char('0') && sql[i] <= QLatin1Char('9'); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        qsizetype j = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        } else if (c == QLatin1Char('-') && j < n && sql[j] == QLatin1Char('-')) {
            j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && j < n && sql[j] == QLatin1Char('*')) {
            j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
        } else if (c == QLatin1Char(';')) {
            firstStatement = false;
        } else if (c == QLatin1Char('?') && digit(j)) {
            while (digit(j))
                ++j;
            bool ok = false;
            const int old = QStringView(sql).mid(i + 1, j - i - 1).toInt(&ok);
            if (ok && old >= 1 && old <= names.size()) {
                if (!newNumber[size_t(old)]) {
                    newNumber[size_t(old)] = ++next;
                    ordered << names[old - 1];
                    if (firstStatement) {
                        out += QLatin1Char('?');
                        i = j;
                        continue;
                    }
                }
                out += QLatin1Char('?') + QString::number(newNumber[size_t(old)]);
                i = j;
                continue;
            }
        }
        out += QStringView(sql).mid(i, j - i);
        i = j;
    }
    for (int k = 1; k <= names.size(); ++k)   // names the text does not use keep the last places
        if (!newNumber[size_t(k)])
            ordered << names[k - 1];
    sql = out;
    names = ordered;
}

// Whether the file's header says write-ahead log (file format versions 2 at offsets 18 and 19).
bool walHeader(const QByteArray &file)
{
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    unsigned char header[20] = {};
    const bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    return read && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 && header[19] == 2;
}

OpenMode openModeOf(const QString &path)
{
    OpenMode m;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs vfs;
    const bool readOnlyFs = ::statvfs(file.constData(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    m.readOnly = readOnlyFs || ::access(file.constData(), W_OK) != 0 || ::access(dir.constData(), W_OK) != 0;
    if (!m.readOnly)
        return m;
    struct stat st;
    const bool folderClosed = ::stat(dir.constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // A write-ahead-log database without its -shm file has no connection open. Read normally, it
    // would get -shm and -wal files created by this reader (its owner could then no longer write
    // the database), or none where the folder is not ours (and could not be read at all). Read as
    // immutable instead: no side files, no locks; a writer that starts meanwhile writes to its log,
    // and the database file changes only at a checkpoint.
    const bool unopenedWal = walHeader(file) && !QFileInfo::exists(path + QStringLiteral("-shm"));
    m.immutable = readOnlyFs || (folderClosed && !QFileInfo::exists(path + QStringLiteral("-wal"))) || unopenedWal;
    return m;
}

QByteArray uriOf(const QString &path, const OpenMode &m)
{
    QByteArray p = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    p.replace("%", "%25").replace("?", "%3f").replace("#", "%23");
    return "file:" + p + "?mode=ro" + (m.immutable ? "&immutable=1" : "");
}

} // namespace

FieldType fieldTypeOfDeclaration(const char *decl)
{
    if (!decl || !*decl)
        return FieldType::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.startsWith("DATE") || d.startsWith("TIMESTAMP"))
        return FieldType::DateTime;
    if (d.contains("CLOB"))
        return FieldType::Memo;
    if (d.contains("BLOB"))
        return FieldType::Blob;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.startsWith("NUMBER") || d.startsWith("REAL") || d.startsWith("FLOAT") || d.startsWith("NUMERIC")
        || d.startsWith("DOUBLE") || d.startsWith("DECIMAL"))
        return FieldType::Float;
    if (d.contains("CHAR") || d.contains("TEXT"))
        return FieldType::String;
    return FieldType::Unknown;
}

namespace {

FieldType typeFromStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: return FieldType::Integer;
    case SQLITE_FLOAT: return FieldType::Float;
    case SQLITE_BLOB: return FieldType::Blob;
    default: return FieldType::String;
    }
}

QString columnText(sqlite3_stmt *s, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(s, i));
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(std::shared_ptr<Core> core, QString key, std::unique_ptr<Prepared> p)
        : core_(std::move(core)), key_(std::move(key)), p_(std::move(p))
    {
    }

    ~SqliteStatement() override
    {
        for (sqlite3_stmt *s : p_->stmts) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        if (!core_->closed && core_->idleCount < kCacheLimit) {
            core_->idle[key_].push_back(std::move(p_));
            ++core_->idleCount;
        }
    }

    const QStringList &paramNames() const override { return p_->paramNames; }

    void bind(const QString &name, const Value &v) override
    {
        const int k = p_->paramIndex.value(name.toUpper(), -1);
        if (k < 0)
            throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
        if (started_)
            reset();
        if (boundTypes_.size() < static_cast<size_t>(p_->paramNames.size()))
            boundTypes_.resize(static_cast<size_t>(p_->paramNames.size()), Value::Type::Null);
        boundTypes_[static_cast<size_t>(k)] = v.type();
        for (size_t s = 0; s < p_->stmts.size(); ++s) {
            const int idx = p_->bindIndex[static_cast<size_t>(k)][s];
            if (idx > 0)
                bindOne(p_->stmts[s], idx, v);
        }
    }

    bool step() override
    {
        if (done_)
            return false;
        sqlite3 *db = core_->db;
        if (!started_) {
            started_ = true;
            for (size_t i = 0; i + 1 < p_->stmts.size(); ++i) {
                int rc;
                while ((rc = sqlite3_step(p_->stmts[i])) == SQLITE_ROW) {
                }
                if (rc != SQLITE_DONE) {
                    const DatabaseError e = coreError(*core_);
                    sqlite3_reset(p_->stmts[i]);
                    throw e;
                }
            }
        }
        if (p_->stmts.empty()) {
            done_ = true;
            return false;
        }
        sqlite3_stmt *last = p_->stmts.back();
        const int rc = sqlite3_step(last);
        if (rc == SQLITE_ROW) {
            if (!columnsReady_)
                buildColumns(true);
            return true;
        }
        if (rc == SQLITE_DONE) {
            done_ = true;
            if (!columnsReady_)
                buildColumns(false);
            rowsAffected_ = sqlite3_stmt_readonly(last) ? 0 : sqlite3_changes64(db);
            return false;
        }
        const DatabaseError e = coreError(*core_);
        sqlite3_reset(last);
        throw e;
    }

    void reset() override
    {
        for (sqlite3_stmt *s : p_->stmts)
            sqlite3_reset(s);
        started_ = false;
        done_ = false;
    }

    const std::vector<ColumnInfo> &columns() const override
    {
        if (!columnsReady_)
            const_cast<SqliteStatement *>(this)->buildColumns(false);
        return columns_;
    }

    Value value(int column) const override
    {
        if (p_->stmts.empty() || column < 0 || column >= static_cast<int>(columns_.size()))
            return Value();
        sqlite3_stmt *s = p_->stmts.back();
        const int storage = sqlite3_column_type(s, column);
        if (storage == SQLITE_NULL)
            return Value();
        switch (columns_[static_cast<size_t>(column)].type) {
        case FieldType::Date:
        case FieldType::DateTime:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                return Value::dateTime(sqlite3_column_double(s, column));
            if (storage == SQLITE_TEXT) {
                // ISO text ("yyyy-mm-dd[ hh:mm[:ss[.zzz]]]") read as a wall-clock time.
                const QString t = columnText(s, column);
                const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
                QTime tm(0, 0);
                if (t.size() > 10)
                    tm = QTime::fromString(t.mid(11), Qt::ISODateWithMs);
                if (d.isValid() && tm.isValid() && (t.size() == 10 || t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T')))
                    return Value::dateTime(toDays(QDateTime(d, tm, Qt::UTC)));
                return Value::text(t);
            }
            break;
        case FieldType::Integer:
            if (storage == SQLITE_INTEGER)
                return Value::integer(sqlite3_column_int64(s, column));
            break;
        case FieldType::Float:
        case FieldType::BCD:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                return Value::floating(sqlite3_column_double(s, column));
            break;
        case FieldType::String:
        case FieldType::Memo:
            if (storage == SQLITE_TEXT)
                return Value::text(columnText(s, column));
            break;
        case FieldType::Blob:
            if (storage == SQLITE_BLOB || storage == SQLITE_TEXT) {
                const auto *b = static_cast<const char *>(sqlite3_column_blob(s, column));
                return Value::blob(QByteArray(b, sqlite3_column_bytes(s, column)));
            }
            break;
        case FieldType::Unknown:
            break;
        }
        switch (storage) {
        case SQLITE_INTEGER: return Value::integer(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT: return Value::floating(sqlite3_column_double(s, column));
        case SQLITE_BLOB: {
            const auto *b = static_cast<const char *>(sqlite3_column_blob(s, column));
            return Value::blob(QByteArray(b, sqlite3_column_bytes(s, column)));
        }
        default: return Value::text(columnText(s, column));
        }
    }

    qint64 rowsAffected() const override { return rowsAffected_; }

private:
    void bindOne(sqlite3_stmt *s, int idx, const Value &v)
    {
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::Type::Null: rc = sqlite3_bind_null(s, idx); break;
        case Value::Type::Integer: rc = sqlite3_bind_int64(s, idx, v.toInt()); break;
        case Value::Type::Float:
        case Value::Type::DateTime: rc = sqlite3_bind_double(s, idx, v.toDouble()); break;
        case Value::Type::Text: {
            const QString t = v.toText();
            if (t.isEmpty() && core_->ext && core_->ext->emptyTextIsNull()) {
                rc = sqlite3_bind_null(s, idx);
            } else {
                const QByteArray u = t.toUtf8();
                rc = sqlite3_bind_text64(s, idx, u.constData(), static_cast<sqlite3_uint64>(u.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            break;
        }
        case Value::Type::Blob: {
            const QByteArray b = v.toBlob();
            rc = sqlite3_bind_blob64(s, idx, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            throw sqliteError(core_->db);
    }

    void buildColumns(bool haveRow)
    {
        columns_.clear();
        if (!p_->stmts.empty()) {
            sqlite3_stmt *s = p_->stmts.back();
            const int n = sqlite3_column_count(s);
            columns_.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                ColumnInfo c;
                c.name = QString::fromUtf8(sqlite3_column_name(s, i));
                if (static_cast<size_t>(i) < p_->columnTypes.size())
                    c.type = p_->columnTypes[static_cast<size_t>(i)];
                if (c.type == FieldType::Unknown && i < p_->columnParams.size()) {
                    // A bare parameter: a bound date-time comes back as one.
                    const int k = p_->paramIndex.value(p_->columnParams[i].toUpper(), -1);
                    if (k >= 0 && static_cast<size_t>(k) < boundTypes_.size()
                        && boundTypes_[static_cast<size_t>(k)] == Value::Type::DateTime)
                        c.type = FieldType::DateTime;
                }
                if (c.type == FieldType::Unknown)
                    c.type = fieldTypeOfDeclaration(sqlite3_column_decltype(s, i));
                if (c.type == FieldType::Unknown)
                    c.type = haveRow ? typeFromStorage(sqlite3_column_type(s, i)) : FieldType::String;
                columns_.push_back(std::move(c));
            }
        }
        columnsReady_ = true;
    }

    std::shared_ptr<Core> core_;
    QString key_;
    std::unique_ptr<Prepared> p_;
    std::vector<ColumnInfo> columns_;
    std::vector<Value::Type> boundTypes_;   // per parameter, the type of the value bound last
    bool columnsReady_ = false;
    bool started_ = false;
    bool done_ = false;
    qint64 rowsAffected_ = 0;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(std::shared_ptr<Core> core) : core_(std::move(core)) {}

    ~SqliteConnection() override
    {
        twin_.reset();
        if (core_->ext)
            core_->ext->onClose(core_->db);
        core_->closed = true;
        core_->clearCache();
    }

    std::unique_ptr<Statement> prepare(const QString &sql) override
    {
        auto it = core_->idle.find(sql);
        if (it != core_->idle.end() && !it->second.empty()) {
            std::unique_ptr<Prepared> p = std::move(it->second.back());
            it->second.pop_back();
            --core_->idleCount;
            return std::make_unique<SqliteStatement>(core_, sql, std::move(p));
        }
        return std::make_unique<SqliteStatement>(core_, sql, build(sql));
    }

    void beginReadSnapshot(bool withTwin)
    {
        if (!sqlite3_get_autocommit(core_->db))
            return;
        // A twin that cannot open leaves the run on this connection alone.
        std::unique_ptr<Connection> opened;
        if (withTwin) {
            try {
                opened = openSqliteConnection(core_->params);
            } catch (const DatabaseError &) {
            }
        }
        auto *twin = static_cast<SqliteConnection *>(opened.get());
        // The twin's page cache starts cold: its pages are read mapped, without a copy or a call each.
        if (twin)
            sqlite3_exec(twin->core_->db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
        // Both read transactions see the same data when no commit came between them: the twin's
        // data version, read before this connection's snapshot began, is unchanged inside its own.
        for (int attempt = 0; twin && attempt < 3; ++attempt) {
            const qint64 before = dataVersion(twin->core_->db);
            beginRead(*core_);
            if (before >= 0 && tryBeginRead(*twin->core_) && dataVersion(twin->core_->db) == before) {
                twin_ = std::move(opened);
                return;
            }
            if (!sqlite3_get_autocommit(twin->core_->db))
                sqlite3_exec(twin->core_->db, "COMMIT", nullptr, nullptr, nullptr);
            if (sqlite3_exec(core_->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                throw coreError(*core_);
        }
        beginRead(*core_);   // writers kept committing: one connection
    }

    void endReadSnapshot()
    {
        twin_.reset();
        if (!sqlite3_get_autocommit(core_->db) && sqlite3_exec(core_->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw coreError(*core_);
    }

    Connection *twin() const { return twin_.get(); }

    QString userName() const override
    {
        if (core_->ext)
            return core_->ext->userName(core_->db);
        return paramOf(core_->params, QStringLiteral("USER NAME"));
    }

    QString driverName() const override { return QStringLiteral("SQLITE"); }

private:
    std::unique_ptr<Prepared> build(const QString &sql)
    {
        auto p = std::make_unique<Prepared>();
        QString text;
        if (core_->ext) {
            TranslatedSql t = core_->ext->translate(sql);
            text = t.sql;
            p->paramNames = t.paramNames;
            renumberInTextOrder(text, p->paramNames);
            p->columnTypes = std::move(t.columnTypes);
            p->columnParams = std::move(t.columnParams);
        } else {
            const auto markers = findParamMarkers(sql);
            text = replaceParamMarkers(sql, markers, true);
            p->paramNames = distinctParamNames(markers);
        }
        for (int k = 0; k < p->paramNames.size(); ++k) {
            QString &n = p->paramNames[k];
            n = n.toUpper();
            if (!p->paramIndex.contains(n))
                p->paramIndex.insert(n, k);
        }

        const QByteArray utf8 = text.toUtf8();
        const char *cur = utf8.constData();
        const char *end = cur + utf8.size();
        while (cur < end) {
            sqlite3_stmt *s = nullptr;
            const char *tail = nullptr;
            const int rc = sqlite3_prepare_v3(core_->db, cur, static_cast<int>(end - cur),
                                              SQLITE_PREPARE_PERSISTENT, &s, &tail);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(s);
                throw coreError(*core_);   // p finalizes what was prepared so far
            }
            if (s)
                p->stmts.push_back(s);
            if (!tail || tail <= cur)
                break;
            cur = tail;
        }
        // Parameter k is "?<k+1>" in every statement, and SQLite numbers "?NNN" as NNN: a statement
        // takes the value at that index when it has that many. (Asking SQLite for each name's index
        // scans its list of names, quadratic in their number; an index a statement does not use
        // holds the value unread.)
        p->bindIndex.assign(static_cast<size_t>(p->paramNames.size()), std::vector<int>(p->stmts.size(), 0));
        for (size_t st = 0; st < p->stmts.size(); ++st) {
            const int count = sqlite3_bind_parameter_count(p->stmts[st]);
            for (int k = 0; k < p->paramNames.size() && k < count; ++k)
                p->bindIndex[static_cast<size_t>(k)][st] = k + 1;
        }
        return p;
    }

    // The snapshot's first read is taken at once, not at the first query.
    static bool tryBeginRead(Core &core)
    {
        return sqlite3_exec(core.db, "BEGIN DEFERRED; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr)
            == SQLITE_OK;
    }
    static void beginRead(Core &core)
    {
        if (!tryBeginRead(core))
            throw coreError(core);
    }

    // Changes when another connection committed since this one's last read; -1 when unknown.
    static qint64 dataVersion(sqlite3 *db)
    {
        sqlite3_stmt *st = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    std::shared_ptr<Core> core_;
    std::unique_ptr<Connection> twin_;   // reads the same snapshot, for another thread
};

} // namespace

void installSqliteExtension(std::shared_ptr<SqliteExtension> ext)
{
    installedExtension() = std::move(ext);
}

std::shared_ptr<SqliteExtension> sqliteExtension()
{
    return installedExtension();
}

std::unique_ptr<Connection> openSqliteConnection(const QStringList &params)
{
    QString path = paramOf(params, QStringLiteral("SERVER NAME")).trimmed();
    if (path.isEmpty())
        path = paramOf(params, QStringLiteral("DATABASE")).trimmed();
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("No database file given (parameter SERVER NAME or DATABASE)"));

    auto core = std::make_shared<Core>();
    core->params = params;
    const OpenMode mode = QFileInfo::exists(path) ? openModeOf(path) : OpenMode{};
    if (mode.readOnly)
        core->readOnlyFile = path;
    const QByteArray file = mode.readOnly ? uriOf(path, mode) : path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &core->db,
                                   mode.readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = core->db ? QString::fromUtf8(sqlite3_errmsg(core->db))
                                     : QStringLiteral("out of memory");
        throw DatabaseError(QStringLiteral("%1: %2").arg(msg, path));
    }
    sqlite3_extended_result_codes(core->db, 1);
    sqlite3_busy_timeout(core->db, 5000);
    sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

    // A file that is not a database (or is damaged) fails here, not in the first query.
    sqlite3_stmt *probe = nullptr;
    int prc = sqlite3_prepare_v2(core->db, "SELECT count(*) FROM sqlite_schema", -1, &probe, nullptr);
    if (prc == SQLITE_OK)
        prc = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (prc != SQLITE_ROW && prc != SQLITE_OK && prc != SQLITE_DONE) {
        if (const QString locked = lockedText(core->db, QString::fromUtf8(sqlite3_errmsg(core->db))); !locked.isEmpty())
            throw DatabaseError(locked);
        if (mode.readOnly && !mode.immutable)
            throw DatabaseError(QStringLiteral("%1: %2 (the file or its folder cannot be written, and a database with a "
                                               "write-ahead log is read there only while another program has it open)")
                                    .arg(QString::fromUtf8(sqlite3_errmsg(core->db)), path));
        throw DatabaseError(QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errmsg(core->db)), path));
    }

    core->ext = installedExtension();
    if (core->ext)
        core->ext->onOpen(core->db, params);   // may refuse the connection (core closes the file)
    return std::make_unique<SqliteConnection>(std::move(core));
}

bool sqliteReadSnapshot(Connection *connection, bool begin, bool withTwin)
{
    auto *c = dynamic_cast<SqliteConnection *>(connection);
    if (!c)
        return false;
    if (begin)
        c->beginReadSnapshot(withTwin);
    else
        c->endReadSnapshot();
    return true;
}

Connection *sqliteSnapshotTwin(Connection *connection)
{
    auto *c = dynamic_cast<SqliteConnection *>(connection);
    return c ? c->twin() : nullptr;
}

} // namespace db
