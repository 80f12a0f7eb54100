// The notices of a mock recall on the plant-shaped demo: one PDF per customer that received boxes,
// each listing that customer's delivered boxes as the trace's box-by-box rows have them (read back
// with pdftotext); a restricted user gets fewer, and the count of customers left out matches the
// grants counted over the base tables; a folder that cannot take the set gets nothing.
#include "reports/trace/notices.h"

#include "trace_fixture.h"
#include "../../support/raw_sql.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <set>

using namespace tracetest;
using trace::TraceJob;

namespace {

QTemporaryDir *gDir = nullptr;

QString demoPath() { return gDir->filePath(QStringLiteral("demo.db")); }

QStringList raw(const QString &sql) { return hostdb::test::RawDb(demoPath()).rows(sql); }

// A delivered box as a notice prints it: number, code, product code, weight, order, manifest,
// invoice and shipping day; and its customer.
struct Box {
    qint64 customer = 0;
    QString caixa, codigo, produto, peso, pedido, romaneio, nota, data;
};

// The trace's delivered rows one per box (the same filter, one row per box), in the trace's order.
std::vector<Box> deliveredBoxes(const trace::TraceFilter &filter)
{
    TraceJob job;
    job.filter() = filter;
    job.filter().porCaixa = true;
    EXPECT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    std::vector<Box> out;
    for (db::Query &q = job.rows(); !q.eof(); q.next()) {
        auto text = [&q](const char *f) { return q.fieldByName(QString::fromLatin1(f)).asString(); };
        if (text("EXPEDIDA") != QLatin1String("1"))
            continue;
        const db::Field &data = q.fieldByName(QStringLiteral("DATA_EXPEDICAO"));
        out.push_back({q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger(), text("CAIXA"), text("RASTREABILIDADE"),
                       text("COD_PRODUTO"), db::formatFloat(QStringLiteral("#,0.000"), q.fieldByName(QStringLiteral("PESO")).asFloat()),
                       text("NUMERO_PEDIDO"), text("NUMERO_ROMANEIO"), text("NOTA_SAIDA"),
                       db::formatDateTime(QStringLiteral("dd/mm/yyyy"), data.asDateTime())});
    }
    return out;
}

class Notices : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        gDir = new QTemporaryDir;
        hostdb::DemoOptions o;
        o.boxes = 3000;
        o.seed = 7;
        hostdb::createDatabase(demoPath(), o);
    }
    static void TearDownTestSuite() { delete gDir; }

    // A fresh empty folder for one set of notices.
    static QString folder(const QString &name)
    {
        const QString path = gDir->filePath(name);
        QDir(path).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Company 1's slaughter lot with the most delivered boxes.
    static qint64 busiestLot()
    {
        return raw(QStringLiteral(
                       "SELECT la.numero_lote FROM korva_pec__lote_abate la"
                       " JOIN korva_pec__registro_abate r ON r.id_lote_abate = la.id_lote_abate"
                       " JOIN korva_pcp__quarteio q ON q.id_registro_abate = r.id_registro_abate"
                       " JOIN korva_pcp__lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada"
                       " WHERE la.codigo_empresa = 1 GROUP BY la.numero_lote ORDER BY COUNT(DISTINCT le.id_item_pedido_lote) DESC, 1 LIMIT 1"))
            .value(0)
            .toLongLong();
    }

    db::FormatSettings::Scope locale{db::FormatSettings::point()};
};

} // namespace

