#pragma once

#include "platform/Database.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <functional>

namespace kestrova
{

//! The rows of a grid: a recordset shown through named columns, handed to the view in chunks
//! as it scrolls. Null shows as empty, a date and time in the system locale's short form unless
//! the column says how its values show.
//!
//! Made editable, it behaves as a data-bound grid: a cell edit is checked at once, the row's
//! changes are kept until the row is left (submitRow) and then written to its table; a new row
//! begins on the new-row line at the end; a deleted row is deleted from its table at once. The
//! owner's hooks fill, check and refuse; a refusal is shown to the user and the row is kept as
//! it was, so nothing typed is lost.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! A stored value and the text a grid shows for it.
    struct Choice {
        QString value;
        QString text;
    };

    //! A grid column, filled by name: {.caption = u"Name"_s, .field = u"Name"_s, .readOnly = true}.
    struct Column {
        QString caption{};
        QString field{}; //!< "" for a computed column
        bool visible = true;
        bool readOnly = false;
        bool shaded = false;                        //!< painted in the window's background colour
        QVector<Choice> choices{};                  //!< the cell is one of these, picked from a list by its text
        std::function<QVariant(int row)> compute{}; //!< the contents of a computed column
        bool checkable = false;                     //!< a yes/no field, shown and set as a check box
        //! The text a cell shows for a value that is not null, in place of the grid's own
        std::function<QVariant(const QVariant &value)> text{};
    };

    //! A hook's answer. A refusal's message is shown in an exclamation box; an empty message
    //! refuses silently (the hook has said why itself, or there is nothing to say).
    struct Verdict {
        bool accepted = true;
        QString message;
        static Verdict accept() { return {}; }
        static Verdict refuse(const QString &message = {}) { return {false, message}; }
    };

    //! What the owner does around each change. Every hook is optional; "row" is the grid row,
    //! whose values (pending ones included) value() gives and setFieldValue() changes.
    struct Hooks {
        //! A cell edit, before the grid takes it; may change the value.
        std::function<Verdict(int row, const QString &field, QVariant &value)> validate;
        //! A new row has begun on the new-row line: fill its defaults.
        std::function<void(int row)> newRow;
        std::function<Verdict(int row)> beforeInsert;
        std::function<void(int row)> afterInsert;
        std::function<Verdict(int row)> beforeUpdate;
        std::function<void(int row)> afterUpdate;
        //! Runs inside the deletion's transaction: what it writes is undone if the row stays.
        std::function<Verdict(int row)> beforeDelete;
        std::function<void()> afterDelete;
        //! Runs inside the write's transaction once the row is written (isNew for an added row),
        //! before the after hooks: what it writes goes with the row, and its error undoes both.
        std::function<void(int row, bool isNew)> written;
        //! Whether a cell of the row may enter edit mode; unset, every editable column's may.
        std::function<bool(int row, const QString &field)> editable;
    };

    //! The texts of a choice column's list (QStringList), for the grid's drop-down editor.
    static constexpr int ChoicesRole = Qt::UserRole + 1;
    //! True for a column painted in the window's background colour; the grid paints it.
    static constexpr int ShadedRole = Qt::UserRole + 2;

    explicit RecordsetModel(QVector<Column> columns, QObject *parent = nullptr);

    //! Shows these rows in place of the ones shown, dropping any pending change. With a database,
    //! each write (with its before hook) runs in one transaction there.
    void setRecordset(db::Recordset rows, db::Database *database = nullptr);
    //! Shows no rows and offers no new-row line.
    void clear();
    //! Allows editing, adding and deleting rows of a single-table recordset.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void setColumnReadOnly(const QString &field, bool readOnly);
    //! Shows a yes/no field as a check box that a click sets, where the cell is editable.
    void setColumnCheckable(const QString &field);
    const Column &column(int index) const { return m_columns.at(index); }

    //! A field of a row (any field of the recordset, shown or not), its pending value while the
    //! row is being edited; null past the end and on the new-row line.
    QVariant value(int row, const QString &field) const;
    //! Sets a field of a row without the cell check, beginning its edit (for the owner's hooks).
    void setFieldValue(int row, const QString &field, const QVariant &value);
    //! The grid column that shows the field, -1 when none does.
    int columnOf(const QString &field) const;
    //! The first row whose field equals the value (fetching as far as needed); -1 when none.
    int findRow(const QString &field, const QVariant &value);

    //! Rows that are rows of the table or about to be (the new-row line not counted).
    int dataRowCount() const { return m_fetched + (m_pendingNew ? 1 : 0); }
    bool isNewRowLine(int row) const;
    //! The row being edited, -1 when none.
    int pendingRow() const { return m_pendingRow; }
    bool isPendingNew() const { return m_pendingNew; }
    //! True when the user has typed into the pending row (values the hooks set do not count).
    bool pendingHasTypedValues() const { return m_typed; }

    //! Writes the pending row to its table. False when it was refused or failed: the refusal has
    //! been shown and the row keeps its pending values.
    bool submitRow();
    //! Forgets the pending row's changes (a pending new row goes away).
    void cancelRow();
    //! Deletes a row from its table. False when it was refused or failed (the row stays).
    bool deleteRow(int row);
    //! Takes a row out of the grid (the caller has deleted it where it lives).
    void removeShownRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    bool newRowLineShown() const;
    bool beginEdit(int row);
    bool cellEditable(const QModelIndex &index) const;
    void endPending();
    void refuse(const QString &message) const;
    QString shownText(int column, const QVariant &value) const;
    void fetchTo(int shownIndex);

    QVector<Column> m_columns;
    mutable db::Recordset m_rows;
    db::Database *m_database = nullptr;
    bool m_hasRows = false;
    bool m_editable = false;
    Hooks m_hooks;
    QVector<int> m_shown; //!< recordset row of each grid row still shown
    int m_fetched = 0;    //!< grid rows handed to the view so far

    int m_pendingRow = -1;
    bool m_pendingNew = false;
    QVector<QVariant> m_buffer; //!< the pending row, one value per recordset field
    QVector<bool> m_changed;
    bool m_typed = false;
};

} // namespace kestrova
