// A host's whole life with the built library, ending the way korva-host ends: load it, open the
// report form, run the lookups and a preview on a real report (pages drawn), close everything,
// LibExit, unload, and only then destroy the QApplication. Whatever the library left with Qt or
// the C runtime would run here after the unload; the program must end with exit code 0. The
// QApplication is this program's own (main below), so its destruction is part of the test.

#include "host_session.h"
#include "plugin_loader.h"
#include "shipping_row.h"

#include "hostdb/core/hostdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kPlugin = QStringLiteral(KORVA_BINARY_DIR "/bin/libkorva_expedicao.so");

QWidget *topLevel(const char *className)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    return nullptr;
}

// Runs `call`; every modal window it opens is handed to `onModal` from a timer, until `onModal`
// returns true (it has closed that window). Message boxes are answered with OK and recorded.
QStringList whileModal(const std::function<void()> &call, const std::function<bool(QWidget *)> &onModal)
{
    QStringList shown;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            shown << box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        if (!shown.contains(w->objectName()))
            shown << w->objectName();
        if (!onModal(w))
            return;
    });
    timer.start();
    call();
    timer.stop();
    return shown;
}

// A lookup: the row it opens on is accepted with its OK button.
bool acceptLookup(QWidget *w)
{
    auto *ok = w->findChild<QAbstractButton *>(QStringLiteral("B_OK"));
    if (!ok)
        return false;
    ok->click();
    return true;
}

} // namespace

TEST(PluginCleanExit, PreviewAndLookupsThenLibExitUnloadAndApplicationGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    host::HostOptions options;
    options.db = dir.filePath(QStringLiteral("demo.db"));
    options.user = QStringLiteral("DEMO");
    hostdb::install();
    hostdb::DemoOptions demo;
    demo.boxes = 300;
    hostdb::createDatabase(options.db, demo);
    auto session = std::make_unique<host::HostSession>(options);
    session->open();

    host::PluginLoader plugin;
    ASSERT_TRUE(plugin.load(kPlugin, plugintest::kShippingRow)) << plugin.error().toStdString();
    plugin.dbSync(session->handle());
    plugin.openReport(false);
    QWidget *form = topLevel("shipping::TF_RExpedicaoV2");
    ASSERT_NE(form, nullptr);

    // The lookups of the manifest, product and customer rows, each accepted on its first row.
    for (const char *row : {"cbProduto", "cbCliente"})
        form->findChild<QAbstractButton *>(QString::fromLatin1(row))->click();
    for (const char *button : {"B_Romaneio", "B_Produto", "B_Cliente"}) {
        SCOPED_TRACE(button);
        auto *b = form->findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr);
        const QStringList shown = whileModal([&] { b->click(); }, acceptLookup);
        EXPECT_EQ(shown, QStringList({"F_PesquisaGlobal5"}));
    }
    // Only the manifest stays: the report of one manifest.
    for (const char *row : {"cbProduto", "cbCliente"})
        form->findChild<QAbstractButton *>(QString::fromLatin1(row))->click();
    auto *manifest = form->findChild<QLineEdit *>(QStringLiteral("nEdit1"));
    ASSERT_NE(manifest, nullptr);
    EXPECT_NE(manifest->text(), QStringLiteral("0"));

    // The preview: pages drawn on the screen, the last page shown, then closed with Esc.
    int pagesDrawn = 0;
    const QStringList shown = whileModal([&] { form->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza"))->click(); },
                                         [&](QWidget *w) {
        if (w->objectName() != QLatin1String("F_Preview"))
            return false;
        auto *status = w->findChild<QLabel *>(QStringLiteral("L_Status"));
        w->grab();
        // "Página n de m" once the report is generated to its end.
        if (!status || !status->text().startsWith(QString::fromUtf8("Página ")) || status->text().endsWith(QLatin1String("...")))
            return false;
        ++pagesDrawn;
        if (pagesDrawn == 1) {
            QTest::keyClick(w->findChild<QWidget *>(QStringLiteral("NumEdit1")), Qt::Key_End, Qt::ControlModifier);
            return false;
        }
        QTest::keyClick(w->findChild<QWidget *>(QStringLiteral("NumEdit1")), Qt::Key_Escape);
        return true;
    });
    EXPECT_EQ(shown, QStringList({"F_Preview"}));
    EXPECT_GE(pagesDrawn, 2);
    EXPECT_EQ(topLevel("output::TF_Preview"), nullptr);

    // A second form left open over LibExit, as a host may leave it: the unload takes it.
    plugin.openReport(false);
    form->close();
    plugin.libExit();
    ASSERT_TRUE(plugin.unload()) << plugin.error().toStdString();
    session.reset();
    for (QWidget *w : QApplication::topLevelWidgets())
        ADD_FAILURE() << "left after the unload: " << w->metaObject()->className();
    // No resource of the library is left registered.
    const QStringList resources = QDir(QStringLiteral(":/")).entryList();
    EXPECT_FALSE(resources.contains(QStringLiteral("shipping"))) << resources.join(' ').toStdString();
    EXPECT_FALSE(resources.contains(QStringLiteral("accounting"))) << resources.join(' ').toStdString();
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    auto *application = new QApplication(argc, argv);
    const int rc = RUN_ALL_TESTS();
    // Qt's post routines and every registration left in Qt run here, after the unload.
    delete application;
    return rc;
}
