/*
 * Turns an operation call, or one contract object, into XML bytes. SoapSerializer looks up the
 * operation and its registered settings, then drives a Writer that holds the libxml2 document, the
 * name and default namespace of the open elements, and a stack of pending objects and object
 * arrays. writeValue writes scalars, enumerations and referenced documents at once but only queues
 * what lies inside objects and object arrays, so run() must follow before the enclosing element is
 * ended. A rejected value throws ContractError, so finish() is not reached and no partial message
 * is returned.
 */
#include "services/registry/soap_serializer.h"

#include "services/registry/xml_values.h"

#include <libxml/xmlwriter.h>

namespace korva::services {

namespace {

const char kSoapEnv[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kSoapEnc[] = "http://schemas.xmlsoap.org/soap/encoding/";
const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
const char kXsd[] = "http://www.w3.org/2001/XMLSchema";

// The pointer is borrowed from the byte array. With a temporary such as name.toUtf8() it lasts
// only to the end of the full expression, so pass it straight to a call and never store it.
const xmlChar *X(const QByteArray &b) { return reinterpret_cast<const xmlChar *>(b.constData()); }
const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

// Writes elements through libxml2's text writer. Objects and arrays of objects are not written
// by recursion: they go on a work stack that run() empties, so nesting of any depth is written
// with constant use of the call stack. Every value is checked before it is written; a value that
// XML or its schema type cannot carry ends the message with a ContractError naming the field.
class Writer
{
public:
    Writer(const RemotableRegistry &rem, const QString &encoding) : rem_(rem)
    {
        buf_ = xmlBufferCreate();
        w_ = xmlNewTextWriterMemory(buf_, 0);
        if (!w_)
            throw ContractError(QStringLiteral("cannot create an XML writer"));
        // An empty encoding name means UTF-8. This sets only the output encoding: names and text
        // are still handed to libxml2 as UTF-8, and the writer converts them.
        const QByteArray enc = encoding.isEmpty() ? QByteArray("UTF-8") : encoding.toLatin1();
        if (xmlTextWriterStartDocument(w_, nullptr, enc.constData(), nullptr) < 0)
            throw ContractError(QStringLiteral("the encoding \"%1\" cannot be written").arg(encoding));
        // Seeds the namespace stack with "no namespace", so ns_.back() is valid before the first
        // element and a first element without a namespace gets no xmlns attribute.
        ns_.push_back(QString());
    }
    ~Writer()
    {
        // The writer goes before the buffer because freeing it flushes pending output into that
        // buffer. w_ is null here when finish() has already freed it.
        if (w_)
            xmlFreeTextWriter(w_);
        xmlBufferFree(buf_);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Ends the document and returns a copy of its bytes. Freeing the writer flushes what it still
    // holds, so the buffer is read only afterwards. The Writer cannot write anything more after
    // this call.
    QByteArray finish()
    {
        xmlTextWriterEndDocument(w_);
        xmlFreeTextWriter(w_);
        w_ = nullptr;
        return QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buf_)), xmlBufferLength(buf_));
    }

    xmlTextWriterPtr raw() { return w_; }
    bool rpc = false;
    std::size_t pathStart = 0;  // elements above the message's own (envelope, body) are left out of paths

