// WSDL documents written from the registries, and the korva-contracts tool.

#include "services/catalogue/loader.h"
#include "services/registry/soap_serializer.h"
#include "services/registry/wsdl_writer.h"

#include <gtest/gtest.h>

#include "qt_print.h"
#include "../support/small_disk.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

using namespace korva::services;

namespace {

// Holds one parsed WSDL with an XPath context for querying it. A document that does not parse
// leaves both pointers null, so a test asserting doc is asserting well-formedness.
struct Doc {
    explicit Doc(const QByteArray &xml)
    {
        // XML_PARSE_NONET keeps the parser off the network; "wsdl.xml" is only the name libxml2
        // gives the buffer in its messages.
        doc = xmlReadMemory(xml.constData(), int(xml.size()), "wsdl.xml", nullptr, XML_PARSE_NONET);
        if (doc) {
            ctx = xmlXPathNewContext(doc);
            // In XPath 1.0 an unprefixed name matches only elements without a namespace, so these
            // prefixes are needed whatever prefixes the document itself uses. They exist for the
            // queries alone.
            xmlXPathRegisterNs(ctx, BAD_CAST "w", BAD_CAST "http://schemas.xmlsoap.org/wsdl/");
            xmlXPathRegisterNs(ctx, BAD_CAST "soap", BAD_CAST "http://schemas.xmlsoap.org/wsdl/soap/");
            xmlXPathRegisterNs(ctx, BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
        }
    }
    ~Doc()
    {
        // The context refers to nodes of the document, so it goes first.
        if (ctx)
            xmlXPathFreeContext(ctx);
        if (doc)
            xmlFreeDoc(doc);
    }
    int count(const char *xpath) const
    {
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath, ctx);
        // Zero stands for an empty node set, for an expression that yields no node set and for one
        // that fails to evaluate. A mistyped XPath therefore looks like a missing element.
        const int n = r && r->nodesetval ? r->nodesetval->nodeNr : 0;
        xmlXPathFreeObject(r);
        return n;
    }
    QString text(const char *xpath) const
    {
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xpath, ctx);
        QString out;
        // Takes the first node of the set: the value of an attribute, or the joined text of an
        // element. Without a match the result stays a null QString, which compares equal to an
        // empty one.
        if (r && r->nodesetval && r->nodesetval->nodeNr > 0) {
            xmlChar *s = xmlNodeGetContent(r->nodesetval->nodeTab[0]);
            out = QString::fromUtf8(reinterpret_cast<const char *>(s));
            xmlFree(s);
        }
        xmlXPathFreeObject(r);
        return out;
    }
    xmlDocPtr doc = nullptr;
    xmlXPathContextPtr ctx = nullptr;
};

// The path is built by joining string literals, so the build has to define KORVA_BINARY_DIR as a
// quoted string, and the tool has to be built before these tests run.
QString tool() { return QStringLiteral(KORVA_BINARY_DIR "/bin/korva-contracts"); }

