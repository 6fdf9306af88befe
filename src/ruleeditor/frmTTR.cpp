/*
 * Edits a data scenario's rules through two trees: TListTSO holds the default rules and TListTTR
 * the scenario's own, each under one root item, with tables, then columns, then a value line as
 * levels. Picking an item first saves the rule shown, through saveRule and applyRule. It then sets
 * gTTRId and gTCRId from the item's level and fills the panels from the stored rule. mRuleSetTSOId
 * is 0 for default rules and gTSOId for scenario rules. Insert ("I") and delete ("D") scenarios
 * show different panels. Drags between the trees create or remove scenario rules, and drags within
 * one tree change the stored sort order. m_quiet counts program-made tree changes, whose selection
 * signals are ignored; m_shownTree and m_shownItem record what the panels show, so a refused save
 * can restore it.
 */
#include "ruleeditor/frmTTR.h"
#include "ui_frmTTR.h"

#include "ruleeditor/frmTTRItems.h"

#include "platform/Errors.h"
#include "platform/UiService.h"
#include "ruleeditor/ColumnRulePanel.h"
#include "ruleeditor/RuleEditorLinks.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "ruleeditor/modRulePanels.h"
#include "shell/FormToolkit.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "shell/modRefreshForms.h"

#include <QStyle>

namespace kestrova
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using namespace ttrItems;

frmTTR::frmTTR(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::frmTTR>())
{
    ui->setupUi(this);
    // The first callback applies the shown rule by selecting the pressed item, then reports
    // mApplyOK to the drag; the second handles the drop on a target item.
    m_drag = new RuleTreeDrag(
        ui->TListTSO, ui->TListTTR, {ui->picNotOK, ui->picUp, ui->picLeft, ui->picRight},
        [this](QTreeWidget *tree) {
            itemSelect(tree);
            return mApplyOK;
        },
        [this](QTreeWidget *tree, QTreeWidgetItem *target) { dragDrop(tree, target); }, this);
    connectGuarded(ui->cmdApply, &QPushButton::clicked, this, &frmTTR::cmdApply_Click);
    connectGuarded(ui->cmdCancel, &QPushButton::clicked, this, &frmTTR::cmdCancel_Click);
    connectGuarded(ui->picClose, &QToolButton::clicked, this, &frmTTR::cmdCancel_Click);
    connectGuarded(ui->cmdDiagram, &QPushButton::clicked, this, &frmTTR::cmdDiagram_Click);
    connectGuarded(ui->picDiagram, &QToolButton::clicked, this, &frmTTR::cmdDiagram_Click);
    connectGuarded(ui->cmdGenerate, &QPushButton::clicked, this, &frmTTR::cmdGenerate_Click);
    connectGuarded(ui->picDB, &QToolButton::clicked, this, &frmTTR::cmdGenerate_Click);
    connectGuarded(ui->cmdLoadFile, &QPushButton::clicked, this, &frmTTR::cmdLoadFile_Click);
    connectGuarded(ui->cmdBuildWhere, &QPushButton::clicked, this, &frmTTR::cmdBuildWhere_Click);
    connectGuarded(ui->picSQL, &QToolButton::clicked, this, &frmTTR::cmdBuildWhere_Click);
    // While m_quiet is above zero, the selection change was made by the program, which runs its
    // own handling or none.
    connectGuarded(ui->TListTSO, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_quiet == 0) {
            TListTSO_ItemSelect();
        }
    });
    connectGuarded(ui->TListTTR, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_quiet == 0) {
            TListTTR_ItemSelect();
        }
    });
    connectGuarded(ui->vsIndexTab1, &ColumnRulePanel::valueSourceRequested, this, &frmTTR::fDisplay_frmValueSource);
    // The range fields select their text on focus and take digits only.
    FormToolkit::selectOnFocus({ui->txtTabStart, ui->txtTabEnd});
    FormToolkit::numberOnly({ui->txtTabStart, ui->txtTabEnd});
    connectGuarded(ui->TListTSO, &QTreeWidget::itemClicked, this, &frmTTR::TListTSO_Click);
    connectGuarded(ui->TListTTR, &QTreeWidget::itemClicked, this, &frmTTR::TListTTR_Click);
    connectGuarded(ui->TListTSO, &QTreeWidget::itemDoubleClicked, this, &frmTTR::TListTSO_ItemDblClick);
    connectGuarded(ui->TListTTR, &QTreeWidget::itemDoubleClicked, this, &frmTTR::TListTTR_ItemDblClick);
    // Form_Load runs only after every connection is made, so the first selection it makes is
    // handled like any other.
    Form_Load();
}

frmTTR::~frmTTR() = default;

