// What the SOAP writer refuses and how it writes what XML cannot hold as plain text: characters
// XML forbids, values outside their schema types, nesting of any depth, referenced documents,
// the registered encoding, byte streams; and the settings checked at load.

#include "services/catalogue/loader.h"
#include "services/registry/contract_object.h"
#include "services/registry/message_validator.h"
#include "services/registry/soap_serializer.h"
#include "services/registry/wsdl_writer.h"

#include <gtest/gtest.h>

#include "qt_print.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

using namespace korva::services;

namespace {

// The name may be bare ("ICargas") or carry its unit ("ApisulLogProd.ISMP"); the qualified form
// picks one of several units that share an interface name. It must be registered, since front()
// needs a non-empty result.
const InterfaceEntry *intf(const char *name) { return InvRegistry().findByName(QLatin1String(name)).front(); }

// EXPECT_TRUE does not stop the test: an unknown class is reported with its unit and name, and
// null still goes back to the caller. The unit itself must be loaded, because findClass is called
// on it directly.
const ClassType *cls(const char *unit, const char *name)
{
    const ClassType *c = loadedUnit(QLatin1String(unit))->findClass(QLatin1String(name));
    EXPECT_TRUE(c) << unit << "." << name;
    return c;
}

// Arguments are matched to the operation's parameters by position, so the order of values matters.
QByteArray request(const char *interfaceName, const char *operation, std::vector<ContractValue> &values)
{
    // These point into the caller's vector, which keeps ownership; they stay valid because nothing
    // adds to it during the call.
    std::vector<const ContractValue *> args;
    for (const ContractValue &v : values)
        args.push_back(&v);
    return SoapSerializer().request(intf(interfaceName)->type, QLatin1String(operation), args);
}

// The text of the first element with this local name (libxml2 reading the bytes as declared).
QString textOf(const QByteArray &xml, const char *localName, bool *found = nullptr)
{
    // With no encoding passed in, libxml2 goes by the XML declaration, so a message whose bytes
    // contradict its declaration fails or reads back wrong. NONET keeps the parser off the
    // network, and "m.xml" is just a label for messages.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "m.xml", nullptr, XML_PARSE_NONET);
    EXPECT_TRUE(doc) << xml.constData();
    QString out;
    // An absent element and an empty one both give an empty string; found is what tells them
    // apart.
    if (found)
        *found = false;
    if (doc) {
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        // Matching on local-name() finds the element whatever its prefix or namespace.
        const QByteArray xp = "//*[local-name()='" + QByteArray(localName) + "']";
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xp.constData(), ctx);
        if (r && r->nodesetval && r->nodesetval->nodeNr > 0) {
            // The result is a newly allocated UTF-8 copy of all text below the node, whatever the
            // encoding of the document, and the caller frees it with xmlFree.
            xmlChar *s = xmlNodeGetContent(r->nodesetval->nodeTab[0]);
            out = QString::fromUtf8(reinterpret_cast<const char *>(s));
            xmlFree(s);
            if (found)
                *found = true;
        }
        // The node set points at nodes inside doc, so the XPath result and context go before the
        // document.
        xmlXPathFreeObject(r);
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
    }
    return out;
}

// Runs f and returns the text of a ContractError, or the fixed string "(no error)" that the tests
// compare with. Any other exception type passes through and fails the test.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ContractError &e) {
        return e.what();
    }
    return "(no error)";
}

// A chain of nested documents `depth` deep, built without recursion.
std::unique_ptr<ContractObject> documentChain(int depth)
{
    const ClassType *doc = cls("ApisulLogProd", "SMPPontoDocumentoSMPModeloIntegracao2");
    auto current = createObject(doc);
    // Grows from the innermost document outwards, each pass putting the chain so far inside a new
    // parent. A depth of 3 is the first object plus two passes, and the outermost object is
    // returned.
    for (int i = 1; i < depth; ++i) {
        auto parent = createObject(doc);
        std::vector<std::unique_ptr<ContractObject>> list;
        // A unique_ptr cannot be copied out of an initializer list, so the one-item list is filled
        // by moving.
        list.push_back(std::move(current));
        parent->setObjects(QStringLiteral("ListDocumentoSMP"), std::move(list));
        current = std::move(parent);
    }
    return current;
}

}  // namespace

