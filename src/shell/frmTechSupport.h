#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class frmTechSupport;
}

namespace kestrova
{

//! How to reach the maker's technical support.
class frmTechSupport : public QDialog
{
    Q_OBJECT

public:
    explicit frmTechSupport(QWidget *parent = nullptr);
    ~frmTechSupport() override;

private slots:
    void cmdClose_Click();

private:
    std::unique_ptr<Ui::frmTechSupport> ui;
};

} // namespace kestrova
