#pragma once

#include "platform/Array2D.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class frmDSNList;
}

namespace kestrova
{

//! The ODBC data-source chooser: lists the data sources the driver manager knows, sorted by
//! name; Select writes the chosen name into gDSN.
class frmDSNList : public QDialog
{
    Q_OBJECT

public:
    explicit frmDSNList(QWidget *parent = nullptr);
    ~frmDSNList() override;

    //! Fills the data-source list from the driver manager; ODBC errors leave it short or empty.
    void GetDSNsAndDrivers();
    //! The listed data sources: rows from 1, column 0 the name.
    const Array2D &dataSources() const { return m_dataSources; }

private slots:
    void cmdSelect_Click();
    void cmdCancel_Click();
    void grdDSN_DblClick();

private:
    void Form_Load();

    std::unique_ptr<Ui::frmDSNList> ui;
    Array2D m_dataSources;
};

} // namespace kestrova
