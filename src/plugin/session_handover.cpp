/*
 * Moves the host's connection parameters out of a database table and into Database1. Reading
 * consumes the rows: a second call does not find them again, so the returned lines are the
 * caller's one copy. TakeOverHostSession therefore passes them straight on to setParams.
 */
#include "plugin/session_handover.h"

#include "data/alias.h"
#include "data/data_module.h"
#include "db/database.h"
#include "db/error.h"
#include "db/format.h"
#include "db/query.h"


namespace plugin {

QStringList readHandOverRows(db::Database &database)
{
    db::Query q(database.alias(), &database.session());
    q.setSql(QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value"));
    q.open();
    std::vector<SessionRow> rows;
    for (; !q.eof(); q.next())
        rows.push_back({q.fieldByName(QStringLiteral("name")).asString(),
                        q.fieldByName(QStringLiteral("c_value")).value()});
    q.close();
    q.setSql(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    q.execSql();
    return parameterLines(rows);
}

QString LeParametrosSessao()
{
    db::Query probe(data::hostAlias());
    return readHandOverRows(probe.database()).join(QStringLiteral("\r\n"));
}

void TakeOverHostSession(data::TDataModule_Library &module, db::ConnectionHandle handle)
{
    db::Database &database = module.Database1;
    database.close();
    database.attach(handle);
    // The rows can be read only over the attached handle, while the parameters are installed
    // detached, so that the second attach finds them in place. This is why the handle is attached
    // twice.
    const QStringList params = readHandOverRows(database);
    database.detach();
    database.setParams(params);
    database.attach(handle);
    module.siLangDispatcher_Main.setActiveLanguage(
        languageNumber(database.paramValue(QStringLiteral("LANGUAGE"))));
}

} // namespace plugin
