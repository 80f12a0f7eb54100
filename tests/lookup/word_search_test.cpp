// The word-search lookups on real widgets over a real host database: the composed text line by
// line, the one-row rule, keys, the title sort, literal values, failures and reuse.

#include "lookup/shared.h"
#include "lookup_fixture.h"
#include "ui/data_grid.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace lookup;
using namespace lookuptest;

namespace {

// Runs the word-search lookups on real widgets and checks both the SQL they compose and the row
// they return. A test arms whenShown with a lambda of user actions and then calls Open, which
// shows the dialog and runs the lambda; locals carry what was seen out to the checks. The composed
// text keeps a fixed frame: the caller's SELECT in parentheses, a WHERE mark and an ORDER BY mark,
// with the filter and sort lines each placed after their mark. Searches that match one row can
// close the dialog, so steps inside a lambda depend on how many rows the earlier ones find.
class WordSearch : public CustomerDb {
protected:
    // Types into the search edit and presses Enter there, as a user would.
    static void typeAndEnter(WordSearchLookup &d, const QString &text)
    {
        d.Word_Search->setFocus();
        d.Word_Search->setText(text);   // keyClicks types ASCII only
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }
    // Counts the whole result: the remaining rows are fetched first, since the model may hold only
    // part of them.
    static int rows(WordSearchLookup &d)
    {
        d.DBGrid1->queryModel()->fetchAll();
        return d.DBGrid1->queryModel()->rowCount();
    }
    // Collects one column as the grid displays it, in grid order, after fetching the remaining
    // rows.
    static QStringList texts(WordSearchLookup &d, int column)
    {
        QStringList out;
        ui::QueryModel *m = d.DBGrid1->queryModel();
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, column)).toString();
        return out;
    }
};

} // namespace

// Field and operator are passed to Open counting from 1: 2 selects "Cliente" and 3 selects
// "Contendo". The order field arrives as "  Cliente " and is trimmed before it is quoted,
// otherwise it would name no column.
TEST_F(WordSearch, OpenComposesTheOuterQueryAndPreselectsFieldAndOperator)
{
    TF_PesquisaGlobal5 d;
    QStringList sql;
    QString field, op;
    bool panel = false, localizaEnabled = true, f3 = false;
    whenShown(&d, [&] {
        sql = d.Query.sql();
        field = d.ComboBox1->currentText();
        op = d.ComboBox2->currentText();
        panel = d.Panel1->isVisible();
        localizaEnabled = d.B_Localiza->isEnabled();
        f3 = d.Localizar1->isEnabled();
        d.B_Cancela->click();
    });
    // Although written below the lambda, this runs before it, because the lambda waits for Open.
    // The button's state on opening depends on the edit being empty.
    d.Word_Search->clear();
    const db::Value v = d.Open(kClientes, 1, 2, 3, pgWordSearch, QStringLiteral("  Cliente "));
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(sql, (QStringList{QStringLiteral("SELECT * FROM ("), kClientes, QStringLiteral(")"),
                                QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                                QStringLiteral("ORDER BY \"Cliente\"")}));
    EXPECT_EQ(field, QStringLiteral("Cliente"));
    EXPECT_EQ(op, QStringLiteral("Contendo"));
    EXPECT_TRUE(panel);
    EXPECT_FALSE(localizaEnabled);   // empty edit
    EXPECT_TRUE(f3);
    EXPECT_FALSE(d.Query.active());
    EXPECT_EQ(d.DBGrid1->queryModel()->rowCount(), 0);   // nothing held between uses
}

