// Contract objects built on the loaded catalogue: specified flags, stored-tests, ownership and
// the order in which a tree is freed, and what the serializer writes for them.

#include "services/catalogue/loader.h"
#include "services/registry/contract_object.h"
#include "services/registry/soap_serializer.h"

#include <gtest/gtest.h>

#include "qt_print.h"

#include <QDateTime>
#include <QXmlStreamReader>

using namespace korva::services;

namespace {

// One XML element flattened out of its tree. The root is kept too, with an empty path.
struct Element {
    QString path;  // slash-separated local names below the root
    QString ns;
    // Holds the element's own characters; text inside a child goes to the child's record.
    QString text;
    // Set when xsi:nil is exactly "true"; the equally valid XML form "1" would read as false here.
    bool nil = false;
};

// Flattens a document into a list in document order. The names in path and the indexes in open
// grow and shrink together, one entry for each element still open.
std::vector<Element> parse(const QByteArray &xml)
{
    std::vector<Element> out;
    QXmlStreamReader r(xml);
    QStringList path;
    // Indexes rather than pointers, because out may reallocate when a child is added while its
    // parent is still open.
    std::vector<std::size_t> open;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            Element e;
            // Dropping the first name removes the root: root, a, b becomes "a/b", and the root
            // alone becomes an empty string.
            e.path = path.mid(1).join(QLatin1Char('/'));
            e.ns = r.namespaceUri().toString();
            e.nil = r.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("nil")) == QLatin1String("true");
            out.push_back(e);
            open.push_back(out.size() - 1);
        } else if (r.isCharacters() && !open.empty()) {
            // Appends because the reader may deliver one element's text in several pieces.
            out[open.back()].text += r.text().toString();
        } else if (r.isEndElement()) {
            path.removeLast();
            open.pop_back();
        }
    }
    // Malformed XML fails the calling test but still returns what was read up to the error. ASSERT
    // cannot be used here, as it needs a function that returns void.
    EXPECT_FALSE(r.hasError()) << qPrintable(r.errorString());
    return out;
}

// Returns the first match in document order, or null. For repeated elements that means the first
// one. The pointer refers into els, so it must not outlive that vector.
const Element *find(const std::vector<Element> &els, const QString &path)
{
    for (const auto &e : els)
        if (e.path == path)
            return &e;
    return nullptr;
}

// Leaves out the root but keeps duplicates and order, so one list comparison checks which elements
// were written, how often and in what sequence.
QStringList paths(const std::vector<Element> &els)
{
    QStringList out;
    for (const auto &e : els)
        if (!e.path.isEmpty())
            out << e.path;
    return out;
}

// Takes the catalogue's class name, which can differ from the name on the wire: NotaFiscal5 is
// written as NotaFiscal. An unknown unit or class fails the test and gives null.
const ClassType *cls(const char *unit, const char *name)
{
    const UnitCatalogue *u = loadedUnit(QLatin1String(unit));
    const ClassType *c = u ? u->findClass(QLatin1String(name)) : nullptr;
    EXPECT_TRUE(c) << unit << "." << name;
    return c;
}

// Puts the root element in the type's own namespace, which is also where a type's qualified
// elements normally sit.
QByteArray write(const ContractObject &o)
{
    return SoapSerializer().element(o, QStringLiteral("root"), o.type()->ns);
}

// Records objects as they finish freeing their trees.
class FreeLog
{
public:
    // Installs a single process-wide observer that captures this, so two logs must not be alive
    // together and a log must not be moved or copied. Objects are logged under the value of a
    // known text property, or "?" if none is set; if several are set, the last in the list wins.
    FreeLog()
    {
        ContractObject::setDestroyObserver([this](const ContractObject &o) {
            QString tag = QStringLiteral("?");
            for (const char *p : {"Documento", "Mensagem", "Observacao", "Nome"})
                if (o.type()->property(QLatin1String(p)) && o.value(QLatin1String(p)).isValid())
                    tag = o.value(QLatin1String(p)).toString();
            log << tag;
            // Addresses identify objects that carry no tag. They are for comparison and must not
            // be dereferenced, since the objects are being destroyed.
            pointers.push_back(&o);
        });
    }
    // The observer holds a pointer to this log, so it has to be removed before the log disappears;
    // a later object would otherwise write into freed memory.
    ~FreeLog() { ContractObject::setDestroyObserver(nullptr); }
    QStringList log;
    std::vector<const void *> pointers;
};

