#include "tools/frmViewData.h"
#include "ui_frmViewData.h"

#include "shell/FormToolkit.h"

#include "definitions/ConnectionFields.h"
#include "definitions/SchemaReaders.h"
#include "platform/RecordsetModel.h"
#include "platform/TypedValueDelegate.h"
#include "platform/UiService.h"
#include "platform/ValueText.h"
#include "shell/WindowEvents.h"
#include "shell/modKestrova.h"
#include "tools/TableRowsModel.h"
#include "tools/frmSQLBuilder.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

void showError(const Error &e)
{
    // A file that refused the write is named with the reason: the engine's words name neither.
    const QString reason = e.fileReason().isEmpty() ? QString() : u" ("_s + e.fileReason() + u')';
    kestrova::ui().msgBox(u"Error "_s + QString::number(e.number()) + u": "_s + e.description() + reason,
                          MsgButtons::OK, MsgIcon::Critical, u"Kestrova"_s);
}

void setBackground(QWidget *widget, bool white)
{
    widget->setStyleSheet(white ? u"background-color: white;"_s : QString());
}

} // namespace

frmViewData::frmViewData(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmViewData>())
{
    ui->setupUi(this);
    m_panel = new QLabel(ui->sbr);
    m_panel->setObjectName(u"sbrPanel1"_s);
    m_panel->setTextFormat(Qt::PlainText);
    ui->sbr->addWidget(m_panel, 1);
    ui->cmdRun->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui->cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_tableRows = new TableRowsModel(this);
    for (QTableView *grid : {ui->grdADO, ui->grdDAO}) {
        grid->installEventFilter(this);
        auto *delegate = new TypedValueDelegate(grid);
        grid->setItemDelegate(delegate);
        grid->setModel(m_tableRows);
        // After the grid has taken the closing editor's hint: the last cell of the new-row line
        // left with Return or Tab finishes the row.
        connectGuarded(
            delegate, &QAbstractItemDelegate::closeEditor, this,
            [this, grid](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
                const QModelIndex cell = grid->indexAt(editor->geometry().center());
                const bool last = cell.column() == m_tableRows->columnCount() - 1;
                if (grid == m_grid && cell.isValid() && last &&
                    (hint == QAbstractItemDelegate::SubmitModelCache || hint == QAbstractItemDelegate::EditNextItem)) {
                    QMetaObject::invokeMethod(
                        this, [this, row = cell.row()] { finishNewRow(row); }, Qt::QueuedConnection);
                }
            });
    }

    connectGuarded(ui->cboTable, &QComboBox::currentIndexChanged, this, &frmViewData::cboTable_Click);
    connectGuarded(ui->cmdRun, &QPushButton::clicked, this, &frmViewData::cmdRun_Click);
    connectGuarded(ui->cmdSQLBuilder, &QPushButton::clicked, this, &frmViewData::cmdSQLBuilder_Click);
    connectGuarded(ui->optTable, &QRadioButton::toggled, this, &frmViewData::Enable_Disable);
    connectGuarded(ui->optSQL, &QRadioButton::toggled, this, &frmViewData::Enable_Disable);
    connectGuarded(ui->chkAddNew, &QCheckBox::toggled, this, &frmViewData::chkAddNew_Click);
    connectGuarded(ui->chkUpdate, &QCheckBox::toggled, this, &frmViewData::chkUpdate_Click);
    connectGuarded(ui->chkDelete, &QCheckBox::toggled, this, &frmViewData::chkDelete_Click);
    connectGuarded(ui->cmdClose, &QPushButton::clicked, this, &frmViewData::cmdClose_Click);
    connectGuarded(m_tableRows, &TableRowsModel::writeFailed, this,
                   [](qint64 number, const QString &description, const QString &fileReason) {
                       Error error(long(number), description);
                       error.setFileReason(fileReason);
                       showError(error);
                   });
    Form_Load();
}

frmViewData::~frmViewData()
{
    // The grid's editors go without writing: the connection that the rows came from goes first.
    m_tableRows->clear();
}

