#pragma once
// Generic contract object: an instance of a registered contract class. Properties are kept in
// element order; write accessors store the value and set the property's specified flag; the
// object owns the objects held in its object and array-of-objects properties.

#include "common/error.h"
#include "services/registry/types.h"

#include <QByteArray>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace korva::services {

class ContractError : public korva::Error
{
public:
    explicit ContractError(const QString &message) : korva::Error(message) {}
};

class ContractObject;

// One property value (or one operation argument).
struct ContractValue {
    QVariant scalar;                                      // text, numbers, bool, decimal (text), dateTime, variant, enum ordinal,
                                                          // or the bytes of a byte stream (QByteArray)
    std::unique_ptr<ContractObject> object;               // object-valued
    std::vector<std::unique_ptr<ContractObject>> objects; // array of objects (slots may be empty)
    QVariantList items;                                   // array of simple or enumeration values (a byte stream may
                                                          // also come as a list of byte values)
    std::shared_ptr<const QByteArray> xml;                // referenced XML document

    ContractValue();
    ContractValue(ContractValue &&) noexcept;
    ContractValue &operator=(ContractValue &&) noexcept;
    ~ContractValue();

    static ContractValue of(const QVariant &v);
    static ContractValue of(std::unique_ptr<ContractObject> o);
    static ContractValue of(std::vector<std::unique_ptr<ContractObject>> list);
    static ContractValue ofItems(const QVariantList &items);
};

class ContractObject
{
public:
    explicit ContractObject(const ClassType *cls);
    ContractObject(const ContractObject &) = delete;
    ContractObject &operator=(const ContractObject &) = delete;
    ~ContractObject();

    const ClassType *type() const { return cls_; }

    // Write accessors: store the value and set the specified flag. Objects are taken over.
    void set(const QString &property, const QVariant &value);               // scalars, enums (name or ordinal), simple/enum arrays (QVariantList)
    void setObject(const QString &property, std::unique_ptr<ContractObject> value);
    void setObjects(const QString &property, std::vector<std::unique_ptr<ContractObject>> value);
    void setXml(const QString &property, std::shared_ptr<const QByteArray> document);

    QVariant value(const QString &property) const;
    ContractObject *object(const QString &property) const;
    const std::vector<std::unique_ptr<ContractObject>> &objects(const QString &property) const;
    const QVariantList &items(const QString &property) const;
    std::shared_ptr<const QByteArray> xml(const QString &property) const;
    // Enumeration member name of an enumeration property.
    QString enumName(const QString &property) const;

    bool isSpecified(const QString &property) const;
    // Stored-test: the specified flag where the element has one, else always true.
    bool isStored(const QString &property) const;

    const ContractValue &slot(const QString &property) const;

    // The same by position in the element order (base class first), for walking every element.
    std::size_t propertyCount() const { return slots_.size(); }
    const PropertyInfo *propertyAt(std::size_t i) const { return slots_[i].info; }
    const ContractValue &slotAt(std::size_t i) const { return slots_[i].value; }
    bool isStoredAt(std::size_t i) const { return slots_[i].info->hasSpecified ? slots_[i].specified : true; }

    // Called when an object has finished freeing its tree (tests observe the order).
    static void setDestroyObserver(std::function<void(const ContractObject &)> observer);

private:
    struct Slot {
        const PropertyInfo *info = nullptr;
        ContractValue value;
        bool specified = false;
    };
    Slot &slotFor(const QString &property, const char *accessor);
    // Moves the owned objects out, in the order they are freed.
    std::vector<std::unique_ptr<ContractObject>> takeChildren();
    const Slot &slotFor(const QString &property) const;

    const ClassType *cls_;
    std::vector<Slot> slots_;  // all properties, base class first
};

std::unique_ptr<ContractObject> createObject(const ClassType *cls);

}  // namespace korva::services
