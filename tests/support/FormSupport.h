#pragma once

#include "shell/KestrovaApplication.h"

#include <QStringList>

class QTreeWidget;

namespace kestrova
{
class ScriptedUi;
}

namespace kestrova::test
{

//! The application object of every test that shows forms: the program's own, whose last resort
//! shows an error that escapes a slot and lets the window go on; the test that was running then
//! fails with the text shown.
class FormTestApplication : public Application
{
public:
    using Application::Application;

protected:
    void errorEscaped(QObject *receiver, const std::exception &e) override;
};

//! The texts of a list's top-level items, in their order.
QStringList itemTexts(const QTreeWidget *list);

//! Read New Schema from the main window as a user does it: the connection dialog gets the
//! connection string (DAO, typed by the user; none: the test PostgreSQL server's), the owner and
//! the definition's name, then OK.
void readLiveSchemaThroughForms(ScriptedUi &ui, const QString &name, const QString &owner,
                                const QString &connectionString = {});

//! A run of the insert scenario into the current connection's database from the Generate Data
//! form, in the format given, with the default options (each table named with its owner), after an
//! insert rule of three rows for the definition's first table: the question the run asked before
//! it began ("" when none). The run's own message box is left in `ui`.
QString runFirstTableThroughTheForm(ScriptedUi &ui, const QString &format);

} // namespace kestrova::test
