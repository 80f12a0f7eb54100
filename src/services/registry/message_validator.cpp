/*
 * Turns an interface's generated WSDL into one compiled libxml2 schema and checks request
 * envelopes against it. The constructor writes the embedded schemas to temporary files, adds a
 * generated wrapper schema for RPC style, and compiles from one main file that reaches the others
 * through imports. validateRequest() lifts the element out of the Body into its own document and
 * validates that. Both stages report through collectError() into a string list; when no schema
 * could be compiled, a request gets the compile errors back.
 */
#include "services/registry/message_validator.h"

#include "services/registry/wsdl_writer.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

namespace korva::services {

namespace {

const char kWsdl[] = "http://schemas.xmlsoap.org/wsdl/";
const char kXs[] = "http://www.w3.org/2001/XMLSchema";
const char kSoapEnv[] = "http://schemas.xmlsoap.org/soap/envelope/";
// RPC wrappers are checked under a namespace of their own, where no type of the contract can
// clash with an operation's name.
const char kRpcCheck[] = "urn:korva:rpc-request";

// libxml2 calls this once per message, with ctx being the list given when the handler was set. Its
// messages end in a line break, which trimmed() removes.
void collectError(void *ctx, xmlErrorPtr error)
{
    if (error && error->message)
        static_cast<QStringList *>(ctx)->append(QString::fromUtf8(error->message).trimmed());
}

// xmlGetProp() returns an allocated copy that must be released here. A missing attribute gives a
// null string, which as a map key equals an empty one.
QString prop(xmlNodePtr n, const char *name)
{
    xmlChar *v = xmlGetProp(n, BAD_CAST name);
    const QString s = v ? QString::fromUtf8(reinterpret_cast<const char *>(v)) : QString();
    xmlFree(v);
    return s;
}

// Compares the namespace address, not the prefix, and answers false for null, so callers can pass
// the result of a failed search straight in.
bool isElement(xmlNodePtr n, const char *ns, const char *name)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, BAD_CAST ns)
           && xmlStrEqual(n->name, BAD_CAST name);
}

xmlNodePtr firstElement(xmlNodePtr n)
{
    while (n && n->type != XML_ELEMENT_NODE)
        n = n->next;
    return n;
}

}  // namespace

struct MessageValidator::State {
    bool rpc = false;
    QStringList compileErrors;
    xmlSchemaPtr schema = nullptr;
};

