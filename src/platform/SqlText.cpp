/*
 * Splits SQL text into tokens and uses them to decide whether a query is a plain select over one
 * table that rows can be written back to. tokenize records each token's start offset and
 * parenthesis depth; analyse uses the depth to ignore words inside parentheses and the offsets to
 * cut the table text out of the original string. analyse gives up on what it cannot show to be
 * simple: DISTINCT, a parameter before FROM, a qualified name, joins, grouping, set operators, or
 * more text after a semicolon.
 */
#include "platform/SqlText.h"

#include <QStringList>

namespace kestrova::db::detail
{

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> out;
    int depth = 0;
    int i = 0;
    const int n = sql.size();
    // Reads past the end as a null QChar, so the two-character checks need no bounds test.
    const auto at = [&](int k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            // A line comment runs up to the newline, which is then skipped as space; with no
            // newline it runs to the end.
            while (i < n && sql.at(i) != QLatin1Char('\n')) {
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // A block comment with no end takes the rest of the text.
            i = end < 0 ? n : end + 2;
            continue;
        }
        Token t;
        t.start = i;
        t.depth = depth;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    // Inside quotes a doubled quote is an escaped one, so 'it''s' stays one token;
                    // brackets have no such escape.
                    if (close != QLatin1Char(']') && at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            t.kind = c == QLatin1Char('\'') ? Token::String : Token::Quoted;
            // For a quote that never closes, j is n, and qMin cuts the token at the end of the
            // text.
            t.text = sql.mid(i, qMin(j + 1, n) - i);
            i = j + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n &&
                   (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_') || sql.at(j) == QLatin1Char('$'))) {
                ++j;
            }
            t.kind = Token::Word;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c.isDigit()) {
            int j = i;
            // Letters and dots are taken into a number, so 1e5 and 3.14 each make one token.
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('.'))) {
                ++j;
            }
            t.kind = Token::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_'))) {
                ++j;
            }
            t.kind = Token::Param;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            t.kind = Token::Punct;
            t.text = QString(c);
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                // A closing parenthesis gets the depth outside it, like its opening one: in f(a)
                // both parentheses have depth 0 and a has depth 1.
                --depth;
                t.depth = depth;
            }
            ++i;
        }
        out << t;
    }
    return out;
}

QString unquoted(const Token &t)
{
    if (t.kind != Token::Quoted || t.text.size() < 2) {
        return t.text;
    }
    const QChar open = t.text.at(0);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    QString inner = t.text.mid(1, t.text.size() - 2);
    if (open != QLatin1Char('[')) {
        // Quote-style names undo doubled quotes, so "a""b" gives a"b; a bracketed name gives its
        // inside as written.
        inner.replace(QString(close) + close, QString(close));
    }
    return inner;
}

namespace
{

bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

SingleTable analyse(const QString &sql)
{
    SingleTable out;
    const QVector<Token> t = tokenize(sql);
    if (t.isEmpty() || !isWord(t.at(0), "select")) {
        return out;
    }
    int i = 1;
    if (i < t.size() && isWord(t.at(i), "distinct")) {
        return out;
    }
    for (; i < t.size(); ++i) {
        if (t.at(i).depth == 0 && isWord(t.at(i), "from")) {
            break;
        }
        // A parameter in the select list rejects the query; parameters after FROM are allowed.
        if (t.at(i).kind == Token::Param) {
            return out;
        }
    }
    // There is no top-level FROM, or FROM is the last token.
    if (i + 1 >= t.size()) {
        return out;
    }
    const int fromIndex = i;
    const Token &name = t.at(i + 1);
    if (name.kind != Token::Word && name.kind != Token::Quoted) {
        return out;
    }
    static const QStringList clauseWords{
        QStringLiteral("where"),   QStringLiteral("order"),  QStringLiteral("limit"),     QStringLiteral("group"),
        QStringLiteral("having"),  QStringLiteral("join"),   QStringLiteral("inner"),     QStringLiteral("left"),
        QStringLiteral("right"),   QStringLiteral("full"),   QStringLiteral("cross"),     QStringLiteral("natural"),
        QStringLiteral("union"),   QStringLiteral("except"), QStringLiteral("intersect"), QStringLiteral("window"),
        QStringLiteral("indexed"), QStringLiteral("not"),    QStringLiteral("on"),        QStringLiteral("using"),
        QStringLiteral("outer"),   QStringLiteral("select"),
    };
    const auto isClause = [&](const Token &tok) {
        return tok.kind == Token::Word && clauseWords.contains(tok.text.toLower());
    };
    if (isClause(name)) {
        return out;
    }
    int j = i + 2;
    int endOfFrom = name.start + int(name.text.size());
    // A dot after the name means a qualified name such as main.t, which is rejected.
    if (j < t.size() && t.at(j).kind == Token::Punct && t.at(j).text == QLatin1String(".")) {
        return out;
    }
    if (j < t.size() && isWord(t.at(j), "as")) {
        ++j;
        if (j >= t.size() || (t.at(j).kind != Token::Word && t.at(j).kind != Token::Quoted)) {
            return out;
        }
        endOfFrom = t.at(j).start + int(t.at(j).text.size());
        ++j;
    } else if (j < t.size() && (t.at(j).kind == Token::Word || t.at(j).kind == Token::Quoted) && !isClause(t.at(j))) {
        endOfFrom = t.at(j).start + int(t.at(j).text.size());
        ++j;
    }
    if (j < t.size()) {
        const Token &next = t.at(j);
        const bool allowed = isWord(next, "where") || isWord(next, "order") || isWord(next, "limit") ||
                             (next.kind == Token::Punct && next.text == QLatin1String(";"));
        if (!allowed) {
            return out;
        }
    }
    bool afterEnd = false;
    // Any token after a top-level semicolon rejects the query, so only one statement passes; a
    // later top-level JOIN, GROUP, HAVING, WINDOW or set operator rejects it too.
    for (int k = j; k < t.size(); ++k) {
        const Token &tok = t.at(k);
        if (afterEnd) {
            return out;
        }
        if (tok.kind == Token::Punct && tok.text == QLatin1String(";") && tok.depth == 0) {
            afterEnd = true;
            continue;
        }
        if (tok.depth == 0 &&
            (isWord(tok, "join") || isWord(tok, "group") || isWord(tok, "having") || isWord(tok, "union") ||
             isWord(tok, "except") || isWord(tok, "intersect") || isWord(tok, "window"))) {
            return out;
        }
    }
    out.ok = true;
    out.table = unquoted(name);
    // fromPos is where FROM begins, so a caller can add columns to the select list just before it.
    out.fromPos = t.at(fromIndex).start;
    out.fromText = sql.mid(name.start, endOfFrom - name.start);
    return out;
}

} // namespace kestrova::db::detail
