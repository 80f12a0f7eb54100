#pragma once
// Banded report model: a report with its page, bands, groups and elements. Every property is a
// plain public member; writes made before (or while) a report generates take effect the next
// time the engine reads them. Positions and sizes are millimetres; the *In() helpers take inches.

#include "common/error.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db { class Value; }

namespace report {

class Pipeline;
class Report;
struct Band;
struct Group;

constexpr double kMmPerInch = 25.4;

// Errors the engine raises; the message is meant for the user.
class ReportError : public korva::Error {
public:
    explicit ReportError(const QString &msg) : korva::Error(msg) {}
};

enum class Align { Left, Right, Center };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 8.0;   // points
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec &o) const = default;
};

enum class ElementKind {
    Label,       // fixed caption
    DBText,      // one field of the current row, one line
    Memo,        // word-wrapped text (field or caption); grows when `stretch`
    Calc,        // running sum of a field, reset by `resetGroup` (empty: whole report)
    Line,        // horizontal line at the top of its box (vertical when width is 0)
    Shape,       // filled rectangle, no border
    Image,       // image stretched to its box
    SystemVar,   // print date-time or page number
    Region,      // container of child elements; hides/stretches and moves what lies below
    SubReport    // a report of its own pipeline printed from this position downwards
};

enum class SystemVarKind {
    PrintDateTime,   // date and time the generation started, in `displayFormat`
    PageNo,          // "7"
    PageNoDesc       // "Página 7"; "Pág. 7" or "7" in a box too narrow for it
};

struct SubReportDef;

struct Element {
    QString name;
    ElementKind kind = ElementKind::Label;
    double left = 0, top = 0, width = 0, height = 0;   // mm; region children relative to the region
    FontSpec font;
    Align align = Align::Left;
    QString displayFormat;     // "#,0.000;-#,0.000", "0.000", "DD/MM/YYYY HH:NN"
    bool visible = true;
    bool stretch = false;      // memo, region: grow to fit their content
    bool wordWrap = true;      // memo
    QString caption;           // label; memo text when `field` is empty
    QString field;             // DBText, Memo, Calc
    std::map<QString, QString> valueTexts;   // DBText: a value's text shown as another (a code's word in the user's language)
    QString resetGroup;        // Calc: group whose footer ends the sum; empty = whole report
    QColor color = Qt::black;  // text and line colour; fill colour of a shape
    double lineWidth = 0.75;   // points
    QImage image;              // Image
    SystemVarKind systemVar = SystemVarKind::PageNoDesc;
    std::vector<std::unique_ptr<Element>> children;   // Region
    std::unique_ptr<SubReportDef> subReport;          // SubReport

    Element();
    ~Element();
    Element(Element &&) noexcept;
    Element &operator=(Element &&) noexcept;

    void setLeftIn(double in) { left = in * kMmPerInch; }
    void setTopIn(double in) { top = in * kMmPerInch; }
    void setWidthIn(double in) { width = in * kMmPerInch; }
    void setHeightIn(double in) { height = in * kMmPerInch; }
    // Decodes an image; an undecodable or empty buffer leaves the image empty and returns false.
    bool loadImage(const QByteArray &data);
    Element *child(const QString &name);
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, Summary };

struct Band {
    QString name;
    BandKind kind = BandKind::Detail;
    double height = 0;        // mm
    bool stretch = false;     // grows to hold stretched elements
    bool visible = true;
    bool newPage = false;     // starts on a page of its own (below the page header)
    QString beforePrint;      // handler name, bound with Report::bindHandler
    std::vector<std::unique_ptr<Element>> elements;

    void setHeightIn(double in) { height = in * kMmPerInch; }
    double heightIn() const { return height / kMmPerInch; }
    Element *element(const QString &name);
    Element &add(Element e);
};

struct Group {
    QString name;
    QString field;            // a change of this field's value starts a new group
    std::unique_ptr<Band> header;   // optional
    std::unique_ptr<Band> footer;   // optional
};

