/*
 * Turns one unit's JSON into a checked UnitCatalogue and feeds that catalogue to the registries.
 * parseUnit runs a Parser, which declares the types by name first, resolves the references between
 * them next and reads the interfaces last, because operations name types. A broken rule throws
 * ParseError, which parseUnit turns into a null result and a message. registerUnit hands the
 * registries raw pointers to the interfaces and types, so the catalogue has to outlive those
 * registrations.
 */
#include "services/registry/catalogue.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace korva::services {

const TypeInfo *UnitCatalogue::find(const QString &name) const
{
    for (const auto &t : types)
        if (t->name == name)
            return t.get();
    return nullptr;
}

// The category is tested before the cast, so the name of an array, enumeration or simple type
// gives null just like an unknown one.
const ClassType *UnitCatalogue::findClass(const QString &name) const
{
    const TypeInfo *t = find(name);
    return t && t->category == TypeInfo::Category::Class ? static_cast<const ClassType *>(t) : nullptr;
}

int UnitCatalogue::count(TypeInfo::Category category) const
{
    int n = 0;
    for (const auto &t : types)
        n += t->category == category ? 1 : 0;
    return n;
}

namespace {

// Flags in a data file pass only if flags & ~kKnownFlags is 0. A new flag has to be added here
// before a file may use it.
constexpr int kKnownFlags = efOptional | efUnbounded | efNillable | efUnqualified | efReference;

// Carries the message from fail() up to parseUnit, which catches it.
struct ParseError {
    QString message;
};

// Holds the state of one parse. run() gives the unit away at the end, so an instance serves one
// file; the settings are kept by reference and must outlive it.
class Parser
{
public:
    Parser(const NamespaceSettings &s) : settings_(s) {}

    std::unique_ptr<UnitCatalogue> run(const QByteArray &json)
    {
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
        if (pe.error != QJsonParseError::NoError) {
            int line = 1, col = 1;
            for (int i = 0; i < pe.offset && i < json.size(); ++i) {
                if (json[i] == '\n') {
                    ++line;
                    col = 1;
                } else {
                    ++col;
                }
            }
            fail(QStringLiteral("line %1, column %2: %3").arg(line).arg(col).arg(pe.errorString()));
        }
        if (!doc.isObject())
            fail(QStringLiteral("the file does not hold an object"));
        const QJsonObject root = doc.object();
        unit_ = std::make_unique<UnitCatalogue>();
        unit_->unit = text(root, "unit", QStringLiteral("unit"));
        if (unit_->unit.isEmpty())
            fail(QStringLiteral("unit: empty name"));
        const QJsonArray types = array(root, "types", QStringLiteral("types"));
        // All names must be known before references are followed, so that a type may refer to one
        // that stands later in the list.
        declareTypes(types);
        resolveTypes(types);
        const QJsonArray intfs = array(root, "interfaces", QStringLiteral("interfaces"));
        for (int i = 0; i < intfs.size(); ++i)
            parseInterface(intfs[i], QStringLiteral("interfaces[%1]").arg(i));
        return std::move(unit_);
    }

private:
    [[noreturn]] void fail(const QString &m) { throw ParseError{m}; }

