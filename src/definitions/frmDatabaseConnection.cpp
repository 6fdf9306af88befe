#include "definitions/frmDatabaseConnection.h"
#include "ui_frmDatabaseConnection.h"

#include "definitions/ConnectionStrings.h"
#include "definitions/DatabaseConnections.h"
#include "definitions/DefinitionCreation.h"
#include "definitions/ValueSourceTables.h"
#include "definitions/frmCONList.h"
#include "definitions/frmConnectionString.h"
#include "options/OptionsRecord.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/FormToolkit.h"
#include "shell/WindowEvents.h"
#include "shell/frmDSNList.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"
#include "shell/modSequentialFileServices.h"
#include "tools/frmViewData.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

namespace kestrova
{

using namespace modKestrova;
using namespace modDatabaseMaintenance;
using namespace Qt::StringLiterals;

namespace
{

frmDatabaseConnection *s_instance = nullptr;

const QString RefreshPlaceholder = u"Press Refresh to select a table"_s;

QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

//! Replaces a list's entries without running its selection handling, then chooses the first,
//! which does.
void fill(QComboBox *list, const QStringList &texts)
{
    {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(texts);
        list->setCurrentIndex(-1);
    }
    if (!texts.isEmpty()) {
        list->setCurrentIndex(0);
    }
}

//! The instruction texts keep the system's carriage returns; a label breaks lines at "\n".
QString labelText(const QString &text)
{
    return QString(text).replace(u'\r', u'\n');
}

QString instructionsFor(const QString &mode)
{
    if (mode == u"New"_s) {
        return u"Kestrova can be used to read the database schema details directly from your database. "_s
               u"\r\r"_s
               u"Enter a unique name for Kestrova to use to store the database schema. "_s
               u"Then, enter as much information as possible to make the database connection. "_s
               u"Press 'OK' and Kestrova will attempt to read in the Table, Column and Foreign Key details for the "_s
               u"database."_s
               u"\r"_s
               u"Note: The functionality available to Kestrova varies with different database providers."_s;
    }
    if (mode == u"Target"_s) {
        return u"Kestrova can be used to create, read, update and delete data directly from your database. "_s
               u"\r\r"_s
               u"Enter as much information as possible to make the database connection. "_s
               u"\r"_s
               u"Note: The functionality available to Kestrova varies with different database providers."_s;
    }
    return u"Kestrova can be used to read data from one database, and copy it directly to your target database. "_s
           u"\r\r"_s
           u"Enter as much information as possible to make the database connection. "_s
           u"Then, press the Table and Column tab to select the table and column to be used as the source of the "_s
           u"data."_s;
}

} // namespace

frmDatabaseConnection::frmDatabaseConnection(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmDatabaseConnection>())
{
    ui->setupUi(this);
    s_instance = this;

    m_panel = new QLabel(ui->sbr);
    m_panel->setObjectName(u"sbrPanel1"_s);
    ui->sbr->addWidget(m_panel, 1);
    ui->Picture3->setPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16));
    ui->picViewData->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    ui->Picture3->installEventFilter(this);
    ui->picViewData->installEventFilter(this);

    // Selecting an option, by the user or in code, runs its click handling.
    const auto onSelect = [this](QRadioButton *option, void (frmDatabaseConnection::*click)()) {
        connectGuarded(option, &QRadioButton::toggled, this, [this, click](bool selected) {
            if (selected) {
                (this->*click)();
            }
        });
    };
    onSelect(ui->optJet, &frmDatabaseConnection::optJet_Click);
    onSelect(ui->optMSSQL, &frmDatabaseConnection::optMSSQL_Click);
    onSelect(ui->optOracle, &frmDatabaseConnection::optOracle_Click);
    onSelect(ui->optDB2UDB, &frmDatabaseConnection::optDB2UDB_Click);
    onSelect(ui->optOtherDBMS, &frmDatabaseConnection::optOtherDBMS_Click);
    onSelect(ui->optDirect, &frmDatabaseConnection::optDirect_Click);
    onSelect(ui->optODBC, &frmDatabaseConnection::optODBC_Click);
    onSelect(ui->optADO, &frmDatabaseConnection::optADO_Click);
    onSelect(ui->optDAO, &frmDatabaseConnection::optDAO_Click);
    onSelect(ui->optKVConnect, &frmDatabaseConnection::optKVConnect_Click);
    onSelect(ui->optUserConnect, &frmDatabaseConnection::optUserConnect_Click);

    // Every change of a connection field, typed or set in code, rebuilds the default string.
    for (QLineEdit *field :
         {ui->txtDatabase, ui->txtDSN, ui->txtMDB, ui->txtOwner, ui->txtPassword, ui->txtServer, ui->txtUserId}) {
        connectGuarded(field, &QLineEdit::textChanged, this, &frmDatabaseConnection::fConnectionString);
    }
    connectGuarded(ui->txtConnectString, &QLineEdit::textChanged, this,
                   &frmDatabaseConnection::txtConnectString_Change);
    connectGuarded(ui->txtConnectString, &QLineEdit::editingFinished, this, &frmDatabaseConnection::showConnectString);
    // The name is stored in a column of 50 characters.
    ui->txtName->setMaxLength(50);
    FormToolkit::selectOnFocus({ui->txtConnectString, ui->txtDatabase, ui->txtDescription, ui->txtDSN,
                                ui->txtIgnoreOwner, ui->txtIgnoreTable, ui->txtMDB, ui->txtName, ui->txtOwner,
                                ui->txtPassword, ui->txtServer, ui->txtUserId});

    connectGuarded(ui->cmdOK, &QPushButton::clicked, this, &frmDatabaseConnection::cmdOK_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmDatabaseConnection::cmdCancel_Click);
    connectGuarded(ui->cmdBrowseDBS, &QPushButton::clicked, this, &frmDatabaseConnection::cmdBrowseDBS_Click);
    connectGuarded(ui->cmdBrowseDSN, &QPushButton::clicked, this, &frmDatabaseConnection::cmdBrowseDSN_Click);
    connectGuarded(ui->cmdBrowseMDB, &QPushButton::clicked, this, &frmDatabaseConnection::cmdBrowseMDB_Click);
    connectGuarded(ui->cmdConnectionString, &QPushButton::clicked, this,
                   &frmDatabaseConnection::cmdConnectionString_Click);
    connectGuarded(ui->cmdViewData, &QPushButton::clicked, this, &frmDatabaseConnection::cmdViewData_Click);
    connectGuarded(ui->cmdRefresh, &QPushButton::clicked, this, &frmDatabaseConnection::cmdRefresh_Click);
    // A table chosen by the user or in code lists its columns.
    connectGuarded(ui->cboTable, &QComboBox::currentIndexChanged, this, &frmDatabaseConnection::cboTable_Click);

    try {
        Form_Load();
    } catch (...) {
        // A load that fails leaves no half-made dialog for others to find.
        s_instance = nullptr;
        throw;
    }
}

