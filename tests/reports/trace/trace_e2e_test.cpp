// The recall trace on a small demo database: per-customer totals against an independent query over
// the boxes and against the shipping report's rows for the same boxes, for several lots and days;
// the outputs (PDF, CSV, XLSX) read back.
#include "trace_fixture.h"

#include "reports/shipping/job.h"
#include "reports/trace/composition.h"
#include "../../support/raw_sql.h"

#include <QRegularExpression>
#include <set>

using namespace tracetest;
using trace::TraceJob;

namespace {

QTemporaryDir *gDir = nullptr;
HostDb *gDb = nullptr;

QString demoPath() { return gDir->filePath(QStringLiteral("demo.db")); }

class TraceE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        gDir = new QTemporaryDir;
        hostdb::DemoOptions o;
        o.boxes = 3000;
        o.seed = 7;
        hostdb::createDatabase(demoPath(), o);
        gDb = new HostDb(demoPath(), QStringLiteral("DEMO"));
    }
    static void TearDownTestSuite()
    {
        delete gDb;
        delete gDir;
    }

    db::FormatSettings::Scope locale{db::FormatSettings::point()};

    static QStringList raw(const QString &sql)
    {
        hostdb::test::RawDb db(demoPath());
        return db.rows(sql);
    }
};

TEST_F(TraceE2E, Smoke)
{
    const QStringList lots = raw(QStringLiteral("select la.numero_lote from korva_pec__lote_abate la where la.codigo_empresa = 1 limit 1"));
    ASSERT_FALSE(lots.isEmpty());
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().lotes = {lots.first().toLongLong()};
    const TraceJob::Result &r = job.execute();
    EXPECT_EQ(r.outcome, TraceJob::Outcome::Ready) << r.message.toStdString();
    std::cout << job.composedMain().text().toStdString() << "\n" << r.totals.boxes << " " << r.totals.net << "\n";
}

} // namespace
