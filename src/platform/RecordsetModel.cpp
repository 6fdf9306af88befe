#include "platform/RecordsetModel.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace kestrova
{

namespace
{

constexpr int ChunkSize = 256;

} // namespace

RecordsetModel::RecordsetModel(QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RecordsetModel::setRecordset(db::Recordset rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_shown.resize(m_rows.recordCount());
    std::iota(m_shown.begin(), m_shown.end(), 0);
    m_fetched = std::min(ChunkSize, int(m_shown.size()));
    endResetModel();
}

QVariant RecordsetModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_shown.size() || !m_rows.hasField(field)) {
        return {};
    }
    m_rows.move(m_shown.at(row));
    return m_rows.value(field);
}

int RecordsetModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void RecordsetModel::removeShownRow(int row)
{
    if (row < 0 || row >= m_fetched) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_shown.remove(row);
    --m_fetched;
    endRemoveRows();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const QVariant v = value(index.row(), m_columns.at(index.column()).field);
    if (v.isNull()) {
        return QString();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    }
    if (v.typeId() == QMetaType::QDate) {
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    }
    return v.toString();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        return m_columns.at(section).caption;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordsetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_fetched < m_shown.size();
}

void RecordsetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid()) {
        return;
    }
    const int more = std::min(ChunkSize, int(m_shown.size()) - m_fetched);
    if (more <= 0) {
        return;
    }
    beginInsertRows({}, m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

} // namespace kestrova