    // Opens an element with an explicit prefix. The prefix leaves the default namespace alone, so
    // the parent's entry is pushed again and children compare against the right one. A null uri
    // writes no declaration and relies on an enclosing element having bound the prefix.
    void startPrefixed(const char *prefix, const QString &name, const char *uri)
    {
        xmlTextWriterStartElementNS(w_, X(prefix), X(name.toUtf8()), uri ? X(uri) : nullptr);
        ns_.push_back(ns_.back());
        names_.push_back(name);
    }
    void start(const QString &name, const QString &ns)
    {
        xmlTextWriterStartElement(w_, X(name.toUtf8()));
        // Declares xmlns only where the namespace changes. Under a parent in "urn:a", a child in
        // "urn:a" gets no attribute, while an unqualified child gets xmlns="", without which it
        // would inherit "urn:a".
        if (ns != ns_.back())
            xmlTextWriterWriteAttribute(w_, X("xmlns"), X(ns.toUtf8()));
        ns_.push_back(ns);
        names_.push_back(name);
    }
    void end()
    {
        // Both stacks must shrink together with the libxml2 element, or later namespace
        // comparisons and error paths would refer to the wrong parent.
        xmlTextWriterEndElement(w_);
        ns_.pop_back();
        names_.pop_back();
    }
    void nil(const QString &name, const QString &ns)
    {
        start(name, ns);
        // The null URI means the xsi prefix is not declared here; request() and element() bind it
        // on the outermost element.
        xmlTextWriterWriteAttributeNS(w_, X("xsi"), X("nil"), nullptr, X("true"));
        end();
    }
    void textElement(const QString &name, const QString &ns, const QString &text, const QString &xsiType = QString())
    {
        start(name, ns);
        // Checked after start() so that the error path includes this element. The half-written
        // element does not matter, since the exception abandons the whole message.
        const QString bad = forbiddenXmlCharacter(text);
        if (!bad.isEmpty())
            fail(QStringLiteral("the text holds %1, a character XML does not allow").arg(bad));
        if (!xsiType.isEmpty())
            xmlTextWriterWriteAttributeNS(w_, X("xsi"), X("type"), nullptr, X(xsiType.toUtf8()));
        xmlTextWriterWriteString(w_, X(text.toUtf8()));
        end();
    }

    // The field being written, for messages: a property of a class, or an operation parameter.
    void field(const ClassType *owner, const QString *name)
    {
        // Only the pointers are kept, so the name must outlive the writing of the value. A null
        // owner marks an operation parameter and selects the "parameter X" wording in fail().
        fieldClass_ = owner;
        fieldName_ = name;
    }

    [[noreturn]] void fail(const QString &problem) const
    {
        // Joins the open element names from pathStart on. With pathStart 2, the stack Envelope,
        // Body, Save, order gives "Save/order".
        QStringList path;
        for (std::size_t i = pathStart; i < names_.size(); ++i)
            path << names_[i];
        const QString what = fieldClass_ ? QStringLiteral("%1.%2").arg(fieldClass_->name, fieldName_ ? *fieldName_ : QString())
                                         : QStringLiteral("parameter %1").arg(fieldName_ ? *fieldName_ : QString());
        throw ContractError(QStringLiteral("%1 (element %2): %3").arg(what, path.join(QLatin1Char('/')), problem));
    }

    QString nsOf(const TypeInfo *t) const
    {
        // RPC style leaves parameters and everything nested in them without a namespace. Otherwise
        // the type's first registration decides, and the type's own namespace serves when it has
        // none.
        if (rpc || !t)
            return QString();
        const XSEntry *e = rem_.entryFor(t);
        return e ? e->ns : t->ns;
    }
    QString xmlNameOf(const TypeInfo *t) const
    {
        const XSEntry *e = rem_.entryFor(t);
        return e ? e->xmlName() : t->xmlName;
    }
    QString itemNameOf(const ArrayType *a) const
    {
        // Items with type information use their XML name; built-in kinds use the schema type name.
        if (a->item.info)
            return xmlNameOf(a->item.info);
        switch (a->item.kind) {
        case Kind::Variant: return QStringLiteral("anyType");
        case Kind::Byte: return QStringLiteral("unsignedByte");
        default: return a->item.xsdName();
        }
    }

    // Writes the elements of one object (and everything below it) without an element of its own.
    void objectContent(const ContractObject &o)
    {
        push(&o, false);
        run();
    }

