#include "services/registry/soap_serializer.h"

#include <QDateTime>
#include <QLocale>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

namespace korva::services {

namespace {

const char kSoapEnv[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kSoapEnc[] = "http://schemas.xmlsoap.org/soap/encoding/";
const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
const char kXsd[] = "http://www.w3.org/2001/XMLSchema";

const xmlChar *X(const QByteArray &b) { return reinterpret_cast<const xmlChar *>(b.constData()); }
const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

class Writer
{
public:
    Writer(const RemotableRegistry &rem) : rem_(rem)
    {
        buf_ = xmlBufferCreate();
        w_ = xmlNewTextWriterMemory(buf_, 0);
        if (!w_)
            throw ContractError(QStringLiteral("cannot create an XML writer"));
        xmlTextWriterStartDocument(w_, nullptr, "UTF-8", nullptr);
        ns_.push_back(QString());
    }
    ~Writer()
    {
        if (w_)
            xmlFreeTextWriter(w_);
        xmlBufferFree(buf_);
    }

    QByteArray finish()
    {
        xmlTextWriterEndDocument(w_);
        xmlFreeTextWriter(w_);
        w_ = nullptr;
        return QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buf_)), xmlBufferLength(buf_));
    }

    xmlTextWriterPtr raw() { return w_; }
    bool rpc = false;

    void startPrefixed(const char *prefix, const QString &name, const char *uri)
    {
        xmlTextWriterStartElementNS(w_, X(prefix), X(name.toUtf8()), uri ? X(uri) : nullptr);
        ns_.push_back(ns_.back());
    }
    void start(const QString &name, const QString &ns)
    {
        xmlTextWriterStartElement(w_, X(name.toUtf8()));
        if (ns != ns_.back())
            xmlTextWriterWriteAttribute(w_, X("xmlns"), X(ns.toUtf8()));
        ns_.push_back(ns);
    }
    void end()
    {
        xmlTextWriterEndElement(w_);
        ns_.pop_back();
    }
    void nil(const QString &name, const QString &ns)
    {
        start(name, ns);
        xmlTextWriterWriteAttributeNS(w_, X("xsi"), X("nil"), nullptr, X("true"));
        end();
    }
    void textElement(const QString &name, const QString &ns, const QString &text, const QString &xsiType = QString())
    {
        start(name, ns);
        if (!xsiType.isEmpty())
            xmlTextWriterWriteAttributeNS(w_, X("xsi"), X("type"), nullptr, X(xsiType.toUtf8()));
        xmlTextWriterWriteString(w_, X(text.toUtf8()));
        end();
    }

    QString nsOf(const TypeInfo *t) const
    {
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
        if (a->item.info)
            return xmlNameOf(a->item.info);
        switch (a->item.kind) {
        case Kind::Variant: return QStringLiteral("anyType");
        case Kind::Byte: return QStringLiteral("unsignedByte");
        default: return a->item.xsdName();
        }
    }

