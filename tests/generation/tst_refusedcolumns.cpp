/*
 * Checks how modGenerateData::refusedColumnsOf turns a DbError (number and text) into a
 * RefusedColumns record, and how columnsOfTable keeps only the names that belong to the table a
 * row went into. Each data row gives a server refusal as its driver passes it on. PostgreSQL rows
 * are the message and its DETAIL line, then the Pg tail carrying the SQLSTATE. MariaDB rows are
 * the Maria prefix, the message, then the SQLSTATE in parentheses. The expected columns, values,
 * table, key and primaryKey follow each row. The four data-driven slots are independent and share
 * only the two constant strings.
 */
#include "generation/RefusedColumns.h"
#include "platform/Errors.h"

#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

//! Which columns a server's refusal of a row names, read from the servers' own words as their
//! drivers hand them on: only where the server names a column, never a word that merely stands in
//! quotes (the table's name, a constraint's, a value).
class tst_RefusedColumns : public QObject
{
    Q_OBJECT

private slots:
    void aRefusalNamesOnlyTheColumnsTheServerNames_data();
    void aRefusalNamesOnlyTheColumnsTheServerNames();
    void aColumnIsReadFromTheMessageLineOnly_data();
    void aColumnIsReadFromTheMessageLineOnly();
    void aNameIsAColumnOnlyOfItsOwnTable_data();
    void aNameIsAColumnOnlyOfItsOwnTable();
    void aDuplicateOfThePrimaryKeyIsToldByTheKeysName_data();
    void aDuplicateOfThePrimaryKeyIsToldByTheKeysName();
};

namespace
{

// Tail appended after each PostgreSQL message's closing ";", %1 being the SQLSTATE, so
// Pg.arg(u"23502"_s) ends the text in "(23502)". Every PostgreSQL row passes error number 1, so
// those cases differ only by their text.
const QString Pg = u"\nError while executing the query (%1)"_s;
// Prefix put before every MariaDB message; that server's own error number (1048, 1062, ...) goes
// in the number column rather than in the text.
const QString Maria = u"[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]"_s;

} // namespace

