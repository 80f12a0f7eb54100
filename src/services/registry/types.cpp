/*
 * Answers questions about contract types by linear searches. One table turns built-in kinds into
 * catalogue names and back, while schema names come from a separate switch because some of them
 * differ. Class queries climb the chain of base pointers from the derived class upwards, so that
 * chain must end in null. Pointers handed out refer to elements inside the types' own vectors and
 * may dangle once such a vector grows or its type is destroyed.
 */
#include "services/registry/types.h"

namespace korva::services {

namespace {
struct Builtin {
    const char *name;
    Kind kind;
};
const Builtin kBuiltins[] = {
    {"string", Kind::String},   {"int", Kind::Int},          {"long", Kind::Long},
    {"short", Kind::Short},     {"byte", Kind::Byte},        {"double", Kind::Double},
    {"boolean", Kind::Boolean}, {"decimal", Kind::Decimal},  {"dateTime", Kind::DateTime},
    {"variant", Kind::Variant}, {"xml", Kind::Xml},
};
}  // namespace

// Leaves *kind untouched when the name is unknown. The match is case-sensitive: "dateTime" is
// found, "datetime" is not.
bool builtinKind(const QString &name, Kind *kind)
{
    for (const auto &b : kBuiltins) {
        if (name == QLatin1String(b.name)) {
            *kind = b.kind;
            return true;
        }
    }
    return false;
}

QString kindName(Kind kind)
{
    for (const auto &b : kBuiltins)
        if (b.kind == kind)
            return QString::fromLatin1(b.name);
    return QString();
}

QString TypeRef::name() const
{
    return info ? info->name : kindName(kind);
}

QString TypeRef::xsdName() const
{
    switch (kind) {
    case Kind::String: return QStringLiteral("string");
    case Kind::Int: return QStringLiteral("int");
    case Kind::Long: return QStringLiteral("long");
    case Kind::Short: return QStringLiteral("short");
    // xs:byte is signed, -128 to 127, so a byte of 0 to 255 needs unsignedByte.
    case Kind::Byte: return QStringLiteral("unsignedByte");
    case Kind::Double: return QStringLiteral("double");
    case Kind::Boolean: return QStringLiteral("boolean");
    case Kind::Decimal: return QStringLiteral("decimal");
    case Kind::DateTime: return QStringLiteral("dateTime");
    case Kind::Variant: return QStringLiteral("anyType");
    case Kind::Xml: return QStringLiteral("anyType");
    default: return info ? info->xmlName : QString();
    }
}

bool PropertyInfo::isArrayOfObjects() const
{
    if (type.kind != Kind::Array || !type.info)
        return false;
    // The cast relies on kind Array going together with an ArrayType in info.
    return static_cast<const ArrayType *>(type.info)->item.kind == Kind::Class;
}

// Recursion puts the base first: a base with A and B under a class with C gives A, B, C. A
// redeclared name is listed twice, whereas property() finds the most derived one.
std::vector<const PropertyInfo *> ClassType::properties() const
{
    std::vector<const PropertyInfo *> out;
    if (base)
        out = base->properties();
    for (const auto &p : ownProperties)
        out.push_back(&p);
    return out;
}

const PropertyInfo *ClassType::property(const QString &propertyName) const
{
    for (const ClassType *c = this; c; c = c->base)
        for (const auto &p : c->ownProperties)
            if (p.name == propertyName)
                return &p;
    return nullptr;
}

const ClassType *ClassType::declaringClass(const QString &property) const
{
    for (const ClassType *c = this; c; c = c->base)
        for (const auto &p : c->ownProperties)
            if (p.name == property)
                return c;
    return nullptr;
}

// A class counts as inheriting from itself, and a null argument gives false.
bool ClassType::inheritsFrom(const ClassType *other) const
{
    for (const ClassType *c = this; c; c = c->base)
        if (c == other)
            return true;
    return false;
}

const Operation *InterfaceType::operation(const QString &operationName) const
{
    for (const auto &op : operations)
        if (op.name == operationName)
            return &op;
    return nullptr;
}

}  // namespace korva::services
