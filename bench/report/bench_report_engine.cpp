// Report engine benchmark: a layout shaped like the analytic shipping layout over generated rows.
// Without arguments it runs each measurement in a child process (so peak memory figures are
// independent) and prints "NAME VALUE UNIT" lines:
//   report_first_page_ms_<n>      time from begin to the first page's display list (median of 5)
//   report_first_pdf_page_ms_<n>  time from the start until the first PDF page is written
//   report_pdf_pages_per_s_<n>    pages per second generating and writing the whole PDF (own writer),
//                                 by the wall clock
//   report_pdf_pages_per_cpu_s_<n>  the same per second of this process's CPU time (steadier on a
//                                 shared machine)
//   report_peak_rss_mb_<n>        peak resident memory (VmHWM) of that run
//   report_peak_ratio_1m_100k     peak at 1,000,000 rows over peak at 100,000
//   report_pdf_pages_per_s_{own,qt}_20k  the two PDF writers on the same 20,000 rows, median of three runs (embedded subset
//                                 fonts; one product in five and one customer in four non-Latin-1)
//   report_pdf_own_over_qt_20k    how many times faster our writer is (wall clock; _cpu_: CPU time)
//   report_pdf_bytes_per_page_<n> size of the PDF over its pages
//   report_screen_*_<n>          the screen page source run to the end, a page revisited, its peak
// Options: --rows N --backend own|qt|screen (one measurement, in this process), --sizes a,b,...
#include "../support/bench_util.h"
#include "report/engine.h"
#include "report/output.h"
#include "report/pipeline.h"
#include "report/screen.h"

#include "db/value.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace report;

