#pragma once

#include "definitions/DatabaseConnections.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui
{
class frmCONList;
}

namespace kestrova
{

class RecordsetModel;

//! The list of every stored connection: Select chooses one, which the connection dialog that
//! opened the list copies into its fields; the Delete key deletes a connection that nothing uses
//! any more.
class frmCONList : public QDialog
{
    Q_OBJECT

public:
    explicit frmCONList(QWidget *parent = nullptr);
    ~frmCONList() override;

    //! The connection chosen with Select, if any.
    const std::optional<modDatabaseMaintenance::SavedConnection> &chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void grdCON_DblClick();
    void grdCON_BeforeDelete();

private:
    void Form_Load();
    modDatabaseMaintenance::SavedConnection connectionAt(int row) const;

    std::unique_ptr<Ui::frmCONList> ui;
    RecordsetModel *datCON = nullptr;
    std::optional<modDatabaseMaintenance::SavedConnection> m_chosen;
};

} // namespace kestrova
