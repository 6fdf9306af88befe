/*
 * Keeps each row as a vector of variants and offsets every caller's row and column by the low
 * bounds, so a table made with rows from 1 and columns from 0 stores row 1, column 0 at element
 * [0][0]. Every read and write passes through index and colIndex, which throw SubscriptOutOfRange
 * for a number outside the bounds. The row count, not a stored high bound, sets the upper row
 * bound, so appendRows raises it.
 */
#include "platform/Array2D.h"

#include "platform/Errors.h"

#include <algorithm>

namespace kestrova
{

void Array2D::redim(int rowLow, int rowHigh, int colLow, int colHigh)
{
    m_rowLow = rowLow;
    m_colLow = colLow;
    m_colHigh = colHigh;
    m_rows.clear();
    if (rowHigh >= rowLow) {
        // redim(1, 3, 0, 4) gives three rows of five empty variants; columnCount reads the column
        // bounds set just above.
        m_rows.resize(rowHigh - rowLow + 1, QVector<QVariant>(columnCount()));
    }
}

void Array2D::appendRows(int count)
{
    for (int i = 0; i < count; ++i) {
        m_rows.append(QVector<QVariant>(columnCount()));
    }
}

int Array2D::upperBound(int dimension) const
{
    if (dimension == 2) {
        return m_colHigh;
    }
    // Derived from the row count: rows from 1 with three rows give 3, and an empty table gives
    // rowLow - 1.
    return m_rowLow + int(m_rows.size()) - 1;
}

int Array2D::index(int row) const
{
    const int i = row - m_rowLow;
    if (i < 0 || i >= m_rows.size()) {
        throw Error(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
    return i;
}

int Array2D::colIndex(int column) const
{
    const int c = column - m_colLow;
    if (c < 0 || c >= columnCount()) {
        throw Error(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
    return c;
}

void Array2D::put(int row, int column, const QVariant &value)
{
    m_rows[index(row)][colIndex(column)] = value;
}

QVariant Array2D::get(int row, int column) const
{
    return m_rows.at(index(row)).at(colIndex(column));
}

void Array2D::sortByText(int firstRow, int lastRow, int column, Qt::CaseSensitivity cs)
{
    // A single row or a reversed range returns before any bounds check, so out-of-range numbers
    // are not reported here.
    if (lastRow <= firstRow) {
        return;
    }
    const int c = colIndex(column);
    auto first = m_rows.begin() + index(firstRow);
    // The +1 makes the range half-open as std::stable_sort takes it: rows 2 to 4 with rowLow 1
    // sort elements 1 to 3.
    auto last = m_rows.begin() + index(lastRow) + 1;
    std::stable_sort(first, last, [c, cs](const QVector<QVariant> &a, const QVector<QVariant> &b) {
        return QString::compare(a.at(c).toString(), b.at(c).toString(), cs) < 0;
    });
}

} // namespace kestrova
