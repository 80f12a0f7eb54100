#pragma once
// The invocation registry: service interfaces with their namespaces, SOAP actions, styles,
// method entries and parameter entries. Entries are looked up by interface type.

#include "services/registry/types.h"

#include <deque>
#include <vector>

namespace korva::services {

enum class InvokeOption { None, Document };

struct MethodEntry {
    QString internalName;
    QString externalName;
    QString attribute;  // e.g. [ReturnName="XResult"]
    int flags = 0;
    int sequence = 0;
};

struct ParamEntry {
    QString method;
    QString param;
    QString externalName;
    QString attribute;  // e.g. [Namespace="...", ArrayItemName="int"]
    int flags = 0;
    int sequence = 0;
};

struct InterfaceEntry {
    const InterfaceType *type = nullptr;
    QString ns;
    QString encoding;
    QString documentation;
    QString externalName;
    QString soapAction;
    bool soapActionSet = false;
    QString address;  // where the service listens (the WSDL's port address)
    InvokeOption option = InvokeOption::None;
    std::vector<MethodEntry> methods;
    std::vector<ParamEntry> params;
    int sequence = 0;

    bool isDocument() const { return option == InvokeOption::Document; }
    const MethodEntry *method(const QString &name) const;
    std::vector<const ParamEntry *> paramsOf(const QString &method) const;
    const ParamEntry *param(const QString &method, const QString &param) const;
    // The return element name of an operation: from its method entry, else operation name + "Return".
    QString returnName(const QString &method) const;
    // SOAP action of one operation (the pattern with %operationName% replaced).
    QString soapActionFor(const QString &method) const;
};

class InvokableRegistry
{
public:
    void RegisterInterface(const InterfaceType *type, const QString &ns, const QString &wsdlEncoding,
                           const QString &documentation = QString(), const QString &externalName = QString());
    void RegisterDefaultSOAPAction(const InterfaceType *type, const QString &action);
    void RegisterServiceAddress(const InterfaceType *type, const QString &address);
    void RegisterInvokeOptions(const InterfaceType *type, InvokeOption option);
    void RegisterMethodInfo(const InterfaceType *type, const QString &internalName, const QString &externalName,
                            const QString &attribute, int flags);
    void RegisterParamInfo(const InterfaceType *type, const QString &method, const QString &param,
                           const QString &externalName, const QString &attribute, int flags);

    const InterfaceEntry *find(const InterfaceType *type) const;
    // Every registered interface with this name (two contract units may declare the same one).
    std::vector<const InterfaceEntry *> findByName(const QString &name) const;
    std::vector<const InterfaceEntry *> entries() const;  // registration order
    int size() const { return int(entries_.size()); }
    void clear();

private:
    InterfaceEntry &entryFor(const InterfaceType *type);
    std::deque<InterfaceEntry> entries_;
    int sequence_ = 0;
};

InvokableRegistry &InvRegistry();

// Value of Key in an attribute text such as [Namespace="x", ArrayItemName="y"]; empty if absent.
QString attributeValue(const QString &attribute, const QString &key);

}  // namespace korva::services
