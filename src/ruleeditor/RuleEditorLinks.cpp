#include "ruleeditor/RuleEditorLinks.h"

#include "platform/UiService.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"
#include "tools/frmSQLBuilder.h"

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
    modRefreshForms::ShowNotAvailable();
}

void showWhereClauseBuilder(QString &whereClause)
{
    modKestrova::gSQLBuilderRole = u"Target"_s;
    modKestrova::gSQLBuilderCaller = u"frmTTR_Where"_s;
    frmSQLBuilder builder(&whereClause, QApplication::activeWindow());
    ui().execDialog(builder);
}

bool showValueSourceEditor()
{
    modKestrova::gValueSourceSaved = false;
    modRefreshForms::ShowNotAvailable();
    return modKestrova::gValueSourceSaved;
}

} // namespace kestrova::ruleEditorLinks
