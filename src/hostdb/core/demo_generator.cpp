// Demo host database: a meat plant's shipments, deterministic from a seed, at a scale in boxes.

#include "db/atomic_file.h"
#include "db/error.h"
#include "db/sqlite_files.h"
#include "db/calendar.h"
#include "db/value.h"
#include "hostdb/core/demo_reference.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/packages.h"
#include "hostdb/core/schema.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>

#include <cerrno>
#include <sys/resource.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace hostdb {

namespace {

using demo::Rng;

// Tag argument for Insert: it selects the bind overload that writes SQL NULL into a column.
struct Null {};

// One prepared insert, bound positionally and run.
// An id column that may be NULL. Unlike an empty std::optional its value is always set, so binding
// it never reads an unset value.
struct NullableId {
    qint64 value = 0;
    bool null = true;
    static NullableId of(qint64 v) { return {v, false}; }
};

// The same for a real number (a date that may be NULL).
struct NullableReal {
    double value = 0;
    bool null = true;
    static NullableReal of(double v) { return {v, false}; }
};

// The statement is prepared once and run again for each row, so a long load pays for parsing only
// once. The call operator takes one argument per placeholder, in order: msg(m.code, m.message)
// fills ?1 and ?2. The argument's C++ type chooses the storage class, so double(x) and qint64(x)
// store different kinds of value.
class Insert {
public:
    Insert(sqlite3 *db, const char *sql) : db_(db)
    {
        // A failed prepare leaves st_ null, so throwing from the constructor, which skips the
        // destructor, leaks no statement.
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // SQLite refuses to close a connection that still has open statements, so an Insert must be
    // gone before its Handle is.
    ~Insert() { sqlite3_finalize(st_); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    template <class... A> void operator()(const A &...args)
    {
        // The fold uses the comma operator, which runs left to right, so ++i numbers the
        // parameters 1, 2, 3 in the order the arguments are written.
        int i = 0;
        (bind(++i, args), ...);
        if (sqlite3_step(st_) != SQLITE_DONE)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
        // A reset makes the statement ready for the next row but keeps the bound values. A call
        // with fewer arguments than placeholders would therefore repeat the previous row's values
        // in the columns left out.
        sqlite3_reset(st_);
    }

private:
    void bind(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); }
    // Without this overload a plain int would be ambiguous, since it converts equally well to
    // qint64 and to double.
    void bind(int i, int v) { sqlite3_bind_int64(st_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(st_, i, v); }
    void bind(int i, Null) { sqlite3_bind_null(st_, i); }
    // A null pointer becomes NULL. SQLITE_TRANSIENT makes SQLite copy the text, so callers may
    // reuse their buffer at once, as run() does with caixa.
    void bind(int i, const char *v) { v ? (void)sqlite3_bind_text(st_, i, v, -1, SQLITE_TRANSIENT) : (void)sqlite3_bind_null(st_, i); }
    // Only a null array becomes NULL; an empty array that is not null is stored as empty text.
    void bind(int i, const QByteArray &v) { v.isNull() ? (void)sqlite3_bind_null(st_, i) : (void)sqlite3_bind_text(st_, i, v.constData(), v.size(), SQLITE_TRANSIENT); }
    // An empty string is stored as NULL, which is also how Oracle treats it. productionItem()
    // relies on this for items without a code.
    void bind(int i, const QString &v) { bind(i, v.isEmpty() ? QByteArray() : v.toUtf8()); }
    void bind(int i, std::optional<double> v) { v ? bind(i, *v) : bind(i, Null{}); }
    void bind(int i, std::optional<qint64> v) { v ? bind(i, *v) : bind(i, Null{}); }
    void bind(int i, NullableId v) { v.null ? bind(i, Null{}) : bind(i, v.value); }
    void bind(int i, NullableReal v) { v.null ? bind(i, Null{}) : bind(i, v.value); }

    sqlite3 *db_;
    sqlite3_stmt *st_ = nullptr;
};

// The error messages: Portuguese in korva.mensagem_erro, the other languages beside them.
void storeErrorMessages(sqlite3 *db)
{
    Insert msg(db, "INSERT INTO korva__mensagem_erro VALUES (?1,?2)");
    Insert other(db, "INSERT INTO korva__mensagem_erro_idioma VALUES (?1,?2,?3)");
    for (const auto &m : demo::errorMessages()) {
        msg(m.code, m.message);
        if (m.spanish)
            other(m.code, 2, m.spanish);
        if (m.english)
            other(m.code, 3, m.english);
    }
}

// Fixed last day of the shipments. The dates count back from here and not from the clock, so the
// same options give the same dates whenever the build runs.
const QDate kLastDay(2026, 11, 30);

double days(const QDate &d) { return db::toDays(d); }
// The floor drops the time of day: day numbers carry it as a fraction, so 0.25 is 06:00.
QDate dateOf(double d) { return db::civilFromDays(std::floor(d))->date(); }   // demo days are positive
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// One plant with the traits run() uses to vary its data: exibe 1 lets a lot hold another product
// than the ordered one, and a missing sif turns into 9999 in production codes. teams must not be
// empty, because its size is used as a modulus. A plant with a single unit repeats it, since the
// box number picks entry 0 or 1.
struct Company {
    int code;
    const char *name;
    const char *cnpj;
    const char *city;
    const char *uf;
    std::optional<double> sif;
    const char *filtro;          // nullptr: no PARAMETROS row
    int exibe;
    std::vector<int> teams;
    const char *units[2];        // factory units (last three characters of a box number)
};

const std::vector<Company> &companies()
{
    // The order matters: companyIndexFor() returns positions in this list, and reference() pairs
    // each position with an entry of its four-element logo array. A fifth company needs a fifth
    // logo there.
    static const std::vector<Company> v = {
        {1, "Frigorífico Vale do Araguaia Ltda", "12.345.678/0001-90", "Barra do Garças", "MT", 1234.0, "R", 0,
         {7, 8}, {"001", "002"}},
        {2, "Carnes Serra Azul S/A", "23.456.789/0001-01", "Rio Verde", "GO", 2517.0, "E", 1, {1, 2, 3, 4, 5, 6},
         {"011", "012"}},
        {3, "Charqueada Três Fronteiras Ltda", "34.567.890/0001-12", "Uruguaiana", "RS", 388.0, nullptr, 0, {9},
         {"021", "021"}},
        {4, "Entreposto Sul Carnes Ltda", "45.678.901/0001-23", "Chapecó", "SC", std::nullopt, "R", 0, {9},
         {"031", "031"}},
    };
    return v;
}

// The manifest's company: most shipments leave the region-mode plant, a third the team-mode one.
int companyIndexFor(qint64 manifestOrdinal)
{
    // Of 20 manifests in a row, 11 go to the first company, 7 to the second and one each to the
    // third and fourth. Ordinal 38 gives k = 18 and so index 2, the company with code 3.
    const int k = static_cast<int>(manifestOrdinal % 20);
    return k <= 10 ? 0 : k <= 17 ? 1 : k == 18 ? 2 : 3;
}

// Fills the tables through one connection and one random stream. The order of the draws is part of
// the result: adding, removing or moving a draw on rng_ changes all the data drawn after it for
// the same seed. The id counters and the two maps are shared by the calls, so ids go on rising and
// a day's lot or table is created once.
class Generator {
public:
    Generator(sqlite3 *db, const DemoOptions &o) : db_(db), opt_(o), rng_(o.seed) {}

    DemoStats run();

private:
    void reference();
    void users();
    // traced is an output only: it is set on each call from the lot that was found or created.
    qint64 slaughterRecord(int company, double abateDay, bool &traced);
    qint64 productionItem(int company, double prodDay, std::optional<double> sif);
    void inconsistencies();
    void extraCustomers();

    sqlite3 *db_;
    DemoOptions opt_;
    Rng rng_;
    DemoStats stats_;
    int customers_ = 0, agents_ = 0, drivers_ = 0;
    std::map<std::pair<int, qint64>, std::pair<qint64, bool>> slaughterLots_;   // (company, day) -> first record, traced
    std::map<std::pair<int, qint64>, qint64> productionTables_;                 // (company, day) -> first item
    // A shipped box that came back, waiting for its next order.
    struct Returned {
        QByteArray caixa;
        qint64 product;
        double peso;
        std::optional<double> pieces, tara;
        double prodDay, etiqueta, validade;
        std::optional<double> abate;
        bool quartered;
    };
    // Holds one box at most. A box that comes back while another is still waiting takes its place.
    std::optional<Returned> returned_;
    qint64 nextLoteAbate_ = 1, nextRegistro_ = 1, nextTabela_ = 1, nextItemTabela_ = 1;
    static constexpr int kRecordsPerLot = 24;
    // Lies outside the codes 1 to 8 that run() draws for ordinary orders.
    static constexpr qint64 kRegiaoVendasDiretas = 9;
    static constexpr int kItemsPerTable = 3;
};

void Generator::reference()
{
    Insert prm(db_, "INSERT INTO korva_ven__parametros VALUES (?1,?2,?3)");
    // One logo per company: two drawn bitmaps, 18 bytes that begin like a bitmap but are none, and
    // a null array that leaves the column NULL. The length 18 must be given because the bytes
    // contain zeros, at which a plain string constructor would stop.
    const QByteArray logos[4] = {demo::bitmapLogo(200, 80, 0xFFFFFF, 0x1F4E9C), demo::bitmapLogo(200, 80, 0xFFF8E7, 0xB22222),
                                 QByteArray("BM\x10\x00\x00\x00not a bitmap", 18), QByteArray()};
    for (size_t i = 0; i < companies().size(); ++i) {
        const Company &c = companies()[i];
        sqlite3_stmt *st = nullptr;
        // Written without Insert because that class binds a QByteArray as text, while the logo has
        // to be a blob. The statement is prepared anew for each company, so parameters 6 and 7
        // start as NULL and stay so when there is no sif or logo.
        sqlite3_prepare_v2(db_, "INSERT INTO korva_fis__empresa VALUES (?1,?2,?3,?4,?5,?6,?7)", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, c.code);
        sqlite3_bind_text(st, 2, c.name, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, c.cnpj, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, c.city, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, c.uf, -1, SQLITE_STATIC);
        if (c.sif)
            sqlite3_bind_double(st, 6, *c.sif);
        if (!logos[i].isNull())
            sqlite3_bind_blob(st, 7, logos[i].constData(), logos[i].size(), SQLITE_TRANSIENT);
        // The result is kept so that the statement is finalized before the throw below.
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw db::DatabaseError(db::sqliteFailureText(db_));
        if (c.filtro)
            prm(c.code, c.filtro, c.exibe);
    }

    Insert lin(db_, "INSERT INTO korva_ven__linha VALUES (?1,?2,?3,?4)");
    for (const auto &l : demo::lines())
        lin(l.codigo, l.codigo, l.descricao, l.sigla);
    Insert prd(db_, "INSERT INTO korva_ven__produto VALUES (?1,?2,?3,?4,?5,?6)");
    // A product's id is its position plus one, not its codigo. run() computes the same pi + 1 for
    // its references, so the order of the list fixes the ids.
    for (size_t i = 0; i < demo::products().size(); ++i) {
        const auto &p = demo::products()[i];
        prd(qint64(i + 1), p.codigo, p.descricao, p.codigoLinha, double(p.tipoPeca), p.classificacao);
    }

    Insert reg(db_, "INSERT INTO korva_fin__regiao_venda VALUES (?1,?2)");
    for (size_t i = 0; i < demo::regions().size(); ++i)
        reg(qint64(i + 1), demo::regions()[i]);
    // Direct sales: a region no user is granted (only those who see every region see its orders).
    reg(kRegiaoVendasDiretas, "Vendas Diretas");

    static const char *teams[] = {"Varejo Goiás", "Varejo Distrito Federal", "Atacado Centro-Oeste", "Food Service",
                                  "Exportação", "Key Accounts", "Varejo Mato Grosso", "Atacado Nacional",
                                  "Mercado Sul"};
    Insert eq(db_, "INSERT INTO korva_ven__equipe_venda VALUES (?1,?2,?3)");
    // Teams 1 to 6 go to company 2, teams 7 and 8 to company 1 and team 9 to company 3.
    for (int t = 1; t <= 9; ++t)
        eq(t, teams[t - 1], t <= 6 ? 2 : t <= 8 ? 1 : 3);

    // One customer per 2000 boxes, from 40 to 800: 100000 boxes give 50. Their codes run from
    // 10001 without gaps, and run() draws customers from that range.
    customers_ = static_cast<int>(std::clamp<qint64>(opt_.boxes / 2000, 40, 800));
    Insert cli(db_, "INSERT INTO korva_fin__cliente VALUES (?1,?2,?3,?4)");
    for (int i = 1; i <= customers_; ++i) {
        const QString city = QString::fromUtf8(rng_.pick(demo::cities()));
        // The second chance only applies to the 30% left by the first, so the shares are 70% Ltda,
        // 15% S/A and 15% ME.
        const char *suffix = rng_.chance(0.7) ? "Ltda" : rng_.chance(0.5) ? "S/A" : "ME";
        // Each pick stands in a statement of its own. C++ does not fix the order in which function
        // arguments are evaluated, so picks inside the arg() call could come out differently from
        // one compiler to another.
        const char *kindName = rng_.pick(demo::customerNames());
        const char *kind = rng_.pick(demo::customerKinds());
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromUtf8(kind), QString::fromUtf8(kindName), QString::fromLatin1(suffix));
        cli(qint64(10000 + i), name, city.section(QLatin1Char('/'), 0, 0), city.section(QLatin1Char('/'), 1, 1));
    }
    // One agent per 25000 boxes, from 12 to 60, with codes from 301 that run() draws from.
    agents_ = static_cast<int>(std::clamp<qint64>(opt_.boxes / 25000, 12, 60));
    Insert rep(db_, "INSERT INTO korva_fin__representante VALUES (?1,?2)");
    for (int i = 1; i <= agents_; ++i) {
        const char *surname = rng_.pick(demo::surnames());
        const char *first = rng_.pick(demo::firstNames());
        rep(qint64(300 + i), QStringLiteral("%1 %2 Representações Comerciais Ltda")
                                 .arg(QString::fromUtf8(first), QString::fromUtf8(surname)));
    }

    // Drivers take the codes 501 to 540, clear of the employee codes from 1 that users() gives out
    // in the same table.
    drivers_ = 40;
    Insert fun(db_, "INSERT INTO korva_rh__funcionario VALUES (?1,?2,?3,?4)");
    for (int i = 1; i <= drivers_; ++i) {
        const char *surname2 = rng_.pick(demo::surnames());
        const char *surname1 = rng_.pick(demo::surnames());
        const char *first = rng_.pick(demo::firstNames());
        fun(qint64(500 + i),
            QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(first), QString::fromUtf8(surname1), QString::fromUtf8(surname2)),
            Null{}, 0);
    }

