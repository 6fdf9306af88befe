#pragma once

#include <QDialog>

#include <memory>

namespace Ui
{
class frmCONList;
}

namespace kestrova
{

class RecordsetModel;

//! The list of every stored connection: Select copies the chosen one into the open connection
//! dialog; the Delete key deletes a connection that nothing uses any more.
class frmCONList : public QDialog
{
    Q_OBJECT

public:
    explicit frmCONList(QWidget *parent = nullptr);
    ~frmCONList() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void grdCON_DblClick();
    void grdCON_BeforeDelete();

private:
    void Form_Load();
    void copyIntoConnectionDialog(int row);

    std::unique_ptr<Ui::frmCONList> ui;
    RecordsetModel *datCON = nullptr;
};

} // namespace kestrova