    // With required set to false only a missing key gives an empty string; a key that is present
    // with null or a number still fails.
    QString text(const QJsonObject &o, const char *key, const QString &where, bool required = true)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return QString();
        if (!v.isString())
            fail(QStringLiteral("%1: \"%2\" must be a text").arg(where, QLatin1String(key)));
        return v.toString();
    }
    QJsonArray array(const QJsonObject &o, const char *key, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isArray())
            fail(QStringLiteral("%1: \"%2\" must be a list").arg(where, QLatin1String(key)));
        return v.toArray();
    }
    QString ns(const QString &t, const QString &where)
    {
        QString out, err;
        if (!settings_.expand(t, &out, &err))
            fail(where + QStringLiteral(": ") + err);
        return out;
    }
    // Looks a name up in a fixed order: anyType where the caller allows it, then the built-in
    // names, then the unit's own types, so a built-in name wins over a declared one. Built-in
    // kinds leave info null, which later code uses to tell the two apart.
    TypeRef typeRef(const QString &name, const QString &where, bool allowAnyType = false)
    {
        TypeRef r;
        if (allowAnyType && name == QLatin1String("anyType")) {
            r.kind = Kind::Variant;
            return r;
        }
        if (builtinKind(name, &r.kind))
            return r;
        const TypeInfo *t = byName_.value(name, nullptr);
        if (!t)
            fail(QStringLiteral("%1: unknown type \"%2\"").arg(where, name));
        r.info = t;
        switch (t->category) {
        case TypeInfo::Category::Class: r.kind = Kind::Class; break;
        case TypeInfo::Category::Array: r.kind = Kind::Array; break;
        case TypeInfo::Category::Enum: r.kind = Kind::Enum; break;
        case TypeInfo::Category::Simple: r.kind = Kind::Simple; break;
        }
        return r;
    }
    static QString itemXmlName(const TypeRef &item)
    {
        if (item.info)
            return item.info->xmlName;
        switch (item.kind) {
        case Kind::Variant: return QStringLiteral("anyType");
        case Kind::Byte: return QStringLiteral("unsignedByte");
        default: return item.xsdName();
        }
    }

    // Creates an unfilled object of the right class for each entry and records its name. Exactly
    // one type is added per entry, so unit_->types[i] belongs to types[i], which resolveTypes and
    // resolveType depend on.
    void declareTypes(const QJsonArray &types)
    {
        for (int i = 0; i < types.size(); ++i) {
            const QString where = QStringLiteral("types[%1]").arg(i);
            if (!types[i].isObject())
                fail(where + QStringLiteral(": must be an object"));
            const QJsonObject o = types[i].toObject();
            std::unique_ptr<TypeInfo> t;
            QString name;
            // The first key found decides the category, in the order of these tests; an entry with
            // both "class" and "array" becomes a class.
            if (o.contains(QLatin1String("class"))) {
                name = text(o, "class", where);
                t = std::make_unique<ClassType>();
            } else if (o.contains(QLatin1String("element"))) {
                name = text(o, "element", where);
                auto c = std::make_unique<ClassType>();
                c->elementClass = true;
                t = std::move(c);
            } else if (o.contains(QLatin1String("array"))) {
                name = text(o, "array", where);
                t = std::make_unique<ArrayType>();
            } else if (o.contains(QLatin1String("enum"))) {
                name = text(o, "enum", where);
                t = std::make_unique<EnumType>();
            } else if (o.contains(QLatin1String("simple"))) {
                name = text(o, "simple", where);
                t = std::make_unique<SimpleType>();
            } else {
                fail(where + QStringLiteral(": expected one of class, element, array, enum, simple"));
            }
            if (name.isEmpty())
                fail(where + QStringLiteral(": empty name"));
            if (byName_.contains(name))
                fail(QStringLiteral("%1: type \"%2\" declared twice in unit %3").arg(where, name, unit_->unit));
            t->name = name;
            t->unit = unit_->unit;
            // An element class takes its namespace and XML name from the class it refers to, in
            // resolveClass. For the others the XML name falls back to the type name when "xml" is
            // absent.
            if (!o.contains(QLatin1String("element"))) {
                t->xmlName = o.contains(QLatin1String("xml")) ? text(o, "xml", where) : name;
                t->ns = ns(text(o, "ns", where), where);
            }
            // The index keeps a bare pointer, which stays good when the vector grows, because only
            // the unique_ptrs move and not the types.
            byName_.insert(name, t.get());
            unit_->types.push_back(std::move(t));
        }
    }

    // Pass 0 takes the types that are not classes and pass 1 the classes, each in file order:
    // class A, array B, enum C are resolved as B, C, A.
    void resolveTypes(const QJsonArray &types)
    {
        // Arrays, enumerations and simple types first: class properties read their item names.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < types.size(); ++i)
                if ((unit_->types[i]->category == TypeInfo::Category::Class) == (pass == 1))
                    resolveType(types, i);
    }

    void resolveType(const QJsonArray &types, int i)
    {
        {
            const QString where = QStringLiteral("types[%1] (%2)").arg(i).arg(unit_->types[i]->name);
            const QJsonObject o = types[i].toObject();
            TypeInfo *t = unit_->types[i].get();
            switch (t->category) {
            case TypeInfo::Category::Class: resolveClass(static_cast<ClassType *>(t), o, where); break;
            case TypeInfo::Category::Array: {
                auto *a = static_cast<ArrayType *>(t);
                a->item = typeRef(text(o, "item", where), where, true);
                // A declared item's kind comes from its category, known since declaration, so a
                // nested array is refused even if that array has not been resolved yet.
                if (a->item.kind == Kind::Array || a->item.kind == Kind::Xml)
                    fail(where + QStringLiteral(": array items must be objects, enumeration values or simple values"));
                break;
            }
            case TypeInfo::Category::Enum: {
                // A member's position is its ordinal: ContractObject::set stores the index found
                // in this list, so reordering the members changes the stored numbers. A duplicate
                // could not be reached by name, since the search stops at the first match.
                auto *e = static_cast<EnumType *>(t);
                for (const QJsonValue &m : array(o, "members", where)) {
                    if (!m.isString() || m.toString().isEmpty())
                        fail(where + QStringLiteral(": members must be non-empty texts"));
                    if (e->members.contains(m.toString()))
                        fail(QStringLiteral("%1: member \"%2\" listed twice").arg(where, m.toString()));
                    e->members << m.toString();
                }
                if (e->members.isEmpty())
                    fail(where + QStringLiteral(": an enumeration needs members"));
                break;
            }
            case TypeInfo::Category::Simple: {
                auto *s = static_cast<SimpleType *>(t);
                const TypeRef b = typeRef(text(o, "base", where), where);
                // info is set only for types declared in the unit, so a simple type cannot build
                // on another simple type, an enumeration or a class.
                if (b.info)
                    fail(where + QStringLiteral(": a simple type derives from a built-in type"));
                s->base = b.kind;
                break;
            }
            }
        }
    }

    void resolveClass(ClassType *c, const QJsonObject &o, const QString &where)
    {
        // An element class has no properties of its own and reaches those of the named class
        // through base. A plain class has its namespace and XML name since declareTypes, so it may
        // stand later in the file.
        if (c->elementClass) {
            const TypeRef of = typeRef(text(o, "of", where), where);
            if (of.kind != Kind::Class)
                fail(where + QStringLiteral(": \"of\" must name a class"));
            c->base = static_cast<const ClassType *>(of.info);
            c->ns = of.info->ns;
            c->xmlName = of.info->xmlName;
            return;
        }
        if (o.contains(QLatin1String("base"))) {
            const TypeRef b = typeRef(text(o, "base", where), where);
            if (b.kind != Kind::Class)
                fail(where + QStringLiteral(": base must be a class"));
            c->base = static_cast<const ClassType *>(b.info);
            // Links are added one class at a time. With A based on B and B based on A, A passes
            // while B has no base yet, and B is then refused. ContractObject::takeChildren follows
            // base until it is null, so it needs chains that end.
            if (c->base->inheritsFrom(c))
                fail(where + QStringLiteral(": class derives from itself"));
        }
        c->releasesReference = o.value(QLatin1String("releasesReference")).toBool(false);
        const bool specifiedDefault = o.value(QLatin1String("specified")).toBool(true);
        const QJsonArray props = array(o, "props", where);
        for (int j = 0; j < props.size(); ++j) {
            const QString pw = QStringLiteral("%1.props[%2]").arg(where).arg(j);
            const QJsonArray p = props[j].toArray();
            if (p.size() < 3 || p.size() > 4 || !p[0].isString() || !p[1].isString() || !p[2].isDouble())
                fail(pw + QStringLiteral(": expected [name, type, flags] or [name, type, flags, options]"));
            PropertyInfo info;
            info.name = p[0].toString();
            info.type = typeRef(p[1].toString(), pw);
            info.flags = p[2].toInt();
            if (info.flags & ~kKnownFlags)
                fail(QStringLiteral("%1: unknown flag bits in %2").arg(pw).arg(info.flags));
            if (c->property(info.name))
                fail(QStringLiteral("%1: property \"%2\" declared twice").arg(pw, info.name));
            // The class-wide setting applies first and the property's own option may override it.
            // With "specified" false on the class and true in one property's options, only that
            // property gets the flag.
            info.hasSpecified = specifiedDefault;
            QJsonObject opts;
            if (p.size() == 4) {
                if (!p[3].isObject())
                    fail(pw + QStringLiteral(": options must be an object"));
                opts = p[3].toObject();
                if (opts.contains(QLatin1String("specified")))
                    info.hasSpecified = opts.value(QLatin1String("specified")).toBool();
            }
            // The item element name defaults to the XML name of the array's item type. A text in
            // the "item" option replaces it; null keeps registerUnit from registering any item
            // name for the property.
            if (info.type.kind == Kind::Array) {
                info.registersItemName = true;
                info.itemName = itemXmlName(static_cast<const ArrayType *>(info.type.info)->item);
                if (opts.contains(QLatin1String("item"))) {
                    const QJsonValue iv = opts.value(QLatin1String("item"));
                    if (iv.isNull())
                        info.registersItemName = false;
                    else if (iv.isString() && !iv.toString().isEmpty())
                        info.itemName = iv.toString();
                    else
                        fail(pw + QStringLiteral(": item must be a name or null"));
                }
            } else if (opts.contains(QLatin1String("item"))) {
                fail(pw + QStringLiteral(": only array properties name an item element"));
            }
            // File order is kept here; contract objects lay out their slots and free their
            // children by it.
            c->ownProperties.push_back(info);
        }
    }

    void parseInterface(const QJsonValue &v, const QString &where)
    {
        if (!v.isObject())
            fail(where + QStringLiteral(": must be an object"));
        const QJsonObject o = v.toObject();
        InterfaceDecl d;
        d.type = std::make_unique<InterfaceType>();
        d.type->name = text(o, "name", where);
        d.type->guid = text(o, "guid", where);
        d.type->unit = unit_->unit;
        // Only the braced form with upper-case hex digits passes; a GUID in lower case is refused.
        // Being static, the expression is compiled once.
        static const QRegularExpression guidRe(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        if (!guidRe.match(d.type->guid).hasMatch())
            fail(QStringLiteral("%1: malformed GUID \"%2\"").arg(where, d.type->guid));
        d.ns = ns(text(o, "namespace", where), where);
        d.encoding = text(o, "encoding", where);
        d.soapAction = ns(text(o, "soapAction", where), where);
        // The address is not part of the data file: the settings supply it by unit and interface
        // name, and a failed lookup rejects the whole unit.
        QString endpointError;
        if (!settings_.endpoint(unit_->unit, d.type->name, &d.address, &endpointError))
            fail(where + QStringLiteral(": ") + endpointError);
        const QString style = text(o, "style", where);
        if (style != QLatin1String("document") && style != QLatin1String("rpc"))
            fail(where + QStringLiteral(": style must be document or rpc"));
        d.document = style == QLatin1String("document");
        // Operations come before methodInfo, because explicit entries are checked against them.
        const QJsonArray ops = array(o, "operations", where);
        for (int i = 0; i < ops.size(); ++i)
            d.type->operations.push_back(parseOperation(ops[i], QStringLiteral("%1.operations[%2]").arg(where).arg(i)));
        // An absent key and an empty text both mean None: registerUnit then adds no method or
        // parameter entries for the interface.
        const QString mi = text(o, "methodInfo", where, false);
        if (mi.isEmpty()) {
            d.methodInfo = InterfaceDecl::MethodInfo::None;
        } else if (mi == QLatin1String("rules")) {
            d.methodInfo = InterfaceDecl::MethodInfo::Rules;
            d.resultNamespace = ns(text(o, "resultNamespace", where), where);
        } else if (mi == QLatin1String("explicit")) {
            d.methodInfo = InterfaceDecl::MethodInfo::Explicit;
            const QJsonArray entries = array(o, "entries", where);
            for (int i = 0; i < entries.size(); ++i) {
                const QString ew = QStringLiteral("%1.entries[%2]").arg(where).arg(i);
                // The first word and the length must agree: 4 fields for a method, 5 for a
                // parameter, flags last in both. ["param", "Get", "x", "", 0] is complete; without
                // "x" it has 4 fields and is refused.
                const QJsonArray e = entries[i].toArray();
                InterfaceDecl::Entry en;
                if (e.size() == 4 && e[0].toString() == QLatin1String("method") && e[3].isDouble()) {
                    en.method = true;
                    en.operation = e[1].toString();
                    en.attribute = e[2].toString();
                    en.flags = e[3].toInt();
                } else if (e.size() == 5 && e[0].toString() == QLatin1String("param") && e[4].isDouble()) {
                    en.operation = e[1].toString();
                    en.param = e[2].toString();
                    en.attribute = e[3].toString();
                    en.flags = e[4].toInt();
                } else {
                    fail(ew + QStringLiteral(": expected [\"method\", op, attribute, flags] or [\"param\", op, name, attribute, flags]"));
                }
                if (!d.type->operation(en.operation))
                    fail(QStringLiteral("%1: unknown operation \"%2\"").arg(ew, en.operation));
                if (en.flags & ~kKnownFlags)
                    fail(ew + QStringLiteral(": unknown flag bits"));
                d.explicitEntries.push_back(en);
            }
        } else {
            fail(where + QStringLiteral(": methodInfo must be rules or explicit"));
        }
        for (const auto &other : unit_->interfaces)
            if (other.type->name == d.type->name)
                fail(QStringLiteral("%1: interface %2 declared twice").arg(where, d.type->name));
        unit_->interfaces.push_back(std::move(d));
    }

    // A value that is not an object converts to an empty one and fails on the missing name.
    Operation parseOperation(const QJsonValue &v, const QString &where)
    {
        const QJsonObject o = v.toObject();
        Operation op;
        op.name = text(o, "name", where);
        for (const QJsonValue &pv : array(o, "params", where)) {
            const QJsonArray p = pv.toArray();
            if (p.size() < 2 || !p[0].isString() || !p[1].isString())
                fail(where + QStringLiteral(": a parameter is [name, type, modifiers...]"));
            Param param;
            param.name = p[0].toString();
            param.type = typeRef(p[1].toString(), where + QLatin1Char('.') + param.name);
            // Every field from the third on is a modifier. out and inout write the same mode, so
            // the later one wins; nillable is independent of them. A field that is not a text
            // reads as empty and is refused.
            for (int k = 2; k < p.size(); ++k) {
                const QString m = p[k].toString();
                if (m == QLatin1String("out")) param.mode = Param::Mode::Out;
                else if (m == QLatin1String("inout")) param.mode = Param::Mode::InOut;
                else if (m == QLatin1String("nillable")) param.nillable = true;
                else fail(QStringLiteral("%1.%2: unknown modifier \"%3\"").arg(where, param.name, m));
            }
            for (const auto &q : op.params)
                if (q.name == param.name)
                    fail(QStringLiteral("%1: parameter %2 listed twice").arg(where, param.name));
            op.params.push_back(param);
        }
        // The key must be present: an operation without a result states null, because Qt reports a
        // missing key as undefined, which is not null, and that fails.
        const QJsonValue r = o.value(QLatin1String("result"));
        if (r.isString())
            op.result = typeRef(r.toString(), where + QStringLiteral(".result"));
        else if (!r.isNull())
            fail(where + QStringLiteral(": result must be a type name or null"));
        // Takes precedence over the interface's result namespace when registerUnit applies the
        // rules.
        if (o.contains(QLatin1String("resultNamespace")))
            op.resultNamespace = ns(text(o, "resultNamespace", where), where);
        return op;
    }

    const NamespaceSettings &settings_;
    std::unique_ptr<UnitCatalogue> unit_;
    QHash<QString, const TypeInfo *> byName_;
};