// The property should be one of the four names FreeLog looks for, or the object is logged as "?".
std::unique_ptr<ContractObject> tagged(const ClassType *c, const char *prop, const char *tag)
{
    auto o = createObject(c);
    o->set(QLatin1String(prop), QString::fromLatin1(tag));
    return o;
}

}  // namespace

// In these classes the properties are all optional, so a new object has nothing specified, nothing
// stored, and serializes to an empty root.
TEST(ContractObject, FreshObjectSerializesNoOptionalElement)
{
    for (const char *name : {"Protocolos4", "CargaIntegracao2", "RetornoOfint2", "PaginacaoOfint2"}) {
        auto o = createObject(cls("WSCargas", name));
        for (const PropertyInfo *p : o->type()->properties()) {
            EXPECT_FALSE(o->isSpecified(p->name));
            EXPECT_FALSE(o->isStored(p->name));
        }
        EXPECT_TRUE(paths(parse(write(*o))).isEmpty()) << name;
    }
}

// Being specified depends on the write, not on the value: setting 0 marks the property and writes
// "0", while the untouched neighbour stays out of the XML.
TEST(ContractObject, WriteAccessorSetsSpecifiedEvenForTheDefaultValue)
{
    auto o = createObject(cls("WSCargas", "Protocolos4"));
    o->set(QStringLiteral("protocoloIntegracaoCarga"), 0);
    EXPECT_TRUE(o->isSpecified(QStringLiteral("protocoloIntegracaoCarga")));
    EXPECT_FALSE(o->isSpecified(QStringLiteral("protocoloIntegracaoPedido")));
    const auto els = parse(write(*o));
    EXPECT_EQ(paths(els), QStringList{"protocoloIntegracaoCarga"});
    EXPECT_EQ(find(els, QStringLiteral("protocoloIntegracaoCarga"))->text, QStringLiteral("0"));
    EXPECT_EQ(find(els, QStringLiteral("protocoloIntegracaoCarga"))->ns, o->type()->ns);
}

TEST(ContractObject, NillableEmptiesAreWrittenAsNil)
{
    auto o = createObject(cls("WSCargas", "Protocolos4"));
    // Setting null is different from not setting at all: the property becomes specified and is
    // written as an empty element with xsi:nil.
    o->setObject(QStringLiteral("Destinatario"), nullptr);
    o->set(QStringLiteral("RastreamentoPedido"), QString());
    o->set(QStringLiteral("ParametroIdentificacaoCliente"), QStringLiteral("abc"));
    const auto els = parse(write(*o));
    // RastreamentoPedido was set second but is written last, so the order of the output does not
    // follow the order of the calls.
    EXPECT_EQ(paths(els), (QStringList{"Destinatario", "ParametroIdentificacaoCliente", "RastreamentoPedido"}));
    EXPECT_TRUE(find(els, QStringLiteral("Destinatario"))->nil);
    EXPECT_TRUE(find(els, QStringLiteral("RastreamentoPedido"))->nil);
    EXPECT_FALSE(find(els, QStringLiteral("ParametroIdentificacaoCliente"))->nil);
}