void frmTTR::Form_Load()
{
    BusyCursor busy;
    // The hidden labels hold 16x16 standard icons, which fillTree, addNodes and updateValueName
    // copy onto tree items through pixmap().
    const auto picture = [this](QLabel *box, QStyle::StandardPixmap standard) {
        box->setPixmap(style()->standardIcon(standard).pixmap(16, 16));
    };
    picture(ui->picTSOTop, QStyle::SP_DriveHDIcon);
    picture(ui->picTSOTable, QStyle::SP_FileIcon);
    picture(ui->picTSOColumn, QStyle::SP_FileLinkIcon);
    picture(ui->picTSOValue, QStyle::SP_FileDialogContentsView);
    picture(ui->picTTRTop, QStyle::SP_DialogApplyButton);
    picture(ui->picDTRTop, QStyle::SP_TrashIcon);
    picture(ui->picTTRTable, QStyle::SP_FileIcon);
    picture(ui->picTTRColumn, QStyle::SP_FileLinkIcon);
    picture(ui->picTTRValue, QStyle::SP_FileDialogContentsView);
    picture(ui->picNotOK, QStyle::SP_MessageBoxCritical);
    picture(ui->picUp, QStyle::SP_ArrowUp);
    picture(ui->picDown, QStyle::SP_ArrowDown);
    picture(ui->picLeft, QStyle::SP_ArrowLeft);
    picture(ui->picRight, QStyle::SP_ArrowRight);
    picture(ui->picDefaultTable, QStyle::SP_DriveHDIcon);
    picture(ui->picScenarioTable, QStyle::SP_DialogApplyButton);
    picture(ui->picScenarioDelete, QStyle::SP_TrashIcon);
    ui->picClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui->picDB->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    ui->picDiagram->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->picSQL->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    // Apply starts out allowed and unsuppressed, so the first save really writes.
    mSuppressApply = false;
    mApplyOK = true;
    // Only "I" and "D" set up a panel layout; any other type keeps the designer's layout.
    if (gTSOType == u"I"_s) {
        Init_InsertTSO();
    } else if (gTSOType == u"D"_s) {
        Init_DeleteTSO();
    }
    // Both trees are loaded in one guarded step. The default tree takes insert or delete defaults,
    // by gTSOType.
    runShowingErrors(u"The rules of the scenario could not be read."_s, [this] {
        loadRuleTree();
        fillTree(ui->TListTSO, modRuleTrees::fLoadDefaultRuleTree(gTSOType == u"I"_s), true);
    });
    // No rule is current yet, so the first itemSelect finds gTTRId at 0 and saves nothing.
    gTTRId = 0;
    gTCRId = 0;

    // The first scenario rule is selected, or the root when the scenario has none.
    QTreeWidgetItem *root = ui->TListTTR->topLevelItem(0);
    if (root != nullptr) {
        selectItem(ui->TListTTR, root->childCount() > 0 ? root->child(0) : root);
    }
}

void frmTTR::Init_InsertTSO()
{
    setWindowTitle(u"Edit Insert Data Scenario: "_s + gTSOName);
    ui->lblSelectedTables->setText(u"Create data on following Tables:"_s);
    ui->fraTABGen->setTitle(u"Table Generation Details"_s);
    ui->fraCOLGen->setTitle(u"Column Generation Details"_s);
    // Insert rules take a row range and a quantity. Pages 0 to 2 of vsIndexTab1 serve them, and
    // page 3 is hidden.
    for (QWidget *shown : std::initializer_list<QWidget *>{ui->cmdDiagram, ui->lblStart, ui->txtTabStart, ui->lblEnd,
                                                           ui->txtTabEnd, ui->lblQuantity, ui->txtQuantity}) {
        shown->setVisible(true);
    }
    for (int page = 0; page < 3; ++page) {
        ui->vsIndexTab1->setTabVisible(page, true);
    }
    ui->vsIndexTab1->setTabVisible(3, false);
    ui->vsIndexTab1->setCurrentIndex(0);
}

void frmTTR::Init_DeleteTSO()
{
    setWindowTitle(u"Edit Delete Data Scenario: "_s + gTSOName);
    ui->lblSelectedTables->setText(u"Delete data from following Tables:"_s);
    ui->fraTABGen->setTitle(u"Table Details"_s);
    ui->fraCOLGen->setTitle(u"Where Clause"_s);
    // Delete rules take only a where clause, on page 3, so the range fields, the diagram and pages
    // 0 to 2 are hidden.
    for (QWidget *hidden :
         std::initializer_list<QWidget *>{ui->cmdDiagram, ui->picDiagram, ui->lblStart, ui->txtTabStart, ui->lblEnd,
                                          ui->txtTabEnd, ui->lblQuantity, ui->txtQuantity}) {
        hidden->setVisible(false);
    }
    for (int page = 0; page < 3; ++page) {
        ui->vsIndexTab1->setTabVisible(page, false);
    }
    ui->vsIndexTab1->setTabVisible(3, true);
    ui->vsIndexTab1->setCurrentIndex(3);
}

void frmTTR::loadRuleTree()
{
    // Any scenario type other than "I" or "D" leaves the tree as it was.
    if (gTSOType == u"I"_s) {
        fillTree(ui->TListTTR, modRuleTrees::fLoadInsertRuleTree(), false);
    } else if (gTSOType == u"D"_s) {
        fillTree(ui->TListTTR, modRuleTrees::fLoadDeleteRuleTree(), false);
    }
    // The current rule survives a reload; marking it runs no selection handling.
    if (QTreeWidgetItem *current = gTTRId > 0 ? tableItem(ui->TListTTR, gTTRId) : nullptr) {
        markSelected(ui->TListTTR, current);
    }
}

