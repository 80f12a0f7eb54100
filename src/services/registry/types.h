#pragma once
// Declarations of contract types and service interfaces, as a contract unit declares them.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace korva::services {

// Value kinds a contract property, parameter or result can have.
enum class Kind {
    String, Int, Long, Short, Byte, Double, Boolean, Decimal, DateTime, Variant,
    Xml,     // element reference to an XML document
    Class,   // contract object
    Array,   // array type (of objects, enumeration values or simple values)
    Enum,    // enumeration
    Simple   // named simple type registered on its own (a text type)
};

// Element serialization flags.
enum ElementFlag : int {
    efOptional = 1,
    efUnbounded = 2,
    efNillable = 4,
    efUnqualified = 8,
    efReference = 128,
};

struct TypeInfo;

struct TypeRef {
    Kind kind = Kind::String;
    const TypeInfo *info = nullptr;  // set for Class, Array, Enum and Simple

    bool isNamed() const { return info != nullptr; }
    QString name() const;      // class/type name, or the built-in name ("int", "string", ...)
    QString xsdName() const;   // XML schema name of a built-in kind
};

struct TypeInfo {
    enum class Category { Class, Array, Enum, Simple };
    TypeInfo(Category c) : category(c) {}
    virtual ~TypeInfo() = default;

    Category category;
    QString name;     // internal name (class name with its digits)
    QString xmlName;  // XML name
    QString ns;       // namespace URI, expanded
    QString unit;     // declaring contract unit
};

struct PropertyInfo {
    QString name;
    TypeRef type;
    int flags = 0;
    bool hasSpecified = true;  // has a P_Specified flag set by its write accessor
    bool registersItemName = false;
    QString itemName;          // array item element name registered for this property

    bool isArrayOfObjects() const;
    bool isObject() const { return type.kind == Kind::Class; }
};

struct ClassType : TypeInfo {
    ClassType() : TypeInfo(Category::Class) {}
    const ClassType *base = nullptr;
    std::vector<PropertyInfo> ownProperties;
    bool elementClass = false;       // derives from its type class and adds nothing
    bool releasesReference = false;  // holds an XML document by reference

    // All properties, base class first.
    std::vector<const PropertyInfo *> properties() const;
    const PropertyInfo *property(const QString &name) const;
    const ClassType *declaringClass(const QString &property) const;
    bool inheritsFrom(const ClassType *other) const;
};

struct ArrayType : TypeInfo {
    ArrayType() : TypeInfo(Category::Array) {}
    TypeRef item;
};

struct EnumType : TypeInfo {
    EnumType() : TypeInfo(Category::Enum) {}
    QStringList members;
};

struct SimpleType : TypeInfo {
    SimpleType() : TypeInfo(Category::Simple) {}
    Kind base = Kind::String;
};

struct Param {
    enum class Mode { In, Out, InOut };
    QString name;
    TypeRef type;
    Mode mode = Mode::In;
    bool nillable = false;
};

struct Operation {
    QString name;
    std::vector<Param> params;
    std::optional<TypeRef> result;
    QString resultNamespace;  // namespace of the return element where it differs
};

// A service interface declaration: name, GUID, ordered operations. It derives from IInvokable.
struct InterfaceType {
    QString name;
    QString guid;
    QString unit;
    std::vector<Operation> operations;

    const Operation *operation(const QString &name) const;
    QString qualifiedName() const { return unit + QLatin1Char('.') + name; }
};

// Built-in kind from its catalogue name ("int", "string", "boolean", ...); false if not built-in.
bool builtinKind(const QString &name, Kind *kind);
QString kindName(Kind kind);

}  // namespace korva::services