QString nsAttribute(const QString &ns) { return QStringLiteral("[Namespace=\"%1\"]").arg(ns); }

}  // namespace

// The half-built unit belongs to the parser and is freed while the exception unwinds, so the
// caller gets either a complete unit or null. error may be null and is left alone on success.
std::unique_ptr<UnitCatalogue> parseUnit(const QByteArray &json, const NamespaceSettings &settings, QString *error)
{
    try {
        Parser p(settings);
        return p.run(json);
    } catch (const ParseError &e) {
        if (error)
            *error = e.message;
        return nullptr;
    }
}

// Both pointers must be valid. attribute is cleared on entry, but flags is written only for the
// kinds listed, so callers set it beforehand and use both only after true.
bool ruleParamEntry(const Param &param, QString *attribute, int *flags)
{
    attribute->clear();
    switch (param.type.kind) {
    case Kind::String:
    case Kind::Simple:
        *flags = efNillable;
        return true;
    // These kinds get an entry only when the parameter is marked nillable; flags is written either
    // way.
    case Kind::Boolean:
    case Kind::Decimal:
    case Kind::DateTime:
        *flags = efNillable;
        return param.nillable;
    case Kind::Class:
        *attribute = nsAttribute(param.type.info->ns);
        *flags = efNillable;
        return true;
    case Kind::Enum:
        *attribute = nsAttribute(param.type.info->ns);
        *flags = 0;
        return true;
    case Kind::Array: {
        const auto *a = static_cast<const ArrayType *>(param.type.info);
        // Tested before the general array case, because a byte array gets neither an ArrayItemName
        // nor the nillable flag.
        if (a->item.kind == Kind::Byte) {  // byte stream body
            *attribute = nsAttribute(a->ns);
            *flags = 0;
            return true;
        }
        // A built-in item has no TypeInfo, so its schema name is used. For namespace urn:x and
        // items named Row the attribute reads [Namespace="urn:x", ArrayItemName="Row"].
        const QString item = a->item.info ? a->item.info->xmlName : a->item.xsdName();
        *attribute = QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"%2\"]").arg(a->ns, item);
        *flags = efNillable;
        return true;
    }
    default:
        return false;
    }
}