void frmTTR::fillTree(QTreeWidget *tree, const modRuleTrees::RuleNode &root, bool defaultRules)
{
    // Quiet while clearing and refilling, so no selection handler runs on items being built or
    // deleted.
    ++m_quiet;
    tree->setUpdatesEnabled(false);
    // clear() deletes the item the panels were showing, so the pointer to it is dropped first.
    if (m_shownTree == tree) {
        m_shownItem = nullptr;
    }
    tree->clear();
    auto *item = new QTreeWidgetItem(tree, {root.text});
    // The root icon comes from the default, delete or insert top picture, picked in that order of
    // precedence.
    const QLabel *top = defaultRules ? ui->picTSOTop : gTSOType == u"D"_s ? ui->picDTRTop : ui->picTTRTop;
    item->setIcon(0, QIcon(top->pixmap()));
    // The root's children start at depth 1, the table level.
    addNodes(item, root.children, 1, defaultRules);
    item->setExpanded(true);
    tree->setUpdatesEnabled(true);
    --m_quiet;
}

void frmTTR::addNodes(QTreeWidgetItem *parent, const QVector<modRuleTrees::RuleNode> &nodes, int depth,
                      bool defaultRules)
{
    // Row 0 holds the scenario icons and row 1 the default icons. The column is min(depth, 3) - 1,
    // so depth 1 gives the table icon, 2 the column icon, and 3 or deeper the value icon; depth 5,
    // for example, gives index 2.
    const QLabel *pictures[2][3] = {{ui->picTTRTable, ui->picTTRColumn, ui->picTTRValue},
                                    {ui->picTSOTable, ui->picTSOColumn, ui->picTSOValue}};
    for (const modRuleTrees::RuleNode &node : nodes) {
        auto *item = new QTreeWidgetItem(parent, {node.text});
        // DataRole is set only when the node carries data, and RuleRole only for a positive rule
        // id, so items lacking them read back as absent.
        if (node.data) {
            item->setData(0, DataRole, qlonglong(*node.data));
        }
        if (node.ruleId > 0) {
            item->setData(0, RuleRole, qlonglong(node.ruleId));
        }
        item->setIcon(0, QIcon(pictures[defaultRules ? 1 : 0][std::min(depth, 3) - 1]->pixmap()));
        addNodes(item, node.children, depth + 1, defaultRules);
    }
}

// Apply and the commands

void frmTTR::cmdApply_Click()
{
    saveRule();
    // Repeating keys are checked only after a save that really wrote an insert scenario rule.
    // Default rules (mRuleSetTSOId 0) are skipped.
    if (mApplyOK && !mSuppressApply && gTSOType == u"I"_s && gTTRId > 0 && mRuleSetTSOId == gTSOId) {
        tellKeysThatRepeat();
    }
}

void frmTTR::saveRule()
{
    // While Apply is suppressed, the panels hold values being reloaded, not edits. The save counts
    // as done and writes nothing.
    if (mSuppressApply) {
        mApplyOK = true;
        return;
    }
    // mApplyOK starts false, so an exception thrown inside applyRule leaves the save marked as
    // failed.
    mApplyOK = false;
    runShowingErrors(u"The rule could not be saved."_s, [this] { mApplyOK = applyRule(); });
}

void frmTTR::tellKeysThatRepeat()
{
    bool widened = false;
    // The callback runs once for each key whose range was widened. Any single call is enough to
    // trigger a reload.
    modParentChildDiagram::OfferWiderKeyRanges(
        [&widened](const keys::NarrowKey &, const QString &) { widened = true; });
    if (widened) {
        // The panels and the tree show the ranges as now stored.
        runShowingErrors(u"The rules of the scenario could not be read."_s, [this] { loadRuleTree(); });
        // Re-selecting the rule would save it again; suppressing Apply keeps the old panel values
        // from overwriting the widened ranges before the panels are refilled.
        mSuppressApply = true;
        ShowData();
        mSuppressApply = false;
    }
}

bool frmTTR::applyRule()
{
    // For insert rules, the table rule is saved first. The column rule is saved only when a column
    // is current and its key is not resolved by a parent rule, as showRule records in
    // mFKResolvedByParent.
    if (gTSOType == u"I"_s) {
        if (!updateTTRDetails()) {
            return false;
        }
        if (gTCRId >= 1 && !mFKResolvedByParent && !ui->vsIndexTab1->updateTCRDetails(mRuleSetTSOId)) {
            return false;
        }
        // A column with no value source loses its value line. That happens in the scenario tree
        // when a scenario rule is shown, and in the default tree otherwise.
        const bool noValueSource = ui->vsIndexTab1->takesNoValueSource();
        if (mRuleSetTSOId > 0) {
            // gTreeLabel was just set by updateTTRDetails, so the table's label follows the stored
            // range.
            UpdateTTRName();
            if (noValueSource) {
                RemoveTTRValueName();
            }
        } else if (noValueSource) {
            RemoveTSOValueName();
        }
    } else if (gTSOType == u"D"_s) {
        return updateDTRDetails();
    }
    // A scenario type that is neither insert nor delete stores nothing, and the save counts as
    // done.
    return true;
}

bool frmTTR::applyBeforeLeaving()
{
    // With no rule current there is nothing to save, and leaving is allowed.
    if (gTTRId > 0) {
        saveRule();
        return mApplyOK;
    }
    return true;
}

bool frmTTR::discardEdits(const QString &notSaved) const
{
    // Only a Yes answer discards; No or closing the box keeps the edits.
    return kestrova::ui().msgBox(notSaved + u"\r\rDiscard the change?"_s, MsgButtons::YesNo, MsgIcon::Exclamation,
                                 u"Kestrova"_s) == MsgAnswer::Yes;
}