frmDatabaseConnection::~frmDatabaseConnection()
{
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

frmDatabaseConnection *frmDatabaseConnection::instance()
{
    return s_instance;
}

void frmDatabaseConnection::Form_Load()
{
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    ui->optKVConnect->setChecked(true);
    ui->optDirect->setChecked(true);
    ui->optJet->setChecked(true);
    ui->optADO->setChecked(true);

    {
        RepositoryScope repository;
        const ShownDefinition shown = windows().shownDefinition().value_or(ShownDefinition{});
        const QString mode = gConnectionMode;
        if (mode == u"New"_s) {
            setWindowTitle(u"New Database Connection Details"_s);
            showTableColumnPage(false);
            ui->cmdViewData->hide();
            ui->picViewData->hide();
            SetHelpContext(121);
        } else if (mode == u"Target"_s) {
            setWindowTitle(u"Target Database Connection Details"_s);
            showReadOnly(ui->txtName, shown.name);
            showReadOnly(ui->txtDescription, shown.description);
            showTableColumnPage(false);
            loadStoredConnection(mode);
            SetHelpContext(89);
        } else if (mode == u"Value"_s) {
            setWindowTitle(u"Select Database Source for: "_s + gTABName.toUpper() + u' ' + gCOLName.toLower());
            showTableColumnPage(true);
            ui->cmdViewData->hide();
            ui->picViewData->hide();
            showReadOnly(ui->txtName, shown.name);
            showReadOnly(ui->txtDescription, shown.description);
            loadStoredConnection(mode);
            if (gCONRecordset.recordCount() != 0) {
                reselectStoredTable();
            } else {
                ui->cboTable->clear();
                ui->cboTable->addItem(RefreshPlaceholder);
                ui->cboTable->setCurrentIndex(0);
            }
            SetHelpContext(134);
        }
        ui->lblInstructions->setText(labelText(instructionsFor(mode)));
    }
    m_panel->clear();
    fConnectionString();
}

void frmDatabaseConnection::loadStoredConnection(const QString &mode)
{
    const std::optional<SavedConnection> stored = LoadConnection(mode);
    if (!stored) {
        return;
    }
    ui->txtDescription->setText(stored->description);
    if (!stored->connection) {
        return;
    }
    fillConnection(*stored->connection, stored->accessMethod, mode != u"Target"_s);
}

void frmDatabaseConnection::fillConnection(const ConnectionFields &row, const QString &accessMethod, bool withTable)
{
    // Each selection runs the dialog's handling, which presets and clears fields: the order matters.
    selectDBMS(row.dbms);
    if (accessMethod == u"O"_s) {
        ui->optODBC->setChecked(true);
    } else if (accessMethod == u"D"_s) {
        ui->optDirect->setChecked(true);
    }
    ui->txtDatabase->setText(row.database);
    ui->txtDSN->setText(row.dsn);
    ui->txtMDB->setText(row.mdb);
    ui->txtPassword->setText(row.password);
    ui->txtUserId->setText(row.userId);
    ui->txtServer->setText(row.server);
    ui->txtOwner->setText(row.owner);
    if (withTable) {
        ui->txtTable->setText(row.table);
        ui->txtColumn->setText(row.column);
    }
    setConnectString(row.connectString);
    if (row.kvConnect) {
        ui->optKVConnect->setChecked(true);
    } else {
        ui->optUserConnect->setChecked(true);
    }
    if (row.ado) {
        ui->optADO->setChecked(true);
    } else {
        ui->optDAO->setChecked(true);
    }
    ui->txtIgnoreTable->setText(row.ignoreTablePrefix);
    ui->txtIgnoreOwner->setText(row.ignoreOwnerPrefix);
}

void frmDatabaseConnection::refreshTableList()
{
    fill(ui->cboTable, {});
    fill(ui->cboColumn, {});
    fill(ui->cboTable, fSourceTableEntries(fields()));
}

void frmDatabaseConnection::chooseTable()
{
    const int index = ui->cboTable->currentIndex();
    if (index < 0 || ui->cboTable->currentText() == RefreshPlaceholder) {
        return;
    }
    fill(ui->cboColumn, {});
    fill(ui->cboColumn, fTableColumnEntries(index, ui->cboTable->currentText()));
}

void frmDatabaseConnection::notFound(const QString &text)
{
    ui->vst->setCurrentIndex(1);
    kestrova::ui().exclaim(text);
}

void frmDatabaseConnection::reselectStoredTable()
{
    refreshTableList();
    QComboBox *tables = ui->cboTable;
    if (tables->count() == 0) {
        return;
    }
    const QString storedTable = ui->txtTable->text();
    const int table = findStoredEntry(entries(tables), storedTable, true);
    if (table < 0) {
        // Another table chosen silently would be saved in its place by the next OK.
        fill(ui->cboColumn, {});
        tables->setCurrentIndex(-1);
        notFound(u"The table '"_s + storedTable + u"' was not found in the database."_s + u"\r\r"_s +
                 u"Please select a table."_s);
        return;
    }
    if (table != tables->currentIndex()) {
        tables->setCurrentIndex(table);
    }
    QComboBox *columns = ui->cboColumn;
    if (columns->count() == 0) {
        return;
    }
    const QString storedColumn = ui->txtColumn->text();
    const int column = findStoredEntry(entries(columns), storedColumn, false);
    columns->setCurrentIndex(column);
    if (column < 0) {
        notFound(u"The column '"_s + storedColumn + u"' was not found in table "_s + tables->currentText() + u"."_s +
                 u"\r\r"_s + u"Please select a column."_s);
    }
}

void frmDatabaseConnection::showTableColumnPage(bool on)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->lblTable, ui->lblColumn, ui->cboTable, ui->cboColumn, ui->cmdRefresh}) {
        w->setVisible(on);
    }
    ui->vst->setTabVisible(1, on);
    ui->vst->setTabEnabled(1, on);
}