// Sends each text by two routes, as a plain parameter and as a property deep in an object array,
// because the error has to give the right location in both.
TEST(SoapWriter, TextsWithCharactersXmlForbidsAreRefusedNamingTheField)
{
    // The form feed literal is split after \x0C because a hex escape would go on to swallow the
    // letters "fee" of "feed". The surrogate cases cover a high half without its low half and a
    // low half without its high half; the ox emoji is a complete pair and must pass.
    struct Case {
        QString text;
        const char *named;  // in the message, or nullptr when the text is written as it is
    } cases[] = {
        {QStringLiteral("a\x01z"), "U+0001"},
        {QString(QChar(0)), "U+0000"},
        {QStringLiteral("form\x0C" "feed"), "U+000C"},
        {QString(QChar(0xFFFE)), "U+FFFE"},
        {QString(QChar(0xD800)) + QStringLiteral("x"), "lone surrogate U+D800"},
        {QStringLiteral("x") + QString(QChar(0xDC00)), "lone surrogate U+DC00"},
        {QStringLiteral("tab\tline\ncarriage\r<&>\"'"), nullptr},
        {QString::fromUtf8("carne \xF0\x9F\x90\x82 bovina \xC3\xA7"), nullptr},  // a pair of surrogates
        {QString(), nullptr},
    };
    for (const Case &c : cases) {
        // Shown as hex, since several of these texts hold characters that do not print.
        SCOPED_TRACE(qPrintable(c.text.toUtf8().toHex()));
        // As an operation parameter.
        std::vector<ContractValue> v;
        v.push_back(ContractValue::of(QVariant(c.text)));
        QByteArray xml;
        // When request throws, the assignment never happens and xml stays empty, so xml is looked
        // at only in the branch that expects no error.
        const std::string param = errorOf([&] { xml = request("ICargas", "ConsultarCargaAtivaPorNumero", v); });
        // As a property two objects down, in an array.
        auto doc = createObject(cls("ApisulLogProd", "SMPPontoDocumentoSMPModeloIntegracao2"));
        // The tree is built from the inside out: each object gets its content first and is then
        // moved into its parent's list, after which the local pointer is null.
        doc->set(QStringLiteral("Documento"), c.text);
        auto ponto = createObject(cls("ApisulLogProd", "SMPPontoModeloIntegracao2"));
        std::vector<std::unique_ptr<ContractObject>> docs, pontos;
        docs.push_back(std::move(doc));
        ponto->setObjects(QStringLiteral("Documentos"), std::move(docs));
        pontos.push_back(std::move(ponto));
        std::vector<ContractValue> nested;
        // Three arguments in parameter order, with the array of points second, as the element path
        // listPontoSMP in the expected error shows.
        nested.push_back(ContractValue::of(QVariant(1)));
        nested.push_back(ContractValue::of(std::move(pontos)));
        nested.push_back(ContractValue::of(QVariant(qlonglong(2))));
        QByteArray nestedXml;
        const std::string property = errorOf([&] { nestedXml = request("ApisulLogProd.ISMP", "InserePontoSMP", nested); });
        if (c.named) {
            EXPECT_NE(param.find(c.named), std::string::npos) << param;
            EXPECT_NE(param.find("ICargas.ConsultarCargaAtivaPorNumero: parameter numeroCarga (element ConsultarCargaAtivaPorNumero/numeroCarga)"),
                      std::string::npos) << param;
            // The message gives two names for the same place: the class as the catalogue knows it,
            // ending in "2", and the element path as written, where the schema name has no "2".
            EXPECT_NE(property.find(c.named), std::string::npos) << property;
            EXPECT_NE(property.find("ISMP.InserePontoSMP: SMPPontoDocumentoSMPModeloIntegracao2.Documento (element "
                                    "InserePontoSMP/listPontoSMP/SMPPontoModeloIntegracao/Documentos/"
                                    "SMPPontoDocumentoSMPModeloIntegracao/Documento)"),
                      std::string::npos) << property;
        } else {
            EXPECT_EQ(param, "(no error)");
            EXPECT_EQ(property, "(no error)");
            if (!c.text.isNull()) {  // a null text is nil
                // Parsers turn a raw carriage return into a line feed, so the text with "\r"
                // compares equal only if the writer emits it as a character reference.
                EXPECT_EQ(textOf(xml, "numeroCarga"), c.text);
            }
            // This holds for the null text too: textOf then gives an empty string, and Qt treats
            // null and empty strings as equal.
            EXPECT_EQ(textOf(nestedXml, "Documento"), c.text);
        }
    }
}

