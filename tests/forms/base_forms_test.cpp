// The base forms: controls, the Enter rule, Esc, B_LocalizaClick and the title sort, on a test
// consultation form built like the product's dialogs.

#include "db/database.h"
#include "db/error.h"
#include "db/format.h"
#include "db/query.h"
#include "forms/base_forms.h"
#include "forms/numedit.h"
#include "forms/title_sort.h"
#include "../support/test_app.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/interaction.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include "../support/sqlite_file.h"
#include <sqlite3.h>

using namespace forms;

namespace {

// A consultation form with an edit, a numeric edit, a data grid and a memo.
class TF_TesteConsulta : public TF_Consult_Form5 {
public:
    // Creation order sets Qt's default tab order, here edit1, nEdit1, DBGrid1, Memo1. The Enter
    // test expects focus to move in that order, so place a new control with care.
    explicit TF_TesteConsulta(db::Query *query)
    {
        setWindowTitle(QStringLiteral("Consulta de teste"));
        auto *layout = new QVBoxLayout(clientArea());
        edit1 = new QLineEdit(clientArea());
        edit1->setObjectName(QStringLiteral("edit1"));
        nEdit1 = new TNumEdit(clientArea());
        nEdit1->setObjectName(QStringLiteral("nEdit1"));
        DBGrid1 = new ui::DataGrid(clientArea());
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        Memo1 = new QPlainTextEdit(clientArea());
        Memo1->setObjectName(QStringLiteral("Memo1"));
        for (QWidget *w : std::initializer_list<QWidget *>{edit1, nEdit1, DBGrid1, Memo1})
            layout->addWidget(w);
        resize(500, 400);
        if (query)
            DBGrid1->setQuery(query);
        connect(DBGrid1, &ui::DataGrid::titleClicked, this, [this](int c) { CliqueTitulo(DBGrid1, c); });
    }
    void B_SairClick(QObject *sender) override
    {
        ++sairClicks;
        if (!keepOpen)
            TF_Consult_Form5::B_SairClick(sender);
    }
    QLineEdit *edit1;
    TNumEdit *nEdit1;
    ui::DataGrid *DBGrid1;
    QPlainTextEdit *Memo1;
    int sairClicks = 0;
    bool keepOpen = false;
};

class ConsultForm : public ::testing::Test {
protected:
    // gtest skips the test body after a fatal failure here but still calls TearDown, which then
    // meets a form that was never made; resetting an empty unique_ptr does nothing.
    void SetUp() override
    {
        testApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("consulta.db"));
        // Sorted by code the first row is Zeca, by name it is Ana, so the first row alone tells
        // the title sort test which ordering is in force.
        execSqlite(path, "BEGIN;"
                         "CREATE TABLE cliente (codigo INTEGER, nome VARCHAR2(40), cidade VARCHAR2(40));"
                         "INSERT INTO cliente VALUES (1, 'Zeca', 'Chapecó');"
                         "INSERT INTO cliente VALUES (2, 'Ana', 'Toledo');"
                         "INSERT INTO cliente VALUES (3, 'Maria', 'Concórdia');"
                         "COMMIT;");
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + path});
        // Six lines, with the ordering marker at index 4 and its ORDER BY at index 5. The title
        // sort test checks those positions, so a line added here shifts them.
        query.setSql(QStringList{QStringLiteral("/*PRG# 900*/"), QStringLiteral("SELECT CODIGO, NOME, CIDADE"),
                                 QStringLiteral("FROM CLIENTE"), kWhereMarker, kOrderByMarker,
                                 QStringLiteral("ORDER BY \"CODIGO\"")});
        query.open();
        form = std::make_unique<TF_TesteConsulta>(&query);
        form->show();
        form->activateWindow();
        // hasFocus() is true only in the active window, so focus checks could fail if a test began
        // before activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The form goes first because its grid uses the query, then the query closes before its
    // database. The handler is cleared because a test may have installed a lambda that captures
    // its own locals by reference, and those are gone by now.
    void TearDown() override
    {
        form.reset();
        query.close();
        database.close();
        ui::PluginApplication::setExceptionHandler({});
    }

    db::FormatSettings::Scope locale{db::FormatSettings::comma()};
    ui::ScriptedInteraction seam;
    ui::InteractionScope seamScope{seam};
    QTemporaryDir dir;
    QString path;
    db::Database database{QStringLiteral("Data_Base")};
    db::Query query{QStringLiteral("Data_Base")};
    std::unique_ptr<TF_TesteConsulta> form;
};

QToolButton *button(QWidget *form, const char *name)
{
    return form->findChild<QToolButton *>(QString::fromLatin1(name));
}

} // namespace