// Rows of number, full text, the columns expected and the values expected, covering refusals that
// name a column and refusals that quote other things.
void tst_RefusedColumns::aRefusalNamesOnlyTheColumnsTheServerNames_data()
{
    QTest::addColumn<long>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("columns");
    // Values are kept as the server's text, e.g. "5" from "Key (u)=(5)", and are empty wherever
    // the message pairs no value with a column.
    QTest::addColumn<QStringList>("values"); // as the server gives them

    // PostgreSQL, a table "tag" with a column tag.
    QTest::newRow("PostgreSQL: a check on another column")
        << 1L
        << u"ERROR: new row for relation \"tag\" violates check constraint \"tag_id_check\"\nDETAIL: Failing row "
           "contains (1, a, null).;"_s +
               Pg.arg(u"23514"_s)
        << QStringList{} << QStringList{};
    // The check constraint is named "tag", the same as a column, yet no column may come of it: a
    // constraint's quoted name never counts.
    QTest::newRow("PostgreSQL: a check named like a column")
        << 1L
        << u"ERROR: new row for relation \"tag\" violates check constraint \"tag\"\nDETAIL: Failing row contains "
           "(1, a).;"_s +
               Pg.arg(u"23514"_s)
        << QStringList{} << QStringList{};
    // The column comes from 'in column "tag"'. The relation, also named "tag", adds nothing, so
    // the list holds one entry.
    QTest::newRow("PostgreSQL: a null where none is taken")
        << 1L
        << u"ERROR: null value in column \"tag\" of relation \"tag\" violates not-null constraint\nDETAIL: Failing "
           "row contains (-1, null).;"_s +
               Pg.arg(u"23502"_s)
        << QStringList{u"tag"_s} << QStringList{};
    // The name's own quotes are kept: it runs from the quote after "column" to the one before " of
    // relation", giving My "q" col.
    QTest::newRow("PostgreSQL: a null, the column's name holding quotes")
        << 1L
        << u"ERROR: null value in column \"My \"q\" col\" of relation \"mixed\" violates not-null constraint\n"
           "DETAIL: Failing row contains (null, a).;"_s +
               Pg.arg(u"23502"_s)
        << QStringList{u"My \"q\" col"_s} << QStringList{};
    // Length, range and decimal overflow refusals name no column, so both lists stay empty.
    QTest::newRow("PostgreSQL: a value too long")
        << 1L << u"ERROR: value too long for type character varying(3);"_s + Pg.arg(u"22001"_s) << QStringList{}
        << QStringList{};
    QTest::newRow("PostgreSQL: a number out of range")
        << 1L << u"ERROR: smallint out of range;"_s + Pg.arg(u"22003"_s) << QStringList{} << QStringList{};
    QTest::newRow("PostgreSQL: a decimal out of range")
        << 1L
        << u"ERROR: numeric field overflow\nDETAIL: A field with precision 3, scale 1 must round to an absolute "
           "value less than 10^2.;"_s +
               Pg.arg(u"22003"_s)
        << QStringList{} << QStringList{};
    // The quoted "tag" here is the rejected input value, not a column, even though a column bears
    // that name.
    QTest::newRow("PostgreSQL: a value quoted that is a column's name")
        << 1L << u"ERROR: invalid input syntax for type smallint: \"tag\";"_s + Pg.arg(u"22P02"_s) << QStringList{}
        << QStringList{};
    QTest::newRow("PostgreSQL: a date out of range")
        << 1L << u"ERROR: date/time field value out of range: \"2020-13-45\";"_s + Pg.arg(u"22008"_s) << QStringList{}
        << QStringList{};
    // A unique violation yields its columns and values from the DETAIL line's Key (u)=(5). The
    // constraint name tag_u_key gives neither.
    QTest::newRow("PostgreSQL: a key there already")
        << 1L
        << u"ERROR: duplicate key value violates unique constraint \"tag_u_key\"\nDETAIL: Key (u)=(5) already "
           "exists.;"_s +
               Pg.arg(u"23505"_s)
        << QStringList{u"u"_s} << QStringList{u"5"_s};
    // The table is also named "status", and its key is status_pkey, yet only the DETAIL key names
    // the column.
    QTest::newRow("PostgreSQL: a key of a table named like it")
        << 1L
        << u"ERROR: duplicate key value violates unique constraint \"status_pkey\"\nDETAIL: Key (status)=(1) "
           "already exists.;"_s +
               Pg.arg(u"23505"_s)
        << QStringList{u"status"_s} << QStringList{u"1"_s};
    // For a missing parent the child column p and its value 99 are read. The parent table "par" in
    // the DETAIL line is not a column.
    QTest::newRow("PostgreSQL: a parent row that is not there")
        << 1L
        << u"ERROR: insert or update on table \"tag\" violates foreign key constraint \"tag_p_fkey\"\nDETAIL: Key "
           "(p)=(99) is not present in table \"par\".;"_s +
               Pg.arg(u"23503"_s)
        << QStringList{u"p"_s} << QStringList{u"99"_s};
    // The column is named twice, in the message and in DETAIL, and is still reported once.
    QTest::newRow("PostgreSQL: a value for a generated column")
        << 1L
        << u"ERROR: cannot insert a non-DEFAULT value into column \"g\"\nDETAIL: Column \"g\" is a generated "
           "column.;"_s +
               Pg.arg(u"428C9"_s)
        << QStringList{u"g"_s} << QStringList{};
    QTest::newRow("PostgreSQL: a value for an identity column")
        << 1L
        << u"ERROR: cannot insert a non-DEFAULT value into column \"id\"\nDETAIL: Column \"id\" is an identity "
           "column defined as GENERATED ALWAYS.;"_s +
               Pg.arg(u"428C9"_s)
        << QStringList{u"id"_s} << QStringList{};
    QTest::newRow("PostgreSQL: a column the table lacks")
        << 1L << u"ERROR: column \"nope\" of relation \"tag\" does not exist;"_s + Pg.arg(u"42703"_s)
        << QStringList{u"nope"_s} << QStringList{};
    // A syntax error quotes SQL near a name. That is no refusal of a column, so nothing is
    // reported.
    QTest::newRow("PostgreSQL: a syntax error at a column's name")
        << 1L << u"ERROR: syntax error at or near \"tag\";"_s + Pg.arg(u"42601"_s) << QStringList{} << QStringList{};

    // MariaDB, the same table.
    QTest::newRow("MariaDB: a check on another column")
        << 4025L << Maria + u"CONSTRAINT `tag.id` failed for `probe84`.`tag` (23000)"_s << QStringList{}
        << QStringList{};
    // The MariaDB rows run the same refusals through the other text form, with names in single
    // quotes or backquotes.
    QTest::newRow("MariaDB: a null where none is taken")
        << 1048L << Maria + u"Column 'tag' cannot be null (23000)"_s << QStringList{u"tag"_s} << QStringList{};
    QTest::newRow("MariaDB: a null, the column's name holding quotes")
        << 1048L << Maria + u"Column 'My \"q\" col' cannot be null (23000)"_s << QStringList{u"My \"q\" col"_s}
        << QStringList{};
    // The name holds an apostrophe, "it's". It is read up to "' at row", not up to the first quote
    // that follows.
    QTest::newRow("MariaDB: a value too long") << 1406L << Maria + u"Data too long for column 'it's' at row 1 (22001)"_s
                                               << QStringList{u"it's"_s} << QStringList{};
    QTest::newRow("MariaDB: a number out of range")
        << 1264L << Maria + u"Out of range value for column 'n' at row 1 (22003)"_s << QStringList{u"n"_s}
        << QStringList{};
    QTest::newRow("MariaDB: no such member of an enum")
        << 1265L << Maria + u"Data truncated for column 'c_enum' at row 1 (01000)"_s << QStringList{u"c_enum"_s}
        << QStringList{};
    // A backquoted qualified name `schema`.`table`.`column` yields only its last part.
    QTest::newRow("MariaDB: a value its type cannot read")
        << 1366L << Maria + u"Incorrect integer value: 'x' for column `probe84`.`tag`.`n` at row 1 (22007)"_s
        << QStringList{u"n"_s} << QStringList{};
    // A doubled backquote inside a backquoted name stands for one, so `a``b` gives a`b.
    QTest::newRow("MariaDB: a date its type cannot read, the column's name holding quotes")
        << 1292L << Maria + u"Incorrect date value: '2020-13-45' for column `probe84`.`tag`.`a``b` at row 1 (22007)"_s
        << QStringList{u"a`b"_s} << QStringList{};
    // A MariaDB duplicate entry names only the key, never its columns, so the list stays empty.
    // The key itself is checked in the last slot.
    QTest::newRow("MariaDB: a key there already")
        << 1062L << Maria + u"Duplicate entry '5' for key 'u' (23000)"_s << QStringList{} << QStringList{};
    QTest::newRow("MariaDB: a primary key there already")
        << 1062L << Maria + u"Duplicate entry '1' for key 'PRIMARY' (23000)"_s << QStringList{} << QStringList{};
    // The foreign key's own columns come back in order with `` undoubled. The referenced columns
    // (id, v) are left out.
    QTest::newRow("MariaDB: a parent row that is not there")
        << 1452L
        << Maria + u"Cannot add or update a child row: a foreign key constraint fails (`probe84`.`tag`, CONSTRAINT "
                   "`tag_ibfk_1` FOREIGN KEY (`p`, `q``r`) REFERENCES `par` (`id`, `v`)) (23000)"_s
        << QStringList{u"p"_s, u"q`r"_s} << QStringList{};
    QTest::newRow("MariaDB: a value for a generated column")
        << 1906L << Maria + u"The value specified for generated column 'g' in table 'tag' has been ignored (HY000)"_s
        << QStringList{u"g"_s} << QStringList{};
    QTest::newRow("MariaDB: a column left out that has no default")
        << 1364L << Maria + u"Field 'note' doesn't have a default value (HY000)"_s << QStringList{u"note"_s}
        << QStringList{};
    QTest::newRow("MariaDB: a column the table lacks")
        << 1054L << Maria + u"Unknown column 'nope' in 'INSERT INTO' (42S22)"_s << QStringList{u"nope"_s}
        << QStringList{};
    // The text near the error quotes `note`, but a syntax error names no column.
    QTest::newRow("MariaDB: a syntax error at a column's name")
        << 1064L
        << Maria + u"You have an error in your SQL syntax; check the manual that corresponds to your MariaDB server "
                   "version for the right syntax to use near '`note`) values (1, 'x')' at line 1 (42000)"_s
        << QStringList{} << QStringList{};
}