// The tests expect exit codes from 0 to 3, so the initial -1 marks a run that gave no exit code.
struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun run(const QStringList &args, qint64 fileLimit = 0)
{
    QProcess p;
    // The limit is installed through a modifier that runs in the child before it executes the
    // tool, so it must be set before start(). A limit of 0 leaves the child unrestricted.
    if (fileLimit > 0)
        korvatest::limitFileSize(p, fileLimit);
    p.start(tool(), args);
    ToolRun r;
    // False covers both a tool that could not be started and one still running after 60 seconds;
    // the caller then sees code -1 and empty output.
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void collectError(void *ctx, xmlErrorPtr error)
{
    // The ctx pointer is whatever was registered with the handler, so every registration has to
    // pass a QStringList. libxml2 ends its messages with a newline, hence the trimming.
    if (error && error->message)
        static_cast<QStringList *>(ctx)->append(QString::fromUtf8(error->message).trimmed());
}

// Compiles every schema of a WSDL's types section, each imported schema resolved from the same
// document; returns the compiler's complaints.
QStringList schemaErrors(const QByteArray &wsdl, const QString &dir, QMap<QString, QString> *files_out = nullptr)
{
    // Works in three passes: name a file for each schema, write the files with their imports
    // pointing at those names, then compile them. An import may refer to a schema that comes later
    // in the document, so all names must be known before the first file is written.
    QStringList errors;
    Doc d(wsdl);
    if (!d.doc)
        return {QStringLiteral("not well-formed")};
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST "/w:definitions/w:types/xs:schema", d.ctx);
    const int n = r && r->nodesetval ? r->nodesetval->nodeNr : 0;
    QMap<QString, QString> fileOf;
    for (int i = 0; i < n; ++i) {
        xmlChar *tns = xmlGetProp(r->nodesetval->nodeTab[i], BAD_CAST "targetNamespace");
        // The key is the namespace and the file name comes from the position: the second schema
        // becomes s1.xsd. Two schemas with one target namespace would share an entry, the later
        // one winning, so imports resolve properly only with one schema per namespace.
        fileOf.insert(QString::fromUtf8(reinterpret_cast<const char *>(tns)), QStringLiteral("s%1.xsd").arg(i));
        xmlFree(tns);
    }
    QStringList files;
    for (int i = 0; i < n; ++i) {
        xmlDocPtr s = xmlNewDoc(BAD_CAST "1.0");
        // A deep copy owned by the new document. The original node stays in the WSDL tree, which d
        // still owns and frees.
        xmlNodePtr root = xmlDocCopyNode(r->nodesetval->nodeTab[i], s, 1);
        xmlDocSetRootElement(s, root);
        // Type names in attribute values use the prefixes declared on the definitions element.
        for (xmlNsPtr ns = xmlDocGetRootElement(d.doc)->nsDef; ns; ns = ns->next)
            if (ns->prefix && !xmlSearchNs(s, root, ns->prefix))
                xmlNewNs(root, ns->href, ns->prefix);
        // Imports are direct children of the schema element, so one level is enough. The name
        // compared is the local one, without its prefix.
        for (xmlNodePtr c = root->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE || !xmlStrEqual(c->name, BAD_CAST "import"))
                continue;
            xmlChar *ns = xmlGetProp(c, BAD_CAST "namespace");
            const QString file = fileOf.value(QString::fromUtf8(reinterpret_cast<const char *>(ns)));
            xmlFree(ns);
            // The location is a bare file name, which libxml2 resolves against the importing file;
            // that is why all schemas go into one directory. An import of a namespace outside this
            // document keeps its attributes as they were.
            if (!file.isEmpty())
                xmlSetProp(c, BAD_CAST "schemaLocation", BAD_CAST file.toUtf8().constData());
        }
        const QString path = dir + QStringLiteral("/s%1.xsd").arg(i);
        xmlSaveFile(path.toUtf8().constData(), s);
        xmlFreeDoc(s);
        files << path;
    }
    xmlXPathFreeObject(r);
    // Gives the caller full paths by target namespace, so that it can pick the schema declaring a
    // given element.
    if (files_out)
        for (auto it = fileOf.cbegin(); it != fileOf.cend(); ++it)
            files_out->insert(it.key(), dir + QLatin1Char('/') + it.value());
    // Starts only after every file is saved, because compiling one schema reads the files it
    // imports. Each one also gets a turn as the starting point, so a schema that nothing imports
    // is compiled too.
    for (const QString &path : files) {
        xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(path.toUtf8().constData());
        xmlSchemaSetParserStructuredErrors(ctxt, collectError, &errors);
        xmlSchemaPtr schema = xmlSchemaParse(ctxt);
        // A failed compile must never look like success, so one without any message gets a line of
        // its own.
        if (!schema && errors.isEmpty())
            errors << path + QStringLiteral(": does not compile");
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(ctxt);
    }
    return errors;
}

}  // namespace