void frmViewData::Form_Load()
{
    ui->grdADO->hide();
    ui->grdDAO->hide();
    const QString mode = gViewDataMode;
    const ToolConnection::Outcome outcome = m_connection.open(mode);
    if (outcome == ToolConnection::Outcome::NotConnected || outcome == ToolConnection::Outcome::Failed) {
        // An empty closed grid keeps the dialog's form: the notice stays in the status bar at the bottom.
        ui->grdDAO->show();
        disableall();
        return;
    }
    m_grid = m_connection.protocol() == u"A"_s ? ui->grdADO : ui->grdDAO;
    m_grid->show();
    connectGuarded(
        m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current, const QModelIndex &previous) { leaveNewRow(previous.row(), current); });

    QString storedTable;
    QString owner;
    QString ignoreOwner;
    QString ignoreTable;
    if (mode == u"frmDatabaseConnection"_s) {
        if (const auto fields = windows().connectionDialog()) {
            gConnectionDBMS = fields->dbms;
            owner = fields->owner;
            ignoreOwner = fields->ignoreOwnerPrefix;
            ignoreTable = fields->ignoreTablePrefix;
        }
    } else {
        gConnectionDBMS = gCONRecordset.text(u"Type"_s);
        ui->txtDatabase->setText(gCONRecordset.text(u"Description"_s));
        storedTable = gCONRecordset.text(u"Table"_s);
        owner = gCONRecordset.text(u"Owner"_s);
        ignoreOwner = gCONRecordset.text(u"Ignore Owner Prefix"_s);
        ignoreTable = gCONRecordset.text(u"Ignore Table Prefix"_s);
    }
    fillTables(owner, ignoreOwner, ignoreTable);

    if (ui->cboTable->count() > 0) {
        int first = 0;
        if (mode == u"Value"_s) {
            for (gLoopIndex = 0; gLoopIndex < ui->cboTable->count(); ++gLoopIndex) {
                if (ui->cboTable->itemText(int(gLoopIndex)).compare(storedTable, Qt::CaseInsensitive) == 0) {
                    first = int(gLoopIndex);
                    break;
                }
            }
        }
        ui->cboTable->setCurrentIndex(first);
    }
    ui->chkDelete->setChecked(false);
    ui->chkUpdate->setChecked(false);
    ui->chkAddNew->setChecked(false);
    ui->rtfSQL->clear();
    ui->optTable->setChecked(true);
    Enable_Disable();
    m_panel->clear();
}

void frmViewData::fillTables(const QString &ownerFilter, const QString &ignoreOwner, const QString &ignoreTable)
{
    Array2D tables;
    if (!runShowingErrors(u"Unexpected error occurred reading tables from the physical database."_s, [&] {
            tables = modDatabaseMaintenance::listSourceTables(*m_connection.db(), m_connection.protocol(), ownerFilter,
                                                              ignoreOwner, ignoreTable);
        })) {
        return;
    }
    const QSignalBlocker blocker(ui->cboTable);
    for (int row = 1; row <= tables.upperBound(1); ++row) {
        const QString owner = tables.get(row, 0).toString();
        const QString name = tables.get(row, 1).toString();
        // The entry is what the user reads; the statements take owner and name from the list kept beside it.
        ui->cboTable->addItem(owner.isEmpty() ? name : owner + u'.' + name);
        m_tables.append({owner, name});
    }
    ui->cboTable->setCurrentIndex(-1);
}

void frmViewData::cboTable_Click()
{
    const int index = ui->cboTable->currentIndex();
    if (index < 0 || index >= m_tables.size() || m_grid == nullptr) {
        return;
    }
    {
        BusyCursor busy;
        m_panel->setText(u"Retrieving data, please wait..."_s);
        try {
            m_tableRows->open(*m_connection.db(), m_tables.at(index).owner, m_tables.at(index).name);
            showTableRows();
        } catch (const Error &e) {
            showError(e);
        }
        m_panel->clear();
    }
    m_caption = u"Table: "_s + ui->cboTable->currentText();
    ui->grdCaption->setText(m_tableRows->qualifiedName().isEmpty() || m_tableRows->hasPrimaryKey()
                                ? m_caption
                                : m_caption + u" (no primary key: read-only)"_s);
}