void frmDatabaseConnection::showReadOnly(QLineEdit *box, const QString &text)
{
    box->setText(text);
    setFieldOn(box, false);
}

void frmDatabaseConnection::setFieldOn(QWidget *field, bool on)
{
    field->setEnabled(on);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, on ? QColor(Qt::white) : this->palette().color(QPalette::Window));
    field->setPalette(palette);
}

QString frmDatabaseConnection::selectedDBMS() const
{
    if (ui->optJet->isChecked()) {
        return dbms::Jet;
    }
    if (ui->optMSSQL->isChecked()) {
        return dbms::MSSQL;
    }
    if (ui->optOracle->isChecked()) {
        return dbms::Oracle;
    }
    if (ui->optDB2UDB->isChecked()) {
        return dbms::DB2;
    }
    if (ui->optOtherDBMS->isChecked()) {
        return dbms::Other;
    }
    return {};
}

void frmDatabaseConnection::selectDBMS(const QString &dbmsName)
{
    const std::pair<const QString &, QRadioButton *> options[] = {{dbms::Jet, ui->optJet},
                                                                  {dbms::DB2, ui->optDB2UDB},
                                                                  {dbms::MSSQL, ui->optMSSQL},
                                                                  {dbms::Oracle, ui->optOracle},
                                                                  {dbms::Other, ui->optOtherDBMS}};
    for (const auto &[name, option] : options) {
        if (name == dbmsName) {
            option->setChecked(true);
            return;
        }
    }
}

