// The registries after library load: interfaces, method and parameter entries, and the figures of
// the contract catalogue, all read from the registries.

#include "services/catalogue/loader.h"
#include "services/registry/invoke_registry.h"
#include "services/registry/type_registry.h"

#include <gtest/gtest.h>

#include "qt_print.h"

#include <QSet>

#include <map>

using namespace korva::services;

namespace {

// Gives nullptr both when no interface has the name and when several do, so a non-null result
// proves the name is unique. ISMP is registered by two units and would come back as nullptr here;
// its tests call findByName instead.
const InterfaceEntry *only(const QString &name)
{
    const auto list = InvRegistry().findByName(name);
    return list.size() == 1 ? list.front() : nullptr;
}

// Keeps the order in which paramsOf returns the entries. Comparing the result with a literal list
// therefore checks three things at once: which parameters have entries, that no others do, and
// their order.
QStringList paramNames(const InterfaceEntry *e, const QString &op)
{
    QStringList out;
    for (const ParamEntry *p : e->paramsOf(op))
        out << p->param;
    return out;
}

// Unit names, not interface names. Two tests use the list as a filter over registry entries or
// loaded units, and EnvelopesAndPages also walks it to reach each unit's interface.
const QStringList kFreight = {QStringLiteral("WSCargas"), QStringLiteral("WSNFe"), QStringLiteral("WSCTe"),
                              QStringLiteral("WSMDFe")};

}  // namespace

TEST(ServiceRegistry, LoadsEveryUnitWithoutError)
{
    // The joined error texts are printed when the check fails, one per line, so a failing load
    // names its causes.
    EXPECT_TRUE(loadErrors().isEmpty()) << qPrintable(loadErrors().join(QLatin1Char('\n')));
    QStringList units;
    for (const auto &u : loadedUnits())
        units << u->unit;
    // An exact list, so a unit added, dropped or moved fails here. The order matters to later
    // tests: ApisulLogProd comes before ApisulLog, which decides which of the two ISMP entries is
    // found first.
    EXPECT_EQ(units, (QStringList{"WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WS_CEP", "WSCargas", "WSNFe", "WSCTe",
                                  "WSMDFe", "InvoiceCareServices1", "WS_MDE", "U_RoterizacaoVisilogWS", "ApisulLogProd",
                                  "WS_PamCard", "U_AverbacaoSeguroATM", "ApisulLog"}));
}

// Row order is part of the expectation: entry i is compared with row i, so adding an interface
// means inserting its row at its place in registration order, not at the end.
TEST(ServiceRegistry, SixteenInterfacesInRegistrationOrderWithTheirOperationCounts)
{
    // The document flag is compared with isDocument(). The methodInfo flag says whether the
    // interface has method entries at all; where it does, there must be exactly one for each
    // operation.
    struct Row {
        const char *name;
        const char *unit;
        int operations;
        bool document;
        bool methodInfo;
    };
    const Row rows[] = {
        {"SiviraFullWebServiceSoap", "WSIntegracaoRavex", 27, true, false},
        {"SiviraFullWebServiceHttpGet", "WSIntegracaoRavex", 11, false, false},
        {"SiviraFullWebServiceHttpPost", "WSIntegracaoRavex", 11, false, false},
        {"LeitorCarnesWS", "WSIntegracaoSafeTrace", 1, true, false},
        {"IQVNCep", "WS_CEP", 9, false, false},
        {"ICargas", "WSCargas", 101, true, true},
        {"INFe", "WSNFe", 34, true, true},
        {"ICTe", "WSCTe", 42, true, true},
        {"IMDFe", "WSMDFe", 11, true, true},
        {"InvoiceCareServicesSoap", "InvoiceCareServices1", 2, true, false},
        {"IQVN", "WS_MDE", 9, false, false},
        {"VisiLog_Rotas_PRO_WSSoap", "U_RoterizacaoVisilogWS", 3, true, false},
        {"ISMP", "ApisulLogProd", 12, true, true},
        {"WSTransacional", "WS_PamCard", 1, true, true},
        {"ATMWebSvrPortType", "U_AverbacaoSeguroATM", 7, false, false},
        {"ISMP", "ApisulLog", 12, true, true},
    };
    const auto entries = InvRegistry().entries();
    // Has to be fatal: the loop below runs to entries.size() and indexes rows with the same i, so
    // a longer registry would read past the end of the table.
    ASSERT_EQ(entries.size(), std::size(rows));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const InterfaceEntry *e = entries[i];
        EXPECT_EQ(e->type->name, QLatin1String(rows[i].name));
        EXPECT_EQ(e->type->unit, QLatin1String(rows[i].unit));
        EXPECT_EQ(int(e->type->operations.size()), rows[i].operations);
        EXPECT_EQ(e->isDocument(), rows[i].document);
        // Holds for every interface, also for the HttpGet and HttpPost ones whose action text is
        // empty in the next test. The flag therefore cannot be replaced by a check for a non-empty
        // soapAction.
        EXPECT_TRUE(e->soapActionSet);
        EXPECT_TRUE(e->documentation.isEmpty());
        EXPECT_TRUE(e->externalName.isEmpty());
        EXPECT_EQ(!e->methods.empty(), rows[i].methodInfo);
        if (rows[i].methodInfo) {
            EXPECT_EQ(int(e->methods.size()), rows[i].operations);
        }
    }
}

