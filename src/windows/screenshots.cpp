/*
 * Drives the output windows without entering exec(): each window lives on the stack, is shown, has
 * its events pumped by hand until it has painted, and is grabbed into a QImage before it closes.
 * saveScreenshot takes such an image, encodes it in memory, and writes the file. A QApplication
 * must already exist, since widgets and processEvents depend on it.
 */
#include "windows/screenshots.h"

#include "db/atomic_file.h"
#include "db/error.h"

#include "windows/export_dialog.h"
#include "windows/page_viewer.h"
#include "windows/preview.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLineEdit>

namespace output {

QImage grabPreview(report::Report &report, QSize size, int page, const QString &findText,
                   std::function<void(report::Report &)> exportFn)
{
    TF_Preview w;
    if (exportFn)
        w.setExportFunction(std::move(exportFn));
    w.resize(size);
    w.open(report);
    QApplication::setActiveWindow(&w);
    QElapsedTimer t;
    t.start();
    // Waits up to five seconds for Executed; on timeout the code carries on and grabs whatever the
    // window shows by then.
    while (!w.Executed && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    if (page > 1)
        w.gotoPage(page);
    if (!findText.isEmpty()) {
        w.openFind();
        w.E_Localizar->setText(findText);
        w.findNext();
    }
    // Page 1 without a search gets 300; page 3, or a search text, gets 60000.
    w.runIdle(page > 1 || !findText.isEmpty() ? 60000 : 300);
    QCoreApplication::processEvents();
    const QImage img = w.grab().toImage();
    w.close();
    return img;
}

QImage grabExportDialog(const QString &examplePath)
{
    TF_RelatorioExportar d;
    d.show();
    QApplication::setActiveWindow(&d);
    QCoreApplication::processEvents();
    d.caminho->setText(examplePath);
    QCoreApplication::processEvents();
    const QImage img = d.grab().toImage();
    d.close();
    return img;
}

void settleWindows()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void saveScreenshot(const QImage &image, const QString &path, QStringList &written)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw db::DatabaseError(QStringLiteral("Não foi possível gravar a imagem %1").arg(path));
    // Written beside the name and renamed over it: a link planted in the folder is replaced,
    // never written through.
    const QFileInfo info(path);
    const QString why = db::writeFileNoFollow(info.absolutePath(), info.fileName(), png);
    if (!why.isEmpty())
        throw db::DatabaseError(QStringLiteral("Não foi possível gravar a imagem %1: %2").arg(path, why));
    // Reached only after the write succeeded, so a failed picture is not listed in written.
    written << path;
}

} // namespace output
