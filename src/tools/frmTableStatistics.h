#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class frmTableStatistics;
}

namespace kestrova
{

//! The read-only column counts of one table of the open definition at a time.
class frmTableStatistics : public QDialog
{
    Q_OBJECT

public:
    explicit frmTableStatistics(QWidget *parent = nullptr);
    ~frmTableStatistics() override;

private slots:
    void cboTable_Click();
    void cmdCancel_Click();

private:
    void Form_Load();

    std::unique_ptr<Ui::frmTableStatistics> ui;
};

} // namespace kestrova