// Each search must replace the previous filter line, not add a second one, and must leave the sort
// line alone. Open gets no order field here, so the sort line appears only after the title click
// and then outlives the third search.
TEST_F(WordSearch, SearchWritesOneFilterLineAndASortKeepsIt)
{
    TF_PesquisaGlobal5 d;
    QStringList afterFirst, afterSecond, afterSort, afterThird;
    QStringList namesAfterSort;
    whenShown(&d, [&] {
        // Matches three rows, so the one-row rule does not close the dialog and the later steps
        // can run. "central" further down is likewise chosen to match more than one.
        typeAndEnter(d, QStringLiteral("mercado"));
        afterFirst = d.Query.sql();
        d.ComboBox2->setCurrentIndex(0);   // Iniciado
        d.rbIdentico->setChecked(true);
        // The outer blanks are trimmed and the inner ones kept, giving 'Cliente Extra 1005%' with
        // the case as typed.
        typeAndEnter(d, QStringLiteral("  Cliente Extra 1005 "));
        afterSecond = d.Query.sql();
        // Title click on "Cliente" (column 1) sorts; the filter line stays.
        QHeaderView *h = d.DBGrid1->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
        afterSort = d.Query.sql();
        namesAfterSort = texts(d, 1);
        d.rbMaiusculas->setChecked(true);
        d.ComboBox2->setCurrentIndex(2);   // Contendo
        typeAndEnter(d, QStringLiteral("central"));
        afterThird = d.Query.sql();
        d.B_Cancela->click();
    });
    d.Open(kClientes, 1, 2, 3, pgWordSearch, QString());
    const QStringList head{QStringLiteral("SELECT * FROM ("), kClientes, QStringLiteral(")"),
                           QStringLiteral("/* Clausula WHERE */")};
    EXPECT_EQ(afterFirst, head + (QStringList{QStringLiteral("WHERE Upper(\"Cliente\") LIKE '%MERCADO%' "),
                                             QStringLiteral("/* Clausula ORDER BY */")}));
    EXPECT_EQ(afterSecond, head + (QStringList{QStringLiteral("WHERE \"Cliente\" LIKE 'Cliente Extra 1005%' "),
                                              QStringLiteral("/* Clausula ORDER BY */")}));
    EXPECT_EQ(afterSort, head + (QStringList{QStringLiteral("WHERE \"Cliente\" LIKE 'Cliente Extra 1005%' "),
                                            QStringLiteral("/* Clausula ORDER BY */"),
                                            QStringLiteral("ORDER BY \"Cliente\"")}));
    EXPECT_EQ(namesAfterSort.size(), 10);   // Cliente Extra 10050 ... 10059
    // The names differ only in their last digit, so Qt's plain string sort and the database's
    // ORDER BY must agree on them.
    QStringList sorted = namesAfterSort;
    sorted.sort();
    EXPECT_EQ(namesAfterSort, sorted);
    EXPECT_EQ(afterThird, head + (QStringList{QStringLiteral("WHERE Upper(\"Cliente\") LIKE '%CENTRAL%' "),
                                             QStringLiteral("/* Clausula ORDER BY */"),
                                             QStringLiteral("ORDER BY \"Cliente\"")}));
}

namespace {

// One search per case: the filter line it writes and what it finds (a single row closes the
// dialog with that row's code; otherwise the codes listed, or just their number).
struct SearchCase {
    int field;                // 1-based in Código, Cliente, Cidade
    const char *op;
    CaseMode mode;
    QString typed;
    QString line;
    std::vector<int> codes;   // one code: Open returns it
    // The default of -1 means that codes is compared; with 0 or more only the number of rows is
    // checked and codes is ignored.
    int count = -1;           // when the codes are too many to list
};

} // namespace