TEST(Wsdl, EveryInterfaceGivesAWellFormedDocumentWithItsOperations)
{
    for (const InterfaceEntry *e : InvRegistry().entries()) {
        SCOPED_TRACE(qPrintable(e->type->qualifiedName()));
        const QByteArray wsdl = writeWsdl(*e);
        Doc d(wsdl);
        ASSERT_TRUE(d.doc);
        const int ops = int(e->type->operations.size());
        EXPECT_EQ(d.count("/w:definitions/w:portType/w:operation"), ops);
        EXPECT_EQ(d.count("/w:definitions/w:binding/w:operation"), ops);
        // One request and one response message per operation: the 101 operations of ICargas need
        // 202 messages. A one-way operation would break this count.
        EXPECT_EQ(d.count("/w:definitions/w:message"), 2 * ops);
        EXPECT_EQ(d.text("/w:definitions/w:binding/soap:binding/@style"),
                  e->isDocument() ? QStringLiteral("document") : QStringLiteral("rpc"));
        EXPECT_EQ(d.text("/w:definitions/@targetNamespace"), e->ns);
        // XPath positions start at 1, so operation[1] is matched with operations.front(). This
        // also checks that the writer keeps the registry's order, and it needs an interface with
        // at least one operation.
        const Operation &first = e->type->operations.front();
        EXPECT_EQ(d.text("/w:definitions/w:binding/w:operation[1]/soap:operation/@soapAction"), e->soapActionFor(first.name));
    }
}

TEST(Wsdl, DocumentStyleDescribesWrappersAndTypes)
{
    // findByName returns a list because a short name can belong to several interfaces; front()
    // takes the first.
    const InterfaceEntry *e = InvRegistry().findByName(QStringLiteral("ICargas")).front();
    Doc d(writeWsdl(*e));
    ASSERT_TRUE(d.doc);
    // The wrapper elements carry the operation's name, with "Response" added for the answer, whose
    // result element ends in "Result". The double slash passes over the type nested inside the
    // wrapper.
    EXPECT_EQ(d.count("//xs:schema/xs:element[@name='AgruparCargas']//xs:element[@name='ProtocoloCargas']"), 1);
    EXPECT_EQ(d.count("//xs:schema/xs:element[@name='AgruparCargasResponse']//xs:element[@name='AgruparCargasResult']"), 1);
    // The direct path counts only the elements in the type's own sequence, not those of types
    // nested deeper. The number has to follow any change to the registered class.
    EXPECT_EQ(d.count("//xs:complexType[@name='CargaIntegracao']/xs:sequence/xs:element"), 269);
    EXPECT_EQ(d.count("//xs:simpleType[@name='SituacaoCarga']/xs:restriction/xs:enumeration"), 17);
    // An array is a type of its own with one repeating child named after the item type.
    EXPECT_EQ(d.count("//xs:complexType[@name='ArrayOfint']/xs:sequence/xs:element[@name='int'][@maxOccurs='unbounded']"), 1);
    // PamCard: the answer's items are named "fields", as its return entry says.
    Doc p(writeWsdl(*InvRegistry().findByName(QStringLiteral("WSTransacional")).front()));
    // The predicate compares the attribute's literal text, so the prefix n1 is part of what is
    // expected. Numbering the prefixes differently would fail here even if the schema meant the
    // same.
    EXPECT_EQ(p.count("//xs:element[@name='executeResponse']//xs:element[@name='return']//xs:element[@name='fields'][@type='n1:fieldTO']"), 1);
    const InterfaceEntry *atm = InvRegistry().findByName(QStringLiteral("ATMWebSvrPortType")).front();
    Doc a(writeWsdl(*atm));
    // This request message is made of 49 separate parts and its body use is "encoded", in contrast
    // to the wrapper elements checked above.
    EXPECT_EQ(a.count("/w:definitions/w:message[@name='averbaATMRequest']/w:part"), 49);
    EXPECT_EQ(a.text("/w:definitions/w:binding/w:operation[1]/w:input/soap:body/@use"), QStringLiteral("encoded"));
}

