#pragma once

#include <QString>
#include <QVector>

// Reading the shape of a statement's text, for the embedded back end.
namespace kestrova::db::detail
{

struct Token {
    enum Kind { Word, Quoted, String, Number, Punct, Param };
    Kind kind = Punct;
    QString text;
    int start = 0;
    int depth = 0;
};

//! The statement's tokens; comments and blanks are dropped, quoted names and strings kept whole.
QVector<Token> tokenize(const QString &sql);
//! A quoted name without its quotes ([a], "a", `a`); any other token as it is.
QString unquoted(const Token &t);

//! A query over one table that rows can be written back to: "select ... from T [alias]" with at
//! most a where clause, an order and a limit.
struct SingleTable {
    bool ok = false;
    QString table;    // the table's name
    QString fromText; // the table as written, with its alias
    int fromPos = -1; // where the FROM keyword starts
};

SingleTable analyse(const QString &sql);

} // namespace kestrova::db::detail
