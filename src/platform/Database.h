#pragma once

#include "platform/Errors.h"
#include "platform/NameRules.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace kestrova::db
{

//! A key of the repository as a bound value: ids are held in longs, the engine binds 64 bits.
inline QVariant idValue(long id)
{
    return QVariant(qlonglong(id));
}

//! The DAO field type numbers. Embedded files carry them in their declared column types
//! (see jetTypeName / daoTypeFromDeclared), so a table made by Table_Create reads back with
//! the same numbers.
enum class DaoType : int {
    Unknown = 0,
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Binary = 9,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
    Guid = 15,
    BigInt = 16,
    VarBinary = 17,
    Char = 18,
    Numeric = 19,
    Decimal = 20,
    Float = 21,
    Time = 22,
    TimeStamp = 23,
};

//! Declared type used in an embedded file for a DAO type ("TEXT(50)", "INTEGER", "DATETIME", ...).
//! Text and Char take the size; every name keeps the values' own type under SQLite's affinity rules.
QString jetTypeName(DaoType type, int size = 0);
//! The DAO type of an embedded file's declared column type; Unknown when it is none of ours.
//! Only the type part counts ("TEXT(50) NOT NULL COLLATE NOCASE" is Text). Common foreign names are
//! understood too: VARCHAR(n) is Text, INT is Long, REAL is Double, BLOB is LongBinary, and a text
//! type without a length (TEXT, VARCHAR, CLOB) is Memo. size receives the field's DAO size: the
//! length of Text, Char, Binary and VarBinary, the byte width of fixed types (Long 4, Double 8, ...),
//! 0 for Memo and LongBinary.
DaoType daoTypeFromDeclared(const QString &declared, int *size = nullptr);
//! The byte width of a fixed DAO type (Long 4, Double 8, ...); 0 for the types whose size is a
//! length (Text, Char, Binary, VarBinary) and for Memo and LongBinary.
int daoFixedSize(DaoType type);
//! The ODBC SQL type code (SQL_VARCHAR, ...) that corresponds to a DAO type.
int odbcTypeFromDao(DaoType type);
//! A table or column name as an embedded file's statements write it: in square brackets, or in
//! double quotes ('"' doubled) when it holds a "]", which the engine cannot read inside brackets.
QString embeddedName(const QString &name);

//! One column of a result or of a catalog table.
struct FieldInfo {
    QString name;
    QString typeName; //!< native type name: the declared type, or the ODBC TYPE_NAME
    int odbcType = 0; //!< ODBC SQL type code, 0 when unknown
    DaoType daoType = DaoType::Unknown;
    qint64 size = 0; //!< character length or column size; the DAO field size in an embedded file
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    int position = 0; //!< from 1, in catalog results
    QString defaultValue;
};

//! The digits a DAO number type holds (Long 10, Double 15, ...); 0 for the types that are no numbers.
int daoPrecision(DaoType type);
//! An embedded file's field as its declared type describes it: its DAO and ODBC types, its DAO
//! size, and the digits it holds (a numeric's or decimal's own, where it declares them).
void describeDeclaredType(FieldInfo &f, const QString &declared);

struct TableInfo {
    QString owner; //!< schema; "" for an embedded file
    QString name;
    QString type; //!< "TABLE", "VIEW", "SYSTEM TABLE", ...
};

struct IndexInfo {
    QString name;
    bool unique = false;
    bool primary = false;
    QStringList columns; //!< in key order
};

struct ForeignKeyInfo {
    QString name;
    QString owner; //!< owner and table of the referencing (child) table
    QString table;
    QStringList columns;
    QString refOwner; //!< owner and table of the referenced (parent) table
    QString refTable;
    QStringList refColumns; //!< same order as columns
};

class Database;

//! The rows of one query, read in full when it is opened. Rows of a query over one table of an
//! embedded file can be added, edited and removed (DAO's AddNew/Edit/Update/Delete); field names
//! are matched without regard to case, as the engine does.
class Recordset
{
public:
    Recordset() = default;

    bool eof() const { return m_pos >= m_rows.size(); }
    bool bof() const { return m_pos < 0 || m_rows.isEmpty(); }
    //! Goes to the next row; after remove() it goes to the row that followed the removed one.
    //! Throws DbError 3021 at the end.
    void moveNext();
    void moveFirst()
    {
        m_pos = 0;
        m_onRemoved = false;
    }
    void moveLast()
    {
        m_pos = m_rows.isEmpty() ? 0 : m_rows.size() - 1;
        m_onRemoved = false;
    }
    void move(int row)
    {
        m_pos = row;
        m_onRemoved = false;
    }
    int absolutePosition() const { return m_pos; }
    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    int fieldCount() const { return m_fields.size(); }
    const FieldInfo &field(int index) const { return m_fields.at(index); }
    const QVector<FieldInfo> &fields() const { return m_fields; }
    //! Index of a field by name without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    //! Value of a field in the current row (a null QVariant for null). Throws DbError 3265 for an
    //! unknown name and 3021 when there is no current row.
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    QVariant operator[](const QString &name) const { return value(name); }

    // Convenience readers that treat null as empty or zero.
    QString text(const QString &name) const;
    qint64 number(const QString &name) const;
    bool flag(const QString &name) const;

    bool updatable() const { return m_db != nullptr && !m_table.isEmpty(); }
    //! Begins a new row; fields not set take the column's default. Throws DbError 3027 when the
    //! recordset is not updatable.
    void addNew();
    void edit();
    //! Sets a field of the row begun with addNew or edit (DbError 3020 without one).
    void setValue(const QString &name, const QVariant &value);
    //! Writes the row begun with addNew or edit; the recordset then stands on that row, read back
    //! from the table so that defaults show. A new row is appended at the end of the recordset.
    void update();
    void cancelUpdate();
    //! Deletes the current row from the table and from the recordset. As in DAO there is then no
    //! current row (DbError 3167) until the next move; moveNext goes to the row after it.
    void remove();

    //! Table of a single-table query ("" otherwise).
    const QString &tableName() const { return m_table; }

private:
    friend class Database;
    friend class SqliteDatabase;
    friend class OdbcDatabase;

    enum class EditMode { None, AddNew, Edit };

    void requireRow() const;

    Database *m_db = nullptr;
    QString m_table;
    int m_keyIndex = -1;         //!< hidden row key of an embedded table (rowid), -1 when none
    QVector<FieldInfo> m_fields; //!< visible fields
    QVector<QVector<QVariant>> m_rows;
    QVector<qint64> m_keys; //!< row key of each row when m_keyIndex >= 0
    int m_pos = 0;
    EditMode m_editMode = EditMode::None;
    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
    QStringList m_baseColumns; //!< table column behind each field ("" for an expression)
    QString m_rowSql;          //!< reads one row of a single-table recordset by its key
    bool m_onRemoved = false;  //!< the current row was just removed
};

//! A statement prepared once and run many times with new bound values. It must not outlive
//! its database; after the database is closed execute throws.
class Statement
{
public:
    virtual ~Statement() = default;
    //! Runs the statement with these values for its "?" markers; gives back the rows affected.
    virtual qint64 execute(const QVariantList &params) = 0;
};

enum class Backend { EmbeddedFile, Odbc };

//! Whether an embedded file holds its rows to the foreign keys that its tables declare.
enum class ForeignKeys {
    Ignored,  //!< the program's own files, whose dependent rows the program deletes itself
    Enforced, //!< a user's file (a target or a source), which keeps its keys as its engine would
};

//! One open database: an embedded file or an ODBC connection. Never shows UI; every failure
//! is a DbError carrying the engine's number and text.
class Database
{
public:
    virtual ~Database() = default;

    //! Opens an existing embedded file; the key decrypts an encrypted one. Never creates a file:
    //! a missing file is DbError 3024. A wrong key or a file that is no database is DbError 3343.
    static std::unique_ptr<Database> openFile(const QString &path, const QString &key = {}, bool readOnly = false,
                                              ForeignKeys keys = ForeignKeys::Ignored);
    //! Creates a new, empty embedded file that only its owner may read or write, as its journals
    //! then are (replacing nothing: the file must not exist). Journals that an earlier file of
    //! that path left go first.
    static std::unique_ptr<Database> createFile(const QString &path, const QString &key = {});
    //! Creates a new file at the path as createFile does, has build fill it and closes it. A file
    //! that cannot be made whole (a full disk, a failing build) goes again, its journal with it, so
    //! that nobody takes it for a finished one; the error goes on to the caller.
    static void createWholeFile(const QString &path, const QString &key,
                                const std::function<void(Database &)> &build = {});
    //! Removes the engine's journals beside a file (its rollback journal, write-ahead log and
    //! shared-memory index). Only for a path where the caller has just put a new database, or is
    //! about to: the engine would take an earlier database's journal for the new one's and roll
    //! its pages into it.
    static void removeJournals(const QString &path);
    //! Connects through the unixODBC driver manager with a connection string as the driver takes it.
    static std::unique_ptr<Database> openOdbc(const QString &connectionString);

    virtual Backend backend() const = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    //! Runs a statement with bound values; gives back the rows affected.
    virtual qint64 execute(const QString &sql, const QVariantList &params = {}) = 0;
    virtual Recordset openRecordset(const QString &sql, const QVariantList &params = {}) = 0;
    //! The rows of a statement that a user typed, each value as the database holds it, for showing:
    //! a server's own text of it (all digits of a fraction or a time), an embedded file's stored
    //! value. Nothing is rounded to a date, time or double on the way.
    virtual Recordset openStoredRecordset(const QString &sql) = 0;
    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    //! First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Catalog. An owner of "" means any owner (ODBC with schemas), the connection's own database
    // (ODBC where the owner is the catalog) or the only one (embedded file). Tables of an embedded
    // file come in name order and their names match without regard to case; a table that does not
    // exist has no columns, keys or indexes.
    virtual QVector<TableInfo> tables(const QString &owner = {}, bool includeViews = false) = 0;
    virtual QVector<FieldInfo> columns(const QString &owner, const QString &table) = 0;
    virtual QStringList primaryKey(const QString &owner, const QString &table) = 0;
    virtual QVector<IndexInfo> indexes(const QString &owner, const QString &table) = 0;
    //! Foreign keys of a child table.
    virtual QVector<ForeignKeyInfo> foreignKeys(const QString &owner, const QString &table) = 0;
    bool tableExists(const QString &table);
    //! The owner of a table is the database (catalog) that holds it, as on a server whose driver
    //! reports catalogs and no schemas: an owner names a database, and "" the connection's own.
    virtual bool ownersAreCatalogs() const { return false; }

    //! The character that opens a quoted identifier ("\"" for most, "[" never: embedded files use "\"").
    virtual QString identifierQuote() const = 0;
    //! An identifier quoted for this database, with embedded quote characters doubled.
    QString quoteIdentifier(const QString &name) const;
    //! How this database reads a name: its quote, how it folds a bare name's case and the words
    //! it reserves, as its driver and the server itself tell them.
    const NameRules &nameRules() const { return m_nameRules; }
    //! DBMS product name ("SQLite", "PostgreSQL", ...).
    virtual QString dbmsName() const = 0;
    //! The file of an embedded database; "" for ODBC.
    virtual QString filePath() const { return {}; }

    //! Statements sent so far through execute and the recordset openers: how a caller tells that
    //! an operation sent nothing.
    qint64 statementsSent() const { return m_statementsSent; }

protected:
    friend class Recordset;
    void countStatement() { ++m_statementsSent; }
    NameRules m_nameRules;
    //! Writes a recordset's edit buffer back to its table; gives the new row key for addNew.
    virtual qint64 writeRow(Recordset &rs, bool insert) = 0;
    virtual void deleteRow(Recordset &rs) = 0;

private:
    qint64 m_statementsSent = 0;
};

//! Rolls its transaction back unless commit() was called: the guard every multi-step
//! repository change runs under. Inside an outer transaction of an embedded file it rolls back
//! to its own savepoint, so only its own changes go.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_done = false;
    bool m_owner = false; //!< false when an outer guard already holds a transaction
    QString m_savepoint;  //!< an inner guard's own savepoint on an embedded file
};

} // namespace kestrova::db
