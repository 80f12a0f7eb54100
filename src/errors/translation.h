#pragma once
// The error dialog's work without its window: asking the host database for the user's message,
// the accounting blocks, and the technical report put on the clipboard.

#include <QString>
#include <QStringList>
#include <functional>

namespace errors {

// Errors of the online accounting integration carry this marker.
bool isAccountingError(const QString &message);

// korva.pkg_erro.mensagem_erro of the raw message, through the alias "Data_Base" (Null gives an
// empty text). Throws the data layer's error when the query fails.
QString translateMessage(const QString &raw);

// Line breaks as the memo keeps them (CR LF, CR and LF all become one break).
QStringList messageLines(const QString &text);

// The clipboard text: the five lines, each followed by CR LF; the shown message keeps its own
// line breaks (as CR LF).
QString technicalReport(const QStringList &shownLines, const QString &technical);

// The two blocks of the accounting path, each run through a new query on "Data_Base".
QString recordInconsistenciesBlock();   // grava_inconsistencia
QString resetInconsistenciesBlock();    // zera_inconsistencia and the table emptied
void recordInconsistencies();
void resetInconsistencies();

// The accounting path: record, then show (the caller's step, which may throw), then the clean-up
// (release, reset) in every case. The first failure is rethrown after the clean-up has run.
void runAccountingPath(const std::function<void()> &show, const std::function<void()> &release);

} // namespace errors