// These properties have no specified flag, so they count as stored from the start and a new object
// already writes them all, with an unset text as nil.
TEST(ContractObject, ElementsWithoutSpecifiedFlagAreAlwaysWritten)
{
    auto o = createObject(cls("WSCargas", "BookingContainerDetails2"));
    for (const PropertyInfo *p : o->type()->properties())
        EXPECT_TRUE(o->isStored(p->name)) << qPrintable(p->name);
    auto els = parse(write(*o));
    EXPECT_EQ(paths(els), (QStringList{"EmptyGate", "TerminalName", "ContainerAtCY", "ContainerNumber", "SealNumber",
                                       "EmptyGateInDestination"}));
    EXPECT_TRUE(find(els, QStringLiteral("TerminalName"))->nil);
    o->set(QStringLiteral("ContainerNumber"), QStringLiteral("MSKU1234565"));
    o->set(QStringLiteral("EmptyGate"), QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC));
    // The parsed list is a snapshot, so the object has to be serialized again to see the two new
    // values.
    els = parse(write(*o));
    EXPECT_EQ(find(els, QStringLiteral("ContainerNumber"))->text, QStringLiteral("MSKU1234565"));
    // A UTC time is written with milliseconds and a final Z: 08:30 becomes 08:30:00.000Z.
    EXPECT_EQ(find(els, QStringLiteral("EmptyGate"))->text, QStringLiteral("2024-03-01T08:30:00.000Z"));
}

TEST(ContractObject, ArraysUseTheRegisteredItemNamesAndNamespaces)
{
    auto o = createObject(cls("WSCargas", "CargaIntegracao2"));
    o->set(QStringLiteral("Lacres"), QVariantList{QStringLiteral("L1"), QStringLiteral("L2")});
    // An enumeration item can be given by member name or by number, and both may be mixed in one
    // list.
    o->set(QStringLiteral("DiasRestricaoEntrega"), QVariantList{QStringLiteral("Sabado"), 0});
    std::vector<std::unique_ptr<ContractObject>> notas;
    notas.push_back(createObject(cls("WSCargas", "NotaFiscal5")));
    o->setObjects(QStringLiteral("NotasFiscais"), std::move(notas));
    const auto els = parse(write(*o));
    // Each array has a wrapper element with its items below it. An item without any set property,
    // such as the one NotaFiscal5, still gets its element.
    EXPECT_EQ(paths(els), (QStringList{"DiasRestricaoEntrega", "DiasRestricaoEntrega/DiaSemana", "DiasRestricaoEntrega/DiaSemana",
                                       "Lacres", "Lacres/string", "Lacres/string", "NotasFiscais", "NotasFiscais/NotaFiscal"}));
    const NamespaceSettings &s = loadedSettings();
    // The wrapper belongs to the namespace of the class that owns the property, while the items
    // below use the namespace registered for the array's items.
    EXPECT_EQ(find(els, QStringLiteral("Lacres"))->ns, o->type()->ns);
    EXPECT_EQ(find(els, QStringLiteral("Lacres/string"))->ns, s.arrays());
    EXPECT_EQ(find(els, QStringLiteral("DiasRestricaoEntrega/DiaSemana"))->text, QStringLiteral("Sabado"));
    EXPECT_EQ(find(els, QStringLiteral("DiasRestricaoEntrega/DiaSemana"))->ns,
              s.dataContract(QStringLiteral("Dominio.ObjetosDeValor.Embarcador.Enumeradores")));
    EXPECT_EQ(find(els, QStringLiteral("NotasFiscais/NotaFiscal"))->ns,
              s.dataContract(QStringLiteral("Dominio.ObjetosDeValor.Embarcador.NFe")));
}

// Covers a class whose arrays have no wrapper and whose child elements carry no namespace.
TEST(ContractObject, UnqualifiedAndUnboundedElements)
{
    auto req = createObject(cls("WS_PamCard", "requestTO"));
    req->set(QStringLiteral("context"), QStringLiteral("FindCard"));
    std::vector<std::unique_ptr<ContractObject>> fields;
    for (const char *k : {"viagem.id", "viagem.cartao"}) {
        auto f = createObject(cls("WS_PamCard", "fieldTO"));
        f->set(QStringLiteral("key"), QLatin1String(k));
        f->set(QStringLiteral("value"), QStringLiteral("1"));
        fields.push_back(std::move(f));
    }
    req->setObjects(QStringLiteral("fields"), std::move(fields));
    const auto els = parse(write(*req));
    // Two items give two sibling "fields" elements, each with its own key and value, and no
    // wrapper around them.
    EXPECT_EQ(paths(els), (QStringList{"context", "fields", "fields/key", "fields/value", "fields", "fields/key", "fields/value"}));
    for (const auto &e : els) {
        if (!e.path.isEmpty()) {
            EXPECT_TRUE(e.ns.isEmpty()) << qPrintable(e.path);
        }
    }
    // Elements are stored in document order, so the front is the root. It keeps its namespace
    // although the elements below it have none.
    EXPECT_EQ(els.front().ns, loadedSettings().pamCard);
}

