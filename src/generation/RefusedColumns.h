#pragma once

#include <QString>
#include <QStringList>

namespace kestrova
{
class DbError;
}

namespace kestrova::modGenerateData
{

//! The columns that a server's refusal of a row names, as it names them.
struct RefusedColumns {
    //! A name may be an expression (a unique index on lower(name)): a column only where the
    //! refused table holds one of that name.
    QStringList columns;
    //! The value of each column as the server gives it (PostgreSQL's key detail), else none.
    QStringList values;
    //! The table that the server names as holding the columns, where it names one: a statement
    //! that a trigger ran names another table than the row's.
    QString table;
    //! The server names the table's primary key, not its columns (MariaDB's `for key 'PRIMARY'`):
    //! they are to be asked of its catalogue.
    bool primaryKey = false;
    //! The key the server names as holding the row's value already (PostgreSQL's unique
    //! constraint, MariaDB's `for key 'k'`), without a table before it; empty for other refusals.
    QString key;
};

//! What a refusal names as its columns, only where the server's message line names a column:
//! PostgreSQL's `null value in column "x"` (with `of relation "t"` or, before 14, without),
//! `column "x"` of the other forms and key detail `Key (x)=(v)`, MariaDB's `Column 'x'`,
//! `for column 'x'` (or its `db`.`table`.`x`), the child's columns of a foreign key and, as
//! primaryKey, a duplicate `for key 'PRIMARY'`. A word
//! that merely stands in quotes (the table's name, a constraint's, a value, the failing row that
//! the detail quotes) names none, and a refusal of the statement as text names none at all: what
//! it quotes of the statement are not the refused columns.
RefusedColumns refusedColumnsOf(const DbError &e);

//! The refused names as the table spells its columns, where the refusal is that table's: none
//! when the server names another table (one that a trigger wrote) or one name that the table
//! does not hold as a column.
QStringList columnsOfTable(const RefusedColumns &refused, const QString &tableName, const QStringList &tableColumns);

} // namespace kestrova::modGenerateData