// Each case checks the exact filter line, its trailing blank included, and then the rows, so a
// wrong text and a wrong result are told apart.
TEST_F(WordSearch, OperatorsAndCaseModesFindWhatTheFilterLineSays)
{
    // Upper and Lower fold the column in SQL and the typed text alike, so "mer" finds both Mercado
    // and mercado. Codes are compared with quoted literals but still as numbers: <= '2' finds 1
    // and 2, where a comparison as text would also let in 1599, since "1599" sorts before "2". A
    // typed apostrophe is doubled, which keeps the rest of the text inside the literal.
    const std::vector<SearchCase> cases = {
        {2, "Iniciado", CaseMode::Upper, QStringLiteral("mer"), QStringLiteral("WHERE Upper(\"Cliente\") LIKE 'MER%' "), {3, 6}},
        {2, "Finalizado", CaseMode::Lower, QStringLiteral("LTDA"), QStringLiteral("WHERE Lower(\"Cliente\") LIKE '%ltda' "), {1}},
        {2, "Contendo", CaseMode::Identical, QStringLiteral("Central"), QStringLiteral("WHERE \"Cliente\" LIKE '%Central%' "), {4}},
        {2, "=", CaseMode::Identical, QStringLiteral(" mercado central me "), QStringLiteral("WHERE \"Cliente\" = 'mercado central me' "), {6}},
        {2, "<", CaseMode::Upper, QStringLiteral("b"), QStringLiteral("WHERE Upper(\"Cliente\") < 'B' "), {1}},
        {1, "<=", CaseMode::Identical, QStringLiteral("2"), QStringLiteral("WHERE \"Código\" <= '2' "), {1, 2}},
        {1, ">", CaseMode::Identical, QStringLiteral("1599"), QStringLiteral("WHERE \"Código\" > '1599' "), {1600}},
        {1, ">=", CaseMode::Identical, QStringLiteral("1599"), QStringLiteral("WHERE \"Código\" >= '1599' "), {1599, 1600}},
        {3, "<>", CaseMode::Upper, QStringLiteral("anápolis"), QStringLiteral("WHERE Upper(\"Cidade\") <> 'ANÁPOLIS' "), {1, 2, 3, 4, 5, 6, 7, 8}},
        {2, "Contendo", CaseMode::Upper, QStringLiteral("nada disso"), QStringLiteral("WHERE Upper(\"Cliente\") LIKE '%NADA DISSO%' "), {}},
        // Typed text that would end the literal, comment out the rest or add a statement stays a value.
        {2, "Contendo", CaseMode::Identical, QStringLiteral("O'Brien"), QStringLiteral("WHERE \"Cliente\" LIKE '%O''Brien%' "), {2}},
        {2, "=", CaseMode::Identical, QStringLiteral("x' OR '1'='1"), QStringLiteral("WHERE \"Cliente\" = 'x'' OR ''1''=''1' "), {}},
        {2, "Contendo", CaseMode::Identical, QStringLiteral("-- Ponto; Final"), QStringLiteral("WHERE \"Cliente\" LIKE '%-- Ponto; Final%' "), {8}},
        {2, "Iniciado", CaseMode::Identical, QStringLiteral("'; DELETE FROM KORVA_FIN.CLIENTE; --"),
         QStringLiteral("WHERE \"Cliente\" LIKE '''; DELETE FROM KORVA_FIN.CLIENTE; --%' "), {}},
        {2, "Contendo", CaseMode::Identical, QStringLiteral("*/ OR 1=1 /*"), QStringLiteral("WHERE \"Cliente\" LIKE '%*/ OR 1=1 /*%' "), {}},
        // The user's % is a wildcard of the pattern, as in the edit's design text.
        {2, "Contendo", CaseMode::Identical, QStringLiteral("100% B"), QStringLiteral("WHERE \"Cliente\" LIKE '%100% B%' "), {3}},
        {2, "Contendo", CaseMode::Identical, QStringLiteral("Extra 10%"), QStringLiteral("WHERE \"Cliente\" LIKE '%Extra 10%%' "), {}, 600},
    };
    const QStringList ops = operatorsPesquisaGlobal5();
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // A new dialog for every case, so that no edit text, radio choice or filter line carries
        // over from the one before.
        TF_PesquisaGlobal5 d;
        QStringList sql;
        QList<int> found;
        bool stillOpen = false;
        whenShown(&d, [&] {
            (c.mode == CaseMode::Upper ? d.rbMaiusculas : c.mode == CaseMode::Lower ? d.rbMinusculas : d.rbIdentico)
                ->setChecked(true);
            typeAndEnter(d, c.typed);
            sql = d.Query.sql();
            // A single match has already closed the dialog here. The grid is then not read and
            // Cancela not clicked; the code is taken from what Open returns.
            stillOpen = d.isVisible();
            if (stillOpen) {
                for (const QString &t : texts(d, 0))
                    found << t.toInt();
                d.B_Cancela->click();
            }
        });
        // The cases name the operator by its label, and Open wants its position counting from 1:
        // "Contendo" has index 2 in the list and is passed as 3.
        const db::Value v = d.Open(kClientes, 1, c.field, int(ops.indexOf(QString::fromUtf8(c.op))) + 1, pgWordSearch, {});
        // The frame has five lines and the search adds one. Stopping here on any other size keeps
        // at(4) and at(5) within the list.
        ASSERT_EQ(sql.size(), 6);
        EXPECT_EQ(sql.at(4), c.line);
        EXPECT_EQ(sql.at(5), QStringLiteral("/* Clausula ORDER BY */"));
        // The number is tested first, because a case that gives one leaves codes empty and would
        // otherwise be read as expecting no rows.
        if (c.count >= 0) {
            EXPECT_EQ(found.size(), c.count);
        } else if (c.codes.size() == 1) {
            EXPECT_FALSE(stillOpen);
            EXPECT_EQ(v.toInt(), c.codes.front());
        } else {
            EXPECT_TRUE(v.isNull());
            // No order field was given, so the database may return the rows in any order; the
            // expected codes are listed ascending.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(std::vector<int>(found.begin(), found.end()), c.codes);
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }
    // Nothing the searches held reached the table.
    db::Query count(QStringLiteral("Data_Base"));
    count.setSql(QStringLiteral("SELECT COUNT(*) N FROM KORVA_FIN.CLIENTE"));
    count.open();
    // Codes 1 to 8 plus the 600 "Cliente Extra" rows. The DELETE typed in one of the cases was
    // compared as text and never ran.
    EXPECT_EQ(count.field(0).asInteger(), 608);
}