void frmTTR::cmdCancel_Click()
{
    // The user may stay and correct the rule rather than lose the edits.
    if (!applyBeforeLeaving() && !discardEdits(u"The last change was not saved."_s)) {
        return;
    }
    // Closing after saving or discarding both end through accept().
    accept();
}

void frmTTR::reject()
{
    // The close box and Escape go through the same save-or-discard check as Cancel, so edits are
    // never dropped silently.
    cmdCancel_Click();
}

void frmTTR::cmdDiagram_Click()
{
    // The shown rule must be stored before the diagram reads the scenario, and a refused save
    // keeps the user here.
    if (!applyBeforeLeaving()) {
        return;
    }
    ruleEditorLinks::showForeignKeyDiagram();
    // The diagram can change stored keys and ranges. The tree is reloaded, and the rule is shown
    // again with Apply suppressed so the old panel values do not overwrite them.
    runShowingErrors(u"The rules of the scenario could not be read."_s, [this] { loadRuleTree(); });
    mSuppressApply = true;
    ShowData();
    mSuppressApply = false;
}

void frmTTR::cmdGenerate_Click()
{
    if (!applyBeforeLeaving()) {
        return;
    }
    // gTTRId is restored afterwards, so the rule shown here stays current whatever the generate
    // dialog leaves in the global.
    const long kept = gTTRId;
    modRefreshForms::ShowGenerateData();
    gTTRId = kept;
}

void frmTTR::cmdLoadFile_Click()
{
    if (!applyBeforeLeaving()) {
        return;
    }
    const long kept = gTSOId;
    // The load-file dialog reads gTSOId, so it is pointed at the rule set shown (0 for default
    // rules) and restored afterwards.
    gTSOId = mRuleSetTSOId;
    ruleEditorLinks::showCreateLoadFile();
    gTSOId = kept;
}

void frmTTR::cmdBuildWhere_Click()
{
    QString where = ui->rtfWhere->toPlainText();
    // The builder edits `where` in place. The editor is rewritten only when the clause changed.
    ruleEditorLinks::showWhereClauseBuilder(where);
    if (where != ui->rtfWhere->toPlainText()) {
        ui->rtfWhere->setPlainText(where);
    }
}

void frmTTR::focusTree(const QString &tree)
{
    // The tree's name sets mRuleSetTSOId: 0 for "TSO", the default rules, and gTSOId for "TTR".
    // Every later read and write of a rule uses this value.
    const bool insert = gTSOType == u"I"_s;
    QTreeWidget *active = nullptr;
    QTreeWidget *other = nullptr;
    if (tree == u"TSO"_s) {
        mRuleSetTSOId = 0;
        active = ui->TListTSO;
        other = ui->TListTTR;
        ui->fraTABGen->setTitle(insert ? u"DEFAULT Table Generation Details"_s : u"DEFAULT Table Details"_s);
        ui->fraCOLGen->setTitle(insert ? u"DEFAULT Column Generation Details"_s : u"DEFAULT Where Clause"_s);
        ui->picDefaultTable->setVisible(true);
        ui->picScenarioDelete->setVisible(false);
        ui->picScenarioTable->setVisible(false);
    } else if (tree == u"TTR"_s) {
        mRuleSetTSOId = gTSOId;
        active = ui->TListTTR;
        other = ui->TListTSO;
        ui->fraTABGen->setTitle(insert ? u"Table Generation Details"_s : u"Table Details"_s);
        ui->fraCOLGen->setTitle(insert ? u"Column Generation Details"_s : u"Where Clause"_s);
        ui->picScenarioTable->setVisible(insert);
        ui->picScenarioDelete->setVisible(!insert);
        ui->picDefaultTable->setVisible(false);
    } else {
        return;
    }
    // The active tree gets a white base and the other takes the button colour, which shows which
    // rule set the panels edit.
    QPalette white = active->palette();
    white.setColor(QPalette::Base, Qt::white);
    active->setPalette(white);
    QPalette face = other->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    other->setPalette(face);
}

// Finding and relabelling items

QTreeWidgetItem *frmTTR::tableItem(QTreeWidget *tree, long ruleId) const
{
    // Only the root's direct children, the table level, are searched, by their RuleRole. Null is
    // returned when the tree is empty or no table matches.
    QTreeWidgetItem *root = tree->topLevelItem(0);
    for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
        if (ruleOf(root->child(i)) == ruleId) {
            return root->child(i);
        }
    }
    return nullptr;
}

QTreeWidgetItem *frmTTR::columnItem(QTreeWidget *tree) const
{
    // The column is looked up under the current table, gTTRId, by the DataRole equal to gTCRId.
    // Null when either is missing.
    QTreeWidgetItem *table = tableItem(tree, gTTRId);
    for (int i = 0; table != nullptr && i < table->childCount(); ++i) {
        if (itemData(table->child(i)) == gTCRId) {
            return table->child(i);
        }
    }
    return nullptr;
}

void frmTTR::ShowData()
{
    // Selecting through selectItem refills the panels from the store. When the current rule is not
    // in the tree, nothing happens.
    if (QTreeWidgetItem *item = tableItem(ui->TListTTR, gTTRId)) {
        selectItem(ui->TListTTR, item);
    }
}

