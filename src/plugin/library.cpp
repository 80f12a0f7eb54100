#include "plugin/library.h"

#include "plugin/clock_check.h"
#include "plugin/session_handover.h"

#include "data/data_module.h"
#include "data/helpers.h"
#include "db/format.h"
#include "db/sqlite_extension.h"
#include "errors/error_dialog.h"
#include "hostdb/core/hostdb.h"
#include "i18n/catalogues.h"
#include "i18n/form_language.h"
#include "i18n/qt_translations.h"
#include "i18n/standard_texts.h"
#include "integration/boleto/boleto_maps.h"
#include "lookup/shared.h"
#include "report/output.h"
#include "reports/accounting/accounting_form.h"
#include "services/catalogue/loader.h"
#include "ui/application.h"
#include "ui/interaction.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <stdexcept>

namespace plugin {

const char *const Library::kClockMessage =
    QT_TRANSLATE_NOOP("plugin::Library", "Data/hora do servidor é muito diferente do computador local.");

namespace {

// Message-box titles and button captions of a language, from the print frame's table.
void applyDialogTexts(int language)
{
    using i18n::standardDialogText;
    namespace ids = i18n::ids;
    if (language < 1 || language > 3)
        return;
    ui::setDefaultTitle(ui::MsgIcon::Information, standardDialogText(ids::TitleInformation, language));
    ui::setDefaultTitle(ui::MsgIcon::Warning, standardDialogText(ids::TitleWarning, language));
    ui::setDefaultTitle(ui::MsgIcon::Error, standardDialogText(ids::TitleError, language));
    ui::setDefaultTitle(ui::MsgIcon::Question, standardDialogText(ids::TitleConfirm, language));
    const std::pair<ui::MsgButton, const char *> buttons[] = {
        {ui::MsgButton::Ok, ids::OK},       {ui::MsgButton::Cancel, ids::Cancel}, {ui::MsgButton::Yes, ids::Yes},
        {ui::MsgButton::No, ids::No},       {ui::MsgButton::Abort, ids::Abort},   {ui::MsgButton::Retry, ids::Retry},
        {ui::MsgButton::Ignore, ids::Ignore},
    };
    for (auto [button, id] : buttons)
        ui::setButtonText(button, standardDialogText(id, language));
}

// Back to what the seam shows without the plug-in's language.
void resetDialogTexts()
{
    applyDialogTexts(1);
    for (ui::MsgButton b : {ui::MsgButton::Ok, ui::MsgButton::Cancel, ui::MsgButton::Yes, ui::MsgButton::No,
                            ui::MsgButton::Abort, ui::MsgButton::Retry, ui::MsgButton::Ignore})
        ui::setButtonText(b, {});
}

// Runs the steps of an object that has destruction steps of its own, then deletes it.
void releaseOwned(ui::PluginApplication &app, QObject *object)
{
    if (!object)
        return;
    if (app.owns(object))
        app.release(object);
    else
        delete object;
}

// A non-modal report form opens offset from those already on the screen, never exactly on top of
// one (the window system would centre them all on the same spot).
void placeAwayFrom(QWidget *form, const QList<QWidget *> &others)
{
    if (others.isEmpty())
        return;
    const QPoint step(30, 30);
    QPoint p = others.constLast()->pos();
    auto taken = [&](const QPoint &at) {
        for (const QWidget *w : others)
            if (w->pos() == at)
                return true;
        return false;
    };
    const QScreen *screen = others.constLast()->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    for (int i = 0; i < 50 && taken(p); ++i) {
        p += step;
        if (area.isValid() && !area.contains(QRect(p, form->frameGeometry().size())))
            p = area.topLeft() + step * (i % 5);
    }
    form->move(p);
}

} // namespace

Library::Library(LibraryOptions options) : options_(std::move(options))
{
    if (!options_.createReportForm)
        throw std::invalid_argument("plugin::Library: no report form");
    if (!options_.serverClock)
        options_.serverClock = [] { return data::DataServidor(); };
    if (!options_.localClock)
        options_.localClock = [] { return localClock(); };

    // Own units, in a fixed order: the service contracts, then the boleto field maps.
    korva::services::loadCatalogue();
    korva::boleto::buildBoletoMaps();

    // A host that reaches the embedded host database has installed it; without one, an own login on
    // a SQLite file still speaks the host's dialect.
    if (!db::sqliteExtension()) {
        ownExtension_ = hostdb::makeExtension();
        db::installSqliteExtension(ownExtension_);
    }

    app_ = std::make_unique<ui::PluginApplication>();
    app_->setTitle(options_.caption);
    // The grid and editor toolkit (Qt's item views) needs no library-level start-up.
    createSharedInstances();

    // The short date format; separators stay as the user's locale gives them.
    db::FormatSettings fs = db::FormatSettings::current();
    fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    db::FormatSettings::current() = fs;
}

Library::~Library()
{
    // The seam's texts are statics of other units, which may be gone at unload: LibExit resets them.
    qtTranslations_.reset();
    if (ui::PluginApplication::instance() == app_.get())
        ui::PluginApplication::setExceptionHandler({});
    releaseProcessState();
    app_.reset();
    if (ownExtension_ && db::sqliteExtension() == ownExtension_)
        db::installSqliteExtension(nullptr);
    ownExtension_.reset();
    korva::boleto::freeBoletoMaps();
    korva::services::releaseCatalogue();
}

void Library::createSharedInstances()
{
    table_ = {
        {"F_PesquisaGlobal",
         [] { return static_cast<QObject *>(&lookup::pesquisaGlobal()); },
         [] { lookup::F_PesquisaGlobal.clear(); }},
        {"F_PesquisaGlobal2",
         [] { return static_cast<QObject *>(&lookup::pesquisaGlobal2()); },
         [] { lookup::F_PesquisaGlobal2.clear(); }},
        {"F_PesquisaGlobal5",
         [] { return static_cast<QObject *>(&lookup::pesquisaGlobal5()); },
         [] { lookup::F_PesquisaGlobal5.clear(); }},
        {"F_PesquisaGlobal5Report",
         [] { return static_cast<QObject *>(&lookup::pesquisaGlobal5Report()); },
         [] { lookup::F_PesquisaGlobal5Report.clear(); }},
        {"F_Erro",
         [] {
             auto *f = new errors::TF_Erro;
             f->setAccountingHandler({accounting::showInconsistencies, accounting::releaseInconsistencies});
             errors::F_Erro = f;
             return static_cast<QObject *>(f);
         },
         [] { errors::F_Erro = nullptr; }},
        {"DataModule_Library",
         [this] {
             data::DataModuleOptions o;
             o.executableDir = options_.executableDir;
             o.ownLoginPath = options_.ownLoginPath;
             auto *m = new data::TDataModule_Library(o);
             data::DataModule_Library = m;
             QObject::connect(&m->siLangDispatcher_Main, &i18n::LangDispatcher::activeLanguageChanged, m,
                              [this](int language) { applyLanguage(language); });
             return static_cast<QObject *>(m);
         },
         [] { data::DataModule_Library = nullptr; }},
    };
    instances_.clear();
    for (const SharedInstance &s : table_) {
        QObject *object = s.create();
        app_->adopt(object);
        instances_.emplace_back(object);
    }
}

std::vector<QString> Library::sharedInstances() const
{
    std::vector<QString> names;
    for (size_t i = 0; i < table_.size() && i < instances_.size(); ++i)
        if (instances_[i])
            names.push_back(QString::fromLatin1(table_[i].name));
    return names;
}

void Library::DBSync(db::ConnectionHandle handle)
{
    app_->applicationWindow();
    ui::PluginApplication::setExceptionHandler([](QObject *sender, const std::exception &e) {
        if (errors::F_Erro)
            errors::F_Erro->Translate(sender, e);
        else
            ui::interaction().error(nullptr, ui::PluginApplication::messageOf(e));
    });
    if (!data::DataModule_Library)
        throw db::DatabaseError(QStringLiteral("O módulo de dados do relatório já foi liberado (LibExit)."));
    TakeOverHostSession(*data::DataModule_Library, handle);
    applyLanguage(data::DataModule_Library->siLangDispatcher_Main.activeLanguage());
}

void Library::applyLanguage(int language)
{
    if (language < 1 || language > 3)
        return;
    applyDialogTexts(language);
    i18n::setFormLanguage(language);
    if (!qtTranslations_)
        qtTranslations_ = std::make_unique<i18n::QtTranslations>();
    qtTranslations_->setLanguage(language);
    if (!catalogues_) {
        // Looked up now: the library's resources are registered after its start-up object.
        QStringList names;
        for (const QString &name : options_.catalogues)
            if (names.isEmpty()
                || QFile::exists(options_.catalogueFolder + QLatin1Char('/') + name + QStringLiteral("_es.qm")))
                names << name;
        catalogues_ = std::make_unique<i18n::Catalogues>(options_.catalogueFolder, names);
    }
    catalogues_->setLanguage(language);
    app_->setTitle(QCoreApplication::translate("plugin::ReportPlugin", options_.caption.toUtf8().constData()));
    if (language != sharedLanguage_)
        rebuildSharedDialogs(language);
}

void Library::rebuildSharedDialogs(int language)
{
    for (const QPointer<QObject> &object : instances_)
        if (auto *w = qobject_cast<QWidget *>(object.data()); w && w->isVisible())
            return;
    for (size_t i = 0; i < table_.size() && i < instances_.size(); ++i) {
        QObject *object = instances_[i];
        if (!qobject_cast<QWidget *>(object))
            continue;   // the data module stays
        table_[i].clearReference();
        instances_[i].clear();
        releaseOwned(*app_, object);
        QObject *fresh = table_[i].create();
        app_->adopt(fresh);
        instances_[i] = fresh;
    }
    sharedLanguage_ = language;
}

void Library::openReport(bool modal)
{
    QDialog *form = options_.createReportForm();
    app_->adopt(form);
    reportForm_ = form;

    const double server = options_.serverClock();
    const double local = options_.localClock();
    if (!modal) {
        QList<QWidget *> open;
        for (QObject *o : app_->owned())
            if (auto *w = qobject_cast<QDialog *>(o); w && w != form && w->isVisible() && !w->isModal()
                                                      && w->metaObject() == form->metaObject())
                open << w;
        placeAwayFrom(form, open);
        form->show();
        return;
    }
    struct Release {
        ui::PluginApplication &app;
        QDialog *form;
        ~Release() { releaseOwned(app, form); }
    } release{*app_, form};
    if (!clocksAgree(server, local)) {
        ui::MessageRequest r;
        r.title = ui::defaultTitle(ui::MsgIcon::Warning);
        r.text = QCoreApplication::translate("plugin::Library", kClockMessage);
        r.icon = ui::MsgIcon::Warning;
        r.buttons = unsigned(ui::MsgButton::Ok);
        ui::interaction().message(app_->applicationWindow(), r);
        return;
    }
    form->exec();
}

void Library::LibExit()
{
    for (size_t i = 0; i < table_.size() && i < instances_.size(); ++i) {
        QObject *object = instances_[i];
        if (!object)
            continue;
        table_[i].clearReference();
        instances_[i].clear();
        releaseOwned(*app_, object);
    }
    // Nothing may point at the released error dialog.
    ui::PluginApplication::setExceptionHandler({});
    // Qt's catalogues leave the host's application; the message boxes speak as before DBSync.
    qtTranslations_.reset();
    catalogues_.reset();
    i18n::setFormLanguage(1);
    resetDialogTexts();
    // The grid and editor toolkit needs no library-level finalisation.
    releaseProcessState();
}

// What the library left with Qt beyond its own objects; nothing of it may outlive the unload
// (the host destroys its QApplication after unloading, and Qt would call into unmapped code).
// The open report forms stay: they go with the application object at unload.
void Library::releaseProcessState()
{
    // Windows released with deleteLater() (the preview, the export dialog) whose deletion is
    // still queued: deleted now, not left to an event loop that runs after the unload.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The raw fonts of the screen pages hold engines of Qt's font database.
    report::releaseRawFonts();
}

} // namespace plugin
