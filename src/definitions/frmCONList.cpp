#include "definitions/frmCONList.h"
#include "ui_frmCONList.h"

#include "shell/FormToolkit.h"

#include "definitions/DatabaseConnections.h"
#include "platform/RecordsetModel.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace kestrova
{

using namespace modKestrova;
using modDatabaseMaintenance::ConnectionFields;
using modDatabaseMaintenance::SavedConnection;
using namespace Qt::StringLiterals;

frmCONList::frmCONList(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmCONList>())
{
    ui->setupUi(this);
    datCON = new RecordsetModel({{.caption = u"Description"_s, .field = u"Description"_s},
                                 {.caption = u"Type"_s, .field = u"Type"_s},
                                 {.caption = u"Database"_s, .field = u"Database"_s},
                                 {.caption = u"DSN"_s, .field = u"DSN"_s},
                                 {.caption = u"MDB File"_s, .field = u"MDB File"_s},
                                 {.caption = u"Server"_s, .field = u"Server"_s},
                                 {.caption = u"Owner"_s, .field = u"Owner"_s},
                                 {.caption = u"Table"_s, .field = u"Table"_s},
                                 {.caption = u"Column"_s, .field = u"Column"_s},
                                 {.caption = u"Id"_s, .field = u"Id"_s}},
                                this);
    datCON->setObjectName(u"datCON"_s);
    ui->grdCON->setModel(datCON);
    ui->grdCON->installEventFilter(this);

    connectGuarded(ui->cmdOK, &QPushButton::clicked, this, &frmCONList::cmdOK_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmCONList::cmdCancel_Click);
    connectGuarded(ui->grdCON, &QTableView::doubleClicked, this, &frmCONList::grdCON_DblClick);
    Form_Load();
}

frmCONList::~frmCONList() = default;

void frmCONList::Form_Load()
{
    gDeleteAgain = false;
    runShowingErrors(u"Unexpected error occurred reading the Database Connections"_s, [this] {
        RepositoryScope repository;
        datCON->setRecordset(modDatabaseMaintenance::ConnectionRows(repository.db()));
    });
    const bool any = datCON->rowCount() > 0;
    ui->cmdOK->setEnabled(any);
    ui->grdCON->setEnabled(any);
    if (any) {
        ui->grdCON->setCurrentIndex(datCON->index(0, 0));
    }
    if (gDBSListMode == u"Select"_s) {
        ui->cmdOK->setText(u"Select"_s);
        setWindowTitle(u"Select a Database Connection"_s);
    }
    ui->grdCON->setColumnHidden(datCON->columnOf(u"Id"_s), true);
}

void frmCONList::cmdOK_Click()
{
    const int row = ui->grdCON->currentIndex().row();
    // After the last row has been deleted there is nothing to copy.
    if (gDBSListMode != u"Select"_s || row < 0 || row >= datCON->rowCount()) {
        return;
    }
    m_chosen = connectionAt(row);
    accept();
}

SavedConnection frmCONList::connectionAt(int row) const
{
    const auto text = [this, row](const QString &field) { return datCON->value(row, field).toString(); };
    ConnectionFields fields;
    fields.dbms = text(u"Type"_s);
    fields.database = text(u"Database"_s);
    fields.dsn = text(u"DSN"_s);
    fields.mdb = text(u"MDB File"_s);
    fields.password = text(u"Password"_s);
    fields.userId = text(u"UserId"_s);
    fields.server = text(u"Server"_s);
    fields.owner = text(u"Owner"_s);
    fields.connectString = text(u"Connection String"_s);
    fields.kvConnect = datCON->value(row, u"Flag KV Connection String"_s).toBool();
    fields.ado = text(u"VB Data Access Objects"_s) == u"A"_s;
    fields.ignoreTablePrefix = text(u"Ignore Table Prefix"_s);
    fields.ignoreOwnerPrefix = text(u"Ignore Owner Prefix"_s);
    SavedConnection chosen;
    chosen.accessMethod = text(u"Access Method"_s);
    fields.odbc = chosen.accessMethod == u"O"_s;
    chosen.connection = fields;
    return chosen;
}

void frmCONList::cmdCancel_Click()
{
    reject();
}

void frmCONList::grdCON_DblClick()
{
    if (ui->cmdOK->isEnabled()) {
        cmdOK_Click();
    }
}

void frmCONList::grdCON_BeforeDelete()
{
    const int row = ui->grdCON->currentIndex().row();
    if (row < 0 || row >= datCON->rowCount()) {
        return;
    }
    const auto id = static_cast<long>(datCON->value(row, u"Id"_s).toLongLong());
    bool deleted = false;
    runShowingErrors(u"Unexpected error occurred deleting the Database Connection"_s, [&] {
        RepositoryScope repository;
        const QString refusal = modDatabaseMaintenance::fConnectionInUse(repository.db(), id);
        if (!refusal.isEmpty()) {
            kestrova::ui().exclaim(refusal);
            return;
        }
        if (kestrova::ui().msgBox(u"Do you really want to delete this Connection?"_s, MsgButtons::YesNo, MsgIcon::None,
                                  u"Kestrova"_s) != MsgAnswer::Yes) {
            return;
        }
        modDatabaseMaintenance::DeleteConnection(repository.db(), id);
        deleted = true;
    });
    if (!deleted) {
        return;
    }
    datCON->removeShownRow(row);
    if (datCON->rowCount() > 0) {
        ui->grdCON->setCurrentIndex(datCON->index(std::min(row, datCON->rowCount() - 1), 0));
    }
}

bool frmCONList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->grdCON && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        grdCON_BeforeDelete();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrova
