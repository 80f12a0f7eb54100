/*
 * Builds the report's Library during construction and sends each later call through run, which is
 * the one place that decides between doing the work and reporting a failure. A failed build throws
 * nothing at the loader: its message waits in loadError_ until a call comes in, and then each call
 * shows it again. With a Library present, the three entry points only supply the step, and run
 * executes it under the application's guard.
 */
#include "plugin/plugin_instance.h"

#include "plugin/library.h"
#include "data/own_login.h"

#include "ui/application.h"
#include "ui/interaction.h"

#include <QCoreApplication>
#include <QDialog>
#include <exception>

namespace plugin {

// The row is held by reference and must outlive this object, because run reads its caption long
// after construction.
PluginInstance::PluginInstance(const ReportPlugin &row, std::function<QDialog *()> createForm) noexcept : row_(row)
{
    try {
        LibraryOptions o;
        o.caption = QString::fromUtf8(row.caption);
        o.ownLoginPath = data::OwnLoginSettings::pathFor(QString::fromUtf8(row.id));
        o.createReportForm = std::move(createForm);
        // Its resources: the shared layers' catalogue and, when the report has one, its own.
        o.catalogueFolder = QStringLiteral(":/i18n/") + QString::fromUtf8(row.id);
        o.catalogues << QStringLiteral("korva") << QString::fromUtf8(row.id);
        library_ = std::make_unique<Library>(std::move(o));
    } catch (const std::exception &e) {
        loadError_ = ui::PluginApplication::messageOf(e);
    } catch (...) {
        loadError_ = tr("Erro desconhecido.");
    }
}

PluginInstance::~PluginInstance()
{
    try {
        library_.reset();
    } catch (...) {
        // Unloading cannot report anything any more.
    }
}

void PluginInstance::run(const std::function<void(Library &)> &step) noexcept
{
    if (!library_) {
        // Translating or showing the message can throw too, and an exception leaving a noexcept
        // function would terminate the host process.
        try {
            // In the language of whichever catalogue is installed: this plug-in's never was.
            ui::interaction().error(nullptr, tr("%1 não pôde ser carregado: %2")
                                                 .arg(QCoreApplication::translate("plugin::ReportPlugin", row_.caption),
                                                      loadError_.isEmpty() ? tr("biblioteca liberada.") : loadError_));
        } catch (...) {
        }
        return;
    }
    ui::PluginApplication::guard(nullptr, [&] { step(*library_); });
}

void PluginInstance::dbSync(void *handle) noexcept
{
    run([handle](Library &l) { l.DBSync(static_cast<db::ConnectionHandle>(handle)); });
}

void PluginInstance::open(bool modal) noexcept
{
    run([modal](Library &l) { l.openReport(modal); });
}

void PluginInstance::libExit() noexcept
{
    run([](Library &l) { l.LibExit(); });
}

} // namespace plugin
