#pragma once

#include "platform/Workbook.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class frmViewSheet;
}

namespace kestrova
{

//! Shows one worksheet of a workbook as the value-source readers see it; the workbook can also
//! be opened in the desktop's spreadsheet application.
class frmViewSheet : public QDialog
{
    Q_OBJECT

public:
    frmViewSheet(std::unique_ptr<Workbook> workbook, int sheet, QWidget *parent = nullptr);
    ~frmViewSheet() override;

private slots:
    void cboSheet_Click(int sheet);
    void cmdOpenWorkbook_Click();

private:
    std::unique_ptr<Ui::frmViewSheet> ui;
    std::unique_ptr<Workbook> m_workbook;
};

} // namespace kestrova
