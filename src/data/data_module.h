#pragma once
// DataModule_Library: the database component every query reaches through the alias "Data_Base",
// the language dispatcher every form translator follows, and the toolkit localizer.

#include "data/own_login.h"
#include "db/database.h"
#include "i18n/dispatcher.h"
#include "i18n/localizer.h"

#include <QObject>
#include <QString>
#include <optional>

namespace data {

struct DataModuleOptions {
    // Folder of the host executable, where "traducaodevexpress.ini" is looked for; empty: the
    // running executable's folder.
    QString executableDir;
    // Own-login settings; empty: OwnLoginSettings::load() from the user's configuration folder.
    std::optional<OwnLoginSettings> ownLogin;
};

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Sets up Database1 and runs DataModuleCreate. Throws i18n::LocalizerError when the localizer
    // file exists but cannot be read or parsed, ConfigError when the settings file cannot.
    explicit TDataModule_Library(DataModuleOptions options = {}, QObject *parent = nullptr);
    ~TDataModule_Library() override;

    db::Database Database1;
    i18n::LangDispatcher siLangDispatcher_Main;
    i18n::Localizer cxLocalizer;

    // Loads the localizer file next to the host executable, when there is one.
    void DataModuleCreate();
    // After an own login: enables the role, sets the NLS parameters and the default company.
    void Database1AfterConnect(db::Database &sender);
    void SetEmpresa(double codigo_empresa);

    const OwnLoginSettings &ownLogin() const { return ownLogin_; }
    QString localizerPath() const;

    static const char *const LocalizerFileName;   // "traducaodevexpress.ini"

private:
    OwnLoginSettings ownLogin_;
    QString executableDir_;
};

// The process-wide instance; the plug-in's start-up sets it and LibExit clears it.
extern TDataModule_Library *DataModule_Library;

} // namespace data
