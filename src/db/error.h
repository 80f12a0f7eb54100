#pragma once
#include <QString>
#include <QByteArray>
#include <exception>

namespace db {

// A database failure. message() is the driver's text unchanged (for Oracle and the embedded host
// database, "ORA-nnnnn: ..."), so that the error dialog can ask the host database to translate it.
class DatabaseError : public std::exception {
public:
    explicit DatabaseError(QString message) : msg_(std::move(message)), utf8_(msg_.toUtf8()) {}
    const QString &message() const { return msg_; }
    const char *what() const noexcept override { return utf8_.constData(); }
private:
    QString msg_;
    QByteArray utf8_;
};

} // namespace db