// Both lists are compared whole, so order and count matter as well as content.
void tst_RefusedColumns::aRefusalNamesOnlyTheColumnsTheServerNames()
{
    QFETCH(long, number);
    QFETCH(QString, text);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    const modGenerateData::RefusedColumns refused = modGenerateData::refusedColumnsOf(DbError(number, text));
    QCOMPARE(refused.columns, columns);
    QCOMPARE(refused.values, values);
}

// Rows where words elsewhere in the text could pass for a column. Only the message's own line may
// give one.
void tst_RefusedColumns::aColumnIsReadFromTheMessageLineOnly_data()
{
    // Table "tag" (id, tag, note); a trigger on it writes table "other" (x not null).
    QTest::addColumn<long>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("columns");
    // An empty string where the message names no table.
    QTest::addColumn<QString>("table"); // that the server names as holding them

    // The older PostgreSQL form lacks "of relation", so the column is still found but the table
    // stays empty.
    QTest::newRow("PostgreSQL before 14: a null where none is taken")
        << 1L
        << u"ERROR: null value in column \"tag\" violates not-null constraint\nDETAIL: Failing row contains (1, "
           "null).;"_s +
               Pg.arg(u"23502"_s)
        << QStringList{u"tag"_s} << QString();
    // The column belongs to "other", the table a trigger writes. Reporting that table lets a
    // caller see the name is not a column of "tag".
    QTest::newRow("PostgreSQL: a null in the table a trigger writes")
        << 1L
        << u"ERROR: null value in column \"x\" of relation \"other\" violates not-null constraint\nDETAIL: Failing "
           "row contains (null).;"_s +
               Pg.arg(u"23502"_s)
        << QStringList{u"x"_s} << u"other"_s;
    QTest::newRow("PostgreSQL before 14: a null in the table a trigger writes")
        << 1L
        << u"ERROR: null value in column \"x\" violates not-null constraint\nDETAIL: Failing row contains (null).;"_s +
               Pg.arg(u"23502"_s)
        << QStringList{u"x"_s} << QString();
    // An expression index key comes back verbatim as "lower(tag::text)". columnsOfTable later
    // drops such a name, as row 414 shows.
    QTest::newRow("PostgreSQL: a unique expression index")
        << 1L
        << u"ERROR: duplicate key value violates unique constraint \"tag_lower_idx\"\nDETAIL: Key "
           "(lower(tag::text))=(abc) already exists.;"_s +
               Pg.arg(u"23505"_s)
        << QStringList{u"lower(tag::text)"_s} << QString();
    // For a foreign key the table reported is the child from 'on table "tag"', not the parent
    // "par".
    QTest::newRow("PostgreSQL: a parent row that is not there names the child's table")
        << 1L
        << u"ERROR: insert or update on table \"tag\" violates foreign key constraint \"tag_p_fkey\"\nDETAIL: Key "
           "(p)=(99) is not present in table \"par\".;"_s +
               Pg.arg(u"23503"_s)
        << QStringList{u"p"_s} << u"tag"_s;
    // The failing row quotes the values, which may read as a message of their own.
    QTest::newRow("PostgreSQL: a value in the failing row that reads as a column")
        << 1L
        << u"ERROR: new row for relation \"tag\" violates check constraint \"tag_c\"\nDETAIL: Failing row contains "
           "(1, column \"note\" of relation \"tag\" does not exist).;"_s +
               Pg.arg(u"23514"_s)
        << QStringList{} << QString();
    // The failing row's values contain "Key (note)=(1) already exists"; being inside DETAIL's row
    // data, they must not be read as a key.
    QTest::newRow("PostgreSQL: a value in the failing row that reads as a key")
        << 1L
        << u"ERROR: new row for relation \"tag\" violates check constraint \"tag_c\"\nDETAIL: Failing row contains "
           "(1, Key (note)=(1) already exists).;"_s +
               Pg.arg(u"23514"_s)
        << QStringList{} << QString();
    QTest::newRow("MariaDB: a null in the table a trigger writes")
        << 1048L << Maria + u"Column 'x' cannot be null (23000)"_s << QStringList{u"x"_s} << QString();
    // The duplicated entry itself reads as a not-null message. Since entries are values, no column
    // comes of it.
    QTest::newRow("MariaDB: a key there already, its value reading as a column")
        << 1062L << Maria + u"Duplicate entry 'Column 'note' cannot be null' for key 'u' (23000)"_s << QStringList{}
        << QString();
    // The value holds a whole "for column ... note" phrase. The column read is the one before the
    // closing " at row 1 (22007)", giving n in tag.
    QTest::newRow("MariaDB: a value its type cannot read, reading as another column")
        << 1366L
        << Maria + u"Incorrect integer value: 'x' for column `probe84`.`tag`.`note` at row 1' for column "
                   "`probe84`.`tag`.`n` at row 1 (22007)"_s
        << QStringList{u"n"_s} << u"tag"_s;
    // Here the column's own name contains "' at row 1". The name runs to the last "' at row", so
    // that text stays in it.
    QTest::newRow("MariaDB: a value too long, its name holding the words after it")
        << 1406L << Maria + u"Data too long for column 'a' at row 1' at row 1 (22001)"_s
        << QStringList{u"a' at row 1"_s} << QString();
    // A duplicate on a unique generated column still gives only the key 'g', so no column is
    // listed.
    QTest::newRow("MariaDB: a unique generated column")
        << 1062L << Maria + u"Duplicate entry 'abc' for key 'g' (23000)"_s << QStringList{} << QString();
    // The table reported is the child from `probe84`.`tag` in the parentheses, not `par`.
    QTest::newRow("MariaDB: a parent row that is not there names the child's table")
        << 1452L
        << Maria + u"Cannot add or update a child row: a foreign key constraint fails (`probe84`.`tag`, CONSTRAINT "
                   "`tag_ibfk_1` FOREIGN KEY (`p`) REFERENCES `par` (`id`)) (23000)"_s
        << QStringList{u"p"_s} << u"tag"_s;
}