void frmTTR::UpdateTTRName()
{
    if (QTreeWidgetItem *item = tableItem(ui->TListTTR, gTTRId)) {
        item->setText(0, gTreeLabel);
    }
}

void frmTTR::updateValueName(QTreeWidget *tree, QLabel *picture)
{
    QTreeWidgetItem *column = columnItem(tree);
    if (column == nullptr) {
        return;
    }
    // The value line is always the column's first child. It is renamed when present and created
    // with the given icon when not.
    if (column->childCount() > 0) {
        column->child(0)->setText(0, gValueSourceDescription);
    } else {
        auto *item = new QTreeWidgetItem(column, {gValueSourceDescription});
        item->setIcon(0, QIcon(picture->pixmap()));
    }
    tree->scrollToItem(column->child(0));
}

void frmTTR::removeValueName(QTreeWidget *tree)
{
    if (QTreeWidgetItem *column = columnItem(tree); column != nullptr && column->childCount() > 0) {
        // Deleting the value line may move the selection, so this runs quietly. A shown value line
        // is replaced by its column, so m_shownItem never points at a deleted item.
        ++m_quiet;
        if (m_shownItem == column->child(0)) {
            m_shownItem = column;
        }
        delete column->takeChild(0);
        --m_quiet;
    }
}

void frmTTR::UpdateTTRValueName()
{
    updateValueName(ui->TListTTR, ui->picTTRValue);
}

void frmTTR::UpdateTSOValueName()
{
    updateValueName(ui->TListTSO, ui->picTSOValue);
}

void frmTTR::RemoveTTRValueName()
{
    removeValueName(ui->TListTTR);
}

void frmTTR::RemoveTSOValueName()
{
    removeValueName(ui->TListTSO);
}

void frmTTR::fDisplay_frmValueSource()
{
    const long kept = gTSOId;
    // The editor reads gTSOId, so it is pointed at the shown rule set. The tree label changes only
    // when the editor reports true, with a gTSOId of 0 meaning the default tree.
    gValueSourceSaved = false;
    gTSOId = mRuleSetTSOId;
    if (ruleEditorLinks::showValueSourceEditor()) {
        if (gTSOId == 0) {
            UpdateTSOValueName();
        } else {
            UpdateTTRValueName();
        }
    }
    // The scenario id is restored whether or not the editor saved.
    gTSOId = kept;
}

// Selection

void frmTTR::selectItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // markSelected changes the selection quietly and itemSelect then runs once, so the handling
    // never runs twice for one selection.
    markSelected(tree, item);
    itemSelect(tree);
    // The skip flags pair a user's selection with the click that follows it; a selection the
    // program makes has no click, so no flag may be left to swallow the user's next one.
    mTSOItemSelectDone = false;
    gSkipRuleTreeEvent = false;
}

void frmTTR::markSelected(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // setCurrentItem emits itemSelectionChanged. The raised m_quiet makes the connected handlers
    // ignore it.
    ++m_quiet;
    tree->setCurrentItem(item);
    --m_quiet;
}

void frmTTR::setCurrentRule(QTreeWidgetItem *item)
{
    // The root, or no item, means no rule is current.
    if (item == nullptr || item->parent() == nullptr) {
        gTTRId = 0;
        gTCRId = 0;
        return;
    }
    switch (level(item)) {
    case 1:
        // Tables are identified by RuleRole, and columns and values by their own or their parent's
        // DataRole.
        gTTRId = ruleOf(item);
        gTCRId = 0;
        break;
    case 2:
        gTTRId = ruleOf(item->parent());
        gTCRId = itemData(item);
        // A newly picked column starts out unresolved, so its column rule is saved unless showRule
        // finds the key resolved by a parent.
        mFKResolvedByParent = false;
        break;
    default:
        gTTRId = ruleOf(item->parent()->parent());
        gTCRId = itemData(item->parent());
        mFKResolvedByParent = false;
        break;
    }
}

void frmTTR::itemSelect(QTreeWidget *tree)
{
    const bool defaultTree = tree == ui->TListTSO;
    if (gTTRId > 0) {
        // The rule still shown is saved before another is shown. When the save fails and the user
        // keeps the edits, the old rule stays current.
        saveRule();
        if (!mApplyOK && !discardEdits(u"The last modification has not been saved"_s)) {
            // Back to the rule that holds the edits: the selection returns to it unshown.
            if (tree != m_shownTree) {
                markSelected(tree, nullptr);
            }
            if (m_shownTree != nullptr) {
                markSelected(m_shownTree, m_shownItem);
            }
            return;
        }
    }
    // One skip flag per tree marks that this selection was already handled, so the click that
    // follows it is not handled twice.
    if (defaultTree) {
        mTSOItemSelectDone = true;
    } else {
        gSkipRuleTreeEvent = true;
    }
    // focusTree must run before showRule, since the panels read the rule set through
    // mRuleSetTSOId.
    focusTree(defaultTree ? u"TSO"_s : u"TTR"_s);
    setCurrentRule(tree->currentItem());
    showRule();
    // The shown tree and item are recorded only after showRule, for restoring after a refused
    // save.
    m_shownTree = tree;
    m_shownItem = tree->currentItem();
    EnableDisable();
}

void frmTTR::TListTSO_ItemSelect()
{
    itemSelect(ui->TListTSO);
}

void frmTTR::TListTTR_ItemSelect()
{
    itemSelect(ui->TListTTR);
}