namespace {

// Fills one element and hands it to the band, returning a reference to the stored element so that
// callers can finish what the parameters do not cover, such as a numbered name, a display format
// or a reset group. The text argument has two meanings: a caption for a Label, the name of a data
// field for other kinds. Height follows the font, so size 7 gives 3.15 and size 9 gives 4.05.
Element &add(Band &b, ElementKind kind, const char *name, double left, double top, double width, double size,
             Align align = Align::Left, const QString &text = {}, bool bold = false, bool italic = false)
{
    Element e;
    e.kind = kind;
    e.name = QString::fromLatin1(name);
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = size * 0.45;
    e.font.size = size;
    e.font.bold = bold;
    e.font.italic = italic;
    e.align = align;
    if (kind == ElementKind::Label)
        e.caption = text;
    else
        e.field = text;
    return b.add(std::move(e));
}

Element &line(Band &b, const char *name, double left, double top, double width)
{
    Element e;
    e.kind = ElementKind::Line;
    e.name = QString::fromLatin1(name);
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = 0.3;
    return b.add(std::move(e));
}

// Two sections split by the semicolon: the first formats positive weights, the second puts the
// minus sign before negative ones. Both keep three decimals, so detail rows and totals agree in
// precision.
const QString kWeight = QStringLiteral("#,0.000;-#,0.000");

// Puts the same four totals on a footer or summary band. The prefix must differ from band to band
// because the element names are built from it: "c1_" yields c1_0 to c1_3. The reset string has to
// be the name of one of the layout's groups; the summary passes an empty one because its totals
// belong to no group.
void sums(Band &b, const char *prefix, double top, const QString &reset, bool bold)
{
    const struct { const char *field; double left, width; bool weight; } cols[] = {
        {"PESO", 61.4, 14.8, true}, {"PESO_BRUTO", 76.7, 14.0, true}, {"QTDE_LOTE", 90.0, 7.9, false}, {"QUANTIDADE", 99.2, 9.5, false}};
    int i = 0;
    for (const auto &c : cols) {
        Element &e = add(b, ElementKind::Calc, prefix, c.left, top, c.width, 7, Align::Right, QString::fromLatin1(c.field), bold);
        e.name += QString::number(i++);
        e.resetGroup = reset;
        if (c.weight)
            e.displayFormat = kWeight;
    }
}

// Builds the whole layout in code and gives ownership to the caller. Field names used here have to
// match entries of kFields, and the groups have to follow the nesting of the rows that cell()
// makes; a change to one of the three usually needs a change to the others.
std::unique_ptr<Report> analyticLayout()
{
    auto r = std::make_unique<Report>();
    r->name = QStringLiteral("ppAnalitico");
    r->pipelineName = QStringLiteral("ppBDEPipeline1");

    // The band is stored in the report first and then filled through a reference, so the report
    // owns it from the start.
    auto &h = *(r->pageHeader = std::make_unique<Band>());
    h.name = QStringLiteral("ppHeaderBand1");
    h.kind = BandKind::PageHeader;
    h.height = 52.4;
    {
        Element img;
        img.kind = ElementKind::Image;
        img.name = QStringLiteral("ppImage1");
        img.left = 0.3;
        img.width = 36.5;
        img.height = 13.2;
        img.image = QImage(120, 44, QImage::Format_RGB32);
        img.image.fill(QColor(30, 60, 120));
        h.add(std::move(img));
    }
    add(h, ElementKind::Label, "ppLabel2", 106.1, 0, 90, 14, Align::Right, QStringLiteral("Conferência de Expedição - Analítico"), true);
    line(h, "ppLine1", 0, 14.8, 197.3);
    const char *caps[] = {"Empresa:", "Equipe:", "Romaneio:", "Pedido:", "Agente:", "Cliente:", "Produto:", "O.P.:",
                          "Linha:", "Nº Caixa:", "Produção:", "Data Etiqueta:", "Movimento:", "Faturamento:", "Unid. Fabril:"};
    // Entries 0 to 7 form the left column and 8 to 14 the right one, each starting again at 16.4
    // and stepping by 3.5. Entry 7 lands at 40.9 and entry 8 is back at 16.4. A new caption needs
    // the loop limit raised as well.
    for (int i = 0; i < 15; ++i) {
        const bool right = i >= 8;
        const double top = 16.4 + 3.5 * (right ? i - 8 : i);
        add(h, ElementKind::Label, "cap", right ? 105 : 0, top, right ? 18 : 16, 7, Align::Right, QString::fromUtf8(caps[i]), false, true)
            .name += QString::number(i);
        add(h, ElementKind::Label, "val", right ? 124.1 : 16.9, top, right ? 70 : 88, 7, Align::Left,
            i == 0 ? QStringLiteral("(1) FRIGORÍFICO SÃO JOÃO LTDA") : QStringLiteral("<Todas>"), false, true)
            .name += QString::number(i);
    }
    {
        // The grey box spans 182.7 to 197.3 and the label added after it spans 183.4 to 196.6, so
        // the text lies inside the box. Keep the box first in the band, ahead of the text it
        // surrounds.
        Element box;
        box.kind = ElementKind::Shape;
        box.name = QStringLiteral("ppShape1");
        box.left = 182.7;
        box.top = 46.3;
        box.width = 14.6;
        box.height = 5.0;
        box.color = QColor(Qt::lightGray);
        h.add(std::move(box));
    }
    add(h, ElementKind::Label, "ppLabel25", 183.4, 46.8, 13.2, 9, Align::Right, QStringLiteral("VEN087"), true);

    // Groups are kept behind unique_ptr, so the returned reference stays valid when a later
    // push_back makes the vector grow. The order of the calls is the order of the groups in the
    // report.
    auto group = [&](const char *name, const char *field) -> Group & {
        auto g = std::make_unique<Group>();
        g->name = QString::fromLatin1(name);
        g->field = QString::fromLatin1(field);
        r->groups.push_back(std::move(g));
        return *r->groups.back();
    };
    // Creates the band directly in the slot it is given (a group's header or footer, the detail,
    // the page footer or the summary) and replaces whatever the slot held.
    auto band = [](std::unique_ptr<Band> &b, const char *name, BandKind k, double height) -> Band & {
        b = std::make_unique<Band>();
        b->name = QString::fromLatin1(name);
        b->kind = k;
        b->height = height;
        return *b;
    };

    // Groups are added from the outermost to the innermost. In the generated rows their fields
    // change every 600, 150, 30 and 10 rows, and each length divides the one before it, so an
    // outer break is also a break of the inner groups: at row 600 the order, line, product and
    // date all change together.
    Group &g1 = group("ppGroup1", "NUMERO_PEDIDO");
    Band &gh1 = band(g1.header, "ppGroupHeaderBand1", BandKind::GroupHeader, 31.0);
    gh1.stretch = true;
    line(gh1, "ppLine4", 0, 0, 197.4);
    const struct { const char *cap; double cl, cw, top; const char *field; double fl, fw; Align fa; } rows[] = {
        {"Romaneio:", 3.2, 16.4, 2.9, "NUMERO_ROMANEIO", 20.6, 20.4, Align::Left},
        {"Pedido:", 45.5, 11.6, 2.9, "NUMERO_PEDIDO", 58.2, 29.4, Align::Left},
        {"Data do Pedido:", 91.3, 24.3, 2.9, "DATA_PEDIDO", 116.7, 26.8, Align::Left},
        {"Data Faturamento:", 150.8, 28.6, 3.1, "DATA_FATURAMENTO", 179.4, 16.3, Align::Right},
        {"Cliente:", 7.9, 11.6, 7.1, "CODIGO_CLIENTE", 20.6, 16.4, Align::Right},
        {"-", 37.3, 1.1, 7.1, "RAZAO_CLIENTE", 38.6, 105.1, Align::Left},
        {"Nota Fiscal:", 162.1, 17.2, 7.2, "NOTA_SAIDA", 179.4, 16.3, Align::Right},
        {"Agente:", 7.9, 11.6, 11.4, "CODIGO_AGENTE", 20.6, 16.4, Align::Right},
        {"-", 37.3, 1.1, 11.4, "Descrição_Agente", 38.6, 158.5, Align::Left},
        {"Motorista:", 4.2, 15.4, 15.6, "CODIGO_MOTORISTA", 20.6, 16.4, Align::Right},
        {"-", 37.3, 1.1, 15.6, "MOTORISTA", 38.6, 158.5, Align::Left},
        {"Placa:", 10.2, 9.4, 19.8, "PLACA", 20.6, 42.3, Align::Left},
        {"Container:", 64.8, 15.9, 19.8, "NUMERO_CONTAINER", 81.8, 72.2, Align::Left},
    };
    int n = 0;
    // Caption and field of a row share one number, which is why only the second call increments n:
    // the first row gives gl0 and gf0. The field name goes through fromUtf8 because
    // "Descrição_Agente" is not plain ASCII and would no longer match kFields if it were read as
    // Latin-1.
    for (const auto &row : rows) {
        add(gh1, ElementKind::Label, "gl", row.cl, row.top, row.cw, 9, Align::Right, QString::fromUtf8(row.cap), true).name += QString::number(n);
        add(gh1, ElementKind::DBText, "gf", row.fl, row.top, row.fw, 9, row.fa, QString::fromUtf8(row.field), true).name += QString::number(n++);
    }
    add(gh1, ElementKind::Label, "ppLabel24", 0.3, 24.1, 19.3, 9, Align::Right, QStringLiteral("Observação:"), true);
    Element &memo = add(gh1, ElementKind::Memo, "ppDBMemo1", 20.6, 24.1, 175.9, 9, Align::Left, QStringLiteral("OBSERVACAO"));
    // The memo and its band are both marked as stretching. The note it shows is present in one
    // order out of three, so the run covers headers with and without memo text.
    memo.stretch = true;
    Band &gf1 = band(g1.footer, "ppGroupFooterBand1", BandKind::GroupFooter, 5.8);
    line(gf1, "ppLine8", 60.1, 0.8, 52.1);
    add(gf1, ElementKind::Label, "ppLabel10", 40.7, 2.1, 19.1, 7, Align::Left, QStringLiteral("Total do Pedido:"), true);
    sums(gf1, "c1_", 2.1, QStringLiteral("ppGroup1"), false);

    Group &g2 = group("ppGroup2", "DESCRICAO_LINHA");
    Band &gh2 = band(g2.header, "ppGroupHeaderBand2", BandKind::GroupHeader, 13.2);
    line(gh2, "ppLine16", 0.3, 0, 196.6);
    add(gh2, ElementKind::Label, "ppLabel8", 12.7, 2.1, 8.7, 9, Align::Left, QStringLiteral("Linha:"), false, true);
    add(gh2, ElementKind::DBText, "ppDBText5", 22.2, 2.1, 8.5, 9, Align::Right, QStringLiteral("CODIGO_LINHA"), true, true);
    add(gh2, ElementKind::DBText, "ppDBText6", 33.6, 2.1, 123.3, 9, Align::Left, QStringLiteral("DESCRICAO_LINHA"), true, true);
    line(gh2, "ppLine3", 0, 8.5, 197.6);
    const char *heads[] = {"Prod.", "Descrição", "Rastreabilidade - Abate", "Peso", "Peso Bruto", "Qtde.", "Nº Peças",
                           "No. Etiqueta", "O.P.", "Produção Origem", "Embalagem", "Movimentação"};
    // Left edges and widths are parallel to heads and share its index, twelve entries in each.
    // Adding or removing a column means editing the three arrays and the loop limit together.
    const double hl[] = {1.1, 10.3, 39.7, 71.7, 80.7, 95.5, 102.1, 115.4, 133.3, 141.6, 162.5, 179.9};
    const double hw[] = {5.8, 27.8, 28.3, 5.0, 14.0, 5.8, 10.1, 15.9, 4.8, 19.1, 13.2, 16.1};
    for (int i = 0; i < 12; ++i)
        add(gh2, ElementKind::Label, "hd", hl[i], 9.3, hw[i], 7, Align::Right, QString::fromUtf8(heads[i])).name += QString::number(i);
    line(gh2, "ppLine7", 0, 12.7, 197.4);
    Band &gf2 = band(g2.footer, "ppGroupFooterBand2", BandKind::GroupFooter, 8.2);
    line(gf2, "ppLine6", 60.1, 1.1, 52.1);
    add(gf2, ElementKind::Label, "ppLabel9", 42.6, 2.4, 17.2, 7, Align::Left, QStringLiteral("Total da Linha:"), true);
    sums(gf2, "c2_", 2.4, QStringLiteral("ppGroup2"), false);

    // This group has neither header nor footer. It only adds a product level between the line and
    // the production date, so its returned reference is not kept.
    group("ppGroup7", "COD_PRODUTO");
    Group &g5 = group("ppGroup5", "PRODUCAO");
    Band &gf5 = band(g5.footer, "ppGroupFooterBand5", BandKind::GroupFooter, 7.1);
    line(gf5, "ppLine21", 60.1, 1.1, 52.1);
    add(gf5, ElementKind::Label, "ppLabel97", 30.4, 2.1, 29.4, 7, Align::Right, QStringLiteral("Total da Data Produção"), true);
    sums(gf5, "c5_", 2.1, QStringLiteral("ppGroup5"), false);

    Band &d = band(r->detail, "ppDetailBand1", BandKind::Detail, 3.4);
    const struct { const char *field; double left, width; Align a; bool weight; } det[] = {
        {"COD_PRODUTO", 0.0, 6.9, Align::Left, false}, {"DESC_PRODUTO", 7.4, 32.5, Align::Left, false},
        {"RASTREABILIDADE", 40.2, 27.3, Align::Right, false}, {"PESO", 67.7, 12.2, Align::Right, true},
        {"PESO_BRUTO", 80.7, 14.0, Align::Right, true}, {"QTDE_LOTE", 95.3, 7.1, Align::Center, false},
        {"QUANTIDADE", 102.7, 6.4, Align::Center, false}, {"CAIXA", 109.0, 23.0, Align::Right, false},
        {"ID_TABELA_PCP", 131.8, 14.3, Align::Right, false}, {"PRODUCAO_ORIGEM", 146.6, 13.2, Align::Right, false},
        {"PRODUCAO", 160.3, 13.5, Align::Center, false}, {"MOVIMENTACAO", 174.4, 23.0, Align::Right, false}};
    for (const auto &c : det) {
        Element &e = add(d, ElementKind::DBText, "d", c.left, 0.3, c.width, 7, c.a, QString::fromLatin1(c.field));
        // The field name completes the element name, for example dPESO. This works as long as a
        // field appears only once in det.
        e.name += e.field;
        if (c.weight)
            e.displayFormat = kWeight;
    }

    Band &f = band(r->pageFooter, "ppFooterBand1", BandKind::PageFooter, 9.5);
    line(f, "ppLine12", 0, 4.8, 197.4);
    add(f, ElementKind::Label, "ppLabel21", 0, 5.8, 26.4, 8, Align::Left, QStringLiteral("QUORVELA Software"));
    add(f, ElementKind::Label, "ppNomeUsuario", 66.7, 5.6, 64.6, 8, Align::Left, QStringLiteral("Usuário: KORVA"));
    Element &when = add(f, ElementKind::SystemVar, "ppSystemVariable3", 154.8, 5.8, 22.0, 8);
    when.systemVar = SystemVarKind::PrintDateTime;
    when.displayFormat = QStringLiteral("DD/MM/YYYY HH:NN");
    add(f, ElementKind::SystemVar, "ppSystemVariable4", 183.1, 5.8, 10.8, 8).systemVar = SystemVarKind::PageNoDesc;

    Band &s = band(r->summary, "ppSummaryBand1", BandKind::Summary, 13.8);
    s.stretch = true;
    line(s, "ppLine9", 0, 1.6, 197.4);
    add(s, ElementKind::Label, "ppLabel19", 1.1, 2.1, 10.3, 7, Align::Left, QStringLiteral("TOTAL"), true);
    sums(s, "cs_", 2.1, QString(), true);
    line(s, "ppLine13", 0, 5.3, 197.4);
    return r;
}

// The position in this list is the field number that cell() switches on: NUMERO_PEDIDO is 0 and
// OBSERVACAO is 27. Inserting a name in the middle shifts the later ones, so the case labels must
// move with it.
const QStringList kFields = {
    QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("DESCRICAO_LINHA"), QStringLiteral("CODIGO_LINHA"), QStringLiteral("COD_PRODUTO"),
    QStringLiteral("PRODUCAO"), QStringLiteral("DESC_PRODUTO"), QStringLiteral("RASTREABILIDADE"), QStringLiteral("PESO"),
    QStringLiteral("PESO_BRUTO"), QStringLiteral("QTDE_LOTE"), QStringLiteral("QUANTIDADE"), QStringLiteral("CAIXA"),
    QStringLiteral("ID_TABELA_PCP"), QStringLiteral("PRODUCAO_ORIGEM"), QStringLiteral("MOVIMENTACAO"),
    QStringLiteral("NUMERO_ROMANEIO"), QStringLiteral("DATA_PEDIDO"), QStringLiteral("DATA_FATURAMENTO"),
    QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("RAZAO_CLIENTE"), QStringLiteral("NOTA_SAIDA"), QStringLiteral("CODIGO_AGENTE"),
    QStringLiteral("Descrição_Agente"), QStringLiteral("CODIGO_MOTORISTA"), QStringLiteral("MOTORISTA"), QStringLiteral("PLACA"),
    QStringLiteral("NUMERO_CONTAINER"), QStringLiteral("OBSERVACAO")};

// Boxes of a plant's month: an order every 600 boxes, a product line every 150, a product every 30,
// a label date every 10.
db::Value cell(qint64 row, int field)
{
    const qint64 order = row / 600, line = row / 150, product = row / 30, date = row / 10;
    // Dates are day counts from 30 December 1899, with the time of day as the fraction. 1 March
    // 2024 is 45352. The static keeps this from being worked out again for every cell.
    static const double day0 = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 1));
    switch (field) {
    case 0: return db::Value::integer(500000 + order);
    // The name wraps after 40 lines, that is after 6,000 rows, but neighbouring lines still
    // differ, and that is what a group break needs. The code in case 2 uses the same remainder, so
    // name and code stay in step.
    case 1: return db::Value::text(QStringLiteral("LINHA ") + QString::number(line % 40) + QStringLiteral(" - CORTES RESFRIADOS"));
    case 2: return db::Value::integer(line % 40);
    case 3: return db::Value::integer(1000 + product % 700);
    // The day runs from 01 to 28, padded to two digits, so date 27 gives 28 and date 28 starts
    // again at 01. Stopping at 28 also keeps the February dates of case 13 valid.
    case 4: return db::Value::text(QStringLiteral("%1/03/2024").arg(1 + date % 28, 2, 10, QLatin1Char('0')));
    // A share of non-Latin-1 text (embedded fallback glyphs and their ToUnicode entries): one
    // product in five and one customer in four.
    case 5: return db::Value::text(product % 5 ? QStringLiteral("CONTRA FILÉ MATURADO ") + QString::number(product % 700)
                                               : QStringLiteral("ŁOPATKA ΚΡΈΑΣ Ğ≥40€ Nº ") + QString::number(product % 700));
    case 6: return db::Value::text(QStringLiteral("BR") + QString::number(row % 97) + QLatin1Char('-') + QString::number(date % 1000));
    // Dividing by 100.0 rather than 100 keeps the hundredths: weights run from 18.00 to 27.99, and
    // row 1234 weighs 20.34. The gross weight in case 8 uses the same remainder and is therefore
    // 0.6 higher on each row.
    case 7: return db::Value::floating(18.0 + (row % 1000) / 100.0);
    case 8: return db::Value::floating(18.6 + (row % 1000) / 100.0);
    case 9: return db::Value::integer(1);
    case 10: return db::Value::integer(1 + row % 4);
    case 11: return db::Value::text(QString::number(7000000000LL + row));
    case 12: return db::Value::integer(90000 + date % 5000);
    case 13: return db::Value::text(QStringLiteral("%1/02/2024").arg(1 + date % 28, 2, 10, QLatin1Char('0')));
    // The second term is the hour as a fraction of a day; with an integer 24 it would be zero. Row
    // 1234 gives day0 + 4 + 10/24, which is 5 March at 10:00.
    case 14: return db::Value::dateTime(day0 + (row % 30) + (row % 24) / 24.0);
    // Three consecutive orders share one value: orders 0, 1 and 2 give 80000 and order 3 gives
    // 80001.
    case 15: return db::Value::integer(80000 + order / 3);
    case 16: return db::Value::dateTime(day0 + order % 30);
    case 17: return db::Value::dateTime(day0 + order % 30 + 1);
    case 18: return db::Value::integer(3000 + order % 900);
    case 19: return db::Value::text(order % 4 ? QStringLiteral("SUPERMERCADOS ÁGUA BRANCA S/A %1").arg(order % 900)
                                              : QStringLiteral("МЯСОКОМБИНАТ «ŁÓDŹ» Ş.A. %1").arg(order % 900));
    case 20: return db::Value::integer(120000 + order);
    case 21: return db::Value::integer(40 + order % 30);
    case 22: return db::Value::text(QStringLiteral("REPRESENTAÇÕES SUL %1").arg(order % 30));
    case 23: return db::Value::integer(700 + order % 50);
    case 24: return db::Value::text(QStringLiteral("JOSÉ DA SILVA %1").arg(order % 50));
    case 25: return db::Value::text(QStringLiteral("ABC-%1").arg(1000 + order % 9000));
    case 26: return db::Value::text(QStringLiteral("MSCU%1").arg(4000000 + order));
    // Orders 0, 3, 6 and so on carry the note; the others return a default-constructed value.
    case 27: return order % 3 ? db::Value() : db::Value::text(QStringLiteral("Entregar na doca 3; conferir lacre Ø 40 e temperatura."));
    }
    return {};
}