TEST(SoapWriter, ValuesOutsideTheirSchemaTypesAreRefused)
{
    // A small class of our own, one property per kind.
    ClassType fixture;
    // Built by hand so the limits of each kind can be tried without depending on which classes the
    // catalogue happens to contain.
    fixture.name = fixture.xmlName = QStringLiteral("Fixture");
    fixture.ns = QStringLiteral("urn:fixture");
    const Kind kinds[] = {Kind::Int, Kind::Short, Kind::Byte, Kind::Long, Kind::Double, Kind::Decimal, Kind::DateTime};
    // Each property is named after its kind, so a case can find its property, its element and its
    // error text from the kind alone.
    for (Kind k : kinds)
        fixture.ownProperties.push_back({kindName(k), TypeRef{k, nullptr}, 1, true, false, {}});
    // The Int maximum is widened to qlonglong before 1 is added, so the sum does not overflow.
    // Decimal digits are counted without leading zeros: "000123456789012345678901.234" has 21 + 3
    // = 24 and just fits. Zeros after the point do count, so 1.0e-30 has 30, and -1.0e308 written
    // out has 309. An unset QVariant gives the kind's default, while a QDateTime that is present
    // but invalid is refused.
    struct Case {
        Kind kind;
        QVariant value;
        const char *written;  // the element's text, or nullptr when refused
        const char *message;
    } cases[] = {
        {Kind::Int, qlonglong(std::numeric_limits<qint32>::max()), "2147483647", nullptr},
        {Kind::Int, qlonglong(std::numeric_limits<qint32>::max()) + 1, nullptr, "outside -2147483648..2147483647"},
        {Kind::Int, QStringLiteral("doze"), nullptr, "\"doze\" is not a whole number"},
        {Kind::Short, 40000, nullptr, "outside -32768..32767"},
        {Kind::Byte, 255, "255", nullptr},
        {Kind::Byte, -1, nullptr, "outside 0..255"},
        {Kind::Long, std::numeric_limits<qlonglong>::min(), "-9223372036854775808", nullptr},
        {Kind::Double, std::nan(""), "NaN", nullptr},
        {Kind::Double, -HUGE_VAL, "-INF", nullptr},
        {Kind::Double, 0.1, "0.1", nullptr},
        {Kind::Decimal, QStringLiteral("-12.500"), "-12.500", nullptr},
        {Kind::Decimal, QStringLiteral("1,5"), nullptr, "\"1,5\" is not a decimal number"},
        {Kind::Decimal, HUGE_VAL, nullptr, "is not a decimal number"},
        {Kind::Decimal, QStringLiteral("000123456789012345678901.234"), "000123456789012345678901.234", nullptr},
        {Kind::Decimal, QStringLiteral("1234567890123456789012345"), nullptr, "has 25 digits; a decimal carries at most 24"},
        {Kind::Decimal, -1.0e308, nullptr, "has 309 digits"},
        {Kind::Decimal, 1.0e-30, nullptr, "has 30 digits"},
        {Kind::Decimal, QVariant(), "0", nullptr},
        {Kind::DateTime, QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC), "2026-02-03T04:05:06.000Z", nullptr},
        {Kind::DateTime, QStringLiteral("2026-02-30T00:00:00"), nullptr, "is not a date and time"},
        {Kind::DateTime, QStringLiteral("ontem"), nullptr, "is not a date and time"},
        {Kind::DateTime, QDateTime(), nullptr, "invalid"},
        {Kind::DateTime, QVariant(), "0001-01-01T00:00:00", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(kindName(c.kind) + QLatin1Char(' ') + c.value.toString()));
        ContractObject o(&fixture);
        // This stands outside errorOf, so set must accept a value of the wrong type or range; the
        // refusal is expected only when the object is written.
        o.set(kindName(c.kind), c.value);
        QByteArray xml;
        const std::string error = errorOf([&] { xml = SoapSerializer().element(o, QStringLiteral("root"), fixture.ns); });
        if (c.written) {
            EXPECT_EQ(error, "(no error)");
            EXPECT_EQ(textOf(xml, kindName(c.kind).toLatin1().constData()), QLatin1String(c.written));
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            // Besides the reason, the message must name the class and property, for example
            // "Fixture.Int".
            EXPECT_NE(error.find(("Fixture." + kindName(c.kind)).toStdString()), std::string::npos) << error;
        }
    }
    // Out-of-range enumeration values given as arguments.
    const InterfaceEntry *cte = intf("ICTe");
    // Finds an operation by shape, six parameters with an enumeration second, and stops after the
    // first match.
    for (const Operation &op : cte->type->operations) {
        if (op.params.size() != 6 || op.params[1].type.kind != Kind::Enum)
            continue;
        // The other five arguments stay default-constructed, so the error has to come from the 99
        // in second place.
        std::vector<ContractValue> v(6);
        v[1] = ContractValue::of(QVariant(99));
        std::vector<const ContractValue *> args;
        for (auto &x : v)
            args.push_back(&x);
        const std::string error = errorOf([&] { SoapSerializer().request(cte->type, op.name, args); });
        EXPECT_NE(error.find("has no member 99"), std::string::npos) << error;
        break;
    }
}

