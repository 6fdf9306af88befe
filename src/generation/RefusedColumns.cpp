#include "generation/RefusedColumns.h"

#include "platform/Errors.h"

#include <QRegularExpression>

#include <algorithm>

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

//! The parts of MariaDB's `db`.`table`.`column`, each without its quotes.
QStringList backquotedParts(const QString &qualified)
{
    static const QRegularExpression part(u"`(?:[^`]|``)*`"_s);
    QStringList parts;
    for (auto it = part.globalMatch(qualified); it.hasNext();) {
        parts << unquoted(it.next().captured(), u'`');
    }
    return parts;
}

//! The refusal's own sentence: its first line without the driver's prefixes, PostgreSQL's
//! "ERROR:" and the SQLSTATE or ";" that closes it. The lines after it (the failing row, the
//! context) quote the row's values, which may read like anything.
QString messageLineOf(const QString &text)
{
    static const QRegularExpression prefix(u"^(?:\\[[^\\]]*\\])+"_s);
    static const QRegularExpression severity(u"^(?:ERROR|FATAL):\\s*"_s);
    static const QRegularExpression state(u"\\s*\\([0-9A-Z]{5}\\)$"_s);
    QString line = text.section(u'\n', 0, 0);
    line.remove(prefix);
    line.remove(severity);
    // A sentence alone on its line is closed by the driver's ";" before the SQLSTATE line.
    if (line.endsWith(u';')) {
        line.chop(1);
    }
    line.remove(state);
    return line;
}

//! PostgreSQL's key detail on the line after the message: "Key (a, b)=(1, 2) already exists.",
//! and likewise for a parent row that is not there or a row still referred to.
void readKeyDetail(const QString &text, RefusedColumns &refused)
{
    static const QRegularExpression detail(
        u"^DETAIL:\\s*Key \\((.+?)\\)=\\((.*)\\) (?:already exists|is not present in table |is still referenced)"_s);
    const QRegularExpressionMatch match = detail.match(text.section(u'\n', 1, 1));
    if (!match.hasMatch()) {
        return;
    }
    for (const QString &name : match.captured(1).split(u", "_s)) {
        refused.columns << unquoted(name, u'"');
    }
    refused.values = match.captured(2).split(u", "_s);
}

//! A form of message line that names a column; table is the group that names its table, if any.
struct Form {
    QRegularExpression pattern;
    int table = 0;
    QChar quote;
};

const std::vector<Form> &namingForms()
{
    const auto form = [](const char16_t *pattern, int table = 0, QChar quote = {}) {
        return Form{QRegularExpression(QString::fromUtf16(pattern)), table, quote};
    };
    static const std::vector<Form> forms{
        // PostgreSQL 14 on, and before it without the relation.
        form(u"^null value in column \"(.*)\" of relation \"(.*)\" violates not-null constraint$", 2),
        form(u"^null value in column \"(.*)\" violates not-null constraint$"),
        form(u"^column \"(.*)\" of relation \"(.*)\" does not exist$", 2),
        form(u"^column \"(.*?)\" is of type .* but expression is of type "),
        form(u"^cannot insert a non-DEFAULT value into column \"(.*)\"$"),
        form(u"^cannot insert into column \"(.*)\"$"),
        form(u"^column \"(.*)\" can only be updated to DEFAULT$"),
        form(u"^column \"(.*)\" specified more than once$"),
        // MariaDB.
        form(u"^Column '(.*)' cannot be null$"),
        form(u"^Column '(.*)' specified twice$"),
        form(u"^(?:Data too long|Out of range value|Data truncated) for column '(.*)' at row \\d+$"),
        form(u"^Unknown column '(.*)' in '[^']*'$"),
        form(u"^Field '(.*)' doesn't have a default value$"),
        form(u"^The value specified for generated column '(.*)' in table '(.*)' has been ignored$", 2),
        // A value its type cannot read: the value may hold anything, the name closes the line.
        form(u"^Incorrect .* value: '.*' for column ((?:`(?:[^`]|``)*`\\.)*`(?:[^`]|``)*`) at row \\d+$", 0, u'`'),
    };
    return forms;
}

