#pragma once

#include "ruleeditor/RuleTreeDrag.h"
#include "ruleeditor/modRuleTrees.h"

#include <QDialog>
#include <QPointF>
#include <QString>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace Ui
{
class frmTTR;
}

namespace kestrova
{

//! The rule editor of the current scenario: the default rules of its tables on the left
//! (TListTSO), the scenario's own rules on the right (TListTTR), and the panels of the selected
//! rule below. A table dragged from the left becomes a rule of the scenario, a rule dragged back
//! is removed, and a drag within a tree re-sorts it. Edits reach the repository by Apply, which
//! every command that leaves the shown rule runs first.
class frmTTR : public QDialog
{
    Q_OBJECT

public:
    explicit frmTTR(QWidget *parent = nullptr);
    ~frmTTR() override;

    //! The close box and Escape close the editor as its Close button does, applying first.
    void reject() override;

    //! Selects the scenario tree's table item of gTTRId, showing its rule.
    void ShowData();
    //! Gives the scenario tree's table item of gTTRId the text gTreeLabel.
    void UpdateTTRName();
    //! Makes "TSO" (default rules) or "TTR" (the scenario's rules) the active tree.
    void focusTree(const QString &tree);
    //! Adds or renames the value-source item of the current column rule in TListTTR / TListTSO.
    void UpdateTTRValueName();
    void UpdateTSOValueName();
    void RemoveTTRValueName();
    void RemoveTSOValueName();
    //! Which buttons apply to the current selection.
    void EnableDisable();

    // The trees' handlers. The mouse and drop handlers are what the trees' own events call; a
    // test drives a drag through them with positions in pixels of the tree's viewport.
    void TListTSO_ItemSelect();
    void TListTTR_ItemSelect();
    void TListTSO_MouseDown(QPointF position);
    void TListTTR_MouseDown(QPointF position);
    void TListTSO_MouseMove(Qt::MouseButtons buttons, QPointF position);
    void TListTTR_MouseMove(Qt::MouseButtons buttons, QPointF position);
    void TListTSO_DragOver(QPointF position);
    void TListTTR_DragOver(QPointF position);
    //! A drop onto the item under the drop point (nullptr for the empty area).
    void TListTSO_DragDrop(QTreeWidgetItem *target);
    void TListTTR_DragDrop(QTreeWidgetItem *target);

    //! Whether a drag runs.
    bool dragging() const { return m_drag->dragging(); }
    //! The name of the picture the dragged item shows: "picUp", "picLeft", "picRight", "picNotOK".
    const QString &dragIcon() const { return m_drag->icon(); }
    //! The rule set shown: 0 for the default rules, gTSOId for the scenario's.
    long ruleSetTSOId() const { return mRuleSetTSOId; }
    bool applyOK() const { return mApplyOK; }

    static constexpr double DefaultTreeDragThreshold = RuleTreeDrag::DefaultTreeDragThreshold;
    static constexpr double RuleTreeDragThreshold = RuleTreeDrag::RuleTreeDragThreshold;
    static constexpr double DragOverBand = RuleTreeDrag::DragOverBand;

private slots:
    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdDiagram_Click();
    void cmdGenerate_Click();
    void cmdLoadFile_Click();
    void cmdBuildWhere_Click();
    void TListTSO_Click();
    void TListTTR_Click();
    void TListTSO_ItemDblClick();
    void TListTTR_ItemDblClick();

private:
    void Form_Load();
    void Init_InsertTSO();
    void Init_DeleteTSO();
    void loadRuleTree();
    void fillTree(QTreeWidget *tree, const modRuleTrees::RuleNode &root, bool defaultRules);
    void addNodes(QTreeWidgetItem *parent, const QVector<modRuleTrees::RuleNode> &nodes, int level, bool defaultRules);

    void EnableTTRControls();
    void DisableTTRControls();
    void EnableDTRControls();
    void DisableDTRControls();

    void displayTTRDetails();
    bool updateTTRDetails();
    //! Shows the rule of gTTRId and gTCRId in the panels; false when it could not be read.
    bool showRule();
    //! What Apply does; false when a check refused an edit.
    bool applyRule();
    //! Saves the rule shown, leaving mApplyOK false when it could not.
    void saveRule();
    //! Tells each key of the rule that would repeat, as Set Foreign Keys' Apply and Generate do.
    void tellKeysThatRepeat();
    void displayDTRDetails();
    bool updateDTRDetails();
    void fDisplay_frmValueSource();

    //! gTTRId and gTCRId from an item of either tree.
    void setCurrentRule(QTreeWidgetItem *item);
    //! Selection, click and double click of one tree; "TSO" or "TTR".
    void itemSelect(QTreeWidget *tree);
    void itemDblClick(QTreeWidget *tree);
    //! A drop on a tree; the end of a drag between the trees or within one.
    void dragDrop(QTreeWidget *tree, QTreeWidgetItem *target);
    //! A drop within a tree: moves the dragged rule above the target rule.
    void resortWithin(QTreeWidget *tree, QTreeWidgetItem *target, bool defaultRules);
    void createRuleFromDefault();
    void removeScenarioRule();
    //! Selects an item and runs its tree's selection handling.
    void selectItem(QTreeWidget *tree, QTreeWidgetItem *item);
    //! Marks an item selected without running the selection handling.
    void markSelected(QTreeWidget *tree, QTreeWidgetItem *item);
    QTreeWidgetItem *tableItem(QTreeWidget *tree, long ruleId) const;
    QTreeWidgetItem *columnItem(QTreeWidget *tree) const;
    void updateValueName(QTreeWidget *tree, QLabel *picture);
    void removeValueName(QTreeWidget *tree);
    //! Runs Apply for a command that leaves the shown rule; false when it failed.
    bool applyBeforeLeaving();
    //! After a failed Apply: true when the user lets the edits go, false to stay on the rule.
    bool discardEdits(const QString &notSaved) const;

    std::unique_ptr<Ui::frmTTR> ui;
    long mRuleSetTSOId = 0;
    bool mApplyOK = true;
    bool mSuppressApply = false;
    bool mFKResolvedByParent = false;
    bool mTSOItemSelectDone = false;
    RuleTreeDrag *m_drag = nullptr;
    QTreeWidget *m_shownTree = nullptr;
    QTreeWidgetItem *m_shownItem = nullptr; //!< the item whose rule the panels show
    int m_quiet = 0;                        //!< above 0 while the program itself changes a tree's selection
};

} // namespace kestrova
