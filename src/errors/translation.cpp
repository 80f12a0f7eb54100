/*
 * Provides the database calls and text formatting behind the error dialog. Messages are translated
 * by a host function, and accounting errors go through a record, show, release and reset sequence
 * in runAccountingPath. Database failures are not handled by the single calls but pass to their
 * callers.
 */
#include "errors/translation.h"

#include "data/alias.h"
#include "db/query.h"

#include <exception>

namespace errors {

namespace {
const QString kAlias = data::hostAlias();

void execBlock(const QString &block)
{
    db::Query q(kAlias);
    q.setSql(block);
    q.execSql();
}
} // namespace

bool isAccountingError(const QString &message)
{
    return message.contains(QLatin1String("CTB_ONLINE"));
}

QString translateMessage(const QString &raw)
{
    db::Query q(kAlias);
    q.setSql(QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    // Binding the message means quotes inside it need no escaping.
    q.paramByName(QStringLiteral("1")).setAsString(raw);
    q.open();
    if (q.eof())
        return QString();
    return q.fieldByName(QStringLiteral("mensagem")).asString();
}

QStringList messageLines(const QString &text)
{
    QString t = text;
    // CRLF pairs go first; replacing lone CRs first would turn "a\r\nb" into three lines instead
    // of two. Empty text still gives one empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QString technicalReport(const QStringList &shownLines, const QString &technical)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + shownLines.join(crlf) + crlf + crlf
           + QStringLiteral("****** Mensagem Técnica ******") + crlf + technical + crlf;
}

QString recordInconsistenciesBlock()
{
    // The leading spaces inside the literal matter: without them BEGIN would run into the schema
    // name.
    return QStringLiteral("BEGIN") + QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
           + QStringLiteral("END;");
}

QString resetInconsistenciesBlock()
{
    return QStringLiteral("BEGIN") + QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
           + QStringLiteral("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");
}

void recordInconsistencies()
{
    execBlock(recordInconsistenciesBlock());
}

void resetInconsistencies()
{
    execBlock(resetInconsistenciesBlock());
}

// Cleanup runs whatever fails: if recording throws, show is skipped, but release and reset are
// still tried. The first failure is the one rethrown at the end, so a later cleanup error cannot
// mask the cause. Reset comes last because show works on the recorded rows.
void runAccountingPath(const std::function<void()> &show, const std::function<void()> &release)
{
    std::exception_ptr failure;
    try {
        recordInconsistencies();
        show();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        release();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        resetInconsistencies();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace errors