TEST(BaseForms, ControlsCaptionsAndHints)
{
    testApp();
    TF_Global_Form5 global;
    EXPECT_EQ(global.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(global.size(), QSize(398, 210));
    EXPECT_EQ(global.minimumSize(), global.maximumSize());
    for (const char *name : {"Panel_ToolBar", "Bevel_Panel", "Panel_TopToolBar", "Panel_Separator_1"})
        EXPECT_NE(global.findChild<QFrame *>(QString::fromLatin1(name)), nullptr) << name;
    ASSERT_NE(global.findChild<QToolBar *>(QStringLiteral("ToolBar1")), nullptr);
    EXPECT_EQ(global.Panel_ToolBar->height(), 37);

    TF_Single_Form5 single;
    EXPECT_NE(single.minimumSize(), single.maximumSize());
    QToolButton *sair = button(&single, "B_Sair");
    ASSERT_NE(sair, nullptr);
    EXPECT_EQ(sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(sair->size(), QSize(65, 26));
    EXPECT_TRUE(sair->font().bold());
    // Navy while enabled; a disabled speed button keeps the style's grey.
    EXPECT_EQ(sair->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_NE(sair->palette().color(QPalette::Disabled, QPalette::ButtonText),
              sair->palette().color(QPalette::Active, QPalette::ButtonText));
    auto *sair1 = single.findChild<QMenu *>(QStringLiteral("PopupMenu3"))->actions().value(0);
    ASSERT_NE(sair1, nullptr);
    EXPECT_EQ(sair1->objectName(), QStringLiteral("Sair1"));
    EXPECT_EQ(sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(sair1->shortcut(), QKeySequence(Qt::Key_Escape));

    TF_Consult_Form5 consult;
    EXPECT_EQ(consult.windowTitle(), QStringLiteral("F_Consult_Form5"));
    EXPECT_TRUE(consult.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(button(&consult, "B_Sair")->toolTip(), QStringLiteral("Fechar a janela"));
    struct B { const char *name, *caption, *hint; };
    const B buttons[] = {
        {"B_Localiza", "&Localizar", "Localiza um registro"},
        {"b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado"},
        {"b_imprime", "&Imprime", "Imprimir os dados da consulta"},
        {"b_grafico", "&Gráfico", "Exibir o gráfico da consulta"},
    };
    // Children report isVisible() only once their window is shown, and the layout has placed them
    // by then, so the order check below needs this call.
    consult.show();
    int lastX = button(&consult, "B_Sair")->x();
    for (const B &b : buttons) {
        QToolButton *t = button(&consult, b.name);
        ASSERT_NE(t, nullptr) << b.name;
        EXPECT_EQ(t->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(t->toolTip(), QString::fromUtf8(b.hint));
        // Hidden buttons are left out of the left-to-right comparison, since a layout gives them
        // no place. b_grafico is one of them, as the check after the loop confirms.
        if (t->isVisible()) {
            EXPECT_GT(t->x(), lastX) << b.name;
            lastX = t->x();
        }
    }
    EXPECT_FALSE(button(&consult, "b_grafico")->isVisible());
    EXPECT_EQ(consult.findChild<QWidget *>(QStringLiteral("ToolButton1"))->width(), 8);
    EXPECT_EQ(consult.PrintDialog1()->objectName(), QStringLiteral("PrintDialog1"));
}

TEST_F(ConsultForm, EnterInAnEditMovesToTheNextControlWithoutTypingIt)
{
    form->edit1->setFocus();
    form->edit1->setText(QStringLiteral("abc"));
    QTest::keyClick(form->edit1, Qt::Key_Return);
    EXPECT_EQ(form->edit1->text(), QStringLiteral("abc"));
    EXPECT_TRUE(form->nEdit1->hasFocus());
    EXPECT_TRUE(form->isVisible());
    // Keypad Enter too, and from the numeric edit onwards to the grid.
    QTest::keyClick(form->nEdit1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form->DBGrid1->hasFocus());
}

TEST_F(ConsultForm, EnterInTheGridWalksItsColumnsAndWrapsFromTheLast)
{
    ui::DataGrid *grid = form->DBGrid1;
    grid->setFocus();
    ASSERT_EQ(grid->model()->columnCount(), 3);
    // Starts in the middle of three columns: the first Return goes from 1 to 2, the last, and the
    // second wraps to 0 rather than leaving the grid.
    grid->setSelectedIndex(1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 0);
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(ConsultForm, EnterInAMemoIsANewLine)
{
    form->Memo1->setFocus();
    QTest::keyClicks(form->Memo1, QStringLiteral("a"));
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    QTest::keyClicks(form->Memo1, QStringLiteral("b"));
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(form->Memo1->hasFocus());
}

// Esc reaches the virtual B_SairClick, so a descendant's override can keep the form open. The
// first press is counted but closes nothing; the second, sent from the memo, goes on to the base
// handler and closes it.
TEST_F(ConsultForm, EscGoesThroughB_SairsHandler)
{
    form->keepOpen = true;
    form->edit1->setFocus();
    QTest::keyClick(form->edit1, Qt::Key_Escape);
    EXPECT_EQ(form->sairClicks, 1);
    EXPECT_TRUE(form->isVisible());

    form->keepOpen = false;
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_Escape);
    EXPECT_EQ(form->sairClicks, 2);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ConsultForm, EscClosesAPlainSingleForm)
{
    TF_Single_Form5 single;
    auto *edit = new QLineEdit(single.clientArea());
    single.show();
    single.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&single));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(single.isVisible());
    EXPECT_EQ(single.result(), QDialog::Rejected);
}

TEST_F(ConsultForm, LocalizaFinishesTheEditOfTheFocusedControl)
{
    int exits = 0, outOfRange = 0;
    form->nEdit1->OnExit = [&](TNumEdit *) { ++exits; };
    form->nEdit1->OnOutOfRange = [&](TNumEdit *) { ++outOfRange; };
    form->nEdit1->setMinValue(1);
    form->nEdit1->setMaxValue(10);
    form->nEdit1->setFocus();
    form->nEdit1->setValue(20);

    // click() does not move the focus by itself, so a focus change has to come from the handler.
    // With 20 outside 1 to 10, the control keeps the focus, OnOutOfRange fires and OnExit does
    // not.
    form->B_Localiza->click();
    EXPECT_TRUE(form->nEdit1->hasFocus());
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(exits, 0);

    // 5 lies within 1 to 10, so the same click now lets the focus leave and OnExit fires once.
    form->nEdit1->setValue(5);
    form->B_Localiza->click();
    EXPECT_FALSE(form->nEdit1->hasFocus());
    EXPECT_EQ(exits, 1);
}

TEST_F(ConsultForm, TitleClickResortsTheQuery)
{
    ui::DataGrid *grid = form->DBGrid1;
    QHeaderView *h = grid->horizontalHeader();
    // Kept as the grid spells it, because the rewritten ORDER BY quotes that exact spelling; only
    // the check against NOME ignores case.
    const QString field = grid->fieldName(1);
    ASSERT_EQ(field.toUpper(), QStringLiteral("NOME"));
    // Mouse events go to the header's viewport, and sectionViewportPosition gives x in its
    // coordinates, scrolling included. The 5 pixels put the click inside the section instead of on
    // its border.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
    const QStringList sql = query.sql();
    ASSERT_EQ(sql.size(), 6);
    EXPECT_EQ(sql.at(4), kOrderByMarker);
    EXPECT_EQ(sql.at(5), QStringLiteral("ORDER BY \"") + field + QStringLiteral("\""));
    EXPECT_TRUE(query.active());
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ConsultForm, FailedResortIsReportedWithTheCursorRestored)
{
    QStringList routed;
    // An error raised during the click ends up in this handler rather than in the test, so it is
    // collected here to be checked afterwards.
    ui::PluginApplication::setExceptionHandler(
        [&](QObject *, const std::exception &e) { routed << ui::PluginApplication::messageOf(e); });
    execSqlite(path, "DROP TABLE cliente;");
    QHeaderView *h = form->DBGrid1->horizontalHeader();
    const QString field = form->DBGrid1->fieldName(2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
    ASSERT_EQ(routed.size(), 1);
    EXPECT_TRUE(routed[0].contains(QStringLiteral("cliente"), Qt::CaseInsensitive)) << routed[0].toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The new ordering stays in the SQL although the query ended up closed. Opening it again
    // further down therefore already sorts by the third column.
    EXPECT_EQ(query.sql().constLast(), QStringLiteral("ORDER BY \"") + field + QStringLiteral("\""));
    EXPECT_FALSE(query.active());
    EXPECT_EQ(form->DBGrid1->model()->rowCount(), 0);
    // Called directly, the error reaches the caller.
    execSqlite(path, "CREATE TABLE cliente (codigo INTEGER, nome VARCHAR2(40), cidade VARCHAR2(40));");
    query.open();
    form->DBGrid1->reload();
    execSqlite(path, "DROP TABLE cliente;");
    // Without a click in between, the exception leaves CliqueTitulo itself. The cursor must be
    // restored on that way out too, as the next check shows.
    EXPECT_THROW(form->CliqueTitulo(form->DBGrid1, 1), db::DatabaseError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(TitleSort, RewritesTheOrderByPart)
{
    const QString W = kWhereMarker, O = kOrderByMarker;
    struct Case { const char *what; QStringList in; QString field; QStringList out; };
    // A marker counts from the second line on. In the last-marker case it stands at indexes 1 and
    // 4: index 4 wins, loses its indentation, and what follows it, tail comment included, gives
    // way to one ORDER BY, while index 1 is untouched. Without a usable marker, both markers and
    // the ordering are appended.
    const Case cases[] = {
        {"replaces the ordering after the marker",
         {"SELECT CODIGO, NOME FROM T", W, O, "ORDER BY \"CODIGO\""}, "NOME",
         {"SELECT CODIGO, NOME FROM T", W, O, "ORDER BY \"NOME\""}},
        {"without markers adds three lines",
         {"SELECT * FROM T"}, "NOME",
         {"SELECT * FROM T", W, O, "ORDER BY \"NOME\""}},
        {"a marker on the first line does not count",
         {O + " SELECT * FROM T", "WHERE 1 = 1"}, "NOME",
         {O + " SELECT * FROM T", "WHERE 1 = 1", W, O, "ORDER BY \"NOME\""}},
        {"the last marker wins",
         {"SELECT * FROM (", "SELECT A FROM T " + O, ")", W, "  " + O, "ORDER BY \"A\"", "  -- tail"}, "B",
         {"SELECT * FROM (", "SELECT A FROM T " + O, ")", W, O, "ORDER BY \"B\""}},
        {"double quotes in the name are doubled",
         {"SELECT 1 AS \"A\"\"B\" FROM DUAL", W, O}, "A\"B",
         {"SELECT 1 AS \"A\"\"B\" FROM DUAL", W, O, "ORDER BY \"A\"\"B\""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orderByTitle(c.in, c.field), c.out) << c.what;

    // The first call makes four lines with the ordering marker at index 2, so the second call
    // finds it and replaces index 3 instead of appending.
    const QStringList once = orderByTitle({"SELECT * FROM T"}, "A");
    EXPECT_EQ(orderByTitle(once, "B").size(), 4) << "a second click still adds only three lines in all";
}

namespace {

// A descendant with creation and destruction steps of its own.
class StepsForm : public TF_Single_Form5 {
public:
    // Keeps a reference, not a copy, so the caller can read the destroy step after the form is
    // gone; the list has to outlive the form.
    explicit StepsForm(QStringList &log) : log_(log) {}
    // The base step runs first and the own step after it. FormDestroy goes the other way round, so
    // own cleanup happens before the base's.
    void FormCreate(QObject *sender) override
    {
        TF_Single_Form5::FormCreate(sender);
        log_ << QStringLiteral("create");
    }
    void FormDestroy(QObject *sender) override
    {
        log_ << QStringLiteral("destroy");
        TF_Single_Form5::FormDestroy(sender);
    }

private:
    QStringList &log_;
};

} // namespace

// Ends a form's life in several ways and compares the whole log each time, so a step that is
// missing, repeated or out of order fails.
TEST(BaseForms, DescendantsCreationAndDestructionStepsRun)
{
    testApp();
    const QStringList both{QStringLiteral("create"), QStringLiteral("destroy")};
    {
        QStringList log;
        StepsForm *f = create<StepsForm>(log);
        EXPECT_EQ(log, QStringList{QStringLiteral("create")});
        destroy(f);
        EXPECT_EQ(log, both);
    }
    {
        QStringList log;
        { auto f = makeForm<StepsForm>(log); }
        EXPECT_EQ(log, both);
    }
    {
        QStringList log;
        StepsForm *f = create<StepsForm>(log);
        f->deleteLater();
        // deleteLater only posts an event and no event loop is running here, so the deferred
        // deletion has to be delivered by hand before the log is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(log, both);
    }
    {
        // Released by the plug-in's application object, or destroyed with it.
        QStringList log1, log2;
        auto app = std::make_unique<ui::PluginApplication>();
        // Two forms with separate logs show that release() destroys just the one it is given,
        // while the other lives until the application object goes.
        StepsForm *f1 = app->own(create<StepsForm>(log1));
        app->own(create<StepsForm>(log2));
        app->release(f1);
        EXPECT_EQ(log1, both);
        EXPECT_EQ(log2, QStringList{QStringLiteral("create")});
        app.reset();
        EXPECT_EQ(log2, both);
    }
    {
        // Shown without having been created through create(): the steps run before it shows.
        QStringList log;
        // Plain new cannot run the descendant's step: during base construction a virtual call
        // would not reach this class's FormCreate, so it is left to show().
        auto *f = new StepsForm(log);
        f->show();
        EXPECT_EQ(log, QStringList{QStringLiteral("create")});
        destroy(f);
        EXPECT_EQ(log, both);
    }
}
