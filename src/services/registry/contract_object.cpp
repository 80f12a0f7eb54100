/*
 * Holds the data of one contract object in slots, one for each property of its class, and checks
 * writes against the property's type. The setters find the slot by name, refuse a wrong kind with
 * ContractError, store the value and mark the slot as specified; the getters read the same slot.
 * Nested objects are owned by their parent and leave it through takeChildren when it is destroyed.
 * The slots point into the class description, so the catalogue must stay loaded while objects
 * exist.
 */
#include "services/registry/contract_object.h"

namespace korva::services {

namespace {
// One observer for all objects, empty at first; setDestroyObserver replaces it, and passing an
// empty function turns it off.
std::function<void(const ContractObject &)> &destroyObserver()
{
    static std::function<void(const ContractObject &)> observer;
    return observer;
}

bool isScalarKind(Kind k)
{
    switch (k) {
    case Kind::Class:
    case Kind::Array:
    case Kind::Xml:
        return false;
    default:
        return true;
    }
}
}  // namespace

ContractValue::ContractValue() = default;
ContractValue::ContractValue(ContractValue &&) noexcept = default;
ContractValue &ContractValue::operator=(ContractValue &&) noexcept = default;
ContractValue::~ContractValue() = default;

ContractValue ContractValue::of(const QVariant &v)
{
    ContractValue c;
    c.scalar = v;
    return c;
}

ContractValue ContractValue::of(std::unique_ptr<ContractObject> o)
{
    ContractValue c;
    c.object = std::move(o);
    return c;
}

ContractValue ContractValue::of(std::vector<std::unique_ptr<ContractObject>> list)
{
    ContractValue c;
    c.objects = std::move(list);
    return c;
}

ContractValue ContractValue::ofItems(const QVariantList &items)
{
    ContractValue c;
    c.items = items;
    return c;
}

ContractObject::ContractObject(const ClassType *cls) : cls_(cls)
{
    if (!cls)
        throw ContractError(QStringLiteral("cannot create a contract object without a class"));
    // takeChildren counts back from the end of the slots class by class, so properties() has to
    // list base properties before those of derived classes.
    for (const PropertyInfo *p : cls->properties()) {
        slots_.emplace_back();
        slots_.back().info = p;
    }
}

// Freeing order: most derived class first; within a class, arrays of objects (each element in
// index order), then object fields, each in field order; then the base class. Every child's tree
// is freed before the next child, and an object's observer runs once its tree is gone. The walk
// keeps its own stack, so a chain of nested objects of any depth is freed without recursion.
ContractObject::~ContractObject()
{
    struct Frame {
        std::unique_ptr<ContractObject> object;  // empty for this object
        std::vector<std::unique_ptr<ContractObject>> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({nullptr, takeChildren(), 0});
    while (!stack.empty()) {
        // push_back below may move the frames, so top must not be used after it; the child is
        // moved out and next advanced first.
        Frame &top = stack.back();
        if (top.next < top.children.size()) {
            std::unique_ptr<ContractObject> child = std::move(top.children[top.next++]);
            if (child) {
                // Emptying the child before it is destroyed keeps its own destructor from
                // descending. With A holding B and B holding C, the stack grows to three frames
                // and the observer sees C, B, then A.
                auto grandChildren = child->takeChildren();
                stack.push_back({std::move(child), std::move(grandChildren), 0});
            }
            continue;
        }
        // The first frame stands for this object and holds null, so resetting it does nothing;
        // this object reports itself after the loop.
        std::unique_ptr<ContractObject> done = std::move(top.object);
        stack.pop_back();
        done.reset();  // holds no children any more: its destructor only reports itself
    }
    if (destroyObserver())
        destroyObserver()(*this);
}

// Moves the owned objects out; null entries may be among them, and the destructor skips those.
// With two properties in the base class and three in the derived one, the first round covers slots
// 2 to 4 and the second slots 0 and 1.
std::vector<std::unique_ptr<ContractObject>> ContractObject::takeChildren()
{
    std::vector<std::unique_ptr<ContractObject>> out;
    std::size_t end = slots_.size();
    for (const ClassType *c = cls_; c; c = c->base) {
        const std::size_t begin = end - c->ownProperties.size();
        for (std::size_t i = begin; i < end; ++i) {
            Slot &s = slots_[i];
            if (!s.info->isArrayOfObjects())
                continue;
            for (auto &element : s.value.objects)
                out.push_back(std::move(element));
            s.value.objects.clear();
        }
        // Xml slots only drop their share of the document here; it lives on while others hold it.
        for (std::size_t i = begin; i < end; ++i) {
            Slot &s = slots_[i];
            if (s.info->type.kind == Kind::Class)
                out.push_back(std::move(s.value.object));
            else if (s.info->type.kind == Kind::Xml)
                s.value.xml.reset();
        }
        end = begin;
    }
    return out;
}

void ContractObject::setDestroyObserver(std::function<void(const ContractObject &)> observer)
{
    destroyObserver() = std::move(observer);
}

ContractObject::Slot &ContractObject::slotFor(const QString &property, const char *accessor)
{
    for (auto &s : slots_)
        if (s.info->name == property)
            return s;
    throw ContractError(QStringLiteral("%1: class %2 has no property \"%3\"")
                            .arg(QString::fromLatin1(accessor), cls_->name, property));
}

const ContractObject::Slot &ContractObject::slotFor(const QString &property) const
{
    for (const auto &s : slots_)
        if (s.info->name == property)
            return s;
    throw ContractError(QStringLiteral("class %1 has no property \"%2\"").arg(cls_->name, property));
}

void ContractObject::set(const QString &property, const QVariant &value)
{
    Slot &s = slotFor(property, "set");
    const TypeRef &t = s.info->type;
    if (t.kind == Kind::Array) {
        const auto *arr = static_cast<const ArrayType *>(t.info);
        if (arr->item.kind == Kind::Class)
            throw ContractError(QStringLiteral("%1.%2 holds objects; use setObjects").arg(cls_->name, property));
        // A QByteArray for a Byte array is kept whole as the scalar and the item list is emptied,
        // so value() and not items() returns it.
        if (arr->item.kind == Kind::Byte && value.typeId() == QMetaType::QByteArray) {
            s.value.scalar = value;  // a byte stream
            s.value.items.clear();
            s.specified = true;
            return;
        }
        QVariantList list = value.toList();
        if (arr->item.kind == Kind::Enum) {
            const auto *en = static_cast<const EnumType *>(arr->item.info);
            for (QVariant &v : list) {
                // Enumerations are stored by ordinal. With members A and B, "B" becomes 1, while
                // "C" gives -1 and the number 2 is past the end, so both throw. The loop works on
                // a copy, and a bad element leaves the stored list as it was.
                const int ord = v.typeId() == QMetaType::QString ? int(en->members.indexOf(v.toString())) : v.toInt();
                if (ord < 0 || ord >= en->members.size())
                    throw ContractError(QStringLiteral("%1 has no member \"%2\"").arg(en->name, v.toString()));
                v = ord;
            }
        }
        s.value.items = list;
    } else if (t.kind == Kind::Enum) {
        const auto *en = static_cast<const EnumType *>(t.info);
        const int ord = value.typeId() == QMetaType::QString ? int(en->members.indexOf(value.toString()))
                                                           : value.toInt();
        if (ord < 0 || ord >= en->members.size())
            throw ContractError(QStringLiteral("%1 has no member \"%2\"").arg(en->name, value.toString()));
        s.value.scalar = ord;
    } else if (isScalarKind(t.kind)) {
        s.value.scalar = value;
    } else {
        throw ContractError(QStringLiteral("%1.%2 holds an object; use setObject").arg(cls_->name, property));
    }
    s.specified = true;
}

// Takes ownership even when it fails: the argument is passed by value, so a refused object is
// freed. Null is accepted, empties the field and still marks it as specified.
void ContractObject::setObject(const QString &property, std::unique_ptr<ContractObject> value)
{
    Slot &s = slotFor(property, "setObject");
    if (s.info->type.kind != Kind::Class)
        throw ContractError(QStringLiteral("%1.%2 does not hold an object").arg(cls_->name, property));
    const auto *expected = static_cast<const ClassType *>(s.info->type.info);
    if (value && !value->type()->inheritsFrom(expected))
        throw ContractError(QStringLiteral("%1.%2 expects %3, not %4")
                                .arg(cls_->name, property, expected->name, value->type()->name));
    s.value.object = std::move(value);  // a previous object is freed
    s.specified = true;
}

void ContractObject::setObjects(const QString &property, std::vector<std::unique_ptr<ContractObject>> value)
{
    Slot &s = slotFor(property, "setObjects");
    if (!s.info->isArrayOfObjects())
        throw ContractError(QStringLiteral("%1.%2 is not an array of objects").arg(cls_->name, property));
    const auto *item = static_cast<const ClassType *>(static_cast<const ArrayType *>(s.info->type.info)->item.info);
    // The whole list is checked before the old one is replaced, so a refused call changes nothing
    // in the slot. Null elements are let through.
    for (const auto &o : value)
        if (o && !o->type()->inheritsFrom(item))
            throw ContractError(QStringLiteral("%1.%2 holds %3, not %4").arg(cls_->name, property, item->name, o->type()->name));
    s.value.objects = std::move(value);
    s.specified = true;
}

void ContractObject::setXml(const QString &property, std::shared_ptr<const QByteArray> document)
{
    Slot &s = slotFor(property, "setXml");
    if (s.info->type.kind != Kind::Xml)
        throw ContractError(QStringLiteral("%1.%2 does not hold an XML document").arg(cls_->name, property));
    s.value.xml = std::move(document);
    s.specified = true;
}

QVariant ContractObject::value(const QString &property) const { return slotFor(property).value.scalar; }
// The pointer is borrowed and null while no object is set; a later setObject on the same property
// frees what it points to.
ContractObject *ContractObject::object(const QString &property) const { return slotFor(property).value.object.get(); }
const std::vector<std::unique_ptr<ContractObject>> &ContractObject::objects(const QString &property) const
{
    return slotFor(property).value.objects;
}
const QVariantList &ContractObject::items(const QString &property) const { return slotFor(property).value.items; }
std::shared_ptr<const QByteArray> ContractObject::xml(const QString &property) const { return slotFor(property).value.xml; }

QString ContractObject::enumName(const QString &property) const
{
    const Slot &s = slotFor(property);
    if (s.info->type.kind != Kind::Enum)
        throw ContractError(QStringLiteral("%1.%2 is not an enumeration").arg(cls_->name, property));
    const auto *en = static_cast<const EnumType *>(s.info->type.info);
    // An unset property reads as the first member, since an invalid variant converts to 0.
    return en->members.value(s.value.scalar.toInt());
}

bool ContractObject::isSpecified(const QString &property) const { return slotFor(property).specified; }

bool ContractObject::isStored(const QString &property) const
{
    const Slot &s = slotFor(property);
    // Without a specified flag the property counts as stored even if it was never set; with one,
    // the slot's own mark decides.
    return s.info->hasSpecified ? s.specified : true;
}

const ContractValue &ContractObject::slot(const QString &property) const { return slotFor(property).value; }

std::unique_ptr<ContractObject> createObject(const ClassType *cls)
{
    return std::make_unique<ContractObject>(cls);
}

}  // namespace korva::services