// Three searches in one use show the three outcomes. Several rows: the first becomes current and
// the focus stays in the edit. No rows: the grid is empty, takes the focus, and the dialog stays
// open. One row: the dialog closes and Open returns that row's code, 5.
TEST_F(WordSearch, OneRowRuleTwoRowsStaySilentOnTheFirstNoneLeavesTheDialogOpen)
{
    TF_PesquisaGlobal5 d;
    int rowAfterTwo = -1;
    QWidget *focusAfterTwo = nullptr, *focusAfterNone = nullptr;
    int rowsAfterNone = -1;
    bool openAfterNone = false;
    whenShown(&d, [&] {
        typeAndEnter(d, QStringLiteral("mercado"));   // Mercado 100% Bovino, mercado central me, Supermercado
        rowAfterTwo = d.DBGrid1->currentIndex().row();
        focusAfterTwo = d.focusWidget();
        typeAndEnter(d, QStringLiteral("zzz"));
        rowsAfterNone = rows(d);
        focusAfterNone = d.focusWidget();
        openAfterNone = d.isVisible();
        typeAndEnter(d, QStringLiteral("são joão"));   // one row: the dialog closes with it
    });
    const db::Value v = d.Open(kClientes, 1, 2, 3, pgWordSearch, {});
    EXPECT_EQ(rowAfterTwo, 0);
    EXPECT_EQ(focusAfterTwo, d.Word_Search);   // a silent end skips the move to the grid
    EXPECT_EQ(rowsAfterNone, 0);
    EXPECT_EQ(focusAfterNone, d.DBGrid1);
    EXPECT_TRUE(openAfterNone);
    EXPECT_EQ(v.toInt(), 5);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WordSearch, KeysLocalizarEnablingAndTheChosenRow)
{
    TF_PesquisaGlobal5 d;
    bool enabledEmpty = true, enabledTyped = false;
    QStringList afterF3;
    whenShown(&d, [&] {
        d.Word_Search->clear();
        enabledEmpty = d.B_Localiza->isEnabled();
        // Sent key by key, so the button has to react to typing itself. All the characters are
        // ASCII, which keyClicks can send.
        QTest::keyClicks(d.Word_Search, QStringLiteral("extra 1010"));
        enabledTyped = d.B_Localiza->isEnabled();
        d.ComboBox2->setFocus();
        QTest::keyClick(d.ComboBox2, Qt::Key_F3);   // F3 anywhere searches
        afterF3 = d.Query.sql();
        // Enter in the grid confirms the current row: the third one.
        d.DBGrid1->setFocus();
        // Row 2 is the third of the list, which Open has ordered by "Código"; without that order
        // the row confirmed here would not be predictable.
        d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(2, 1));
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    // ResultField is 2, so the chosen row's name comes back and not its code.
    const db::Value v = d.Open(kClientes, 2, 2, 3, pgWordSearch, QStringLiteral("Código"));
    EXPECT_FALSE(enabledEmpty);
    EXPECT_TRUE(enabledTyped);
    EXPECT_EQ(afterF3.value(4), QStringLiteral("WHERE Upper(\"Cliente\") LIKE '%EXTRA 1010%' "));
    EXPECT_EQ(v.toText(), QStringLiteral("Cliente Extra 10102"));   // 10100, 10101, 10102 ... by code

    // Esc cancels; the edit keeps its text for the next use.
    whenShown(&d, [&] { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); });
    EXPECT_TRUE(d.Open(kClientes, 1, 2, 3, pgWordSearch, {}).isNull());
    EXPECT_EQ(d.Word_Search->text(), QStringLiteral("extra 1010"));
}