TEST(ContractObject, InheritedElementsComeFirstInTheirOwnNamespace)
{
    auto r = createObject(cls("ApisulLogProd", "RetornoInserePontoSMP2"));
    QStringList names;
    // properties() includes inherited fields and gives the base class's ones first, which is also
    // the order a serialized object must follow.
    for (const PropertyInfo *p : r->type()->properties())
        names << p->name;
    EXPECT_EQ(names, (QStringList{"MensagensErro", "TransacaoOk", "MensagensAviso", "MensagensSucesso"}));
    r->set(QStringLiteral("TransacaoOk"), true);
    const auto els = parse(write(*r));
    EXPECT_EQ(find(els, QStringLiteral("TransacaoOk"))->text, QStringLiteral("true"));
    // An inherited element keeps the namespace of the class that declares it and does not take
    // that of the derived class.
    EXPECT_EQ(find(els, QStringLiteral("TransacaoOk"))->ns, loadedSettings().dataContract(QStringLiteral("ApisulLog.Modelo.Retorno")));
}

// Builds A holding B, an empty slot and C, with D and E inside B. Children are freed before their
// parent and siblings in list order, which gives D, E, B, C, A.
TEST(ContractObject, NestedDocumentArraysFreeDepthFirst)
{
    const ClassType *doc = cls("ApisulLogProd", "SMPPontoDocumentoSMPModeloIntegracao2");
    // Declared outside the inner block so that the observer is still installed when the tree is
    // destroyed at the block's end.
    FreeLog freed;
    {
        auto a = tagged(doc, "Documento", "A");
        auto b = tagged(doc, "Documento", "B");
        std::vector<std::unique_ptr<ContractObject>> inner;
        inner.push_back(tagged(doc, "Documento", "D"));
        inner.push_back(tagged(doc, "Documento", "E"));
        b->setObjects(QStringLiteral("ListDocumentoSMP"), std::move(inner));
        std::vector<std::unique_ptr<ContractObject>> list;
        list.push_back(std::move(b));
        list.push_back(nullptr);  // an empty slot
        list.push_back(tagged(doc, "Documento", "C"));
        a->setObjects(QStringLiteral("ListDocumentoSMP"), std::move(list));
        const auto els = parse(write(*a));
        // Three matches for two objects: the empty slot is also written, so positions are kept. D
        // and E do not count, as their paths are longer.
        EXPECT_EQ(paths(els).count(QStringLiteral("ListDocumentoSMP/SMPPontoDocumentoSMPModeloIntegracao")), 3);
        EXPECT_TRUE(find(els, QStringLiteral("ListDocumentoSMP/SMPPontoDocumentoSMPModeloIntegracao"))->ns.size() > 0);
    }
    EXPECT_EQ(freed.log, (QStringList{"D", "E", "B", "C", "A"}));
}

