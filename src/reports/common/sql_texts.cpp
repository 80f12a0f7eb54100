#include "reports/common/sql_texts.h"

#include "db/error.h"

#include <QFile>

// The shared pieces are resources of this static library: registered before the first read.
static void initSharedTexts()
{
    Q_INIT_RESOURCE(reports_common);
}

namespace reports {

namespace {

QString readText(const QString &folder, const QString &name)
{
    QFile f(QStringLiteral("%1/%2.sql").arg(folder, name));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DatabaseError(QStringLiteral("SQL text \"%1\" is missing from the library").arg(name));
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString sqlText(const QString &folder, const QString &name)
{
    const QString text = readText(folder, name);
    if (!text.contains(QLatin1String("@@")))
        return text;
    // A line "@@<piece>" is the skeleton's piece, in its place.
    initSharedTexts();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.startsWith(QLatin1String("@@")) && !line.contains(QLatin1Char(' ')))
            line = readText(QStringLiteral(":/reports/sql"), line.mid(2));
    return lines.join(QLatin1Char('\n'));
}

QStringList sqlLines(const QString &folder, const QString &name)
{
    return sqlText(folder, name).split(QLatin1Char('\n'));
}

} // namespace reports