void frmViewData::showTableRows()
{
    if (m_grid->model() != m_tableRows) {
        m_grid->setModel(m_tableRows);
        connectGuarded(
            m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) { leaveNewRow(previous.row(), current); });
        delete m_results;
        m_results = nullptr;
    }
    applyEditing();
    // Wide enough for every digit of a time or a fraction, judged on the first page of rows only.
    m_grid->horizontalHeader()->setResizeContentsPrecision(TableRowsModel::PageSize);
    m_grid->resizeColumnsToContents();
}

void frmViewData::cmdRun_Click()
{
    const QString sql = ui->rtfSQL->toPlainText();
    if (sql.isEmpty() || !m_connection.isOpen()) {
        return;
    }
    BusyCursor busy;
    m_panel->setText(u"Running SQL script, please wait..."_s);
    try {
        // The rows show as the table's own grid shows them: each value as the database's text of it.
        db::Recordset rows = m_connection.db()->openStoredRecordset(sql);
        // A statement that returns columns is a query, even when it finds no rows; any other has done
        // its work and leaves the grid as it was.
        if (rows.fieldCount() > 0) {
            const QVector<db::ColumnKind> kinds = db::columnKinds(rows, m_connection.db()->backend());
            QVector<RecordsetModel::Column> columns;
            for (int i = 0; i < rows.fieldCount(); ++i) {
                columns.append({.caption = rows.field(i).name,
                                .field = rows.field(i).name,
                                .text = [kind = kinds.at(i)](const QVariant &value) { return kind.text(value); }});
            }
            auto *results = new RecordsetModel(columns, this);
            results->setRecordset(std::move(rows));
            m_grid->setModel(results);
            delete m_results;
            m_results = results;
            ui->grdCaption->setText(u"SQL Results"_s);
        }
    } catch (const Error &e) {
        showError(e);
    }
    m_panel->clear();
}

void frmViewData::cmdSQLBuilder_Click()
{
    gSQLBuilderRole = gViewDataMode;
    gSQLBuilderCaller = u"frmViewData"_s;
    QString text = ui->rtfSQL->toPlainText();
    frmSQLBuilder builder(&text, this, m_connection.isOpen() ? m_connection.db() : nullptr, m_connection.protocol());
    kestrova::ui().execDialog(builder);
    if (text != ui->rtfSQL->toPlainText()) {
        ui->rtfSQL->setPlainText(text);
    }
}

void frmViewData::chkAddNew_Click()
{
    if (ui->chkAddNew->isChecked()) {
        ui->chkUpdate->setChecked(true);
    }
    applyEditing();
}

void frmViewData::chkUpdate_Click()
{
    if (!ui->chkUpdate->isChecked()) {
        ui->chkAddNew->setChecked(false);
    }
    for (QTableView *grid : {ui->grdADO, ui->grdDAO}) {
        setBackground(grid, ui->chkUpdate->isChecked());
    }
    applyEditing();
}

void frmViewData::chkDelete_Click()
{
    applyEditing();
}

void frmViewData::applyEditing()
{
    m_tableRows->setEditing(ui->chkUpdate->isChecked(), ui->chkAddNew->isChecked(), ui->chkDelete->isChecked());
}

void frmViewData::Enable_Disable()
{
    const bool table = ui->optTable->isChecked();
    ui->cboTable->setEnabled(table);
    ui->rtfSQL->setEnabled(!table);
    setBackground(ui->rtfSQL, !table);
    ui->cmdSQLBuilder->setEnabled(!table);
    ui->cmdRun->setEnabled(!table);
}