// Expected values are built from loadedSettings() wherever a namespace comes from the settings, so
// these checks follow the configured bases. Only names with a fixed urn are spelled out in full.
TEST(ServiceRegistry, NamespacesEncodingsAndSoapActions)
{
    const NamespaceSettings &s = loadedSettings();
    const InterfaceEntry *cargas = only(QStringLiteral("ICargas"));
    ASSERT_TRUE(cargas);
    EXPECT_EQ(cargas->ns, s.service);
    EXPECT_EQ(cargas->encoding, QStringLiteral("utf-8"));
    EXPECT_TRUE(cargas->soapAction.endsWith(QStringLiteral("ICargas/%operationName%")));
    // The interface name is joined straight onto the service namespace with no separator added,
    // unlike the Ravex action below, which puts a slash after its base.
    EXPECT_EQ(cargas->soapAction, s.service + QStringLiteral("ICargas/%operationName%"));
    // soapActionFor replaces the %operationName% placeholder with the given operation, so the
    // pattern ending in ICargas/%operationName% becomes ICargas/AdicionarCarga.
    EXPECT_EQ(cargas->soapActionFor(QStringLiteral("AdicionarCarga")), s.service + QStringLiteral("ICargas/AdicionarCarga"));
    for (const MethodEntry &m : cargas->methods) {
        // For AdicionarCarga the attribute must read [ReturnName="AdicionarCargaResult"]. The same
        // name must come back from returnName, and it is also the name under which the parameter
        // tests find the return element's entry.
        EXPECT_EQ(m.attribute, QStringLiteral("[ReturnName=\"%1Result\"]").arg(m.internalName));
        EXPECT_EQ(m.flags, 5);
        EXPECT_TRUE(m.externalName.isEmpty());
        EXPECT_EQ(cargas->returnName(m.internalName), m.internalName + QStringLiteral("Result"));
    }

    const InterfaceEntry *soap = only(QStringLiteral("SiviraFullWebServiceSoap"));
    const InterfaceEntry *get = only(QStringLiteral("SiviraFullWebServiceHttpGet"));
    const InterfaceEntry *post = only(QStringLiteral("SiviraFullWebServiceHttpPost"));
    ASSERT_TRUE(soap && get && post);
    EXPECT_EQ(soap->soapAction, s.ravex + QStringLiteral("/%operationName%"));
    EXPECT_TRUE(s.ravex.endsWith(QStringLiteral("/sivirafull/Service.asmx")));
    // The two plain HTTP interfaces share the namespace of the SOAP one but have no action text
    // and are not document style. QString() compares equal to any empty string, so null and empty
    // both pass.
    for (const InterfaceEntry *e : {get, post}) {
        EXPECT_EQ(e->soapAction, QString());
        EXPECT_FALSE(e->isDocument());
        EXPECT_EQ(e->ns, s.ravex);
    }

    EXPECT_EQ(only(QStringLiteral("IQVNCep"))->soapAction, QStringLiteral("urn:U_QVN-IQVNCep#%operationName%"));
    EXPECT_EQ(only(QStringLiteral("IQVN"))->ns, QStringLiteral("urn:U_QVN-IQVN"));
    // Encodings are compared with case: this interface has upper-case UTF-8 while ICargas has
    // lower-case utf-8, so normalising the spelling on load would break one of the two checks.
    EXPECT_EQ(only(QStringLiteral("LeitorCarnesWS"))->encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(only(QStringLiteral("ATMWebSvrPortType"))->encoding, QStringLiteral("ISO-8859-1"));
    // An interface may have no encoding at all; it then reads as an empty string and no default is
    // filled in.
    EXPECT_EQ(only(QStringLiteral("WSTransacional"))->encoding, QString());
    EXPECT_EQ(only(QStringLiteral("WSTransacional"))->ns, s.pamCard);
    EXPECT_EQ(only(QStringLiteral("InvoiceCareServicesSoap"))->soapAction, s.service + QStringLiteral("%operationName%"));
    EXPECT_EQ(only(QStringLiteral("ICargas"))->type->guid, QStringLiteral("{84AE44A1-D31A-3469-0250-07F89224BC94}"));
}

// Shows which parameters get an entry and with what attribute and flags. Plain int, bool and
// dateTime parameters have none, so a missing entry is a normal result that callers must expect.
TEST(ServiceRegistry, ParameterEntriesFollowTheRules)
{
    const NamespaceSettings &s = loadedSettings();
    const InterfaceEntry *c = only(QStringLiteral("ICargas"));
    ASSERT_TRUE(c);
    // The namespace expected on the return element of the two operations checked next. %1 is
    // filled with the data contract namespace that the settings build for SGT.WebService.
    const QString sgt = QStringLiteral("[Namespace=\"%1\"]").arg(s.dataContract(QStringLiteral("SGT.WebService")));

    // No parameters: only the return element.
    for (const char *op : {"BuscarCargasPorTransportador", "BuscarCargasAgrupadasAguardandoIntegracao"}) {
        const QString o = QLatin1String(op);
        EXPECT_EQ(paramNames(c, o), QStringList{o + QStringLiteral("Result")});
        const ParamEntry *r = c->param(o, o + QStringLiteral("Result"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->attribute, sgt);
        EXPECT_EQ(r->flags, 4);
    }
    // int, int and bool: none of them gets an entry.
    EXPECT_EQ(paramNames(c, QStringLiteral("InformarSeparacaoMercadoria")),
              QStringList{"InformarSeparacaoMercadoriaResult"});
    // Same parameter list; only the nillable decimals get entries.
    EXPECT_EQ(paramNames(c, QStringLiteral("CriarFaixaTemperatura")),
              (QStringList{"codigoIntegracao", "descricao", "CriarFaixaTemperaturaResult"}));
    EXPECT_EQ(paramNames(c, QStringLiteral("AtualizarFaixaTemperatura")),
              (QStringList{"codigoIntegracao", "descricao", "faixaInicial", "faixaFinal", "AtualizarFaixaTemperaturaResult"}));
    // This entry has an empty attribute and exists only to carry its flags. An entry without
    // attribute text is therefore not the same as no entry.
    const ParamEntry *fi = c->param(QStringLiteral("AtualizarFaixaTemperatura"), QStringLiteral("faixaInicial"));
    EXPECT_EQ(fi->attribute, QString());
    EXPECT_EQ(fi->flags, 4);
    EXPECT_EQ(paramNames(c, QStringLiteral("BuscarCargasPorTransportadorV2")),
              (QStringList{"naoRetornarCargasComplementares", "BuscarCargasPorTransportadorV2Result"}));

    // A class, an array of int and an enumeration.
    const ParamEntry *carga = c->param(QStringLiteral("AdicionarCarga"), QStringLiteral("cargaIntegracao"));
    ASSERT_TRUE(carga);
    EXPECT_EQ(carga->attribute, QStringLiteral("[Namespace=\"%1\"]")
                                    .arg(s.dataContract(QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga"))));
    EXPECT_EQ(carga->flags, 4);
    // An array of a basic type takes the shared arrays namespace, not a data contract one, and
    // also names its item element, here int. The text array further down differs only in the item
    // name, string.
    const ParamEntry *ints = c->param(QStringLiteral("AgruparCargas"), QStringLiteral("ProtocoloCargas"));
    ASSERT_TRUE(ints);
    EXPECT_EQ(ints->attribute, QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"int\"]").arg(s.arrays()));
    // The reverse of the nillable decimals above: an enumeration has a namespace in its attribute
    // but flags of 0, so neither field alone tells whether an entry is needed.
    const ParamEntry *forma = c->param(QStringLiteral("AverbarCarga"), QStringLiteral("forma"));
    ASSERT_TRUE(forma);
    EXPECT_EQ(forma->attribute, QStringLiteral("[Namespace=\"%1\"]").arg(s.dataContract(QStringLiteral("Dominio.Enumeradores"))));
    EXPECT_EQ(forma->flags, 0);
    EXPECT_EQ(paramNames(c, QStringLiteral("AverbarCarga")),
              (QStringList{"numeroBooking", "numeroOrgemServico", "forma", "AverbarCargaResult"}));

    // Byte stream body and an array of text.
    const InterfaceEntry *n = only(QStringLiteral("INFe"));
    const ParamEntry *img = n->param(QStringLiteral("EnviarStreamImagemCanhoto"), QStringLiteral("imagem"));
    ASSERT_TRUE(img);
    // The stream parameter takes the message namespace, unlike classes and enumerations, which
    // take a data contract namespace.
    EXPECT_EQ(img->attribute, QStringLiteral("[Namespace=\"%1\"]").arg(s.message()));
    EXPECT_EQ(img->flags, 0);
    const ParamEntry *chaves = n->param(QStringLiteral("EnvioNFeColeta"), QStringLiteral("listaChaves"));
    EXPECT_EQ(chaves->attribute, QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"string\"]").arg(s.arrays()));
    EXPECT_EQ(paramNames(n, QStringLiteral("EnviarImagemCanhoto")),
              (QStringList{"latitude", "longitude", "tokenImagem", "dataEntregaNotaCliente", "chaveNFe", "cnpjCpfEmissor",
                           "EnviarImagemCanhotoResult"}));
    // A dateTime that is not nillable gets no entry.
    EXPECT_FALSE(only(QStringLiteral("IMDFe"))->param(QStringLiteral("AtualizarSituacaoMDFeAquaviario"), QStringLiteral("dataEvento")));
}

// Name and GUID are equal for both ISMP types, so neither can tell them apart. Only the address of
// the interface type leads to the right entry, and that is what find() is given here.
TEST(ServiceRegistry, TwoIsmpTypesShareGuidAndResolveToTheirOwnEntries)
{
    const auto both = InvRegistry().findByName(QStringLiteral("ISMP"));
    // Fatal because both[0] and both[1] are read next. Their order follows unit registration, so
    // the ApisulLogProd entry is first.
    ASSERT_EQ(both.size(), 2u);
    const InterfaceEntry *prod = both[0], *second = both[1];
    EXPECT_NE(prod->type, second->type);
    EXPECT_EQ(InvRegistry().find(prod->type), prod);
    EXPECT_EQ(InvRegistry().find(second->type), second);
    EXPECT_EQ(prod->type->unit, QStringLiteral("ApisulLogProd"));
    EXPECT_EQ(second->type->unit, QStringLiteral("ApisulLog"));
    EXPECT_EQ(prod->type->guid, second->type->guid);
    EXPECT_EQ(prod->type->guid, QStringLiteral("{5B2B023F-CFF0-626F-907F-6461A5C8AB92}"));
    EXPECT_EQ(prod->ns, second->ns);
    EXPECT_EQ(prod->soapAction, second->soapAction);
    EXPECT_TRUE(prod->soapAction.endsWith(QStringLiteral("ISMP/%operationName%")));
    // The sizes must agree before the loop, which uses one index for both parameter lists. Past
    // that point the entries are compared field by field and have to match completely.
    ASSERT_EQ(prod->params.size(), second->params.size());
    for (std::size_t i = 0; i < prod->params.size(); ++i) {
        EXPECT_EQ(prod->params[i].param, second->params[i].param);
        EXPECT_EQ(prod->params[i].attribute, second->params[i].attribute);
        EXPECT_EQ(prod->params[i].flags, second->params[i].flags);
    }
    // Each resolves to its own unit's classes.
    const UnitCatalogue *a = loadedUnit(QStringLiteral("ApisulLogProd"));
    const UnitCatalogue *b = loadedUnit(QStringLiteral("ApisulLog"));
    // Index 1 is the parameter after token, which comes first in every ISMP operation, as the next
    // test checks.
    const auto &pa = prod->type->operation(QStringLiteral("InsereSMP"))->params[1];
    const auto &pb = second->type->operation(QStringLiteral("InsereSMP"))->params[1];
    // An address comparison: each unit owns a separate type object for the same class name, and a
    // parameter has to point at the one from its own unit. Comparing names would not notice a
    // mix-up between the two.
    EXPECT_EQ(pa.type.info, a->find(QStringLiteral("SMPModeloIntegracao2")));
    EXPECT_EQ(pb.type.info, b->find(QStringLiteral("SMPModeloIntegracao2")));
    EXPECT_NE(pa.type.info, pb.type.info);
    // Same classes, registered in another order.
    QStringList orderA, orderB;
    for (const XSEntry *x : RemClassRegistry().entries()) {
        if (x->type->unit == QLatin1String("ApisulLogProd")) orderA << x->internalName;
        if (x->type->unit == QLatin1String("ApisulLog")) orderB << x->internalName;
    }
    // Must run before the sorts below, which destroy the registration order. After sorting,
    // equality shows that both units register the same names, each the same number of times.
    EXPECT_NE(orderA, orderB);
    std::sort(orderA.begin(), orderA.end());
    std::sort(orderB.begin(), orderB.end());
    EXPECT_EQ(orderA, orderB);
}

TEST(ServiceRegistry, IsmpEntries)
{
    const NamespaceSettings &s = loadedSettings();
    for (const InterfaceEntry *e : InvRegistry().findByName(QStringLiteral("ISMP"))) {
        // BuscaListaSMP takes a token, yet the only entry is the return element, so token has
        // none. The same shows in InserePontoSMP, where the list and the result are the only
        // entries.
        EXPECT_EQ(paramNames(e, QStringLiteral("BuscaListaSMP")), QStringList{"BuscaListaSMPResult"});
        EXPECT_EQ(paramNames(e, QStringLiteral("InserePontoSMP")), (QStringList{"listPontoSMP", "InserePontoSMPResult"}));
        EXPECT_EQ(e->param(QStringLiteral("InserePontoSMP"), QStringLiteral("listPontoSMP"))->attribute,
                  QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"SMPPontoModeloIntegracao\"]")
                      .arg(s.dataContract(QStringLiteral("ApisulLog.Integracao.Modelo"))));
        for (const Operation &op : e->type->operations) {
            EXPECT_EQ(op.params.front().name, QStringLiteral("token"));
            const QString ret = e->param(op.name, op.name + QStringLiteral("Result"))->attribute;
            // InserePreSMP is the one operation whose result lives in the Negocio namespace; the
            // others share ApisulLog.Integracao.Modelo.Retorno. Leaving out the exception would
            // fail the check for that operation in both units.
            const QString ns = op.name == QLatin1String("InserePreSMP")
                                   ? QStringLiteral("ApisulLog.Negocio.Integracao.Modelo.Retorno")
                                   : QStringLiteral("ApisulLog.Integracao.Modelo.Retorno");
            EXPECT_EQ(ret, QStringLiteral("[Namespace=\"%1\"]").arg(s.dataContract(ns))) << qPrintable(op.name);
        }
    }
}

// The return element is called just "return" instead of the operation name plus Result, the flags
// are 9 and 8 where ICargas has 5 for its methods, and the array attribute has an item name but no
// namespace.
TEST(ServiceRegistry, PamCardEntriesDepartFromTheRules)
{
    const InterfaceEntry *e = only(QStringLiteral("WSTransacional"));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->methods.size(), 1u);
    EXPECT_EQ(e->methods[0].attribute, QStringLiteral("[ReturnName=\"return\"]"));
    EXPECT_EQ(e->methods[0].flags, 9);
    ASSERT_EQ(e->params.size(), 2u);
    // The argument has an entry although its attribute is empty; the flags of 8 are all that it
    // carries.
    EXPECT_EQ(e->params[0].param, QStringLiteral("arg0"));
    EXPECT_EQ(e->params[0].attribute, QString());
    EXPECT_EQ(e->params[0].flags, 8);
    EXPECT_EQ(e->params[1].param, QStringLiteral("return"));
    EXPECT_EQ(e->params[1].attribute, QStringLiteral("[ArrayItemName=\"fields\"]"));
    EXPECT_EQ(e->params[1].flags, 8);
}

TEST(ServiceRegistry, OtherServiceSignatures)
{
    const InterfaceEntry *soap = only(QStringLiteral("SiviraFullWebServiceSoap"));
    const InterfaceEntry *get = only(QStringLiteral("SiviraFullWebServiceHttpGet"));
    // The same operation is declared twice with different types: the SOAP interface has typed
    // parameters, such as a Boolean at index 3 and an Int at index 5, while the HttpGet one takes
    // text throughout.
    const Operation *typed = soap->type->operation(QStringLiteral("RetornarViagemDevolucao"));
    const Operation *texts = get->type->operation(QStringLiteral("RetornarViagemDevolucao"));
    ASSERT_TRUE(typed && texts);
    EXPECT_EQ(typed->params[3].type.kind, Kind::Boolean);
    EXPECT_EQ(typed->params[5].type.kind, Kind::Int);
    for (const Param &p : texts->params)
        EXPECT_EQ(p.type.kind, Kind::String);
    // The two results are also different classes: the SOAP interface returns the array whose name
    // ends in 2, the HttpGet one the plain name.
    EXPECT_EQ(typed->result->name(), QStringLiteral("ArrayOfRetornoDevolucao2"));
    EXPECT_EQ(texts->result->name(), QStringLiteral("ArrayOfRetornoDevolucao"));
    // An operation without a return value is modelled as an empty optional, so result has to be
    // tested before it is dereferenced.
    for (const char *i : {"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"})
        EXPECT_FALSE(only(QLatin1String(i))->type->operation(QStringLiteral("GravarLog"))->result.has_value());

    const InterfaceType *cep = only(QStringLiteral("IQVNCep"))->type;
    EXPECT_TRUE(cep->operation(QStringLiteral("AS_GetProviderNames"))->params.empty());
    EXPECT_FALSE(cep->operation(QStringLiteral("AS_Execute"))->result.has_value());
    const Operation *recs = cep->operation(QStringLiteral("AS_GetRecords"));
    // Parameters are not all inputs: index 4 is passed both ways and index 6 only comes back.
    EXPECT_EQ(recs->params[4].mode, Param::Mode::InOut);
    EXPECT_EQ(recs->params[6].mode, Param::Mode::Out);
    EXPECT_EQ(only(QStringLiteral("IQVN"))->type->operation(QStringLiteral("XmlArmazenado"))->result->kind, Kind::Byte);
    // The seven AS_ operations are the same in both postal and NF-e interfaces.
    const InterfaceType *qvn = only(QStringLiteral("IQVN"))->type;
    // Relies on these operations being the first seven in both interfaces, in the same order. It
    // compares names and parameter counts, not parameter types.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(qvn->operations[i].name, cep->operations[i].name);
        EXPECT_EQ(qvn->operations[i].params.size(), cep->operations[i].params.size());
    }
    const Operation *atm = only(QStringLiteral("ATMWebSvrPortType"))->type->operation(QStringLiteral("averbaATM"));
    // Fatal so that the fixed positions below exist. All 49 parameters are text, so swapping two
    // would not show up as a type error; the name checks at index 0, 3 and the end pin the order.
    ASSERT_EQ(atm->params.size(), 49u);
    EXPECT_EQ(atm->params.front().name, QStringLiteral("usuario"));
    EXPECT_EQ(atm->params[3].name, QStringLiteral("Serie"));
    EXPECT_EQ(atm->params.back().name, QStringLiteral("TipoDeViagem"));
    for (const Param &p : atm->params)
        EXPECT_EQ(p.type.kind, Kind::String);
}