ConnectionFields frmDatabaseConnection::fields() const
{
    ConnectionFields fields;
    fields.dbms = selectedDBMS();
    fields.odbc = ui->optODBC->isChecked();
    fields.ado = ui->optADO->isChecked();
    fields.database = ui->txtDatabase->text();
    fields.dsn = ui->txtDSN->text();
    fields.mdb = ui->txtMDB->text();
    fields.password = ui->txtPassword->text();
    fields.userId = ui->txtUserId->text();
    fields.server = ui->txtServer->text();
    fields.name = ui->txtName->text();
    fields.description = ui->txtDescription->text();
    fields.owner = ui->txtOwner->text();
    fields.connectString = m_connectString;
    fields.kvConnect = ui->optKVConnect->isChecked();
    fields.ignoreTablePrefix = ui->txtIgnoreTable->text();
    fields.ignoreOwnerPrefix = ui->txtIgnoreOwner->text();
    fields.table = ui->txtTable->text();
    fields.column = ui->txtColumn->text();
    fields.chosenTable = ui->cboTable->currentText();
    fields.chosenColumn = ui->cboColumn->currentText();
    return fields;
}

void frmDatabaseConnection::fConnectionString()
{
    if (!ui->optKVConnect->isChecked()) {
        return;
    }
    const std::optional<DefaultString> result = defaultConnectionString(fields());
    if (!result) {
        return;
    }
    if (!result->refusal.isEmpty()) {
        kestrova::ui().exclaim(result->refusal);
        return;
    }
    setConnectString(result->text);
}

