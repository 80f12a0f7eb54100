#pragma once
// Writes SOAP request bodies and contract objects as XML, reading namespaces, XML names, styles
// and item element names from the registries. An element is written only when its stored-test
// holds; nillable empty values are written as xsi:nil; unqualified elements carry no namespace.

#include "services/registry/contract_object.h"
#include "services/registry/invoke_registry.h"
#include "services/registry/type_registry.h"

#include <QByteArray>

#include <vector>

namespace korva::services {

class SoapSerializer
{
public:
    SoapSerializer(const InvokableRegistry &invokable = InvRegistry(),
                   const RemotableRegistry &types = RemClassRegistry());

    // A SOAP 1.1 envelope carrying the request of one operation. `args` holds one value per
    // parameter in declaration order (nullptr for out parameters or an absent value).
    QByteArray request(const InterfaceType *intf, const QString &operation,
                       const std::vector<const ContractValue *> &args) const;

    // One object as a document element named `name` in namespace `ns`.
    QByteArray element(const ContractObject &object, const QString &name, const QString &ns) const;

private:
    const InvokableRegistry &inv_;
    const RemotableRegistry &rem_;
};

}  // namespace korva::services
