#pragma once
// A date or date-time edit entered with a click: the click that gives it the focus selects its
// first section, so the digits typed next replace the whole date, section after section, as a
// person expects from a date field (a plain QDateTimeEdit would put the caret where the click
// landed and edit the digits around it).

class QDateTimeEdit;

namespace forms {

void typeOverOnClick(QDateTimeEdit *edit);

} // namespace forms