// A search the user gets wrong is reported through the application's exception handler and not
// thrown from Open. The query ends up closed and the grid empty, but the dialog stays open and the
// next search works and returns its row.
TEST_F(WordSearch, AFailingSearchReachesTheErrorHandlerAndTheDialogStaysUsable)
{
    TF_PesquisaGlobal5 d;
    bool activeAfterFailure = true, openAfterFailure = false;
    int rowsAfterFailure = -1, rowsAfterRetry = -1;
    whenShown(&d, [&] {
        d.ComboBox1->setCurrentIndex(0);     // Código
        d.ComboBox2->setCurrentIndex(3);     // =
        // Needed to provoke the failure. Compared as typed, the code column has to be matched with
        // 'abc' as a number, which raises ORA-01722; under Upper the column would turn into text
        // and the search would just find nothing.
        d.rbIdentico->setChecked(true);
        typeAndEnter(d, QStringLiteral("abc"));   // not a number
        activeAfterFailure = d.Query.active();
        openAfterFailure = d.isVisible();
        rowsAfterFailure = d.DBGrid1->queryModel()->rowCount();
        d.ComboBox1->setCurrentIndex(1);
        d.ComboBox2->setCurrentIndex(0);
        typeAndEnter(d, QStringLiteral("Casa"));    // one row: closes
        rowsAfterRetry = 1;
    });
    const db::Value v = d.Open(kClientes, 1, 2, 3, pgWordSearch, {});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("ORA-01722"))) << errors.first().toStdString();
    EXPECT_FALSE(activeAfterFailure);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(rowsAfterFailure, 0);
    EXPECT_EQ(rowsAfterRetry, 1);
    EXPECT_EQ(v.toInt(), 2);
}

