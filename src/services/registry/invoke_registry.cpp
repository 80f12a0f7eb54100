/*
 * Collects what is registered about each service interface and answers lookups on it. Each
 * Register call goes through entryFor(), which finds the entry for the type pointer or creates it,
 * so the calls for one interface may come in any order. Interfaces, methods and parameters draw
 * their sequence numbers from one shared counter, which makes them comparable across the whole
 * registry. Lookups scan linearly, and all but the text results are pointers into the registry's
 * own storage, valid at most until clear().
 */
#include "services/registry/invoke_registry.h"

#include <QRegularExpression>

namespace korva::services {

const MethodEntry *InterfaceEntry::method(const QString &name) const
{
    for (const auto &m : methods)
        if (m.internalName == name)
            return &m;
    return nullptr;
}

std::vector<const ParamEntry *> InterfaceEntry::paramsOf(const QString &m) const
{
    std::vector<const ParamEntry *> out;
    for (const auto &p : params)
        if (p.method == m)
            out.push_back(&p);
    return out;
}

const ParamEntry *InterfaceEntry::param(const QString &m, const QString &name) const
{
    for (const auto &p : params)
        if (p.method == m && p.param == name)
            return &p;
    return nullptr;
}

// A missing or empty ReturnName falls back to the operation name: GetTrip gives GetTripReturn,
// while [ReturnName="GetTripResult"] gives GetTripResult.
QString InterfaceEntry::returnName(const QString &m) const
{
    if (const MethodEntry *me = method(m)) {
        const QString n = attributeValue(me->attribute, QStringLiteral("ReturnName"));
        if (!n.isEmpty())
            return n;
    }
    return m + QStringLiteral("Return");
}

QString InterfaceEntry::soapActionFor(const QString &m) const
{
    // QString::replace() edits in place, so it works on a copy and the stored pattern stays usable
    // for the next operation. A pattern without the placeholder comes back unchanged.
    QString a = soapAction;
    return a.replace(QStringLiteral("%operationName%"), m);
}

InterfaceEntry &InvokableRegistry::entryFor(const InterfaceType *type)
{
    for (auto &e : entries_)
        if (e.type == type)
            return e;
    // A deque keeps references to its existing elements valid when it grows at the end, so entries
    // returned earlier survive new registrations.
    entries_.emplace_back();
    entries_.back().type = type;
    entries_.back().sequence = ++sequence_;
    return entries_.back();
}

void InvokableRegistry::RegisterInterface(const InterfaceType *type, const QString &ns, const QString &wsdlEncoding,
                                          const QString &documentation, const QString &externalName)
{
    InterfaceEntry &e = entryFor(type);
    e.ns = ns;
    e.encoding = wsdlEncoding;
    e.documentation = documentation;
    e.externalName = externalName;
}

void InvokableRegistry::RegisterDefaultSOAPAction(const InterfaceType *type, const QString &action)
{
    InterfaceEntry &e = entryFor(type);
    e.soapAction = action;
    e.soapActionSet = true;
}

void InvokableRegistry::RegisterServiceAddress(const InterfaceType *type, const QString &address)
{
    entryFor(type).address = address;
}

void InvokableRegistry::RegisterInvokeOptions(const InterfaceType *type, InvokeOption option)
{
    entryFor(type).option = option;
}

// Appends without looking for an existing entry; when a name is registered twice, method() returns
// the first.
void InvokableRegistry::RegisterMethodInfo(const InterfaceType *type, const QString &internalName,
                                           const QString &externalName, const QString &attribute, int flags)
{
    entryFor(type).methods.push_back({internalName, externalName, attribute, flags, ++sequence_});
}

void InvokableRegistry::RegisterParamInfo(const InterfaceType *type, const QString &method, const QString &param,
                                          const QString &externalName, const QString &attribute, int flags)
{
    entryFor(type).params.push_back({method, param, externalName, attribute, flags, ++sequence_});
}

const InterfaceEntry *InvokableRegistry::find(const InterfaceType *type) const
{
    for (const auto &e : entries_)
        if (e.type == type)
            return &e;
    return nullptr;
}

std::vector<const InterfaceEntry *> InvokableRegistry::findByName(const QString &name) const
{
    std::vector<const InterfaceEntry *> out;
    for (const auto &e : entries_)
        if (e.type && (e.type->name == name || e.type->qualifiedName() == name))
            out.push_back(&e);
    return out;
}

std::vector<const InterfaceEntry *> InvokableRegistry::entries() const
{
    std::vector<const InterfaceEntry *> out;
    for (const auto &e : entries_)
        out.push_back(&e);
    return out;
}

void InvokableRegistry::clear()
{
    entries_.clear();
    sequence_ = 0;
}

// Built on first use, so code that registers during static initialisation finds it ready.
InvokableRegistry &InvRegistry()
{
    static InvokableRegistry registry;
    return registry;
}

QString attributeValue(const QString &attribute, const QString &key)
{
    // The key must follow the opening bracket or a comma, so asking for Name does not match inside
    // ReturnName. The value runs to the next double quote and cannot contain one.
    const QRegularExpression re(QStringLiteral("(?:^\\[|,\\s*)") + QRegularExpression::escape(key)
                                + QStringLiteral("=\"([^\"]*)\""));
    const auto m = re.match(attribute);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace korva::services
