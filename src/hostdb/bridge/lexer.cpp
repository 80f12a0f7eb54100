/*
 * Turns Oracle SQL text into a flat list of tokens in one pass from left to right. At each
 * position the branches are tried in a fixed order: blanks, comments, words, quoted names, text
 * literals, numbers, parameters, the (+) mark, then operators of two characters and of one. The
 * branch that fits moves the index past what it took, and the order matters because a later branch
 * could read the same characters differently. Text that no branch accepts raises db::DatabaseError
 * with an ORA code; a successful pass closes the list with one End token.
 */
#include "hostdb/bridge/lexer_p.h"

#include "db/error.h"

namespace hostdb::bridge {

namespace {

// An unquoted name has to begin with a letter; digits, _, $ and # count only after that, through
// identPart.
bool identStart(QChar c)
{
    return c.isLetter();
}

bool identPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

} // namespace

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> out;
    const int n = int(sql.size());
    // A NUL character ends SQL text for SQLite (and for Oracle's clients): one inside an identifier
    // or a literal would cut the translated statement short.
    if (const qsizetype nul = sql.indexOf(QChar(u'\0')); nul >= 0)
        throw db::DatabaseError(QStringLiteral("ORA-00911: invalid character (NUL at position %1)").arg(nul + 1));
    int i = 0;
    // Sets kind, text and position only. The raw field stays empty unless the word branch fills it
    // afterwards.
    auto push = [&](Token::Kind k, QString text, int pos) { out.push_back(Token{k, std::move(text), pos}); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Has to come before the operators, or the pair would become two minus signs. The newline
        // is left for the blank branch, and the comment may also end with the text.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // Searching from i + 2 keeps the star of the opening pair from serving in the closing
            // pair too. Comments do not nest: the first closing pair ends them.
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw db::DatabaseError(QStringLiteral("ORA-01742: comment not properly terminated"));
            i = end + 2;
            continue;
        }
        const int start = i;
        if (identStart(c)) {
            while (i < n && identPart(sql[i]))
                ++i;
            push(Token::Ident, sql.mid(start, i - start).toUpper(), start);
            out.back().raw = sql.mid(start, i - start);
            continue;
        }
        if (c == u'"') {
            const int end = sql.indexOf(u'"', i + 1);
            // The name runs to the next double quote, with no way to escape one inside it. An
            // empty name gets the same error as an unclosed one.
            if (end < 0 || end == i + 1)
                throw db::DatabaseError(QStringLiteral("ORA-01740: missing double quote in identifier"));
            push(Token::QuotedIdent, sql.mid(i + 1, end - i - 1), start);
            i = end + 1;
            continue;
        }
        if (c == u'\'') {
            QString value;
            ++i;
            // Two quotes in a row stand for one in the value, so 'it''s' yields it's, and ''
            // yields a String token with empty text.
            for (;;) {
                if (i >= n)
                    throw db::DatabaseError(QStringLiteral("ORA-01756: quoted string not properly terminated"));
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += sql[i++];
            }
            push(Token::String, value, start);
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == u'.' && !(i + 1 < n && sql[i + 1] == u'.')) {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                int j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                // The exponent is taken only when a digit follows the letter and its optional
                // sign. Otherwise i stays on the letter: 3ELSE gives the number 3 and the word
                // ELSE.
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(Token::Number, sql.mid(start, i - start), start);
            continue;
        }
        // A colon before an equals sign is left for the operator table, which holds := as one
        // token.
        if (c == u':' && !(i + 1 < n && sql[i + 1] == u'=')) {
            ++i;
            if (i < n && sql[i] == u'"') {
                const int end = sql.indexOf(u'"', i + 1);
                if (end < 0)
                    throw db::DatabaseError(QStringLiteral("ORA-01740: missing double quote in identifier"));
                push(Token::Param, sql.mid(i + 1, end - i - 1).toUpper(), start);
                i = end + 1;
                continue;
            }
            const int nameStart = i;
            // Parameter names may start with a digit, as in :1, because identPart is tested from
            // the first character on.
            while (i < n && identPart(sql[i]))
                ++i;
            if (i == nameStart)
                throw db::DatabaseError(QStringLiteral("ORA-01008: not all variables bound"));
            push(Token::Param, sql.mid(nameStart, i - nameStart).toUpper(), start);
            continue;
        }
        // (+) with optional blanks inside.
        if (c == u'(') {
            int j = i + 1;
            while (j < n && sql[j].isSpace())
                ++j;
            // j and k look ahead without moving i, so a bracket that does not open a (+) falls
            // through to the plain operators.
            if (j < n && sql[j] == u'+') {
                int k = j + 1;
                while (k < n && sql[k].isSpace())
                    ++k;
                if (k < n && sql[k] == u')') {
                    push(Token::Op, QStringLiteral("(+)"), start);
                    i = k + 1;
                    continue;
                }
            }
        }
        // Tried before the single characters, or <= would split into < and =.
        static const char *const two[] = {"||", "<>", "!=", "^=", "<=", ">=", ":="};
        bool matched = false;
        for (const char *op : two) {
            if (sql.mid(i, 2) == QLatin1String(op)) {
                push(Token::Op, QString::fromLatin1(op), start);
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("(),.+-*/=<>;@").contains(c)) {
            push(Token::Op, QString(c), start);
            ++i;
            continue;
        }
        throw db::DatabaseError(QStringLiteral("ORA-00911: invalid character"));
    }
    // Even empty text yields this token, so the list is never empty; its position is the length of
    // the text.
    push(Token::End, QString(), n);
    return out;
}

} // namespace hostdb::bridge
