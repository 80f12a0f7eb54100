#pragma once
// The example report's window for korva-host --screenshots (step 8): one row of the host's
// table, {"empresas", example::screenshotForm}.

class QWidget;

namespace example {

// The form with its filters set, ready to be drawn (not shown).
QWidget *screenshotForm();

} // namespace example
