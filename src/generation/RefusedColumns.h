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
    QStringList columns;
    //! The value of each column as the server gives it (PostgreSQL's key detail), else none.
    QStringList values;
};

//! What a refusal names as its columns, only where the server names a column: PostgreSQL's
//! `column "x"` and key detail `Key (x)=(v)`, MariaDB's `Column 'x'`, `for column 'x'` (or its
//! `db`.`table`.`x`) and the child's columns of a foreign key. A word that merely stands in
//! quotes (the table's name, a constraint's, a value) names none, and a refusal of the statement
//! as text names none at all: what it quotes of the statement are not the refused columns.
RefusedColumns refusedColumnsOf(const DbError &e);

} // namespace kestrova::modGenerateData
