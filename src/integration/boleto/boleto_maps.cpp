/*
 * Builds five tables of field mappings when the library is loaded and offers them through accessor
 * functions. A static object fills the global pointers from constant rows and frees everything at
 * unload. Since a map does not own its mappings, freeing deletes the mappings first and the map
 * after them. Freeing and building can also be called by hand; pointers taken from the accessors
 * earlier are then no longer valid.
 */
#include "integration/boleto/boleto_maps.h"

#include <atomic>
#include <iterator>

// Referenced by the link options of korva_boleto so that the start-up object is always linked in.
extern "C" {
// C linkage keeps the symbol name unmangled, so a link option can name it.
int korva_boleto_startup = 0;
}

namespace korva::boleto {

namespace {

// Both counters are constant-initialised, so they already stand at zero when the start-up object
// creates the first mapping.
std::atomic<int> g_mappings{0};
std::atomic<int> g_maps{0};

FieldMap *g_title = nullptr;
FieldMap *g_print = nullptr;
FieldMap *g_issuer = nullptr;
FieldMap *g_account = nullptr;
FieldMap *g_agreement = nullptr;
// Guards against a second build, which would overwrite the five pointers and leak the maps behind
// them.
bool g_built = false;

using T = TJSONTipoCampo;

struct TitleRow {
    const char *column;  // also the key; empty where the field has no column
    const char *api;
    T type;
};

// Row order becomes index order in the title map, so LOCAL_PAGAMENTO is entry 0. All rows are
// tpString except VALOR (tpMoney) and hibrido (tpBoolean).
const TitleRow kTitle[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", T::tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", T::tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", T::tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", T::tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", T::tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", T::tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", T::tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", T::tpString},
    {"BAIRRO", "SacadoEnderecoBairro", T::tpString},
    {"CEP", "SacadoEnderecoCep", T::tpString},
    {"CIDADE", "SacadoEnderecoCidade", T::tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", T::tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", T::tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", T::tpString},
    {"UF", "SacadoEnderecoUf", T::tpString},
    {"NOME_CLIENTE", "SacadoNome", T::tpString},
    {"SacadoTelefone", "SacadoTelefone", T::tpString},
    {"SacadoCelular", "SacadoCelular", T::tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", T::tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", T::tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", T::tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", T::tpString},
    {"VALOR", "TituloValor", T::tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", T::tpString},
    {"TituloDocEspecie", "TituloDocEspecie", T::tpString},
    {"", "TituloCodDesconto", T::tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", T::tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", T::tpString},
    {"", "TituloCodDesconto2", T::tpString},
    {"", "TituloDataDesconto2", T::tpString},
    {"", "TituloValorDescontoTaxa2", T::tpString},
    {"", "TituloCodigoJuros", T::tpString},
    {"", "TituloDataJuros", T::tpString},
    {"", "TituloValorJuros", T::tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", T::tpString},
    {"TituloDataMulta", "TituloDataMulta", T::tpString},
    {"MULTA", "TituloValorMultaTaxa", T::tpString},
    {"CODIGO_PROTESTO", "titulocodprotesto", T::tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", T::tpString},
    {"", "TituloCodBaixaDevolucao", T::tpString},
    {"", "TituloPrazoBaixa", T::tpString},
    {"", "TituloSacadorAvalista", T::tpString},
    {"", "TituloSacadorAvalistaEndereco", T::tpString},
    {"", "TituloSacadorAvalistaCidade", T::tpString},
    {"", "TituloSacadorAvalistaCEP", T::tpString},
    {"", "TituloSacadorAvalistaUF", T::tpString},
    {"", "TituloInscricaoSacadorAvalista", T::tpString},
    {"", "TituloEmissaoBoleto", T::tpString},
    {"", "TituloCategoria", T::tpString},
    {"", "TituloPostagemBoleto", T::tpString},
    {"", "TituloCodEmissaoBloqueto", T::tpString},
    {"", "TituloOutrosAcrescimos", T::tpString},
    {"", "TituloInformacoesAdicionais", T::tpString},
    {"", "TituloInstrucoes", T::tpString},
    {"", "TituloParcela", T::tpString},
    {"", "TituloVariacaoCarteira", T::tpString},
    {"", "TituloCodigoReferencia", T::tpString},
    {"", "TituloTipoCobranca", T::tpString},
    {"hibrido", "hibrido", T::tpBoolean},
};

// Row of the maps that are keyed by the API field name and carry no column name.
struct KeyRow {
    const char *key;  // the API field name
    T type;
};

const KeyRow kIssuer[] = {
    {"CedenteRazaoSocial", T::tpString},        {"CedenteNomeFantasia", T::tpString},
    {"CedenteCPFCNPJ", T::tpString},            {"CedenteEnderecoLogradouro", T::tpString},
    {"CedenteEnderecoNumero", T::tpString},     {"CedenteEnderecoComplemento", T::tpString},
    {"CedenteEnderecoBairro", T::tpString},     {"CedenteEnderecoCEP", T::tpString},
    {"CedenteEnderecoCidadeIBGE", T::tpString}, {"CedenteTelefone", T::tpString},
    {"CedenteEmail", T::tpString},
};

const KeyRow kAccount[] = {
    {"ContaCodigoBanco", T::tpString},        {"ContaAgencia", T::tpString},
    {"ContaAgenciaDV", T::tpString},          {"ContaNumero", T::tpString},
    {"ContaNumeroDV", T::tpString},           {"ContaTipo", T::tpString},
    {"ContaCodigoBeneficiario", T::tpString}, {"ContaCodigoEmpresa", T::tpString},
    {"ContaValidacaoAtiva", T::tpBoolean},    {"ContaImpressaoAtualizada", T::tpBoolean},
};

const KeyRow kAgreement[] = {
    {"ConvenioNumero", T::tpString},
    {"ConvenioDescricao", T::tpString},
    {"ConvenioCarteira", T::tpString},
    {"ConvenioEspecie", T::tpString},
    {"ConvenioPadraoCNAB", T::tpString},
    {"ConvenioReiniciarDiariamente", T::tpBoolean},
    {"ConvenioNumeroRemessa", T::tpString},
    {"ConvenioUtilizaVan", T::tpBoolean},
    {"Conta", T::tpInteger},
    {"ConvenioDensidaDeRemessa", T::tpInteger},
    {"ConvenioApiId", T::tpString},
    {"ConvenioApiKey", T::tpString},
    {"ConvenioApiSecret", T::tpString},
    {"ConvenioEstacao", T::tpString},
    {"ConvenioNossoNumeroBanco", T::tpBoolean},
};

// The array size is deduced, so a row added to a table needs no count changed elsewhere. The
// caller takes over the new map and its mappings.
template <std::size_t N>
FieldMap *keyedByApiName(const KeyRow (&rows)[N])
{
    auto *map = new FieldMap;
    // The API name goes into the key only. Looking up "CedenteEmail" in the issuer map finds a
    // mapping whose NomeColunaAPI() is empty until a setter fills it, so code that walks these
    // maps must take the name from Strings(i).
    for (const KeyRow &r : rows)
        map->AddObject(QString::fromLatin1(r.key), new TDeDadosParaJSON(QString(), QString(), r.type));
    return map;
}

// Takes the global pointer by reference so that it can reset it; a map that was not built, or is
// already freed, is passed over.
void freeMap(FieldMap *&map)
{
    if (!map)
        return;
    // Mappings go first, as the map's destructor drops only the pointers. Each mapping must sit in
    // a single entry, or it would be deleted twice, and one taken out with Clear() before this is
    // no longer reached.
    for (int i = 0; i < map->Count(); ++i) {
        try {
            delete map->Objects(i);
        } catch (...) {
            // one object that cannot be freed does not stop the others
        }
    }
    FieldMap *m = map;
    // From here on the accessor returns null instead of a deleted map.
    map = nullptr;
    delete m;
}

struct StartUp {
    StartUp() { buildBoletoMaps(); }
    ~StartUp() { freeBoletoMaps(); }
};

// Its constructor runs during static initialisation and its destructor at unload. The order
// between source files is not fixed, so a static object elsewhere may still find the maps null in
// its own constructor.
const StartUp startUp;

}  // namespace

QString tipoCampoName(TJSONTipoCampo tipo)
{
    // There is no default label, so a compiler that warns about switches reports a new type
    // without a name. A value outside the enumeration gives an empty string.
    switch (tipo) {
    case T::tpString: return QStringLiteral("tpString");
    case T::tpNumeric: return QStringLiteral("tpNumeric");
    case T::tpInteger: return QStringLiteral("tpInteger");
    case T::tpBoolean: return QStringLiteral("tpBoolean");
    case T::tpDate: return QStringLiteral("tpDate");
    case T::tpDateTime: return QStringLiteral("tpDateTime");
    case T::tpMoney: return QStringLiteral("tpMoney");
    }
    return QString();
}

TDeDadosParaJSON::TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : nomeColunaDataSet_(ANomeColunaDataSet), nomeColunaAPI_(ANomeColunaAPI), tipo_(ATipoDoCampoJSon)
{
    // Copying is deleted and this is the only constructor, so each increment is matched by one
    // decrement in the destructor.
    ++g_mappings;
}

TDeDadosParaJSON::~TDeDadosParaJSON() { --g_mappings; }
// A complete build alone accounts for 96 mappings: 59 title, 1 print, 11 issuer, 10 account and 15
// agreement.
int TDeDadosParaJSON::liveCount() { return g_mappings; }

FieldMap::FieldMap() { ++g_maps; }
FieldMap::~FieldMap() { --g_maps; }
// Five after a complete build, if no other map has been created.
int FieldMap::liveCount() { return g_maps; }

// Returns the index of the new entry, 0 for the first. A key already present is added again, and
// IndexOf() keeps finding the older entry.
int FieldMap::AddObject(const QString &key, TDeDadosParaJSON *object)
{
    items_.emplace_back(key, object);
    return int(items_.size()) - 1;
}

QString FieldMap::Strings(int index) const
{
    return index >= 0 && index < Count() ? items_[std::size_t(index)].first : QString();
}

TDeDadosParaJSON *FieldMap::Objects(int index) const
{
    // Null for an index out of range, -1 included, which Find() relies on.
    return index >= 0 && index < Count() ? items_[std::size_t(index)].second : nullptr;
}

int FieldMap::IndexOf(const QString &key) const
{
    // A linear scan from the front, so the first of several equal keys wins; "valor" finds
    // "VALOR".
    for (int i = 0; i < Count(); ++i)
        if (items_[std::size_t(i)].first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A miss passes -1 on to Objects(), which turns it into null.
TDeDadosParaJSON *FieldMap::Find(const QString &key) const { return Objects(IndexOf(key)); }

FieldMap *titleMap() { return g_title; }
FieldMap *printMap() { return g_print; }
FieldMap *issuerMap() { return g_issuer; }
FieldMap *accountMap() { return g_account; }
FieldMap *agreementMap() { return g_agreement; }

const std::vector<NamedMap> &boletoMaps()
{
    // Holds the accessor functions, not the map pointers, so this list, made once, stays right
    // after the maps are freed and built anew.
    static const std::vector<NamedMap> maps = {
        {"title", &titleMap}, {"print", &printMap}, {"issuer", &issuerMap}, {"account", &accountMap}, {"agreement", &agreementMap},
    };
    return maps;
}

void buildBoletoMaps()
{
    if (g_built)
        return;
    g_built = true;
    g_title = new FieldMap;
    for (const TitleRow &r : kTitle) {
        const QString column = QString::fromLatin1(r.column);
        // The column serves as both the key and the mapping's column name: the VALOR row gives key
        // "VALOR", column "VALOR", API name "TituloValor" and type tpMoney.
        g_title->AddObject(column, new TDeDadosParaJSON(column, QString::fromLatin1(r.api), r.type));
    }
    g_print = new FieldMap;
    // The print map has this single entry, keyed by its column like the title map.
    g_print->AddObject(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"),
                       new TDeDadosParaJSON(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"), QStringLiteral("TipoImpressao"),
                                            T::tpInteger));
    // These three maps are keyed by API name, unlike the two above, so a caller must know which
    // kind of key a map expects.
    g_issuer = keyedByApiName(kIssuer);
    g_account = keyedByApiName(kAccount);
    g_agreement = keyedByApiName(kAgreement);
}

void freeBoletoMaps()
{
    freeMap(g_title);
    freeMap(g_print);
    freeMap(g_issuer);
    freeMap(g_account);
    freeMap(g_agreement);
    // Without this reset a later buildBoletoMaps() would return at once and leave all five
    // pointers null.
    g_built = false;
}

}  // namespace korva::boleto
