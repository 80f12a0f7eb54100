// The real boundary: this test host loads the built libkorva_expedicao.so with dlopen, opens the
// demo database, writes hand-over rows and calls the three exports the way the ERP does. The
// plug-in's windows are found and answered through Qt (host and plug-in share it), from timers
// running inside the modal loops the calls start.

#include "plugin_fixture.h"
#include "plugin_loader.h"

#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/packages.h"

#include "../support/raw_sql.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using plugintest::app;

const QString kPlugin = QStringLiteral(KORVA_BINARY_DIR "/bin/libkorva_expedicao.so");

QString className(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className());
}

QList<QWidget *> visibleWindows(const QString &cls)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && className(w) == cls)
            out << w;
    return out;
}

int liveWindows(const QString &cls)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (className(w) == cls)
            ++n;
    return n;
}

// What the modal loops of a call showed: each modal window is recorded and answered.
struct ModalLog {
    QStringList classes;
    QStringList texts;
};

// Answers every modal window that opens while `call` runs: message boxes are closed, the error
// dialog is closed with its OK button, anything else (the report form) is closed by `onOther`.
ModalLog whileModal(const std::function<void()> &call, std::function<void(QWidget *)> onOther = {})
{
    ModalLog log;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        log.classes << className(w);
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            log.texts << box->text();
            box->done(QMessageBox::Ok);
        } else if (w->objectName() == QLatin1String("F_Erro")) {
            auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
            log.texts << (memo ? memo->toPlainText() : QString());
            w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
        } else if (onOther) {
            onOther(w);
        } else {
            log.texts << w->windowTitle();
            w->close();
        }
    });
    timer.start();
    call();
    timer.stop();
    return log;
}

struct Boundary : ::testing::Test {
    host::HostOptions options;
    std::unique_ptr<host::HostSession> session;
    host::PluginLoader plugin;

    void SetUp() override
    {
        hostdb::setClockOffset(0);
        session = plugintest::openHostSession(options);
        ASSERT_TRUE(plugin.load(kPlugin, plugintest::kShippingRow)) << plugin.error().toStdString();
    }
    void TearDown() override
    {
        plugin.libExit();
        EXPECT_TRUE(plugin.unload()) << plugin.error().toStdString();
        hostdb::setClockOffset(0);
        exec(QStringLiteral("delete korva.korva_session"));
    }
    void exec(const QString &sql)
    {
        db::Query q(session->database().alias(), &session->database().session());
        q.setSql(sql);
        q.execSql();
    }
    void addRow(const QString &name, const QString &value, double order)
    {
        db::Query q(session->database().alias(), &session->database().session());
        q.setSql(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:n, :c, :o)"));
        q.paramByName(QStringLiteral("n")).setAsString(name);
        q.paramByName(QStringLiteral("c")).setAsString(value);
        q.paramByName(QStringLiteral("o")).setAsFloat(order);
        q.execSql();
    }
    QStringList sessionRows()
    {
        db::Query q(session->database().alias(), &session->database().session());
        q.setSql(QStringLiteral("select name || '=' || c_value R from korva.korva_session order by n_value"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.field(0).asString();
        return rows;
    }
};

} // namespace

TEST(PluginLibrary, ExportsTheThreeFunctionsAndNothingElse)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), kPlugin});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), -1);
    names.sort();
    EXPECT_EQ(names, QStringList({"DBSync", "Ex_F_RExpedicaoV2", "LibExit"}));
}

TEST(PluginLibrary, LoadFailuresAreMessages)
{
    app();
    QTemporaryDir dir;
    host::PluginLoader loader;
    EXPECT_FALSE(loader.load(dir.filePath("missing.so"), plugintest::kShippingRow));
    EXPECT_TRUE(loader.error().contains(QString::fromUtf8("não encontrada"))) << loader.error().toStdString();

    const QString text = dir.filePath("notaplugin.so");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a shared library\n");
    f.close();
    EXPECT_FALSE(loader.load(text, plugintest::kShippingRow));
    EXPECT_TRUE(loader.error().contains(QString::fromUtf8("Não foi possível carregar"))) << loader.error().toStdString();

    EXPECT_FALSE(loader.load(dir.path(), plugintest::kShippingRow));
    EXPECT_FALSE(loader.loaded());

    // A real library without the exports.
    EXPECT_FALSE(loader.load(QStringLiteral(KORVA_BINARY_DIR "/lib/libkorva_db.so"), plugintest::kShippingRow));
    EXPECT_TRUE(loader.error().contains("DBSync")) << loader.error().toStdString();
    EXPECT_FALSE(loader.loaded());
}

