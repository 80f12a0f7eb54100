#pragma once
// Layout files: JSON descriptions of reports (see LAYOUT_FORMAT.md).

#include "report/model.h"
#include <QByteArray>
#include <memory>

namespace report {

// Loads a layout from a file or Qt resource path; ReportError when unreadable or malformed.
std::unique_ptr<Report> loadLayout(const QString &path);
// `source` names the layout in error messages.
std::unique_ptr<Report> loadLayoutData(const QByteArray &json, const QString &source = QString());

} // namespace report
