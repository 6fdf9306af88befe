#pragma once

#include "tools/ToolConnection.h"

#include <QDialog>
#include <QVector>

#include <memory>

class QLabel;
class QModelIndex;
class QTableView;

namespace Ui
{
class frmViewData;
}

namespace kestrova
{

class RecordsetModel;
class TableRowsModel;

//! Shows and edits the rows of the tables of one database, and runs statements on it: the target
//! (gViewDataMode "Target"), a value source's database ("Value", gValueCONId) or the connection
//! dialog's details ("frmDatabaseConnection"). It works on a connection of its own, or the
//! connected target's, and closes only its own.
class frmViewData : public QDialog
{
    Q_OBJECT

public:
    explicit frmViewData(QWidget *parent = nullptr);
    ~frmViewData() override;

    //! Sets the controls for the chosen option, Table or SQL.
    void Enable_Disable();
    //! The no-connection state.
    void disableall();
    //! The grid of the connection's protocol.
    QTableView *grid() const { return m_grid; }
    TableRowsModel *tableRows() const { return m_tableRows; }
    QLabel *sbrPanel() const { return m_panel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private slots:
    void cboTable_Click();
    void cmdRun_Click();
    void cmdSQLBuilder_Click();
    void chkAddNew_Click();
    void chkUpdate_Click();
    void chkDelete_Click();
    void cmdClose_Click();

private:
    struct TableName {
        QString owner;
        QString name;
    };

    void Form_Load();
    void fillTables(const QString &ownerFilter, const QString &ignoreOwner, const QString &ignoreTable);
    void applyEditing();
    void showTableRows();
    void deleteCurrentRow();
    //! Writes the new-row line when the grid leaves it for current.
    void leaveNewRow(int previousRow, const QModelIndex &current);
    //! Writes the new-row line when the user finishes it there (Return, or its last cell left).
    void finishNewRow(int row);

    std::unique_ptr<Ui::frmViewData> ui;
    QLabel *m_panel = nullptr;
    QTableView *m_grid = nullptr;
    ToolConnection m_connection;
    TableRowsModel *m_tableRows = nullptr;
    RecordsetModel *m_results = nullptr;
    QVector<TableName> m_tables; //!< the table of each entry of cboTable
    QString m_caption;           //!< the caption of the table shown, while one is
};

} // namespace kestrova
