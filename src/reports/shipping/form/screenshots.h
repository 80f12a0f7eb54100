#pragma once
// Pictures of the shipping report's windows as a person sees them (korva-host --screenshots):
// the form with a few filters set, each lookup dialog with rows, the product-line dialog, the
// preview on page 1 of a real report, the export dialog, and the form again in team mode (when a
// company in team mode is granted to the user). Runs on the database open on
// "Data_Base"; each window is the real one, shown offscreen, grabbed and closed.

#include <QString>
#include <QStringList>

namespace shipping {

// Writes one PNG per window into `dir` (created when missing) and returns the paths written, in
// the order above. Throws db::DatabaseError when the database cannot give a report.
QStringList saveShippingScreenshots(const QString &dir);

} // namespace shipping
