// The error dialog on the real data layer and a host database: translation, the technical report,
// the accounting path and its clean-up, failures of its own.

#include "errors/error_dialog.h"
#include "errors/translation.h"
#include "reports/accounting/accounting_form.h"

#include "data/data_module.h"
#include "db/error.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/interaction.h"
#include "../data/host_fixture.h"
#include "../support/test_app.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

namespace {

// Acts on the modal window that opens next, from inside its event loop.
void whenModal(std::function<void(QWidget *)> act)
{
    // Polls every 5 ms because the call that opens the window blocks in its own event loop, where
    // only a timer already running can act. So whenModal() has to be called before the code that
    // opens the window.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before act runs: act may spin the event loop again, and a timer still
            // running would then call it a second time.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// A host session lent to the data module, as after DBSync.
struct ErrorFixture : ::testing::Test {
    // Order matters: host is built on hdb, and members are destroyed in reverse, so the database
    // outlives the host and the data module that use it.
    fixture::HostDatabase hdb;
    fixture::Host host{hdb};
    std::unique_ptr<data::TDataModule_Library> dm;
    ui::ScriptedInteraction script;
    std::unique_ptr<ui::InteractionScope> scope;
    errors::TF_Erro *dialog = nullptr;

    void SetUp() override
    {
        testApp();
        data::DataModuleOptions o;
        o.executableDir = hdb.dir.path();
        o.ownLoginPath = hdb.dir.filePath("none.conf");
        dm = std::make_unique<data::TDataModule_Library>(o);
        // With no parameters of its own and the host's handle attached, the data module works on
        // the host's connection instead of logging in by itself.
        dm->Database1.setParams({});
        dm->Database1.attach(host.handle());
        // From here message boxes and clipboard writes land in script, where the tests read them.
        scope = std::make_unique<ui::InteractionScope>(script);
        dialog = new errors::TF_Erro;
        dialog->setAccountingHandler({accounting::showInconsistencies, accounting::releaseInconsistencies});
        errors::F_Erro = dialog;
    }
    void TearDown() override
    {
        delete dialog;
        scope.reset();
    }
    int tableRows()
    {
        // Counts on the host's own session, so the result does not depend on what a test does to
        // Database1.
        db::Query q(host.database.alias(), &host.database.session());
        q.setSql(QStringLiteral("select count(*) N from korva_fis.inconsistencia_contabilizacao"));
        q.open();
        return int(q.field(0).asInteger());
    }
    void addPending(int empresa, const QString &descricao)
    {
        // Adds to the package's pending list only; the table counted by tableRows() gets the row
        // when recordInconsistencies() runs. After one addPending() the count is still 0, and 1
        // once it has been recorded.
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.adiciona(:e, :d, :c, :es, :doc, :desc); END;"));
        q.paramByName(QStringLiteral("e")).setAsInteger(empresa);
        q.paramByName(QStringLiteral("d")).setAsFloat(46000);
        q.paramByName(QStringLiteral("c")).setAsFloat(77);
        q.paramByName(QStringLiteral("es")).setAsString(QStringLiteral("Nota Fiscal"));
        q.paramByName(QStringLiteral("doc")).setAsString(QStringLiteral("NF 1"));
        q.paramByName(QStringLiteral("desc")).setAsString(descricao);
        q.execSql();
    }
};

} // namespace

// A unique-key violation is shown as a text for users while the raw message stays in
// sMensagemTecnica. What the open dialog shows is copied into locals inside the callback, since
// Translate() returns only after the dialog has closed.
TEST_F(ErrorFixture, ShowsTheHostDatabasesMessageAndKeepsTheRawOne)
{
    const QString raw = QStringLiteral("ORA-00001: unique constraint (KORVA_VEN.PK_PEDIDO) violated");
    QString shown;
    bool visible = false;
    whenModal([&](QWidget *w) {
        visible = w == dialog;
        shown = dialog->Memo1->toPlainText();
        dialog->SpeedButton1->click();
    });
    dialog->Translate(nullptr, db::DatabaseError(raw));
    EXPECT_TRUE(visible);
    EXPECT_EQ(shown, "Registro já cadastrado. Verifique os dados informados.");
    EXPECT_EQ(dialog->sMensagemTecnica, raw);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ErrorFixture, ClipboardTextIsTheTechnicalReport)
{
    // The shown lines come first and the raw message last, each line ended by CR LF, with a blank
    // line between the two parts.
    EXPECT_EQ(errors::technicalReport({"A", "B"}, "T"),
              QString::fromUtf8("****** Mensagem Exibida ******\r\nA\r\nB\r\n\r\n****** Mensagem Técnica ******\r\nT\r\n"));

    // The host database's message has two lines.
    fixture::sqlite(hdb.path, "INSERT INTO korva__mensagem_erro VALUES ('ORA-01555', 'Pedido bloqueado' || char(13, 10) || 'pelo financeiro')");
    // The raw text keeps its bare line feed in the report, while the two shown lines are joined
    // with CR LF.
    const QString raw = QStringLiteral("ORA-01555: snapshot too old\nORA-06512: at line 1");
    whenModal([&](QWidget *) {
        dialog->CopiarInformacoesTecnicas1->trigger();
        // Enter, with the memo focused, is "Fechar".
        QTest::keyClick(dialog->Memo1, Qt::Key_Return);
    });
    dialog->Translate(nullptr, db::DatabaseError(raw));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(script.clipboard.toStdString(),
              (QString::fromUtf8("****** Mensagem Exibida ******\r\nPedido bloqueado\r\npelo financeiro\r\n\r\n"
                                 "****** Mensagem Técnica ******\r\n") + raw + "\r\n").toStdString());
}

TEST_F(ErrorFixture, NullTranslationGivesAnEmptyMemo)
{
    // Starts as x so that a callback that never ran cannot pass for an empty memo.
    QString shown = QStringLiteral("x");
    whenModal([&](QWidget *) {
        shown = dialog->Memo1->toPlainText();
        dialog->SpeedButton1->click();
    });
    dialog->Translate(nullptr, std::runtime_error(""));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ErrorFixture, UntranslatableBecauseTheDatabaseIsGoneShowsTheRawMessage)
{
    // Detached from the host and given a driver name that does not exist, the data module has no
    // database in which to look up the translation. The dialog must fall back to the raw text, and
    // the failed lookup must not raise a message box of its own.
    dm->Database1.detach();
    dm->Database1.setDriverName(QStringLiteral("NO SUCH DRIVER"));
    const QString raw = QStringLiteral("ORA-03113: end-of-file on communication channel");
    QString shown;
    whenModal([&](QWidget *) {
        shown = dialog->Memo1->toPlainText();
        dialog->SpeedButton1->click();
    });
    dialog->Translate(nullptr, db::DatabaseError(raw));
    EXPECT_EQ(shown, raw);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(ErrorFixture, AnErrorWhileTheDialogIsUpIsShownOnItsOwn)
{
    // Routes the inner error back into Translate() while the dialog is already up. It cannot be
    // opened a second time, so the inner error goes out as a message box instead.
    ui::PluginApplication::setExceptionHandler(
        [&](QObject *s, const std::exception &e) { dialog->Translate(s, e); });
    whenModal([&](QWidget *) {
        // An event handler fails while the dialog is up.
        ui::guard(nullptr, [] { throw db::DatabaseError(QStringLiteral("ORA-01722: invalid number")); });
        dialog->SpeedButton1->click();
    });
    dialog->Translate(nullptr, db::DatabaseError(QStringLiteral("ORA-00001: x")));
    // Removed at once because the lambda captures the fixture, which is gone after the test.
    ui::PluginApplication::setExceptionHandler({});
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "ORA-01722: invalid number");
    EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Error);
}

