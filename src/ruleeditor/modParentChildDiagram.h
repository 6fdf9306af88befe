#pragma once

#include "keys/KeyAdvice.h"
#include "keys/KeyJudgement.h"
#include "scenarios/KeyCycles.h"
#include "scenarios/PartlySetKeys.h"
#include "scenarios/RuleOrder.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

//! The work behind the dependency diagram: the child rules it lists, what it draws for a child
//! rule, the foreign key it loads into its panel, and the saving and resetting of dependencies.
//! Every procedure works on the current definition and scenario (gDBSId, gTSOId), the child rule
//! shown (gTTRId) and the foreign key being edited (gFKChildTABId ... gFKParentTTRId).
namespace kestrova::modParentChildDiagram
{

//! One entry of the child-rule list: a table rule flagged for generation and its label.
struct ChildRule {
    long id = 0;
    QString label;
};

//! The rule array behind the child-rule list: row r is item r of the list. It grows as needed.
class RuleArray
{
public:
    void clear() { m_rows.clear(); }
    int size() const { return int(m_rows.size()); }
    long idAt(int row) const { return m_rows.at(row).id; }
    QString labelAt(int row) const { return m_rows.at(row).label; }
    //! The first row holding the rule, or -1.
    int rowOf(long id) const;
    //! Appends the rule and gives its row.
    int add(long id, const QString &label);
    //! Relabels the first row of the rule and gives that row, or -1 when the rule is not listed.
    int modify(long id, const QString &label);
    //! Removes every row of the rule and gives the removed row numbers, highest first, so that a
    //! list can remove its items by them in turn.
    QVector<int> remove(long id);

private:
    QVector<ChildRule> m_rows;
};

//! The scenario's table rules flagged for generation in their sort order, labelled.
QVector<ChildRule> fLoadChildRules();

//! A foreign-key column of a child rule's table.
struct ForeignKeyColumn {
    long id = 0;
    QString name;
};

//! What the panel shows of a child rule.
struct ChildRuleDetails {
    long tableId = 0;
    QString tableName;
    long start = 0;
    long end = 0;
    long quantity = 0;
    long rows = 0;                         //!< what the run makes: whole cycles of its range up to its quantity
    QVector<ForeignKeyColumn> foreignKeys; //!< in the table's column order
};

//! The child rule gTTRId; DbError 3021 when it or its table is missing.
ChildRuleDetails fReadChildRule();

//! What the panel shows of one foreign-key column of the child rule.
struct ForeignKeyDetails {
    long childTableId = 0;
    long childColumnId = 0;
    long parentTableId = 0;
    long parentColumnId = 0;
    QString childTableName;
    QString parentTableName;
    QString parentColumnName;
    long childStart = 0;
    long childEnd = 0;
    long childQuantity = 0;
    long childRows = 0;
    bool hasDependency = false;
    long parentRuleId = 0; //!< of the dependency; 0 without one
    long increment = 1;
    long perParent = 1;
    bool generate = false;
    long parentStart = 0;
    long parentEnd = 0;
    long parentQuantity = 0;
};

//! The foreign-key column (by its Id) of the child rule gTTRId with its dependency, if any. A
//! column without a dependency starts from the range and quantity of its parent table's own rule
//! in the scenario (one generated as the user put it into the rule tree), or from the child
//! rule's where the parent has none, with one child per parent and an increment of one.
ForeignKeyDetails fReadForeignKey(long childColumnId);

//! The seven values the user edits in the panel, as whole numbers (0 for an empty field).
struct PanelValues {
    long childStart = 0;
    long childEnd = 0;
    long parentStart = 0;
    long parentEnd = 0;
    bool generate = false;
    long perParent = 0;
    long increment = 0;
    //! Whether a foreign-key column is loaded (the panel shows a parent table).
    bool foreignKeyLoaded = false;
};

//! What the list of child rules must do after a save.
enum class ListChange { None, Add, Modify, Delete };

//! The outcome of a save: the quantities and labels the panel and the list show next.
struct SaveResult {
    long childQuantity = 0;
    long childRows = 0;
    QString childLabel;
    long parentRuleId = 0;
    long parentQuantity = 0;
    QString parentTableName;
    long parentStart = 0;
    long parentEnd = 0;
    ListChange parentChange = ListChange::None;
};

//! Writes the child rule's range and, with a foreign-key column loaded, its dependency and
//! parent rule, as one transaction; then every quantity that follows from them. Validation is
//! the caller's: the values are taken as they stand.
SaveResult SaveDependency(const PanelValues &values);

using ruleOrder::DependencyEdge;
using ruleOrder::fDependencyOrder;

using ruleOrder::fQuantities;
using ruleOrder::RuleRange;

//! The scenario's rules and dependencies as the row counts take them, read once for the panel so
//! that its counts follow the user's typing without a save.
struct QuantityModel {
    std::vector<RuleRange> rules;
    std::vector<DependencyEdge> edges;
};

//! The quantities the panel shows: what the child rule and the parent rule of the loaded key make.
struct PanelCounts {
    long childQuantity = 0;
    long childRows = 0;
    long parentQuantity = 0;
};

//! The rows a rule of that range and quantity makes in a run: whole cycles of its range until
//! there are at least `quantity`.
long fRuleRows(long start, long end, long quantity);

//! The child rule gTTRId as stored: its range, its quantity and the rows it makes.
struct ChildRows {
    long start = 0;
    long end = 0;
    long quantity = 0;
    long rows = 0;
};
ChildRows fChildRows();

//! Gives the child rule gTTRId the range from its start that makes exactly its quantity of rows,
//! and stores the quantities; gives the rule's new label.
QString FitChildRange(long end);

//! Every table rule and dependency of the current scenario.
QuantityModel fReadQuantityModel();

//! The quantities a save of the panel's values would store, counted as the save counts them: the
//! child rule gTTRId with the values' range and, with a key loaded, its parent rule `parentRule`
//! (0: the key has none yet, and the save makes one) with the values' parent range and rows for
//! each parent row. Throws Overflow where the save would.
PanelCounts fPanelCounts(const QuantityModel &model, long parentRule, const PanelValues &values);

//! Recomputes and stores the quantity of every table rule of the scenario, so that a change of
//! one rule reaches the rules generated from it.
void RecomputeQuantities();

//! The keys of the child rule gTTRId that repeat before its rows are all made, on every target:
//! the next run's is not known yet.
std::vector<keys::NarrowKey> fNarrowChildKeys();
//! Widens the range that the child's key takes its values from; gives the child rule's new label
//! when that was the rule's own range, else an empty text.
QString WidenChildKeyRange(const keys::NarrowKey &key);
//! Tells each key of the rule gTTRId that repeats, once, and offers to widen its range where that
//! mends it; `widened` hears of each range widened, with the label WidenChildKeyRange gives. The
//! rule editor's Apply and Set Foreign Keys' Apply both tell keys here.
void OfferWiderKeyRanges(const std::function<void(const keys::NarrowKey &key, const QString &label)> &widened);

//! The keys of the child rule gTTRId that take some of their columns from a parent's rows and
//! the others from their own rules.
std::vector<partlySetKeys::PartlySetKey> fPartlySetChildKeys();
//! Sets the key whole: its columns that take their values from their own rules take them from the
//! parent rule of its other columns, in the same proportion. Gives the rule's quantity as it now
//! follows from its keys.
long SetKeyWhole(const partlySetKeys::PartlySetKey &key);

//! The tables round each cycle of set keys that holds the child rule gTTRId.
std::vector<keyCycles::SetKeyCycle> fChildKeyCycles();

using ruleOrder::ConstantKey;
using ruleOrder::fSaveOrder;
using ruleOrder::OrderedRule;

//! Stores the current scenario's rule order and quantities as ruleOrder::StoreOrderAndQuantities
//! does, so that a run fills a table before the tables that refer to it.
void SortParentsFirst();

//! A foreign-key column of a child table.
struct KeyColumn {
    long column = 0;
    long parentTable = 0;
    long parentColumn = 0;
    QString key{}; //!< the name of the foreign key it belongs to; empty when not known
};

//! The columns (in column order) of the foreign key that `column` belongs to, given the
//! foreign-key columns of its table in column order. A named column's key is the columns of that
//! name and parent table. Columns stored without a name (a definition read before names were
//! kept, a key set by hand or imported) are grouped among themselves by their order: the
//! columns that refer to distinct columns of one parent table make one key, and a column that
//! refers to a parent column the key already holds begins the next key to that table.
std::vector<long> fForeignKeyOf(const std::vector<KeyColumn> &columns, long column);

//! The parent rules flagged for generation that "Reset this FK" would delete, labelled as the
//! child-rule list shows them: the loaded foreign key's dependency names them and no other does.
QStringList fGeneratedParentsOfReset();
//! Whether "Reset this FK" would delete a parent rule flagged for generation.
bool fResetDeletesGeneratedParent();
//! Removes the loaded foreign key's dependency with its parent rule when nothing else names it
//! (one flagged for generation stays when `keepGeneratedParents`: its table keeps its rows), then
//! the parent-only rules left without a dependency, and stores the order and quantities.
void ResetForeignKey(bool keepGeneratedParents = false);
//! Removes every dependency of the scenario with its parent-only rules and stores the order and
//! quantities.
void ResetAllForeignKeys();

//! One box of the diagram: the child rule, a parent rule or a placeholder for a foreign key not
//! yet resolved. Corners in page units (y grows downwards).
struct DiagramBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool generated = false; //!< red; cyan otherwise
    QString text1;
    QString text2;
    QString text3;
    QString quantity;
    long ttrId = 0;
    QString fkColumnName; //!< empty for the child box
    //! A foreign key without a dependency: the box carries the figures the key starts from.
    bool placeholder = false;
    //! A placeholder whose parent table has no rule of its own: it carries the child rule's
    //! figures, and follows them.
    bool childFigures = false;
};

//! A link from the child box (box 0) to the box drawn for one foreign key.
struct DiagramLink {
    int childBox = 0;
    int parentBox = 0;
    QString ttrId; //!< "Link between <child> and <box TTRId>"
};

struct DiagramModel {
    QVector<DiagramBox> boxes;
    QVector<DiagramLink> links;
};

//! The corners of the k-th foreign-key box (k from 0).
DiagramBox fForeignKeyBoxPlace(int k);

//! What the diagram shows for the child rule gTTRId: its box first, then one box and one link
//! per foreign-key column in the table's column order.
DiagramModel fDiagramModel();

} // namespace kestrova::modParentChildDiagram
