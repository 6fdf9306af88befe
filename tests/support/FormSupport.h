#pragma once

#include <QStringList>

class QTreeWidget;

namespace kestrova::test
{

//! The texts of a list's top-level items, in their order.
QStringList itemTexts(const QTreeWidget *list);

} // namespace kestrova::test
