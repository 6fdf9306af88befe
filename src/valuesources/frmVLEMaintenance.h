#pragma once

#include "shell/modKestrova.h"

#include <QDialog>

#include <memory>
#include <optional>

class QModelIndex;

namespace Ui
{
class frmVLEMaintenance;
}

namespace kestrova
{

class MasterDetailGrids;
class RecordsetModel;

//! The generic value lists: categories and their values in two grids over the values database.
//! In mode gVLEMode "Select" it also returns the chosen category in gCATId and gCATDataType.
//! The values database stays open while the dialog is shown and is closed with it.
class frmVLEMaintenance : public QDialog
{
    Q_OBJECT

public:
    explicit frmVLEMaintenance(QWidget *parent = nullptr);
    ~frmVLEMaintenance() override;

    //! Fills the category grid for the chosen type filter and stands on gCATId.
    void fCATDisplay();
    //! The value grid's availability and the Data Type lock for the current category.
    void EnableDisable();
    //! Asks for the direction and renumbers the current category's values.
    void SortValues();

    //! Closing writes the rows being edited first; a refused row keeps the dialog open.
    void done(int result) override;

private slots:
    void cboType_Click();
    void grdCAT_RowColChange(int row);
    void grdCAT_DblClick(const QModelIndex &index);
    void cmdSort_Click();
    void cmdDependsOn_Click();
    void cmdClearDependency_Click();
    void cmdCancel_Click();
    void cmdClose_Click();

private:
    void Form_Load();
    void buildGrids();
    long currentCategoryId() const;
    int currentValueRow() const;
    void returnChoice();
    //! Writes the rows being edited in both grids; false when one was refused.
    bool submitAll();
    //! Writes the value being typed and its row before a button acts on the values; false when
    //! refused or when no values database is open.
    bool writeValueRow();

    std::unique_ptr<Ui::frmVLEMaintenance> ui;
    std::optional<modKestrova::ValuesScope> m_values;
    RecordsetModel *datCAT = nullptr;
    RecordsetModel *datVLE = nullptr;
    MasterDetailGrids *m_grids = nullptr;
    QString EditCATDataType;
    int m_typeIndex = 0; //!< the filter the category grid shows
};

} // namespace kestrova
