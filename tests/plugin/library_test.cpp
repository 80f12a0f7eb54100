// The plug-in's library object in this process, on the demo database, with the clocks of the
// report's clock check under the test's control: the server's clock is still read from the
// database, the workstation's is set relative to it. Message boxes go to the scripted seam.

#include "plugin_fixture.h"

#include "data/data_module.h"
#include "data/helpers.h"
#include "db/query.h"
#include "errors/error_dialog.h"
#include "forms/numedit.h"
#include "hostdb/core/hostdb.h"
#include "lookup/shared.h"
#include "plugin/library.h"
#include "reports/shipping/report_plugin_row.h"
#include "reports/shipping/form/tf_rexpedicao.h"
#include "reports/shipping/run.h"
#include "ui/application.h"
#include "ui/interaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QDialog>
#include <QPrinter>
#include <QTest>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

int liveForms()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<shipping::TF_RExpedicaoV2 *>(w))
            ++n;
    return n;
}

// Runs `call`; a modal report form that opens meanwhile is recorded and closed by the user.
QStringList modalFormsDuring(const std::function<void()> &call)
{
    QStringList seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *form = qobject_cast<shipping::TF_RExpedicaoV2 *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        seen << (form->isModal() ? QStringLiteral("modal") : QStringLiteral("non-modal"));
        form->close();
    });
    timer.start();
    call();
    timer.stop();
    return seen;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = plugintest::openHostSession(options);
        plugin::LibraryOptions o;
        o.caption = QString::fromUtf8(shipping::kReportPlugin.caption);
        o.createReportForm = [] { return static_cast<QDialog *>(new shipping::TF_RExpedicaoV2); };
        o.serverClock = [this] { return server = data::DataServidor(); };
        o.localClock = [this] { return server - serverAhead; };
        library = std::make_unique<plugin::Library>(std::move(o));
        library->DBSync(session->handle());
    }
    void TearDown() override
    {
        if (library)
            library->LibExit();
        library.reset();
        session.reset();
    }

    host::HostOptions options;
    std::unique_ptr<host::HostSession> session;
    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};
    std::unique_ptr<plugin::Library> library;
    double server = 0;
    double serverAhead = 0;   // days the server's clock is ahead of the workstation's
};

constexpr double kSecond = 1.0 / 86400;

} // namespace

TEST_F(LibraryTest, SharedInstancesInTableOrderHiddenAndFreedByLibExit)
{
    EXPECT_EQ(library->sharedInstances(),
              std::vector<QString>({"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                    "F_PesquisaGlobal5Report", "F_Erro", "DataModule_Library"}));
    const QList<QWidget *> dialogs = {lookup::F_PesquisaGlobal, lookup::F_PesquisaGlobal2, lookup::F_PesquisaGlobal5,
                                      lookup::F_PesquisaGlobal5Report, errors::F_Erro};
    for (QWidget *d : dialogs) {
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->isVisible()) << d->metaObject()->className();
        EXPECT_TRUE(library->application().owns(d)) << d->metaObject()->className();
    }
    // The library wires the accounting report into the error dialog.
    EXPECT_TRUE(errors::F_Erro->handlesAccountingErrors());
    QPointer<QWidget> lookup5 = lookup::F_PesquisaGlobal5.data();
    library->LibExit();
    EXPECT_TRUE(library->sharedInstances().empty());
    EXPECT_TRUE(lookup5.isNull());
    EXPECT_TRUE(lookup::F_PesquisaGlobal.isNull() && lookup::F_PesquisaGlobal2.isNull() &&
                lookup::F_PesquisaGlobal5.isNull() && lookup::F_PesquisaGlobal5Report.isNull());
    EXPECT_EQ(errors::F_Erro, nullptr);
    EXPECT_EQ(data::DataModule_Library, nullptr);
}

TEST_F(LibraryTest, ModalFormOnlyWhenTheClocksAgreeWithinThreeHours)
{
    struct Case {
        const char *name;
        double serverAhead;
        bool shown;
    };
    const Case cases[] = {
        {"same time", 0, true},
        {"server exactly 3 h ahead", 0.125, true},
        {"server exactly 3 h behind", -0.125, true},
        {"server 3 h and half a second ahead", 0.125 + 0.5 * kSecond, false},
        {"server 3 h and half a second behind", -0.125 - 0.5 * kSecond, false},
        {"a day apart", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serverAhead = c.serverAhead;
        script.messages.clear();
        const QStringList shown = modalFormsDuring([&] { library->openReport(true); });
        if (c.shown) {
            EXPECT_EQ(shown, QStringList({"modal"}));
            EXPECT_TRUE(script.messages.empty());
        } else {
            EXPECT_TRUE(shown.isEmpty());
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(script.messages[0].text, QString::fromUtf8(plugin::Library::kClockMessage));
            EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Warning);
            EXPECT_EQ(script.messages[0].buttons, unsigned(ui::MsgButton::Ok));
        }
        // Either way the form is gone when the call returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(library->reportForm(), nullptr);
        EXPECT_EQ(liveForms(), 0);
    }
}

TEST_F(LibraryTest, NonModalFormsAreEachNewHideOnCloseAndLiveUntilUnload)
{
    serverAhead = 1;   // not compared without the modal flag
    library->openReport(false);
    QPointer<QWidget> first = library->reportForm();
    library->openReport(false);
    QPointer<QWidget> second = library->reportForm();
    EXPECT_TRUE(script.messages.empty());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_FALSE(first->isModal());
    // Each opens offset from the other, never exactly on top of it; a third from both.
    EXPECT_NE(first->pos(), second->pos());
    library->openReport(false);
    QPointer<QWidget> third = library->reportForm();
    ASSERT_TRUE(third);
    EXPECT_NE(third->pos(), first->pos());
    EXPECT_NE(third->pos(), second->pos());

    // Closing hides the form and keeps what the user typed.
    auto *form = static_cast<shipping::TF_RExpedicaoV2 *>(first.data());
    form->nEdit1->setValue(4711);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(form->nEdit1->Value(), 4711);

    // LibExit leaves them; unloading destroys them.
    library->LibExit();
    EXPECT_TRUE(first && second && third);
    library.reset();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(third.isNull());
}

// Message boxes of the plug-in carry its own caption, not the name of the executable that loaded it:
// a run that finds nothing (a plain message without a title of its own) and a failed check.
TEST_F(LibraryTest, PlainMessageBoxesCarryThePlugInsCaption)
{
    ASSERT_NE(QGuiApplication::applicationDisplayName(), QString::fromUtf8(shipping::kReportPlugin.caption));
    ui::QtInteraction qt;
    ui::InteractionScope real{qt};
    QStringList titles, texts;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        titles << box->windowTitle();
        texts << box->text();
        box->accept();
    });
    timer.start();

    library->openReport(false);
    auto *form = static_cast<shipping::TF_RExpedicaoV2 *>(library->reportForm());
    ASSERT_NE(form, nullptr);
    form->cbRomaneio->click();
    form->cbOp->click();
    form->nEdit7->setValue(987654);   // a production order no table has
    form->B_Visualiza->click();
    form->nEdit7->setValue(-1);
    form->B_Visualiza->click();
    timer.stop();
    form->close();

    ASSERT_EQ(titles.size(), 2) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts[0], shipping::kNadaParaImprimir);
    EXPECT_EQ(titles[0], QString::fromUtf8(shipping::kReportPlugin.caption));
    EXPECT_EQ(titles[1], QString::fromUtf8(shipping::kReportPlugin.caption));
    EXPECT_EQ(library->application().applicationWindow()->windowTitle(), QString::fromUtf8(shipping::kReportPlugin.caption));
}

