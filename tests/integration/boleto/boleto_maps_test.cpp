// The boleto field maps built at load and freed at unload.

#include "integration/boleto/boleto_maps.h"

#include <gtest/gtest.h>

using namespace korva::boleto;

TEST(BoletoMaps, BuiltAtLoadWithTheirEntries)
{
    // The assertion ends the test on a null map, because the lines below call Count() through
    // these pointers.
    ASSERT_TRUE(titleMap() && printMap() && issuerMap() && accountMap() && agreementMap());
    EXPECT_EQ(titleMap()->Count(), 59);
    EXPECT_EQ(printMap()->Count(), 1);
    EXPECT_EQ(issuerMap()->Count(), 11);
    EXPECT_EQ(accountMap()->Count(), 10);
    EXPECT_EQ(agreementMap()->Count(), 15);
    // The mapping total is the sum of the five map sizes, 59 + 1 + 11 + 10 + 15 = 96, so a change
    // in one map's size has to be carried here and into the rebuild test.
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), 96);
    EXPECT_EQ(FieldMap::liveCount(), 5);
}

TEST(BoletoMaps, TitleMapLookups)
{
    const FieldMap *t = titleMap();
    struct Case {
        const char *key;
        const char *api;
        TJSONTipoCampo type;
        int index;
    } cases[] = {
        {"VALOR", "TituloValor", TJSONTipoCampo::tpMoney, 22},
        {"", "TituloCodDesconto", TJSONTipoCampo::tpString, 25},
        {"hibrido", "hibrido", TJSONTipoCampo::tpBoolean, 58},
        {"CODIGO_PROTESTO", "titulocodprotesto", TJSONTipoCampo::tpString, 37},
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento", TJSONTipoCampo::tpString, 0},
    };
    // Each case goes from key to position to mapping. The empty key is a real key here: it
    // resolves to position 25, the first of the title entries that have no dataset column.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t->IndexOf(QLatin1String(c.key)), c.index);
        const TDeDadosParaJSON *m = t->Find(QLatin1String(c.key));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->NomeColunaAPI(), QLatin1String(c.api));
        EXPECT_EQ(m->NomeColunaDataSet(), QLatin1String(c.key));
        EXPECT_EQ(m->TipoDoCampoJSON(), c.type);
    }
    // The 26 entries without a dataset column share the empty key, so a lookup by key yields the
    // one at 25 and the others can be reached by position alone.
    int empty = 0;
    for (int i = 0; i < t->Count(); ++i)
        empty += t->Strings(i).isEmpty() ? 1 : 0;
    EXPECT_EQ(empty, 26);
    EXPECT_EQ(t->IndexOf(QStringLiteral("NO_SUCH_COLUMN")), -1);
    EXPECT_EQ(t->Find(QStringLiteral("NO_SUCH_COLUMN")), nullptr);
}

TEST(BoletoMaps, MapsKeyedByApiName)
{
    const TDeDadosParaJSON *print = printMap()->Find(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"));
    ASSERT_TRUE(print);
    EXPECT_EQ(print->NomeColunaAPI(), QStringLiteral("TipoImpressao"));
    EXPECT_EQ(print->TipoDoCampoJSON(), TJSONTipoCampo::tpInteger);
    struct Case {
        FieldMap *map;
        int index;
        const char *key;
        TJSONTipoCampo type;
    } cases[] = {
        {issuerMap(), 0, "CedenteRazaoSocial", TJSONTipoCampo::tpString},
        {issuerMap(), 10, "CedenteEmail", TJSONTipoCampo::tpString},
        {accountMap(), 7, "ContaCodigoEmpresa", TJSONTipoCampo::tpString},
        {accountMap(), 9, "ContaImpressaoAtualizada", TJSONTipoCampo::tpBoolean},
        {agreementMap(), 5, "ConvenioReiniciarDiariamente", TJSONTipoCampo::tpBoolean},
        {agreementMap(), 8, "Conta", TJSONTipoCampo::tpInteger},
        {agreementMap(), 9, "ConvenioDensidaDeRemessa", TJSONTipoCampo::tpInteger},
        {agreementMap(), 14, "ConvenioNossoNumeroBanco", TJSONTipoCampo::tpBoolean},
    };
    // In these maps the API name is the list key, while both name fields inside the mapping stay
    // empty. Code that needs the name must read Strings(i), because the mapping carries just the
    // type.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.map->Strings(c.index), QLatin1String(c.key));
        const TDeDadosParaJSON *m = c.map->Objects(c.index);
        EXPECT_TRUE(m->NomeColunaDataSet().isEmpty());
        EXPECT_TRUE(m->NomeColunaAPI().isEmpty());
        EXPECT_EQ(m->TipoDoCampoJSON(), c.type);
    }
}

TEST(BoletoMaps, UnloadFreesEveryMappingAndMapThenBuildsAgain)
{
    // Pointers taken from the maps before this call dangle afterwards, so the checks ask the
    // accessors again and expect null.
    freeBoletoMaps();
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), 0);
    EXPECT_EQ(FieldMap::liveCount(), 0);
    EXPECT_EQ(titleMap(), nullptr);
    EXPECT_EQ(agreementMap(), nullptr);
    freeBoletoMaps();  // maps never created are skipped
    // Rebuilding also restores the process-wide maps for tests that run after this one.
    buildBoletoMaps();
    buildBoletoMaps();  // building twice does not build twice
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), 96);
    EXPECT_EQ(FieldMap::liveCount(), 5);
}

TEST(BoletoMaps, MappingAccessorsOnlyStore)
{
    // The mapping lives on the stack and its address is added to the list twice below, so this
    // test depends on FieldMap leaving its objects undeleted when it is destroyed.
    TDeDadosParaJSON m(QStringLiteral("A"), QStringLiteral("B"), TJSONTipoCampo::tpDate);
    m.SetNomeColunaDataSet(QStringLiteral("C"));
    m.SetNomeColunaAPI(QString());
    m.SetTipoDoCampoJSON(TJSONTipoCampo::tpDateTime);
    EXPECT_EQ(m.NomeColunaDataSet(), QStringLiteral("C"));
    EXPECT_TRUE(m.NomeColunaAPI().isEmpty());
    EXPECT_EQ(tipoCampoName(m.TipoDoCampoJSON()), QStringLiteral("tpDateTime"));
    FieldMap list;
    list.AddObject(QStringLiteral("k"), &m);
    list.AddObject(QStringLiteral("k"), &m);  // duplicates allowed, insertion order kept
    EXPECT_EQ(list.Count(), 2);
    // The lookup ignores case, as "K" finds "k", and among duplicates it gives the first position.
    EXPECT_EQ(list.IndexOf(QStringLiteral("K")), 0);
}
