// The shipping form's model on a demo database: opening in region and team mode, the company
// change, the descriptions of code fields and lookup results.
#include "form_fixture.h"

#include "reports/shipping/form_model.h"
#include "reports/shipping/run.h"

#include <QDate>
#include <set>

using namespace shipping;
using shipping_fixture::ShippingWindowTest;

namespace {

// Gives the first field of the first row, or a null value when the query finds no row. The queries
// below rely on this to read expected values straight from the demo database, independently of the
// model.
db::Value first(const QString &sql)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql({sql});
    q.open();
    return q.eof() ? db::Value() : q.field(0).value();
}

class ShippingFormModelTest : public ShippingWindowTest {
protected:
    // Declared before the model because members are built in order and the model is given this
    // object. The tests then write to it and read the model's results from it.
    FilterState state;
    ShippingFormModel model{state};
    // A whole day number with no time part. Passing it to abre keeps the expected dates
    // independent of the clock.
    const double today = db::toDays(QDate(2026, 7, 10));
};

} // namespace

TEST_F(ShippingFormModelTest, OpensOnTheSessionCompanyWithItsMode)
{
    struct Case { int company; bool region; const char *caption; };
    const Case cases[] = {{1, true, "Região"}, {2, false, "Equipe"}, {3, true, "Região"}};   // 3: no sales parameters
    for (const Case &c : cases) {
        setEmpresa(c.company);
        // The state is reset by assignment, not replaced, because the model goes on working with
        // this same object. Without the reset, values left by the previous company could pass for
        // defaults.
        state = FilterState{};
        // Opening must overwrite this name with kNomeAnalitico, as checked at the end of the loop.
        state.nomeRelatorio = QStringLiteral("leftover");
        // 0.75 of a day is 18:00. Both ends of each date row must still come out as the plain day.
        model.abre(today + 0.75);
        SCOPED_TRACE(c.company);
        // An assertion that stops the test, since the row is used as an index just below.
        ASSERT_GE(model.companyRow, 0);
        EXPECT_EQ(model.state.company.code, c.company);
        EXPECT_EQ(model.companies[size_t(model.companyRow)].code, c.company);
        EXPECT_EQ(state.regionMode(), c.region);
        EXPECT_EQ(state.regiaoCaption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(state.visualizarRegioes, 1);
        for (const DateRow *r : {&state.producao, &state.etiqueta, &state.movimento, &state.faturamento}) {
            EXPECT_EQ(r->start, today);   // time of day cut off
            EXPECT_EQ(r->end, today);
        }
        EXPECT_TRUE(state.romaneio.ticked);
        EXPECT_EQ(state.layout, Layout::Analitico);
        EXPECT_EQ(state.nomeRelatorio, kNomeAnalitico);
    }
    // The list is the granted companies, ordered by the shown text "( NN) NAME".
    std::vector<QString> shown;
    for (const Company &c : model.companies)
        shown.push_back(c.razaoSocial);
    // The four companies are those loaded by the last opening, with company 3 in the session.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_TRUE(shown.front().startsWith(QStringLiteral("( 01) ")));   // TO_CHAR(1, '09') keeps the sign's blank
}

TEST_F(ShippingFormModelTest, SessionCompanyNotGrantedShowsTheFirstGrantedOne)
{
    // 99 is not among the granted companies, so the model falls back to row 0 of its list.
    setEmpresa(99);
    model.abre(today);
    ASSERT_EQ(model.companyRow, 0);
    EXPECT_EQ(state.company.code, model.companies.front().code);
    // The order-entry filter must belong to the company shown, not to the session's 99.
    EXPECT_EQ(state.filtroDigitacaoPedido, carregaFiltroDigitacaoPedido(state.company.code));
}

TEST_F(ShippingFormModelTest, CompanyChangeReloadsTheModeAndKeepsTheTypedCode)
{
    setEmpresa(1);
    model.abre(today);
    model.marca(FilterRow::Regiao, true);
    state.regiao.code = 2;
    int team = -1;
    // The row is searched by code because the list is ordered by its text, so a company's code
    // says nothing about its position.
    for (size_t i = 0; i < model.companies.size(); ++i)
        if (model.companies[i].code == 2)
            team = int(i);
    ASSERT_GE(team, 0);
    // Takes the row in the list, not the company code.
    model.escolheEmpresa(team);
    EXPECT_EQ(state.company.code, 2);
    EXPECT_FALSE(state.regionMode());
    // The 2 was typed while the row meant a region. It stays although the row now means a team.
    EXPECT_EQ(state.regiao.code, 2);
    // The lookups take the company of the list's current row.
    EXPECT_TRUE(model.pesquisa(CodeField::Romaneio).sql.contains(QStringLiteral("ROM.CODIGO_EMPRESA = 2")));
}

TEST_F(ShippingFormModelTest, LeavingACodeFieldFillsItsDescription)
{
    setEmpresa(1);
    model.abre(today);
    // Manifests without a plate are left out because the expected description starts with the
    // plate.
    const qint64 manifest = first(QStringLiteral("SELECT MIN(SEQUENCIAL_ROMANEIO) FROM KORVA_VEN.ROMANEIO WHERE PLACA_VEICULO IS NOT NULL")).toInt();
    const QString plate = first(QStringLiteral("SELECT PLACA_VEICULO FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = %1").arg(manifest)).toText();
    const qint64 product = first(QStringLiteral("SELECT MIN(CODIGO_PRODUTO) FROM KORVA_VEN.PRODUTO")).toInt();
    const QString productName = first(QStringLiteral("SELECT DESCRICAO FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = %1").arg(product)).toText();

    state.romaneio.code = manifest;
    // No tick is needed first: opening already ticks the manifest row, unlike the product row
    // below.
    model.saiCodigo(CodeField::Romaneio);
    EXPECT_TRUE(state.romaneio.description.startsWith(plate + QStringLiteral(" - "))) << state.romaneio.description.toStdString();

    model.marca(FilterRow::Produto, true);
    state.produto.code = product;
    model.saiCodigo(CodeField::Produto);
    EXPECT_EQ(state.produto.description, productName);
    state.produto.code = 987654321;   // matches nothing: empty, no message
    model.saiCodigo(CodeField::Produto);
    EXPECT_EQ(state.produto.description, QString());

    // Code 0 has two outcomes: the region row shows kTodas, while the production order shows a
    // single blank, not an empty text.
    model.saiCodigo(CodeField::Regiao);   // code 0
    EXPECT_EQ(state.regiao.description, kTodas);
    model.saiCodigo(CodeField::Op);
    EXPECT_EQ(state.op.description, QStringLiteral(" "));
}

TEST_F(ShippingFormModelTest, LookupResultSetsCodeAndDescriptionCancelChangesNothing)
{
    setEmpresa(1);
    model.abre(today);
    model.marca(FilterRow::Produto, true);
    state.produto.code = 5;
    state.produto.description = QStringLiteral("kept");
    // A null value stands for a cancelled lookup. Product 5 was never looked up and its text is
    // made up, so a reload of the description would replace "kept" and be noticed.
    model.resultadoPesquisa(CodeField::Produto, db::Value());
    EXPECT_EQ(state.produto.code, 5);
    EXPECT_EQ(state.produto.description, QStringLiteral("kept"));

    const qint64 product = first(QStringLiteral("SELECT MAX(CODIGO_PRODUTO) FROM KORVA_VEN.PRODUTO")).toInt();
    // The chosen code arrives as a floating value and must end up as the same whole number in the
    // state, with the description fetched along with it.
    model.resultadoPesquisa(CodeField::Produto, db::Value::floating(double(product)));
    EXPECT_EQ(state.produto.code, product);
    EXPECT_EQ(state.produto.description,
              first(QStringLiteral("SELECT DESCRICAO FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = %1").arg(product)).toText());
}

TEST(ShippingFormRows, ControlsTableAndTabOrder)
{
    // Every row has a check box and an input; code rows a button and a label; date rows two dates.
    std::set<QString> names;
    for (const FilterRowControls &r : filterRows()) {
        EXPECT_FALSE(r.check.isEmpty());
        EXPECT_FALSE(r.input.isEmpty());
        // Comparing two conditions checks both directions: a code row must have a code field, and
        // a row of another kind must not.
        EXPECT_EQ(r.code.has_value(), r.kind == InputKind::Code);
        EXPECT_EQ(!r.label.isEmpty(), r.kind == InputKind::Code) << r.check.toStdString();
        EXPECT_EQ(!r.input2.isEmpty(), r.kind == InputKind::Date || r.kind == InputKind::DateTime);
        // One set serves the whole table, so a control name used twice is caught even when the two
        // uses are in different rows.
        for (const QString &n : {r.check, r.input, r.input2, r.button, r.label})
            if (!n.isEmpty()) {
                EXPECT_TRUE(names.insert(n).second) << "duplicate " << n.toStdString();
            }
        // Compares addresses: the search must return the entry of this very table, not a copy.
        EXPECT_EQ(filterRowByCheck(r.check), &r);
        // A new state for each row, so a tick that lands on the wrong row cannot be hidden by an
        // earlier one.
        FilterState s;
        setTicked(s, r.row, true);
        EXPECT_TRUE(isTicked(s, r.row));
        setTicked(s, r.row, false);
        EXPECT_FALSE(isTicked(s, r.row));
    }
    EXPECT_EQ(filterRows().size(), 14u);
    const QStringList order = tabOrder();
    EXPECT_EQ(order.first(), QStringLiteral("DBLookupComboBox1"));
    EXPECT_EQ(order.mid(1, 4), (QStringList{"cbRegiao", "nEdit6", "cbRomaneio", "nEdit1"}));
    EXPECT_LT(order.indexOf("cbOp"), order.indexOf("cbProducao"));
    EXPECT_EQ(order.last(), QStringLiteral("EdtNomeRelatorio"));
    // With false the group's height is added to the fixed part, 42 + 50 = 92. With true only the
    // 50 remain.
    EXPECT_EQ(pnlBottomHeight(false, 42), 92);
    EXPECT_EQ(pnlBottomHeight(true, 42), 50);
}