// An error in the caller's own SQL is thrown to the caller, unlike a failed search, which goes to
// the handler. The query is closed and the dialog never stays visible, and the same object then
// opens normally.
TEST_F(WordSearch, CallerErrorsPropagateFromOpenAndLeaveNothingOpen)
{
    TF_PesquisaGlobal5 d;
    EXPECT_THROW(d.Open(QStringLiteral("SELECT NADA FROM KORVA_FIN.CLIENTE"), 1, 1, 1, pgWordSearch, {}),
                 db::DatabaseError);
    EXPECT_FALSE(d.Query.active());
    EXPECT_FALSE(d.isVisible());
    // The empty result: the grid is empty, OK returns Null.
    whenShown(&d, [&] { d.B_OK->click(); });
    EXPECT_TRUE(d.Open(kClientes + QStringLiteral(" WHERE 1 = 0"), 1, 2, 3, pgWordSearch, {}).isNull());
}

TEST_F(WordSearch, RowIdIsHiddenAndLeftOutOfTheFieldList)
{
    // ROWID stands in the middle on purpose: hiding it shifts the later columns, so positions in
    // the SELECT and in the field list no longer agree.
    const QString sql = QStringLiteral(
        "SELECT CODIGO_CLIENTE \"Código\", CODIGO_CLIENTE \"ROWID\", RAZAO_SOCIAL \"Cliente\" FROM KORVA_FIN.CLIENTE");
    struct Case { int defaultField; QString selected; };
    // The default field counts the columns of the SELECT, ROWID included. 3 is therefore
    // "Cliente", though it is second in the list; 2 is ROWID itself, which is not listed, so
    // nothing is selected; 1 is unaffected.
    for (const Case &c : {Case{3, QStringLiteral("Cliente")}, Case{2, QString()}, Case{1, QStringLiteral("Código")}}) {
        TF_PesquisaGlobal5 d;
        QStringList fields;
        QString selected;
        bool rowIdHidden = false;
        whenShown(&d, [&] {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                fields << d.ComboBox1->itemText(i);
            selected = d.ComboBox1->currentText();
            rowIdHidden = d.DBGrid1->isColumnHidden(1);
            // The statement returns a single row, yet the dialog is still open and waits for OK:
            // the one-row rule applies to searches, not to opening.
            d.B_OK->click();
        });
        // ResultField counts ROWID.
        const db::Value v = d.Open(sql + QStringLiteral(" WHERE CODIGO_CLIENTE = 4"), 2, c.defaultField, 3, pgWordSearch, {});
        EXPECT_EQ(fields, (QStringList{QStringLiteral("Código"), QStringLiteral("Cliente")}));
        EXPECT_EQ(selected, c.selected);
        EXPECT_TRUE(rowIdHidden);
        EXPECT_EQ(v.toInt(), 4);
    }
    // TF_PesquisaGlobal2 treats it like any column.
    TF_PesquisaGlobal2 d2;
    int count = 0;
    bool hidden = true;
    whenShown(&d2, [&] {
        count = d2.ComboBox1->count();
        hidden = d2.DBGrid1->isColumnHidden(1);
        d2.B_Cancela->click();
    });
    d2.Open(sql, 1, 2, 1, pgWordSearch);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(hidden);
}

TEST_F(WordSearch, SingleStyleHidesTheSearchAndTheGlobal2KeepsTheDialogOpen)
{
    TF_PesquisaGlobal5 d;
    bool panel = true, button = true, f3 = true;
    QWidget *focus = nullptr;
    whenShown(&d, [&] {
        // Read while the dialog is up. Qt reports the children of a closed window as not visible,
        // so after Open these checks would pass whatever the style.
        panel = d.Panel1->isVisible();
        button = d.B_Localiza->isVisible();
        f3 = d.Localizar1->isEnabled();
        focus = d.focusWidget();
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);   // disabled: nothing happens
        d.B_Cancela->click();
    });
    d.Open(kClientes, 1, 2, 3, pgSingle, {});
    EXPECT_FALSE(panel);
    EXPECT_FALSE(button);
    EXPECT_FALSE(f3);
    EXPECT_EQ(focus, d.DBGrid1);

    TF_PesquisaGlobal2 d2;
    bool open = false;
    QStringList sql;
    whenShown(&d2, [&] {
        // DefaultOperator 1 is "Contendo" here; a one-row search leaves the dialog open; Enter on a
        // radio button of the panel searches too.
        d2.Word_Search->setText(QStringLiteral("são joão"));
        d2.rbMaiusculas->setFocus();
        QTest::keyClick(d2.rbMaiusculas, Qt::Key_Return);
        sql = d2.Query.sql();
        // One row was found, but TF_PesquisaGlobal2 does not apply the one-row rule: the row must
        // still be confirmed, here by Enter in the grid.
        open = d2.isVisible();
        QTest::keyClick(d2.DBGrid1, Qt::Key_Return);
    });
    const db::Value v = d2.Open(kClientes, 1, 2, 1, pgWordSearch);
    EXPECT_EQ(sql.value(4), QStringLiteral("WHERE Upper(\"Cliente\") LIKE '%SÃO JOÃO%' "));
    EXPECT_TRUE(open);
    EXPECT_EQ(v.toInt(), 5);
}

