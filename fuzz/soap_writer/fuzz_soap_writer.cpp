// libFuzzer target: the SOAP writer on arbitrary contract objects. The input picks an interface and
// an operation and fills every argument: objects of the declared classes with any of their
// elements set, texts of any characters (control characters, lone surrogates), numbers of any
// size, dates, enumeration ordinals in and out of range, byte streams, arrays with empty slots,
// nested objects, referenced XML documents. The invariant: the writer either refuses with a
// ContractError that says what is wrong, or writes a request that is well-formed and valid
// against the schema of the interface's own WSDL.

#include "services/catalogue/loader.h"
#include "services/registry/contract_object.h"
#include "services/registry/message_validator.h"
#include "services/registry/soap_serializer.h"

#include <QDateTime>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace korva::services;

namespace {

constexpr int kMaxDepth = 40;   // nesting the validator's parser reads (its own limit is 256)
// The count runs across all arguments of one input, since a single Builder makes them all, so wide
// trees are bounded as well as deep ones.
constexpr int kMaxObjects = 400;

// Turns the input bytes into argument values by following the declared types. Each choice is drawn
// from the same provider, so the order of the calls is part of how an input is read: adding,
// removing or moving a draw gives saved inputs another meaning.
class Builder
{
public:
    explicit Builder(FuzzedDataProvider &in) : in_(in) {}

    ContractValue value(const TypeRef &t, int depth)
    {
        switch (t.kind) {
        case Kind::Class:
            return ContractValue::of(object(static_cast<const ClassType *>(t.info), depth));
        case Kind::Array:
            return array(static_cast<const ArrayType *>(t.info), depth);
        // Without the draw, v.xml stays null and the argument stands for an absent document.
        case Kind::Xml: {
            ContractValue v;
            if (in_.ConsumeBool())
                v.xml = std::make_shared<const QByteArray>(bytes());
            return v;
        }
        default:
            return ContractValue::of(scalar(t));
        }
    }

private:
    // Null means an absent object, and the caller keeps it as such. An argument starts at depth 0
    // and each nested property adds 1, so with kMaxDepth at 40 the deepest object built is at
    // depth 40, the 41st level. The size test also ends the recursion once the input is used up.
    std::unique_ptr<ContractObject> object(const ClassType *c, int depth)
    {
        if (depth > kMaxDepth || objects_ >= kMaxObjects || in_.remaining_bytes() == 0 || !in_.ConsumeBool())
            return nullptr;
        // Counted before the properties are filled, so the nested objects made below already see
        // this one in the total.
        ++objects_;
        auto o = createObject(c);
        for (const PropertyInfo *p : c->properties()) {
            if (in_.remaining_bytes() == 0 || !in_.ConsumeBool())
                continue;
            // The try block is inside the loop so that one refused value costs only its own
            // property and the rest are still filled.
            try {
                setProperty(*o, p, depth);
            } catch (const ContractError &) {
                // a write accessor refused the value (an enumeration ordinal out of range)
            }
        }
        return o;
    }

    void setProperty(ContractObject &o, const PropertyInfo *p, int depth)
    {
        {
            switch (p->type.kind) {
            case Kind::Class:
                o.setObject(p->name, object(static_cast<const ClassType *>(p->type.info), depth + 1));
                break;
            case Kind::Array: {
                const auto *a = static_cast<const ArrayType *>(p->type.info);
                // Arrays of objects are handed over as owned pointers through setObjects(); the
                // other arrays travel as a QVariant.
                if (a->item.kind == Kind::Class) {
                    o.setObjects(p->name, objects(static_cast<const ClassType *>(a->item.info), depth + 1));
                } else {
                    ContractValue v = array(a, depth + 1);
                    // array() gives a byte array either as one block in scalar or as a list in
                    // items; a valid scalar tells which form was drawn.
                    o.set(p->name, v.scalar.isValid() ? v.scalar : QVariant(v.items));
                }
                break;
            }
            case Kind::Xml:
                o.setXml(p->name, in_.ConsumeBool() ? std::make_shared<const QByteArray>(bytes()) : nullptr);
                break;
            case Kind::Enum:
                // The narrow range makes valid ordinals frequent while still giving -1 and values
                // past the end of short enumerations.
                o.set(p->name, QVariant(in_.ConsumeIntegralInRange<int>(-1, 60)));
                break;
            default:
                o.set(p->name, scalar(p->type));
                break;
            }
        }
    }

    std::vector<std::unique_ptr<ContractObject>> objects(const ClassType *item, int depth)
    {
        std::vector<std::unique_ptr<ContractObject>> list;
        const int n = in_.ConsumeIntegralInRange<int>(0, 3);
        for (int i = 0; i < n; ++i)
            list.push_back(object(item, depth));  // a refused object leaves an empty slot
        return list;
    }

    ContractValue array(const ArrayType *a, int depth)
    {
        if (a->item.kind == Kind::Class)
            return ContractValue::of(objects(static_cast<const ClassType *>(a->item.info), depth));
        // An array of bytes is tried both as one QByteArray and, failing the draw, as a list of
        // separate numbers.
        if (a->item.kind == Kind::Byte && in_.ConsumeBool())
            return ContractValue::of(QVariant(bytes()));
        QVariantList items;
        const int n = in_.ConsumeIntegralInRange<int>(0, 4);
        // Enumeration items get an ordinal directly; the others go through scalar() and may
        // therefore be absent or a text.
        for (int i = 0; i < n; ++i)
            items << (a->item.kind == Kind::Enum ? QVariant(in_.ConsumeIntegralInRange<int>(-1, 60)) : scalar(a->item));
        return ContractValue::ofItems(items);
    }

