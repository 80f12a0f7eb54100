#pragma once
// Pictures of the recall trace's window as a person sees them (korva-host --screenshots): the form
// with a slaughter lot and the filters around it typed, and the preview of that trace on page 1
// with its export button. Runs on the database open on "Data_Base"; each window is the real one,
// shown offscreen, grabbed and closed.

#include <QString>
#include <QStringList>

namespace trace {

// Writes rastreio.png and rastreio-preview.png into `dir` (created when missing) and returns the
// paths written. Throws db::DatabaseError when the database has no shipped lot to trace.
QStringList saveTraceScreenshots(const QString &dir);

} // namespace trace
