#pragma once

#include <QString>

//! The windows the rule editor opens that belong to other subsystems. Each is one call, so the
//! editor does not change when a window arrives; until then it answers that the command is not
//! available.
namespace kestrova::ruleEditorLinks
{

//! The foreign-key diagram of the current scenario ("Set Foreign Keys...").
void showForeignKeyDiagram();
//! The load-file builder for the current table rule (gTTRId) of gTSOId.
void showCreateLoadFile();
//! The SQL builder in the where-clause role (gSQLBuilderRole "Target", gSQLBuilderCaller
//! "frmTTR_Where"); it reads and writes the editor's where clause through whereClause.
void showWhereClauseBuilder(QString &whereClause);
//! The value-source editor for the current column rule; true when it saved a value source and
//! left its description in gValueSourceDescription.
bool showValueSourceEditor();

} // namespace kestrova::ruleEditorLinks