    void writeObjectContent(const ContractObject &o)
    {
        for (const PropertyInfo *p : o.type()->properties()) {
            if (!o.isStored(p->name))
                continue;
            const ClassType *decl = o.type()->declaringClass(p->name);
            const QString ns = (p->flags & efUnqualified) ? QString() : nsOf(decl);
            QString item;
            if (p->type.kind == Kind::Array) {
                item = attributeValue(rem_.propertyAttribute(o.type(), p->name), QStringLiteral("ArrayItemName"));
                if (item.isEmpty())
                    item = itemNameOf(static_cast<const ArrayType *>(p->type.info));
            }
            writeValue(p->name, ns, p->type, o.slot(p->name), p->flags, item, false);
        }
    }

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
            start(name, ns);
            writeObjectContent(*v.object);
            end();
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
            if (!v.scalar.isValid() && nillable) {
                nil(name, ns);
                return;
            }
            textElement(name, ns, en->members.value(v.scalar.toInt()));
            return;
        }
        default:
            break;
        }
        const Kind k = type.kind == Kind::Simple ? static_cast<const SimpleType *>(type.info)->base : type.kind;
        const QVariant &s = v.scalar;
        const bool absent = !s.isValid() || s.isNull() || (s.typeId() == QMetaType::QString && s.toString().isNull());
        if (absent && nillable) {
            nil(name, ns);
            return;
        }
        textElement(name, ns, scalarText(k, s), typed ? QStringLiteral("xsd:") + TypeRef{k, nullptr}.xsdName() : QString());
    }

    static QString scalarText(Kind k, const QVariant &s)
    {
        switch (k) {
        case Kind::Int:
        case Kind::Long:
        case Kind::Short:
        case Kind::Byte:
            return QString::number(s.toLongLong());
        case Kind::Boolean:
            return s.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case Kind::Double:
            return QString::number(s.toDouble(), 'g', QLocale::FloatingPointShortest);
        case Kind::Decimal:
            if (s.typeId() == QMetaType::Double)
                return QString::number(s.toDouble(), 'f', QLocale::FloatingPointShortest);
            return s.toString();
        case Kind::DateTime:
            if (s.typeId() == QMetaType::QDateTime)
                return s.toDateTime().toString(Qt::ISODateWithMs);
            if (s.typeId() == QMetaType::QDate)
                return s.toDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00");
            return s.toString();
        default:
            return s.toString();
        }
    }

    void writeArray(const QString &name, const QString &ns, const ArrayType *a, const ContractValue &v, int flags,
                    const QString &itemName)
    {
        const bool objects = a->item.kind == Kind::Class;
        const int n = objects ? int(v.objects.size()) : int(v.items.size());
        if (n == 0 && (flags & efNillable) && !(flags & efUnbounded)) {
            nil(name, ns);
            return;
        }
        const bool wrapped = !(flags & efUnbounded);
        const QString itemNs = wrapped ? nsOf(a) : ns;
        if (wrapped)
            start(name, ns);
        for (int i = 0; i < n; ++i) {
            if (objects) {
                const ContractObject *o = v.objects[i].get();
                if (!o) {
                    nil(itemName, itemNs);
                    continue;
                }
                start(itemName, itemNs);
                writeObjectContent(*o);
                end();
            } else if (a->item.kind == Kind::Enum) {
                const auto *en = static_cast<const EnumType *>(a->item.info);
                textElement(itemName, itemNs, en->members.value(v.items[i].toInt()));
            } else {
                textElement(itemName, itemNs, scalarText(a->item.kind, v.items[i]));
            }
        }
        if (wrapped)
            end();
    }

    // An element reference writes the referenced document's root in place of the element.
    void writeReference(const QString &name, const QString &ns, const QByteArray &xml, bool inPlace)
    {
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc || !xmlDocGetRootElement(doc)) {
            if (doc)
                xmlFreeDoc(doc);
            throw ContractError(QStringLiteral("%1: the referenced XML document does not parse").arg(name));
        }
        xmlBufferPtr b = xmlBufferCreate();
        xmlNodeDump(b, doc, xmlDocGetRootElement(doc), 0, 0);
        if (!inPlace)
            start(name, ns);
        xmlTextWriterWriteRaw(w_, xmlBufferContent(b));
        if (!inPlace)
            end();
        xmlBufferFree(b);
        xmlFreeDoc(doc);
    }

private:
    const RemotableRegistry &rem_;
    xmlBufferPtr buf_ = nullptr;
    xmlTextWriterPtr w_ = nullptr;
    std::vector<QString> ns_;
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
    if (args.size() != op->params.size())
        throw ContractError(QStringLiteral("%1.%2 takes %3 arguments, %4 given")
                                .arg(intf->name, operation).arg(op->params.size()).arg(args.size()));
    Writer w(rem_);
    w.rpc = !entry->isDocument();
    w.startPrefixed("soap", QStringLiteral("Envelope"), kSoapEnv);
    xmlTextWriterWriteAttributeNS(w.raw(), X("xmlns"), X("xsi"), nullptr, X(kXsi));
    xmlTextWriterWriteAttributeNS(w.raw(), X("xmlns"), X("xsd"), nullptr, X(kXsd));
    w.startPrefixed("soap", QStringLiteral("Body"), nullptr);
    if (w.rpc) {
        w.startPrefixed("ns1", operation, entry->ns.toUtf8().constData());
        xmlTextWriterWriteAttributeNS(w.raw(), X("soap"), X("encodingStyle"), nullptr, X(kSoapEnc));
    } else {
        w.start(operation, entry->ns);
    }
    const ContractValue empty;
    for (std::size_t i = 0; i < op->params.size(); ++i) {
        const Param &p = op->params[i];
        if (p.mode == Param::Mode::Out)
            continue;
        const ParamEntry *pe = entry->param(operation, p.name);
        int flags = pe ? pe->flags : (p.nillable ? efNillable : 0);
        QString ns = w.rpc || (flags & efUnqualified) ? QString() : entry->ns;
        QString item;
        if (p.type.kind == Kind::Array) {
            item = pe ? attributeValue(pe->attribute, QStringLiteral("ArrayItemName")) : QString();
            if (item.isEmpty())
                item = w.itemNameOf(static_cast<const ArrayType *>(p.type.info));
        }
        w.writeValue(p.name, ns, p.type, args[i] ? *args[i] : empty, flags, item, w.rpc);
    }
    w.end();  // operation
    w.end();  // Body
    w.end();  // Envelope
    return w.finish();
}

QByteArray SoapSerializer::element(const ContractObject &object, const QString &name, const QString &ns) const
{
    Writer w(rem_);
    w.start(name, ns);
    xmlTextWriterWriteAttributeNS(w.raw(), X("xmlns"), X("xsi"), nullptr, X(kXsi));
    w.writeObjectContent(object);
    w.end();
    return w.finish();
}

}  // namespace korva::services
