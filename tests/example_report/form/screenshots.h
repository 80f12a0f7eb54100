#pragma once
// The example report's window as korva-host --screenshots draws it (step 8: named by SCREENSHOTS
// in the report's declaration; its screenshot program empresas-screenshots calls it).

#include <QString>
#include <QStringList>

namespace example {

// Writes empresas.png (the form with its filters set) into `dir` and returns the path written.
QStringList saveExampleScreenshots(const QString &dir);

} // namespace example
