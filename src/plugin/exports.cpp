// The library's three exports and its start-up object (constructed at load, destroyed at unload).
// Every other symbol of the library is local (exports.map).

#include "plugin/korva_expedicao.h"
#include "plugin/library.h"

#include "ui/application.h"
#include "ui/interaction.h"

#include <QString>
#include <exception>
#include <memory>

namespace {

std::unique_ptr<plugin::Library> g_library;
QString g_loadError;

struct StartUp {
    StartUp()
    {
        try {
            plugin::LibraryOptions o;
            g_library = std::make_unique<plugin::Library>(std::move(o));
        } catch (const std::exception &e) {
            g_loadError = ui::PluginApplication::messageOf(e);
        } catch (...) {
            g_loadError = QStringLiteral("Erro desconhecido.");
        }
    }
    ~StartUp()
    {
        try {
            g_library.reset();
        } catch (...) {
            // Unloading cannot report anything any more.
        }
    }
};

const StartUp g_startUp;

// No exception leaves an export: it reaches the user through the installed handler (the error
// dialog after DBSync) or a plain message box.
template <class F> void run(F &&fn) noexcept
{
    if (!g_library) {
        try {
            ui::interaction().error(nullptr, QStringLiteral("O relatório de expedição não pôde ser carregado: %1")
                                                 .arg(g_loadError.isEmpty() ? QStringLiteral("biblioteca liberada.")
                                                                            : g_loadError));
        } catch (...) {
        }
        return;
    }
    ui::PluginApplication::guard(nullptr, std::forward<F>(fn));
}

} // namespace

extern "C" {

KORVA_EXPEDICAO_EXPORT void KORVA_EXPEDICAO_CALL DBSync(void *, void *handle, void *)
{
    run([&] { g_library->DBSync(static_cast<db::ConnectionHandle>(handle)); });
}

KORVA_EXPEDICAO_EXPORT void KORVA_EXPEDICAO_CALL Ex_F_RExpedicaoV2(void *, bool modal)
{
    run([&] { g_library->Ex_F_RExpedicaoV2(modal); });
}

KORVA_EXPEDICAO_EXPORT void KORVA_EXPEDICAO_CALL LibExit(void)
{
    run([&] { g_library->LibExit(); });
}

} // extern "C"