// A destructor or writer that called itself once per level would run out of stack at these depths.
// The deepest chain, 300000, is built and freed but not written.
TEST(SoapWriter, NestingOfAnyDepthIsWrittenAndFreedWithoutRecursion)
{
    struct Case {
        int depth;
        bool write;
    } cases[] = {{2, true}, {30000, true}, {100000, true}, {300000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.depth);
        int freed = 0;
        // The observer is shared by all ContractObjects and holds a reference to freed, so it must
        // be removed before freed goes out of scope.
        ContractObject::setDestroyObserver([&](const ContractObject &) { ++freed; });
        {
            std::vector<std::unique_ptr<ContractObject>> pontos;
            auto ponto = createObject(cls("ApisulLogProd", "SMPPontoModeloIntegracao2"));
            std::vector<std::unique_ptr<ContractObject>> docs;
            docs.push_back(documentChain(c.depth));
            ponto->setObjects(QStringLiteral("Documentos"), std::move(docs));
            pontos.push_back(std::move(ponto));
            std::vector<ContractValue> v;
            v.push_back(ContractValue::of(QVariant(1)));
            v.push_back(ContractValue::of(std::move(pontos)));
            v.push_back(ContractValue::of(QVariant(qlonglong(2))));
            if (c.write) {
                // textOf would not do for this message: libxml2, without its option for huge
                // documents, rejects nesting far shallower than 30000 levels.
                const QByteArray xml = request("ApisulLogProd.ISMP", "InserePontoSMP", v);
                // Read back by a reader with no depth limit: every level is there and closed.
                QXmlStreamReader r(xml);
                int documents = 0;
                // atEnd also turns true on a parse error, so the loop ends on broken XML as well;
                // hasError afterwards tells the two apart.
                while (!r.atEnd())
                    if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("SMPPontoDocumentoSMPModeloIntegracao"))
                        ++documents;
                EXPECT_FALSE(r.hasError()) << qPrintable(r.errorString());
                EXPECT_EQ(documents, c.depth);
            }
        }
        // By now the inner block has closed and destroyed everything it built, so the count is
        // complete.
        ContractObject::setDestroyObserver(nullptr);
        // The extra one is the point that holds the chain: a depth of 2 frees two documents and
        // one point, 3 in all.
        EXPECT_EQ(freed, c.depth + 1);
    }
}

