#pragma once
// A host database with a known customer list (names with quotes, percent signs, accents, a null
// name, a ROWID-friendly table), the alias Data_Base on it, and helpers that act on a modal lookup
// once it is on screen, as a user would.

#include "db/database.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "ui/application.h"
#include "ui/interaction.h"
#include "../support/test_app.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace lookuptest {

inline void sqlite(const QString &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    ASSERT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
    sqlite3_free(err);
    sqlite3_close(db);
}

// Customers 1..8 with known names; `extra` more named "Cliente Extra NNNNN" (codes 1001...).
class CustomerDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testApp();
        hostdb::install();
        dir_ = new QTemporaryDir;
        path_ = dir_->filePath(QStringLiteral("lookup.db"));
        hostdb::createEmptyDatabase(path_, QStringLiteral("K0RVA1USER2PASSWORD3FOR4TEST5"));
        std::string sql =
            "BEGIN;"
            "INSERT INTO korva__usuario(username, nome) VALUES ('DEMO', 'Demo');"
            "INSERT INTO korva_fin__cliente VALUES"
            " (1, 'Açougue Boi Gordo Ltda', 'Goiânia', 'GO'),"
            " (2, 'Casa de Carnes O''Brien', 'Santos', 'SP'),"
            " (3, 'Mercado 100% Bovino', 'Cuiabá', 'MT'),"
            " (4, 'Supermercado Central S/A', 'Goiânia', 'GO'),"
            " (5, 'Frigorífico São João', 'Santos', 'SP'),"
            " (6, 'mercado central me', 'Rio Verde', 'GO'),"
            " (7, NULL, 'Santos', 'SP'),"
            " (8, 'Empório -- Ponto; Final', 'Campinas', 'SP');";
        for (int i = 1; i <= 600; ++i)
            sql += "INSERT INTO korva_fin__cliente VALUES (" + std::to_string(1000 + i) + ", 'Cliente Extra "
                   + std::to_string(10000 + i) + "', 'Anápolis', 'GO');";
        sql += "COMMIT;";
        sqlite(path_, sql);
        db_ = new db::Database(QStringLiteral("Data_Base"));
        db_->setDriverName(QStringLiteral("SQLITE"));
        db_->setParams({QStringLiteral("SERVER NAME=") + path_, QStringLiteral("USER NAME=DEMO")});
    }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override
    {
        ui::PluginApplication::setExceptionHandler([this](QObject *, const std::exception &e) {
            errors << ui::PluginApplication::messageOf(e);
        });
    }
    void TearDown() override { ui::PluginApplication::setExceptionHandler({}); }

    // Runs `step` once the modal dialog is on screen. Every step ends the dialog (OK, Cancela or
    // the one-row rule); one that does not is a failure, and the dialog is closed so the test ends.
    static void whenShown(QDialog *dialog, std::function<void()> step)
    {
        QTimer::singleShot(0, dialog, [dialog, step] {
            EXPECT_TRUE(dialog->isVisible());
            step();
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open after the step";
                dialog->reject();
            }
        });
    }

    // A double click as the window system delivers it: press, release, double click, release.
    static void doubleClick(QWidget *w, QPoint pos)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
        QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
        if (w->isVisible())
            QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    }

    QStringList errors;
    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};

    static inline QTemporaryDir *dir_ = nullptr;
    static inline QString path_;
    static inline db::Database *db_ = nullptr;
};

inline const QString kClientes = QStringLiteral(
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\" FROM KORVA_FIN.CLIENTE");

} // namespace lookuptest