TEST(ContractsTool, ListsShowsAndReportsNotFound)
{
    ASSERT_TRUE(QFile::exists(tool()));
    ToolRun r = run({QStringLiteral("--interfaces")});
    EXPECT_EQ(r.code, 0);
    // One line per interface and no heading, so 16 line breaks mean 16 interfaces, the size the
    // registry is also checked for further down.
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 16);
    EXPECT_TRUE(r.out.contains(QStringLiteral("6. ICargas (WSCargas) {84AE44A1-D31A-3469-0250-07F89224BC94} document, 101 operations")));

    r = run({QStringLiteral("--interface"), QStringLiteral("ICargas")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Namespace: http://tempuri.org/")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Operations: 101")));
    // The expected text spans three lines with their line breaks, so it fixes the order as well:
    // the signature, then the method's entry, then that of the parameter, directly below each
    // other.
    EXPECT_TRUE(r.out.contains(QStringLiteral("  InformarSeparacaoMercadoria(protocolo: int; percentualSeparacao: int; separacaoMercadoriaConfirmada: boolean): RetornoOfboolean2\n"
                                              "    method: [ReturnName=\"InformarSeparacaoMercadoriaResult\"] flags 5\n"
                                              "    param InformarSeparacaoMercadoriaResult: [Namespace=\"http://schemas.datacontract.org/2004/07/SGT.WebService\"] flags 4\n")))
        << qPrintable(r.out.left(2000));

    r = run({QStringLiteral("--interface"), QStringLiteral("ISMP")});
    EXPECT_EQ(r.code, 0);
    // The short name belongs to two interfaces and the tool prints both instead of rejecting it as
    // ambiguous.
    EXPECT_EQ(r.out.count(QStringLiteral("Interface: ISMP")), 2);

    r = run({QStringLiteral("--type"), QStringLiteral("Protocolos")});
    EXPECT_EQ(r.code, 0);
    // The class is registered as Protocolos4 but was asked for by its XML name, Protocolos.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Protocolos4 (WSCargas): class, XML name Protocolos")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("  Destinatario: Pessoa2, flags 5, specified flag")));

    r = run({QStringLiteral("--type"), QStringLiteral("TipoContaBanco")});
    EXPECT_TRUE(r.out.contains(QString::fromUtf8("members: Nenhum, Corrente, Poupança, Salario")));

    // A failed lookup is exit 1 with the reason on stderr and nothing on stdout, for all three
    // options that take a name. An unknown option is told apart by exit 2.
    for (const QStringList &args : {QStringList{"--interface", "INoSuch"}, QStringList{"--type", "NoSuchType"},
                                    QStringList{"--wsdl", "INoSuch", "/tmp/never-written.wsdl"}}) {
        r = run(args);
        EXPECT_EQ(r.code, 1) << qPrintable(args.join(' '));
        EXPECT_TRUE(r.err.contains(QStringLiteral("not found"))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(run({QStringLiteral("--bogus")}).code, 2);
}

// --wsdl writes through the atomic writer: a device is never written, a failed write is exit 3 with
// the previous file intact and nothing left behind.
TEST(ContractsTool, AWsdlThatCannotBeWrittenIsAnError)
{
    QTemporaryDir dir;
    const QString previous = dir.filePath(QStringLiteral("anterior.wsdl"));
    // ASSERT_TRUE contains a plain return, so it works only in a function returning void, and here
    // it leaves just the lambda.
    const auto writePrevious = [&] {
        QFile f(previous);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<previous/>");
    };
    writePrevious();
    // Each case pairs a target with the size limit for the child and the expected part of its
    // message. With 1024 bytes the ICargas WSDL, whose CargaIntegracao type alone has 269
    // elements, breaks off during the write; 0 sets no limit.
    struct Case {
        QString file;
        qint64 limit;
        const char *message;
    } cases[] = {
        {QStringLiteral("/dev/full"), 0, "not a regular file"},
        {QStringLiteral("/dev/null"), 0, "not a regular file"},
        {previous, 1024, "file larger than the allowed limit"},
        {dir.filePath(QStringLiteral("nao/existe.wsdl")), 0, "does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const ToolRun r = run({QStringLiteral("--wsdl"), QStringLiteral("ICargas"), c.file}, c.limit);
        EXPECT_EQ(r.code, 3) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(c.file)) << qPrintable(r.err);
    }
    QFile f(previous);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<previous/>"));
    // Hidden files are listed too, so a temporary file with a leading dot would show up. The old
    // file must be the only one left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("anterior.wsdl")});
    // An atomic write ends by renaming a finished file over the target. With enough rights that
    // would turn a device into a regular file, which isFile() would reveal.
    for (const char *device : {"/dev/null", "/dev/full"})
        EXPECT_FALSE(QFileInfo(QString::fromLatin1(device)).isFile()) << device;

    const ToolRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: korva-contracts"))) << qPrintable(help.out);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--wsdl NAME FILE"))) << qPrintable(help.out);
}