// Mixes two ways of counting: classes are counted as entries per unit, while types, arrays,
// enumerations and namespaces are counted as distinct names over the four units together.
TEST(ServiceRegistry, FreightPlatformFigures)
{
    std::map<QString, int> classesPerUnit;
    QSet<QString> complexTypes, arrays, enums, namespaces;
    for (const XSEntry *x : RemClassRegistry().entries()) {
        if (!kFreight.contains(x->type->unit))
            continue;
        // Namespace plus XML name identifies a type across units, so repeats collapse in the sets.
        // The 468 + 174 + 238 + 94 = 974 class entries shrink to 295 distinct complex types;
        // Protocolos4 and Protocolos2 of WSCargas, for instance, share one key.
        const QString key = x->ns + QLatin1Char('|') + x->xmlName();
        // Taken before the kind is looked at, so a namespace counts even if its entry is neither
        // class, array nor enumeration.
        namespaces.insert(x->ns);
        if (x->isClass) {
            ++classesPerUnit[x->type->unit];
            complexTypes.insert(key);
        } else if (x->type->category == TypeInfo::Category::Array) {
            arrays.insert(key);
        } else if (x->type->category == TypeInfo::Category::Enum) {
            enums.insert(key);
        }
    }
    // operator[] creates a zero for a unit that registered no classes, so such a unit fails with 0
    // against 468 instead of ending the test.
    EXPECT_EQ(classesPerUnit[QStringLiteral("WSCargas")], 468);
    EXPECT_EQ(classesPerUnit[QStringLiteral("WSNFe")], 174);
    EXPECT_EQ(classesPerUnit[QStringLiteral("WSCTe")], 238);
    EXPECT_EQ(classesPerUnit[QStringLiteral("WSMDFe")], 94);
    EXPECT_EQ(complexTypes.size(), 295);
    EXPECT_EQ(arrays.size(), 109);
    EXPECT_EQ(enums.size(), 105);
    EXPECT_EQ(namespaces.size(), 42);
}