    QByteArray bytes()
    {
        const std::string s = in_.ConsumeRandomLengthString(2048);
        return QByteArray(s.data(), qsizetype(s.size()));
    }

    QString text()
    {
        switch (in_.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:  // UTF-8, as a caller would pass it
            return QString::fromUtf8(bytes());
        case 1: {  // raw UTF-16 code units: lone surrogates, noncharacters
            const std::string s = in_.ConsumeRandomLengthString(512);
            // Two bytes make one code unit and an odd last byte is dropped: 5 bytes give 2 units.
            return QString(reinterpret_cast<const QChar *>(s.data()), qsizetype(s.size() / 2));
        }
        default:
            return QString::fromLatin1(bytes());
        }
    }

    // A simple type is reduced to its base kind first. Of the four forms, 0 gives an invalid
    // QVariant, 1 a text whatever the kind, and 2 and 3 a value of the kind itself.
    QVariant scalar(const TypeRef &t)
    {
        const Kind k = t.kind == Kind::Simple ? static_cast<const SimpleType *>(t.info)->base : t.kind;
        const int form = in_.ConsumeIntegralInRange<int>(0, 3);
        if (form == 0)
            return QVariant();  // absent
        if (form == 1)
            return text();      // a text where a value of the kind is expected
        switch (k) {
        case Kind::Int:
        case Kind::Long:
        case Kind::Short:
        case Kind::Byte:
            // All integer kinds draw 64 bits, so a Short or a Byte also meets numbers far too
            // large for it.
            return QVariant(qlonglong(in_.ConsumeIntegral<int64_t>()));
        case Kind::Boolean:
            return QVariant(in_.ConsumeBool());
        case Kind::Double:
        case Kind::Decimal:
            // This draw covers the finite range of double only; it yields no NaN or infinity.
            return QVariant(in_.ConsumeFloatingPoint<double>());
        case Kind::DateTime:
            return in_.ConsumeBool()
                       ? QVariant(QDateTime::fromMSecsSinceEpoch(in_.ConsumeIntegral<int64_t>(), Qt::UTC))
                       : QVariant(QDate::fromJulianDay(in_.ConsumeIntegral<int32_t>()));
        case Kind::Enum:
            return QVariant(in_.ConsumeIntegral<int>());
        default:
            return text();
        }
    }

    // Held by reference: the provider must outlive the Builder, and the entry point goes on
    // drawing from it after the values are built.
    FuzzedDataProvider &in_;
    int objects_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The provider takes numbers from the end of the data and strings from the front; once empty,
    // it returns the lowest value of a range.
    FuzzedDataProvider in(data, size);
    static const std::vector<const InterfaceEntry *> entries = InvRegistry().entries();
    if (entries.empty() || !loadErrors().isEmpty()) {
        std::fprintf(stderr, "the contracts did not load\n");
        std::abort();
    }
    // The check above guarantees at least one entry, so size() - 1 cannot wrap round.
    const InterfaceEntry *e = entries[in.ConsumeIntegralInRange<std::size_t>(0, entries.size() - 1)];
    const Operation &op = e->type->operations[in.ConsumeIntegralInRange<std::size_t>(0, e->type->operations.size() - 1)];

    Builder build(in);
    std::vector<ContractValue> values;
    values.reserve(op.params.size());
    for (const Param &p : op.params)
        values.push_back(build.value(p.type, 0));
    // These pointers refer into values, so they are taken only after that vector has stopped
    // growing, and it must live until the request is written.
    std::vector<const ContractValue *> args;
    // One draw in 16 passes a null argument. An exhausted input draws 0, so an empty one passes
    // null for every argument.
    for (const ContractValue &v : values)
        args.push_back(in.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : &v);

    QByteArray xml;
    try {
        xml = SoapSerializer().request(e->type, op.name, args);
    } catch (const ContractError &error) {
        const QString message = QString::fromUtf8(error.what());
        // A refusal must begin with the interface and operation, as in "Name.Operation: "; any
        // other text counts as a broken invariant.
        if (!message.startsWith(e->type->name + QLatin1Char('.') + op.name + QStringLiteral(": "))) {
            std::fprintf(stderr, "a refusal that does not name the operation: %s\n", error.what());
            std::abort();
        }
        return 0;
    }
    // Kept between runs, so each interface's validator is built once, on first use. A new key
    // starts as a null pointer, which the test below fills.
    static std::map<const InterfaceEntry *, std::unique_ptr<MessageValidator>> validators;
    auto &validator = validators[e];
    if (!validator)
        validator = std::make_unique<MessageValidator>(*e);
    const QStringList errors = validator->validateRequest(xml);
    if (!errors.isEmpty()) {
        std::fprintf(stderr, "%s.%s: the request is not valid:\n  %s\n--- request ---\n%s\n", qPrintable(e->type->qualifiedName()),
                     qPrintable(op.name), qPrintable(errors.join(QStringLiteral("\n  "))), xml.constData());
        // Aborting makes libFuzzer save the input; the errors and the whole request are printed
        // first.
        std::abort();
    }
    return 0;
}