void frmViewData::disableall()
{
    ui->chkUpdate->setEnabled(false);
    ui->chkDelete->setEnabled(false);
    ui->chkAddNew->setEnabled(false);
    for (QTableView *grid : {ui->grdADO, ui->grdDAO}) {
        grid->setEnabled(false);
        setBackground(grid, false);
    }
    ui->optSQL->setChecked(true);
    Enable_Disable();
    ui->optTable->setEnabled(false);
    ui->cmdRun->setEnabled(false);
    m_panel->setText(u"Please set target database connection to view, and update data using the grid"_s);
}

void frmViewData::deleteCurrentRow()
{
    if (m_grid == nullptr || m_grid->model() != m_tableRows || !m_tableRows->canDelete()) {
        return;
    }
    const int row = m_grid->currentIndex().row();
    if (row < 0 || row >= m_tableRows->tableRowCount()) {
        return;
    }
    if (kestrova::ui().msgBox(u"Do you really want to delete this row of data?"_s, MsgButtons::YesNo, MsgIcon::None,
                              u"Kestrova"_s) != MsgAnswer::Yes) {
        return;
    }
    try {
        m_tableRows->deleteRow(row);
    } catch (const Error &e) {
        showError(e);
    }
}

void frmViewData::leaveNewRow(int previousRow, const QModelIndex &current)
{
    if (m_grid == nullptr || m_grid->model() != m_tableRows || !m_tableRows->isNewRowLine(previousRow)) {
        return;
    }
    const int row = current.row();
    const int column = current.column();
    try {
        if (m_tableRows->submitNewRow() && row >= 0) {
            // The rows are read again after the write; the grid stays where the user went.
            m_grid->setCurrentIndex(m_tableRows->index(row, column));
        }
    } catch (const Error &e) {
        showError(e);
    }
}

void frmViewData::finishNewRow(int row)
{
    if (m_grid == nullptr || m_grid->model() != m_tableRows || !m_tableRows->isNewRowLine(row) ||
        !m_tableRows->hasNewRowValues()) {
        return;
    }
    try {
        if (m_tableRows->submitNewRow()) {
            // The row is read back in its place; the next one is typed on the line below it.
            m_grid->setCurrentIndex(m_tableRows->index(m_tableRows->tableRowCount(), 0));
        }
    } catch (const Error &e) {
        showError(e);
    }
}

bool frmViewData::eventFilter(QObject *watched, QEvent *event)
{
    // Return on the new-row line with no cell open finishes the row, as leaving the line does: a
    // table without rows has no other line to leave it for.
    if ((watched == ui->grdADO || watched == ui->grdDAO) && watched == m_grid && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
         static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter) &&
        m_tableRows->isNewRowLine(m_grid->currentIndex().row()) && m_tableRows->hasNewRowValues()) {
        finishNewRow(m_grid->currentIndex().row());
        return true;
    }
    if ((watched == ui->grdADO || watched == ui->grdDAO) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteCurrentRow();
        return true;
    }
    // Esc on the grid would close the dialog and lose the user's place: it only drops what was
    // typed on the new-row line, and that only when the user says so (an open cell editor has
    // taken its own Esc before this).
    if ((watched == ui->grdADO || watched == ui->grdDAO) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (m_tableRows->hasNewRowValues() &&
            kestrova::ui().msgBox(u"Do you want to cancel the new row? What you typed in it will be lost."_s,
                                  MsgButtons::YesNo, MsgIcon::Question, u"Kestrova"_s) == MsgAnswer::Yes) {
            m_tableRows->clearNewRow();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmViewData::cmdClose_Click()
{
    accept();
}

void frmViewData::done(int result)
{
    // What a cell's editor holds is written before the window goes, as leaving the cell would; a
    // value the table refuses keeps the window, and the editor with what was typed.
    if (m_grid != nullptr && !TypedValueDelegate::commitOpenEditor(*m_grid)) {
        return;
    }
    // A row typed on the new-row line is written before the window goes, as leaving it would.
    if (m_grid != nullptr) {
        leaveNewRow(m_grid->currentIndex().row(), {});
    }
    m_connection.close();
    QDialog::done(result);
}

} // namespace kestrova