void frmTTR::TListTSO_Click()
{
    // A click on the item already selected fires no selection change. The click then does the
    // handling, and each click clears the flag.
    if (!mTSOItemSelectDone) {
        TListTSO_ItemSelect();
    }
    mTSOItemSelectDone = false;
}

void frmTTR::TListTTR_Click()
{
    if (!gSkipRuleTreeEvent) {
        TListTTR_ItemSelect();
    }
    gSkipRuleTreeEvent = false;
}

void frmTTR::itemDblClick(QTreeWidget *tree)
{
    focusTree(tree == ui->TListTSO ? u"TSO"_s : u"TTR"_s);
    QTreeWidgetItem *item = tree->currentItem();
    setCurrentRule(item);
    // The rule is shown again without saving. A value line then opens the value-source editor, but
    // only when showing succeeded.
    if (!showRule()) {
        return;
    }
    if (item != nullptr && level(item) == 3) {
        fDisplay_frmValueSource();
    }
}

void frmTTR::TListTSO_ItemDblClick()
{
    itemDblClick(ui->TListTSO);
}

void frmTTR::TListTTR_ItemDblClick()
{
    itemDblClick(ui->TListTTR);
}

bool frmTTR::showRule()
{
    // Returns false when reading the rule threw. A column panel that reports its key resolved by a
    // parent rule marks mFKResolvedByParent, and applyRule then skips the column save.
    return runShowingErrors(u"The rule could not be shown."_s, [this] {
        if (gTSOType == u"I"_s) {
            displayTTRDetails();
            if (ui->vsIndexTab1->fDisplayTCRDetails_Main(mRuleSetTSOId)) {
                mFKResolvedByParent = true;
            }
        } else if (gTSOType == u"D"_s) {
            displayDTRDetails();
        }
    });
}

// Control groups

void frmTTR::EnableTTRControls()
{
    colourField(ui->txtTabStart, true);
    colourField(ui->txtTabEnd, true);
    ui->cmdApply->setEnabled(true);
}

void frmTTR::DisableTTRControls()
{
    colourField(ui->txtTabStart, false);
    colourField(ui->txtTabEnd, false);
    ui->cmdApply->setEnabled(false);
}

void frmTTR::EnableDTRControls()
{
    colourField(ui->rtfWhere, true);
    ui->cmdApply->setEnabled(true);
}

void frmTTR::DisableDTRControls()
{
    colourField(ui->rtfWhere, false);
    ui->cmdApply->setEnabled(false);
}

void frmTTR::EnableDisable()
{
    if (gTSOType == u"I"_s) {
        // The diagram serves only scenario rules, so it is disabled while default rules are shown.
        ui->cmdDiagram->setEnabled(mRuleSetTSOId != 0);
        ui->picDiagram->setEnabled(mRuleSetTSOId != 0);
        if (gTTRId != 0) {
            ui->cmdLoadFile->setEnabled(true);
        } else {
            DisableTTRControls();
            ui->cmdLoadFile->setEnabled(false);
        }
        if (gTCRId == 0) {
            ui->vsIndexTab1->DisableTCRControls();
        }
    } else if (gTSOType == u"D"_s) {
        // Delete scenarios have no load file, so the command is hidden.
        ui->cmdLoadFile->setEnabled(false);
        ui->cmdLoadFile->setVisible(false);
    }
}

// The table-rule and delete-rule panels

void frmTTR::displayTTRDetails()
{
    if (gTTRId == 0) {
        // With no table rule current, the fields are emptied and locked, so nothing stale can be
        // applied.
        for (QLineEdit *box : {ui->txtOwner, ui->txtTabStart, ui->txtTabEnd, ui->txtQuantity}) {
            box->clear();
        }
        DisableTTRControls();
        return;
    }
    EnableTTRControls();
    const modRulePanels::TableRuleDetails rule = modRulePanels::ReadTableRule(mRuleSetTSOId, gTTRId);
    ui->txtTabStart->setText(QString::number(rule.start));
    ui->txtTabEnd->setText(QString::number(rule.end));
    ui->txtQuantity->setText(QString::number(rule.quantity));
    ui->txtOwner->setText(rule.owner);
    // gTABName follows the table of the rule shown.
    gTABName = rule.tableName;
}

bool frmTTR::updateTTRDetails()
{
    // Each field is read into an optional value, which is empty when the text gives no valid range
    // number. ValidateTTRData returns an empty message for an accepted pair.
    const auto start = modRulePanels::fRangeBoxValue(ui->txtTabStart->text());
    const auto end = modRulePanels::fRangeBoxValue(ui->txtTabEnd->text());
    const QString refused = modRulePanels::ValidateTTRData(start, end);
    if (!refused.isEmpty()) {
        kestrova::ui().exclaim(refused);
        ui->txtTabStart->setFocus();
        ui->txtTabStart->selectAll();
        return false;
    }
    QString label = gTreeLabel;
    // WriteTableRule returns the quantity the range yields and updates the tree label through the
    // pointer. applyRule then puts that label on the tree.
    const long quantity = modRulePanels::WriteTableRule(mRuleSetTSOId, gTTRId, *start, *end, &label);
    ui->txtQuantity->setText(QString::number(quantity));
    gTreeLabel = label;
    return true;
}

