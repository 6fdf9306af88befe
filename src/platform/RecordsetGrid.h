#pragma once

#include <QObject>

class QTableView;

namespace kestrova
{

class RecordsetModel;
class TypedValueDelegate;

//! Makes a table view behave as a data-bound grid over a RecordsetModel: hidden columns, a
//! drop-down editor for choice columns, the pending row written when the user leaves it (the
//! grid returns to it when the write is refused), a refused cell keeps its editor and what was
//! typed, Delete deletes the current row, and Escape leaves the cell being edited, then forgets
//! the pending changes (those of a new row only after asking).
class RecordsetGrid : public QObject
{
    Q_OBJECT

public:
    RecordsetGrid(QTableView *view, RecordsetModel *model);

    //! Hides the columns the model marks hidden (again after a column setting changed).
    void applyColumns();
    //! Makes a row current, as a click on it would.
    void setCurrentRow(int row);
    int currentRow() const;
    //! Writes into the model what the open cell editor holds, as leaving the cell does: a key or
    //! the title bar that closes the window moves no focus, so the editor would keep it. False
    //! when the model refused it; the editor stays open with what was typed.
    bool commitEdit();

signals:
    //! The current row changed and the grid stays on it (emitted after a refused move too,
    //! never for it).
    void rowChanged(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void currentChanged(int row, int previous);

    QTableView *m_view;
    RecordsetModel *m_model;
    TypedValueDelegate *m_delegate = nullptr;
    bool m_returning = false;
};

} // namespace kestrova