TEST_F(Boundary, HandOverRowsAreReadThenDeletedAndOthersKept)
{
    // The host wrote its rows when it opened the session.
    EXPECT_EQ(sessionRows().size(), host::handOverRows(options).size());
    addRow(QStringLiteral("LANGUAGE"), QStringLiteral("3"), 50);           // without the prefix: kept
    addRow(QStringLiteral("OUTRA*BDE*"), QStringLiteral("x"), 51);
    addRow(QStringLiteral("*BDE*NOTE"), QStringLiteral("a\r\nUSER NAME=OUTRO"), 52);   // CR LF in a value
    const ModalLog log = whileModal([&] { plugin.dbSync(session->handle()); });
    EXPECT_TRUE(log.classes.isEmpty()) << log.texts.join("|").toStdString();
    EXPECT_EQ(sessionRows(), QStringList({"LANGUAGE=3", "OUTRA*BDE*=x"}));
}

TEST_F(Boundary, LanguageValuesAndEmptyTableNeverFail)
{
    for (const char *language : {"abc", "9", "", "2"}) {
        SCOPED_TRACE(language);
        addRow(QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(language), 1);
        const ModalLog log = whileModal([&] { plugin.dbSync(session->handle()); });
        EXPECT_TRUE(log.classes.isEmpty()) << log.texts.join("|").toStdString();
        EXPECT_TRUE(sessionRows().isEmpty());
    }
    const ModalLog log = whileModal([&] { plugin.dbSync(session->handle()); });
    EXPECT_TRUE(log.classes.isEmpty());
}

TEST_F(Boundary, HandleOfAnotherSessionIsRefusedWithAMessage)
{
    db::Session other(QStringLiteral("Outra"));
    auto conn = db::openConnection(QStringLiteral("SQLITE"), host::connectionParams(options), other);
    const ModalLog log = whileModal([&] { plugin.dbSync(conn.get()); });
    ASSERT_EQ(log.classes, QStringList({"errors::TF_Erro"}));
    EXPECT_TRUE(log.texts[0].contains("does not belong to session")) << log.texts[0].toStdString();
    // The hand-over rows were not read.
    EXPECT_EQ(sessionRows().size(), host::handOverRows(options).size());
    // A null handle is refused the same way.
    const ModalLog nullLog = whileModal([&] { plugin.dbSync(nullptr); });
    ASSERT_EQ(nullLog.classes.size(), 1);
    EXPECT_TRUE(nullLog.texts[0].contains("Invalid database handle")) << nullLog.texts[0].toStdString();
}

TEST_F(Boundary, LibExitTwiceAndCallsAfterItDoNotCrash)
{
    whileModal([&] { plugin.dbSync(session->handle()); });
    EXPECT_EQ(liveWindows("errors::TF_Erro"), 1);
    plugin.libExit();
    EXPECT_EQ(liveWindows("errors::TF_Erro"), 0);
    plugin.libExit();
    // Not meant to be called now; it reports instead of crashing.
    const ModalLog log = whileModal([&] { plugin.dbSync(session->handle()); });
    EXPECT_EQ(log.classes, QStringList({"QMessageBox"}));
}

namespace {

const QString kForm = QStringLiteral("shipping::TF_RExpedicaoV2");
const QString kClockMessage = QString::fromUtf8("Data/hora do servidor é muito diferente do computador local.");

// The host's own windows (and the plug-in's, while it is loaded) after deferred deletes.
int topLevelCount()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(QApplication::topLevelWidgets().size());
}

} // namespace