void tst_RefusedColumns::aColumnIsReadFromTheMessageLineOnly()
{
    QFETCH(long, number);
    QFETCH(QString, text);
    QFETCH(QStringList, columns);
    QFETCH(QString, table);
    const modGenerateData::RefusedColumns refused = modGenerateData::refusedColumnsOf(DbError(number, text));
    QCOMPARE(refused.columns, columns);
    QCOMPARE(refused.table, table);
}

// Feeds columnsOfTable names and a table by hand, checked against table "tag" with columns id, Tag
// and note.
void tst_RefusedColumns::aNameIsAColumnOnlyOfItsOwnTable_data()
{
    // The refused row went into table "tag" (id, Tag, note).
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("a column of the table") << QStringList{u"note"_s} << QString() << QStringList{u"note"_s};
    // "TAG" matches "tag" without regard to case, and the name "tag" comes back in the table's own
    // spelling, "Tag".
    QTest::newRow("in the server's case") << QStringList{u"tag"_s} << u"TAG"_s << QStringList{u"Tag"_s};
    QTest::newRow("a key of two of its columns")
        << QStringList{u"id"_s, u"note"_s} << u"tag"_s << QStringList{u"id"_s, u"note"_s};
    // An empty table means the refused table itself. Even so, x is not among its columns, so the
    // result is empty.
    QTest::newRow("a column it lacks") << QStringList{u"x"_s} << QString() << QStringList{};
    QTest::newRow("an expression") << QStringList{u"lower(note::text)"_s} << QString() << QStringList{};
    // One unknown name empties the whole result rather than dropping only x.
    QTest::newRow("one of two it lacks") << QStringList{u"id"_s, u"x"_s} << QString() << QStringList{};
    // The refusal named another table, so a same-named column of "tag" is not taken.
    QTest::newRow("a column of that name in another table") << QStringList{u"note"_s} << u"other"_s << QStringList{};
}

