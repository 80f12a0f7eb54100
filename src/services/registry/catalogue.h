#pragma once
// A contract unit's catalogue, read from its declarative data file, and its registration.

#include "services/registry/invoke_registry.h"
#include "services/registry/namespace_settings.h"
#include "services/registry/type_registry.h"
#include "services/registry/types.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace korva::services {

struct InterfaceDecl {
    enum class MethodInfo { None, Rules, Explicit };
    struct Entry {
        bool method = false;  // method entry, else parameter entry
        QString operation;
        QString param;
        QString attribute;
        int flags = 0;
    };

    std::unique_ptr<InterfaceType> type;
    QString ns;
    QString encoding;
    QString soapAction;
    QString address;  // service address of the WSDL's port
    bool document = false;
    MethodInfo methodInfo = MethodInfo::None;
    QString resultNamespace;          // expanded
    std::vector<Entry> explicitEntries;
};

class UnitCatalogue
{
public:
    QString unit;
    std::vector<InterfaceDecl> interfaces;
    std::vector<std::unique_ptr<TypeInfo>> types;  // in registration order

    const TypeInfo *find(const QString &name) const;
    const ClassType *findClass(const QString &name) const;
    int count(TypeInfo::Category category) const;
};

// Parses and checks one unit's data file. Returns nullptr and a message naming the place on error.
std::unique_ptr<UnitCatalogue> parseUnit(const QByteArray &json, const NamespaceSettings &settings, QString *error);

// Registers the unit: interfaces, then method and parameter entries, then types.
void registerUnit(const UnitCatalogue &unit, InvokableRegistry &invokable, RemotableRegistry &types);

// The parameter entry that the rules give to one parameter; false where it gets none.
bool ruleParamEntry(const Param &param, QString *attribute, int *flags);

}  // namespace korva::services
