// The plug-ins in the language the host hands over: each carries its own catalogues, installed at
// DBSync and removed at LibExit; the shipping form meets a Spanish or English user with no text
// left in Portuguese and none cut in its control.

#include "plugin_fixture.h"
#include "plugin_loader.h"
#include "report_table.h"

#include "hostdb/core/packages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kShipping = QStringLiteral(KORVA_BINARY_DIR "/bin/libkorva_expedicao.so");
const QString kTrace = QStringLiteral(KORVA_BINARY_DIR "/bin/libkorva_rastreio.so");
constexpr plugin::ReportPlugin kTraceRow{"rastreio",          "libkorva_rastreio.so",
                                         "Ex_F_RastreioLote", "Rastreio de Lote",
                                         "&Rastreio de Lote...", "Rastreio de Lote (não mo&dal)",
                                         "Ctrl+R"};

// Runs `call`, closing every modal window it opens.
void closingModals(const std::function<void()> &call)
{
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "unexpected window " << w->objectName().toStdString() << ": "
                          << (qobject_cast<QMessageBox *>(w) ? qobject_cast<QMessageBox *>(w)->text() : w->windowTitle())
                                 .toStdString();
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->done(QMessageBox::Ok);
            else
                w->close();
        }
    });
    timer.start();
    call();
    timer.stop();
}

QWidget *visibleForm(const char *name)
{
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            found = w;
    return found;
}

struct Plugins {
    std::unique_ptr<host::HostSession> session;
    std::vector<host::HostReport> table;
    host::LoadedPlugins loaded;

    explicit Plugins(int language, QStringList paths)
    {
        hostdb::setClockOffset(0);
        host::HostOptions options;
        options.language = language;
        session = plugintest::openHostSession(options);
        table = {{plugintest::kShippingRow, nullptr, false}, {kTraceRow, nullptr, false}};
        QString error;
        EXPECT_TRUE(host::loadReportPlugins(table, paths, {}, loaded, error)) << error.toStdString();
        closingModals([&] { host::syncReportPlugins(loaded, *session); });
    }
    ~Plugins()
    {
        for (const auto &p : loaded) {
            p->libExit();
            p->unload();
        }
        session->removeHandOverRows();
    }
    host::PluginLoader &byId(const char *id)
    {
        for (const auto &p : loaded)
            if (QLatin1String(p->row()->id) == QLatin1String(id))
                return *p;
        throw std::runtime_error(id);
    }
    void unload(const char *id)
    {
        host::PluginLoader &p = byId(id);
        p.libExit();
        EXPECT_TRUE(p.unload()) << p.error().toStdString();
        for (auto it = loaded.begin(); it != loaded.end(); ++it)
            if (it->get() == &p) {
                loaded.erase(it);
                break;
            }
    }
};

QString shippingText(const char *source)
{
    return QCoreApplication::translate("shipping::TCF_RExpedicao", source);
}

// The visible texts of a window: its title, its labels, buttons and group boxes with their tool
// tips, keyed by the control's object name (or its place among its siblings).
QMap<QString, QString> visibleTexts(QWidget *window)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("(title)"), window->windowTitle());
    int unnamed = 0;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QString key = w->objectName().isEmpty() ? QStringLiteral("#%1").arg(++unnamed) : w->objectName();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts.insert(key, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts.insert(key, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts.insert(key, g->title());
        if (!w->toolTip().isEmpty())
            texts.insert(key + QStringLiteral(" (tip)"), w->toolTip());
    }
    return texts;
}

// Texts a catalogue translates to themselves on purpose (the same word in both languages).
QSet<QString> sameInTranslation(const QString &suffix)
{
    QSet<QString> same;
    QDirIterator it(QStringLiteral(KORVA_SOURCE_DIR "/src"), {QStringLiteral("*_") + suffix + QStringLiteral(".ts")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&f);
        QString source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == QLatin1String("translation") && xml.readElementText() == source)
                same.insert(source);
        }
    }
    return same;
}

