/*
 * Keeps a detail grid showing the records of the master grid's current row, keyed by its Id
 * column. A change of master row, from the grid or from an edit that gives the current row a new
 * key, runs followMaster. That first writes a pending detail row and otherwise loads the details
 * through the Detail callbacks given to setDetail. m_shownKey holds the key whose details are
 * shown, and m_returning stops followMaster running again while it moves the master back.
 */
#include "shell/MasterDetailGrids.h"

#include "platform/RecordsetGrid.h"
#include "platform/RecordsetModel.h"
#include "shell/modKestrova.h"

#include <QLabel>
#include <QTableView>

#include <algorithm>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{

const QString KeyField = u"Id"_s;

} // namespace

// On, the grid's base is white; off, shadeGrid gives it the window's colour; either way its
// enabled state follows on.
void paintGrid(QWidget *grid, bool on)
{
    if (on) {
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, QColor(Qt::white));
        grid->setPalette(palette);
    } else {
        shadeGrid(grid);
    }
    grid->setEnabled(on);
}

void shadeGrid(QWidget *grid)
{
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, grid->window()->palette().color(QPalette::Window));
    grid->setPalette(palette);
}

// Parented to the master view, so it lives as long as that view.
MasterDetailGrids::MasterDetailGrids(QTableView *masterView, RecordsetModel *master, QTableView *detailView,
                                     RecordsetModel *detail, QLabel *caption, QString captionText, QString nameField)
    : QObject(masterView), m_master(master), m_detail(detail), m_masterGrid(new RecordsetGrid(masterView, master)),
      m_detailGrid(new RecordsetGrid(detailView, detail)), m_caption(caption), m_captionText(std::move(captionText)),
      m_nameField(std::move(nameField))
{
    connect(m_masterGrid, &RecordsetGrid::rowChanged, this, &MasterDetailGrids::followMaster);
    // A new master row has its key as soon as the user begins it: its details can follow at once.
    connect(m_master, &RecordsetModel::dataChanged, this, [this](const QModelIndex &from) {
        const int row = m_masterGrid->currentRow();
        // Only an edit of the current row that changes its key moves the details.
        if (from.row() == row && currentKey() != m_shownKey) {
            followMaster(row);
        }
    });
}

void MasterDetailGrids::setDetail(Detail detail)
{
    m_source = std::move(detail);
}

long MasterDetailGrids::currentKey() const
{
    return long(m_master->value(m_masterGrid->currentRow(), KeyField).toLongLong());
}

void MasterDetailGrids::followMaster(int row)
{
    // Set while the master is moved back below, whose own rowChanged must not run this again.
    if (m_returning) {
        return;
    }
    const long key = long(m_master->value(row, KeyField).toLongLong());
    // A detail row that cannot be written keeps the user in its master row.
    if (m_detail->pendingRow() >= 0 && key != m_shownKey && !m_detail->submitRow()) {
        m_returning = true;
        m_masterGrid->setCurrentRow(m_master->findRow(KeyField, qlonglong(m_shownKey)));
        m_returning = false;
        return;
    }
    // Key 0 is shown again every time, so the detail grid is cleared.
    if (key != m_shownKey || key == 0) {
        showDetail(key, m_source.firstRow);
    }
    emit masterRowChanged(row);
}

void MasterDetailGrids::showDetail(long key, int row)
{
    m_shownKey = key;
    showCaption();
    if (key == 0 || !m_source.read) {
        m_detail->clear();
    } else {
        const bool read = modKestrova::runShowingErrors(
            m_source.readError, [this, key] { m_detail->setRecordset(m_source.read(key), m_source.database); });
        // A failed read empties the grid rather than leaving the last master's rows.
        if (!read) {
            m_detail->clear();
        }
    }
    m_detailGrid->applyColumns();
    // An empty detail gives -1, no current row.
    m_detailGrid->setCurrentRow(std::min(row, m_detail->rowCount() - 1));
    emit detailShown();
}

void MasterDetailGrids::showCaption()
{
    const long key = currentKey();
    m_caption->setText(m_captionText +
                       (key != 0 ? m_master->value(m_masterGrid->currentRow(), m_nameField).toString() : QString()));
}

bool MasterDetailGrids::writeMaster()
{
    return m_master->pendingRow() < 0 || m_master->submitRow();
}

bool MasterDetailGrids::commitEdits()
{
    // Detail first; && stops at the first edit that does not commit.
    return m_detailGrid->commitEdit() && m_masterGrid->commitEdit();
}

bool MasterDetailGrids::submitAll()
{
    return commitEdits() && m_detail->submitRow() && m_master->submitRow();
}

void MasterDetailGrids::clear()
{
    m_detail->clear();
    m_master->clear();
}

} // namespace kestrova
