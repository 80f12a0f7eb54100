#pragma once
// A small plant's database shared by every test of the suite, and the programs run as a user runs
// them (optionally as another account, with standard output sent to a file).

#include "hostdb/core/hostdb.h"
#include "../../support/raw_sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace shared {

struct Result {
    int code = -1;
    QString out, err;
    bool finished = false;
};

struct RunOptions {
    QString stdoutFile;              // standard output into this file (else a pipe)
    std::optional<uint> uid;         // run as this account (needs root)
    QString workDir;
    QStringList env;                 // NAME=VALUE added
    int timeoutMs = 180000;
};

inline QString binary(const char *program)
{
    return QStringLiteral(KORVA_BINARY_DIR "/bin/") + QString::fromLatin1(program);
}

inline Result run(const char *program, const QStringList &args, const RunOptions &o = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const QString &e : o.env)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    static QTemporaryDir defaultWorkDir;   // default outputs (example-report's empresas.pdf) land here
    p.setWorkingDirectory(o.workDir.isEmpty() ? defaultWorkDir.path() : o.workDir);
    if (!o.stdoutFile.isEmpty())
        p.setStandardOutputFile(o.stdoutFile);
    if (o.uid) {
        const QString id = QString::number(*o.uid);
        p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                                       QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                                       binary(program)} + args);
    } else {
        p.start(binary(program), args);
    }
    Result r;
    r.finished = p.waitForFinished(o.timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The plant: a demo database of a few hundred boxes, two slaughter lots with boxes shipped to
// several customers of company 1 (their numbers from the tables, not from the programs).
class Plant : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        hostdb::DemoOptions o;
        o.boxes = 800;
        o.seed = 11;
        hostdb::createDatabase(database(), o);
        hostdb::test::RawDb db(database());
        const QStringList rows = db.rows(QStringLiteral(
            "SELECT la.numero_lote FROM korva_pec__lote_abate la"
            "  JOIN korva_pec__registro_abate r ON r.id_lote_abate = la.id_lote_abate"
            "  JOIN korva_pcp__quarteio q ON q.id_registro_abate = r.id_registro_abate"
            "  JOIN korva_pcp__lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada"
            "  JOIN korva_ven__item_pedido_lote ipl ON ipl.id_item_pedido_lote = le.id_item_pedido_lote"
            "  JOIN korva_ven__item_pedido itp ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido"
            "  JOIN korva_ven__pedido ped ON ped.sequencial_pedido = itp.sequencial_pedido"
            " WHERE ped.codigo_empresa = 1 GROUP BY la.numero_lote"
            " HAVING count(DISTINCT ped.codigo_cliente) > 1 ORDER BY count(*) DESC, la.numero_lote LIMIT 2"));
        ASSERT_EQ(rows.size(), 2);
        for (const QString &r : rows)
            lots << QString::number(qint64(r.toDouble()));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static QString database() { return dir->filePath(QStringLiteral("plant.db")); }
    static QString file(const QString &name) { return dir->filePath(name); }

    // A copy of the plant's database for a test that changes it (its side files settled first).
    static QString copyOfDatabase(const QString &name)
    {
        const QString copy = file(name);
        QFile::remove(copy);
        hostdb::test::RawDb db(database());
        db.exec(QStringLiteral("VACUUM INTO '%1'").arg(copy));
        hostdb::test::RawDb c(copy);
        c.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        return copy;
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline QStringList lots;
};

} // namespace shared
