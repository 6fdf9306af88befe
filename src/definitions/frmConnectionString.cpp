#include "definitions/frmConnectionString.h"
#include "ui_frmConnectionString.h"

#include "shell/FormToolkit.h"

#include "definitions/ConnectionStrings.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "platform/WholeValueDelegate.h"

#include <QLineEdit>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{

bool isPasswordKey(const QString &key)
{
    const QString k = key.trimmed().toLower();
    return k == u"pwd"_s || k == u"password"_s;
}

//! Masks the value column of a password row, shown and edited.
class PasswordValueDelegate : public WholeValueDelegate
{
public:
    using WholeValueDelegate::WholeValueDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = WholeValueDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line != nullptr && isPasswordRow(index)) {
            line->setEchoMode(QLineEdit::Password);
        }
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        WholeValueDelegate::initStyleOption(option, index);
        if (isPasswordRow(index) && !option->text.isEmpty()) {
            option->text = u"****"_s;
        }
    }

private:
    static bool isPasswordRow(const QModelIndex &index)
    {
        return index.column() == 1 && isPasswordKey(index.siblingAtColumn(0).data().toString());
    }
};

} // namespace

frmConnectionString::frmConnectionString(const QList<QPair<QString, QString>> &pairs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmConnectionString>())
{
    ui->setupUi(this);
    ui->grdPairs->setItemDelegate(new PasswordValueDelegate(ui->grdPairs));
    ui->cboDriver->addItems(modDatabaseMaintenance::odbcDrivers());
    ui->cboDataSource->addItems(modDatabaseMaintenance::odbcDataSources());
    ui->cmdUseDriver->setEnabled(ui->cboDriver->count() > 0);
    ui->cmdUseDataSource->setEnabled(ui->cboDataSource->count() > 0);

    connectGuarded(ui->cmdAdd, &QPushButton::clicked, this, &frmConnectionString::cmdAdd_Click);
    connectGuarded(ui->cmdRemove, &QPushButton::clicked, this, &frmConnectionString::cmdRemove_Click);
    connectGuarded(ui->cmdUseDriver, &QPushButton::clicked, this, &frmConnectionString::cmdUseDriver_Click);
    connectGuarded(ui->cmdUseDataSource, &QPushButton::clicked, this, &frmConnectionString::cmdUseDataSource_Click);
    connectGuarded(ui->cmdOK, &QPushButton::clicked, this, &frmConnectionString::cmdOK_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmConnectionString::cmdCancel_Click);
    connectGuarded(ui->grdPairs, &QTableWidget::itemChanged, this, &frmConnectionString::grdPairs_Changed);

    setPairs(pairs);
}

frmConnectionString::~frmConnectionString() = default;

QList<QPair<QString, QString>> frmConnectionString::pairs() const
{
    QList<QPair<QString, QString>> out;
    for (int row = 0; row < ui->grdPairs->rowCount(); ++row) {
        const QTableWidgetItem *k = ui->grdPairs->item(row, 0);
        const QTableWidgetItem *v = ui->grdPairs->item(row, 1);
        const QString key = k != nullptr ? k->text().trimmed() : QString();
        if (!key.isEmpty()) {
            out.append({key, v != nullptr ? v->text() : QString()});
        }
    }
    return out;
}

void frmConnectionString::setPairs(const QList<QPair<QString, QString>> &pairs)
{
    const QSignalBlocker block(ui->grdPairs);
    ui->grdPairs->setRowCount(int(pairs.size()));
    for (int row = 0; row < pairs.size(); ++row) {
        ui->grdPairs->setItem(row, 0, new QTableWidgetItem(pairs.at(row).first));
        ui->grdPairs->setItem(row, 1, new QTableWidgetItem(pairs.at(row).second));
    }
    grdPairs_Changed();
}

QString frmConnectionString::connectionString() const
{
    return modDatabaseMaintenance::joinConnectionString(pairs());
}

void frmConnectionString::grdPairs_Changed()
{
    // The preview never shows a password, as no message does.
    ui->txtResult->setText(redactSecrets(connectionString()));
}

void frmConnectionString::cmdAdd_Click()
{
    const int row = ui->grdPairs->rowCount();
    {
        const QSignalBlocker block(ui->grdPairs);
        ui->grdPairs->insertRow(row);
        ui->grdPairs->setItem(row, 0, new QTableWidgetItem());
        ui->grdPairs->setItem(row, 1, new QTableWidgetItem());
    }
    ui->grdPairs->setCurrentCell(row, 0);
    ui->grdPairs->editItem(ui->grdPairs->item(row, 0));
}

void frmConnectionString::cmdRemove_Click()
{
    const int row = ui->grdPairs->currentRow();
    if (row >= 0) {
        ui->grdPairs->removeRow(row);
        grdPairs_Changed();
    }
}

void frmConnectionString::useConnectionKey(const QString &key, const QString &value)
{
    static const QStringList connectionKeys = {u"driver"_s, u"dsn"_s, u"filedsn"_s, u"provider"_s};
    QList<QPair<QString, QString>> kept{{key, value}};
    for (const auto &p : pairs()) {
        if (!connectionKeys.contains(p.first.toLower())) {
            kept.append(p);
        }
    }
    setPairs(kept);
}

void frmConnectionString::cmdUseDriver_Click()
{
    if (!ui->cboDriver->currentText().isEmpty()) {
        useConnectionKey(u"Driver"_s, ui->cboDriver->currentText());
    }
}

void frmConnectionString::cmdUseDataSource_Click()
{
    if (!ui->cboDataSource->currentText().isEmpty()) {
        useConnectionKey(u"DSN"_s, ui->cboDataSource->currentText());
    }
}

void frmConnectionString::cmdOK_Click()
{
    accept();
}

void frmConnectionString::cmdCancel_Click()
{
    reject();
}

namespace modDatabaseMaintenance
{

QString fPromptConnectionString(const QString &current, QWidget *owner)
{
    const bool blank = current.trimmed().isEmpty();
    // A string that does not parse is edited afresh, as from an empty connection.
    const auto pairs = blank ? std::nullopt : parseConnectionString(current);
    frmConnectionString dialog(pairs.value_or(QList<QPair<QString, QString>>()), owner);
    if (kestrova::ui().execDialog(dialog) == QDialog::Accepted) {
        return dialog.connectionString();
    }
    return blank ? QString() : current;
}

} // namespace modDatabaseMaintenance

} // namespace kestrova