TEST(ServiceRegistry, ApisulFiguresPerCopy)
{
    for (const char *unit : {"ApisulLogProd", "ApisulLog"}) {
        // The counters start again for each unit, so the two are checked separately and not as a
        // sum. They count entries, not distinct names as the sets in the freight test do.
        int classes = 0, arrays = 0;
        for (const XSEntry *x : RemClassRegistry().entries()) {
            if (x->type->unit != QLatin1String(unit))
                continue;
            classes += x->isClass ? 1 : 0;
            arrays += x->type->category == TypeInfo::Category::Array ? 1 : 0;
        }
        EXPECT_EQ(classes, 88) << unit;
        EXPECT_EQ(arrays, 19) << unit;
    }
}

TEST(ServiceRegistry, ProtocolosRegisteredFourTimesUnderOneName)
{
    const QString ns = loadedSettings().dataContract(QStringLiteral("Dominio.ObjetosDeValor.WebService.Carga"));
    QStringList found;
    // Builds unit.internalName/externalName. Nothing after the slash means an empty external name:
    // WSNFe.Protocolos/ is found by its internal name, while WSNFe.Protocolos4/Protocolos is found
    // by its external one.
    for (const XSEntry *x : RemClassRegistry().find(ns, QStringLiteral("Protocolos")))
        found << x->type->unit + QLatin1Char('.') + x->internalName + QLatin1Char('/') + x->externalName;
    EXPECT_EQ(found, (QStringList{"WSCargas.Protocolos4/Protocolos", "WSCargas.Protocolos2/Protocolos",
                                  "WSNFe.Protocolos4/Protocolos", "WSNFe.Protocolos/", "WSCTe.Protocolos2/Protocolos",
                                  "WSCTe.Protocolos/"}));
    // The other Protocolos, with its own classes.
    const QString docs = loadedSettings().dataContract(QStringLiteral("Dominio.ObjetosDeValor.Embarcador.Documentos"));
    // The same XML name in another namespace has to give a separate result, so a lookup by name
    // alone would mix both sets of classes.
    QStringList other;
    for (const XSEntry *x : RemClassRegistry().find(docs, QStringLiteral("Protocolos")))
        other << x->internalName;
    EXPECT_EQ(other, (QStringList{"Protocolos3", "Protocolos"}));
}