    // Writes one value under the given element name, choosing the form by kind. An absent value
    // becomes xsi:nil when efNillable is set; without it, an absent object or XML document leaves
    // no element at all. `typed` adds an xsi:type attribute, and only to the simple values handled
    // at the end.
    void writeValue(const QString &name, const QString &ns, const TypeRef &type, const ContractValue &v, int flags,
                    const QString &itemName, bool typed)
    {
        const bool nillable = flags & efNillable;
        switch (type.kind) {
        case Kind::Class:
            if (!v.object) {
                if (nillable)
                    nil(name, ns);
                return;
            }
            // The element is opened now and closed by the queued frame, whose `closes` flag makes
            // step() call end() once the object's content is written.
            start(name, ns);
            checkClass(*v.object, static_cast<const ClassType *>(type.info));
            push(v.object.get(), true);
            return;
        case Kind::Array:
            writeArray(name, ns, static_cast<const ArrayType *>(type.info), v, flags, itemName);
            return;
        case Kind::Xml:
            if (!v.xml) {
                if (nillable)
                    nil(name, ns);
                return;
            }
            writeReference(name, ns, *v.xml, flags & efReference);
            return;
        case Kind::Enum: {
            const auto *en = static_cast<const EnumType *>(type.info);
            // Without efNillable an unset enumeration goes on to member(), which treats it as
            // ordinal 0 and so writes the first member.
            if (!v.scalar.isValid() && nillable) {
                nil(name, ns);
                return;
            }
            textElement(name, ns, member(en, v.scalar, name, ns));
            return;
        }
        default:
            break;
        }
        // A simple type is written by the rules of its base kind, and xsi:type names that base
        // too.
        const Kind k = type.kind == Kind::Simple ? static_cast<const SimpleType *>(type.info)->base : type.kind;
        const QVariant &s = v.scalar;
        // A null QString inside a valid QVariant counts as absent, but an empty, non-null string
        // does not and still produces an element.
        const bool absent = !s.isValid() || s.isNull() || (s.typeId() == QMetaType::QString && s.toString().isNull());
        if (absent && nillable) {
            nil(name, ns);
            return;
        }
        textElement(name, ns, lexical(k, s, name, ns), typed ? QStringLiteral("xsd:") + TypeRef{k, nullptr}.xsdName() : QString());
    }

    // Empties the work stack: writes every object queued by writeValue and what lies below it.
    void run()
    {
        while (!stack_.empty())
            step();
    }

private:
    struct Frame {
        const ContractObject *object = nullptr;               // writing this object's elements
        std::vector<const ClassType *> owners;                // declaring class of each element
        const std::vector<std::unique_ptr<ContractObject>> *items = nullptr;  // or these array items
        const ClassType *itemClass = nullptr;
        QString itemName, itemNs;
        std::size_t next = 0;
        bool closes = false;  // ends an element when done
    };

    // Queues an object and works out which class declares each of its properties. The chain is
    // walked from the root class down, matching an index order with inherited properties first.
    // For a base with two properties and a derived class with one, owners is base, base, derived,
    // so each element can take the namespace of its declaring class.
    void push(const ContractObject *o, bool closes)
    {
        Frame f;
        f.object = o;
        std::vector<const ClassType *> chain;  // most derived first
        for (const ClassType *c = o->type(); c; c = c->base)
            chain.push_back(c);
        f.owners.reserve(o->propertyCount());
        for (auto c = chain.rbegin(); c != chain.rend(); ++c)
            f.owners.insert(f.owners.end(), (*c)->ownProperties.size(), *c);
        f.closes = closes;
        stack_.push_back(std::move(f));
    }

