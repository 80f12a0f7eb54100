#pragma once
// The remotable type registry: contract classes, array types, enumerations and simple types with
// their namespaces and XML names, and the external names of properties. The same XML name may be
// registered many times in one namespace (type class and element class; one type in several units).

#include "services/registry/types.h"

#include <QHash>

#include <deque>
#include <vector>

namespace korva::services {

enum class MultiRefOption { Default, Inline, MultiRef };

struct XSEntry {
    const TypeInfo *type = nullptr;
    QString ns;
    QString internalName;
    QString externalName;
    bool isClass = false;
    bool scalar = false;
    MultiRefOption multiRef = MultiRefOption::Default;
    int sequence = 0;

    QString xmlName() const { return externalName.isEmpty() ? internalName : externalName; }
};

struct PropNameEntry {
    const ClassType *cls = nullptr;
    QString property;
    QString attribute;
    int sequence = 0;
};

class RemotableRegistry
{
public:
    void RegisterXSClass(const ClassType *cls, const QString &ns, const QString &internalName,
                         const QString &externalName = QString(), bool scalar = false,
                         MultiRefOption multiRef = MultiRefOption::Default);
    void RegisterXSInfo(const TypeInfo *type, const QString &ns, const QString &internalName,
                        const QString &externalName = QString());
    void RegisterExternalPropName(const ClassType *cls, const QString &property, const QString &attribute);

    // First registration of a type (nullptr if it was never registered).
    const XSEntry *entryFor(const TypeInfo *type) const;
    std::vector<const XSEntry *> find(const QString &ns, const QString &xmlName) const;
    // Registrations whose internal or XML name is `name`, in registration order.
    std::vector<const XSEntry *> findByName(const QString &name) const;
    // Attribute text registered for a property, looked up on the class and then its bases.
    QString propertyAttribute(const ClassType *cls, const QString &property) const;
    std::vector<const PropNameEntry *> propertyEntries(const ClassType *cls) const;

    std::vector<const XSEntry *> entries() const;
    int size() const { return int(entries_.size()); }
    int propertyEntryCount() const { return int(props_.size()); }
    void clear();

private:
    std::deque<XSEntry> entries_;
    std::deque<PropNameEntry> props_;
    QHash<const TypeInfo *, const XSEntry *> first_;
    QHash<const ClassType *, std::vector<const PropNameEntry *>> propsOf_;  // registration order per class
    int sequence_ = 0;
};

RemotableRegistry &RemClassRegistry();

}  // namespace korva::services
