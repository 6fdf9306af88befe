#pragma once

#include "platform/Database.h"

#include <QVariant>
#include <QVector>

namespace kestrova::db
{

//! How a column's values are read, shown and checked, so that every grid shows a value as the
//! database's own text of it, at its full precision: the table grid that edits it and the grid of
//! a typed statement's results alike.
struct ColumnKind {
    //! How values are held: as the driver reads them, as the database's own text of them, as a
    //! double, as a decimal shown at its declared scale, or as bytes.
    enum class Form { AsRead, Text, Real, Decimal, Binary };
    //! What a typed value must be before it is sent to the column.
    enum class Check { None, WholeNumber, Decimal, Real, Number, Money, Flag, Date, DateTime, Time, Timestamp, Guid };

    //! The decimals a currency keeps.
    static constexpr int CurrencyScale = 4;

    Form form = Form::AsRead;
    Check check = Check::None;
    int scale = 0;              //!< decimals kept; a server's money amount: -1 until the caller learns them
    bool scaleDeclared = false; //!< the column's scale is its own, not a default
    bool zoned = false;         //!< a time zone may follow the value
    bool server = false;        //!< the values are a server's, which writes a double's non-numbers its own way

    static ColumnKind of(const FieldInfo &field, Backend backend);
    //! The text a cell shows for a value of the column: null stays null, bytes as "\x" and their
    //! hex digits.
    QVariant text(const QVariant &value) const;
};

//! The kind of each field of a statement's result.
QVector<ColumnKind> columnKinds(const Recordset &rows, Backend backend);

} // namespace kestrova::db
