#pragma once

#include "definitions/ConnectionFields.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;

namespace Ui
{
class frmDatabaseConnection;
}

namespace kestrova
{

//! The connection dialog, in the mode of gConnectionMode ("New", "Target" or "Value"). While it
//! is open the connect routine, the creation driver and the readers read its fields as values
//! (fields(), reached through WindowEvents).
class frmDatabaseConnection : public QDialog
{
    Q_OBJECT

public:
    explicit frmDatabaseConnection(QWidget *parent = nullptr);
    ~frmDatabaseConnection() override;

    //! The dialog while it is loaded, else nullptr.
    static frmDatabaseConnection *instance();

    //! Rebuilds the default connection string (nothing when the string is overridden).
    void fConnectionString();
    //! Enables, disables and clears the fields for the current choices.
    void UpdateFieldState();
    //! Gives the dialog and its controls one help context id.
    void SetHelpContext(int helpContextId);

    //! The connection string of the Advanced tab. The box shows it with its passwords masked; an
    //! edit there keeps each password still shown masked.
    QString connectString() const;
    //! Puts a connection string into the Advanced tab as it is.
    void setConnectString(const QString &text);

    //! The DBMS name of the first selected DBMS option; "" when none is selected.
    QString selectedDBMS() const;
    //! Selects the DBMS option of that name (running its click); another name selects none.
    void selectDBMS(const QString &dbmsName);
    //! What the controls hold.
    modDatabaseMaintenance::ConnectionFields fields() const;
    //! Shows a stored connection; the stored table and column too with withTable.
    void fillConnection(const modDatabaseMaintenance::ConnectionFields &row, const QString &accessMethod,
                        bool withTable);

    // Controls that other procedures read and fill.
    QRadioButton *optJet() const;
    QRadioButton *optMSSQL() const;
    QRadioButton *optOracle() const;
    QRadioButton *optDB2UDB() const;
    QRadioButton *optOtherDBMS() const;
    QRadioButton *optDirect() const;
    QRadioButton *optODBC() const;
    QRadioButton *optDAO() const;
    QRadioButton *optADO() const;
    QRadioButton *optKVConnect() const;
    QRadioButton *optUserConnect() const;
    QLineEdit *txtName() const;
    QLineEdit *txtDescription() const;
    QLineEdit *txtMDB() const;
    QLineEdit *txtUserId() const;
    QLineEdit *txtPassword() const;
    QLineEdit *txtDSN() const;
    QLineEdit *txtDatabase() const;
    QLineEdit *txtServer() const;
    QLineEdit *txtOwner() const;
    QLineEdit *txtConnectString() const;
    QLineEdit *txtIgnoreOwner() const;
    QLineEdit *txtIgnoreTable() const;
    QLineEdit *txtTable() const;
    QLineEdit *txtColumn() const;
    QComboBox *cboTable() const;
    QComboBox *cboColumn() const;
    QPushButton *cmdRefresh() const;
    QTabWidget *vst() const;
    QStatusBar *sbr() const;
    //! Panel 1 of sbr, where the creation driver writes its progress.
    QLabel *sbrPanel(int index) const;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void optJet_Click();
    void optMSSQL_Click();
    void optOracle_Click();
    void optDB2UDB_Click();
    void optOtherDBMS_Click();
    void optDirect_Click();
    void optODBC_Click();
    void optADO_Click();
    void optDAO_Click();
    void optKVConnect_Click();
    void optUserConnect_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowseDBS_Click();
    void cmdBrowseDSN_Click();
    void cmdBrowseMDB_Click();
    void cmdConnectionString_Click();
    void cmdViewData_Click();
    void cmdRefresh_Click();
    void cboTable_Click();

private:
    void Form_Load();
    void dbmsClick();
    void okNew();
    void okTarget();
    void okValue();
    void setFieldOn(QWidget *field, bool on);
    void setReadOnlyFromMain(QLineEdit *box, QLabel *mainLabel);
    void showTableColumnPage(bool on);
    void loadStoredConnection(const QString &mode);
    void refreshTableList();
    void chooseTable();
    void reselectStoredTable();
    void notFound(const QString &text);
    void txtConnectString_Change(const QString &shown);
    void showConnectString();

    std::unique_ptr<Ui::frmDatabaseConnection> ui;
    QLabel *m_panel = nullptr;
    QString m_connectString;      //!< the real string behind the masked box
    bool m_showingMasked = false; //!< the box is being given the masked text
    bool m_loading = false;
};

} // namespace kestrova
