#pragma once
#include "db/sqlite_extension.h"
#include "hostdb/core/packages.h"

#include <map>
#include <mutex>

namespace hostdb {

namespace bridge { class OracleTranslator; }

// Prepares each connection of the sqlite driver as a host database session and translates the
// product's Oracle SQL through the dialect bridge.
class HostExtension : public db::SqliteExtension {
public:
    HostExtension();
    ~HostExtension() override;

    void onOpen(sqlite3 *handle, const QStringList &params) override;
    void onClose(sqlite3 *handle) override;
    db::TranslatedSql translate(const QString &sql) override;
    QString userName(sqlite3 *handle) const override;
    // A host table missing from the file is Oracle's ORA-00942 with the Oracle name.
    QString errorMessage(const QString &sqliteMessage) const override;
    // The host database keeps Oracle's rule: '' is NULL.
    bool emptyTextIsNull() const override { return true; }

    // Package state of an open connection (nullptr when unknown).
    std::shared_ptr<ConnectionState> state(sqlite3 *handle) const;

private:
    const bridge::OracleTranslator &translator();

    mutable std::mutex mutex_;
    std::map<sqlite3 *, std::shared_ptr<ConnectionState>> states_;
    std::unique_ptr<bridge::OracleTranslator> translator_;
    std::once_flag translatorOnce_;
};

// Prepares a raw connection as a host session for user (the work of onOpen without the extension's
// bookkeeping). Throws db::DatabaseError ORA-01017 for an unknown user.
std::shared_ptr<ConnectionState> openSession(sqlite3 *handle, const QStringList &params);

} // namespace hostdb
