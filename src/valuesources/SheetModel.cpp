#include "valuesources/SheetModel.h"

namespace kestrova
{

SheetModel::SheetModel(const Workbook::Sheet &sheet, QObject *parent) : QAbstractTableModel(parent), m_sheet(sheet) {}

QString SheetModel::columnName(int column)
{
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26) {
        name.prepend(QChar(u'A' + (n - 1) % 26));
    }
    return name;
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_sheet.rowCount();
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_sheet.columnCount();
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const Workbook::Cell &cell = m_sheet.cell(index.row() + 1, index.column() + 1);
    return cell.error ? cell.value.toString() : regionalText(cell.value);
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    return orientation == Qt::Horizontal ? QVariant(columnName(section + 1)) : QVariant(section + 1);
}

} // namespace kestrova
