#pragma once
// Checks a SOAP request against the schema of the interface's own WSDL: the XML schemas of its
// types section, compiled once; for RPC-style interfaces, each operation's wrapper is described
// from its request message's parts.

#include "services/registry/invoke_registry.h"
#include "services/registry/type_registry.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace korva::services {

class MessageValidator
{
public:
    explicit MessageValidator(const InterfaceEntry &entry, const RemotableRegistry &types = RemClassRegistry());
    ~MessageValidator();
    MessageValidator(const MessageValidator &) = delete;
    MessageValidator &operator=(const MessageValidator &) = delete;

    // Complaints of the schema compiler (empty when the WSDL's schemas compile).
    QStringList schemaErrors() const;
    // Complaints about one request envelope: not well-formed, no single element in the Body, or
    // what the schema validator reports about that element. Empty when the request is valid.
    QStringList validateRequest(const QByteArray &envelope) const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

}  // namespace korva::services
