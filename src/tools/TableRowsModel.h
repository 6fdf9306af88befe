#pragma once

#include "platform/Database.h"
#include "platform/ValueText.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kestrova
{

//! The rows of one database table for the data viewer, read a page at a time as the view asks for
//! them and forgotten again beyond a few pages, so a table of any size opens at once and scrolling
//! through it keeps memory flat. Rows are ordered by the primary key; changes are written at once
//! by bound INSERT, UPDATE and DELETE statements keyed by it; a cell left as it was writes nothing.
//! Every value shows and edits as the database's own text of it, at its full precision; a binary
//! value shows and is typed as "\x" and its hex digits. What a column cannot keep exactly is refused with
//! a message before anything is sent. A table without a primary key has no way to name a row, so
//! it is shown read-only.
class TableRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using CellForm = db::ColumnKind::Form;
    using Check = db::ColumnKind::Check;

    //! Rows read in one statement.
    static constexpr int PageSize = 200;
    //! Pages kept; older ones are read again when the view returns to them.
    static constexpr int PagesKept = 8;

    explicit TableRowsModel(QObject *parent = nullptr);

    //! Shows the table owner.name of the database (owner "" for none). Engine errors are thrown and
    //! leave the model as it was.
    void open(db::Database &database, const QString &owner, const QString &name);
    void clear();

    //! The database of the table shown; null before the first open.
    db::Database *database() const { return m_database; }
    //! The table in the statements: owner and name quoted apart for the backend.
    QString qualifiedName() const { return m_qualified; }
    bool hasPrimaryKey() const { return !m_keyColumns.isEmpty(); }
    void setEditing(bool update, bool addNew, bool remove);
    bool canUpdate() const { return m_update && hasPrimaryKey(); }
    bool canAdd() const { return m_addNew && hasPrimaryKey(); }
    bool canDelete() const { return m_delete && hasPrimaryKey(); }

    //! Rows of the table (the new-row line not counted).
    int tableRowCount() const { return m_count; }
    bool isNewRowLine(int row) const { return canAdd() && row == m_count; }
    //! A value of a row as read from the table; null on the new-row line.
    QVariant value(int row, int column) const;
    //! The text a cell shows for a value of a column: null stays null, bytes as "\x" and their hex digits.
    QVariant shownText(int column, const QVariant &value) const;
    //! Pages held now, for the memory check of the benchmark and tests.
    int pagesHeld() const { return m_pages.size(); }

    //! Writes the values typed on the new-row line as a new row. False when there is none or it
    //! failed (the error is thrown and the typed values stay).
    bool submitNewRow();
    //! True when something is typed on the new-row line.
    bool hasNewRowValues() const;
    //! Forgets what was typed on the new-row line.
    void clearNewRow();
    //! Deletes a row from the table. Engine errors are thrown and the row stays.
    void deleteRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    //! A write failed; the model is as it was before it. The owner shows the error, with the file
    //! that refused it and why where the error names one.
    void writeFailed(qint64 number, const QString &description, const QString &fileReason);

private:
    const QVector<QVariant> &rowAt(int row) const;
    //! The row's key as read, exactly: each value, or its text for a key read as text.
    QVariantList keyValues(int row) const;
    //! The value to write for what the user typed in a column; throws when it cannot be stored as typed.
    QVariant toStored(int column, const QVariant &typed) const;
    //! The WHERE clause that names one row by its key.
    QString keyCondition() const;
    //! Runs an UPDATE or DELETE of one row by its key; throws, changing nothing, unless the
    //! statement changed exactly that one row.
    void changeOneRow(int row, const QString &sql, QVariantList values);
    void reread();

    db::Database *m_database = nullptr;
    QString m_qualified;
    QVector<db::FieldInfo> m_fields;
    QStringList m_quotedColumns;
    //! How each column is read, shown and checked; a column shown as text is read through a cast
    //! to text, and so matched by that text.
    QVector<db::ColumnKind> m_kinds;
    QVector<int> m_keyColumns; //!< field index of each primary-key column, in key order
    //! For each key column, the index of its text in a read row when it is read apart, else -1
    QVector<int> m_keyTexts;
    QString m_selectSql; //!< without its LIMIT, which each page adds
    int m_count = 0;
    bool m_update = false;
    bool m_addNew = false;
    bool m_delete = false;

    mutable QHash<int, QVector<QVector<QVariant>>> m_pages;
    mutable QList<int> m_recent; //!< page numbers, most recently used last
    QVector<QVariant> m_newRow;  //!< the values typed on the new-row line
};

} // namespace kestrova