QMap<QString, QString> shippingFormTexts(int language, QWidget **formOut = nullptr)
{
    Plugins plugins(language, {kShipping});
    closingModals([&] { plugins.byId("expedicao").openReport(false); });
    QWidget *form = visibleForm("F_RExpedicaoV2");
    EXPECT_NE(form, nullptr);
    if (!form)
        return {};
    if (formOut)
        *formOut = form;
    QMap<QString, QString> texts = visibleTexts(form);
    // Nothing translated is cut at the design size: each text fits its control beside the box of a
    // check box or radio button.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(form))
            continue;
        QString text;
        int extra = 0;
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap())
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            text = b->text();
            if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
                extra = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                        + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        }
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
        if (text.isEmpty())
            continue;
        EXPECT_LE(w->fontMetrics().horizontalAdvance(text) + extra, w->width())
            << "language " << language << ": " << w->objectName().toStdString() << " \"" << text.toStdString()
            << "\" is cut";
    }
    // Copies: a name or text may be the plug-in's static data, gone when it is unloaded.
    QMap<QString, QString> copies;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        copies.insert(QString(it.key().unicode(), it.key().size()), QString(it.value().unicode(), it.value().size()));
    return copies;
}

} // namespace

TEST(PluginLanguages, EachPluginsCatalogueIsItsOwnFromDBSyncToLibExit)
{
    plugintest::app();
    {
        Plugins plugins(2, {kShipping, kTrace});
        ASSERT_EQ(plugins.loaded.size(), 2u);
        EXPECT_EQ(shippingText("Romaneio"), QStringLiteral("Manifiesto"));
        closingModals([&] { plugins.byId("expedicao").openReport(false); });
        QWidget *form = visibleForm("F_RExpedicaoV2");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Informe de expedición"));
        EXPECT_EQ(form->findChild<QAbstractButton *>(QStringLiteral("cbRomaneio"))->text(), QStringLiteral("Manifiesto"));

        // The trace plug-in leaves: the shipping plug-in's texts stay Spanish, in new windows too.
        plugins.unload("rastreio");
        EXPECT_EQ(shippingText("Romaneio"), QStringLiteral("Manifiesto"));
        EXPECT_EQ(QCoreApplication::translate("output::TF_Preview", "Visualização"), QStringLiteral("Vista previa"));
        form->close();
        closingModals([&] { plugins.byId("expedicao").openReport(false); });
        form = visibleForm("F_RExpedicaoV2");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->findChild<QAbstractButton *>(QStringLiteral("cbPedido"))->text(), QStringLiteral("Pedido"));
        EXPECT_EQ(form->findChild<QAbstractButton *>(QStringLiteral("cbCliente"))->text(), QStringLiteral("Cliente"));
        EXPECT_EQ(form->findChild<QAbstractButton *>(QStringLiteral("cbAgente"))->text(), QStringLiteral("Representante"));

        // LibExit takes the plug-in's catalogues away with it.
        plugins.unload("expedicao");
        EXPECT_EQ(shippingText("Romaneio"), QStringLiteral("Romaneio"));
        EXPECT_EQ(QCoreApplication::translate("output::TF_Preview", "Visualização"), QStringLiteral("Visualização"));
    }
    {
        // English for the shipping plug-in, while the trace plug-in is loaded and unloaded beside it.
        Plugins plugins(3, {kShipping, kTrace});
        EXPECT_EQ(shippingText("Romaneio"), QStringLiteral("Manifest"));
        plugins.unload("rastreio");
        EXPECT_EQ(shippingText("Romaneio"), QStringLiteral("Manifest"));
        EXPECT_EQ(QCoreApplication::translate("reports::CheckFailure", "Não há nada para Imprimir!!!"),
                  QStringLiteral("There is nothing to print!!!"));
    }
}

TEST(PluginLanguages, NoTextOfTheShippingFormStaysPortugueseOrIsCut)
{
    plugintest::app();
    const QMap<QString, QString> portuguese = shippingFormTexts(1);
    ASSERT_FALSE(portuguese.isEmpty());
    for (const auto &[language, suffix] : {std::pair{2, "es"}, std::pair{3, "en"}}) {
        SCOPED_TRACE(suffix);
        const QSet<QString> same = sameInTranslation(QString::fromLatin1(suffix));
        const QMap<QString, QString> translated = shippingFormTexts(language);
        EXPECT_EQ(translated.keys(), portuguese.keys());
        for (auto it = portuguese.cbegin(); it != portuguese.cend(); ++it) {
            const QString &text = it.value();
            const bool noWords = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
            if (noWords || same.contains(text))
                continue;
            EXPECT_NE(translated.value(it.key()), text) << it.key().toStdString() << " still \"" << text.toStdString() << "\"";
        }
    }
}
