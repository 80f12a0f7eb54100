// The plug-ins in the language the host hands over: each carries its own catalogues, installed at
// DBSync and removed at LibExit; every window meets a Spanish or English user with no text left in
// Portuguese and none cut in its control.

#include "plugin_fixture.h"
#include "plugin_loader.h"
#include "report_table.h"

#include "hostdb/core/packages.h"
#include "i18n/catalogues.h"
#include "main_window.h"

#include "../support/modal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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

// A deep copy: a text may be the plug-in's static data, gone when it is unloaded.
QString copied(const QString &s)
{
    return QString(s.unicode(), s.size());
}

QString withoutMnemonics(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// What the windows show: each visible text keyed "<window>/<control>" (title, labels, buttons,
// group boxes, tool tips, menus and their items), and the texts cut in their control.
struct Shown {
    QMap<QString, QString> texts;
    QStringList cut;
    QStringList windows;
};

void readMenu(const QString &key, QMenu *menu, Shown &shown)
{
    int i = 0;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString k = key + QLatin1Char('>') + (a->objectName().isEmpty() ? QString::number(++i) : a->objectName());
        shown.texts.insert(k, copied(a->text()));
        if (a->menu())
            readMenu(k, a->menu(), shown);
    }
}

void readWindow(QWidget *window, Shown &shown)
{
    const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                        : window->objectName();
    shown.windows << copied(name);
    const QString prefix = name + QLatin1Char('/');
    shown.texts.insert(prefix + QStringLiteral("(title)"), copied(window->windowTitle()));
    // Its pop-up menus, shown or not; not a calendar's month menu (the language's month names,
    // some spelt alike in Portuguese and Spanish).
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        bool calendar = false;
        for (QWidget *p = menu->parentWidget(); p && !calendar; p = p->parentWidget())
            calendar = qobject_cast<QCalendarWidget *>(p) != nullptr;
        if (!calendar && !qobject_cast<QMenuBar *>(menu->parentWidget()) && !qobject_cast<QMenu *>(menu->parentWidget()))
            readMenu(prefix + menu->objectName(), menu, shown);
    }
    int unnamed = 0;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QString key = prefix + (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))
                                          ? QStringLiteral("#%1").arg(++unnamed) : w->objectName());
        QString text;
        int extra = 0;
        bool wraps = false;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            text = l->text();
            wraps = l->wordWrap() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(text);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            text = b->text();
            if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
                extra = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                        + w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            text = g->title();
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *a : bar->actions()) {
                const QString k = key + QLatin1Char('>') + a->text();
                shown.texts.insert(k, copied(a->text()));
                if (a->menu())
                    readMenu(k, a->menu(), shown);
            }
        }
        if (!text.isEmpty())
            shown.texts.insert(key, copied(text));
        if (!w->toolTip().isEmpty())
            shown.texts.insert(key + QStringLiteral(" (tip)"), copied(w->toolTip()));
        // Nothing translated is cut at the design size: each one-line text fits its control beside
        // the box of a check box or radio button.
        const QString plain = withoutMnemonics(text);
        if (!plain.isEmpty() && !wraps && !plain.contains(QLatin1Char('\n'))
            && w->fontMetrics().horizontalAdvance(plain) + extra > w->width())
            shown.cut << QStringLiteral("%1 \"%2\" (%3 px in %4)")
                             .arg(key, plain)
                             .arg(w->fontMetrics().horizontalAdvance(plain) + extra)
                             .arg(w->width());
    }
}

// Texts a catalogue translates to themselves on purpose (the same word in both languages), and the
// print frame's own table entries that stay the same in Spanish.
QSet<QString> sameInTranslation(const QString &suffix)
{
    QSet<QString> same;
    if (suffix == QLatin1String("es"))
        same << QStringLiteral("&Imprime") << QStringLiteral("&Envia");
    for (const char *tree : {KORVA_SOURCE_DIR "/src", KORVA_SOURCE_DIR "/apps"}) {
        QDirIterator it(QString::fromUtf8(tree), {QStringLiteral("*_") + suffix + QStringLiteral(".ts")}, QDir::Files,
                        QDirIterator::Subdirectories);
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
                else if (xml.isStartElement() && xml.name() == QLatin1String("translation")
                         && xml.readElementText() == source)
                    same.insert(source);
            }
        }
    }
    return same;
}

// Closes a modal window whatever it is.
void dismiss(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w))
        box->done(QMessageBox::Ok);
    else if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

template <class T> T *control(QWidget *window, const char *name)
{
    T *c = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << window->objectName().toStdString() << " has no " << name;
    return c;
}