    // Does one unit of work on the top frame: writes one property, writes or opens one array item,
    // or retires the frame. Anything queued lands on top and is finished first, which keeps the
    // output in document order.
    void step()
    {
        {
            Frame &f = stack_.back();
            if (f.object && f.next < f.owners.size()) {
                const ContractObject &o = *f.object;
                // The index advances before anything is written, because writeValue may push a
                // frame and reallocate stack_, which leaves f dangling.
                const std::size_t i = f.next++;
                const PropertyInfo *p = o.propertyAt(i);
                if (!o.isStoredAt(i))
                    return;
                const ClassType *decl = f.owners[i];
                const QString ns = (p->flags & efUnqualified) ? QString() : nsOf(decl);
                QString item;
                if (p->type.kind == Kind::Array) {
                    // The lookup starts at the object's actual class, so a derived class can
                    // rename the items of an inherited array. Without an ArrayItemName the item
                    // type supplies the name.
                    item = attributeValue(rem_.propertyAttribute(o.type(), p->name), QStringLiteral("ArrayItemName"));
                    if (item.isEmpty())
                        item = itemNameOf(static_cast<const ArrayType *>(p->type.info));
                }
                field(decl, &p->name);
                writeValue(p->name, ns, p->type, o.slotAt(i), p->flags, item, false);  // may push: f is stale now
                return;
            }
            if (f.items && f.next < f.items->size()) {
                const ContractObject *o = (*f.items)[f.next++].get();
                const QString name = f.itemName, ns = f.itemNs;
                const ClassType *expected = f.itemClass;
                // A null item is written as xsi:nil instead of being skipped, so the items after
                // it keep their positions.
                if (!o) {
                    nil(name, ns);
                    return;
                }
                start(name, ns);
                checkClass(*o, expected);
                push(o, true);
                return;
            }
            // Copied out first, since pop_back() destroys the frame f refers to.
            const bool closes = f.closes;
            stack_.pop_back();
            if (closes)
                end();
        }
    }

    // An object written where a class is declared must be of that class or one that adds no
    // element to it: the message has no place for elements its schema type lacks.
    void checkClass(const ContractObject &o, const ClassType *expected)
    {
        // The same class, or no declared class to compare with, needs no further check.
        if (!expected || o.type() == expected)
            return;
        if (!o.type()->inheritsFrom(expected)) {
            const bool sameName = expected->name == o.type()->name;  // one class name in two units
            fail(QStringLiteral("expects %1, not %2")
                     .arg(sameName ? expected->unit + QLatin1Char('.') + expected->name : expected->name,
                          sameName ? o.type()->unit + QLatin1Char('.') + o.type()->name : o.type()->name));
        }
        // Comparing counts is enough once inheritance is established, as a descendant can only add
        // to the inherited properties. With three declared, a descendant with three passes and one
        // with four is refused.
        if (o.type()->properties().size() != expected->properties().size())
            fail(QStringLiteral("expects %1; %2 adds elements that type does not have").arg(expected->name, o.type()->name));
    }

    QString lexical(Kind k, const QVariant &s, const QString &name, const QString &ns)
    {
        QString out, problem;
        if (!scalarLexical(k, s, &out, &problem)) {
            start(name, ns);  // the path names the element
            fail(QStringLiteral("%1 (%2 expected)").arg(problem, TypeRef{k, nullptr}.xsdName()));
        }
        return out;
    }

    QString member(const EnumType *en, const QVariant &v, const QString &name, const QString &ns)
    {
        bool ok = false;
        // An invalid value maps to ordinal 0. A value that does not convert to int, or an ordinal
        // outside the member list, is refused; an enumeration of three members accepts 0 to 2.
        const int ord = v.isValid() ? v.toInt(&ok) : 0;
        if ((v.isValid() && !ok) || ord < 0 || ord >= en->members.size()) {
            start(name, ns);
            fail(QStringLiteral("%1 has no member %2").arg(en->name, v.toString()));
        }
        return en->members.at(ord);
    }

