// Errors a user can provoke from the shipping form's lookups (a wrong value compared with a date or
// a number column) reach the error dialog in words, in the session's language, with the Oracle code
// kept. The list is found by trying every lookup column with every operator and case mode and a set
// of wrong values on the demo database.
#include "form_fixture.h"

#include "db/error.h"
#include "errors/error_dialog.h"
#include "lookup/lookup_sql.h"
#include "lookup/shared.h"
#include "lookup/word_search.h"
#include "reports/shipping/lookups.h"
#include "ui/application.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <iostream>
#include <map>
#include <set>

using namespace shipping;
using shipping_fixture::ShippingWindowTest;

namespace {

// The error code of a raw message ("ORA-01858").
QString codeOf(const QString &raw)
{
    return QRegularExpression(QStringLiteral("ORA-\\d{5}")).match(raw).captured(0);
}

QString translated(const QString &raw)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    q.paramByName(QStringLiteral("1")).setAsString(raw);
    q.open();
    return q.fieldByName(QStringLiteral("mensagem")).asString();
}

class ProvokedErrors : public ShippingWindowTest {
protected:
    // A session in `language`, as the host's login sets it.
    void reconnect(int language)
    {
        database.reset();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setDriverName(QStringLiteral("SQLITE"));
        database->setParams({QStringLiteral("SERVER NAME=") + shipping_fixture::demoDatabase(),
                             QStringLiteral("USER NAME=DEMO"), QStringLiteral("LANGUAGE=") + QString::number(language)});
        database->open();
        setEmpresa(1);
    }

    // Every lookup of the form, in region and team mode.
    static std::vector<LookupRequest> lookups()
    {
        std::vector<LookupRequest> all;
        for (const char *mode : {"R", "E"}) {
            FilterState s;
            s.company.code = 1;
            s.filtroDigitacaoPedido = QString::fromLatin1(mode);
            for (CodeField f : {CodeField::Regiao, CodeField::Romaneio, CodeField::Pedido, CodeField::Agente,
                                CodeField::Cliente, CodeField::Produto, CodeField::Op})
                all.push_back(lookupRequest(s, f));
        }
        return all;
    }
};

} // namespace

// Every lookup column, operator and case mode with wrong values: each error raised has a message of
// its own in each language, which names the code; nothing else fails.
TEST_F(ProvokedErrors, EveryErrorALookupCanRaiseIsTranslatedKeepingItsCode)
{
    reconnect(1);
    const QStringList wrong = {QStringLiteral("abc"),        QStringLiteral("12"),         QStringLiteral("99/99/9999"),
                               QStringLiteral("31/02/2024"), QStringLiteral("32/01/2024"), QStringLiteral("01/13/2024"),
                               QStringLiteral("1/1/2024 x"), QStringLiteral("00/00/0000"), QStringLiteral("1e999"),
                               QStringLiteral("12,5"),       QStringLiteral("'"),          QStringLiteral("-")};
    std::map<QString, QString> raised;   // code -> one raw message
    int tried = 0;
    for (const LookupRequest &r : lookups()) {
        const QStringList base = lookup::wordSearchSql(r.sql);
        db::Query probe(QStringLiteral("Data_Base"));
        probe.setSql(base);
        probe.open();
        QStringList columns;
        for (int i = 0; i < probe.fieldCount(); ++i)
            if (probe.field(i).fieldName().compare(QLatin1String("ROWID"), Qt::CaseInsensitive) != 0)
                columns << probe.field(i).fieldName();
        probe.close();
        for (const QString &column : columns)
            for (const QString &op : lookup::operatorsPesquisaGlobal5())
                for (lookup::CaseMode mode : {lookup::CaseMode::Upper, lookup::CaseMode::Lower, lookup::CaseMode::Identical})
                    for (const QString &value : wrong) {
                        db::Query q(QStringLiteral("Data_Base"));
                        q.setSql(lookup::withFilterLine(base, lookup::filterLine(column, mode, op, value)));
                        ++tried;
                        try {
                            q.open();
                        } catch (const db::DatabaseError &e) {
                            const QString code = codeOf(e.message());
                            ASSERT_FALSE(code.isEmpty()) << e.message().toStdString();
                            raised.emplace(code, e.message());
                        }
                    }
    }
    ASSERT_GT(tried, 1000);
    // The comparisons of a date column with text and of a number column with letters at least.
    for (const char *code : {"ORA-01858", "ORA-01861", "ORA-01843", "ORA-01722"})
        EXPECT_TRUE(raised.count(QString::fromLatin1(code))) << code;
    QStringList found;
    for (const auto &[code, raw] : raised)
        found << code;
    std::cout << "errors a lookup can raise: " << found.join(u' ').toStdString() << std::endl;

    std::map<int, std::set<QString>> texts;
    for (int language : {1, 2, 3}) {
        reconnect(language);
        for (const auto &[code, raw] : raised) {
            SCOPED_TRACE(raw.toStdString() + " / language " + std::to_string(language));
            const QString t = translated(raw);
            EXPECT_NE(t, raw);
            EXPECT_TRUE(t.contains(code)) << t.toStdString();
            EXPECT_FALSE(t.contains(QStringLiteral("ORA-") + code.mid(4) + QLatin1Char(':'))) << t.toStdString();
            texts[language].insert(t);
        }
    }
    // Three languages, three different texts.
    EXPECT_NE(texts[1], texts[2]);
    EXPECT_NE(texts[2], texts[3]);
    // A code without a message passes through unchanged.
    const QString unknown = QStringLiteral("ORA-12345: something else");
    EXPECT_EQ(translated(unknown), unknown);
}

