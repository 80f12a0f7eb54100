#pragma once
// The layouts' static texts in the language the host asks for: every label's caption goes through
// the plug-in's catalogue (context "shipping::Layouts"). Without a catalogue installed (Portuguese,
// the command line) the captions stay exactly as the layouts give them.

#include <QString>
#include <QStringList>

namespace report { class Report; }

namespace shipping {

// The catalogue's text of a layout caption.
QString layoutText(const QString &caption);
// Every label of the report and its sub-reports through layoutText.
void translateLayout(report::Report &r);
// The captions the catalogue holds (what lupdate extracts).
QStringList layoutTexts();

} // namespace shipping
