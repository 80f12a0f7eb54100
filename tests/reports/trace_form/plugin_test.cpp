// The recall trace's plug-in as a host sees it: libkorva_rastreio.so loaded with korva-host's own
// loader over the demo database, its exports called the way the ERP calls them, beside the
// shipping plug-in in the same process.

#include "../../plugin/plugin_fixture.h"
#include "plugin_loader.h"
#include "report_table.h"

#include "db/query.h"
#include "hostdb/core/packages.h"

#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kPlugin = QStringLiteral(KORVA_BINARY_DIR "/bin/libkorva_rastreio.so");
const QString kShipping = QStringLiteral(KORVA_BINARY_DIR "/bin/libkorva_expedicao.so");

// The plug-in as a host knows it: the contract the built library is held to (not linked from the
// report, whose resources would then be in the test program too).
constexpr plugin::ReportPlugin kTraceRow{"rastreio",          "libkorva_rastreio.so",
                                         "Ex_F_RastreioLote", "Rastreio de Lote",
                                         "&Rastreio de Lote...", "Rastreio de Lote (não mo&dal)",
                                         "Ctrl+R"};

QList<QWidget *> visibleForms(const char *name)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            out << w;
    return out;
}

// Runs `call`; every modal window it opens is recorded by title and closed (message boxes
// answered).
QStringList closingModals(const std::function<void()> &call)
{
    QStringList titles;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        titles << w->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->done(QMessageBox::Ok);
        else
            w->close();
    });
    timer.start();
    call();
    timer.stop();
    return titles;
}

} // namespace

TEST(TracePlugin, ExportsItsThreeFunctionsAndNothingElse)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), kPlugin});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), -1);
    names.sort();
    EXPECT_EQ(names, QStringList({"DBSync", "Ex_F_RastreioLote", "LibExit"}));
}

// Both plug-ins loaded by the host's table loader, synchronised on the host's connection as
// korva-host does it (the hand-over rows written again for the second DBSync: the trace's frame
// speaks the host's language too), opened (the trace modally and not), then LibExit and unloaded.
TEST(TracePlugin, LoadsBesideTheShippingPluginOpensItsFormAndUnloadsCleanly)
{
    hostdb::setClockOffset(0);
    host::HostOptions options;
    options.language = 3;
    std::unique_ptr<host::HostSession> session = plugintest::openHostSession(options);
    const std::vector<host::HostReport> table = {{plugintest::kShippingRow, nullptr, false}, {kTraceRow, nullptr, false}};
    host::LoadedPlugins plugins;
    QString error;
    ASSERT_TRUE(host::loadReportPlugins(table, {kPlugin, kShipping}, {}, plugins, error)) << error.toStdString();
    ASSERT_EQ(plugins.size(), 2u);
    host::PluginLoader &shippingPlugin = plugins[0]->row() == &table[0].plugin ? *plugins[0] : *plugins[1];
    host::PluginLoader &tracePlugin = plugins[0]->row() == &table[1].plugin ? *plugins[0] : *plugins[1];
    ASSERT_NE(&shippingPlugin, &tracePlugin);
    EXPECT_EQ(tracePlugin.path(), kPlugin);

    EXPECT_TRUE(closingModals([&] { host::syncReportPlugins(plugins, *session); }).isEmpty());

    // Modal: the form is the modal window of the call, closed by the user.
    const QStringList modal = closingModals([&] { tracePlugin.openReport(true); });
    EXPECT_EQ(modal, QStringList{QStringLiteral("Lot trace")});
    EXPECT_TRUE(visibleForms("F_RastreioLote").isEmpty());

    // Not modal: the form stays open beside the shipping form.
    EXPECT_TRUE(closingModals([&] {
                    tracePlugin.openReport(false);
                    shippingPlugin.openReport(false);
                }).isEmpty());
    const QList<QWidget *> forms = visibleForms("F_RastreioLote");
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0]->windowTitle(), QStringLiteral("Lot trace"));
    const QList<QWidget *> shippingForms = visibleForms("F_RExpedicaoV2");
    ASSERT_EQ(shippingForms.size(), 1);
    for (QWidget *form : {forms[0], shippingForms[0]}) {
        auto *view = form->findChild<QAbstractButton *>(QStringLiteral("B_Visualiza"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->text(), QStringLiteral("&View")) << form->objectName().toStdString();
    }

    for (const auto &p : plugins) {
        p->libExit();
        EXPECT_TRUE(p->unload()) << p->error().toStdString();
    }
    EXPECT_TRUE(visibleForms("F_RastreioLote").isEmpty());
    EXPECT_TRUE(visibleForms("F_RExpedicaoV2").isEmpty());
    session->removeHandOverRows();
}