// The property holds a whole XML document as bytes. The writer has to parse it and place its root
// in the message with its own namespaces, rather than copy the bytes across.
TEST(SoapWriter, ReferencedDocumentsAreParsedAndWrittenAgainWithTheirNamespaces)
{
    const QString ravex = loadedSettings().ravex;
    // The first case has no namespace and must not pick one up from the element around it. The
    // ISO-8859-1 case has to be decoded by its own declaration, or the byte E3 would be lost. A
    // DTD is refused in every form tried here: external entity, internal entities and external
    // subset. An empty document counts as one that does not parse.
    struct Case {
        QByteArray document;
        const char *refused;       // part of the error, or nullptr
        const char *rootNs;        // namespace of the written root
        const char *check;         // an XPath (prefix x = XML Schema) that must find a node
    } cases[] = {
        {"<NewDataSet><Table><ID>1</ID></Table></NewDataSet>", nullptr, "", "/*/*[local-name()='NewDataSet' and namespace-uri()='']/Table/ID[.='1']"},
        {"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\" id=\"NewDataSet\">"
         "<xs:element name=\"NewDataSet\" msdata:IsDataSet=\"true\" type=\"xs:string\"/></xs:schema>",
         nullptr, "http://www.w3.org/2001/XMLSchema", "//x:element[@type='xs:string'][@*[local-name()='IsDataSet']='true']"},
        {"<d xmlns=\"urn:other\"><e a=\"1 &amp; 2\"/><!-- note --><?pi data?><![CDATA[<raw>]]></d>", nullptr, "urn:other",
         "//*[local-name()='e'][@a='1 & 2']"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>S\xE3o</r>", nullptr, "", "//r[.='S\xC3\xA3o']"},
        {"<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>", "carries a DTD", nullptr, nullptr},
        {"<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>", "carries a DTD", nullptr, nullptr},
        {"<!DOCTYPE r SYSTEM \"http://example.com/r.dtd\"><r/>", "carries a DTD", nullptr, nullptr},
        {"<r>&undeclared;</r>", "does not parse", nullptr, nullptr},
        {"<r><unclosed></r>", "does not parse", nullptr, nullptr},
        {"", "does not parse", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.document.constData());
        auto rd = createObject(cls("WSIntegracaoRavex", "ReturnDataset"));
        rd->setXml(QStringLiteral("schema"), std::make_shared<const QByteArray>(c.document));
        QByteArray xml;
        const std::string error = errorOf([&] { xml = SoapSerializer().element(*rd, QStringLiteral("ReturnDataset"), ravex); });
        if (c.refused) {
            EXPECT_NE(error.find(c.refused), std::string::npos) << error;
            EXPECT_NE(error.find("ReturnDataset.schema"), std::string::npos) << error;
            continue;
        }
        // Fatal, because the steps below follow pointers into the parsed result.
        ASSERT_EQ(error, "(no error)");
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "m.xml", nullptr, XML_PARSE_NONET);
        ASSERT_TRUE(doc) << xml.constData();
        // The embedded root sits directly under ReturnDataset, with no "schema" element between
        // them, although errors call the property ReturnDataset.schema. Text nodes before it are
        // skipped.
        xmlNodePtr root = xmlDocGetRootElement(doc)->children;
        while (root && root->type != XML_ELEMENT_NODE)
            root = root->next;
        ASSERT_TRUE(root);
        // A node without a namespace has a null ns, which is compared as "".
        EXPECT_EQ(QString::fromUtf8(root->ns ? reinterpret_cast<const char *>(root->ns->href) : ""), QLatin1String(c.rootNs))
            << xml.constData();
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        // Prefixes in an XPath are resolved through the context and not through the document, so x
        // has to be registered before the check runs.
        xmlXPathRegisterNs(ctx, BAD_CAST "x", BAD_CAST "http://www.w3.org/2001/XMLSchema");
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST c.check, ctx);
        // Exactly one match is required, so content written twice fails as well.
        EXPECT_TRUE(r && r->nodesetval && r->nodesetval->nodeNr == 1) << xml.constData();
        xmlXPathFreeObject(r);
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
    }
}

