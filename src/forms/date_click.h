#pragma once
// A date or date-time edit entered with a click: the click that gives it the focus selects its
// first section, so the digits typed next replace the whole date, section after section, as a
// person expects from a date field (a plain QDateTimeEdit would put the caret where the click
// landed and edit the digits around it).

class QDateTimeEdit;

namespace forms {

void typeOverOnClick(QDateTimeEdit *edit);

// A report form's date edit: typed over on a click (above); its calendar, opened with the mouse or
// from the keyboard as on the platform (Alt+Down or F4; Alt+Down never steps the date), names
// months and days in the plug-in's language.
void setUpDateEdit(QDateTimeEdit *edit);
// Opens the edit's calendar as a click on its arrow does; false when it has none.
bool openCalendar(QDateTimeEdit *edit);

} // namespace forms