void frmTTR::displayDTRDetails()
{
    if (gTTRId == 0) {
        ui->txtOwner->clear();
        ui->rtfWhere->clear();
        DisableDTRControls();
        return;
    }
    EnableDTRControls();
    const modRulePanels::DeleteRuleDetails rule = modRulePanels::ReadDeleteRule(mRuleSetTSOId, gTTRId);
    ui->rtfWhere->setPlainText(rule.whereClause);
    ui->txtOwner->setText(rule.owner);
}

bool frmTTR::updateDTRDetails()
{
    // Always reports success; a failed write throws, and saveRule's guard then leaves mApplyOK
    // false.
    modRulePanels::WriteDeleteRule(mRuleSetTSOId, gTTRId, ui->rtfWhere->toPlainText());
    return true;
}

// Drag and drop

void frmTTR::TListTSO_MouseDown(QPointF position)
{
    m_drag->mouseDown(position);
}

void frmTTR::TListTTR_MouseDown(QPointF position)
{
    m_drag->mouseDown(position);
}

void frmTTR::TListTSO_MouseMove(Qt::MouseButtons buttons, QPointF position)
{
    m_drag->mouseMove(ui->TListTSO, buttons, position);
}

void frmTTR::TListTTR_MouseMove(Qt::MouseButtons buttons, QPointF position)
{
    m_drag->mouseMove(ui->TListTTR, buttons, position);
}

void frmTTR::TListTSO_DragOver(QPointF position)
{
    m_drag->dragOver(ui->TListTSO, position);
}

void frmTTR::TListTTR_DragOver(QPointF position)
{
    m_drag->dragOver(ui->TListTTR, position);
}

void frmTTR::dragDrop(QTreeWidget *tree, QTreeWidgetItem *target)
{
    // The drop is dispatched by the tree it landed in.
    tree == ui->TListTSO ? TListTSO_DragDrop(target) : TListTTR_DragDrop(target);
}

void frmTTR::TListTSO_DragDrop(QTreeWidgetItem *target)
{
    m_drag->end();
    // A drag ends without the click that would clear the skip flags of its selection.
    mTSOItemSelectDone = false;
    gSkipRuleTreeEvent = false;
    // A scenario rule dropped on the default tree is removed from the scenario; a default item
    // dropped there is reordered.
    if (m_drag->source() == u"TTR"_s) {
        removeScenarioRule();
    } else {
        resortWithin(ui->TListTSO, target, true);
    }
}

void frmTTR::TListTTR_DragDrop(QTreeWidgetItem *target)
{
    m_drag->end();
    // A drag ends without the click that would clear the skip flags of its selection.
    mTSOItemSelectDone = false;
    gSkipRuleTreeEvent = false;
    // A default table dropped on the scenario tree becomes a new scenario rule; a scenario item
    // dropped there is reordered.
    if (m_drag->source() == u"TSO"_s) {
        createRuleFromDefault();
    } else {
        resortWithin(ui->TListTTR, target, false);
    }
}

void frmTTR::resortWithin(QTreeWidget *tree, QTreeWidgetItem *target, bool defaultRules)
{
    QTreeWidgetItem *dragged = tree->currentItem();
    // Nothing happens for a drop outside this tree, onto the root, without a dragged item, or onto
    // an item with the same data as the dragged one.
    if (target == nullptr || target->treeWidget() != tree || target->parent() == nullptr || dragged == nullptr ||
        (hasData(target) == hasData(dragged) && itemData(target) == itemData(dragged))) {
        return;
    }
    long targetTable = 0;
    long targetColumn = 0;
    bool valueTarget = false;
    // The target's level gives its table, its column (for columns and values) and whether it is a
    // value line.
    switch (level(target)) {
    case 1:
        targetTable = ruleOf(target);
        break;
    case 2:
        targetTable = ruleOf(target->parent());
        targetColumn = itemData(target);
        break;
    default:
        targetTable = ruleOf(target->parent()->parent());
        targetColumn = itemData(target->parent());
        valueTarget = true;
        break;
    }
    const int draggedLevel = level(dragged);
    // Only tables and columns can be moved; a value line stays with its column.
    if (draggedLevel < 1 || draggedLevel > 2) {
        return;
    }
    // The dragged item becomes the current rule, so gTCRId tells a table move (0) from a column
    // move.
    setCurrentRule(dragged);
    bool moved = false;
    try {
        if (gTCRId == 0) {
            if (targetColumn >= 1) {
                kestrova::ui().inform(u"Drop the selected table onto a target table to move it above the target."_s);
                return;
            }
            // A table can be dropped only on a table. The stored order of insert tables is kind
            // "TTR" and of delete tables "DTR".
            moved = modRuleTrees::UpdateSortOrder(defaultRules, gTSOType == u"I"_s ? u"TTR"_s : u"DTR"_s, 0, gTTRId,
                                                  targetTable);
        } else {
            // A column moves only within its own table and onto a column, not onto a value line.
            if (targetColumn == 0 || targetTable != gTTRId) {
                kestrova::ui().inform(u"You can only move a column within the same table"_s);
                return;
            }
            if (valueTarget) {
                kestrova::ui().inform(u"Drop the selected column onto a target column to move it above the target."_s);
                return;
            }
            moved = modRuleTrees::UpdateSortOrder(defaultRules, u"TCR"_s, gTTRId, gTCRId, targetColumn);
        }
    } catch (const std::exception &e) {
        showErrorText(e);
        return;
    }
    // When the store reports no change, the tree is left as it was.
    if (!moved) {
        return;
    }
    if (gTCRId == 0 && gTSOType == u"I"_s && !defaultRules) {
        // Table rules are stored with every parent ahead of its children, which need not be where
        // the rule was dropped: the tree shows the order stored.
        loadRuleTree();
        if (QTreeWidgetItem *rule = tableItem(tree, gTTRId)) {
            selectItem(tree, rule);
        }
        EnableDisable();
        return;
    }
    // The stored order changed: the tree follows it.
    ++m_quiet;
    tree->setUpdatesEnabled(false);
    QTreeWidgetItem *parent = dragged->parent();
    // The dragged item is removed before the target's index is read. For example, dragged at 0 and
    // target at 3 gives target index 2, and the dragged item lands just above the target.
    parent->takeChild(parent->indexOfChild(dragged));
    QTreeWidgetItem *targetItem = level(target) == 3 ? target->parent() : target;
    parent->insertChild(parent->indexOfChild(targetItem), dragged);
    tree->setUpdatesEnabled(true);
    --m_quiet;
    selectItem(tree, dragged);
    EnableDisable();
}