TEST_F(ErrorFixture, AccountingErrorListsTheInconsistenciesThenClearsThem)
{
    // Two entries, the second 303 characters long (300 x and FIM): a long description must not
    // cost a row.
    addPending(3, QStringLiteral("Conta não parametrizada"));
    addPending(3, QString(300, QLatin1Char('x')) + QStringLiteral("FIM"));
    QString footer;
    int rows = -1;
    QString title;
    whenModal([&](QWidget *w) {
        // The modal window is the inconsistency form and not the error dialog. The global pointer
        // names it while it is open and is null again once Translate() has returned.
        auto *form = qobject_cast<accounting::TF_ProcessarContabilizacaoInconsistencia *>(w);
        ASSERT_TRUE(form);
        EXPECT_EQ(form, accounting::F_ProcessarContabilizacaoInconsistencia);
        title = form->windowTitle();
        rows = form->cxGrid1->queryModel()->rowCount();
        footer = form->cxGrid1Total->text();
        form->B_Sair->click();
    });
    // CTB_ONLINE in the text sends the error down the accounting path: record the pending entries,
    // show them, release the form, then empty the table and the pending list.
    dialog->Translate(nullptr, db::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE erro de contabilização\nORA-06512: at line 3")));
    EXPECT_EQ(title, QString::fromUtf8("Inconsistências Contábeis"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(footer, "Total:2");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(accounting::F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_EQ(tableRows(), 0);
    // The pending inconsistencies were reset too: recording them again writes nothing.
    errors::recordInconsistencies();
    EXPECT_EQ(tableRows(), 0);
}

TEST_F(ErrorFixture, AccountingErrorWithNothingToShowShowsNothing)
{
    // whenModal() does not fit here, as its timer would go on waiting for a window that must not
    // open. The probe only looks: a modal window inside Translate() would run an event loop, and
    // the 1 ms timer would catch it there.
    bool modalSeen = false;
    auto *probe = new QTimer;
    QObject::connect(probe, &QTimer::timeout, [&] { modalSeen |= QApplication::activeModalWidget() != nullptr; });
    probe->start(1);
    dialog->Translate(nullptr, std::runtime_error("falha CTB_ONLINE"));
    delete probe;
    EXPECT_FALSE(modalSeen);
    EXPECT_EQ(tableRows(), 0);
    EXPECT_EQ(accounting::F_ProcessarContabilizacaoInconsistencia, nullptr);
}

TEST_F(ErrorFixture, AccountingCleanUpRunsWhenShowingFails)
{
    addPending(3, QStringLiteral("a"));
    bool released = false;
    // The failure of the first callback comes out of runAccountingPath(), but only after the
    // second callback has run and the table and the pending list have been emptied.
    EXPECT_THROW(errors::runAccountingPath([] { throw db::DatabaseError(QStringLiteral("ORA-00942: x")); },
                                           [&] { released = true; }),
                 db::DatabaseError);
    EXPECT_TRUE(released);
    EXPECT_EQ(tableRows(), 0);
    errors::recordInconsistencies();
    EXPECT_EQ(tableRows(), 0);

    // A failure of the accounting path itself reaches the dialog as an error.
    dm->Database1.detach();
    // With no database left the accounting path fails itself. The memo then shows that failure,
    // recognised by the driver name, and not just the CTB_ONLINE text passed in.
    dm->Database1.setDriverName(QStringLiteral("NO SUCH DRIVER"));
    QString shown;
    whenModal([&](QWidget *w) {
        EXPECT_EQ(w, dialog);
        shown = dialog->Memo1->toPlainText();
        dialog->SpeedButton1->click();
    });
    dialog->Translate(nullptr, std::runtime_error("CTB_ONLINE"));
    EXPECT_TRUE(shown.contains("NO SUCH DRIVER")) << shown.toStdString();
}

// The hook sees the inconsistencies recorded before it runs and their reset after it; the dialog
// itself never opens. Without a hook the same error is an ordinary message and nothing is recorded.
TEST_F(ErrorFixture, AccountingErrorGoesToTheInstalledHookOnly)
{
    addPending(3, QStringLiteral("Conta não parametrizada"));
    std::vector<QString> calls;
    int rowsWhileShown = -1;
    dialog->setAccountingHandler({[&] {
                                      calls.push_back(QStringLiteral("show"));
                                      // Counted inside the callback because the row exists only
                                      // between recording and clean-up: 1 here, 0 after
                                      // Translate().
                                      rowsWhileShown = tableRows();
                                  },
                                  [&] { calls.push_back(QStringLiteral("release")); }});
    bool modalSeen = false;
    auto *probe = new QTimer;
    QObject::connect(probe, &QTimer::timeout, [&] { modalSeen |= QApplication::activeModalWidget() != nullptr; });
    probe->start(1);
    dialog->Translate(nullptr, db::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE erro")));
    delete probe;
    EXPECT_EQ(calls, std::vector<QString>({"show", "release"}));
    EXPECT_EQ(rowsWhileShown, 1);
    EXPECT_EQ(tableRows(), 0);
    EXPECT_FALSE(modalSeen);

    // A hook that fails is still released, and its failure is what the dialog shows.
    calls.clear();
    dialog->setAccountingHandler({[&] {
                                      calls.push_back(QStringLiteral("show"));
                                      throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist"));
                                  },
                                  [&] { calls.push_back(QStringLiteral("release")); }});
    QString shown;
    whenModal([&](QWidget *) {
        // The technical message is the hook's own ORA-00942, which takes the place of the
        // ORA-20100 that started the path.
        shown = dialog->sMensagemTecnica;
        dialog->SpeedButton1->click();
    });
    dialog->Translate(nullptr, db::DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE erro")));
    EXPECT_EQ(calls, std::vector<QString>({"show", "release"}));
    EXPECT_EQ(shown, "ORA-00942: table or view does not exist");
}

TEST_F(ErrorFixture, WithoutAHookAnAccountingErrorIsShownLikeAnyOther)
{
    // An empty pair of callbacks switches the accounting path off, so CTB_ONLINE in the text no
    // longer has a special meaning.
    dialog->setAccountingHandler({});
    EXPECT_FALSE(dialog->handlesAccountingErrors());
    addPending(3, QStringLiteral("Conta não parametrizada"));
    const QString raw = QStringLiteral("ORA-20100: CTB_ONLINE erro de contabilização");
    QWidget *modal = nullptr;
    whenModal([&](QWidget *w) {
        modal = w;
        dialog->SpeedButton1->click();
    });
    dialog->Translate(nullptr, db::DatabaseError(raw));
    EXPECT_EQ(modal, dialog);
    EXPECT_EQ(dialog->sMensagemTecnica, raw);
    EXPECT_EQ(accounting::F_ProcessarContabilizacaoInconsistencia, nullptr);
    // Nothing was recorded: the pending inconsistency is still there to record.
    EXPECT_EQ(tableRows(), 0);
    // Recording by hand now writes exactly one row, which shows that Translate() neither recorded
    // nor reset the entry added above.
    errors::recordInconsistencies();
    EXPECT_EQ(tableRows(), 1);
    errors::resetInconsistencies();
}

TEST(ErrorDialog, Layout)
{
    testApp();
    errors::TF_Erro d;
    EXPECT_EQ(d.windowTitle(), "Mensagem");
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(d.size(), QSize(479, 208));
    EXPECT_EQ(d.Memo1->size(), QSize(305, 90));
    EXPECT_TRUE(d.Memo1->isReadOnly());
    EXPECT_EQ(d.Image2->size(), QSize(53, 57));
    EXPECT_EQ(d.SpeedButton1->size(), QSize(100, 25));
    EXPECT_EQ(d.SpeedButton1->text(), "&OK");
    EXPECT_EQ(d.CopiarInformacoesTecnicas1->text(), QString::fromUtf8("Copiar informações técnicas"));
    // Return is bound to this action, which is why the clipboard test can close the dialog by
    // sending the key to the memo.
    EXPECT_EQ(d.Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
}