TEST(ContractsTool, BoletoMaps)
{
    const ToolRun r = run({QStringLiteral("--boleto")});
    EXPECT_EQ(r.code, 0);
    // The totals are fixed here, so adding or removing a map entry means changing this list. The
    // tool's wording has no singular, hence "1 entries".
    for (const char *line : {"title map: 59 entries", "print map: 1 entries", "issuer map: 11 entries",
                             "account map: 10 entries", "agreement map: 15 entries"})
        EXPECT_TRUE(r.out.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(r.out.contains(QStringLiteral("  \"VALOR\" -> column \"VALOR\", API field \"TituloValor\", tpMoney")));
}

TEST(ContractsTool, WritesAWsdlThatXmllintAccepts)
{
    QTemporaryDir dir;
    // Covers short and qualified names. "ISMP" matches two interfaces, yet writing its WSDL is
    // expected to succeed.
    for (const char *name : {"ISMP", "ApisulLog.ISMP", "WSTransacional", "SiviraFullWebServiceHttpGet", "INFe"}) {
        const QString file = dir.filePath(QLatin1String(name) + QStringLiteral(".wsdl"));
        const ToolRun r = run({QStringLiteral("--wsdl"), QLatin1String(name), file});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Doc d(f.readAll());
        EXPECT_TRUE(d.doc) << name;
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        // xmllint is optional: without it the check rests on the parse through Doc above.
        if (!xmllint.isEmpty()) {
            QProcess p;
            p.start(xmllint, {QStringLiteral("--noout"), file});
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        }
    }
}

TEST(ContractsTool, EveryInterfaceGetsAWsdlThatXmllintAcceptsAndWhoseSchemasCompile)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const auto entries = InvRegistry().entries();
    // Stops the test when the registry grows or shrinks, so that the interface counts in these
    // tests are updated together.
    ASSERT_EQ(entries.size(), 16u);
    for (const InterfaceEntry *e : entries) {
        // The qualified name is needed because "ISMP" alone fits two interfaces, and the
        // comparison below must be with this very entry.
        const QString name = e->type->qualifiedName();
        SCOPED_TRACE(qPrintable(name));
        // A new directory for each interface, since schemaErrors starts again at s0.xsd each time
        // and files of an earlier interface could otherwise remain beside the new ones.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("service.wsdl"));
        const ToolRun r = run({QStringLiteral("--wsdl"), name, file});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray wsdl = f.readAll();
        // Compared byte for byte, so the writer's output must not vary between processes, for
        // instance through a time stamp or an unstable order.
        EXPECT_EQ(wsdl, writeWsdl(*e));
        if (!xmllint.isEmpty()) {
            QProcess p;
            p.start(xmllint, {QStringLiteral("--noout"), file});
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        }
        const QStringList errors = schemaErrors(wsdl, dir.path());
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    }
}

TEST(Wsdl, ClassOverItsTwinOfTheSameXmlNameDescribesTheTwinsElements)
{
    // The HTTP twins answer with the plain classes that extend the ones ending in 2.
    const InterfaceEntry *get = InvRegistry().findByName(QStringLiteral("SiviraFullWebServiceHttpGet")).front();
    Doc d(writeWsdl(*get));
    ASSERT_TRUE(d.doc);
    EXPECT_EQ(d.count("//xs:complexType[@name='sgrCancelaProgramacaoResult']"), 1);
    // Class and base share one XML name, so an xs:extension would make the type its own base. The
    // elements are expected directly in the type's sequence instead, two for this one.
    EXPECT_EQ(d.count("//xs:complexType[@name='sgrCancelaProgramacaoResult']//xs:extension"), 0);
    EXPECT_EQ(d.count("//xs:complexType[@name='sgrCancelaProgramacaoResult']/xs:sequence/xs:element"), 2);
    EXPECT_EQ(d.count("//xs:complexType[@name='Retorno']/xs:sequence/xs:element"), 3);
    // The SOAP interface has an operation named like one of its types: one global element each.
    const InterfaceEntry *soap = InvRegistry().findByName(QStringLiteral("SiviraFullWebServiceSoap")).front();
    Doc s(writeWsdl(*soap));
    // XML Schema keeps elements and types in separate symbol spaces, so both may bear this name,
    // but two global elements with it would clash.
    EXPECT_EQ(s.count("//xs:schema/xs:element[@name='sgrRetornaReservasCliente']"), 1);
    EXPECT_EQ(s.count("//xs:complexType[@name='sgrRetornaReservasCliente']"), 1);
}