TEST(SoapWriter, TheRegisteredEncodingIsDeclaredAndUsed)
{
    struct Case {
        const char *interfaceName, *operation;
        QByteArray declaration;
    } cases[] = {
        {"ATMWebSvrPortType", "listaErros", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
        {"IQVNCep", "ConsultaCep", "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
        {"WSTransacional", "execute", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},  // none registered
    };
    // The accented letters of the first two words, and the o-acute, exist in Latin-1; the dash and
    // the two Polish letters around that o do not, so one text exercises both ways of writing. The
    // literal is split before "d" because "d" is a hex digit and would extend \xB3.
    const QString text = QString::fromUtf8("S\xC3\xA3o Jo\xC3\xA3o \xE2\x80\x93 \xC5\x81\xC3\xB3""d\xC5\xBA");  // São João – Łódź
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interfaceName);
        const InterfaceEntry *e = intf(c.interfaceName);
        std::vector<ContractValue> v;
        // Every string parameter of the interface's first operation gets the text; parameters of
        // other kinds get a default value.
        for (const Param &p : e->type->operations.front().params)
            v.push_back(p.type.kind == Kind::String ? ContractValue::of(QVariant(text)) : ContractValue());
        const QByteArray xml = request(c.interfaceName, e->type->operations.front().name.toLatin1().constData(), v);
        // Compared in lower case, since encoding names do not depend on case; the first 80 bytes
        // are shown on failure.
        EXPECT_TRUE(xml.toLower().startsWith(c.declaration.toLower())) << xml.left(80).constData();
        if (e->encoding == QLatin1String("ISO-8859-1")) {
            EXPECT_TRUE(xml.contains("S\xE3o Jo\xE3o")) << "Latin-1 bytes";
            // The numbers are decimal code points: 8211 is U+2013, the dash, and 321 is U+0141,
            // the L with stroke.
            EXPECT_TRUE(xml.contains("&#8211;") && xml.contains("&#321;")) << "characters outside Latin-1 as references";
            // Reading the message back turns the references into characters again, so the whole
            // text must match.
            EXPECT_EQ(textOf(xml, "usuario"), text);
        } else if (!v.empty() && v.front().scalar.isValid()) {
            EXPECT_TRUE(xml.contains(text.toUtf8()));
        }
    }
}

TEST(SoapWriter, ByteStreamsTravelAsBase64InTheMessageAndTheWsdl)
{
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string: 2 bytes, 21 of declaration, 6 of element and 1 at the end make 30.
    const QByteArray bytes("\x00\xFF<?xml version=\"1.0\"?><NFe/>\x01", 30);
    // Bytes may come as a QByteArray or as a list of numbers. An empty array and an unset value
    // must both still write the element, with nothing in it.
    struct Case {
        const char *interfaceName, *operation, *param;
        QVariant value;
        QByteArray expected;
    } cases[] = {
        {"INFe", "EnviarArquivoXMLNFe", "arquivo", bytes, bytes},
        {"INFe", "EnviarStreamImagemCanhoto", "imagem", QVariantList{0, 127, 255}, QByteArray("\x00\x7F\xFF", 3)},
        {"ICTe", "EnviarArquivoXMLCTe", "arquivo", QByteArray(), QByteArray()},
        {"IMDFe", "EnviarArquivoXMLMDFe", "arquivo", QVariant(), QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        std::vector<ContractValue> v;
        // A list has to go through ofItems to become an array of items; anything else is passed as
        // a single value.
        v.push_back(c.value.typeId() == QMetaType::QVariantList ? ContractValue::ofItems(c.value.toList()) : ContractValue::of(c.value));
        const QByteArray xml = request(c.interfaceName, c.operation, v);
        bool found = false;
        const QString text = textOf(xml, c.param, &found);
        EXPECT_TRUE(found);
        // Without the abort option, fromBase64 skips characters that are not base64 and could hide
        // bad output.
        EXPECT_EQ(QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors), c.expected);
        // The stream must not be written as an array with one element per byte.
        EXPECT_FALSE(xml.contains("unsignedByte"));
        const MessageValidator validator(*intf(c.interfaceName));
        // The validator returns a list of problems, so an empty list means the request fits the
        // interface's own schema.
        EXPECT_EQ(validator.validateRequest(xml), QStringList()) << xml.constData();
    }
    // 256 is the first number past the byte range; the valid 1 before it shows that the message
    // names the item at fault.
    ContractValue notBytes = ContractValue::ofItems({1, 256});
    std::vector<const ContractValue *> args{&notBytes};
    EXPECT_NE(errorOf([&] { SoapSerializer().request(intf("INFe")->type, QStringLiteral("EnviarArquivoXMLNFe"), args); })
                  .find("\"256\" is not a byte"),
              std::string::npos);
    const QByteArray wsdl = writeWsdl(*intf("INFe"));
    // The match includes the line break and indentation, so a change to the layout of the WSDL
    // writer has to be repeated here.
    EXPECT_TRUE(wsdl.contains("<xs:simpleType name=\"StreamBody\">\n        <xs:restriction base=\"xs:base64Binary\"/>"))
        << "StreamBody is base64Binary";
}

