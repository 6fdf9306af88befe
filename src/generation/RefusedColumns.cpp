#include "generation/RefusedColumns.h"

#include "platform/Errors.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace kestrova::modGenerateData
{

using namespace Qt::StringLiterals;

namespace
{

//! A name between its quotes, the quote doubled inside, or the name as it stands.
QString unquoted(QString name, QChar quote)
{
    if (name.size() >= 2 && name.startsWith(quote) && name.endsWith(quote)) {
        name = name.mid(1, name.size() - 2).replace(QString(2, quote), QString(quote));
    }
    return name;
}

//! PostgreSQL's key detail: "Key (a, b)=(1, 2) already exists.", and likewise for a parent row
//! that is not there or a row still referred to.
RefusedColumns keyDetailOf(const QString &text)
{
    static const QRegularExpression detail(
        u"Key \\((.+?)\\)=\\((.*?)\\) (?:already exists|is not present|is still referenced)"_s);
    const QRegularExpressionMatch match = detail.match(text);
    if (!match.hasMatch()) {
        return {};
    }
    RefusedColumns key;
    for (const QString &name : match.captured(1).split(u", "_s)) {
        key.columns << unquoted(name, u'"');
    }
    key.values = match.captured(2).split(u", "_s);
    return key;
}

//! The child's columns of the foreign key that MariaDB names in its refusal of a row: "a foreign
//! key constraint fails (`db`.`child`, CONSTRAINT `name` FOREIGN KEY (`a`, `b`) REFERENCES ...".
QStringList foreignKeyColumnsOf(const QString &text)
{
    static const QRegularExpression key(u"child row: a foreign key constraint fails .*? FOREIGN KEY \\((.+?)\\) "
                                        "REFERENCES "_s);
    const QRegularExpressionMatch match = key.match(text);
    QStringList columns;
    if (match.hasMatch()) {
        for (const QString &name : match.captured(1).split(u", "_s)) {
            columns << unquoted(name, u'`');
        }
    }
    return columns;
}

//! The columns named where a message names a column, in the order the text names them. The
//! servers write a name there without doubling its quotes: each form ends where the words that
//! follow a name begin.
QStringList namedColumnsOf(const QString &text)
{
    static const QRegularExpression forms[] = {
        // PostgreSQL: null value in column "x" of relation "t", column "x" is of type ..., cannot
        // insert a non-DEFAULT value into column "x", Column "x" is a generated column.
        QRegularExpression(u"\\b[Cc]olumn \"(.+?)\"(?= of relation \"| is of type | is an identity column| is a "
                           "generated column| does not exist| can only be updated| specified more than once|;|$)"_s,
                           QRegularExpression::MultilineOption),
        // MariaDB: Column 'x' cannot be null, Data too long for column 'x' at row 1.
        QRegularExpression(u"\\b[Cc]olumn '(.+?)'(?=\\s|$)"_s, QRegularExpression::MultilineOption),
        // MariaDB: Incorrect integer value: 'v' for column `db`.`t`.`x` at row 1.
        QRegularExpression(u"\\bfor column (?:`(?:[^`]|``)*`\\.)*(`(?:[^`]|``)*`) at row "_s),
    };
    std::map<qsizetype, QString> byPlace;
    for (const QRegularExpression &form : forms) {
        for (auto it = form.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            byPlace.emplace(match.capturedStart(1), unquoted(match.captured(1), u'`'));
        }
    }
    QStringList columns;
    for (const auto &[place, name] : byPlace) {
        if (!columns.contains(name)) {
            columns << name;
        }
    }
    return columns;
}

//! The SQLSTATEs of a refusal: each of its records ends with its own in brackets.
QStringList refusalStates(const QString &text)
{
    static const QRegularExpression state(u" \\(([0-9A-Z]{5})\\)$"_s, QRegularExpression::MultilineOption);
    QStringList states;
    for (auto match = state.globalMatch(text); match.hasNext();) {
        states << match.next().captured(1);
    }
    return states;
}

bool isSyntaxError(const DbError &e)
{
    const QStringList states = refusalStates(e.description());
    constexpr long MariaDbParseError = 1064;
    constexpr long MariaDbSyntaxError = 1149;
    return states.contains(u"42601"_s) ||
           (states.contains(u"42000"_s) && (e.number() == MariaDbParseError || e.number() == MariaDbSyntaxError)) ||
           e.description().contains(u"syntax error"_s, Qt::CaseInsensitive);
}

} // namespace

RefusedColumns refusedColumnsOf(const DbError &e)
{
    if (isSyntaxError(e)) {
        return {};
    }
    const QString &text = e.description();
    if (RefusedColumns key = keyDetailOf(text); !key.columns.isEmpty()) {
        return key;
    }
    if (QStringList columns = foreignKeyColumnsOf(text); !columns.isEmpty()) {
        return {columns, {}};
    }
    return {namedColumnsOf(text), {}};
}

} // namespace kestrova::modGenerateData
