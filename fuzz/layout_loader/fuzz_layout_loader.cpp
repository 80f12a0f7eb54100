// The layout loader on arbitrary text: a layout either loads or is refused with a ReportError that
// names the file; nothing else escapes and nothing crashes.

#include "fuzz_common.h"
#include "report/layout.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray json(reinterpret_cast<const char *>(data), int(size));
    try {
        auto report = report::loadLayoutData(json, QStringLiteral("fuzz.json"));
        fuzz::check(report != nullptr, "a layout loaded as nothing");
    } catch (const report::ReportError &e) {
        fuzz::check(e.message().contains(QLatin1String("fuzz.json")), "a layout error that does not name the file",
                    e.message());
    }
    return 0;
}