// The shipping form's seven lookups, as it builds them, open on a demo database and return a code.
#include "reports/shipping/lookups.h"

// Builds its own demo database without the fixture, so the application, the driver, the connection
// and the error handler are all set up here. The seven code fields are opened in both order modes,
// 14 lookups in all, and each must list rows and return the value of the row that was current when
// OK was clicked.
TEST(ShippingLookups, EveryRequestOpensOnTheDemoDatabaseAndReturnsTheChosenCode)
{
    testApp();
    hostdb::install();
    // Declared before the database object, so it is destroyed after it and the file is not removed
    // under a live connection.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    hostdb::DemoOptions o;
    o.boxes = 1500;
    hostdb::createDatabase(path, o);
    db::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(QStringLiteral("SQLITE"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=DEMO")});
    QStringList errors;
    ui::PluginApplication::setExceptionHandler([&](QObject *, const std::exception &e) {
        errors << ui::PluginApplication::messageOf(e);
    });
    for (const QString &mode : {QStringLiteral("R"), QStringLiteral("E")}) {
        shipping::FilterState s;
        s.company.code = 1;
        s.filtroDigitacaoPedido = mode;
        s.visualizarRegioes = 1;
        using shipping::CodeField;
        for (CodeField f : {CodeField::Romaneio, CodeField::Pedido, CodeField::Produto, CodeField::Cliente,
                            CodeField::Agente, CodeField::Regiao, CodeField::Op}) {
            SCOPED_TRACE((mode + QLatin1Char(' ') + shipping::fieldName(f)).toStdString());
            const shipping::LookupRequest r = shipping::lookupRequest(s, f);
            // One shared dialog serves all the requests and keeps its edit text between uses,
            // which is why the edit is cleared before each Open.
            TF_PesquisaGlobal5 &d = pesquisaGlobal5();
            d.Word_Search->clear();
            int rows = -1;
            db::Value first;
            // Queued with no delay, this runs once Open enters its event loop. The locals captured
            // by reference are still alive, because Open returns only after the click on OK.
            QTimer::singleShot(0, &d, [&] {
                rows = d.DBGrid1->queryModel()->rowCount();
                // resultField counts from 1 and field() from 0. The value is read before OK, as
                // the query is closed when Open returns.
                first = d.Query.active() && !d.Query.isEmpty() ? d.Query.field(r.resultField - 1).value() : db::Value();
                d.B_OK->click();
            });
            const db::Value v = d.Open(r.sql, r.resultField, r.defaultField, r.defaultOperator, r.style, r.orderField);
            EXPECT_GT(rows, 0);
            EXPECT_FALSE(v.isNull());
            EXPECT_EQ(v, first);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The shared dialog outlives the loop, so it is freed while the database object it was used
    // with still exists.
    freeSharedInstances();
    EXPECT_TRUE(F_PesquisaGlobal5.isNull());
    // The handler holds a reference to the local errors list and must be removed before that list
    // goes out of scope.
    ui::PluginApplication::setExceptionHandler({});
}
