#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class frmEPSelection;
}

namespace kestrova
{

//! The chooser of the edit-pattern editor: lists the forms of the part named by
//! gEditPatternPart and hands the chosen code back in gEditPatternCode ("" when none).
class frmEPSelection : public QDialog
{
    Q_OBJECT

public:
    explicit frmEPSelection(QWidget *parent = nullptr);
    ~frmEPSelection() override;

    //! Turns the list's current entry into the code and closes the form.
    void SelectEditPattern();

private slots:
    void lstEditPatt_Click();
    void lstEditPatt_DblClick();
    void cmdSelect_Click();
    void cmdCancel_Click();

private:
    std::unique_ptr<Ui::frmEPSelection> ui;
};

} // namespace kestrova