// On the real widgets: a date column compared with "abc" in the lookup of the form's manifests shows
// the error dialog with the message of the session's language.
TEST_F(ProvokedErrors, ALookupSearchWithAWrongValueShowsTheTranslatedMessage)
{
    errors::TF_Erro dialog;
    ui::PluginApplication::setExceptionHandler([&](QObject *s, const std::exception &e) { dialog.Translate(s, e); });
    struct Case {
        int language;
        const char *value;
        const char *code;
        const char *words;   // part of the message
    };
    const Case cases[] = {
        {1, "abc", "ORA-01858", "Data inválida"},
        {2, "abc", "ORA-01858", "Fecha inválida"},
        {3, "31/02/2024", "ORA-01839", "Invalid date"},
        {2, "12", "ORA-01840", "Fecha incompleta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        reconnect(c.language);
        FilterState s;
        s.company.code = 1;
        const LookupRequest r = lookupRequest(s, CodeField::Romaneio);
        lookup::TF_PesquisaGlobal5 w;
        QString shown;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (m == &dialog && dialog.isVisible()) {
                shown = dialog.Memo1->toPlainText();
                dialog.SpeedButton1->click();
            } else if (m == &w && w.isVisible() && shown.isEmpty() && w.Word_Search->text().isEmpty()) {
                // A date column, "=", the case as typed, the wrong value.
                int date = -1;
                for (int i = 0; i < w.ComboBox1->count(); ++i)
                    if (w.ComboBox1->itemText(i).contains(QStringLiteral("Data"), Qt::CaseInsensitive))
                        date = i;
                ASSERT_GE(date, 0);
                w.ComboBox1->setCurrentIndex(date);
                w.ComboBox2->setCurrentIndex(int(lookup::operatorsPesquisaGlobal5().indexOf(QStringLiteral("="))));
                w.rbIdentico->setChecked(true);
                w.Word_Search->setText(QString::fromLatin1(c.value));
                // Outside this timer's slot, so that the timer sees the error dialog's loop.
                QTimer::singleShot(0, &w, [&] { w.Localizar1->trigger(); });
            } else if (m == &w && !shown.isEmpty()) {
                w.reject();
            }
        });
        timer.start();
        w.Open(r.sql, r.resultField, r.defaultField, r.defaultOperator, r.style, r.orderField);
        timer.stop();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.words))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.code))) << shown.toStdString();
        EXPECT_TRUE(dialog.sMensagemTecnica.startsWith(QString::fromLatin1(c.code)))
            << dialog.sMensagemTecnica.toStdString();
    }
    ui::PluginApplication::setExceptionHandler({});
}
