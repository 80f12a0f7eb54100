#pragma once
// Pictures of the output windows as a person sees them (korva-host --screenshots, reviews).
// Each builds the real window offscreen, lets it generate, grabs it and closes it.

#include <QImage>
#include <QSize>
#include <QStringList>

#include <functional>

namespace report { class Report; }

namespace output {

// The preview window on `report` (device set to the screen, pipelines bound), showing `page`;
// `findText`, when given, is searched from page 1 and shown highlighted with the find bar open;
// `exportFn`, when given, is the opener's export (its button shown, as the opener shows it).
QImage grabPreview(report::Report &report, QSize size = QSize(1100, 820), int page = 1, const QString &findText = {},
                   std::function<void(report::Report &)> exportFn = {});

// The export dialog as it opens (format "Excel", an example path typed).
QImage grabExportDialog(const QString &examplePath = QStringLiteral("/home/expedicao/relatorio.xlsx"));

// Lets a window just shown lay itself out and paint (a few rounds of events).
void settleWindows();

// Writes `image` as PNG into `path` (never through a link planted under its name) and adds the path
// to `written`; db::DatabaseError naming the file when it cannot.
void saveScreenshot(const QImage &image, const QString &path, QStringList &written);

} // namespace output