MessageValidator::MessageValidator(const InterfaceEntry &entry, const RemotableRegistry &types)
    : d_(std::make_unique<State>())
{
    d_->rpc = !entry.isDocument();
    const QByteArray wsdl = writeWsdl(entry, types);
    xmlDocPtr doc = xmlReadMemory(wsdl.constData(), int(wsdl.size()), "service.wsdl", nullptr, XML_PARSE_NONET);
    if (!doc) {
        d_->compileErrors << QStringLiteral("the WSDL is not well-formed");
        return;
    }
    // The directory is deleted when the constructor returns, so the schemas must be parsed before
    // that.
    QTemporaryDir dir;
    xmlNodePtr definitions = xmlDocGetRootElement(doc);
    std::vector<xmlNodePtr> schemas;
    for (xmlNodePtr t = definitions->children; t; t = t->next)
        if (isElement(t, kWsdl, "types"))
            for (xmlNodePtr s = t->children; s; s = s->next)
                if (isElement(s, kXs, "schema"))
                    schemas.push_back(s);
    // File names are settled before any file is written, so an import can point at a schema that
    // comes later in the WSDL.
    QMap<QString, QString> fileOf;
    for (std::size_t i = 0; i < schemas.size(); ++i)
        fileOf.insert(prop(schemas[i], "targetNamespace"), dir.filePath(QStringLiteral("s%1.xsd").arg(i)));

    // Each schema as a file of its own; imports point at the files, and the prefixes that type
    // names use are declared on each schema root.
    auto declarePrefixes = [&](xmlNodePtr root) {
        for (xmlNsPtr ns = definitions->nsDef; ns; ns = ns->next)
            if (ns->prefix && !xmlSearchNs(root->doc, root, ns->prefix))
                xmlNewNs(root, ns->href, ns->prefix);
    };
    for (std::size_t i = 0; i < schemas.size(); ++i) {
        xmlDocPtr s = xmlNewDoc(BAD_CAST "1.0");
        // A copied node brings along the namespaces its elements and attributes use, but not
        // prefixes that occur only inside values such as type="tns:Trip"; declarePrefixes()
        // supplies those.
        xmlNodePtr root = xmlDocCopyNode(schemas[i], s, 1);
        xmlDocSetRootElement(s, root);
        declarePrefixes(root);
        for (xmlNodePtr c = root->children; c; c = c->next) {
            if (!isElement(c, kXs, "import"))
                continue;
            const QString file = fileOf.value(prop(c, "namespace"));
            if (!file.isEmpty())
                xmlSetProp(c, BAD_CAST "schemaLocation", BAD_CAST file.toUtf8().constData());
        }
        xmlSaveFile(fileOf.value(prop(schemas[i], "targetNamespace")).toUtf8().constData(), s);
        xmlFreeDoc(s);
    }

    // For document style the schema of the service namespace is the entry point; the RPC branch
    // replaces it.
    QString main = fileOf.value(entry.ns);
    if (d_->rpc) {
        // One wrapper element per operation, its accessors unqualified and typed as the request
        // message's parts.
        xmlDocPtr s = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "schema");
        xmlDocSetRootElement(s, root);
        xmlNsPtr xs = xmlNewNs(root, BAD_CAST kXs, BAD_CAST "xs");
        xmlSetNs(root, xs);
        declarePrefixes(root);
        xmlSetProp(root, BAD_CAST "targetNamespace", BAD_CAST kRpcCheck);
        // A part may be typed from any of the schemas, so all are imported.
        for (auto it = fileOf.cbegin(); it != fileOf.cend(); ++it) {
            xmlNodePtr imp = xmlNewChild(root, xs, BAD_CAST "import", nullptr);
            xmlSetProp(imp, BAD_CAST "namespace", BAD_CAST it.key().toUtf8().constData());
            xmlSetProp(imp, BAD_CAST "schemaLocation", BAD_CAST it.value().toUtf8().constData());
        }
        QMap<QString, xmlNodePtr> messages;
        for (xmlNodePtr m = definitions->children; m; m = m->next)
            if (isElement(m, kWsdl, "message"))
                messages.insert(prop(m, "name"), m);
        for (const Operation &op : entry.type->operations) {
            xmlNodePtr el = xmlNewChild(root, xs, BAD_CAST "element", nullptr);
            xmlSetProp(el, BAD_CAST "name", BAD_CAST op.name.toUtf8().constData());
            xmlNodePtr ct = xmlNewChild(el, xs, BAD_CAST "complexType", nullptr);
            xmlNodePtr seq = xmlNewChild(ct, xs, BAD_CAST "sequence", nullptr);
            // Operation GetTrip takes its accessors from the message GetTripRequest. Without such
            // a message the sequence stays empty and the wrapper may hold no child elements.
            if (xmlNodePtr m = messages.value(op.name + QStringLiteral("Request"))) {
                for (xmlNodePtr part = m->children; part; part = part->next) {
                    if (!isElement(part, kWsdl, "part"))
                        continue;
                    xmlNodePtr pe = xmlNewChild(seq, xs, BAD_CAST "element", nullptr);
                    xmlSetProp(pe, BAD_CAST "name", BAD_CAST prop(part, "name").toUtf8().constData());
                    xmlSetProp(pe, BAD_CAST "type", BAD_CAST prop(part, "type").toUtf8().constData());
                    xmlSetProp(pe, BAD_CAST "form", BAD_CAST "unqualified");
                    // Lets an accessor be sent with xsi:nil instead of a value.
                    xmlSetProp(pe, BAD_CAST "nillable", BAD_CAST "true");
                }
            }
            xmlNodePtr any = xmlNewChild(ct, xs, BAD_CAST "anyAttribute", nullptr);  // soap:encodingStyle
            xmlSetProp(any, BAD_CAST "namespace", BAD_CAST "##other");
            xmlSetProp(any, BAD_CAST "processContents", BAD_CAST "skip");
        }
        main = dir.filePath(QStringLiteral("rpc.xsd"));
        xmlSaveFile(main.toUtf8().constData(), s);
        xmlFreeDoc(s);
    }
    xmlFreeDoc(doc);

    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(main.toUtf8().constData());
    xmlSchemaSetParserStructuredErrors(pc, collectError, &d_->compileErrors);
    d_->schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    // Keeps a failed compile from looking like success, since an empty list means the schemas
    // compiled.
    if (!d_->schema && d_->compileErrors.isEmpty())
        d_->compileErrors << QStringLiteral("the WSDL's schemas do not compile");
}

