#include "data/data_module.h"

#include "data/alias.h"
#include "db/error.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace data {

TDataModule_Library *DataModule_Library = nullptr;

const char *const TDataModule_Library::LocalizerFileName = "traducaodevexpress.ini";

namespace {

QString runningExecutableDir()
{
    // applicationDirPath needs an application object; without one, the /proc link is resolved and
    // the folder of its target is used.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

TDataModule_Library::TDataModule_Library(DataModuleOptions options, QObject *parent)
    : QObject(parent),
      Database1(hostAlias())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    ownLogin_ = options.ownLogin;
    ownLoginPath_ = options.ownLoginPath.isEmpty() ? OwnLoginSettings::defaultPath() : options.ownLoginPath;
    executableDir_ = options.executableDir.isEmpty() ? runningExecutableDir() : options.executableDir;

    // With no settings passed in, plain defaults are used without reading the file. The list is
    // kept in designParams_ because Database1BeforeConnect compares against it: any difference
    // means a host has set its own parameters.
    const OwnLoginSettings design = ownLogin_ ? *ownLogin_ : OwnLoginSettings();
    designParams_ = design.connectionParams();
    Database1.setDriverName(design.driver.toUpper());
    Database1.setLoginPrompt(false);
    Database1.setParams(designParams_);
    Database1.setBeforeConnect([this](db::Database &sender) { Database1BeforeConnect(sender); });
    Database1.setAfterConnect([this](db::Database &sender) { Database1AfterConnect(sender); });

    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // Destroying an instance other than the registered one must leave the global pointer alone.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
    // Both callbacks capture this, and ownLogin_, declared after Database1, is destroyed before
    // it; detaching them keeps a late call from reaching dead members.
    Database1.setAfterConnect({});
    Database1.setBeforeConnect({});
}

const OwnLoginSettings &TDataModule_Library::ownLogin()
{
    // If load throws, ownLogin_ stays empty and the next call reads the file again.
    if (!ownLogin_)
        ownLogin_ = OwnLoginSettings::load(ownLoginPath_);
    return *ownLogin_;
}

void TDataModule_Library::Database1BeforeConnect(db::Database &sender)
{
    // Parameters the host handed over are used as they are.
    if (ownLogin_ || sender.params() != designParams_)
        return;
    const OwnLoginSettings &s = ownLogin();
    sender.setDriverName(s.driver.toUpper());
    sender.setParams(s.connectionParams());
}

QString TDataModule_Library::localizerPath() const
{
    return QDir(executableDir_).filePath(QLatin1String(LocalizerFileName));
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = localizerPath();
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer.loadFromFile(path);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database &sender)
{
    db::Query q(sender.alias(), &sender.session());
    // The statement takes no bound values: both texts are checked before they enter it.
    const OwnLoginSettings &settings = ownLogin();
    q.setSql(roleStatement(settings.roleName, settings.rolePassword));
    try {
        q.execSql();
    } catch (const db::DatabaseError &e) {
        // The driver may quote the statement back; the password never leaves this function.
        QString msg = e.message();
        // An empty search text would match at every position and scatter the mask through the
        // message.
        if (!settings.rolePassword.isEmpty())
            msg.replace(settings.rolePassword, QStringLiteral("********"));
        throw db::DatabaseError(msg);
    }

    q.setSql(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    q.execSql();

    const double empresa = defaultCompany(sender.paramValue(QStringLiteral("DEFAULT COMPANY")));
    q.setSql(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q(hostAlias(), &Database1.session());
    q.setSql(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}

} // namespace data