namespace {

// The title and the texts of the buttons of the modal window that `show` opens (closed once read).
QStringList buttonsOfModal(const std::function<void()> &show, QString *title = nullptr)
{
    QStringList texts;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || !texts.isEmpty())
            return;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                texts << b->text();
        texts.sort();
        if (title)
            *title = w->windowTitle();
        QTest::keyClick(w, Qt::Key_Escape);
        if (!w->isVisible())
            return;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
    timer.start();
    show();
    timer.stop();
    return texts;
}

} // namespace

// Qt's own dialogs and the message boxes follow the language of each DBSync: the message-box titles
// and buttons from the print frame's table, the print dialog from Qt's catalogues of that language.
TEST_F(LibraryTest, QtDialogsAndMessageBoxesSpeakTheLanguageOfEachDBSync)
{
    ui::QtInteraction qt;
    ui::InteractionScope real{qt};
    struct Case {
        int language;
        const char *yes, *no, *title;
        const char *printButton, *cancel, *options;   // of the print dialog (Qt's catalogues)
    };
    // The message box follows the print frame's table (whose Portuguese buttons are "&Yes" and "&No").
    const Case cases[] = {
        {2, "&Sí", "&No", "Confirmar", "Im&primir", "Cancelar", "&Opciones >>"},
        {3, "&Yes", "&No", "Confirm", "&Print", "Cancel", "&Options >>"},
        {1, "&Yes", "&No", "Confirm", "&Imprimir", "Cancelar", "&Opções >>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The host hands over a new language; the next DBSync switches to it.
        db::Query q(session->database().alias());
        q.setSql(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', :V, 1)"));
        q.paramByName(QStringLiteral("V")).setAsString(QString::number(c.language));
        q.execSql();
        library->DBSync(session->handle());
        ASSERT_EQ(data::DataModule_Library->siLangDispatcher_Main.activeLanguage(), c.language);

        QString title;
        const QStringList box =
            buttonsOfModal([&] { ui::interaction().question(nullptr, QStringLiteral("Continuar?")); }, &title);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        QStringList want{QString::fromUtf8(c.yes), QString::fromUtf8(c.no)};
        want.sort();
        EXPECT_EQ(box, want) << box.join(u'|').toStdString();

        QPrinter printer;
        const QStringList print = buttonsOfModal([&] { ui::interaction().printDialog(nullptr, printer); });
        EXPECT_TRUE(print.contains(QString::fromUtf8(c.printButton))) << print.join(u'|').toStdString();
        EXPECT_TRUE(print.contains(QString::fromUtf8(c.cancel))) << print.join(u'|').toStdString();
        EXPECT_TRUE(print.contains(QString::fromUtf8(c.options))) << print.join(u'|').toStdString();
    }
}