    Insert pra(db_, "INSERT INTO korva_pcp__prateleira VALUES (?1,?2,?3)");
    Insert ipr(db_, "INSERT INTO korva_pcp__item_prateleira VALUES (?1,?2,?3,?4)");
    for (int s = 1; s <= 20; ++s) {
        const char corredor[2] = {static_cast<char>('A' + (s - 1) / 4), 0};
        // Four shelves share a corridor letter, A to E: shelf 7 gives 6 / 4 = 1, so B, and number
        // 6 % 4 + 1 = 3. The closing zero is needed because the text is bound up to its
        // terminator.
        pra(s, corredor, double((s - 1) % 4 + 1));
        // Five rows of ten places per shelf, with ids 1 to 1000 over all 20 shelves, the range
        // run() draws from. Place k = 37 of shelf 7 gets id 6 * 50 + 38 = 338 and position 4, 8.
        for (int k = 0; k < 50; ++k)
            ipr(qint64((s - 1) * 50 + k + 1), s, double(k / 10 + 1), double(k % 10 + 1));
    }

    storeErrorMessages(db_);
}

// A long customer list for the lookups: customers beyond those the shipments use, drawn from a
// stream of their own so that the shipments stay the same for the same seed and scale.
void Generator::extraCustomers()
{
    // The option is the wanted total, not a number to add: with 50 customers already made, 5000
    // adds 4950. A total at or below the present count adds none.
    if (opt_.customers <= customers_)
        return;
    Rng rng(opt_.seed ^ 0xC057E4E5ULL);
    Insert cli(db_, "INSERT INTO korva_fin__cliente VALUES (?1,?2,?3,?4)");
    // The codes continue where reference() stopped, so they cannot collide with the customers
    // already stored.
    for (qint64 i = customers_ + 1; i <= opt_.customers; ++i) {
        const QString city = QString::fromUtf8(rng.pick(demo::cities()));
        const char *suffix = rng.chance(0.7) ? "Ltda" : rng.chance(0.5) ? "S/A" : "ME";
        const char *surname = rng.pick(demo::surnames());
        const char *kindName = rng.pick(demo::customerNames());
        const char *kind = rng.pick(demo::customerKinds());
        const QString name = QStringLiteral("%1 %2 %3 %4")
                                 .arg(QString::fromUtf8(kind), QString::fromUtf8(kindName), QString::fromUtf8(surname),
                                      QString::fromLatin1(suffix));
        cli(10000 + i, name, city.section(QLatin1Char('/'), 0, 0), city.section(QLatin1Char('/'), 1, 1));
    }
}

void Generator::users()
{
    struct User {
        const char *name;
        const char *nome;
        std::optional<double> visualizar;   // nullopt: no employee row
        std::vector<int> companies, regions, teams;
    };
    // Four users with different rights: DEMO has all four companies and no region rows but
    // visualizar 1, REGIONAL a few regions, SEMREGIAO neither regions nor teams, and CONSULTA no
    // employee row. The company, region and team numbers refer to the codes reference() stores.
    const std::vector<User> all = {
        {"DEMO", "Usuário de Demonstração", 1.0, {1, 2, 3, 4}, {}, {1, 2, 3, 4, 7, 8}},
        {"REGIONAL", "Supervisor Regional Sul/Sudeste", 0.0, {1, 2}, {1, 2, 3}, {5, 6}},
        {"SEMREGIAO", "Assistente sem Regiões", 0.0, {1}, {}, {}},
        {"CONSULTA", "Consulta Externa", std::nullopt, {1, 2}, {1}, {1}},
    };
    Insert usr(db_, "INSERT INTO korva__usuario VALUES (?1,?2)");
    Insert ue(db_, "INSERT INTO korva__usuario_empresa VALUES (?1,?2)");
    Insert ru(db_, "INSERT INTO korva_fin__regiao_usuario VALUES (?1,?2)");
    Insert eu(db_, "INSERT INTO korva_ven__equipe_venda_usuario VALUES (?1,?2)");
    Insert fun(db_, "INSERT INTO korva_rh__funcionario VALUES (?1,?2,?3,?4)");
    qint64 code = 1;
    for (const User &u : all) {
        usr(u.name, u.nome);
        if (u.visualizar)
            fun(code, u.nome, u.name, *u.visualizar);
        // The code moves on even for a user without an employee row, so a user's code depends only
        // on the position in the list.
        ++code;
        for (int c : u.companies)
            ue(u.name, c);
        for (int r : u.regions)
            ru(r, u.name);
        for (int t : u.teams)
            eu(t, u.name);
    }
}

// A slaughter record of the company's lot of that day (lots are created on first use).
qint64 Generator::slaughterRecord(int company, double abateDay, bool &traced)
{
    // The cast cuts off the time of day, so all calls for one company and day share a lot.
    const auto key = std::make_pair(company, static_cast<qint64>(abateDay));
    auto it = slaughterLots_.find(key);
    if (it == slaughterLots_.end()) {
        Insert la(db_, "INSERT INTO korva_pec__lote_abate VALUES (?1,?2,?3,?4,?5,?6)");
        Insert ra(db_, "INSERT INTO korva_pec__registro_abate VALUES (?1,?2,?3,?4)");
        const bool isTraced = rng_.chance(0.7);
        const QDate d = dateOf(abateDay);
        // The lot number is the day of the year followed by the company's digit: 29 November 2026
        // is day 333, so company 1 gets 3331. This keeps numbers distinct within a year as long as
        // company codes have one digit.
        la(nextLoteAbate_, company, double(d.dayOfYear() * 10 + company), abateDay, isTraced ? 1 : 0,
              rng_.pick(demo::farms()));
        const qint64 first = nextRegistro_;
        for (int k = 0; k < kRecordsPerLot; ++k)
            ra(nextRegistro_++, nextLoteAbate_, abateDay, double(k + 1));
        ++nextLoteAbate_;
        it = slaughterLots_.emplace(key, std::make_pair(first, isTraced)).first;
    }
    traced = it->second.second;
    // The lot's records were inserted with consecutive ids, so the first id plus 0 to 23 is one of
    // them. The draw is made on each call, whether the lot is new or not.
    return it->second.first + static_cast<qint64>(rng_.next() % kRecordsPerLot);
}

// An item of the company's production table of that day (tables are created on first use).
qint64 Generator::productionItem(int company, double prodDay, std::optional<double> sif)
{
    const auto key = std::make_pair(company, static_cast<qint64>(prodDay));
    auto it = productionTables_.find(key);
    if (it == productionTables_.end()) {
        Insert tab(db_, "INSERT INTO korva_pcp__tabela_pcp VALUES (?1,?2,?3,?4)");
        Insert itm(db_, "INSERT INTO korva_pcp__item_tabela_pcp VALUES (?1,?2,?3,?4)");
        const QDate d = dateOf(prodDay);
        tab(nextTabela_, company,
            QStringLiteral("OP %1 - Desossa %2").arg(nextTabela_).arg(d.toString(QStringLiteral("dd/MM/yyyy"))),
            prodDay);
        // The table's items get consecutive ids from here, so the map needs to keep only the first
        // one.
        const qint64 first = nextItemTabela_;
        for (int k = 0; k < kItemsPerTable; ++k) {
            // The last item of each table is not of a slaughter: no traceability code, no slaughter day.
            const bool ofSlaughter = k != kItemsPerTable - 1;
            // Sif 1234, production on 20 November 2026 and the first item give BR1234-201126-01. A
            // sif of 388 is padded to 0388, and a company without one gets 9999.
            const QString code = !ofSlaughter ? QString()
                                 : QStringLiteral("BR%1-%2-%3")
                                       .arg(static_cast<int>(sif.value_or(9999)), 4, 10, QLatin1Char('0'))
                                       .arg(d.toString(QStringLiteral("ddMMyy")))
                                       .arg(k + 1, 2, 10, QLatin1Char('0'));
            itm(nextItemTabela_++, nextTabela_, code, ofSlaughter ? std::optional<double>(prodDay - 1) : std::nullopt);
        }
        ++nextTabela_;
        it = productionTables_.emplace(key, first).first;
    }
    // One of the three items, drawn evenly, so about one call in three returns the item without a
    // code and slaughter day.
    return it->second + static_cast<qint64>(rng_.next() % kItemsPerTable);
}

// Fixed rows that draw nothing from the random stream, so changing them leaves the shipments as
// they are.
void Generator::inconsistencies()
{
    Insert inc(db_, "INSERT INTO korva_fis__inconsistencia_contabilizacao VALUES (?1,?2,?3,?4,?5,?6)");
    const double d = days(kLastDay);
    inc(1, d, 1001.0, "Nota Fiscal de Saída", "NF 100231/1", "Conta contábil não parametrizada para o CFOP 5101.");
    inc(1, d, 1002.0, "Nota Fiscal de Saída", "NF 100232/1",
        QStringLiteral("Lançamento sem contrapartida: o histórico padrão 315 (Venda de mercadorias - carnes "
                       "resfriadas) exige centro de custo, mas o centro de custo do produto 1003 (Contrafilé "
                       "Resfriado) está inativo desde o encerramento do exercício anterior; revise o cadastro do "
                       "produto, o plano de contas referencial e a regra de contabilização do tipo de operação "
                       "antes de reprocessar a integração contábil do período."));
    inc(2, d - 1, 2001.0, "Romaneio", "ROM 1012", "Período contábil fechado para a data do documento.");
}

DemoStats Generator::run()
{
    // Has to come before the shipments: it sets the customer, agent and driver counts that bound
    // the draws below, and stores the products, regions and shelves they refer to.
    reference();
    users();
    inconsistencies();

    const qint64 boxes = std::max<qint64>(opt_.boxes, 0);
    // Sizes the period to the load. 100000 boxes give a capacity of 1500 (2500 before the clamp).
    // Manifests are filled to 60 to 100%, so 80% is taken as the average: 1000000 / 12000 + 1 = 84
    // manifests. At two and a half a day they span 33 days, and the first day is 28 October 2026.
    const qint64 capacity = std::clamp<qint64>(boxes / 40, 5, 1500);
    const qint64 estManifests = std::max<qint64>(1, (boxes * 10) / (capacity * 8) + 1);
    const qint64 span = std::max<qint64>(30, estManifests * 2 / 5);
    const double firstDay = days(kLastDay) - double(span);

    Insert rom(db_, "INSERT INTO korva_ven__romaneio VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    Insert ped(db_, "INSERT INTO korva_ven__pedido VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
    Insert nfs(db_, "INSERT INTO korva_mat__nota_saida VALUES (?1,?2,?3,?4,?5)");
    Insert itp(db_, "INSERT INTO korva_ven__item_pedido VALUES (?1,?2,?3,?4)");
    Insert ipl(db_, "INSERT INTO korva_ven__item_pedido_lote VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    Insert le(db_, "INSERT INTO korva_pcp__lote_entrada VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)");
    Insert qua(db_, "INSERT INTO korva_pcp__quarteio VALUES (?1,?2,?3,?4)");

    const auto &prods = demo::products();
    // made is both the number of boxes written and the id of the latest one, so the rules below
    // that test boxId also depend on how many boxes came before.
    qint64 made = 0, manifest = 0, order = 0, item = 0, lote = 0, quarteio = 0, invoice = 0;
    char caixa[32];
    static const char *notes[] = {"Entregar no período da manhã.", "Cliente exige temperatura de 0 a 4 °C.",
                                  "Carga paletizada.", "Conferir lacre na entrega.", "Pagamento antecipado."};

    // One manifest per pass. Its load is at least one box, so made grows each time and the loop
    // ends; zero boxes give no shipments at all.
    while (made < boxes) {
        const qint64 ordinal = manifest++;
        const Company &c = companies()[companyIndexFor(ordinal)];
        const qint64 romId = 1001 + ordinal;
        // Spreads the manifests evenly over the span: with 84 over 33 days, ordinal 10 falls on
        // day 3. The estimate may be too low, so the minimum puts any manifests beyond it on the
        // last day.
        const double romDay = std::min(days(kLastDay), firstDay + std::floor(double(ordinal) * span / estManifests));
        const int region = rng_.range(1, int(demo::regions().size()));
        const bool export_ = region >= 7;
        char plate[16], seal[24], container[16];
        // Three letters, a digit, a letter and two digits; drawn last to first, as the seeds' data was.
        static const int plateMax[6] = {25, 25, 25, 9, 9, 99};
        int plateParts[6];
        for (int k = 5; k >= 0; --k)
            plateParts[k] = rng_.range(0, plateMax[k]);
        // The fifth character is a letter from A to J only, because its maximum is 9.
        std::snprintf(plate, sizeof plate, "%c%c%c%d%c%02d", 'A' + plateParts[0], 'A' + plateParts[1],
                      'A' + plateParts[2], plateParts[3], 'A' + plateParts[4], plateParts[5]);
        std::snprintf(seal, sizeof seal, "LAC-%06d", int(romId * 7 % 1000000));
        std::snprintf(container, sizeof container, "MSKU%07d", int(romId * 37 % 10000000));
        const bool noContainer = !(export_ || ordinal % 5 == 0);
        // Missing values follow from the ordinal instead of a draw, so they turn up even in a
        // small database: no driver at ordinal 3, no seal at 4 and no plate at 7. The driver's
        // draw is skipped with the driver.
        const bool noDriver = ordinal % 13 == 3;
        const NullableId driver = noDriver ? NullableId() : NullableId::of(501 + rng_.range(0, drivers_ - 1));
        const double leaves = romDay + rng_.range(6 * 60, 18 * 60) / 1440.0;
        rom(romId, c.code, leaves, ordinal % 17 == 7 ? nullptr : plate, ordinal % 11 == 4 ? nullptr : seal, region,
            driver, noContainer ? nullptr : container);

        // Never more than the boxes still to make, and never less than one.
        qint64 load = std::min<qint64>(boxes - made, std::max<qint64>(1, qint64(capacity * rng_.between(0.6, 1.0))));
        // No more orders than boxes, so that each order gets at least one.
        const int nOrders = int(std::min<qint64>(load, rng_.range(2, 6)));
        for (int o = 0; o < nOrders; ++o) {
            // Each order takes an equal share of what is left and the last takes the rest, so the
            // parts add up to the load: 10 boxes in 4 orders give 2, 2, 3 and 3. The items below
            // divide an order in the same way.
            const qint64 part = o == nOrders - 1 ? load : std::max<qint64>(1, load / (nOrders - o));
            load -= part;
            const qint64 pedId = 50001 + order++;
            // One order in 19 is sold but not on a manifest. Its manifest reference and its boxes'
            // movement times stay NULL, and it is invoiced less often. Its boxes still count
            // towards the load.
            const bool noManifest = pedId % 19 == 6;
            const int daysBefore = rng_.range(1, 10);
            const double emissao = romDay - daysBefore + rng_.range(8 * 60, 18 * 60) / 1440.0;
            const bool invoiced = noManifest ? rng_.chance(0.3) : rng_.chance(0.9);
            QByteArray obs;
            // Of ten kinds, four get a short note, two a long one with leading spaces, and four
            // leave obs null, which is stored as NULL.
            const int kind = rng_.range(0, 9);
            if (kind < 4)
                obs = QByteArray(notes[rng_.range(0, 4)]);
            else if (kind < 6)
                obs = QByteArray("   ") + QByteArray("Pedido com agendamento de descarga; motorista deve apresentar "
                                                    "nota fiscal e romaneio na portaria. Paletes PBR devem retornar "
                                                    "no mesmo veículo. Contato no recebimento: Sr. ")
                      + QString::fromUtf8(rng_.pick(demo::firstNames())).toUtf8() + ".";
            const int team = c.teams[rng_.next() % c.teams.size()];
            // One order in 53 is a direct sale, outside every user's regions.
            const int orderRegion = pedId % 53 == 11 ? int(kRegiaoVendasDiretas)
                                    : rng_.chance(0.85)  ? region
                                                         : rng_.range(1, 8);
            const qint64 agent = 301 + rng_.range(0, agents_ - 1);
            const qint64 customer = 10001 + rng_.range(0, customers_ - 1);
            ped(pedId, c.code, noManifest ? std::optional<qint64>() : romId, emissao,
                invoiced ? std::optional<double>(romDay) : std::nullopt, customer, agent, orderRegion, team, obs);
            if (invoiced) {
                const qint64 invoiceId = ++invoice;
                nfs(invoiceId, pedId, qint64(99999 + invoiceId), "1", romDay);   // numbers from 100000
            }

            qint64 rest = part;
            const int nItems = int(std::min<qint64>(rest, rng_.range(1, 6)));
            for (int it = 0; it < nItems; ++it) {
                const qint64 n = it == nItems - 1 ? rest : std::max<qint64>(1, rest / (nItems - it));
                rest -= n;
                const size_t pi = rng_.next() % prods.size();
                const auto &p = prods[pi];
                const qint64 itemId = ++item;
                itp(itemId, pedId, qint64(pi + 1), double(n));
                // A returned box leaves again with the next item that is on a manifest. It keeps
                // its box number, weight and dates but gets a new id, and it comes on top of the
                // item's n boxes while still counting in made.
                if (returned_ && !noManifest && made < boxes) {
                    const Returned r = *returned_;
                    returned_.reset();
                    const qint64 again = ++made;
                    // Moves out at 0.9 of the day, 21:36, rounded to a whole second.
                    ipl(again, itemId, r.product, r.caixa, r.peso, 1.0,
                        NullableReal::of(std::floor((romDay + 0.9) * 86400.0 + 0.5) / 86400.0), NullableId());
                    const qint64 leAgain = ++lote;
                    le(leAgain, NullableId::of(again), r.product, std::optional<qint64>(), "E", r.prodDay, std::optional<double>(),
                       r.etiqueta, r.validade, r.abate, std::optional<double>(), r.peso, std::optional<double>(), r.tara,
                       r.pieces);
                    // A quartered box is only ever built with a slaughter day, so r.abate is set
                    // here.
                    if (r.quartered) {
                        bool traced = false;
                        qua(++quarteio, leAgain, slaughterRecord(c.code, *r.abate, traced), r.product);
                    }
                }
                for (qint64 b = 0; b < n; ++b) {
                    const qint64 boxId = ++made;
                    // With the lot's product shown, some lots hold a product other than the ordered one.
                    size_t lotPi = pi;
                    // For companies whose exibe is not 1 the test stops before the draw. The order
                    // item and the shipped box keep the ordered product pi; only the entry lot and
                    // what hangs on it use lotPi, which may happen to be the same product.
                    if (c.exibe == 1 && rng_.chance(0.15))
                        lotPi = rng_.next() % prods.size();
                    const auto &lp = prods[lotPi];
                    // Products that keep for more than 100 days were made 5 to 60 days before
                    // shipping, the others 1 to 8.
                    const double prodDay = romDay - (lp.validadeDias > 100 ? rng_.range(5, 60) : rng_.range(1, 8));
                    const QDate pd = dateOf(prodDay);
                    const char *unit = c.units[boxId % 2];
                    // Production date, running number and unit. Box 123 made on 20 November 2026
                    // at company 1 becomes 2611200000123002, or 261120000000123002 when tipoPeca
                    // is 4. The remainder keeps the shorter form at seven digits once ids pass
                    // 9999999. The ordered product decides the form, not the lot's.
                    if (p.tipoPeca == 4)
                        std::snprintf(caixa, sizeof caixa, "%02d%02d%02d%09lld%s", pd.year() % 100, pd.month(),
                                      pd.day(), static_cast<long long>(boxId), unit);
                    else
                        std::snprintf(caixa, sizeof caixa, "%02d%02d%02d%07lld%s", pd.year() % 100, pd.month(),
                                      pd.day(), static_cast<long long>(boxId % 10000000), unit);
                    // Products with a standard weight use it exactly; the others get a drawn
                    // weight with three decimals.
                    const double peso = lp.pesoPadrao > 0 ? lp.pesoPadrao : round3(rng_.between(lp.pesoMin, lp.pesoMax));
                    // Sold but not shipped: no manifest and no movement out.
                    const double mov = romDay + rng_.range(5 * 3600, 22 * 3600) / 86400.0;
                    const NullableReal moved =
                        noManifest ? NullableReal() : NullableReal::of(std::floor(mov * 86400.0 + 0.5) / 86400.0);
                    const NullableId shelf = rng_.chance(0.4) ? NullableId::of(rng_.range(1, 1000)) : NullableId();
                    ipl(boxId, itemId, qint64(pi + 1), caixa, peso, 1.0, moved, shelf);

                    // Skips the rest of the pass too: box 77, 227 and so on get no quartering, no
                    // twin and no return, and use none of the draws below.
                    if (boxId % 150 == 77)
                        continue;   // a box without an entry lot
                    const qint64 leId = ++lote;
                    const bool fromStock = rng_.chance(0.08);
                    const bool quartered = std::string_view(lp.classificacao) == "CCO";
                    std::optional<double> abate;
                    // Quartered boxes always get a slaughter day, the one before production, which
                    // the quartering rows below depend on. Of the others 30% get one, two days
                    // before.
                    if (quartered || rng_.chance(0.3))
                        abate = prodDay - (quartered ? 1 : 2);
                    const std::optional<double> ownSif =
                        rng_.chance(0.2) ? std::optional<double>(double(rng_.range(100, 9999))) : std::nullopt;
                    std::optional<qint64> tabItem;
                    if (!quartered && rng_.chance(0.6))
                        tabItem = productionItem(c.code, prodDay, c.sif);
                    const int impressa = rng_.range(0, 19);
                    // Of 20 values, 0 to 2 leave the printed date NULL, 3 puts it a day after
                    // production, and the rest match the production day.
                    const std::optional<double> dataImpressa =
                        impressa < 3 ? std::nullopt : std::optional<double>(prodDay + (impressa == 3 ? 1 : 0));
                    // A time between 06:00 and 21:36 on the production day, cut to a whole second.
                    const double etiqueta = prodDay + std::floor(rng_.between(0.25, 0.9) * 86400.0) / 86400.0;
                    const std::optional<double> leQtd =
                        rng_.chance(0.05) ? std::nullopt : std::optional<double>(double(rng_.range(1, 12)));
                    const std::optional<double> tara =
                        rng_.chance(0.05) ? std::nullopt : std::optional<double>(round3(rng_.between(0.6, 1.4)));
                    // Lots from stock are marked E and weigh up to 10% more or less than the
                    // shipped box; produced ones are marked P and weigh the same. The call holds a
                    // single random draw, so the order in which its arguments are evaluated does
                    // not matter.
                    le(leId, boxId, qint64(lotPi + 1), tabItem, fromStock ? "E" : "P", prodDay, dataImpressa, etiqueta,
                       prodDay + lp.validadeDias, abate, ownSif,
                       fromStock ? round3(peso * rng_.between(0.9, 1.1)) : peso,
                       lp.pesoPadrao > 0 ? std::optional<double>(lp.pesoPadrao) : std::nullopt, tara, leQtd);
                    if (quartered) {
                        bool traced = false;
                        const qint64 rec = slaughterRecord(c.code, *abate, traced);
                        qua(++quarteio, leId, rec, qint64(lotPi + 1));
                        // Pieces of two or three carcasses in one box: of the same lot, or of the
                        // day before's lot too.
                        const qint64 k = boxId % 41;
                        // The row above is the first record. A remainder of 5 adds one of the same
                        // day, 29 one of the day before, and 18 both, which makes three.
                        if (k == 5 || k == 18)
                            qua(++quarteio, leId, slaughterRecord(c.code, *abate, traced), qint64(lotPi + 1));
                        if (k == 18 || k == 29)
                            qua(++quarteio, leId, slaughterRecord(c.code, *abate - 1, traced), qint64(lotPi + 1));
                    }
                    // Now and then a twin box of the same production stays in stock, not sold.
                    if (boxId % 211 == 100) {
                        const qint64 stockId = ++lote;
                        // The twin has no shipped box, so its reference is NULL. It shares the
                        // other's dates and product but has its own lot id.
                        le(stockId, NullableId(), qint64(lotPi + 1), tabItem, "P", prodDay, dataImpressa, etiqueta,
                           prodDay + lp.validadeDias, abate, ownSif, peso,
                           lp.pesoPadrao > 0 ? std::optional<double>(lp.pesoPadrao) : std::nullopt, tara, leQtd);
                        if (quartered) {
                            bool traced = false;
                            qua(++quarteio, stockId, slaughterRecord(c.code, *abate, traced), qint64(lotPi + 1));
                        }
                    }
                    // Now and then a shipped box comes back and leaves again on a later order.
                    if (!noManifest && boxId % 997 == 500)
                        returned_ = Returned{QByteArray(caixa), qint64(lotPi + 1), peso, leQtd, tara, prodDay, etiqueta,
                                             prodDay + lp.validadeDias, abate, quartered};
                }
            }
        }
    }
    // Reports the rows really written, reshipped boxes included. The seconds are filled in by
    // createDatabase().
    stats_.boxes = made;
    stats_.orders = order;
    stats_.manifests = manifest;
    extraCustomers();
    return stats_;
}

// Stores only a hash of the password. With none given, 29 random characters are used and not
// reported anywhere. They come from the system's generator and not the demo stream, so they leave
// the demo data alone but differ between builds with the same seed.
void storeRole(sqlite3 *db, const QString &password)
{
    QString pw = password;
    if (pw.isEmpty()) {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int i = 0; i < 29; ++i)
            pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    }
    Insert role(db, "INSERT INTO korva__role_senha VALUES (?1,?2)");
    role("KORVA_USER", hashRolePassword(pw));
}

// Closes the connection at the end of its scope. The callers declare it inside their try block, so
// it is closed before the handlers delete the build files and before finish() moves the file into
// place.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { if (db) sqlite3_close(db); }
};

