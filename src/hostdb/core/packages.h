#pragma once
// The host's PL/SQL packages, written in C++ and registered as SQLite functions on each connection.
// Package state (current company, pending accounting inconsistencies, enabled role) lives per
// connection, as an Oracle session's package variables do.

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

namespace hostdb {

struct PendingInconsistency {
    std::optional<qint64> codigoEmpresa;
    std::optional<double> data;            // days since 1899-12-30
    std::optional<double> chave;
    QString especie;
    QString documento;
    QString descricaoErro;
};

struct ConnectionState {
    QString user;                          // upper case
    QByteArray userUtf8;                   // the same, as korva_user() returns it
    std::optional<double> company;         // KORVA.PKG_KORVA current company
    bool nlsSet = false;
    int language = 1;                      // session language: 1 Portuguese, 2 Spanish, 3 English
    QStringList enabledRoles;
    std::vector<PendingInconsistency> pending;
};

// Registers korva_user(), korva_sysdate() and every package routine on the connection, bound to
// the given state (kept alive by the connection until it closes).
void registerPackages(sqlite3 *db, std::shared_ptr<ConnectionState> state);

// The server clock of the embedded host database (SYSDATE) is the machine's clock moved by this
// many seconds. Only a program that links the host database can set it (tests, the demo host); no
// SQL reaches it, and a server database keeps its own clock.
void setClockOffset(qint64 seconds);
qint64 clockOffset();

// Role passwords are kept as salted PBKDF2-HMAC-SHA256 digests: "pbkdf2-sha256$<iter>$<salt>$<hash>".
QString hashRolePassword(const QString &password, const QByteArray &salt = QByteArray());
bool verifyRolePassword(const QString &password, const QString &stored);

// Translates an Oracle error text into the user's message in the session language: the message of
// korva.mensagem_erro_idioma for languages 2 and 3, korva.mensagem_erro (Portuguese) for 1 and for
// a code without a message of its language. Unknown texts come back unchanged.
QString translateErrorMessage(sqlite3 *db, const QString &raw, int language = 1);

} // namespace hostdb
