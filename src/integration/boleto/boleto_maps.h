#pragma once
// Field maps from the host's boleto columns to the fields of a JSON boleto service, with the JSON
// value type of each field. Built at library load, freed at unload.

#include <QString>

#include <utility>
#include <vector>

namespace korva::boleto {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

QString tipoCampoName(TJSONTipoCampo tipo);

// One field mapping (a plain object; the maps do not own it).
class TDeDadosParaJSON
{
public:
    TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon);
    ~TDeDadosParaJSON();
    TDeDadosParaJSON(const TDeDadosParaJSON &) = delete;
    TDeDadosParaJSON &operator=(const TDeDadosParaJSON &) = delete;

    QString NomeColunaDataSet() const { return nomeColunaDataSet_; }
    QString NomeColunaAPI() const { return nomeColunaAPI_; }
    TJSONTipoCampo TipoDoCampoJSON() const { return tipo_; }
    void SetNomeColunaDataSet(const QString &v) { nomeColunaDataSet_ = v; }
    void SetNomeColunaAPI(const QString &v) { nomeColunaAPI_ = v; }
    void SetTipoDoCampoJSON(TJSONTipoCampo v) { tipo_ = v; }

    static int liveCount();

private:
    QString nomeColunaDataSet_;
    QString nomeColunaAPI_;
    TJSONTipoCampo tipo_;
};

// A string list of (key, mapping) pairs in insertion order: not sorted, duplicates allowed,
// objects not owned.
class FieldMap
{
public:
    FieldMap();
    ~FieldMap();
    FieldMap(const FieldMap &) = delete;
    FieldMap &operator=(const FieldMap &) = delete;

    int AddObject(const QString &key, TDeDadosParaJSON *object);
    int Count() const { return int(items_.size()); }
    QString Strings(int index) const;
    TDeDadosParaJSON *Objects(int index) const;
    // First entry with this key (case-insensitive, as a string list compares); -1 if none.
    int IndexOf(const QString &key) const;
    TDeDadosParaJSON *Find(const QString &key) const;
    void Clear() { items_.clear(); }

    static int liveCount();

private:
    std::vector<std::pair<QString, TDeDadosParaJSON *>> items_;
};

// The five maps, in the order they are built and freed; nullptr while not built.
FieldMap *titleMap();
FieldMap *printMap();
FieldMap *issuerMap();
FieldMap *accountMap();
FieldMap *agreementMap();

struct NamedMap {
    const char *name;
    FieldMap *(*map)();
};
// The five maps with their names, in building order.
const std::vector<NamedMap> &boletoMaps();

// Building and freeing; the library's start-up object calls them. Building twice is a no-op.
void buildBoletoMaps();
void freeBoletoMaps();

}  // namespace korva::boleto