// Checks the target and returns the name to build under. The target itself is not touched until
// finish() replaces it, so a failed build leaves an existing database as it was.
QString prepareTarget(const QString &path, bool overwrite)
{
    if (path.isEmpty())
        throw db::DatabaseError(QStringLiteral("No database file name given"));
    if (QFileInfo::exists(path) && !overwrite)
        throw db::DatabaseError(QStringLiteral("File already exists: %1").arg(path));
    // A device, a folder or a write-protected file is never replaced.
    const QString why = db::AtomicFile::checkTarget(path);
    if (!why.isEmpty())
        throw db::DatabaseError(QStringLiteral("Cannot write %1: %2").arg(path, why));
    // Links are resolved first, so the build file lies beside the real file and not beside the
    // link.
    const QString tmp = db::resolveLinks(path) + QStringLiteral(".building");
    // A build file left by an earlier run would otherwise be opened and added to, since
    // openForBuild() accepts an existing file.
    QFile::remove(tmp);
    // Registered before SQLite creates them. Each name is unregistered again in finish() or
    // removeBuildFiles(), so the three lists of suffixes must match.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        db::registerTempFile(tmp + QLatin1String(suffix));
    return tmp;
}

// Whether the build file has grown to the process's file-size limit (ulimit -f).
bool reachedFileSizeLimit(const QString &tmp)
{
    struct rlimit lim;
    // A write that would cross the limit fails before the file reaches it, so a size within 64 KiB
    // of the limit counts as reached. This has to be asked while the build file still exists.
    return ::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY
           && QFileInfo(tmp).size() + 65536 >= qint64(lim.rlim_cur);
}