// Adds up the CPU time of all threads of this process. Time spent waiting or taken by other
// processes is not counted, so only the difference between two readings means anything.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Takes the measurements for one backend and prints them. "own" times the first pages and then
// goes on to the PDF part, "screen" returns before it, and "qt" goes straight to it. The tag ends
// each printed name, and the parent process looks the lines up by those names.
int runOne(qint64 rows, const QString &backend, const QString &tag)
{
    auto rep = analyticLayout();
    // The report receives the address of this local object, so page generation has to be over
    // before the function returns. One report and one pipeline serve every measurement made here.
    GeneratedPipeline pipe(kFields, rows, cell);
    rep->setPipeline(&pipe);

    if (backend == QLatin1String("own")) {
        // Time to the first page's display list (what the screen shows first).
        std::vector<double> firsts;
        for (int i = 0; i < 5; ++i) {
            // The clock starts before the generator is constructed, so its set-up counts towards
            // the first page. The check for an empty page comes after the reading and stays out of
            // the time.
            QElapsedTimer t;
            t.start();
            Generator g(*rep);
            g.begin();
            const Page p = g.nextPage();
            firsts.push_back(t.nsecsElapsed() / 1e6);
            if (p.items.empty())
                return 1;
        }
        // Sorting puts the median at index 2 of the five, so one slow pass, such as a cold first
        // one, does not decide the figure.
        std::sort(firsts.begin(), firsts.end());
        std::printf("report_first_page_ms_%s %.2f ms\n", qPrintable(tag), firsts[2]);
        QElapsedTimer t;
        t.start();
        ScreenPageSource screen(*rep);
        screen.start();
        std::printf("report_first_screen_page_ms_%s %.2f ms\n", qPrintable(tag), t.nsecsElapsed() / 1e6);
        // This is an additional pass over the whole report, so it is left out above 100,000 rows.
        // The pages are counted and dropped at once.
        if (rows <= 100000) {
            // Display lists alone, without a device.
            const double c0 = cpuSeconds();
            Generator g(*rep);
            g.begin();
            int pages = 0;
            while (!g.done()) {
                g.nextPage();
                ++pages;
            }
            // The lower bound keeps the division defined when a tiny run finishes before the CPU
            // clock has moved.
            std::printf("report_display_list_pages_per_cpu_s_%s %.0f pages/s\n", qPrintable(tag),
                        pages / std::max(1e-9, cpuSeconds() - c0));
        }
    }
    if (backend == QLatin1String("screen")) {
        // The preview's page source run to the last page and back to the first.
        const double c0 = cpuSeconds();
        ScreenPageSource screen(*rep);
        screen.start();
        // Every page must be generated before the revisit is timed; otherwise the middle page
        // would be computed from an incomplete page count. Two pages are fetched, hence the
        // division by 2 in the printed time.
        screen.generateAll();
        QElapsedTimer back;
        back.start();
        screen.page(1);
        screen.page(screen.pageCount() / 2);
        std::printf("report_screen_pages_per_cpu_s_%s %.0f pages/s\n", qPrintable(tag),
                    screen.pageCount() / std::max(1e-9, cpuSeconds() - c0));
        std::printf("report_screen_revisit_ms_%s %.2f ms\n", qPrintable(tag), back.nsecsElapsed() / 1e6 / 2);
        std::printf("report_screen_peak_rss_mb_%s %.1f MB\n", qPrintable(tag), bench::peakMemoryKb() / 1024.0);
        return 0;
    }
    // The folder and the PDF in it are deleted when this object goes out of scope, so it has to
    // live until the file size has been read below.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    const double cpu0 = cpuSeconds();
    // Any backend name other than "qt" selects the own writer here.
    const OutputStats st = writePdf(*rep, path, backend == QLatin1String("qt") ? PdfBackend::Qt : PdfBackend::Own);
    // Only the Qt writer marks its figures, as in report_pdf_pages_per_s_qt_20k. The comparison in
    // main() searches for exactly these names.
    const QString b = backend == QLatin1String("qt") ? QStringLiteral("qt_") : QString();
    std::printf("report_pdf_pages_%s%s %d pages\n", qPrintable(b), qPrintable(tag), st.pages);
    std::printf("report_first_pdf_page_ms_%s%s %.2f ms\n", qPrintable(b), qPrintable(tag), st.firstPageMs);
    std::printf("report_pdf_pages_per_s_%s%s %.0f pages/s\n", qPrintable(b), qPrintable(tag), st.pages / (st.totalMs / 1000.0));
    std::printf("report_pdf_pages_per_cpu_s_%s%s %.0f pages/s\n", qPrintable(b), qPrintable(tag),
                st.pages / std::max(1e-9, cpuSeconds() - cpu0));
    std::printf("report_pdf_bytes_per_page_%s%s %.0f bytes\n", qPrintable(b), qPrintable(tag),
                double(QFile(path).size()) / std::max(1, st.pages));
    // The figure is a high-water mark for the whole process, so it covers what ran earlier in this
    // function too.
    std::printf("report_peak_rss_mb_%s%s %.1f MB\n", qPrintable(b), qPrintable(tag), bench::peakMemoryKb() / 1024.0);
    return 0;
}