    // Writes an array in one of three forms: base64 text for bytes, a queued frame for objects, or
    // a direct loop for other items. Unless efUnbounded is set, the items sit inside a wrapper
    // element called `name`.
    void writeArray(const QString &name, const QString &ns, const ArrayType *a, const ContractValue &v, int flags,
                    const QString &itemName)
    {
        if (a->item.kind == Kind::Byte) {  // a byte stream: one element, base64
            QByteArray bytes;
            QString problem;
            if (!byteStream(v.scalar, v.items, &bytes, &problem)) {
                start(name, ns);
                fail(problem);
            }
            // Only a byte array with no scalar value set can become nil. A scalar that is set but
            // holds no bytes gives an empty element, which keeps "empty" distinct from "absent".
            if (bytes.isEmpty() && !v.scalar.isValid() && (flags & efNillable))
                nil(name, ns);
            else
                textElement(name, ns, QString::fromLatin1(bytes.toBase64()));
            return;
        }
        const bool objects = a->item.kind == Kind::Class;
        const std::size_t n = objects ? v.objects.size() : std::size_t(v.items.size());
        // An empty unbounded array writes nothing, as it has no wrapper to carry xsi:nil. An empty
        // wrapped array that is not nillable still gets its empty wrapper.
        if (n == 0 && (flags & efNillable) && !(flags & efUnbounded)) {
            nil(name, ns);
            return;
        }
        const bool wrapped = !(flags & efUnbounded);
        // Wrapped items take the array type's namespace; unbounded ones stand directly in the
        // parent and take the field's.
        const QString itemNs = wrapped ? nsOf(a) : ns;
        if (objects) {
            if (wrapped)
                start(name, ns);
            Frame f;
            // The frame points into the caller's value, which must stay alive and unchanged until
            // run() has emptied the stack.
            f.items = &v.objects;
            f.itemClass = static_cast<const ClassType *>(a->item.info);
            f.itemName = itemName;
            f.itemNs = itemNs;
            f.closes = wrapped;
            stack_.push_back(std::move(f));
            return;
        }
        if (wrapped)
            start(name, ns);
        for (const QVariant &item : v.items) {
            if (a->item.kind == Kind::Enum)
                textElement(itemName, itemNs, member(static_cast<const EnumType *>(a->item.info), item, itemName, itemNs));
            else
                textElement(itemName, itemNs, lexical(a->item.kind, item, itemName, itemNs));
        }
        if (wrapped)
            end();
    }

    // A referenced document is parsed and written again, namespaces and all; an element reference
    // writes the document's root in place of the element.
    void writeReference(const QString &name, const QString &ns, const QByteArray &xml, bool inPlace)
    {
        if (!inPlace)
            start(name, ns);
        QString problem;
        // The namespace in scope is passed along: the new element's when one was opened, the
        // parent's when the root is written in place.
        if (!writeReferencedDocument(w_, xml, ns_.back(), &problem)) {
            // Opened only so that the error path ends with this field, as it already does in the
            // other case.
            if (inPlace)
                start(name, ns);
            fail(QStringLiteral("referenced XML document: ") + problem);
        }
        if (!inPlace)
            end();
    }

    const RemotableRegistry &rem_;
    xmlBufferPtr buf_ = nullptr;
    xmlTextWriterPtr w_ = nullptr;
    std::vector<QString> ns_;     // default namespace in scope, per open element
    std::vector<QString> names_;  // open elements, for messages
    std::vector<Frame> stack_;
    const ClassType *fieldClass_ = nullptr;
    const QString *fieldName_ = nullptr;
};

}  // namespace

SoapSerializer::SoapSerializer(const InvokableRegistry &invokable, const RemotableRegistry &types)
    : inv_(invokable), rem_(types)
{
}

