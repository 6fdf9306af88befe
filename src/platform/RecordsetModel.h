#pragma once

#include "platform/Database.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

namespace kestrova
{

//! The rows of a grid: a recordset shown through named columns, handed to the view in chunks
//! as it scrolls. Null shows as empty, a date and time in the system locale's short form.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column {
        QString caption;
        QString field;
    };

    explicit RecordsetModel(QVector<Column> columns, QObject *parent = nullptr);

    //! Shows these rows in place of the ones shown.
    void setRecordset(db::Recordset rows);
    //! A field of a shown row (any field of the recordset, shown or not); null past the end.
    QVariant value(int row, const QString &field) const;
    //! The grid column that shows the field, -1 when none does.
    int columnOf(const QString &field) const;
    //! Takes a row out of the grid (the caller has deleted it where it lives).
    void removeShownRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    QVector<Column> m_columns;
    mutable db::Recordset m_rows;
    QVector<int> m_shown; //!< recordset row of each grid row still shown
    int m_fetched = 0;    //!< grid rows handed to the view so far
};

} // namespace kestrova