void frmTTR::createRuleFromDefault()
{
    QTreeWidgetItem *table = ui->TListTSO->currentItem();
    // Only a default table item can become a scenario rule.
    if (table == nullptr || level(table) != 1) {
        return;
    }
    // The new rule's table is the default item's DataRole.
    const long tableId = itemData(table);
    try {
        long id = 0;
        QString label;
        if (gTSOType == u"I"_s) {
            // The insert rule takes the range now in the panels, which show the dragged default
            // rule. An empty range throws the out-of-range message and is caught below.
            const auto start = modRulePanels::fRangeBoxValue(ui->txtTabStart->text());
            const auto end = modRulePanels::fRangeBoxValue(ui->txtTabEnd->text());
            if (!start || !end) {
                throw Error(ErrorNumber::Generic, modRulePanels::outOfRangeMessage());
            }
            std::tie(id, label) = modRuleTrees::CreateInsertRule(tableId, *start, *end);
        } else if (gTSOType == u"D"_s) {
            std::tie(id, label) = modRuleTrees::CreateDeleteRule(tableId, ui->rtfWhere->toPlainText());
        } else {
            return;
        }
        QTreeWidgetItem *item = nullptr;
        if (gTSOType == u"I"_s) {
            // The new rule is stored ahead of a rule that refers to its table, not always last.
            loadRuleTree();
            item = tableItem(ui->TListTTR, id);
        } else {
            // Delete rules are added at the end of the tree, with no reload.
            QTreeWidgetItem *root = ui->TListTTR->topLevelItem(0);
            ++m_quiet;
            ui->TListTTR->setUpdatesEnabled(false);
            root->setExpanded(true);
            item = new QTreeWidgetItem(root, {label});
            item->setData(0, DataRole, qlonglong(id));
            item->setIcon(0, QIcon(ui->picTTRTable->pixmap()));
            ui->TListTTR->setUpdatesEnabled(true);
            --m_quiet;
        }
        // The new rule is the one selected, so it is the one shown: what the user types next
        // goes to it, never to the default rule of the left tree. The drag start has applied
        // the panels already, and they still hold the default rule, which is no edit of the new one.
        gTTRId = ruleOf(table);
        mSuppressApply = true;
        selectItem(ui->TListTTR, item);
        mSuppressApply = false;
        return;
    } catch (const std::exception &e) {
        // The throw may have left updates off and m_quiet raised, so both are reset here, along
        // with the Apply suppression.
        ui->TListTTR->setUpdatesEnabled(true);
        m_quiet = 0;
        mSuppressApply = false;
        showErrorText(e);
    }
    // Nothing was made: the default rule stays the one shown.
    gTTRId = ruleOf(table);
    EnableDisable();
}

void frmTTR::removeScenarioRule()
{
    QTreeWidgetItem *rule = ui->TListTTR->currentItem();
    // Only a scenario table item can be removed.
    if (rule == nullptr || level(rule) != 1) {
        return;
    }
    try {
        if (gTSOType == u"I"_s) {
            modRuleTrees::RemoveInsertRule(itemData(rule));
        } else if (gTSOType == u"D"_s) {
            modRuleTrees::RemoveDeleteRule(itemData(rule));
        } else {
            return;
        }
    } catch (const std::exception &e) {
        // Nothing was removed: the rule stays in the tree as it stays in the scenario.
        showErrorText(e);
        return;
    }
    ++m_quiet;
    // When the shown item lies within the rule being deleted, the pointer is cleared so it never
    // points at a deleted item.
    for (const QTreeWidgetItem *up = m_shownItem; up != nullptr; up = up->parent()) {
        if (up == rule) {
            m_shownItem = nullptr;
            break;
        }
    }
    delete rule;
    --m_quiet;
    // No rule is current, so selecting the root saves nothing and shows empty panels.
    gTTRId = 0;
    selectItem(ui->TListTTR, ui->TListTTR->topLevelItem(0));
    EnableDisable();
}

void modRefreshForms::ShowTTR()
{
    // The dialog is modal and parented to the main window when that window is loaded.
    frmTTR form(frmMain::isLoaded() ? frmMain::instance() : nullptr);
    ui().execDialog(form);
}

} // namespace kestrova