QString frmDatabaseConnection::connectString() const
{
    return m_connectString;
}

void frmDatabaseConnection::setConnectString(const QString &text)
{
    m_connectString = text;
    showConnectString();
}

void frmDatabaseConnection::showConnectString()
{
    const QString masked = redactSecrets(m_connectString);
    if (ui->txtConnectString->text() == masked) {
        return;
    }
    m_showingMasked = true;
    ui->txtConnectString->setText(masked);
    m_showingMasked = false;
}

void frmDatabaseConnection::txtConnectString_Change(const QString &shown)
{
    if (m_showingMasked) {
        return;
    }
    // What still shows masked keeps the password it stands for; what was typed over is new.
    m_connectString = restoreSecrets(shown, m_connectString);
    // Text put in by code is shown masked at once; what the user types is masked when they leave
    // the box, so that they see what they type.
    if (!ui->txtConnectString->isModified()) {
        showConnectString();
    }
}

void frmDatabaseConnection::done(int result)
{
    // A connection the dialog opened for its lists is not the target; it goes with the dialog.
    const QString holder = connectionHolder();
    if (holder == u"frmDatabaseConnection"_s || holder == u"Value"_s) {
        closeSharedConnection();
    }
    QDialog::done(result);
}

void frmDatabaseConnection::UpdateFieldState()
{
    const auto field = [this](QWidget *box, QWidget *browse, bool on) {
        setFieldOn(box, on);
        if (browse != nullptr) {
            browse->setEnabled(on);
        }
        if (!on) {
            // Clearing is a change like any other: it rebuilds the default string.
            static_cast<QLineEdit *>(box)->setText(QString());
        }
    };
    const QString dbmsName = selectedDBMS();
    if (!dbmsName.isEmpty()) {
        const bool jet = dbmsName == dbms::Jet;
        if (ui->optODBC->isChecked()) {
            field(ui->txtMDB, ui->cmdBrowseMDB, false);
            field(ui->txtServer, nullptr, false);
            field(ui->txtDSN, ui->cmdBrowseDSN, true);
            field(ui->txtDatabase, nullptr, dbmsName != dbms::Oracle);
            field(ui->txtOwner, nullptr, !jet);
        } else if (jet) {
            field(ui->txtMDB, ui->cmdBrowseMDB, true);
            field(ui->txtDSN, ui->cmdBrowseDSN, false);
            field(ui->txtDatabase, nullptr, false);
            field(ui->txtOwner, nullptr, false);
        } else {
            field(ui->txtMDB, ui->cmdBrowseMDB, false);
            field(ui->txtServer, nullptr, true);
            field(ui->txtDSN, ui->cmdBrowseDSN, false);
            field(ui->txtDatabase, nullptr, true);
            field(ui->txtOwner, nullptr, true);
        }
    }
    setFieldOn(ui->txtUserId, true);
    setFieldOn(ui->txtPassword, true);

    if (ui->optKVConnect->isChecked()) {
        ui->cmdConnectionString->setEnabled(false);
        setFieldOn(ui->txtConnectString, false);
    } else if (ui->optUserConnect->isChecked()) {
        ui->cmdConnectionString->setEnabled(ui->optADO->isChecked());
        setFieldOn(ui->txtConnectString, true);
    }

    if (ui->optADO->isChecked()) {
        field(ui->txtIgnoreTable, nullptr, false);
        field(ui->txtIgnoreOwner, nullptr, false);
    } else if (ui->optDAO->isChecked()) {
        setFieldOn(ui->txtIgnoreTable, true);
        setFieldOn(ui->txtIgnoreOwner, true);
    }
}

void frmDatabaseConnection::dbmsClick()
{
    ui->optADO->setChecked(true);
    UpdateFieldState();
    fConnectionString();
}

void frmDatabaseConnection::optJet_Click()
{
    dbmsClick();
}

