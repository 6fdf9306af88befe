#pragma once

#include "shell/modKestrova.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui
{
class frmVLESelect;
}

namespace kestrova
{

class RecordsetGrid;
class RecordsetModel;

//! The value picker: one value of one category, returned in gCATId and gVLEId by Select or a
//! double click. It only reads.
class frmVLESelect : public QDialog
{
    Q_OBJECT

public:
    explicit frmVLESelect(QWidget *parent = nullptr);
    ~frmVLESelect() override;

    //! The value grid is available while the current category row has an Id.
    void EnableDisable();

private slots:
    void grdCAT_RowColChange(int row);
    void cmdClose_Click();
    void cmdCancel_Click();

private:
    void Form_Load();

    std::unique_ptr<Ui::frmVLESelect> ui;
    std::optional<modKestrova::ValuesScope> m_values;
    RecordsetModel *datCAT = nullptr;
    RecordsetModel *datVLE = nullptr;
    RecordsetGrid *m_catGrid = nullptr;
    RecordsetGrid *m_vleGrid = nullptr;
};

} // namespace kestrova