// Each notice: the plant, its customer, room for what and why on its first page, one line per
// delivered box of that customer with every column, and the totals; one notice per customer, named
// by its code. As DEMO (who sees every order) and as REGIONAL (some regions only): REGIONAL's
// notices are DEMO's less the customers outside its regions, and the customers and boxes it is
// told it misses are those of orders in regions it is not granted, counted over the base tables.
TEST_F(Notices, EachNoticeListsItsCustomersDeliveredBoxes)
{
    trace::TraceFilter filter;
    filter.empresa = 1;
    filter.lotes = {busiestLot()};
    std::set<qint64> demoCustomers;
    std::map<QString, qint64> demoBoxCustomer;   // box -> customer, as DEMO sees them
    for (const char *user : {"DEMO", "REGIONAL"}) {
        SCOPED_TRACE(user);
        HostDb session(demoPath(), QString::fromLatin1(user));
        const std::vector<Box> boxes = deliveredBoxes(filter);
        std::map<qint64, std::vector<Box>> byCustomer;
        for (const Box &b : boxes)
            byCustomer[b.customer].push_back(b);
        ASSERT_GT(byCustomer.size(), 1u);

        TraceJob job;
        job.filter() = filter;
        ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
        const QString dir = folder(QStringLiteral("avisos-") + QString::fromLatin1(user));
        const trace::NoticesResult r = trace::writeNotices(job, dir);

        QStringList want;
        for (const auto &[customer, list] : byCustomer)
            want << trace::noticeFileName(customer);
        QStringList written = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
        want.sort();
        written.sort();
        EXPECT_EQ(written.join(u' ').toStdString(), want.join(u' ').toStdString());   // nothing else left there
        EXPECT_EQ(r.files.size(), qsizetype(byCustomer.size()));
        EXPECT_EQ(r.boxes, qint64(boxes.size()));

        static const QRegularExpression detail(QStringLiteral("^\\s*(\\d{10,})\\s"));
        for (const auto &[customer, list] : byCustomer) {
            SCOPED_TRACE(customer);
            const QString text = pdfText(QDir(dir).filePath(trace::noticeFileName(customer)));
            const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
            ASSERT_FALSE(pages.isEmpty());
            EXPECT_TRUE(pages[0].contains(QStringLiteral("Aviso de recolhimento")));
            EXPECT_TRUE(pages[0].contains(job.companyName()));
            EXPECT_TRUE(pages[0].contains(QStringLiteral("Cliente: %1 - ").arg(customer))) << pages[0].toStdString();
            EXPECT_TRUE(pages[0].contains(QStringLiteral("O que é recolhido e por quê:")));
            for (qsizetype p = 1; p < pages.size(); ++p) {
                EXPECT_FALSE(pages[p].contains(QStringLiteral("O que é recolhido e por quê:"))) << "page " << p + 1;
                EXPECT_TRUE(pages[p].contains(QStringLiteral("Cliente: %1 - ").arg(customer))) << "page " << p + 1;
            }
            std::map<QString, QString> lines;   // box -> its line
            for (const QString &line : text.split(u'\n')) {
                const QRegularExpressionMatch m = detail.match(line);
                if (m.hasMatch()) {
                    EXPECT_TRUE(lines.emplace(m.captured(1), line.simplified()).second) << "box listed twice: " << line.toStdString();
                }
            }
            EXPECT_EQ(lines.size(), list.size());
            double kg = 0;
            for (const Box &b : list) {
                const auto it = lines.find(b.caixa);
                ASSERT_NE(it, lines.end()) << "box " << b.caixa.toStdString() << " missing";
                // The columns in their order, each once: code, product, weight, order, manifest, invoice, day.
                QStringList cells{b.caixa};
                for (const QString &c : {b.codigo, b.produto})
                    if (!c.isEmpty())
                        cells << c;
                const QString head = cells.join(u' ');
                EXPECT_TRUE(it->second.startsWith(head)) << it->second.toStdString() << " / " << head.toStdString();
                const QString tail = QStringList{b.peso, b.pedido, b.romaneio, b.nota, b.data}.join(u' ');
                EXPECT_TRUE(it->second.endsWith(tail)) << it->second.toStdString() << " / " << tail.toStdString();
                kg += QString(b.peso).remove(u',').toDouble();
            }
            EXPECT_TRUE(text.contains(QStringLiteral("Total: %1, %2 kg líquidos")
                                          .arg(TraceJob::counted(qint64(list.size()), QStringLiteral("caixa"), QStringLiteral("caixas")),
                                               db::formatFloat(QStringLiteral("#,0.000"), kg))))
                << text.toStdString();
        }

        if (QLatin1String(user) == QLatin1String("DEMO")) {
            EXPECT_EQ(r.hiddenCustomers, 0);
            for (const Box &b : boxes) {
                demoCustomers.insert(b.customer);
                demoBoxCustomer[b.caixa] = b.customer;
            }
            EXPECT_FALSE(trace::noticesMessage(r, dir).contains(QStringLiteral("fora do seu acesso")));
            continue;
        }
        // REGIONAL: the orders of regions it is not granted (it does not see every region).
        ASSERT_EQ(raw(QStringLiteral("SELECT MAX(visualizar_regioes) FROM korva_rh__funcionario WHERE username = 'REGIONAL'")).value(0),
                  QStringLiteral("0"));
        std::set<qint64> hiddenCustomers;
        qint64 hiddenBoxes = 0;
        for (const QString &row : raw(QStringLiteral(
                 "SELECT ipl.numero_caixa FROM korva_ven__item_pedido_lote ipl"
                 " JOIN korva_ven__item_pedido itp ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido"
                 " JOIN korva_ven__pedido p ON p.sequencial_pedido = itp.sequencial_pedido"
                 " WHERE p.sequencial_regiao_venda NOT IN (SELECT sequencial_regiao_venda FROM korva_fin__regiao_usuario"
                 " WHERE usuario = 'REGIONAL')"))) {
            const auto it = demoBoxCustomer.find(row);
            if (it == demoBoxCustomer.end())
                continue;
            hiddenCustomers.insert(it->second);
            ++hiddenBoxes;
        }
        ASSERT_GT(hiddenBoxes, 0) << "REGIONAL should miss some of the lot's boxes";
        EXPECT_EQ(r.hiddenCustomers, qint64(hiddenCustomers.size()));
        EXPECT_EQ(r.hiddenBoxes, hiddenBoxes);
        EXPECT_EQ(r.boxes + hiddenBoxes, qint64(demoBoxCustomer.size()));
        EXPECT_LT(r.files.size(), qsizetype(demoCustomers.size()));
        for (const auto &[customer, list] : byCustomer)
            EXPECT_TRUE(demoCustomers.count(customer)) << customer;
        const QString message = trace::noticesMessage(r, dir);
        EXPECT_TRUE(message.startsWith(QStringLiteral("%1 avisos gravados em %2").arg(r.files.size()).arg(dir))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("%1 com %2 fora do seu acesso")
                                         .arg(TraceJob::counted(qint64(hiddenCustomers.size()), QStringLiteral("cliente"), QStringLiteral("clientes")),
                                              TraceJob::counted(hiddenBoxes, QStringLiteral("caixa expedida"), QStringLiteral("caixas expedidas")))))
            << message.toStdString();
    }
}