// The lookup's search provoking a database error: a date column compared with "=" to a text that
// is no date. The error dialog that follows is read too.
void provokeError(QWidget *lookup, Shown &shown)
{
    auto *columns = control<QComboBox>(lookup, "ComboBox1");
    auto *operators = control<QComboBox>(lookup, "ComboBox2");
    auto *word = control<QLineEdit>(lookup, "Word_Search");
    auto *identical = control<QRadioButton>(lookup, "rbIdentico");
    auto *search = lookup->findChild<QAction *>(QStringLiteral("Localizar1"));
    if (!columns || !operators || !word || !identical || !search)
        return;
    int date = -1;
    for (int i = 0; i < columns->count(); ++i)
        if (columns->itemText(i).contains(QStringLiteral("DATA"), Qt::CaseInsensitive)
            || columns->itemText(i).contains(QStringLiteral("ABATE"), Qt::CaseInsensitive))
            date = i;
    ASSERT_GE(date, 0) << "no date column in the lookup";
    columns->setCurrentIndex(date);
    operators->setCurrentIndex(operators->findData(QStringLiteral("=")));
    identical->setChecked(true);
    word->setText(QStringLiteral("12"));
    EXPECT_TRUE(whileModal([&] { search->trigger(); },
                           [&](QWidget *error) {
                               readWindow(error, shown);
                               dismiss(error);
                           },
                           lookup))
        << "no error dialog";
}

// Every window of both plug-ins and the host's menu in one language, each opened as a person
// opens it: the two report forms, the product-line dialog, a lookup and the error dialog a bad
// search brings, the preview of a run and its export dialog.
Shown everyWindow(int language)
{
    Shown shown;
    Plugins plugins(language, {kShipping, kTrace});
    {
        i18n::Catalogues catalogue(QStringLiteral(KORVA_BINARY_DIR "/i18n"), {QStringLiteral("host")});
        catalogue.setLanguage(language);
        host::HostWindow window(plugins.loaded, QStringLiteral("demo.db"));
        readWindow(&window, shown);
    }

    closingModals([&] { plugins.byId("expedicao").openReport(false); });
    QWidget *shipping = visibleForm("F_RExpedicaoV2");
    EXPECT_NE(shipping, nullptr);
    if (shipping) {
        readWindow(shipping, shown);
        // Its product lines ticked, the product-line dialog.
        control<QAbstractButton>(shipping, "cbLinhas")->click();
        if (auto *lines = control<QAbstractButton>(shipping, "B_Linhas")) {
            EXPECT_TRUE(whileModal([&] { lines->click(); }, [&](QWidget *d) {
                readWindow(d, shown);
                dismiss(d);
            })) << "no product-line dialog";
        }
        shipping->close();
    }

    // The trace modal, as the menu opens it: the preview of a modal form is modal too.
    EXPECT_TRUE(whileModal([&] { plugins.byId("rastreio").openReport(true); }, [&](QWidget *trace) {
        readWindow(trace, shown);
        if (auto *lots = control<QAbstractButton>(trace, "B_Lotes")) {
            EXPECT_TRUE(whileModal([&] { lots->click(); }, [&](QWidget *lookup) {
                readWindow(lookup, shown);
                provokeError(lookup, shown);
                dismiss(lookup);
            }, trace)) << "no lookup";
        }
        // Every slaughter of the demo data: a run with pages, its preview and the preview's export.
        control<QAbstractButton>(trace, "cbAbate")->click();
        control<QDateEdit>(trace, "dtAbateIni")->setDate(QDate(2000, 1, 1));
        control<QDateEdit>(trace, "dtAbateFim")->setDate(QDate(2099, 12, 31));
        if (auto *show = control<QAbstractButton>(trace, "B_Visualiza")) {
            EXPECT_TRUE(whileModal([&] { show->click(); }, [&](QWidget *preview) {
                readWindow(preview, shown);
                if (auto *exportButton = control<QAbstractButton>(preview, "B_Exportar")) {
                    EXPECT_TRUE(whileModal([&] { exportButton->click(); }, [&](QWidget *d) {
                        readWindow(d, shown);
                        dismiss(d);
                    }, preview)) << "no export dialog";
                }
                dismiss(preview);
            }, trace)) << "no preview";
        }
        trace->close();
    })) << "no trace form";
    return shown;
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

TEST(PluginLanguages, NoWindowShowsPortugueseOrCutsATextInSpanishOrEnglish)
{
    // Names: the host's product.
    const QStringList kNames{QStringLiteral("Korva ERP")};
    plugintest::app();
    const Shown portuguese = everyWindow(1);
    const QStringList expected{QStringLiteral("HostWindow"),      QStringLiteral("F_RExpedicaoV2"),
                               QStringLiteral("F_RExpedicaoLinhas"), QStringLiteral("F_RastreioLote"),
                               QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_Erro"),
                               QStringLiteral("F_Preview"),       QStringLiteral("F_RelatorioExportar")};
    EXPECT_EQ(portuguese.windows, expected);
    for (const auto &[language, suffix] : {std::pair{2, "es"}, std::pair{3, "en"}}) {
        SCOPED_TRACE(suffix);
        const QSet<QString> same = sameInTranslation(QString::fromLatin1(suffix));
        const Shown translated = everyWindow(language);
        EXPECT_EQ(translated.windows, portuguese.windows);
        EXPECT_EQ(translated.cut, QStringList{});
        for (auto it = portuguese.texts.cbegin(); it != portuguese.texts.cend(); ++it) {
            const QString &text = it.value();
            const bool noWords = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
            if (noWords || same.contains(text) || kNames.contains(text) || !translated.texts.contains(it.key()))
                continue;
            EXPECT_NE(translated.texts.value(it.key()), text) << it.key().toStdString() << " still \"" << text.toStdString() << "\"";
        }
    }
}
