#pragma once

#include "platform/Workbook.h"

#include <QAbstractTableModel>

namespace kestrova
{

//! The cells of one worksheet as a grid: columns lettered A, B, ..., rows numbered from 1, each
//! value shown as the spreadsheet shows it in the machine's regional format.
class SheetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! The sheet must outlive the model.
    explicit SheetModel(const Workbook::Sheet &sheet, QObject *parent = nullptr);

    //! The spreadsheet's name of a column from 1: A ... Z, AA ...
    static QString columnName(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Workbook::Sheet &m_sheet;
};

} // namespace kestrova
