#pragma once

#include <QString>

//! The reader of value sources that are generic value lists: the values of a category of the
//! values database in their sort order.
namespace kestrova::modCategoryValueSource
{

//! Reads the next value of the current value source, a category, into value as it is stored.
//! False when the values ended (gEndOfValues is "EOF") or the category has no values.
bool fGetCategoryValue(QString &value);

} // namespace kestrova::modCategoryValueSource