// The first part checks the order within a class and towards its base class by tag; the second
// checks two object fields of one class by address.
TEST(ContractObject, DestructorFreesArraysThenObjectsThenTheBaseClassFields)
{
    FreeLog freed;
    {
        // Own field SMP (object) is freed before the inherited MensagensErro array.
        auto r = createObject(cls("ApisulLogProd", "RetornoBuscaSMP2"));
        std::vector<std::unique_ptr<ContractObject>> errs;
        errs.push_back(tagged(cls("ApisulLogProd", "RetornoMensagem2"), "Mensagem", "erro1"));
        errs.push_back(tagged(cls("ApisulLogProd", "RetornoMensagem2"), "Mensagem", "erro2"));
        r->setObjects(QStringLiteral("MensagensErro"), std::move(errs));
        auto smp = tagged(cls("ApisulLogProd", "SMPModeloIntegracao2"), "Observacao", "smp");
        // Within one class: every array field (in field order) before any object field.
        std::vector<std::unique_ptr<ContractObject>> motoristas, veiculos;
        motoristas.push_back(tagged(cls("ApisulLogProd", "MotoristaModeloIntegracao2"), "Nome", "motorista"));
        veiculos.push_back(tagged(cls("ApisulLogProd", "VeiculoModeloIntegracao2"), "Observacao", "veiculo"));
        // Veiculos is assigned before Motoristas, yet "motorista" is freed first: field order
        // decides, not the order of assignment.
        smp->setObjects(QStringLiteral("Veiculos"), std::move(veiculos));
        smp->setObjects(QStringLiteral("Motoristas"), std::move(motoristas));
        r->setObject(QStringLiteral("SMP"), std::move(smp));
    }
    // The children of SMP go first, then SMP itself, then the inherited error list, and last the
    // result object, which has no tag and so logs "?".
    EXPECT_EQ(freed.log, (QStringList{"motorista", "veiculo", "smp", "erro1", "erro2", "?"}));

    // The same log is used again, so both lists are emptied; the entries of the first tree would
    // otherwise break the address comparison.
    freed.log.clear();
    freed.pointers.clear();
    {
        auto p = createObject(cls("WSCargas", "Protocolos4"));
        auto dest = createObject(cls("WSCargas", "Pessoa2"));
        auto rem = createObject(cls("WSCargas", "Pessoa2"));
        // The addresses are taken before the moves below, which leave dest and rem empty.
        const void *d = dest.get(), *r = rem.get();
        p->setObject(QStringLiteral("Remetente"), std::move(rem));
        p->setObject(QStringLiteral("Destinatario"), std::move(dest));
        const void *self = p.get();
        // Destroys the object inside the block, so that the log can be compared while the saved
        // addresses are still in scope.
        p.reset();
        // Remetente was set first but Destinatario is freed first, again following the fields.
        EXPECT_EQ(freed.pointers, (std::vector<const void *>{d, r, self}));
    }
}

TEST(ContractObject, WritingAnObjectAgainFreesThePreviousOne)
{
    FreeLog freed;
    auto r = createObject(cls("ApisulLogProd", "RetornoBuscaSMP2"));
    r->setObject(QStringLiteral("SMP"), tagged(cls("ApisulLogProd", "SMPModeloIntegracao2"), "Observacao", "first"));
    r->setObject(QStringLiteral("SMP"), tagged(cls("ApisulLogProd", "SMPModeloIntegracao2"), "Observacao", "second"));
    // Checked while r is alive, so the one entry comes from the replacement itself. The second
    // object is still owned by r and not yet logged.
    EXPECT_EQ(freed.log, QStringList{"first"});
    EXPECT_EQ(r->object(QStringLiteral("SMP"))->value(QStringLiteral("Observacao")).toString(), QStringLiteral("second"));
}

