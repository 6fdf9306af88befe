#pragma once

#include <QVariant>
#include <QVector>

#include <functional>

namespace kestrova::db
{

//! Takes one row of a query that is read row by row; its values hold only for the call.
using RowSink = std::function<void(const QVector<QVariant> &row)>;

} // namespace kestrova::db
