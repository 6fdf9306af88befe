#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace Ui
{
class frmConnectionString;
}

namespace kestrova
{

//! Our connection-string dialog: the key=value pairs of a string to edit, with an installed
//! unixODBC driver or data source to pick. Values of PWD and Password are masked.
class frmConnectionString : public QDialog
{
    Q_OBJECT

public:
    explicit frmConnectionString(const QList<QPair<QString, QString>> &pairs, QWidget *parent = nullptr);
    ~frmConnectionString() override;

    //! The pairs as they stand, joined into one string; rows without a keyword are left out.
    QString connectionString() const;

private slots:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdUseDriver_Click();
    void cmdUseDataSource_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void grdPairs_Changed();

private:
    QList<QPair<QString, QString>> pairs() const;
    void setPairs(const QList<QPair<QString, QString>> &pairs);
    //! Puts the pair first in place of any pair that names how to connect.
    void useConnectionKey(const QString &key, const QString &value);

    std::unique_ptr<Ui::frmConnectionString> ui;
};

namespace modDatabaseMaintenance
{

//! Lets the user edit a connection string in our connection-string dialog (owned by the given
//! window) and gives back the string to put into the box: the edited one when confirmed, the one
//! given when cancelled ("" when cancelled on a blank string). A string that cannot be parsed is
//! edited afresh from an empty connection.
QString fPromptConnectionString(const QString &current, QWidget *owner = nullptr);

} // namespace modDatabaseMaintenance

} // namespace kestrova