//! The child's table and columns of the foreign key that MariaDB names in its refusal of a row:
//! "a foreign key constraint fails (`db`.`child`, CONSTRAINT `name` FOREIGN KEY (`a`, `b`) ...".
bool readMariaDbForeignKey(const QString &line, RefusedColumns &refused)
{
    static const QRegularExpression key(
        u"^Cannot add or update a child row: a foreign key constraint fails \\(((?:`(?:[^`]|``)*`\\.?)+), "
        "CONSTRAINT `(?:[^`]|``)*` FOREIGN KEY \\(((?:`(?:[^`]|``)*`(?:, )?)+)\\) REFERENCES "_s);
    const QRegularExpressionMatch match = key.match(line);
    if (!match.hasMatch()) {
        return false;
    }
    const QStringList table = backquotedParts(match.captured(1));
    refused.table = table.isEmpty() ? QString() : table.constLast();
    refused.columns = backquotedParts(match.captured(2));
    return true;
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
    RefusedColumns refused;
    if (isSyntaxError(e)) {
        return refused;
    }
    const QString &text = e.description();
    const QString line = messageLineOf(text);
    static const QRegularExpression repeatedKey(
        u"^(?:duplicate key value violates unique constraint \"((?:[^\"]|\"\")*)\"|Duplicate entry '.*' for key "
        "'(?:(?:[^']|'')*\\.)?((?:[^'.]|'')*)')$"_s);
    if (const QRegularExpressionMatch key = repeatedKey.match(line); key.hasMatch()) {
        refused.key = key.captured(1).isEmpty() ? key.captured(2).replace(u"''"_s, u"'"_s)
                                                : key.captured(1).replace(u"\"\""_s, u"\""_s);
    }
    static const QRegularExpression keyRefused(
        u"^(?:duplicate key value violates unique constraint \"|insert or update on table \"(.*)\" violates "
        "foreign key constraint \"|update or delete on table \")"_s);
    if (const QRegularExpressionMatch key = keyRefused.match(line); key.hasMatch()) {
        readKeyDetail(text, refused);
        refused.table = key.captured(1);
        return refused;
    }
    if (readMariaDbForeignKey(line, refused)) {
        return refused;
    }
    // The entry quoted may hold anything; the key's name closes the line (MySQL puts the table
    // before it).
    static const QRegularExpression primary(u"^Duplicate entry '.*' for key '(?:(?:[^']|'')*\\.)?PRIMARY'$"_s);
    if (primary.match(line).hasMatch()) {
        refused.primaryKey = true;
        return refused;
    }
    for (const Form &form : namingForms()) {
        const QRegularExpressionMatch match = form.pattern.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        if (form.quote.isNull()) {
            refused.columns << match.captured(1);
            refused.table = form.table != 0 ? match.captured(form.table) : QString();
        } else {
            // `db`.`table`.`column`: the last part is the column, the one before it its table.
            const QStringList parts = backquotedParts(match.captured(1));
            refused.columns << parts.constLast();
            refused.table = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
        }
        break;
    }
    return refused;
}

QStringList columnsOfTable(const RefusedColumns &refused, const QString &tableName, const QStringList &tableColumns)
{
    if (!refused.table.isEmpty() && refused.table.compare(tableName, Qt::CaseInsensitive) != 0) {
        return {};
    }
    QStringList columns;
    for (const QString &name : refused.columns) {
        // The server's spelling first; a server that folds names may give them in its own case.
        auto column = std::find(tableColumns.cbegin(), tableColumns.cend(), name);
        if (column == tableColumns.cend()) {
            column = std::find_if(tableColumns.cbegin(), tableColumns.cend(),
                                  [&name](const QString &c) { return c.compare(name, Qt::CaseInsensitive) == 0; });
        }
        if (column == tableColumns.cend()) {
            return {};
        }
        columns << *column;
    }
    return columns;
}

} // namespace kestrova::modGenerateData
