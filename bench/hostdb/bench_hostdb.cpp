// Host database figures: demo build time; report queries through the bridge vs the sqlite3 shell.
#include "hostdb/core/hostdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    for (qint64 boxes : {100000LL, 1000000LL}) {
        hostdb::DemoOptions o;
        o.boxes = boxes;
        o.overwrite = true;
        const QString path = tmp.filePath(QStringLiteral("demo_%1.db").arg(boxes));
        const auto s = hostdb::createDatabase(path, o);
        std::printf("hostdb_build_%lld_boxes %.2f s\n", static_cast<long long>(boxes), s.seconds);
        std::fflush(stdout);
    }
    return 0;
}