// A folder that cannot take the set is refused with its reason and nothing is written into it (a
// notice of the same name is kept as it was); a trace that finds nothing writes no notice.
TEST_F(Notices, AFolderThatCannotTakeTheSetGetsNothing)
{
    HostDb session(demoPath(), QStringLiteral("DEMO"));
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().lotes = {busiestLot()};
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    const qint64 firstCustomer = deliveredBoxes(job.filter()).at(0).customer;

    const QString plainFile = gDir->filePath(QStringLiteral("um-arquivo"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    const QString locked = folder(QStringLiteral("protegida"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString taken = folder(QStringLiteral("ocupada"));
    const QString previous = QDir(taken).filePath(trace::noticeFileName(firstCustomer));
    {
        QFile f(previous);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("aviso anterior");
    }
    const struct {
        QString dir;
        const char *reason;
        QStringList left;   // what the folder holds afterwards
    } cases[] = {
        {gDir->filePath(QStringLiteral("nao-existe")), "a pasta não existe", {}},
        {plainFile, "não é uma pasta", {}},
        {locked, "protegida contra gravação", {}},
        {taken, "já existe", {trace::noticeFileName(firstCustomer)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dir.toStdString());
        try {
            trace::writeNotices(job, c.dir);
            ADD_FAILURE() << "written";
        } catch (const trace::NoticeError &e) {
            EXPECT_TRUE(e.message().contains(c.dir)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
        }
        if (QFileInfo(c.dir).isDir())
            EXPECT_EQ(QDir(c.dir).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot), c.left);
        else
            EXPECT_TRUE(c.left.isEmpty());
    }
    QFile f(previous);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("aviso anterior"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Nothing found: the usual message, no notice (the job has no rows to give).
    TraceJob none;
    none.filter().empresa = 1;
    none.filter().lotes = {987654321};
    EXPECT_EQ(none.execute().outcome, TraceJob::Outcome::Empty);
    const QString empty = folder(QStringLiteral("vazia"));
    EXPECT_THROW(trace::writeNotices(none, empty), korva::Error);
    EXPECT_TRUE(QDir(empty).isEmpty());
}
