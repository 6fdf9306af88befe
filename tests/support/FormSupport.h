#pragma once

#include <QStringList>

class QTreeWidget;

namespace kestrova
{
class ScriptedUi;
}

namespace kestrova::test
{

//! The texts of a list's top-level items, in their order.
QStringList itemTexts(const QTreeWidget *list);

//! Read New Schema from the main window as a user does it: the connection dialog gets the test
//! server's connection string (DAO, typed by the user), the owner and the definition's name, then OK.
void readLiveSchemaThroughForms(ScriptedUi &ui, const QString &name, const QString &owner);

} // namespace kestrova::test
