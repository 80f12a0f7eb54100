#pragma once
// A layout's static texts in the plug-in's language: every label caption of a report and its
// sub-reports through one context of the catalogue. With no catalogue installed the captions stay
// exactly as the layout gives them.

namespace report { class Report; }

namespace reports {

void translateLabels(report::Report &r, const char *context);

} // namespace reports