TEST_F(Boundary, ModalReportOnlyWhenTheServerClockIsWithinThreeHours)
{
    whileModal([&] { plugin.dbSync(session->handle()); });
    // The server's clock has whole seconds; a minute either side of the limit keeps the cases
    // clear of the time the call itself takes (the exact limits are in the library's own test).
    struct Case {
        qint64 offset;
        bool shown;
    };
    const qint64 limit = 3 * 3600;
    for (const Case &c : {Case{0, true}, Case{limit - 60, true}, Case{-(limit - 60), true},
                          Case{limit + 60, false}, Case{-(limit + 60), false}}) {
        SCOPED_TRACE(c.offset);
        hostdb::setClockOffset(c.offset);
        const ModalLog log = whileModal([&] { plugin.openReport(true); });
        if (c.shown) {
            EXPECT_EQ(log.classes, QStringList({kForm}));
            EXPECT_EQ(log.texts, QStringList({QString::fromUtf8("Relatório de Expedição")}));
        } else {
            EXPECT_EQ(log.classes, QStringList({"QMessageBox"}));
            EXPECT_EQ(log.texts, QStringList({kClockMessage}));
        }
        EXPECT_EQ(liveWindows(kForm), 0);   // destroyed either way
    }
}

TEST_F(Boundary, NonModalReportsStayOpenUntilTheLibraryIsUnloaded)
{
    whileModal([&] { plugin.dbSync(session->handle()); });
    hostdb::setClockOffset(24 * 3600);   // not compared without the modal flag
    const ModalLog log = whileModal([&] {
        plugin.openReport(false);
        plugin.openReport(false);
    });
    EXPECT_TRUE(log.classes.isEmpty()) << log.texts.join("|").toStdString();
    QList<QWidget *> forms = visibleWindows(kForm);
    ASSERT_EQ(forms.size(), 2);
    EXPECT_FALSE(forms[0]->isModal());

    // The user closes one: it hides and stays; the other stays open.
    forms[0]->close();
    EXPECT_EQ(visibleWindows(kForm).size(), 1);
    EXPECT_EQ(liveWindows(kForm), 2);

    // LibExit leaves the forms; unloading takes every window of the plug-in with it.
    plugin.libExit();
    EXPECT_EQ(liveWindows(kForm), 2);
    ASSERT_TRUE(plugin.unload()) << plugin.error().toStdString();
    EXPECT_EQ(topLevelCount(), 0);   // this host has no windows of its own
}

TEST_F(Boundary, AnErrorInsideTheReportFormReachesTheErrorDialogTranslated)
{
    // A database whose production tables are gone: the production-order lookup fails inside the form.
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.db"));
    hostdb::DemoOptions o;
    o.boxes = 100;
    hostdb::createDatabase(broken, o);
    hostdb::test::RawDb(broken).exec(QStringLiteral("DROP TABLE korva_pcp__tabela_pcp"));
    session.reset();
    options.db = broken;
    session = std::make_unique<host::HostSession>(options);
    session->open();

    whileModal([&] { plugin.dbSync(session->handle()); });
    whileModal([&] { plugin.openReport(false); });
    const QList<QWidget *> forms = visibleWindows(kForm);
    ASSERT_EQ(forms.size(), 1);
    QWidget *form = forms[0];
    auto *cbOp = form->findChild<QAbstractButton *>(QStringLiteral("cbOp"));
    ASSERT_NE(cbOp, nullptr);
    cbOp->click();
    const ModalLog log = whileModal([&] { form->findChild<QAbstractButton *>(QStringLiteral("b_Op"))->click(); });
    ASSERT_EQ(log.classes, QStringList({"errors::TF_Erro"}));
    EXPECT_EQ(log.texts[0], QString::fromUtf8("Erro interno: tabela ou visão inexistente. Informe o suporte."));
    // The form is still open with the user's filter.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(cbOp->isChecked());
}

TEST_F(Boundary, TwentyCyclesOfLoadOpenAndUnload)
{
    plugin.libExit();
    ASSERT_TRUE(plugin.unload());
    const int before = topLevelCount();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(plugin.load(kPlugin, plugintest::kShippingRow)) << plugin.error().toStdString();
        ModalLog log = whileModal([&] { plugin.dbSync(session->handle()); });
        EXPECT_TRUE(log.classes.isEmpty());
        log = whileModal([&] { plugin.openReport(true); });
        EXPECT_EQ(log.classes, QStringList({kForm}));
        log = whileModal([&] { plugin.openReport(false); });
        EXPECT_TRUE(log.classes.isEmpty());
        EXPECT_EQ(visibleWindows(kForm).size(), 1);
        plugin.libExit();
        ASSERT_TRUE(plugin.unload()) << plugin.error().toStdString();
        EXPECT_EQ(topLevelCount(), before);
    }
    ASSERT_TRUE(plugin.load(kPlugin, plugintest::kShippingRow)) << plugin.error().toStdString();
}
