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
    // Own-login settings; empty: read from ownLoginPath when an own login is actually needed.
    std::optional<OwnLoginSettings> ownLogin;
    // Settings file of the own login; empty: OwnLoginSettings::defaultPath().
    QString ownLoginPath;
};

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // Sets up Database1 and runs DataModuleCreate. Throws i18n::LocalizerError when the localizer
    // file exists but cannot be read or parsed. The own-login settings are not read here: the
    // first own login reads them (and a settings file it cannot use is that login's error).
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

    // The own-login settings, read on first use; ConfigError when they cannot be read.
    const OwnLoginSettings &ownLogin();
    bool ownLoginRead() const { return ownLogin_.has_value(); }
    QString localizerPath() const;

    static const char *const LocalizerFileName;   // "traducaodevexpress.ini"

private:
    // Before an own login: the design-time parameters get the account of the settings.
    void Database1BeforeConnect(db::Database &sender);

    std::optional<OwnLoginSettings> ownLogin_;
    QString ownLoginPath_;
    QStringList designParams_;
    QString executableDir_;
};

// The process-wide instance; the plug-in's start-up sets it and LibExit clears it.
extern TDataModule_Library *DataModule_Library;

} // namespace data
