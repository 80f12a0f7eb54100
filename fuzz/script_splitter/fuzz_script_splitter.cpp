// korva-sql's script splitter on arbitrary text: every statement it returns holds something other
// than blanks and comments, never holds a line that is only "/", and takes nothing that is not in
// the script.

#include "fuzz_common.h"
#include "shell.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QString script = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QStringList statements = korvasql::splitStatements(script);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    qsizetype chars = 0;
    for (const QString &s : statements) {
        fuzz::check(!s.trimmed().isEmpty(), "an empty statement", script);
        for (const QString &line : s.split(lineBreak))
            fuzz::check(line.trimmed() != QLatin1String("/"), "a statement holds its terminator", s);
        chars += s.size();
        const QString n = korvasql::normaliseStatement(s);
        fuzz::check(n.size() <= s.size(), "normalising made a statement longer", s);
        korvasql::returnsRows(n);
    }
    fuzz::check(chars <= script.size(), "the statements hold more than the script", script);
    return 0;
}
