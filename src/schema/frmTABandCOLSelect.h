#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class frmTABandCOLSelect;
}

namespace kestrova
{

class RecordsetGrid;
class RecordsetModel;

//! Picks the parent column of a foreign key: the definition's tables and, for the current one,
//! its columns of the key's data type and size (gCOLDataType, gCOLSize), the key itself left out.
//! Select hands the choice back in gRefTABId and gRefCOLId. It reads through the repository its
//! caller holds open.
class frmTABandCOLSelect : public QDialog
{
    Q_OBJECT

public:
    explicit frmTABandCOLSelect(QWidget *parent = nullptr);
    ~frmTABandCOLSelect() override;

    void EnableDisable();

private slots:
    void grdTAB_RowColChange(int row);
    void cmdSelect_Click();
    void cmdCancel_Click();

private:
    void Form_Load();

    std::unique_ptr<Ui::frmTABandCOLSelect> ui;
    RecordsetModel *datTAB = nullptr;
    RecordsetModel *datCOL = nullptr;
    RecordsetGrid *m_tabGrid = nullptr;
    RecordsetGrid *m_colGrid = nullptr;
};

} // namespace kestrova
