#pragma once
// The plug-in while it is loaded: what loading creates, what the three exports do and what
// LibExit and unloading release. One instance lives from load to unload (exports.cpp); tests may
// run one in-process.

#include "db/driver.h"

#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QObject;

namespace data { class TDataModule_Library; struct DataModuleOptions; }
namespace db { class SqliteExtension; }
namespace i18n { class Catalogues; class QtTranslations; }
namespace ui { class PluginApplication; }

namespace plugin {

// A shared instance: created at load in table order, released by LibExit in the same order (its
// process-wide reference cleared first).
struct SharedInstance {
    const char *name;
    std::function<QObject *()> create;   // creates it hidden and sets its reference
    std::function<void()> clearReference;
};

struct LibraryOptions {
    // Where the data module looks for the localizer file and the own-login settings (empty: the
    // defaults of the data module).
    QString executableDir;
    QString ownLoginPath;
    // The report's name: the application window's title and the title of plain message boxes.
    QString caption;
    // Creates the plug-in's report form, hidden (owned by the caller, parent null). Required.
    std::function<QDialog *()> createReportForm;
    // The two clocks of the report's clock check, in days (defaults: data::DataServidor and the
    // workstation's clock).
    std::function<double()> serverClock;
    std::function<double()> localClock;
    // The plug-in's own catalogues of translated texts: the folder of their .qm files and their
    // names (none: every text stays in Portuguese). Names after the first are taken only when the
    // folder holds them (a report without texts of its own has no catalogue).
    QString catalogueFolder;
    QStringList catalogues;
};

class Library {
public:
    // Loading: contracts and boleto maps first (in this order), then the application object, the
    // shared instances, the data module and the short date format. Throws what a step throws
    // (std::invalid_argument without a createReportForm).
    explicit Library(LibraryOptions options);
    // Unloading: the application object with everything it still owns, then the maps and the
    // contracts (in reverse order).
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    void DBSync(db::ConnectionHandle handle);
    // The opening export: a new report form, modal or not.
    void openReport(bool modal);
    void LibExit();

    ui::PluginApplication &application() { return *app_; }
    // The report form of the latest openReport call (null when none is alive).
    QWidget *reportForm() const { return reportForm_; }
    // Names of the shared instances alive, in table order.
    std::vector<QString> sharedInstances() const;

    // The warning of the clock check.
    static const char *const kClockMessage;
    // The plug-in's caption (its application window's title, the title of its plain message boxes).
    const QString &caption() const { return options_.caption; }

    // The language's texts: the plug-in's catalogues (windows opened from now on), Qt's own
    // dialogs and buttons, and the titles and buttons of message boxes (the print frame's table).
    // A number outside 1..3 keeps them. Runs on every change of the dispatcher's language and at
    // the end of DBSync; LibExit removes them.
    void applyLanguage(int language);
    // The shared dialogs (lookups, error dialog) built again in the language now installed; none
    // while one of them is on screen.
    void rebuildSharedDialogs(int language);

private:
    void createSharedInstances();
    void releaseProcessState();

    LibraryOptions options_;
    std::shared_ptr<db::SqliteExtension> ownExtension_;
    std::unique_ptr<ui::PluginApplication> app_;
    std::unique_ptr<i18n::QtTranslations> qtTranslations_;
    std::unique_ptr<i18n::Catalogues> catalogues_;
    std::vector<SharedInstance> table_;
    std::vector<QPointer<QObject>> instances_;
    int sharedLanguage_ = 1;   // the language the shared dialogs were built in
    QPointer<QWidget> reportForm_;
};

} // namespace plugin