TEST(SoapWriter, EveryWsdlHasAServiceWithAPortPerBindingAtTheConfiguredAddress)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("contracts.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The key is unit and interface joined by a dot; the environment variable below joins them
    // with an underscore.
    f.write("[endpoints]\nWSCargas.ICargas=https://cargas.example.net/ws/Cargas.svc\n");
    // Closing flushes the text to disk, which must happen before the catalogue is loaded from it.
    f.close();
    qputenv("KORVA_CONTRACTS_CONFIG", ini.toLocal8Bit());
    // This address contains a query and a second "=", both of which must reach the WSDL unchanged.
    qputenv("KORVA_ENDPOINT_ApisulLog_ISMP", "https://apisul.example.net/SMP.svc?wsdl=1");
    // Settings are read at load, so the new values take effect only after the catalogue is
    // released and loaded again.
    releaseCatalogue();
    loadCatalogue();
    EXPECT_TRUE(loadErrors().isEmpty()) << qPrintable(loadErrors().join('\n'));
    for (const InterfaceEntry *e : InvRegistry().entries()) {
        SCOPED_TRACE(qPrintable(e->type->qualifiedName()));
        const QByteArray wsdl = writeWsdl(*e);
        xmlDocPtr doc = xmlReadMemory(wsdl.constData(), int(wsdl.size()), "w.wsdl", nullptr, XML_PARSE_NONET);
        ASSERT_TRUE(doc);
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        xmlXPathRegisterNs(ctx, BAD_CAST "w", BAD_CAST "http://schemas.xmlsoap.org/wsdl/");
        xmlXPathRegisterNs(ctx, BAD_CAST "soap", BAD_CAST "http://schemas.xmlsoap.org/wsdl/soap/");
        // Gives 0 both when nothing matches and when the expression cannot be evaluated.
        auto count = [&](const QByteArray &xp) {
            xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST xp.constData(), ctx);
            const int n = r && r->nodesetval ? r->nodesetval->nodeNr : 0;
            xmlXPathFreeObject(r);
            return n;
        };
        const int bindings = count("/w:definitions/w:binding");
        EXPECT_EQ(bindings, 1);
        EXPECT_EQ(count("/w:definitions/w:service/w:port"), bindings);
        // Three sources are covered: the address from the ini file, the one from the environment
        // and, for all other interfaces, a default built from unit and interface name.
        const QString expected = e->type->qualifiedName() == QLatin1String("WSCargas.ICargas")
                                     ? QStringLiteral("https://cargas.example.net/ws/Cargas.svc")
                                 : e->type->qualifiedName() == QLatin1String("ApisulLog.ISMP")
                                     ? QStringLiteral("https://apisul.example.net/SMP.svc?wsdl=1")
                                     : QStringLiteral("https://endpoint.invalid/%1/%2").arg(e->type->unit, e->type->name);
        // The prefix is compared as plain text, so the port must refer to its binding with the
        // prefix tns and a name made of the interface name plus "Binding".
        const QByteArray xp = "/w:definitions/w:service/w:port[@binding='tns:" + e->type->name.toUtf8()
                              + "Binding']/soap:address[@location='" + expected.toUtf8() + "']";
        EXPECT_EQ(count(xp), 1) << xp.constData();
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
    }
    // The environment belongs to the whole process, so the variables are removed and the catalogue
    // reloaded before later tests use it.
    qunsetenv("KORVA_CONTRACTS_CONFIG");
    qunsetenv("KORVA_ENDPOINT_ApisulLog_ISMP");
    releaseCatalogue();
    loadCatalogue();
}

