#pragma once
// A report plug-in's start-up object: one static instance per shared library builds its Library
// at load and destroys it at unload; the library's three exports call it. No exception leaves it:
// a failure reaches the user through the installed handler (the error dialog after DBSync) or a
// plain message box.

#include "plugin/report_plugin.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>

class QDialog;

namespace plugin {

class Library;

class PluginInstance {
    Q_DECLARE_TR_FUNCTIONS(plugin::PluginInstance)
public:
    // createForm: the report's form, hidden, without parent.
    PluginInstance(const ReportPlugin &row, std::function<QDialog *()> createForm) noexcept;
    ~PluginInstance();
    PluginInstance(const PluginInstance &) = delete;
    PluginInstance &operator=(const PluginInstance &) = delete;

    void dbSync(void *handle) noexcept;
    void open(bool modal) noexcept;
    void libExit() noexcept;

private:
    void run(const std::function<void(Library &)> &step) noexcept;

    const ReportPlugin &row_;
    std::unique_ptr<Library> library_;
    QString loadError_;
};

} // namespace plugin
