/*
 * Fills a SQLite host database with a few orders, boxes and lots, and runs composed report queries
 * on it, returning rows as text that tests can compare. The data goes in through a raw connection,
 * with dates written as placeholders relative to D. Queries go through db::Query instead, on a
 * database object kept per user and file, and each cell passes through render. A caller builds the
 * file first, takes a state from reportState, ticks filters on it, composes the query and hands
 * that to runQuery.
 */
#include "report_queries_fixture.h"

#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/core/hostdb.h"
#include "../../support/raw_sql.h"
#include "reports/shipping/run.h"

namespace hostdb::test {

namespace {

// Fixed notation keeps exponents out of the SQL text: d(-5) gives 45995.000000, which is
// 04/12/2025.
QString d(double offset) { return QString::number(D + offset, 'f', 6); }

} // namespace

void buildReportFixture(const QString &path)
{
    hostdb::createEmptyDatabase(path, QStringLiteral("FIXTUREROLE"));
    RawDb db(path);
    // The three leading blanks and a length above 100 characters are deliberate: the analytic test
    // expects the note trimmed and cut to 100. It must contain no single quote, because it is
    // pasted into a SQL literal.
    const QString longNote = QStringLiteral("   Entrega agendada para o periodo da manha; conferir lacre, temperatura e "
                                            "paletes PBR; contato no recebimento: Sr. Joao, ramal 2231, portaria 3.");
    // Placeholders stand for day numbers, and SQLite adds the fractions: %D0+0.25 is D at 06:00.
    // Some rows are irregular on purpose. Box 5 has no entry lot, order 1003 has no manifest, and
    // order 2001 asks for product 1 while its lot entered as product 3. Changing any row shifts
    // expected values in several tests.
    QString sql = QStringLiteral(R"(
INSERT INTO korva_fis__empresa(codigo_empresa, razao_social, sif) VALUES (1,'Frigo Um',1234),(2,'Frigo Dois',567);
INSERT INTO korva_ven__parametros VALUES (1,'R',0),(2,'E',1);
INSERT INTO korva__usuario VALUES ('VE','Ve'),('V0','Vzero'),('VZ','Vz'),('NE','Ne');
INSERT INTO korva__usuario_empresa VALUES ('VE',1),('VE',2),('V0',1),('VZ',1),('NE',1);
INSERT INTO korva_rh__funcionario VALUES (1,'Ve','VE',1),(2,'V Zero','V0',0),(3,'V Z','VZ',0),(900,'Motorista Zé',NULL,0);
INSERT INTO korva_fin__regiao_venda VALUES (1,'Sul'),(2,'Norte');
INSERT INTO korva_fin__regiao_usuario VALUES (1,'V0');
INSERT INTO korva_ven__equipe_venda VALUES (10,'Equipe A',2),(20,'Equipe B',2);
INSERT INTO korva_ven__equipe_venda_usuario VALUES (10,'VE');
INSERT INTO korva_ven__linha VALUES (1,3,'Traseiro','TRA'),(2,7,'Dianteiro','DIA'),(3,12,'Miúdos','MIU');
INSERT INTO korva_ven__produto VALUES (1,101,'Picanha',1,1,'COR'),(2,202,'Quarto Traseiro',1,4,'CCO'),
    (3,303,'Acém',2,2,'COR'),(4,404,'Fígado',3,0,'MIU');
INSERT INTO korva_fin__cliente(codigo_cliente, razao_social) VALUES (1,'Cliente A'),(2,'Cliente B');
INSERT INTO korva_fin__representante VALUES (1,'Rep Um'),(2,'Rep Dois');
INSERT INTO korva_ven__romaneio VALUES (100,1,%D0,'ABC1D23','L1',1,900,NULL),(200,1,%D1,'XYZ9K88','L2',2,NULL,'MSKU1'),
    (300,2,%D0,'GOI1A11','L3',1,900,NULL);
INSERT INTO korva_ven__pedido VALUES (1001,1,100,%Dm5,%D0,1,1,1,10,'%NOTE'),(1002,1,200,%Dm4,NULL,2,2,2,10,NULL),
    (1003,1,NULL,%Dm3,NULL,1,1,1,10,'Sem romaneio'),(2001,2,300,%Dm2,%D0,2,1,1,10,NULL),(2002,2,300,%Dm2,%D0,1,2,1,20,NULL);
INSERT INTO korva_mat__nota_saida VALUES (1,1001,5001,'1',%D0),(2,2001,5002,'1',%D0);
INSERT INTO korva_ven__item_pedido VALUES (11,1001,1,2),(12,1001,2,2),(13,1002,3,2),(14,1003,4,1),(21,2001,1,1),(22,2002,3,1);
INSERT INTO korva_pcp__prateleira VALUES (1,'A',2);
INSERT INTO korva_pcp__item_prateleira VALUES (1,1,3,4);
INSERT INTO korva_pcp__tabela_pcp VALUES (50,1,'OP 50',%Dm3);
INSERT INTO korva_pcp__item_tabela_pcp VALUES (501,50,'TAB-CODE-1',%Dm4),(502,50,NULL,%Dm4);
INSERT INTO korva_ven__item_pedido_lote VALUES
    (1,11,1,'2512060000001001',20.5,1,%D0+0.25,1),
    (2,11,1,'2512060000002002',19.5,1,%D0+0.5,NULL),
    (3,12,2,'251205000000003001',95,1,%D0+0.25,NULL),
    (4,12,2,'251205000000004001',90.25,1,%D0+0.25,NULL),
    (5,13,3,'2512060000005001',28,1,%D1+0.25,NULL),
    (6,13,3,'2512060000006001',28,1,%D1+0.5,NULL),
    (7,14,4,'2512060000007001',20,1,%Dm2+0.5,NULL),
    (8,21,1,'2512070000008011',22,1,%D0+0.25,NULL),
    (9,22,3,'2512070000009011',24,1,%D0+0.25,NULL);
INSERT INTO korva_pcp__lote_entrada VALUES
    (1,1,1,501,'P',%Dm3,NULL,%Dm3+0.5,%D0+40,NULL,NULL,20.5,NULL,1.0,5),
    (2,2,1,502,'P',%Dm3,%Dm2,%Dm3+0.6,%D0+41,%Dm5,NULL,19.5,20.0,NULL,NULL),
    (3,3,2,NULL,'P',%Dm3,%Dm3,%Dm3+0.4,%D0+15,NULL,NULL,95,NULL,1.5,1),
    (4,4,2,NULL,'P',%Dm3,%Dm3,%Dm3+0.4,%D0+16,%Dm6,77,90.25,NULL,1.5,1),
    (6,6,3,NULL,'E',%Dm1,%Dm1,%Dm1+0.3,%D0+30,NULL,NULL,30.0,NULL,0.5,4),
    (7,7,4,NULL,'P',%Dm4,NULL,%Dm4+0.3,%D0+300,NULL,NULL,20,20,NULL,10),
    (8,8,3,NULL,'E',%Dm2,NULL,%Dm2+0.3,%D0+50,NULL,NULL,25.0,NULL,1.0,6),
    (9,9,3,NULL,'P',%Dm2,NULL,%Dm2+0.3,%D0+50,NULL,NULL,24,NULL,1.0,6);
INSERT INTO korva_pec__lote_abate VALUES (1,1,501,%Dm4,1,'Fazenda A'),(2,1,502,%Dm7,0,'Fazenda B');
INSERT INTO korva_pec__registro_abate VALUES (1,1,%Dm4,1),(2,2,%Dm7,1);
INSERT INTO korva_pcp__quarteio VALUES (1,3,1,2),(2,4,2,2);
)");
    // Turns %Dm1 to %Dm7 into D-1 to D-7. The offsets have one digit, so no placeholder is the
    // beginning of another and the order of replacement does not matter.
    for (int k = 7; k >= 1; --k)
        sql.replace(QStringLiteral("%Dm%1").arg(k), d(-k));
    sql.replace(QStringLiteral("%D0"), d(0));
    sql.replace(QStringLiteral("%D1"), d(1));
    // The note goes in last, so the date replacements never search its text.
    sql.replace(QStringLiteral("%NOTE"), longNote);
    db.exec(sql);
}

shipping::FilterState reportState(const QString &base, qint64 empresa)
{
    shipping::FilterState s;
    s.company.code = empresa;
    // This row is cleared explicitly; the other filter rows keep the defaults of FilterState.
    s.romaneio.ticked = false;
    // The name alone decides the state: "sintetico_equipe_rast.sql" gives Sintetico, "E" and
    // traceability on. A name with none of these parts falls back to Analitico, "R" and off,
    // without an error.
    s.layout = base.startsWith(QLatin1String("sintetico")) ? shipping::Layout::Sintetico : shipping::Layout::Analitico;
    s.filtroDigitacaoPedido = base.contains(QLatin1String("equipe")) ? QStringLiteral("E") : QStringLiteral("R");
    s.codRastreabilidade = base.contains(QLatin1String("_rast"));
    return s;
}

QString render(const db::Value &v, bool isDate)
{
    using T = db::Value::Type;
    switch (v.type()) {
    case T::Null: return QStringLiteral("<null>");
    case T::DateTime: return db::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v.toDouble());
    case T::Integer:
    case T::Float:
        // A date may arrive as a plain number, so the column's type decides: 46000.25 is shown as
        // 09/12/2025 06:00:00 in a date column and as 46000.25 elsewhere.
        if (isDate)
            return db::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v.toDouble());
        // Fifteen significant digits hide binary rounding noise and drop trailing zeros, so 20.0
        // becomes "20". Longer numbers would lose digits here; 16-digit box codes compare
        // correctly only because they arrive as text.
        return QString::number(v.toDouble(), 'g', 15);
    default: return v.toText();
    }
}