MessageValidator::~MessageValidator()
{
    if (d_->schema)
        xmlSchemaFree(d_->schema);
}

QStringList MessageValidator::schemaErrors() const { return d_->compileErrors; }

QStringList MessageValidator::validateRequest(const QByteArray &envelope) const
{
    if (!d_->schema)
        return d_->compileErrors;
    // XML_PARSE_HUGE lifts the parser's built-in size limits, which large text content such as
    // encoded byte streams could reach.
    xmlDocPtr env = xmlReadMemory(envelope.constData(), int(envelope.size()), "request.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!env)
        return {QStringLiteral("the request is not well-formed XML")};
    QStringList errors;
    xmlNodePtr root = xmlDocGetRootElement(env);
    xmlNodePtr body = root && isElement(root, kSoapEnv, "Envelope") ? firstElement(root->children) : nullptr;
    xmlNodePtr wrapper = isElement(body, kSoapEnv, "Body") ? firstElement(body->children) : nullptr;
    if (!wrapper || firstElement(wrapper->next)) {
        xmlFreeDoc(env);
        return {QStringLiteral("the request has no Body holding one element")};
    }
    // The wrapper as a document of its own, with every namespace in scope where it stood (type
    // names in xsi:type values use them).
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr copy = xmlDocCopyNode(wrapper, doc, 1);
    xmlDocSetRootElement(doc, copy);
    // The list is allocated for the caller, but the namespaces in it belong to env, so only the
    // array is freed. A prefix the copy already declares is kept, as redeclaring it would change
    // what names mean.
    if (xmlNsPtr *list = xmlGetNsList(env, wrapper)) {
        for (xmlNsPtr *ns = list; *ns; ++ns)
            if (!xmlSearchNs(doc, copy, (*ns)->prefix))
                xmlNewNs(copy, (*ns)->href, (*ns)->prefix);
        xmlFree(list);
    }
    xmlReconciliateNs(doc, copy);
    // Only the wrapper moves, into the namespace where the constructor declared one element per
    // operation, so it is matched by its local name; its children keep their own names.
    if (d_->rpc)
        xmlSetNs(copy, xmlNewNs(copy, BAD_CAST kRpcCheck, BAD_CAST "korvarpc"));
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(d_->schema);
    xmlSchemaSetValidStructuredErrors(vc, collectError, &errors);
    // Zero means valid, a positive number a validation error, a negative one an internal failure.
    // If no message came with a nonzero result, one is added to keep the empty list from reading
    // as valid.
    const int rc = xmlSchemaValidateDoc(vc, doc);
    if (rc != 0 && errors.isEmpty())
        errors << QStringLiteral("the request does not validate");
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    xmlFreeDoc(env);
    return errors;
}

}  // namespace korva::services
