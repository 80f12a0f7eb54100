/*
 * Keeps type and property registrations in the order they are made and answers lookups on them.
 * Both registries append to a deque and index the stored entries by pointer, for lookup by type
 * and by class; the remaining searches scan the deques. One sequence counter numbers types and
 * properties together.
 */
#include "services/registry/type_registry.h"

namespace korva::services {

void RemotableRegistry::RegisterXSClass(const ClassType *cls, const QString &ns, const QString &internalName,
                                        const QString &externalName, bool scalar, MultiRefOption multiRef)
{
    // A deque keeps references to existing elements valid on push_back, which first_ and the
    // pointers handed to callers depend on.
    entries_.push_back({cls, ns, internalName, externalName, true, scalar, multiRef, ++sequence_});
    if (!first_.contains(cls))
        first_.insert(cls, &entries_.back());
}

void RemotableRegistry::RegisterXSInfo(const TypeInfo *type, const QString &ns, const QString &internalName,
                                       const QString &externalName)
{
    entries_.push_back({type, ns, internalName, externalName, false, false, MultiRefOption::Default, ++sequence_});
    // A later registration of the same type is stored and can be found by name, but does not
    // displace the first.
    if (!first_.contains(type))
        first_.insert(type, &entries_.back());
}

void RemotableRegistry::RegisterExternalPropName(const ClassType *cls, const QString &property,
                                                 const QString &attribute)
{
    props_.push_back({cls, property, attribute, ++sequence_});
    propsOf_[cls].push_back(&props_.back());
}

const XSEntry *RemotableRegistry::entryFor(const TypeInfo *type) const
{
    return first_.value(type, nullptr);
}

std::vector<const XSEntry *> RemotableRegistry::find(const QString &ns, const QString &xmlName) const
{
    std::vector<const XSEntry *> out;
    for (const auto &e : entries_)
        if (e.ns == ns && e.xmlName() == xmlName)
            out.push_back(&e);
    return out;
}

std::vector<const XSEntry *> RemotableRegistry::findByName(const QString &name) const
{
    std::vector<const XSEntry *> out;
    for (const auto &e : entries_)
        if (e.internalName == name || e.xmlName() == name)
            out.push_back(&e);
    return out;
}

QString RemotableRegistry::propertyAttribute(const ClassType *cls, const QString &property) const
{
    // The nearest class wins, so a derived registration hides one on its base. Within one class
    // the earliest match is returned.
    for (const ClassType *c = cls; c; c = c->base) {
        const auto it = propsOf_.constFind(c);
        if (it == propsOf_.cend())
            continue;
        for (const PropNameEntry *p : it.value())
            if (p->property == property)
                return p->attribute;
    }
    return QString();
}

std::vector<const PropNameEntry *> RemotableRegistry::propertyEntries(const ClassType *cls) const
{
    std::vector<const PropNameEntry *> out;
    for (const auto &p : props_)
        if (p.cls == cls)
            out.push_back(&p);
    return out;
}

std::vector<const XSEntry *> RemotableRegistry::entries() const
{
    std::vector<const XSEntry *> out;
    for (const auto &e : entries_)
        out.push_back(&e);
    return out;
}

void RemotableRegistry::clear()
{
    // Invalidates every entry pointer handed out earlier. The indexes must be emptied along with
    // the deques, since they point into them.
    entries_.clear();
    props_.clear();
    propsOf_.clear();
    first_.clear();
    sequence_ = 0;
}

RemotableRegistry &RemClassRegistry()
{
    // Built on the first call, so registrations that run during static initialisation already find
    // it constructed.
    static RemotableRegistry registry;
    return registry;
}

}  // namespace korva::services