// The XML document is held through a shared pointer, so the test follows its use count: 1 at
// creation, 2 once the object refers to it, and 1 again after the object is gone.
TEST(ContractObject, ReferencedXmlDocumentIsInlinedAndReleased)
{
    auto rd = createObject(cls("WSIntegracaoRavex", "ReturnDataset"));
    EXPECT_TRUE(rd->isStored(QStringLiteral("schema")));
    auto doc = std::make_shared<const QByteArray>("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"NewDataSet\"/>");
    rd->setXml(QStringLiteral("schema"), doc);
    EXPECT_EQ(doc.use_count(), 2);
    const auto els = parse(write(*rd));
    // The document's own root takes the place of the property's element. If it were wrapped, a
    // second path "schema/schema" would appear.
    EXPECT_EQ(paths(els), QStringList{"schema"});
    EXPECT_EQ(find(els, QStringLiteral("schema"))->ns, QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    rd.reset();
    // The parsed list holds its own copies of the text, so the object was the one other holder of
    // the document.
    EXPECT_EQ(doc.use_count(), 1);
}

TEST(ContractObject, NonAsciiEnumerationMembersSurvive)
{
    const UnitCatalogue *c = loadedUnit(QStringLiteral("WSCargas"));
    // The cast is unchecked, so both names must belong to enumerations. The ASSERT below catches a
    // missing name but not a type of another kind.
    const auto *conta = static_cast<const EnumType *>(c->find(QStringLiteral("TipoContaBanco")));
    const auto *embarcacao = static_cast<const EnumType *>(c->find(QStringLiteral("TipoEmbarcacao")));
    ASSERT_TRUE(conta && embarcacao);
    EXPECT_EQ(embarcacao->members.size(), 56);
    // A small class of our own over the loaded enumerations.
    ClassType fixture;
    fixture.name = fixture.xmlName = QStringLiteral("Fixture");
    fixture.ns = QStringLiteral("urn:fixture");
    fixture.ownProperties.push_back({QStringLiteral("Conta"), TypeRef{Kind::Enum, conta}, 1, true, false, {}});
    fixture.ownProperties.push_back({QStringLiteral("Tipo"), TypeRef{Kind::Enum, embarcacao}, 1, true, false, {}});
    ContractObject o(&fixture);
    // fromUtf8 is required for these names: read as Latin-1, the two bytes of "ç" would become two
    // characters and the member would not be found.
    o.set(QStringLiteral("Conta"), QString::fromUtf8("Poupança"));
    o.set(QStringLiteral("Tipo"), QString::fromUtf8("LançamentoDeLinhas"));
    // The member is set by name but reads back as its number, here 2; the serializer turns it into
    // the name again.
    EXPECT_EQ(o.value(QStringLiteral("Conta")).toInt(), 2);
    const auto els = parse(SoapSerializer().element(o, QStringLiteral("root"), fixture.ns));
    EXPECT_EQ(find(els, QStringLiteral("Conta"))->text, QString::fromUtf8("Poupança"));
    EXPECT_EQ(find(els, QStringLiteral("Tipo"))->text, QString::fromUtf8("LançamentoDeLinhas"));
}

TEST(ContractObject, BadWritesGiveClearErrors)
{
    auto p = createObject(cls("WSCargas", "Protocolos4"));
    // The lambdas capture p by reference and run later in the loop, so p has to stay alive until
    // then. They cover an unknown name, a plain value for an object property, an object of the
    // wrong class, and a list for a single object.
    struct Case {
        std::function<void()> write;
        const char *message;
    } cases[] = {
        {[&] { p->set(QStringLiteral("NoSuchElement"), 1); }, "has no property \"NoSuchElement\""},
        {[&] { p->set(QStringLiteral("Destinatario"), 1); }, "use setObject"},
        {[&] { p->setObject(QStringLiteral("Destinatario"), createObject(cls("WSCargas", "Protocolos4"))); }, "expects Pessoa2"},
        {[&] { p->setObjects(QStringLiteral("Destinatario"), {}); }, "not an array of objects"},
    };
    for (const auto &c : cases) {
        try {
            c.write();
            // Reached when the write does not throw. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ContractError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    auto ci = createObject(cls("WSCargas", "CargaIntegracao2"));
    EXPECT_THROW(ci->set(QStringLiteral("SituacaoCarga"), QStringLiteral("NoSuchMember")), ContractError);
    // Numbers are checked against the enumeration as well, so a value outside it is refused just
    // like an unknown name.
    EXPECT_THROW(ci->set(QStringLiteral("SituacaoCarga"), 17), ContractError);
    // A valid write after two refused ones shows that the object is still usable.
    ci->set(QStringLiteral("SituacaoCarga"), QStringLiteral("PermiteCTeManual"));
    EXPECT_EQ(ci->enumName(QStringLiteral("SituacaoCarga")), QStringLiteral("PermiteCTeManual"));
}

TEST(SoapRequest, DocumentLiteralBody)
{
    const InterfaceEntry *e = InvRegistry().findByName(QStringLiteral("ICargas")).front();
    const NamespaceSettings &s = loadedSettings();
    // The request takes pointers to its arguments, so these values must live until the call
    // returns.
    ContractValue ids = ContractValue::ofItems({10, 20});
    const auto els = parse(SoapSerializer().request(e->type, QStringLiteral("AgruparCargas"), {&ids}));
    // Paths start at Body because parse() leaves out the root around it. The list is complete, so
    // it also shows that no header element is written.
    EXPECT_EQ(paths(els), (QStringList{"Body", "Body/AgruparCargas", "Body/AgruparCargas/ProtocoloCargas",
                                       "Body/AgruparCargas/ProtocoloCargas/int", "Body/AgruparCargas/ProtocoloCargas/int"}));
    // The operation and its parameter are in the service namespace; the int items inside are in
    // the shared arrays namespace.
    EXPECT_EQ(find(els, QStringLiteral("Body/AgruparCargas"))->ns, s.service);
    EXPECT_EQ(find(els, QStringLiteral("Body/AgruparCargas/ProtocoloCargas"))->ns, s.service);
    EXPECT_EQ(find(els, QStringLiteral("Body/AgruparCargas/ProtocoloCargas/int"))->ns, s.arrays());

    // A class parameter: the element in the service namespace, its content in the type's.
    auto proto = createObject(loadedUnit(QStringLiteral("WSCargas"))->findClass(QStringLiteral("Protocolos4")));
    proto->set(QStringLiteral("protocoloIntegracaoCarga"), 7);
    ContractValue pv = ContractValue::of(std::move(proto));
    const auto els2 = parse(SoapSerializer().request(e->type, QStringLiteral("BuscarCarga"), {&pv}));
    EXPECT_EQ(find(els2, QStringLiteral("Body/BuscarCarga/protocolo"))->ns, s.service);
    EXPECT_EQ(find(els2, QStringLiteral("Body/BuscarCarga/protocolo/protocoloIntegracaoCarga"))->ns,
              s.dataContract(QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga")));
    // A nillable text parameter left empty.
    ContractValue none;
    const auto els3 = parse(SoapSerializer().request(e->type, QStringLiteral("ConsultarCargaAtivaPorNumero"), {&none}));
    EXPECT_TRUE(find(els3, QStringLiteral("Body/ConsultarCargaAtivaPorNumero/numeroCarga"))->nil);
}

// In the rpc style the operation element has the interface's namespace, while the parameters have
// none and state their type in an attribute.
TEST(SoapRequest, RpcBodyAndErrors)
{
    const InterfaceEntry *e = InvRegistry().findByName(QStringLiteral("IQVNCep")).front();
    ContractValue hash = ContractValue::of(QStringLiteral("h")), cep = ContractValue::of(QStringLiteral("90010-000")),
                  info = ContractValue::of(QString());
    const QByteArray xml = SoapSerializer().request(e->type, QStringLiteral("ConsultaCep"), {&hash, &cep, &info});
    const auto els = parse(xml);
    EXPECT_EQ(find(els, QStringLiteral("Body/ConsultaCep"))->ns, QStringLiteral("urn:U_QVN-IQVNCep"));
    EXPECT_EQ(find(els, QStringLiteral("Body/ConsultaCep/cep"))->ns, QString());
    EXPECT_EQ(find(els, QStringLiteral("Body/ConsultaCep/cep"))->text, QStringLiteral("90010-000"));
    // Searches the raw bytes because parse() keeps no attribute except nil. The match therefore
    // depends on the prefixes xsi and xsd.
    EXPECT_TRUE(xml.contains("xsi:type=\"xsd:string\""));

    EXPECT_THROW(SoapSerializer().request(e->type, QStringLiteral("NoSuchOperation"), {}), ContractError);
    // The operation takes three arguments, and passing one must be refused, not filled up with
    // empty values.
    EXPECT_THROW(SoapSerializer().request(e->type, QStringLiteral("ConsultaCep"), {&hash}), ContractError);
    // An interface built by hand has no registration that tells the serializer its namespace and
    // style, so the request must throw.
    InterfaceType stranger;
    stranger.name = QStringLiteral("IStranger");
    EXPECT_THROW(SoapSerializer().request(&stranger, QStringLiteral("x"), {}), ContractError);
}