QByteArray SoapSerializer::request(const InterfaceType *intf, const QString &operation,
                                   const std::vector<const ContractValue *> &args) const
{
    const InterfaceEntry *entry = intf ? inv_.find(intf) : nullptr;
    if (!entry)
        throw ContractError(QStringLiteral("interface %1 is not registered").arg(intf ? intf->name : QStringLiteral("(none)")));
    const Operation *op = intf->operation(operation);
    if (!op)
        throw ContractError(QStringLiteral("interface %1 has no operation \"%2\"").arg(intf->name, operation));
    // Out parameters count here too, though they are not written: an operation with two in and one
    // out parameter needs three arguments.
    if (args.size() != op->params.size())
        throw ContractError(QStringLiteral("%1.%2 takes %3 arguments, %4 given")
                                .arg(intf->name, operation).arg(op->params.size()).arg(args.size()));
    try {
        Writer w(rem_, entry->encoding);
        w.rpc = !entry->isDocument();
        w.startPrefixed("soap", QStringLiteral("Envelope"), kSoapEnv);
        // Both prefixes are bound once on the Envelope, because the nil and type attributes
        // further down use them without declaring them.
        xmlTextWriterWriteAttributeNS(w.raw(), X("xmlns"), X("xsi"), nullptr, X(kXsi));
        xmlTextWriterWriteAttributeNS(w.raw(), X("xmlns"), X("xsd"), nullptr, X(kXsd));
        w.startPrefixed("soap", QStringLiteral("Body"), nullptr);
        w.pathStart = 2;
        if (w.rpc) {
            // In RPC style only the operation element is qualified, through a prefix. The default
            // namespace stays empty, so the parameters need no xmlns attribute.
            w.startPrefixed("ns1", operation, entry->ns.toUtf8().constData());
            xmlTextWriterWriteAttributeNS(w.raw(), X("soap"), X("encodingStyle"), nullptr, X(kSoapEnc));
        } else {
            w.start(operation, entry->ns);
        }
        // Stands in for null arguments. It is declared outside the loop because queued frames may
        // point into it until run() returns.
        const ContractValue empty;
        for (std::size_t i = 0; i < op->params.size(); ++i) {
            const Param &p = op->params[i];
            if (p.mode == Param::Mode::Out)
                continue;
            const ParamEntry *pe = entry->param(operation, p.name);
            // A registered parameter entry replaces the declaration's flags entirely; the declared
            // nillable mark counts only when there is no entry.
            int flags = pe ? pe->flags : (p.nillable ? efNillable : 0);
            QString ns = w.rpc || (flags & efUnqualified) ? QString() : entry->ns;
            QString item;
            if (p.type.kind == Kind::Array) {
                item = pe ? attributeValue(pe->attribute, QStringLiteral("ArrayItemName")) : QString();
                if (item.isEmpty())
                    item = w.itemNameOf(static_cast<const ArrayType *>(p.type.info));
            }
            w.field(nullptr, &p.name);
            w.writeValue(p.name, ns, p.type, args[i] ? *args[i] : empty, flags, item, w.rpc);
            // Drains the queue before the next parameter; otherwise the next element would open
            // inside this one.
            w.run();
        }
        w.end();  // operation
        w.end();  // Body
        w.end();  // Envelope
        return w.finish();
    } catch (const ContractError &e) {
        // Adds the interface and operation to errors raised while writing. The checks above the
        // try block already name the interface themselves.
        throw ContractError(QStringLiteral("%1.%2: %3").arg(intf->name, operation, QString::fromUtf8(e.what())));
    }
}

QByteArray SoapSerializer::element(const ContractObject &object, const QString &name, const QString &ns) const
{
    // Uses UTF-8 and leaves rpc false, so nested elements keep their registered namespaces.
    // pathStart stays 0, so error paths begin with the root element `name`.
    Writer w(rem_, QString());
    w.start(name, ns);
    xmlTextWriterWriteAttributeNS(w.raw(), X("xmlns"), X("xsi"), nullptr, X(kXsi));
    // The object's frame does not close an element, so the root opened above is ended here by
    // hand.
    w.objectContent(object);
    w.end();
    return w.finish();
}

}  // namespace korva::services