struct PageSetup {
    double width = 210.0, height = 297.0;   // A4 portrait
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;
    double printableWidth() const { return width - marginLeft - marginRight; }
    double printableHeight() const { return height - marginTop - marginBottom; }
};

// What a before-print handler receives.
struct EventSender {
    Report &report;          // the report (or sub-report) being generated
    Band *band = nullptr;    // null for the report's own event
    Group *group = nullptr;  // set for group headers and footers
    const QString &name() const;
};
using EventHandler = std::function<void(EventSender &)>;

enum class DeviceType { Screen, Printer, PdfFile };

// While a report generates, answers Report::fieldValue() with the row the band being printed
// shows (the last row read, in footers and summaries).
class RowSource {
public:
    virtual db::Value fieldValue(const Report &r, const QString &field) = 0;

protected:
    ~RowSource() = default;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name;
    QString documentTitle;        // title of a written document (PDF); empty: the name
    QString author;               // author of a written document: who runs the report
    PageSetup page;
    QString beforePrint;          // handler name
    QString pipelineName;         // bound with bindPipeline

    std::unique_ptr<Band> title;        // sub-reports: printed once before the first detail
    std::unique_ptr<Band> pageHeader;
    std::unique_ptr<Band> detail;
    std::unique_ptr<Band> pageFooter;
    std::unique_ptr<Band> summary;
    std::vector<std::unique_ptr<Group>> groups;   // outermost first

    // Output device settings used by print().
    DeviceType deviceType = DeviceType::Screen;
    QString outputFileName;        // PdfFile
    bool showPrintDialog = true;   // Printer
    int fromPage = 0, toPage = 0;  // Printer page range; 0 = all
    QString printerName;           // Printer; empty = default

    // Look-ups over the whole layout, sub-reports included; null when absent.
    Element *findElement(const QString &name);
    Band *findBand(const QString &name);
    Group *findGroup(const QString &name);
    // As the find* calls, but a ReportError naming the missing object.
    Element &element(const QString &name);
    Band &band(const QString &name);

    // Event handlers and pipelines are bound by name; sub-reports use their root's bindings.
    void bindHandler(const QString &handlerName, EventHandler h) { handlers_[handlerName] = std::move(h); }
    const EventHandler *handler(const QString &name) const;
    void bindPipeline(const QString &pipelineAlias, Pipeline *p) { pipelines_[pipelineAlias] = p; }
    void setPipeline(Pipeline *p);     // binds this report's pipelineName (or "" when unnamed)
    Pipeline *pipeline(const QString &name) const;
    Pipeline *pipeline() const { return pipeline(pipelineName); }
    const std::map<QString, Pipeline *> &pipelines() const { return pipelines_; }

    // The row of this report's pipeline that the band being printed shows (for handlers): the
    // current row, or the last row read in group footers and summaries.
    db::Value fieldValue(const QString &field) const;
    // Installed on the root by a running generator; returns the previous one.
    RowSource *setRowSource(RowSource *s)
    {
        RowSource *old = root().rowSource_;
        root().rowSource_ = s;
        return old;
    }
    RowSource *rowSource() const { return root().rowSource_; }

    Report *parent() const { return parent_; }
    Report &root() { return parent_ ? parent_->root() : *this; }
    const Report &root() const { return parent_ ? parent_->root() : *this; }
    void setParent(Report *p) { parent_ = p; }

    // All bands in page order (title, page header, group headers, detail, footers, summary).
    std::vector<Band *> bands();

    // Prints to the device chosen in deviceType (Printer or PdfFile). Screen output goes through
    // a ScreenPageSource (screen.h). Throws ReportError.
    void print();

private:
    Report *parent_ = nullptr;
    RowSource *rowSource_ = nullptr;
    std::map<QString, EventHandler> handlers_;
    std::map<QString, Pipeline *> pipelines_;
};

struct SubReportDef {
    std::unique_ptr<Report> report;   // title, detail and summary bands; its own pipeline
};

} // namespace report