void frmDatabaseConnection::optMSSQL_Click()
{
    dbmsClick();
}

void frmDatabaseConnection::optOracle_Click()
{
    dbmsClick();
}

void frmDatabaseConnection::optDB2UDB_Click()
{
    dbmsClick();
}

void frmDatabaseConnection::optOtherDBMS_Click()
{
    ui->optADO->setChecked(true);
    UpdateFieldState();
    // A stored connection of this DBMS was chosen before; loading it again is no new choice.
    if (!m_loading) {
        kestrova::ui().exclaim(
            u"'Other' DBMS selected. You may need to override and edit the connection string on the Advanced "_s
            u"Tab to make the database connection."_s);
    }
    fConnectionString();
}

void frmDatabaseConnection::optDirect_Click()
{
    UpdateFieldState();
    fConnectionString();
}

void frmDatabaseConnection::optODBC_Click()
{
    UpdateFieldState();
    fConnectionString();
}

void frmDatabaseConnection::optADO_Click()
{
    UpdateFieldState();
    fConnectionString();
}

void frmDatabaseConnection::optDAO_Click()
{
    UpdateFieldState();
    fConnectionString();
    const QString dbmsName = selectedDBMS();
    if (dbmsName == dbms::Jet) {
        ui->txtIgnoreOwner->setText(QString());
        ui->txtIgnoreTable->setText(u"msys"_s);
    } else if (dbmsName == dbms::DB2) {
        ui->txtIgnoreOwner->setText(u"sys"_s);
        ui->txtIgnoreTable->setText(u"sys"_s);
    } else if (dbmsName == dbms::Oracle) {
        ui->txtIgnoreOwner->setText(u"sys"_s);
        ui->txtIgnoreTable->setText(QString());
    } else if (dbmsName == dbms::MSSQL || dbmsName == dbms::Other) {
        ui->txtIgnoreOwner->setText(QString());
        ui->txtIgnoreTable->setText(u"sys"_s);
    }
}

void frmDatabaseConnection::optKVConnect_Click()
{
    fConnectionString();
    UpdateFieldState();
}

void frmDatabaseConnection::optUserConnect_Click()
{
    UpdateFieldState();
}

void frmDatabaseConnection::cmdOK_Click()
{
    if (gConnectionMode == u"New"_s) {
        okNew();
    } else if (gConnectionMode == u"Target"_s) {
        okTarget();
    } else if (gConnectionMode == u"Value"_s) {
        okValue();
    }
}

void frmDatabaseConnection::okNew()
{
    if (ui->txtName->text().isEmpty()) {
        kestrova::ui().exclaim(u"Please enter a unique name to save this database in Kestrova"_s);
        ui->txtName->setFocus();
        return;
    }
    gDBSCreateKind = u"Connection"_s;
    if (!fCreateDatabaseDefinition()) {
        return;
    }
    windows().definitionDescribed(ui->txtName->text(), ui->txtDescription->text());
    accept();
}

void frmDatabaseConnection::okTarget()
{
    bool saved = false;
    if (!runShowingErrors(u"Unexpected error occurred saving the Target Database Connection."_s,
                          [&] { saved = fSaveConnectionFromForm(u"Target"_s, fields()); }) ||
        !saved) {
        return;
    }
    ConnectTargetDatabase();
    accept();
}

void frmDatabaseConnection::okValue()
{
    const QString table = ui->cboTable->currentText();
    if (table.isEmpty() || table == RefreshPlaceholder) {
        kestrova::ui().exclaim(u"Please select a table"_s);
        ui->vst->setCurrentIndex(1);
        ui->cboTable->setFocus();
        return;
    }
    if (ui->cboColumn->currentText().isEmpty()) {
        kestrova::ui().exclaim(u"Please select a column"_s);
        ui->vst->setCurrentIndex(1);
        ui->cboColumn->setFocus();
        return;
    }
    bool saved = false;
    if (!runShowingErrors(u"Unexpected error occurred saving the value source Database Connection."_s,
                          [&] { saved = fSaveConnectionFromForm(u"Value"_s, fields()); }) ||
        !saved) {
        return;
    }
    // The value-source editor beneath shows the new source's gValueSourceDescription once this closes.
    accept();
}

