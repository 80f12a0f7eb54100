/*
 * Turns one registered interface into a WSDL document held in memory. A first pass walks the
 * parameter and result types of the operations, gathers each reachable named type under its
 * namespace and hands out namespace prefixes. A second pass streams the document through a libxml2
 * text writer, from schemas and messages to port type, binding and service. Both passes share the
 * prefix and type maps, so the gathering has to be complete before the root element is written.
 * The sections refer to each other by names built from the interface and operation names, which
 * must be spelled alike wherever they occur.
 */
#include "services/registry/wsdl_writer.h"

#include "services/registry/namespace_settings.h"

#include <QMap>
#include <QSet>

#include <libxml/xmlwriter.h>

#include <functional>

namespace korva::services {

namespace {

const char kWsdl[] = "http://schemas.xmlsoap.org/wsdl/";
const char kWsdlSoap[] = "http://schemas.xmlsoap.org/wsdl/soap/";
const char kXs[] = "http://www.w3.org/2001/XMLSchema";
const char kSoapHttp[] = "http://schemas.xmlsoap.org/soap/http";
const char kSoapEnc[] = "http://schemas.xmlsoap.org/soap/encoding/";

// The pointer is good only while the byte array lives. A temporary passed in a call lasts until
// that call returns, which is long enough for the writer functions used here.
const xmlChar *X(const QByteArray &b) { return reinterpret_cast<const xmlChar *>(b.constData()); }

bool isByteStream(const TypeRef &t)
{
    // An array reference must carry its ArrayType in info, since there is no null check before the
    // cast.
    return t.kind == Kind::Array && static_cast<const ArrayType *>(t.info)->item.kind == Kind::Byte;
}

class Wsdl
{
public:
    // Both arguments are kept as references and have to outlive run().
    Wsdl(const InterfaceEntry &e, const RemotableRegistry &rem) : e_(e), rem_(rem) {}

    QByteArray run()
    {
        // The prefixes become xmlns attributes of the root element, so they must all be known
        // before it is started. A namespace first met later would get a prefix that is declared
        // nowhere.
        collect();
        xmlBufferPtr buf = xmlBufferCreate();
        w_ = xmlNewTextWriterMemory(buf, 0);
        xmlTextWriterSetIndent(w_, 1);
        xmlTextWriterSetIndentString(w_, reinterpret_cast<const xmlChar *>("  "));
        xmlTextWriterStartDocument(w_, nullptr, "UTF-8", nullptr);
        start("definitions");
        attr("xmlns", kWsdl);
        attr("xmlns:soap", kWsdlSoap);
        attr("xmlns:xs", kXs);
        attr("xmlns:tns", e_.ns);
        // The map is keyed by namespace, so declarations come out in namespace order while the
        // numbers follow discovery. The interface namespace is declared twice, as tns and as n1.
        for (auto it = prefixes_.cbegin(); it != prefixes_.cend(); ++it)
            attr("xmlns:" + it.value(), it.key());
        attr("name", e_.type->name);
        attr("targetNamespace", e_.ns);
        writeTypes();
        writeMessages();
        writePortType();
        writeBinding();
        writeService();
        end();
        xmlTextWriterEndDocument(w_);
        // Freeing the writer flushes what it still holds into the buffer, so this comes before the
        // buffer is read. The buffer is a separate object and is freed after its bytes have been
        // copied.
        xmlFreeTextWriter(w_);
        QByteArray out(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
        xmlBufferFree(buf);
        return out;
    }

private:
    void start(const QString &n) { xmlTextWriterStartElement(w_, X(n.toUtf8())); }
    void end() { xmlTextWriterEndElement(w_); }
    void attr(const QString &n, const QString &v) { xmlTextWriterWriteAttribute(w_, X(n.toUtf8()), X(v.toUtf8())); }

    // A registry entry overrides the namespace stored in the type itself. Definitions and
    // references both go through here and xmlOf(), which keeps them in agreement.
    QString nsOf(const TypeInfo *t) const
    {
        const XSEntry *x = rem_.entryFor(t);
        return x ? x->ns : t->ns;
    }
    QString xmlOf(const TypeInfo *t) const
    {
        const XSEntry *x = rem_.entryFor(t);
        return x ? x->xmlName() : t->xmlName;
    }
    // A class that adds nothing to a base registered under the same XML name and namespace (an
    // element class, or a plain class over its twin ending in 2) describes its base's XML type.
    const TypeInfo *canonical(const TypeInfo *t) const
    {
        // The loop collapses a whole chain: if C adds nothing to B and B adds nothing to A, all
        // under one XML name, C is described as A.
        while (t->category == TypeInfo::Category::Class) {
            const auto *c = static_cast<const ClassType *>(t);
            // Own properties or a missing base make the class a type in its own right.
            if (!c->base || !c->ownProperties.empty())
                break;
            // An element class is folded into its base whatever its names are. A plain empty class
            // is folded only if name and namespace both match, otherwise it stays a distinct
            // derived type.
            if (!c->elementClass && (nsOf(c) != nsOf(c->base) || xmlOf(c) != xmlOf(c->base)))
                break;
            t = c->base;
        }
        return t;
    }

    // Numbers a namespace on first request: the first becomes n1, the second n2. Entries are never
    // removed, so size() + 1 cannot repeat a number.
    QString prefix(const QString &ns)
    {
        if (!prefixes_.contains(ns))
            prefixes_.insert(ns, QStringLiteral("n%1").arg(prefixes_.size() + 1));
        return prefixes_.value(ns);
    }
    QString qname(const TypeRef &t)
    {
        // No info means a built-in kind, which lives in the schema namespace and needs no entry in
        // the prefix map.
        if (!t.info)
            return QStringLiteral("xs:") + t.xsdName();
        const TypeInfo *ti = canonical(t.info);
        return prefix(nsOf(ti)) + QLatin1Char(':') + xmlOf(ti);
    }

    // Gathers a type and, recursively, all that its definition refers to. Built-in kinds need no
    // definition and end the recursion.
    void add(const TypeRef &t)
    {
        if (!t.info || seen_.contains(t.info))
            return;
        const TypeInfo *ti = canonical(t.info);
        // Folding happens only for classes and ends at a base class, so Kind::Class fits the new
        // reference.
        if (ti != t.info) {
            add(TypeRef{Kind::Class, ti});
            return;
        }
        // Marked before its members are visited, so a class that holds itself, directly or through
        // an array, does not recurse forever.
        seen_.insert(ti);
        const QString key = nsOf(ti) + QLatin1Char('|') + xmlOf(ti);
        // Two type objects may share one XML name and namespace, and a schema may define that name
        // once. The first one found is written; the members of the second are still visited below.
        if (!keys_.contains(key)) {
            keys_.insert(key);
            byNs_[nsOf(ti)].push_back(ti);
            prefix(nsOf(ti));
        }
        if (ti->category == TypeInfo::Category::Class) {
            const auto *c = static_cast<const ClassType *>(ti);
            // The extension written for a derived class names its base, so the base needs a
            // definition even if no operation mentions it.
            if (c->base)
                add(TypeRef{Kind::Class, c->base});
            for (const auto &p : c->ownProperties)
                add(p.type);
        } else if (ti->category == TypeInfo::Category::Array) {
            add(static_cast<const ArrayType *>(ti)->item);
        }
    }

    // Touching the map entry for the interface namespace creates it empty. Without that, an
    // interface using just built-in types would get no schema, and its wrapper elements would have
    // nowhere to go.
    void collect()
    {
        byNs_[e_.ns];  // the interface namespace holds the wrapper elements
        prefix(e_.ns);
        if (e_.isDocument())
            for (const Operation &op : e_.type->operations)
                wrappers_ << op.name << op.name + QStringLiteral("Response");
        for (const Operation &op : e_.type->operations) {
            for (const Param &p : op.params)
                add(p.type);
            if (op.result)
                add(*op.result);
        }
    }

    QString defaultItemName(const ArrayType *a) const
    {
        return a->item.info ? xmlOf(a->item.info) : a->item.xsdName();
    }

    // An array element whose items carry another name than the array type's gets its own type.
    void element(const QString &name, const TypeRef &type, int flags, const QString &itemName)
    {
        // The kind test comes first because the later ones cast info to ArrayType. Unbounded
        // arrays have no wrapper around their items and byte streams have no items in XML, so an
        // item name means nothing for either.
        if (type.kind != Kind::Array || (flags & efUnbounded) || itemName.isEmpty() || isByteStream(type)
            || itemName == defaultItemName(static_cast<const ArrayType *>(type.info))) {
            element(name, type, flags);
            return;
        }
        start(QStringLiteral("xs:element"));
        attr("name", name);
        if (flags & efOptional)
            attr("minOccurs", QStringLiteral("0"));
        if (flags & efNillable)
            attr("nillable", QStringLiteral("true"));
        if (flags & efUnqualified)
            attr("form", QStringLiteral("unqualified"));
        // The anonymous type replaces a reference to the shared array type. With the item name
        // "Line", the element contains a repeated Line in place of the type's default item
        // element.
        start(QStringLiteral("xs:complexType"));
        start(QStringLiteral("xs:sequence"));
        // The bool argument selects the other overload, which writes the repeating item itself.
        element(itemName, static_cast<const ArrayType *>(type.info)->item, efNillable, true);
        end();
        end();
        end();
    }

    // Overload choice hangs on the fourth argument: a QString means an item name, a bool means a
    // repeating array item. A bare character literal would convert to bool and land here, so item
    // names must be passed as QString.
    void element(const QString &name, const TypeRef &type, int flags, bool array = false)
    {
        // An XML value without the reference flag falls through and becomes an ordinary element of
        // type xs:anyType.
        if (type.kind == Kind::Xml && (flags & efReference)) {
            // An element reference: the referenced document's root stands in its place, any
            // element at all, opaque to this contract, and none when no document is held.
            start(QStringLiteral("xs:any"));
            attr("namespace", QStringLiteral("##any"));
            attr("processContents", QStringLiteral("skip"));
            attr("minOccurs", QStringLiteral("0"));
            end();
            return;
        }
        // An unbounded array element repeats its items in place of a wrapper.
        const TypeRef t = (flags & efUnbounded) && type.kind == Kind::Array && !isByteStream(type)
                              ? static_cast<const ArrayType *>(type.info)->item
                              : type;
        start(QStringLiteral("xs:element"));
        attr("name", name);
        // The type is that of the item when an unbounded array was unwrapped above. An unbounded
        // byte stream keeps its own type, so each repetition is one whole base64 text.
        attr("type", qname(t));
        // An object or document that is not given is not sent, unless the element is nillable.
        const bool absentable = (type.kind == Kind::Class || type.kind == Kind::Xml) && !(flags & efNillable);
        // Array items may occur zero times so that an empty array is valid. An item written with
        // efNillable gets minOccurs 0, maxOccurs unbounded and nillable true.
        if ((flags & efOptional) || array || absentable)
            attr("minOccurs", QStringLiteral("0"));
        if ((flags & efUnbounded) || array)
            attr("maxOccurs", QStringLiteral("unbounded"));
        if (flags & efNillable)
            attr("nillable", QStringLiteral("true"));
        // The schemas declare elementFormDefault as qualified, so just the exceptions need a form
        // attribute.
        if (flags & efUnqualified)
            attr("form", QStringLiteral("unqualified"));
        end();
    }

    void writeType(const TypeInfo *t)
    {
        switch (t->category) {
        case TypeInfo::Category::Class: {
            const auto *c = static_cast<const ClassType *>(t);
            start(QStringLiteral("xs:complexType"));
            attr("name", xmlOf(c));
            // A derived class puts its sequence inside complexContent and extension. The same
            // condition after the sequence closes these two elements, and both places must change
            // together.
            if (c->base) {
                start(QStringLiteral("xs:complexContent"));
                start(QStringLiteral("xs:extension"));
                attr("base", qname(TypeRef{Kind::Class, c->base}));
            }
            start(QStringLiteral("xs:sequence"));
            // Inherited properties are left out because the extension already brings them in.
            // Listing them again would demand them twice.
            for (const auto &p : c->ownProperties)
                element(p.name, p.type, p.flags,
                        attributeValue(rem_.propertyAttribute(c, p.name), QStringLiteral("ArrayItemName")));
            end();
            if (c->base) {
                end();
                end();
            }
            end();
            // A wrapper element of the same name in this namespace takes precedence.
            if (nsOf(c) != e_.ns || !wrappers_.contains(xmlOf(c))) {
                // Types and elements have separate name spaces in XML Schema, so this global
                // element may share the name of its type. Two global elements of one name may not
                // coexist, hence the check against the wrappers.
                start(QStringLiteral("xs:element"));
                attr("name", xmlOf(c));
                attr("nillable", QStringLiteral("true"));
                attr("type", qname(TypeRef{Kind::Class, c}));
                end();
            }
            break;
        }
        case TypeInfo::Category::Array: {
            const auto *a = static_cast<const ArrayType *>(t);
            if (a->item.kind == Kind::Byte) {  // a byte stream travels as one base64 text
                start(QStringLiteral("xs:simpleType"));
                attr("name", xmlOf(a));
                start(QStringLiteral("xs:restriction"));
                attr("base", QStringLiteral("xs:base64Binary"));
                end();
                end();
                break;
            }
            const QString item = a->item.info ? xmlOf(a->item.info) : a->item.xsdName();
            start(QStringLiteral("xs:complexType"));
            attr("name", xmlOf(a));
            start(QStringLiteral("xs:sequence"));
            // Items are named after their type: an array of Kind::Int repeats an element "int" of
            // type xs:int. defaultItemName() applies the same rule and has to stay in step with
            // it.
            element(item, a->item, efNillable, true);
            end();
            end();
            break;
        }
        case TypeInfo::Category::Enum: {
            const auto *en = static_cast<const EnumType *>(t);
            start(QStringLiteral("xs:simpleType"));
            attr("name", xmlOf(en));
            start(QStringLiteral("xs:restriction"));
            attr("base", QStringLiteral("xs:string"));
            for (const QString &m : en->members) {
                start(QStringLiteral("xs:enumeration"));
                attr("value", m);
                end();
            }
            end();
            end();
            break;
        }
        case TypeInfo::Category::Simple: {
            const auto *s = static_cast<const SimpleType *>(t);
            start(QStringLiteral("xs:simpleType"));
            attr("name", xmlOf(s));
            start(QStringLiteral("xs:restriction"));
            // With a null info, xsdName() knows just the built-in kinds. A base of Class, Array,
            // Enum or Simple would give an empty name after "xs:".
            attr("base", QStringLiteral("xs:") + TypeRef{s->base, nullptr}.xsdName());
            end();
            end();
            break;
        }
        }
    }

    // Without a registered entry the result is empty, which makes element() refer to the array
    // type as it stands.
    QString paramItemName(const QString &op, const QString &param) const
    {
        const ParamEntry *pe = e_.param(op, param);
        return pe ? attributeValue(pe->attribute, QStringLiteral("ArrayItemName")) : QString();
    }

    // Registered flags replace the declaration's nillable mark and are not merged with it. That
    // mark counts only when the parameter has no entry.
    int paramFlags(const Operation &op, const Param &p) const
    {
        const ParamEntry *pe = e_.param(op.name, p.name);
        return pe ? pe->flags : (p.nillable ? efNillable : 0);
    }

    void writeTypes()
    {
        start(QStringLiteral("types"));
        for (auto it = byNs_.cbegin(); it != byNs_.cend(); ++it) {
            start(QStringLiteral("xs:schema"));
            attr("targetNamespace", it.key());
            attr("elementFormDefault", QStringLiteral("qualified"));
            // Each schema imports all the others, used or not, which spares tracking the
            // references between them. No location is given, as the schemas sit side by side in
            // this document.
            for (auto other = byNs_.cbegin(); other != byNs_.cend(); ++other) {
                if (other.key() == it.key())
                    continue;
                start(QStringLiteral("xs:import"));
                attr("namespace", other.key());
                end();
            }
            // The wrappers belong to the interface namespace, where the tns: references of the
            // messages look for them.
            if (it.key() == e_.ns && e_.isDocument())
                writeWrappers();
            for (const TypeInfo *t : it.value())
                writeType(t);
            end();
        }
        end();
    }

    void writeWrappers()
    {
        for (const Operation &op : e_.type->operations) {
            // Pass 0 writes the request wrapper, pass 1 the response wrapper. With parameters In
            // a, Out b and InOut c, the request holds a and c, and the response holds b and c
            // followed by the result.
            for (int response = 0; response < 2; ++response) {
                start(QStringLiteral("xs:element"));
                attr("name", response ? op.name + QStringLiteral("Response") : op.name);
                start(QStringLiteral("xs:complexType"));
                start(QStringLiteral("xs:sequence"));
                for (const Param &p : op.params) {
                    const bool in = p.mode != Param::Mode::Out;
                    const bool out = p.mode != Param::Mode::In;
                    if ((response && out) || (!response && in))
                        element(p.name, p.type, paramFlags(op, p), paramItemName(op.name, p.name));
                }
                if (response && op.result) {
                    const QString ret = e_.returnName(op.name);
                    // The result is registered like a parameter, under its return name. Without an
                    // entry it gets no flags.
                    const ParamEntry *pe = e_.param(op.name, ret);
                    element(ret, *op.result, pe ? pe->flags : 0, paramItemName(op.name, ret));
                }
                end();
                end();
                end();
            }
        }
    }

    void writeMessages()
    {
        for (const Operation &op : e_.type->operations) {
            for (int response = 0; response < 2; ++response) {
                start(QStringLiteral("message"));
                attr("name", op.name + (response ? QStringLiteral("Response") : QStringLiteral("Request")));
                if (e_.isDocument()) {
                    start(QStringLiteral("part"));
                    attr("name", QStringLiteral("parameters"));
                    // The request message is called FooRequest but points to the element Foo,
                    // while the response uses FooResponse for both. These are the element names
                    // that writeWrappers() produces.
                    attr("element", QStringLiteral("tns:") + op.name + (response ? QStringLiteral("Response") : QString()));
                    end();
                } else {
                    // In rpc style each parameter is a message part of its own, described by type.
                    // Flags and item names have no influence here.
                    for (const Param &p : op.params) {
                        const bool in = p.mode != Param::Mode::Out;
                        const bool out = p.mode != Param::Mode::In;
                        if ((response && out) || (!response && in)) {
                            start(QStringLiteral("part"));
                            attr("name", p.name);
                            attr("type", qname(p.type));
                            end();
                        }
                    }
                    if (response && op.result) {
                        start(QStringLiteral("part"));
                        // The part name is fixed in rpc style and does not follow returnName(),
                        // which applies to the document wrappers.
                        attr("name", QStringLiteral("return"));
                        attr("type", qname(*op.result));
                        end();
                    }
                }
                end();
            }
        }
    }

    void writePortType()
    {
        start(QStringLiteral("portType"));
        attr("name", e_.type->name);
        for (const Operation &op : e_.type->operations) {
            start(QStringLiteral("operation"));
            attr("name", op.name);
            start(QStringLiteral("input"));
            // Must match the message names given in writeMessages(), including the suffixes.
            attr("message", QStringLiteral("tns:") + op.name + QStringLiteral("Request"));
            end();
            start(QStringLiteral("output"));
            attr("message", QStringLiteral("tns:") + op.name + QStringLiteral("Response"));
            end();
            end();
        }
        end();
    }

    void writeBody()
    {
        start(QStringLiteral("soap:body"));
        if (e_.isDocument()) {
            attr("use", QStringLiteral("literal"));
        } else {
            attr("use", QStringLiteral("encoded"));
            attr("encodingStyle", QString::fromLatin1(kSoapEnc));
            // An rpc call has no wrapper element in the schema, so the body itself states the
            // namespace of the call element.
            attr("namespace", e_.ns);
        }
        end();
    }

    // One port per binding, at the address the settings give the interface.
    void writeService()
    {
        start(QStringLiteral("service"));
        attr("name", e_.type->name + QStringLiteral("Service"));
        start(QStringLiteral("port"));
        attr("name", e_.type->name + QStringLiteral("Port"));
        attr("binding", QStringLiteral("tns:") + e_.type->name + QStringLiteral("Binding"));
        start(QStringLiteral("soap:address"));
        // An entry with no configured address still gets a location, built from the unit and
        // interface names.
        attr("location", e_.address.isEmpty() ? NamespaceSettings::placeholderEndpoint(e_.type->unit, e_.type->name)
                                              : e_.address);
        end();
        end();
        end();
    }

    void writeBinding()
    {
        // The style is repeated on each operation and has to agree with the literal or encoded
        // choice in writeBody() and the part form in writeMessages(). All of them ask
        // isDocument().
        const QString style = e_.isDocument() ? QStringLiteral("document") : QStringLiteral("rpc");
        start(QStringLiteral("binding"));
        attr("name", e_.type->name + QStringLiteral("Binding"));
        attr("type", QStringLiteral("tns:") + e_.type->name);
        start(QStringLiteral("soap:binding"));
        attr("style", style);
        attr("transport", QString::fromLatin1(kSoapHttp));
        end();
        for (const Operation &op : e_.type->operations) {
            start(QStringLiteral("operation"));
            attr("name", op.name);
            start(QStringLiteral("soap:operation"));
            attr("soapAction", e_.soapActionFor(op.name));
            attr("style", style);
            end();
            start(QStringLiteral("input"));
            writeBody();
            end();
            start(QStringLiteral("output"));
            writeBody();
            end();
            end();
        }
        end();
    }

    const InterfaceEntry &e_;
    const RemotableRegistry &rem_;
    // Set in run() and freed there, so the writing helpers may be called only in between.
    xmlTextWriterPtr w_ = nullptr;
    QMap<QString, QString> prefixes_;
    QMap<QString, std::vector<const TypeInfo *>> byNs_;
    // This set stops repeated visits to the same type object, while keys_ stops a second
    // definition under the same namespace and XML name.
    QSet<const TypeInfo *> seen_;
    QSet<QString> keys_;
    QSet<QString> wrappers_;  // names of the document-style wrapper elements
};

}  // namespace

QByteArray writeWsdl(const InterfaceEntry &entry, const RemotableRegistry &types)
{
    return Wsdl(entry, types).run();
}

}  // namespace korva::services