// Sets one bad value at a time and checks it twice: in the catalogue loaded here, and in the
// command-line tool run as a separate process.
TEST(SoapWriter, SettingsOfTheWrongShapeAreReportedAtLoadAndStopTheTool)
{
    // The expected shape differs by setting: the service namespace needs the path "/", the data
    // contract namespace must not end in "/", and the PamCard one may have no path at all.
    struct Case {
        const char *variable;
        QByteArray value;
        const char *message;
        const char *unitLeftOut;  // a unit that uses the value and so does not load
    } cases[] = {
        {"KORVA_NS_SERVICE", "http://x.org", "its path must be \"/\"", "WSCargas"},
        {"KORVA_NS_SERVICE", "http://x.org/\x01", "control character U+0001", "ApisulLog"},
        {"KORVA_NS_SERVICE", "http://x.org/a b/", "holds a blank", "WSNFe"},
        {"KORVA_NS_SERVICE", "x.org/", "not an http address", "WSCTe"},
        {"KORVA_NS_DATACONTRACT", "http://dc.example.com/", "must not end in \"/\"", "WSMDFe"},
        {"KORVA_NS_SERIALIZATION", "http://ser.example.com/?q=1", "no query or fragment", "WSCargas"},
        {"KORVA_NS_RAVEX", "http://ravex.example.com/Service.asmx", "its path must be \"/sivirafull/Service.asmx\"", "WSIntegracaoRavex"},
        {"KORVA_NS_SAFETRACE", "http://safetrace.example.com", "its path must be \"/\"", "WSIntegracaoSafeTrace"},
        {"KORVA_NS_PAMCARD", "http://pamcard.example.com/ws", "it must have no path", "WS_PamCard"},
        {"KORVA_ENDPOINT_WS_CEP_IQVNCep", "ftp://cep.example.com/", "not an http address", "WS_CEP"},
        {"KORVA_ENDPOINT_WS_MDE_IQVN", "https://mde.example.com/\x7F", "control character U+007F", "WS_MDE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variable);
        qputenv(c.variable, c.value);
        releaseCatalogue();
        loadCatalogue();
        const QString errors = loadErrors().join(QLatin1Char('\n'));
        EXPECT_TRUE(errors.contains(QLatin1String(c.message))) << qPrintable(errors);
        // The report must name the variable as well as the problem, so the user knows which
        // setting to correct.
        EXPECT_TRUE(errors.contains(QLatin1String(c.variable))) << qPrintable(errors);
        // Just the units that depend on the bad value drop out; the next check shows that a unit
        // using none of these settings still loads.
        EXPECT_EQ(loadedUnit(QLatin1String(c.unitLeftOut)), nullptr);
        EXPECT_TRUE(loadedUnit(QStringLiteral("U_AverbacaoSeguroATM")));  // uses none of them
        QProcess tool;
        // The child process inherits this environment, so it has to run before the variable is
        // unset.
        tool.start(QStringLiteral(KORVA_BINARY_DIR "/bin/korva-contracts"), {QStringLiteral("--interfaces")});
        // Fatal, because the exit code means nothing until the process has ended; the limit is 60
        // seconds.
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains(QLatin1String(c.message)));
        qunsetenv(c.variable);
    }
    releaseCatalogue();
    loadCatalogue();
    EXPECT_TRUE(loadErrors().isEmpty());
    // With every variable unset the full catalogue must be back. The number has to change whenever
    // an interface is registered or removed.
    EXPECT_EQ(InvRegistry().size(), 16);
}