// Four types share the XML name Pedido within one unit and differ only by namespace, so their
// class names are numbered. Each has a type class and an element class derived from it.
TEST(ServiceRegistry, PedidoInFourNamespacesOfOneUnit)
{
    const UnitCatalogue *c = loadedUnit(QStringLiteral("WSCargas"));
    struct Row {
        const char *ns, *typeClass, *elementClass;
    } rows[] = {
        {"Dominio.ObjetosDeValor.WebService.Carga", "Pedido7", "Pedido3"},
        {"Dominio.ObjetosDeValor.WebService.Carga.Resumo", "Pedido6", "Pedido2"},
        {"Dominio.ObjetosDeValor.WebService.Rest.Unilever", "Pedido5", "Pedido"},
        {"Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "Pedido8", "Pedido4"},
    };
    for (const Row &r : rows) {
        const ClassType *t = c->findClass(QLatin1String(r.typeClass));
        const ClassType *e = c->findClass(QLatin1String(r.elementClass));
        ASSERT_TRUE(t && e) << r.typeClass;
        EXPECT_EQ(t->ns, loadedSettings().dataContract(QLatin1String(r.ns)));
        EXPECT_EQ(t->xmlName, QStringLiteral("Pedido"));
        // The numbers do not show which classes belong together: Pedido3 derives from Pedido7 and
        // plain Pedido from Pedido5. Only the base pointer gives the link.
        EXPECT_EQ(e->base, t);
        EXPECT_EQ(e->ns, t->ns);
    }
    EXPECT_TRUE(loadedUnit(QStringLiteral("WSCTe"))->findClass(QStringLiteral("Pedido2")));
    // In WSCargas, Pedido2 belongs to the Carga.Resumo namespace; here the same class name belongs
    // to Ocorrencia. A class name therefore means something only together with its unit.
    EXPECT_EQ(loadedUnit(QStringLiteral("WSCTe"))->findClass(QStringLiteral("Pedido2"))->ns,
              loadedSettings().dataContract(QStringLiteral("Dominio.ObjetosDeValor.WebService.Ocorrencia")));
}

TEST(ServiceRegistry, TypeRegistrationOrderWithinAUnit)
{
    // Every type class precedes its element class, and array-item names follow their class directly.
    const auto entries = RemClassRegistry().entries();
    // Filled in a pass of its own so that the sequence of a base class can be looked up by its
    // address while the second pass visits the derived class.
    QHash<const TypeInfo *, int> seq;
    for (const XSEntry *x : entries)
        seq.insert(x->type, x->sequence);
    int checked = 0;
    for (const XSEntry *x : entries) {
        if (!x->isClass)
            continue;
        // The cast relies on the isClass check just above; entries for arrays, enumerations and
        // simple types must not reach it.
        const auto *c = static_cast<const ClassType *>(x->type);
        if (c->elementClass) {
            EXPECT_LT(seq.value(c->base), x->sequence) << qPrintable(c->name);
            ++checked;
        }
        // Item names share the sequence counter with the types. A class at sequence 10 with two
        // item names must have them at 11 and 12, so nothing else may be registered between a
        // class and its names.
        int expected = x->sequence;
        for (const PropNameEntry *p : RemClassRegistry().propertyEntries(c))
            EXPECT_EQ(p->sequence, ++expected) << qPrintable(c->name + QLatin1Char('.') + p->property);
    }
    // Guards against a loop that checks nothing: if elementClass were never set, no order
    // comparison would run and the test would still pass without this line.
    EXPECT_GT(checked, 500);
    // Units register in order: every entry of one unit before the next unit's first.
    QStringList unitOrder;
    // A unit is added only when it differs from the last one listed, so entries from A, A, B give
    // A, B. If a unit's entries were split by another's, its name would appear twice and the
    // comparison would fail.
    for (const XSEntry *x : entries)
        if (unitOrder.isEmpty() || unitOrder.back() != x->type->unit)
            unitOrder << x->type->unit;
    // Shorter than the list of loaded units: WSIntegracaoSafeTrace, U_RoterizacaoVisilogWS and
    // U_AverbacaoSeguroATM load but have no type entries.
    EXPECT_EQ(unitOrder, (QStringList{"WSIntegracaoRavex", "WS_CEP", "WSCargas", "WSNFe", "WSCTe", "WSMDFe",
                                      "InvoiceCareServices1", "WS_MDE", "ApisulLogProd", "WS_PamCard", "ApisulLog"}));
}

// Covers lookup of item names by class and property, then lookup of types by namespace and XML
// name or by name alone. The class must come from the right unit's catalogue, since the registry
// is asked by its address.
TEST(ServiceRegistry, ArrayItemNamesAndPropertyNames)
{
    const UnitCatalogue *c = loadedUnit(QStringLiteral("WSCargas"));
    const ClassType *ci = c->findClass(QStringLiteral("CargaIntegracao2"));
    ASSERT_TRUE(ci);
    EXPECT_EQ(ci->ownProperties.size(), 269u);
    EXPECT_EQ(RemClassRegistry().propertyAttribute(ci, QStringLiteral("Lacres")), QStringLiteral("[ArrayItemName=\"string\"]"));
    EXPECT_EQ(RemClassRegistry().propertyAttribute(ci, QStringLiteral("NotasFiscais")), QStringLiteral("[ArrayItemName=\"NotaFiscal\"]"));
    EXPECT_EQ(RemClassRegistry().propertyAttribute(ci, QStringLiteral("DiasRestricaoEntrega")), QStringLiteral("[ArrayItemName=\"DiaSemana\"]"));
    // The element class registers no item names of its own; lookups reach the type class.
    const ClassType *el = c->findClass(QStringLiteral("CargaIntegracao"));
    EXPECT_TRUE(RemClassRegistry().propertyEntries(el).empty());
    EXPECT_EQ(RemClassRegistry().propertyAttribute(el, QStringLiteral("Lacres")), QStringLiteral("[ArrayItemName=\"string\"]"));

    // Ravex: three array elements register no item name.
    const UnitCatalogue *r = loadedUnit(QStringLiteral("WSIntegracaoRavex"));
    // A property without a registered item name gives an empty string, so the absence is visible
    // to the caller and no name is made up from the element type.
    EXPECT_EQ(RemClassRegistry().propertyAttribute(r->findClass(QStringLiteral("Viagem")), QStringLiteral("Entregas")), QString());
    EXPECT_EQ(RemClassRegistry().propertyAttribute(r->findClass(QStringLiteral("Entrega")), QStringLiteral("NotasFiscais")), QString());
    EXPECT_EQ(RemClassRegistry().propertyAttribute(r->findClass(QStringLiteral("NotaFiscal")), QStringLiteral("Itens")), QString());
    EXPECT_EQ(RemClassRegistry().propertyAttribute(r->findClass(QStringLiteral("Anomalia")), QStringLiteral("ItensDevolvidos")),
              QStringLiteral("[ArrayItemName=\"ItemAnomalia\"]"));
    const UnitCatalogue *p = loadedUnit(QStringLiteral("WS_PamCard"));
    EXPECT_EQ(RemClassRegistry().propertyAttribute(p->findClass(QStringLiteral("requestTO")), QStringLiteral("fields")),
              QStringLiteral("[ArrayItemName=\"fields\"]"));

    // Names with two classes: the one ending in 2 and the plain one, under one XML name.
    const QString ravex = loadedSettings().ravex;
    // Both classes come back from one lookup, so a caller that needs a single class has to choose
    // between them.
    EXPECT_EQ(RemClassRegistry().find(ravex, QStringLiteral("Retorno")).size(), 2u);
    EXPECT_EQ(RemClassRegistry().find(ravex, QStringLiteral("ArrayOfAnomalia")).size(), 2u);
    // Postal and NF-e types: empty external names.
    const auto cep = RemClassRegistry().findByName(QStringLiteral("CepStructArray"));
    ASSERT_EQ(cep.size(), 1u);
    EXPECT_EQ(cep[0]->ns, QStringLiteral("urn:ActionWebService"));
    EXPECT_TRUE(cep[0]->externalName.isEmpty());
    // InvoiceCare text types in the service namespace.
    const auto ic = RemClassRegistry().findByName(QStringLiteral("ObterDadosNFeResult"));
    ASSERT_EQ(ic.size(), 1u);
    EXPECT_EQ(ic[0]->ns, loadedSettings().service);
    // Neither class, array nor enumeration: text types are registered under a category of their
    // own.
    EXPECT_EQ(ic[0]->type->category, TypeInfo::Category::Simple);
}

TEST(ServiceRegistry, EnvelopesAndPages)
{
    const UnitCatalogue *c = loadedUnit(QStringLiteral("WSCargas"));
    // Sets of XML names, so a type class and its element class, or the same envelope in several
    // units, count once. Unlike the keys in the freight figures, these hold no namespace.
    QSet<QString> envelopes, pages;
    for (const auto &u : loadedUnits()) {
        if (!kFreight.contains(u->unit))
            continue;
        // Reads the types from the unit catalogues and not from the registry. A name such as
        // RetornoOfPaginacaoOfProtocolos counts as an envelope only, since both tests look at the
        // start of the name.
        for (const auto &t : u->types) {
            if (t->xmlName.startsWith(QLatin1String("RetornoOf")))
                envelopes.insert(t->xmlName);
            if (t->xmlName.startsWith(QLatin1String("PaginacaoOf")))
                pages.insert(t->xmlName);
        }
    }
    EXPECT_EQ(envelopes.size(), 49);
    EXPECT_EQ(pages.size(), 19);
    const ClassType *env = c->findClass(QStringLiteral("RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2"));
    ASSERT_TRUE(env);
    QStringList names;
    // Writes each property as name:flags, so one list comparison checks the names, their order and
    // their flags.
    for (const PropertyInfo *p : env->properties())
        names << QStringLiteral("%1:%2").arg(p->name).arg(p->flags);
    EXPECT_EQ(names, (QStringList{"CodigoMensagem:1", "DataRetorno:5", "Mensagem:5", "Objeto:5", "Status:1"}));
    // The payload type is linked by address to the page class of the same unit, which in turn
    // holds the rows in Itens.
    EXPECT_EQ(env->property(QStringLiteral("Objeto"))->type.info, c->find(QStringLiteral("PaginacaoOfProtocolosVQbIXuKl2")));
    const ClassType *page = c->findClass(QStringLiteral("PaginacaoOfProtocolosVQbIXuKl2"));
    EXPECT_EQ(page->property(QStringLiteral("Itens"))->type.info->name, QStringLiteral("ArrayOfProtocolos2"));
    // The flags of Objeto depend on the payload: 1 for a boolean, 5 for a string. Inside the
    // envelope above, Objeto holds a class and also has 5.
    EXPECT_EQ(c->findClass(QStringLiteral("RetornoOfboolean2"))->property(QStringLiteral("Objeto"))->flags, 1);
    EXPECT_EQ(c->findClass(QStringLiteral("RetornoOfstring2"))->property(QStringLiteral("Objeto"))->flags, 5);
    // Every freight operation returns an envelope; paged ones a paged envelope.
    for (const QString &unit : kFreight) {
        // Each freight unit has exactly one interface, as the table of sixteen shows, so front()
        // covers all of its operations.
        for (const Operation &op : loadedUnit(unit)->interfaces.front().type->operations) {
            ASSERT_TRUE(op.result.has_value());
            EXPECT_TRUE(op.result->info->xmlName.startsWith(QLatin1String("RetornoOf"))) << qPrintable(op.name);
            // An operation counts as paged when any of its parameters is called inicio, wherever
            // it stands in the list. The two operations named in the condition below must return a
            // page whatever their parameters are.
            bool paging = false;
            for (const Param &p : op.params)
                paging |= p.name == QLatin1String("inicio");
            if (paging || op.name == QLatin1String("BuscarDetalhesValePedagio") || op.name == QLatin1String("BuscarNotasPorNumeroCarga")) {
                EXPECT_TRUE(op.result->info->xmlName.startsWith(QLatin1String("RetornoOfPaginacaoOf"))) << qPrintable(op.name);
            }
        }
    }
}

// A miss is an ordinary result, not an error: lookups by name give an empty list, and lookups for
// a unit or an interface type give nullptr, also when the type passed in is itself null.
TEST(ServiceRegistry, UnknownNamesAreNotFound)
{
    EXPECT_TRUE(InvRegistry().findByName(QStringLiteral("INoSuchService")).empty());
    EXPECT_TRUE(RemClassRegistry().findByName(QStringLiteral("NoSuchType")).empty());
    EXPECT_EQ(loadedUnit(QStringLiteral("NoSuchUnit")), nullptr);
    EXPECT_EQ(InvRegistry().find(nullptr), nullptr);
}