void tst_RefusedColumns::aNameIsAColumnOnlyOfItsOwnTable()
{
    QFETCH(QStringList, names);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    modGenerateData::RefusedColumns refused;
    refused.columns = names;
    refused.table = table;
    QCOMPARE(modGenerateData::columnsOfTable(refused, u"tag"_s, {u"id"_s, u"Tag"_s, u"note"_s}), columns);
}

// Rows for key and primary-key detection. Each passes number 1062, the PostgreSQL ones included.
void tst_RefusedColumns::aDuplicateOfThePrimaryKeyIsToldByTheKeysName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("primaryKey");
    // The key name is given without any table prefix, so "tag.PRIMARY" gives "PRIMARY".
    QTest::addColumn<QString>("key"); // the key the refusal names, without its table
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("MariaDB") << Maria + u"Duplicate entry '1-x' for key 'PRIMARY' (23000)"_s << true << u"PRIMARY"_s
                             << QStringList{};
    QTest::newRow("MySQL, the key after its table")
        << Maria + u"Duplicate entry '1' for key 'tag.PRIMARY' (23000)"_s << true << u"PRIMARY"_s << QStringList{};
    // A secondary key 'u' is not the primary key, so primaryKey is false.
    QTest::newRow("another key") << Maria + u"Duplicate entry '5' for key 'u' (23000)"_s << false << u"u"_s
                                 << QStringList{};
    // The entry is the row's value, which may read like anything.
    QTest::newRow("another key, its entry naming the primary one")
        << Maria + u"Duplicate entry 'x' for key 'PRIMARY'' for key 'u' (23000)"_s << false << u"u"_s << QStringList{};
    // For PostgreSQL the key is the constraint's name, primaryKey stays false, and the columns
    // still come from DETAIL.
    QTest::newRow("PostgreSQL: a unique constraint")
        << u"ERROR: duplicate key value violates unique constraint \"tag_tag_key\"\nDETAIL: Key (tag)=(abc) "
           "already exists.;"_s +
               Pg.arg(u"23505"_s)
        << false << u"tag_tag_key"_s << QStringList{u"tag"_s};
    // A refusal that is not about a key leaves the key empty but still reports its column.
    QTest::newRow("PostgreSQL: a refusal of another kind")
        << u"ERROR: null value in column \"tag\" of relation \"tag\" violates not-null constraint;"_s +
               Pg.arg(u"23502"_s)
        << false << QString() << QStringList{u"tag"_s};
}

void tst_RefusedColumns::aDuplicateOfThePrimaryKeyIsToldByTheKeysName()
{
    QFETCH(QString, text);
    QFETCH(bool, primaryKey);
    QFETCH(QString, key);
    QFETCH(QStringList, columns);
    const modGenerateData::RefusedColumns refused = modGenerateData::refusedColumnsOf(DbError(1062, text));
    QCOMPARE(refused.primaryKey, primaryKey);
    QCOMPARE(refused.key, key);
    QCOMPARE(refused.columns, columns);
}

// QTEST_GUILESS_MAIN is used because these checks show no widgets, only parse strings.
QTEST_GUILESS_MAIN(tst_RefusedColumns)
#include "tst_refusedcolumns.moc"