// Millions are tested first, or 1,000,000 would become 1000k. Further examples: 20,000 gives 20k,
// 1,500,000 gives 1500k and 1,234 stays 1234. Parent and child both use this function, which keeps
// the names printed and the names searched for the same.
QString tagOf(qint64 rows)
{
    if (rows % 1000000 == 0)
        return QStringLiteral("%1m").arg(rows / 1000000);
    if (rows % 1000 == 0)
        return QStringLiteral("%1k").arg(rows / 1000);
    return QString::number(rows);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable while the application object is constructed, so it has to be set
    // before that. A value chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();   // no start-up warning where XDG_RUNTIME_DIR is unset
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (const auto rc = bench::checkOptions(
            args, {"--rows", "--backend", "--sizes"}, {},
            "usage: bench_report_engine [--sizes N,N,...]\n"
            "       bench_report_engine --rows N [--backend own|qt|screen]   one measurement, in this process\n"))
        return *rc;
    // indexOf returns -1 for a missing option and index 0 is the program name, so a real option is
    // found above 0. This branch is the child's side: it measures once and returns without
    // starting further processes.
    const int rowsAt = args.indexOf(QStringLiteral("--rows"));
    if (rowsAt > 0) {
        const int bAt = args.indexOf(QStringLiteral("--backend"));
        const QString backend = bAt > 0 ? args.value(bAt + 1) : QStringLiteral("own");
        // Text that is not a number is read as 0 rows.
        const qint64 rows = args.value(rowsAt + 1).toLongLong();
        try {
            return runOne(rows, backend, tagOf(rows));
        } catch (const ReportError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
    }
    QList<qint64> sizes = {100000, 1000000};
    const int sAt = args.indexOf(QStringLiteral("--sizes"));
    if (sAt > 0) {
        sizes.clear();
        for (const QString &s : args.value(sAt + 1).split(QLatin1Char(',')))
            sizes << s.toLongLong();
    }
    // Starts this same program with --rows, which sends the child into the single measurement
    // branch. Its errors go straight to our stderr while its output is collected. The -1 lifts
    // QProcess's default limit of 30 seconds, which a large run could exceed. A child that fails
    // to start yields empty output.
    auto run = [&](qint64 rows, const QString &backend) -> QByteArray {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(app.applicationFilePath(), {QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--backend"), backend});
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    };
    // Flushing shows each result as soon as it is known, even when stdout is a pipe or a file. The
    // text is handed back so that the caller can still search it.
    auto print = [](const QByteArray &out) {
        std::fputs(out.constData(), stdout);
        std::fflush(stdout);
        return out;
    };
    auto child = [&](qint64 rows, const QString &backend) { return print(run(rows, backend)); };
    // Finds the first line that starts with the prefix and reads its second word:
    // "report_peak_rss_mb_100k 48.2 MB" gives 48.2. A missing line or an unreadable number gives
    // 0, which the callers treat as no result.
    auto figure = [](const QByteArray &out, const QByteArray &prefix) {
        for (const QByteArray &l : out.split('\n'))
            if (l.startsWith(prefix))
                return l.split(' ').value(1).toDouble();
        return 0.0;
    };
    // The run whose pages per second is the median of three: one run is at the mercy of whatever
    // else the machine does meanwhile.
    auto medianChild = [&](qint64 rows, const QString &backend, const QByteArray &rateLine) {
        std::vector<QByteArray> outs;
        for (int i = 0; i < 3; ++i)
            outs.push_back(run(rows, backend));
        // Whole outputs are sorted, not just the rates, so the lines printed for a backend come
        // from one and the same run.
        std::sort(outs.begin(), outs.end(), [&](const QByteArray &a, const QByteArray &b) {
            return figure(a, rateLine) < figure(b, rateLine);
        });
        return print(outs[1]);
    };
    // The two PDF writers on the same rows.
    const QByteArray own = medianChild(20000, QStringLiteral("own"), "report_pdf_pages_per_s_20k");
    const QByteArray qt = medianChild(20000, QStringLiteral("qt"), "report_pdf_pages_per_s_qt_20k");
    const double ownRate = figure(own, "report_pdf_pages_per_s_20k"), qtRate = figure(qt, "report_pdf_pages_per_s_qt_20k");
    const double ownCpu = figure(own, "report_pdf_pages_per_cpu_s_20k"), qtCpu = figure(qt, "report_pdf_pages_per_cpu_s_qt_20k");
    // A zero rate means that the Qt run gave no figure; the comparison is then left out instead of
    // dividing by zero.
    if (qtRate > 0 && qtCpu > 0) {
        std::printf("report_pdf_own_over_qt_20k %.1f x\n", ownRate / qtRate);
        std::printf("report_pdf_own_over_qt_cpu_20k %.1f x\n", ownCpu / qtCpu);
        // Both conditions must hold. With 1,600 pages/s against 180 the answer is yes, since 8
        // times 180 is 1,440; against 210 it is no, since 1,680 would be needed.
        std::printf("report_pdf_within_target_20k %s (at least 1500 pages/s and 8 times QPdfWriter)\n",
                    ownRate >= 1500 && ownRate >= 8 * qtRate ? "yes" : "no");
    }
    // Both stay 0 unless their size is among those measured and its child reported a peak, so a
    // custom --sizes list may leave out the ratio.
    double peak100k = 0, peak1m = 0;
    for (qint64 rows : sizes) {
        const QByteArray out = child(rows, QStringLiteral("own"));
        const double peak = figure(out, "report_peak_rss_mb_" + tagOf(rows).toLatin1());
        if (rows == 100000)
            peak100k = peak;
        if (rows == 1000000)
            peak1m = peak;
    }
    if (peak100k > 0 && peak1m > 0)
        std::printf("report_peak_ratio_1m_100k %.2f x\n", peak1m / peak100k);
    // The screen runs get children of their own, so their peak memory is not mixed with that of
    // the PDF runs.
    for (qint64 rows : sizes)
        child(rows, QStringLiteral("screen"));
    return 0;
}