void frmDatabaseConnection::cmdCancel_Click()
{
    reject();
}

void frmDatabaseConnection::cmdBrowseDBS_Click()
{
    gDBSListMode = u"Select"_s;
    frmCONList list(this);
    kestrova::ui().execDialog(list);
    if (const auto &chosen = list.chosen(); chosen && chosen->connection) {
        fillConnection(*chosen->connection, chosen->accessMethod, false);
    }
}

void frmDatabaseConnection::cmdRefresh_Click()
{
    refreshTableList();
}

void frmDatabaseConnection::cboTable_Click()
{
    chooseTable();
}

void frmDatabaseConnection::cmdBrowseDSN_Click()
{
    gDSN = ui->txtDSN->text();
    frmDSNList list(this);
    kestrova::ui().execDialog(list);
    ui->txtDSN->setText(gDSN);
}

void frmDatabaseConnection::cmdBrowseMDB_Click()
{
    QString folder;
    if (ui->txtMDB->text().isEmpty()) {
        const bool read = runShowingErrors(u"Unexpected error occurred reading the Options."_s,
                                           [&folder] { folder = optionsRecord::ReadStoredOptions().dirJetMdb; });
        if (!read) {
            return;
        }
    } else {
        QString fileName;
        modSequentialFileServices::fSplitPath(ui->txtMDB->text(), folder, fileName);
    }
    const QString chosen =
        kestrova::ui().openFileName(u"Select source database"_s, folder, u"Mdb (*.mdb);;All files (*)"_s);
    if (!chosen.isEmpty()) {
        ui->txtMDB->setText(chosen);
    }
}

void frmDatabaseConnection::cmdConnectionString_Click()
{
    setConnectString(fPromptConnectionString(m_connectString, this));
}

void frmDatabaseConnection::cmdViewData_Click()
{
    gViewDataMode = u"frmDatabaseConnection"_s;
    frmViewData viewer(this);
    kestrova::ui().execDialog(viewer);
}

void frmDatabaseConnection::SetHelpContext(int helpContextId)
{
    setProperty("helpContextId", helpContextId);
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->cmdBrowseDBS, ui->cmdBrowseDSN,   ui->cmdBrowseMDB,   ui->cmdCancel,      ui->cmdConnectionString,
             ui->cmdOK,        ui->cmdRefresh,     ui->cmdViewData,    ui->txtColumn,      ui->txtConnectString,
             ui->txtDatabase,  ui->txtDescription, ui->txtDSN,         ui->txtIgnoreOwner, ui->txtIgnoreTable,
             ui->txtMDB,       ui->txtName,        ui->txtOwner,       ui->txtPassword,    ui->txtServer,
             ui->txtTable,     ui->txtUserId,      ui->optADO,         ui->optDAO,         ui->optDB2UDB,
             ui->optDirect,    ui->optJet,         ui->optMSSQL,       ui->optODBC,        ui->optOracle,
             ui->optOtherDBMS, ui->optKVConnect,   ui->optUserConnect, ui->cboColumn,      ui->cboTable}) {
        control->setProperty("helpContextId", helpContextId);
    }
}

bool frmDatabaseConnection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->Picture3) {
            cmdBrowseDBS_Click();
            return true;
        }
        if (watched == ui->picViewData) {
            cmdViewData_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmDatabaseConnection::showProgress(const QString &text)
{
    m_panel->setText(text);
}

bool modRefreshForms::ShowDatabaseConnection()
{
    // Loaded fresh for each use: it keeps nothing between uses.
    frmDatabaseConnection dialog(frmMain::instance());
    return kestrova::ui().execDialog(dialog) == QDialog::Accepted;
}

} // namespace kestrova