// The build file and whatever SQLite left beside it, gone after a failed build.
void removeBuildFiles(const QString &tmp)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        QFile::remove(tmp + QLatin1String(suffix));
        db::unregisterTempFile(tmp + QLatin1String(suffix));
    }
}

// The finished file keeps a write-ahead log, so that readers never block writers.
void useWriteAheadLog(sqlite3 *db)
{
    // Undoes the exclusive locking from openForBuild(), under which other connections could not
    // use the file. The journal mode is recorded in the database, so later connections find it
    // set.
    exec(db, "PRAGMA locking_mode=NORMAL; PRAGMA journal_mode=WAL;");
}

void finish(const QString &tmp, const QString &path)
{
    // Asked again because the target may have changed during a long build. The throw sits inside
    // the try so that this failure removes the build files too.
    const QString why = db::AtomicFile::checkTarget(path);
    try {
        if (!why.isEmpty())
            throw db::DatabaseError(QStringLiteral("Could not write %1: %2").arg(path, why));
        db::replaceDatabaseFile(tmp, path);
    } catch (...) {
        removeBuildFiles(tmp);
        throw;
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        db::unregisterTempFile(tmp + QLatin1String(suffix));
}

void openForBuild(Handle &h, const QString &tmp)
{
    // SQLite usually hands back a connection even when opening fails. It is kept in h, so the
    // error text can be read from it and it is still closed.
    if (sqlite3_open_v2(tmp.toUtf8().constData(), &h.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        throw db::DatabaseError(QStringLiteral("Could not create %1: %2")
                                    .arg(tmp, db::sqliteFailureText(h.db)));
    // The page size only takes effect before the first table is written. Without a journal or
    // syncing there is no rollback and a crash can ruin the file, which is acceptable here because
    // a failed build is thrown away whole. The negative cache size is in KiB, so this is 256 MiB.
    exec(h.db, "PRAGMA page_size=8192; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
               " PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;");
}

} // namespace

DemoStats createDatabase(const QString &path, const DemoOptions &options)
{
    QElapsedTimer timer;
    timer.start();
    // Both limits are checked before prepareTarget(), so bad options neither remove nor register a
    // file.
    if (options.boxes < 0 || options.boxes > kMaxDemoBoxes)
        throw db::DatabaseError(QStringLiteral("The number of boxes must be between 0 and %L1").arg(kMaxDemoBoxes));
    if (options.customers < 0 || options.customers > kMaxDemoCustomers)
        throw db::DatabaseError(
            QStringLiteral("The number of customers must be between 0 and %L1").arg(kMaxDemoCustomers));
    const QString tmp = prepareTarget(path, options.overwrite);
    DemoStats stats;
    try {
        Handle h;
        openForBuild(h, tmp);
        createSchema(h.db);
        // One transaction for all the rows; a commit for each insert would slow the load badly.
        exec(h.db, "BEGIN");
        storeRole(h.db, options.rolePassword);
        Generator g(h.db, options);
        stats = g.run();
        exec(h.db, "COMMIT");
        // Built after the load, since sorting the finished rows once is cheaper than updating each
        // index at every insert. ANALYZE below needs the indexes in place, and the DELETE needs
        // the rows ANALYZE writes.
        createIndexes(h.db);
        // A long customer list is searched and sorted by name in the lookups.
        if (options.customers > 0)
            exec(h.db, "CREATE INDEX ix_cliente_razao_social ON korva_fin__cliente(razao_social)");
        exec(h.db, "PRAGMA analysis_limit=1000; ANALYZE;");
        // Tables without a secondary index are only reached through their key. Their tiny row counts
        // in sqlite_stat1 tempt the planner to scan them as an outer loop (a scan of the 8 product
        // lines repeated the synthetic report's whole join eight times); without a row SQLite
        // assumes a large table and looks them up by key.
        exec(h.db, "DELETE FROM sqlite_stat1 WHERE idx IS NULL");
        useWriteAheadLog(h.db);
    } catch (const db::DatabaseError &e) {
        // A write the file-size limit stopped reads "disk I/O error" wherever SQLite met it.
        const bool atLimit = reachedFileSizeLimit(tmp);
        removeBuildFiles(tmp);
        // The reason is added only when the message does not hold it yet, so it is not shown
        // twice.
        if (atLimit && !e.message().contains(db::writeFailureReason(EFBIG)))
            throw db::DatabaseError(QStringLiteral("%1 (%2)").arg(e.message(), db::writeFailureReason(EFBIG)));
        throw;
    } catch (...) {
        removeBuildFiles(tmp);
        throw;
    }
    finish(tmp, path);
    // Covers the whole call, with the indexes and the final replacement.
    stats.seconds = timer.elapsed() / 1000.0;
    return stats;
}

// The schema, role and error messages without any demo rows. An existing file at the path is
// replaced without asking, unlike in createDatabase(), where the caller chooses.
void createEmptyDatabase(const QString &path, const QString &rolePassword)
{
    const QString tmp = prepareTarget(path, true);
    try {
        Handle h;
        openForBuild(h, tmp);
        createSchema(h.db);
        exec(h.db, "BEGIN");
        storeRole(h.db, rolePassword);
        storeErrorMessages(h.db);
        exec(h.db, "COMMIT");
        createIndexes(h.db);
        useWriteAheadLog(h.db);
    } catch (...) {
        removeBuildFiles(tmp);
        throw;
    }
    finish(tmp, path);
}

} // namespace hostdb