std::vector<Row> runQuery(const QString &dbPath, const QString &user, const shipping::ComposedQuery &query,
                          std::vector<QString> *dateColumns)
{
    hostdb::install();
    // The user is part of the alias because the login belongs to the connection: two users on the
    // same file must not share one.
    const QString alias = QStringLiteral("FIXTURE_") + user + QLatin1Char('_') + QString::number(qHash(dbPath));
    db::Database *database = db::Session::defaultSession().findDatabase(alias);
    if (!database) {
        database = new db::Database(alias);   // lives for the test program
        database->setDriverName(QStringLiteral("SQLITE"));
        // Parameters are set only when the object is created. Later calls with the same user and
        // path reuse it as it is.
        database->setParams({QStringLiteral("SERVER NAME=") + dbPath, QStringLiteral("USER NAME=") + user});
    }
    db::Query q(alias);
    // Binding has to come before open(), which runs the query with the parameters set here.
    shipping::bindComposed(q, query);
    q.open();
    std::vector<Row> rows;
    for (; !q.eof(); q.next()) {
        Row r;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const db::Field &f = q.field(i);
            const bool isDate = f.dataType() == db::FieldType::Date || f.dataType() == db::FieldType::DateTime;
            // Names are upper-cased so that tests can look them up in one form. Two columns with
            // the same name would collapse into one entry, so the size of a row counts distinct
            // names.
            r[f.fieldName().toUpper()] = render(f.value(), isDate);
        }
        rows.push_back(std::move(r));
    }
    // The list is read from the fields and not from the rows, so it is filled even when the query
    // returns nothing.
    if (dateColumns) {
        dateColumns->clear();
        for (int i = 0; i < q.fieldCount(); ++i)
            if (q.field(i).dataType() == db::FieldType::DateTime || q.field(i).dataType() == db::FieldType::Date)
                dateColumns->push_back(q.field(i).fieldName().toUpper());
    }
    return rows;
}

} // namespace hostdb::test
