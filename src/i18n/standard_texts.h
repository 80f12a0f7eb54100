#pragma once
// Titles and button captions of the standard message dialogs, per language. A form translator
// that carries them answers string(ids::OK) and the like in its current language.

#include <QString>

namespace i18n {

class FormTranslator;

namespace ids {
inline constexpr const char *TitleWarning = "MsgDlgWarning";
inline constexpr const char *TitleError = "MsgDlgError";
inline constexpr const char *TitleInformation = "MsgDlgInformation";
inline constexpr const char *TitleConfirm = "MsgDlgConfirm";
inline constexpr const char *Yes = "MsgDlgYes";
inline constexpr const char *No = "MsgDlgNo";
inline constexpr const char *OK = "MsgDlgOK";
inline constexpr const char *Cancel = "MsgDlgCancel";
inline constexpr const char *Abort = "MsgDlgAbort";
inline constexpr const char *Retry = "MsgDlgRetry";
inline constexpr const char *Ignore = "MsgDlgIgnore";
inline constexpr const char *All = "MsgDlgAll";
inline constexpr const char *NoToAll = "MsgDlgNoToAll";
inline constexpr const char *YesToAll = "MsgDlgYesToAll";
inline constexpr const char *Help = "MsgDlgHelp";
} // namespace ids

// The text of `id` in language 1..3; empty for another number or an unknown id.
QString standardDialogText(const char *id, int language);

// Adds the standard dialog texts (Portuguese, Spanish, English) to the translator's strings.
void addStandardDialogTexts(FormTranslator &translator);

} // namespace i18n
