/*
 * Opens the rule editor's tools: the parent and child diagram, the create-load-file dialog, the
 * SQL builder for a where clause and the value-source editor, each as a modal dialog over the
 * active window where a dialog is made here.
 */
#include "ruleeditor/RuleEditorLinks.h"

#include "platform/UiService.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"
#include "tools/frmCreateLoadFile.h"
#include "tools/frmSQLBuilder.h"
#include "valuesources/frmValueSource.h"

#include <QApplication>

namespace kestrova::ruleEditorLinks
{

using namespace Qt::StringLiterals;

void showForeignKeyDiagram()
{
    modRefreshForms::ShowParentChildDiagram();
}

void showCreateLoadFile()
{
    frmCreateLoadFile dialog(QApplication::activeWindow());
    ui().execDialog(dialog);
}

void showWhereClauseBuilder(QString &whereClause)
{
    // The role and caller globals are set before the builder is made, and the clause is passed by
    // address, so the builder works on the caller's string.
    modKestrova::gSQLBuilderRole = u"Target"_s;
    modKestrova::gSQLBuilderCaller = u"frmTTR_Where"_s;
    frmSQLBuilder builder(&whereClause, QApplication::activeWindow());
    ui().execDialog(builder);
}

bool showValueSourceEditor()
{
    // Returns whatever ShowValueSource reports.
    return frmValueSource::ShowValueSource();
}

} // namespace kestrova::ruleEditorLinks
