#pragma once
// The trace's own texts (page 1, the balance, the record, the checks) through the plug-in's
// catalogue, context "trace::Texts"; the layout's captions through "trace::Layout". With no
// catalogue installed (Portuguese, the command line) they stay exactly as written.

#include "reports/trace/composition.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <map>

namespace report { class Report; }

namespace trace {

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(trace::Texts)
};

// A link kind in the user's language (linkName() is its Portuguese name, the record's key).
QString linkText(Link l);
// The words the main query gives for a box's situation and link, each with its translation.
std::map<QString, QString> situationTexts();
std::map<QString, QString> linkTexts();
// Every label of the layout in the user's language; the situation and link columns too.
void translateLayout(report::Report &r);
// The layout's captions the catalogue holds.
QStringList layoutTexts();

} // namespace trace
