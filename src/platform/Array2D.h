#pragma once

#include <QVariant>
#include <QVector>

namespace kestrova
{

//! A growable table of variants addressed by row and column within caller-chosen bounds
//! (callers use rows from 1 and columns from 0).
class Array2D
{
public:
    Array2D() = default;
    Array2D(int rowLow, int rowHigh, int colLow, int colHigh) { redim(rowLow, rowHigh, colLow, colHigh); }

    //! Empties the table and sets its bounds; rowHigh below rowLow means no rows.
    void redim(int rowLow, int rowHigh, int colLow, int colHigh);
    //! Adds count empty rows after the last one.
    void appendRows(int count = 1);
    //! Highest row number (dimension 1) or column number (dimension 2); rowLow - 1 while empty.
    int upperBound(int dimension = 1) const;
    int lowerBound(int dimension = 1) const { return dimension == 1 ? m_rowLow : m_colLow; }
    int rowCount() const { return m_rows.size(); }
    int columnCount() const { return m_colHigh - m_colLow + 1; }

    void put(int row, int column, const QVariant &value);
    QVariant get(int row, int column) const;
    QVariant operator()(int row, int column) const { return get(row, column); }

    //! Sorts the rows from first to last ascending by the text of one column; stable, so rows
    //! with equal keys keep their order.
    void sortByText(int firstRow, int lastRow, int column, Qt::CaseSensitivity cs = Qt::CaseInsensitive);

private:
    int index(int row) const;
    int colIndex(int column) const;

    int m_rowLow = 1;
    int m_colLow = 0;
    int m_colHigh = -1;
    QVector<QVector<QVariant>> m_rows;
};

} // namespace kestrova
