#include "reports/common/sql_texts.h"

#include "db/error.h"

#include <QFile>

namespace reports {

QString sqlText(const QString &folder, const QString &name)
{
    QFile f(QStringLiteral("%1/%2.sql").arg(folder, name));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DatabaseError(QStringLiteral("SQL text \"%1\" is missing from the library").arg(name));
    return QString::fromUtf8(f.readAll());
}

QStringList sqlLines(const QString &folder, const QString &name)
{
    return sqlText(folder, name).split(QLatin1Char('\n'));
}

} // namespace reports