void registerUnit(const UnitCatalogue &unit, InvokableRegistry &inv, RemotableRegistry &rem)
{
    for (const auto &d : unit.interfaces) {
        inv.RegisterInterface(d.type.get(), d.ns, d.encoding, QString(), QString());
        inv.RegisterDefaultSOAPAction(d.type.get(), d.soapAction);
        inv.RegisterServiceAddress(d.type.get(), d.address);
        if (d.document)
            inv.RegisterInvokeOptions(d.type.get(), InvokeOption::Document);
    }
    for (const auto &d : unit.interfaces) {
        if (d.methodInfo == InterfaceDecl::MethodInfo::Explicit) {
            // Explicit entries go in as the file lists them; no result entry is derived for them.
            for (const auto &e : d.explicitEntries) {
                if (e.method)
                    inv.RegisterMethodInfo(d.type.get(), e.operation, QString(), e.attribute, e.flags);
                else
                    inv.RegisterParamInfo(d.type.get(), e.operation, e.param, QString(), e.attribute, e.flags);
            }
            continue;
        }
        if (d.methodInfo != InterfaceDecl::MethodInfo::Rules)
            continue;
        for (const Operation &op : d.type->operations) {
            // The result is registered like a parameter: for GetItem, the method entry carries
            // [ReturnName="GetItemResult"] and a parameter entry of that name carries the
            // namespace. Both are made for each operation, also for one whose result is null.
            const QString ret = op.name + QStringLiteral("Result");
            inv.RegisterMethodInfo(d.type.get(), op.name, QString(),
                                   QStringLiteral("[ReturnName=\"%1\"]").arg(ret), efOptional | efNillable);
            for (const Param &p : op.params) {
                QString attr;
                int flags = 0;
                if (ruleParamEntry(p, &attr, &flags))
                    inv.RegisterParamInfo(d.type.get(), op.name, p.name, QString(), attr, flags);
            }
            // The operation's own namespace wins; the interface's resultNamespace, which the file
            // must state under the rules, is the fallback.
            const QString resultNs = op.resultNamespace.isEmpty() ? d.resultNamespace : op.resultNamespace;
            inv.RegisterParamInfo(d.type.get(), op.name, ret, QString(), nsAttribute(resultNs), efNillable);
        }
    }
    for (const auto &t : unit.types) {
        // The external name is filled only where it differs from the type name: a class Item with
        // "xml" set to "item" passes item, and without that key it passes an empty string.
        const QString external = t->xmlName == t->name ? QString() : t->xmlName;
        if (t->category == TypeInfo::Category::Class) {
            const auto *c = static_cast<const ClassType *>(t.get());
            rem.RegisterXSClass(c, c->ns, c->name, external);
            // Inherited properties are left out: they are registered with the base class, which
            // belongs to the same unit because references resolve within it.
            for (const auto &p : c->ownProperties)
                if (p.registersItemName)
                    rem.RegisterExternalPropName(c, p.name, QStringLiteral("[ArrayItemName=\"%1\"]").arg(p.itemName));
        } else {
            rem.RegisterXSInfo(t.get(), t->ns, t->name, external);
        }
    }
}

}  // namespace korva::services