TEST(Wsdl, DocumentRequestBodiesValidateAgainstTheWsdlSchemas)
{
    struct Case {
        QString interfaceName, operation;
        // Builds the arguments once the unit is loaded, because classes are looked up by name in
        // its catalogue. The vector has no parameter names, so its order must be that of the
        // operation's parameters.
        std::function<std::vector<ContractValue>(const UnitCatalogue &)> args;
    };
    auto obj = [](const UnitCatalogue &u, const char *cls) { return createObject(u.findClass(QLatin1String(cls))); };
    const std::vector<Case> cases = {
        {QStringLiteral("ICargas"), QStringLiteral("AtualizarCarga"),
         [&](const UnitCatalogue &u) {
             auto carga = obj(u, "CargaIntegracao2");
             carga->set(QStringLiteral("NumeroCarga"), QStringLiteral("C-1"));
             carga->set(QStringLiteral("Lacres"), QVariantList{QStringLiteral("L1"), QStringLiteral("L2")});
             carga->set(QStringLiteral("DiasRestricaoEntrega"), QVariantList{QStringLiteral("Sabado")});
             carga->set(QStringLiteral("SituacaoCarga"), QStringLiteral("EmTransporte"));
             auto pessoa = obj(u, "Pessoa2");
             // Pessoa2 is passed with no field set, which checks that such an object still
             // validates as a nested element. The move hands it over to carga.
             carga->setObject(QStringLiteral("Destinatario"), std::move(pessoa));
             auto proto = obj(u, "Protocolos4");
             proto->set(QStringLiteral("protocoloIntegracaoCarga"), 7);
             proto->set(QStringLiteral("RastreamentoPedido"), QVariant());  // nillable text left empty
             std::vector<ContractValue> v;
             v.push_back(ContractValue::of(std::move(carga)));
             v.push_back(ContractValue::of(std::move(proto)));
             return v;
         }},
        {QStringLiteral("ApisulLog.ISMP"), QStringLiteral("InserePontoSMP"),
         [&](const UnitCatalogue &u) {
             auto ponto = obj(u, "SMPPontoModeloIntegracao2");
             ponto->set(QStringLiteral("Cidade"), QStringLiteral("Porto Alegre"));
             auto doc = obj(u, "SMPPontoDocumentoSMPModeloIntegracao2");
             // The list inside the document holds another object of the same class, so the request
             // exercises a type that contains itself.
             std::vector<std::unique_ptr<ContractObject>> inner;
             inner.push_back(obj(u, "SMPPontoDocumentoSMPModeloIntegracao2"));
             doc->setObjects(QStringLiteral("ListDocumentoSMP"), std::move(inner));
             std::vector<std::unique_ptr<ContractObject>> docs;
             docs.push_back(std::move(doc));
             ponto->setObjects(QStringLiteral("Documentos"), std::move(docs));
             std::vector<std::unique_ptr<ContractObject>> pontos;
             pontos.push_back(std::move(ponto));
             std::vector<ContractValue> v;
             v.push_back(ContractValue::of(QVariant(42)));
             v.push_back(ContractValue::of(std::move(pontos)));
             v.push_back(ContractValue::of(QVariant(qlonglong(9))));
             return v;
         }},
        {QStringLiteral("WSTransacional"), QStringLiteral("execute"),
         [&](const UnitCatalogue &u) {
             auto req = obj(u, "requestTO");
             req->set(QStringLiteral("context"), QStringLiteral("ctx"));
             std::vector<std::unique_ptr<ContractObject>> fields;
             // Two entries make the "fields" element repeat, which a single one would not show.
             for (const char *k : {"a", "b"}) {
                 auto f = obj(u, "fieldTO");
                 f->set(QStringLiteral("key"), QLatin1String(k));
                 f->set(QStringLiteral("value"), QStringLiteral("v"));
                 fields.push_back(std::move(f));
             }
             req->setObjects(QStringLiteral("fields"), std::move(fields));
             std::vector<ContractValue> v;
             v.push_back(ContractValue::of(std::move(req)));
             return v;
         }},
        {QStringLiteral("WSIntegracaoRavex.SiviraFullWebServiceSoap"), QStringLiteral("ImportarViagem"),
         [&](const UnitCatalogue &u) {
             auto viagem = obj(u, "Viagem");
             viagem->set(QStringLiteral("Identificador"), QStringLiteral("V1"));
             // Required dates are always written, so a valid request gives them values.
             viagem->set(QStringLiteral("EstimativaInicio"), QDateTime(QDate(2026, 1, 5), QTime(6, 0), Qt::UTC));
             viagem->set(QStringLiteral("EstimativaFim"), QDateTime(QDate(2026, 1, 5), QTime(18, 0), Qt::UTC));
             std::vector<ContractValue> v;
             v.push_back(ContractValue::of(QStringLiteral("login")));
             v.push_back(ContractValue::of(QStringLiteral("secret")));
             v.push_back(ContractValue::of(std::move(viagem)));
             return v;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.interfaceName + QLatin1Char('.') + c.operation));
        const InterfaceEntry *e = InvRegistry().findByName(c.interfaceName).front();
        std::vector<ContractValue> values = c.args(*loadedUnit(e->type->unit));
        // These pointers refer to elements of values, so that vector must stay unchanged until the
        // request has been written.
        std::vector<const ContractValue *> args;
        for (const ContractValue &v : values)
            args.push_back(&v);
        const QByteArray envelope = SoapSerializer().request(e->type, c.operation, args);

        // Has to outlive the schema parse below, which reads the main schema and its imports from
        // this directory.
        QTemporaryDir dir;
        QMap<QString, QString> files;
        const QStringList errors = schemaErrors(writeWsdl(*e), dir.path(), &files);
        ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));

        // The wrapper element inside the Body, as a document of its own.
        xmlDocPtr env = xmlReadMemory(envelope.constData(), int(envelope.size()), "request.xml", nullptr, XML_PARSE_NONET);
        ASSERT_TRUE(env);
        // Walks the envelope's children by local name, passing over white space and any element
        // that comes before Body.
        xmlNodePtr body = xmlDocGetRootElement(env)->children;
        while (body && (body->type != XML_ELEMENT_NODE || !xmlStrEqual(body->name, BAD_CAST "Body")))
            body = body->next;
        ASSERT_TRUE(body);
        xmlNodePtr wrapper = body->children;
        while (wrapper && wrapper->type != XML_ELEMENT_NODE)
            wrapper = wrapper->next;
        ASSERT_TRUE(wrapper);
        // Schema validation begins at the root element, and the WSDL's schemas declare the
        // wrapper, not the SOAP envelope. The copy leaves the envelope's tree whole, so both
        // documents are freed separately.
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        xmlDocSetRootElement(doc, xmlDocCopyNode(wrapper, doc, 1));
        // Declares in the new document the namespaces its nodes use, which may have been declared
        // on the envelope.
        xmlReconciliateNs(doc, xmlDocGetRootElement(doc));

        QStringList invalid;
        // The wrapper is declared in the schema whose target namespace is the interface's own; the
        // other schemas come in through its imports.
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(files.value(e->ns).toUtf8().constData());
        xmlSchemaPtr schema = xmlSchemaParse(pc);
        ASSERT_TRUE(schema);
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(vc, collectError, &invalid);
        // Returns 0 for a valid document, a positive code for an invalid one and -1 for an
        // internal failure, so comparing with 0 catches both kinds.
        const int rc = xmlSchemaValidateDoc(vc, doc);
        EXPECT_EQ(rc, 0) << qPrintable(invalid.join(QLatin1Char('\n'))) << "\n" << envelope.constData();
        // The validation context refers to the schema, so it is freed before it.
        xmlSchemaFreeValidCtxt(vc);
        xmlSchemaFree(schema);
        xmlSchemaFreeParserCtxt(pc);
        xmlFreeDoc(doc);
        xmlFreeDoc(env);
    }
}
