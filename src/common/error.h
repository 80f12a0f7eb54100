#pragma once
// The base of every error the product throws: callers that only show the message catch this one
// type. message() is the text for the user; what() is the same text in UTF-8.

#include <QString>
#include <stdexcept>

namespace korva {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), msg_(message) {}
    const QString &message() const noexcept { return msg_; }

private:
    QString msg_;
};

} // namespace korva
