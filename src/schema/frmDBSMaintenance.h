#pragma once

#include "platform/RecordsetModel.h"
#include "schema/modSchemaEditor.h"
#include "shell/modKestrova.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui
{
class frmDBSMaintenance;
}

namespace kestrova
{

class MasterDetailGrids;

//! Edits the open definition by hand: its description, its tables and, per table, its columns
//! and foreign keys, with the scenario rules kept in line after every stored change.
class frmDBSMaintenance : public QDialog
{
    Q_OBJECT

public:
    explicit frmDBSMaintenance(QWidget *parent = nullptr);
    ~frmDBSMaintenance() override;

    //! Enables the column grid and the two foreign-key buttons as the current rows allow.
    void EnableDisable();

    RecordsetModel *tableModel() const { return datTAB; }
    RecordsetModel *columnModel() const { return datCOL; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void grdTAB_RowColChange();
    void grdCOL_RowColChange(int row);
    void cmdSetFK_Click();
    void cmdClearFK_Click();
    void cmdClose_Click();

private:
    void buildGrids();
    //! The table grid, its rows' defaults and checks and what goes with a deleted table.
    void buildTableGrid();
    void newTableRow(int row);
    RecordsetModel::Verdict checkTableRow(int row);
    RecordsetModel::Verdict deleteTableRow(int row);
    //! The column grid of the current table: cell checks, defaults, the row checks and the rules
    //! kept in line with every stored change.
    void buildColumnGrid();
    modSchemaEditor::ColumnCells columnCells(int row) const;
    RecordsetModel::Verdict validateColumnCell(int row, const QString &field, QVariant &value);
    void newColumnRow(int row);
    RecordsetModel::Verdict checkColumnRow(int row);
    void columnRowWritten(int row, bool isNew);
    RecordsetModel::Verdict deleteColumnRow(int row);
    void Form_Load();
    long currentTableId() const;
    int currentColumnRow() const;

    std::unique_ptr<Ui::frmDBSMaintenance> ui;
    std::optional<modKestrova::RepositoryScope> m_repository;
    RecordsetModel *datTAB = nullptr;
    RecordsetModel *datCOL = nullptr;
    MasterDetailGrids *m_grids = nullptr;
    QString m_rowDataType;     //!< the stored data type of the column row being written
    QString m_storedReference; //!< role and parent of the column row being written, as stored
    bool m_keyChosen = false;  //!< Set FK is writing the row: its dependencies go even for the same parent
    bool m_closed = false;
};

} // namespace kestrova
