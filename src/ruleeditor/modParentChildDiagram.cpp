/*
 * Reads and saves the foreign-key settings of one insert-table rule, gTTRId within gDBSId and
 * gTSOId, for the parent-child diagram and its panel: which parent rule each foreign key takes its
 * rows from, with its increment and children per parent. Readers open a RepositoryScope for the
 * call and return plain structs. The saving and resetting functions run in one db::Transaction,
 * end with a ruleOrder recomputation, read quantities back only after it, and then commit. gTTRId
 * and the gFKChild and gFKParent globals pick the rule and key; SaveDependency sets
 * gFKParentTTRId, and ResetForeignKey moves gFKChildCOLId during its loop. All columns of one
 * foreign key, found through keyColumns and fForeignKeyOf, are saved and reset together so that
 * they share one parent rule. fPanelCounts previews quantities on copies from fReadQuantityModel
 * without writing anything.
 */
#include "ruleeditor/modParentChildDiagram.h"

#include "definitions/TableFilters.h"
#include "generation/RunState.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "scenarios/RuleOrder.h"
#include "scenarios/RuleRows.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace kestrova::modParentChildDiagram
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ruleRows::key;
namespace maintenance = modTTRandRTDmaintenance;

namespace
{

// Reads the variant as a 64-bit integer and narrows it to long; used for Quantity and range values
// read by position or by name.
long asLong(const QVariant &value)
{
    return static_cast<long>(value.toLongLong());
}

// Fetches one rule row of the current definition and scenario by its Id. Callers either throw
// noCurrentRecord on eof or, in fDiagramModel, return an empty model.
db::Recordset tableRule(db::Database &db, long ruleId)
{
    return db.openRecordset(
        u"SELECT * FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s,
        {key(gDBSId), key(gTSOId), key(ruleId)});
}

//! The table's name as the rule trees show it: with its owner where another table of the
//! definition has the same name.
QString tableName(db::Database &db, long tableId)
{
    const db::Recordset table = db.openRecordset(
        u"SELECT [Name], [Owner] FROM [Table] WHERE [FK DBS Id] = ? AND [Id] = ?"_s, {key(gDBSId), key(tableId)});
    // An unknown table Id gives an empty caption rather than an error, so the panel and the
    // diagram still load.
    if (table.eof()) {
        return {};
    }
    // The shared-name set is read afresh on every call, so each caption matches the names stored
    // at that moment; fLoadChildRules reads it once for its whole list instead.
    return modDatabaseMaintenance::fTableCaption(table.text(u"Owner"_s), table.text(u"Name"_s),
                                                 modDatabaseMaintenance::fSharedTableNames(db, gDBSId));
}

QString columnName(db::Database &db, long tableId, long columnId)
{
    return db
        .scalar(u"SELECT [Name] FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Id] = ?"_s,
                {key(gDBSId), key(tableId), key(columnId)})
        .toString();
}

//! The foreign-key columns of a table, in its column order.
db::Recordset foreignKeyColumns(db::Database &db, long tableId)
{
    // Only columns whose Role is 'Foreign Key' are returned. Sort Order then Id fixes their order,
    // which fForeignKeyOf relies on when it groups unnamed columns, and which fDiagramModel uses
    // to give each column its own box place.
    return db.openRecordset(u"SELECT [Id], [Name], [FK COL Id], [FK COL TAB Id], [Foreign Key Name] FROM [Column] "
                            "WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Role] = 'Foreign Key' "
                            "ORDER BY [Sort Order], [Id]"_s,
                            {key(gDBSId), key(tableId)});
}

//! A rule's range and the quantity it stores.
struct RuleFigures {
    long start = 0;
    long end = 0;
    long quantity = 0;
};

//! What a foreign key without a dependency shows of its parent: the parent table's own rule in
//! the scenario, generated as the user put it into the rule tree, when it has one; none, and the
//! key starts from the child rule's figures, when it has not.
std::optional<RuleFigures> ownParentRule(db::Database &db, long parentTable)
{
    // Picks the first rule of the parent table by Sort Order then Id among those with the
    // generated flag set. The current rule gTTRId is excluded, so a key that references its own
    // table does not report the child as its own parent. A NULL flag fails the <> 0 test in SQL
    // and so counts as not generated.
    const db::Recordset own = db.openRecordset(
        u"SELECT [Start Range], [End Range], [Quantity] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? "
        "AND [FK TSO Id] = ? AND [FK TAB Id] = ? AND [Id] <> ? AND [Flag Use Generated Data] <> 0 "
        "ORDER BY [Sort Order], [Id]"_s,
        {key(gDBSId), key(gTSOId), key(parentTable), key(gTTRId)});
    if (own.eof()) {
        return std::nullopt;
    }
    // Read by position, matching the select list: start, end, quantity.
    return RuleFigures{asLong(own.value(0)), asLong(own.value(1)), asLong(own.value(2))};
}

//! The dependency of one foreign-key column of the child rule gTTRId; the parent rule is no part
//! of the lookup.
db::Recordset dependency(db::Database &db, long childTable, long childColumn, long parentTable, long parentColumn)
{
    // Matches on the child rule, child column and table, and the parent column and table. Any
    // parent rule matches, so the row found tells which rule the key points at. There is no ORDER
    // BY, so when several rows match, the first one the database returns is used.
    return db.openRecordset(u"SELECT * FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                            "AND [FK Child TTR Id] = ? AND [FK Child COL Id] = ? AND [FK Child TAB Id] = ? "
                            "AND [FK Parent COL Id] = ? AND [FK Parent TAB Id] = ?"_s,
                            {key(gDBSId), key(gTSOId), key(gTTRId), key(childColumn), key(childTable),
                             key(parentColumn), key(parentTable)});
}

//! The columns of the foreign key that the child column belongs to, in column order; the column
//! alone (with the parent it names) when its table holds no such foreign-key column.
std::vector<KeyColumn> keyColumns(db::Database &db, long childTable, long childColumn, long parentTable,
                                  long parentColumn)
{
    // Every foreign-key column of the child table, with its parent table, parent column and stored
    // key name, in the order foreignKeyColumns gives.
    std::vector<KeyColumn> all;
    for (db::Recordset column = foreignKeyColumns(db, childTable); !column.eof(); column.moveNext()) {
        all.push_back({long(column.number(u"Id"_s)), long(column.number(u"FK COL TAB Id"_s)),
                       long(column.number(u"FK COL Id"_s)), column.text(u"Foreign Key Name"_s)});
    }
    std::vector<KeyColumn> columns;
    // fForeignKeyOf returns Ids; each Id is mapped back to its full entry, keeping the returned
    // order.
    for (long id : fForeignKeyOf(all, childColumn)) {
        const auto found = std::find_if(all.cbegin(), all.cend(), [id](const KeyColumn &c) { return c.column == id; });
        if (found != all.cend()) {
            columns.push_back(*found);
        }
    }
    // When the chosen column is not among the table's foreign-key columns, fForeignKeyOf returns
    // that column alone and the lookup finds nothing. The fallback entry then uses the parent
    // passed in, so the result is never empty. keyDependency and the IN list of
    // fGeneratedParentsOfReset depend on that.
    if (columns.empty()) {
        columns.push_back({childColumn, parentTable, parentColumn});
    }
    return columns;
}

//! The dependency that sets the foreign key: the chosen column's own, else that of another column
//! of its key (the columns of one key share their parent rule).
db::Recordset keyDependency(db::Database &db, long childTable, long childColumn, const std::vector<KeyColumn> &columns)
{
    db::Recordset found;
    for (const KeyColumn &column : columns) {
        // The chosen column is tried first, so its own dependency wins over a sibling's when the
        // key's columns were saved to different parent rules.
        if (column.column == childColumn) {
            found = dependency(db, childTable, column.column, column.parentTable, column.parentColumn);
        }
    }
    // Otherwise the columns are tried in order, and the first one with a dependency row stops the
    // loop. If none has one, the last eof recordset is returned and callers see no dependency.
    for (auto column = columns.cbegin(); (found.isEmpty() || found.eof()) && column != columns.cend(); ++column) {
        found = dependency(db, childTable, column->column, column->parentTable, column->parentColumn);
    }
    return found;
}

//! Deletes each of the rules (rule, table) that is parent-only and that no dependency names any
//! more, with its column rules and the dependencies it is the child of; their parents in turn.
void deleteUnnamedParentOnlyRules(db::Database &db, std::vector<std::pair<long, long>> rules)
{
    const QVariantList scenario = {key(gDBSId), key(gTSOId)};
    // Works as a stack: each deleted rule pushes its own parents, so a chain of parent-only rules
    // is removed up to the first rule that is still named or is generated. A pair pushed twice is
    // harmless: on its second turn its rule row is already gone, and the eof check below skips it.
    while (!rules.empty()) {
        const auto [rule, table] = rules.back();
        rules.pop_back();
        const QVariantList ruleKeys = scenario + QVariantList{key(rule), key(table)};
        // A rule that still serves as parent to any dependency stays, whatever its flag.
        if (db.scalar(u"SELECT COUNT(*) FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                      "AND [FK Parent TTR Id] = ? AND [FK Parent TAB Id] = ?"_s,
                      ruleKeys)
                .toLongLong() > 0) {
            continue;
        }
        // Only rules without generated data (flag 0 or NULL) are candidates; a generated rule
        // stays even when nothing names it.
        const db::Recordset parentOnly = db.openRecordset(
            u"SELECT [Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? "
            "AND [FK TAB Id] = ? AND COALESCE([Flag Use Generated Data], 0) = 0"_s,
            ruleKeys);
        if (parentOnly.eof()) {
            continue;
        }
        // The parents are read before this rule's own dependency rows are deleted below. After
        // that delete, the rows that lead to them would be gone and the chain would stop here.
        for (db::Recordset up =
                 db.openRecordset(u"SELECT [FK Parent TTR Id], [FK Parent TAB Id] FROM [resolver TTR dependency] WHERE "
                                  "[FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK Child TTR Id] = ?"_s,
                                  scenario + QVariantList{key(rule)});
             !up.eof(); up.moveNext()) {
            rules.emplace_back(long(up.number(u"FK Parent TTR Id"_s)), long(up.number(u"FK Parent TAB Id"_s)));
        }
        // Column rules go first, then the dependencies the rule is child of, then the rule row
        // itself.
        maintenance::DeleteColumnRules(rule);
        db.execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                   "AND [FK Child TTR Id] = ?"_s,
                   scenario + QVariantList{key(rule)});
        db.execute(u"DELETE FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? "
                   "AND [FK TAB Id] = ?"_s,
                   ruleKeys);
    }
}

} // namespace

// Linear search; returns the first row with the Id, or -1 when no row has it.
int RuleArray::rowOf(long id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id) {
            return row;
        }
    }
    return -1;
}

// Appends without looking for an existing row of the same Id and returns the new row's index, e.g.
// 3 when three rows were already there.
int RuleArray::add(long id, const QString &label)
{
    m_rows.append({id, label});
    return int(m_rows.size()) - 1;
}

// Relabels only the first row with the Id and returns its index. When the Id is absent it changes
// nothing and returns -1.
int RuleArray::modify(long id, const QString &label)
{
    const int row = rowOf(id);
    if (row >= 0) {
        m_rows[row].label = label;
    }
    return row;
}

// Removes every row with the Id, walking from the end so that a removal never shifts rows still to
// be visited. Indices come back in descending order: with Ids 5, 7, 5 in rows 0 to 2, remove(5)
// returns {2, 0} and leaves the single row for 7.
QVector<int> RuleArray::remove(long id)
{
    QVector<int> removed;
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (m_rows.at(row).id == id) {
            m_rows.removeAt(row);
            removed.append(row);
        }
    }
    return removed;
}

// Lists the scenario's generated rules as Id and label, in Sort Order then Id, the same order the
// rule trees use for labels built by fTableRuleLabel.
QVector<ChildRule> fLoadChildRules()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    // The LEFT JOIN keeps a rule even when its table row is missing. COALESCE makes a NULL flag
    // count as not generated, so such rules are left out of the list.
    const db::Recordset rules =
        db.openRecordset(u"SELECT r.[Id], r.[Start Range], r.[End Range], t.[Name], t.[Owner] "
                         "FROM [TSO Insert Table Rule] r "
                         "LEFT JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
                         "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND COALESCE(r.[Flag Use Generated Data], 0) "
                         "<> 0 ORDER BY r.[Sort Order] ASC, r.[Id] ASC"_s,
                         {key(gDBSId), key(gTSOId)});
    // Read once for the whole list instead of once per row, as tableName would do.
    const QSet<QString> shared = modDatabaseMaintenance::fSharedTableNames(db, gDBSId);
    QVector<ChildRule> list;
    for (db::Recordset rule = rules; !rule.eof(); rule.moveNext()) {
        const QString name = modDatabaseMaintenance::fTableCaption(rule.text(u"Owner"_s), rule.text(u"Name"_s), shared);
        list.append({long(rule.number(u"Id"_s)), maintenance::fTableRuleLabel(name, long(rule.number(u"Start Range"_s)),
                                                                              long(rule.number(u"End Range"_s)))});
    }
    return list;
}

// Loads the current rule for the panel: its table and caption, its range, the stored quantity, the
// row count fRuleRows derives from them, and each foreign-key column of its table as Id and name
// in column order. Throws noCurrentRecord when the rule row is gone.
ChildRuleDetails fReadChildRule()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const db::Recordset rule = tableRule(db, gTTRId);
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(gTTRId));
    }
    ChildRuleDetails details;
    details.tableId = long(rule.number(u"FK TAB Id"_s));
    details.tableName = tableName(db, details.tableId);
    details.start = long(rule.number(u"Start Range"_s));
    details.end = long(rule.number(u"End Range"_s));
    details.quantity = long(rule.number(u"Quantity"_s));
    details.rows = fRuleRows(details.start, details.end, details.quantity);
    for (db::Recordset column = foreignKeyColumns(db, details.tableId); !column.eof(); column.moveNext()) {
        details.foreignKeys.append({long(column.number(u"Id"_s)), column.text(u"Name"_s)});
    }
    return details;
}

// Loads the panel for one foreign-key column of the current rule's table. Throws noCurrentRecord
// when the rule is gone or the column does not belong to that table.
ForeignKeyDetails fReadForeignKey(long childColumnId)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const db::Recordset rule = tableRule(db, gTTRId);
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(gTTRId));
    }
    ForeignKeyDetails fk;
    fk.childTableId = long(rule.number(u"FK TAB Id"_s));
    const db::Recordset column =
        db.openRecordset(u"SELECT * FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Id] = ?"_s,
                         {key(gDBSId), key(fk.childTableId), key(childColumnId)});
    if (column.eof()) {
        throw noCurrentRecord(u"Column "_s + QString::number(childColumnId));
    }
    fk.childColumnId = childColumnId;
    // The parent column and table come from the column's own reference, not from any dependency.
    fk.parentColumnId = long(column.number(u"FK COL Id"_s));
    fk.parentTableId = long(column.number(u"FK COL TAB Id"_s));
    fk.childStart = long(rule.number(u"Start Range"_s));
    fk.childEnd = long(rule.number(u"End Range"_s));
    fk.childQuantity = long(rule.number(u"Quantity"_s));
    fk.childRows = fRuleRows(fk.childStart, fk.childEnd, fk.childQuantity);
    fk.childTableName = tableName(db, fk.childTableId);
    fk.parentTableName = tableName(db, fk.parentTableId);
    fk.parentColumnName = columnName(db, fk.parentTableId, fk.parentColumnId);

    // The dependency is looked up across all columns of the key the column belongs to, so a key
    // set through a sibling column still loads as set.
    const db::Recordset dep =
        keyDependency(db, fk.childTableId, fk.childColumnId,
                      keyColumns(db, fk.childTableId, fk.childColumnId, fk.parentTableId, fk.parentColumnId));
    // With a dependency, the panel shows its parent rule, increment and children per parent. That
    // parent rule must exist for the parent table, or noCurrentRecord is thrown.
    if (!dep.eof()) {
        fk.hasDependency = true;
        fk.parentRuleId = long(dep.number(u"FK Parent TTR Id"_s));
        fk.increment = long(dep.number(u"Increment parent count"_s));
        fk.perParent = long(dep.number(u"Quantity children per parent"_s));
        const db::Recordset parent = db.openRecordset(
            u"SELECT * FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? "
            "AND [FK TAB Id] = ?"_s,
            {key(gDBSId), key(gTSOId), key(fk.parentRuleId), key(fk.parentTableId)});
        if (parent.eof()) {
            throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(fk.parentRuleId));
        }
        fk.generate = parent.flag(u"Flag Use Generated Data"_s);
        fk.parentStart = long(parent.number(u"Start Range"_s));
        fk.parentEnd = long(parent.number(u"End Range"_s));
        fk.parentQuantity = long(parent.number(u"Quantity"_s));
    } else {
        // Without one, the parent figures come from the parent table's own generated rule or, when
        // it has none, copy the child's start, end and quantity. hasDependency, parentRuleId and
        // generate keep the values the struct starts with.
        const RuleFigures parent =
            ownParentRule(db, fk.parentTableId).value_or(RuleFigures{fk.childStart, fk.childEnd, fk.childQuantity});
        fk.parentStart = parent.start;
        fk.parentEnd = parent.end;
        fk.parentQuantity = parent.quantity;
    }
    return fk;
}

// Saves the panel in one transaction: the foreign key's parent rule and dependencies when a key is
// loaded, then the child range, then order and quantities. It returns what the rule lists and
// fields must show.
SaveResult SaveDependency(const PanelValues &values)
{
    ruleRows::requireOpenDefinition();
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    SaveResult result;

    const db::Recordset child = tableRule(db, gTTRId);
    if (child.eof()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(gTTRId));
    }
    const QString childTable = tableName(db, long(child.number(u"FK TAB Id"_s)));

    // Without a loaded foreign key, only the child range and the recomputed quantities are saved.
    if (values.foreignKeyLoaded) {
        result.parentTableName = tableName(db, gFKParentTABId);
        const std::vector<KeyColumn> fkColumns =
            keyColumns(db, gFKChildTABId, gFKChildCOLId, gFKParentTABId, gFKParentCOLId);
        const db::Recordset dep = keyDependency(db, gFKChildTABId, gFKChildCOLId, fkColumns);
        if (!dep.eof()) {
            // gFKParentTTRId is taken from the dependency of any column of the key. It is the
            // parent rule that the rest of the save and the returned parentRuleId use, and it
            // stays set after the call.
            gFKParentTTRId = long(dep.number(u"FK Parent TTR Id"_s));
            const db::Recordset parent = db.openRecordset(
                u"SELECT * FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? "
                "AND [FK TAB Id] = ?"_s,
                {key(gDBSId), key(gTSOId), key(gFKParentTTRId), key(gFKParentTABId)});
            if (parent.eof()) {
                throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(gFKParentTTRId));
            }
            const bool oldFlag = parent.flag(u"Flag Use Generated Data"_s);
            db.execute(u"UPDATE [TSO Insert Table Rule] SET [Flag Use Generated Data] = ?, [Start Range] = ?, "
                       "[End Range] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? AND [FK TAB Id] = ?"_s,
                       {values.generate, key(values.parentStart), key(values.parentEnd), key(gDBSId), key(gTSOId),
                        key(gFKParentTTRId), key(gFKParentTABId)});
            // The parent's list entry follows the flag. Off to on gives Add, on to off gives
            // Delete, and on and still on gives Modify for the new range. Off and still off leaves
            // parentChange untouched, since fLoadChildRules lists only generated rules.
            if (oldFlag != values.generate) {
                result.parentChange = values.generate ? ListChange::Add : ListChange::Delete;
            } else if (values.generate) {
                result.parentChange = ListChange::Modify;
            }
        } else {
            // With no dependency yet, a new rule for the parent table is created with the panel's
            // range and flag. It becomes the parent for every column below.
            gFKParentTTRId = maintenance::fCreateInsertTableRule(gFKParentTABId, values.parentStart, values.parentEnd,
                                                                 values.generate);
            if (values.generate) {
                result.parentChange = ListChange::Add;
            }
        }
        // Every column of the key takes its value from the same parent row: one parent rule and one
        // increment for all of them.
        std::vector<std::pair<long, long>> formerParents;
        for (const KeyColumn &column : fkColumns) {
            const db::Recordset own =
                dependency(db, gFKChildTABId, column.column, column.parentTable, column.parentColumn);
            // A column without a dependency of its own gets a new row that points at the shared
            // parent rule, with the panel's increment and children per parent.
            if (own.eof()) {
                ruleRows::insertRow(db, u"resolver TTR dependency"_s,
                                    {{u"FK TSO Id"_s, key(gTSOId)},
                                     {u"FK DBS Id"_s, key(gDBSId)},
                                     {u"FK Child TTR Id"_s, key(gTTRId)},
                                     {u"FK Child TAB Id"_s, key(gFKChildTABId)},
                                     {u"FK Child COL Id"_s, key(column.column)},
                                     {u"FK Parent TTR Id"_s, key(gFKParentTTRId)},
                                     {u"FK Parent TAB Id"_s, key(column.parentTable)},
                                     {u"FK Parent COL Id"_s, key(column.parentColumn)},
                                     {u"Increment parent count"_s, key(values.increment)},
                                     {u"Quantity children per parent"_s, key(values.perParent)}});
                continue;
            }
            // A column that pointed at another parent rule is repointed, and the former rule is
            // queued for deletion if nothing names it any more. E.g. key columns A and B, saved
            // one at a time to rules 12 and 13: with A chosen, the parent is 12, so B is repointed
            // and 13 is queued.
            const long former = long(own.number(u"FK Parent TTR Id"_s));
            if (former != gFKParentTTRId) {
                formerParents.emplace_back(former, long(own.number(u"FK Parent TAB Id"_s)));
            }
            db.execute(u"UPDATE [resolver TTR dependency] SET [FK Parent TTR Id] = ?, [Increment parent count] = ?, "
                       "[Quantity children per parent] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                       "AND [FK Child TTR Id] = ? AND [FK Child TAB Id] = ? AND [FK Child COL Id] = ?"_s,
                       {key(gFKParentTTRId), key(values.increment), key(values.perParent), key(gDBSId), key(gTSOId),
                        key(gTTRId), key(gFKChildTABId), key(column.column)});
        }
        // A column that had a parent rule of its own (saved one column at a time) lets it go.
        deleteUnnamedParentOnlyRules(db, formerParents);
        // The parent's range is reported as saved; its quantity is read only after the
        // recomputation below.
        result.parentRuleId = gFKParentTTRId;
        result.parentStart = values.parentStart;
        result.parentEnd = values.parentEnd;
    }

    // The child's range is written after the parent and the dependencies, so the single
    // recomputation below sees every change of the panel.
    db.execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = ?, [End Range] = ? WHERE [FK DBS Id] = ? "
               "AND [FK TSO Id] = ? AND [Id] = ?"_s,
               {key(values.childStart), key(values.childEnd), key(gDBSId), key(gTSOId), key(gTTRId)});
    // Order and quantities are recomputed inside the transaction and before any quantity is read
    // back. Read earlier, they would be the stored values from before this save.
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);

    // The stored Quantity is read after the recomputation; the row count then follows from the
    // panel's range with it.
    result.childQuantity = asLong(tableRule(db, gTTRId).value(u"Quantity"_s));
    result.childRows = fRuleRows(values.childStart, values.childEnd, result.childQuantity);
    result.childLabel = maintenance::fTableRuleLabel(childTable, values.childStart, values.childEnd);
    if (values.foreignKeyLoaded) {
        // gFKParentTTRId was set in both branches above, so this reads the parent rule just
        // updated or created.
        result.parentQuantity = asLong(tableRule(db, gFKParentTTRId).value(u"Quantity"_s));
    }
    // Commit comes last; an exception thrown anywhere above leaves the function before it.
    transaction.commit();
    return result;
}

// Reads every rule's Id and range, and every dependency edge of the scenario, as plain values, so
// fPanelCounts can try panel values on copies without touching the database.
QuantityModel fReadQuantityModel()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    QuantityModel model;
    const QVariantList scenario = {key(gDBSId), key(gTSOId)};
    for (db::Recordset rule =
             db.openRecordset(u"SELECT [Id], [Start Range], [End Range] FROM [TSO Insert Table Rule] "
                              "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? ORDER BY [Sort Order], [Id]"_s,
                              scenario);
         !rule.eof(); rule.moveNext()) {
        model.rules.push_back(
            {long(rule.number(u"Id"_s)), long(rule.number(u"Start Range"_s)), long(rule.number(u"End Range"_s))});
    }
    for (db::Recordset dep =
             db.openRecordset(u"SELECT [FK Child TTR Id], [FK Parent TTR Id], [Quantity children per parent] "
                              "FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
                              scenario);
         !dep.eof(); dep.moveNext()) {
        model.edges.push_back({long(dep.number(u"FK Child TTR Id"_s)), long(dep.number(u"FK Parent TTR Id"_s)),
                               long(dep.number(u"Quantity children per parent"_s))});
    }
    return model;
}

// Previews the child and parent quantities that a save of these panel values would give, by
// running the ordering and quantity functions on copies; nothing is written.
PanelCounts fPanelCounts(const QuantityModel &model, long parentRule, const PanelValues &values)
{
    // A rule the save would make: an Id no stored rule has.
    constexpr long NewRule = -1;
    std::vector<RuleRange> rules = model.rules;
    std::vector<DependencyEdge> edges = model.edges;
    // parent is 0 when no foreign key is loaded, NewRule when the key has no stored parent rule
    // yet (parentRule 0 or less), and otherwise the stored parent rule's Id. E.g. a loaded key
    // with parentRule 0 gives -1.
    const long parent = values.foreignKeyLoaded ? (parentRule > 0 ? parentRule : NewRule) : 0;
    for (RuleRange &rule : rules) {
        if (rule.id == gTTRId) {
            rule.start = values.childStart;
            rule.end = values.childEnd;
        } else if (rule.id == parent) {
            rule.start = values.parentStart;
            rule.end = values.parentEnd;
        }
    }
    // A parent the save would create is added with its range and an edge from the child, so that
    // the order and the quantities count it.
    if (parent == NewRule) {
        rules.push_back({NewRule, values.parentStart, values.parentEnd});
        edges.push_back({gTTRId, NewRule, values.perParent});
    }
    // Only the edge between the child and this parent takes the panel's children per parent; the
    // child's edges to other parents keep their own values.
    for (DependencyEdge &edge : edges) {
        if (edge.childRule == gTTRId && edge.parentRule == parent) {
            edge.perParent = values.perParent;
        }
    }
    std::vector<long> ids;
    QHash<long, RuleRange> byId;
    for (const RuleRange &rule : rules) {
        ids.push_back(rule.id);
        byId.insert(rule.id, rule);
    }
    // The loop at the end relies on quantities[i] belonging to the rule at order[i], so the ranges
    // are passed in that same order.
    const std::vector<long> order = ruleOrder::fDependencyOrder(ids, edges);
    std::vector<RuleRange> ordered;
    ordered.reserve(order.size());
    for (long id : order) {
        // QHash::value gives a default RuleRange for an Id that is not in rules.
        ordered.push_back(byId.value(id));
    }
    const std::vector<long> quantities = ruleOrder::fQuantities(ordered, edges);
    PanelCounts counts;
    // The child's rows use the panel's range with the previewed quantity; a parent quantity is
    // taken only when a foreign key is loaded.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == gTTRId) {
            counts.childQuantity = quantities[i];
            counts.childRows = fRuleRows(values.childStart, values.childEnd, quantities[i]);
        }
        if (parent != 0 && order[i] == parent) {
            counts.parentQuantity = quantities[i];
        }
    }
    return counts;
}

// A rule's row count from its range and quantity, as the generator computes it. Every child row
// count in this file comes from here.
long fRuleRows(long start, long end, long quantity)
{
    return modGenerateData::fRowsOfTableRule(start, end, quantity);
}

// The rule's stored range and quantity with the derived row count. rows is filled in after
// construction because it needs the other three fields. Throws noCurrentRecord when the rule is
// gone.
ChildRows fChildRows()
{
    RepositoryScope repository;
    const db::Recordset rule = tableRule(repository.db(), gTTRId);
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(gTTRId));
    }
    ChildRows child{long(rule.number(u"Start Range"_s)), long(rule.number(u"End Range"_s)),
                    long(rule.number(u"Quantity"_s)), 0};
    child.rows = fRuleRows(child.start, child.end, child.quantity);
    return child;
}

// Widens the current rule's own range up to end through WidenChildKeyRange. Column 0 makes that
// function return the rule's new label.
QString FitChildRange(long end)
{
    keys::NarrowKey range;
    range.rule = gTTRId;
    range.column = 0;
    range.widenedEnd = end;
    return WidenChildKeyRange(range);
}

// Recomputes only the stored quantities and leaves the stored order as it is, unlike the
// StoreOrderAndQuantities calls elsewhere.
void RecomputeQuantities()
{
    RepositoryScope repository;
    ruleOrder::StoreQuantities(repository.db(), gDBSId, gTSOId);
}

// The narrow keys of the current rule, with keys::NoTargetKnown as the target.
std::vector<keys::NarrowKey> fNarrowChildKeys()
{
    RepositoryScope repository;
    return keys::fNarrowKeys(repository.db(), gDBSId, gTSOId, keys::NoTargetKnown, gTTRId);
}

std::vector<partlySetKeys::PartlySetKey> fPartlySetChildKeys()
{
    RepositoryScope repository;
    return partlySetKeys::fPartlySetKeys(repository.db(), gDBSId, gTSOId, gTTRId);
}

// Completes a partly set key. Each column in partly.own gets a dependency that copies the parent
// rule, increment and children per parent from the dependency of the first fromParent column, so
// every column of the key follows one parent row. fromParent must hold at least one column. When
// that dependency is missing, noCurrentRecord is thrown before anything is written. Returns the
// rule's quantity, read after the recomputation.
long SetKeyWhole(const partlySetKeys::PartlySetKey &partly)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const db::Recordset set = db.openRecordset(
        u"SELECT * FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK Child TTR Id] = ? "
        "AND [FK Child TAB Id] = ? AND [FK Child COL Id] = ?"_s,
        {key(gDBSId), key(gTSOId), key(partly.rule), key(partly.table), key(partly.fromParent.front().column)});
    if (set.eof()) {
        throw noCurrentRecord(u"resolver TTR dependency"_s);
    }
    for (const partlySetKeys::KeyColumn &column : partly.own) {
        ruleRows::insertRow(db, u"resolver TTR dependency"_s,
                            {{u"FK TSO Id"_s, key(gTSOId)},
                             {u"FK DBS Id"_s, key(gDBSId)},
                             {u"FK Child TTR Id"_s, key(partly.rule)},
                             {u"FK Child TAB Id"_s, key(partly.table)},
                             {u"FK Child COL Id"_s, key(column.column)},
                             {u"FK Parent TTR Id"_s, set.value(u"FK Parent TTR Id"_s)},
                             {u"FK Parent TAB Id"_s, key(partly.parentTable)},
                             {u"FK Parent COL Id"_s, key(column.parentColumn)},
                             {u"Increment parent count"_s, set.value(u"Increment parent count"_s)},
                             {u"Quantity children per parent"_s, set.value(u"Quantity children per parent"_s)}});
    }
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);
    const long quantity = asLong(tableRule(db, partly.rule).value(u"Quantity"_s));
    transaction.commit();
    return quantity;
}

std::vector<keyCycles::SetKeyCycle> fChildKeyCycles()
{
    RepositoryScope repository;
    return keyCycles::fSetKeyCycles(repository.db(), gDBSId, gTSOId, gTTRId);
}

// Widens the key's range, then recomputes order and quantities in the same scope. A key with
// column 0, as FitChildRange builds it, gets back the label of rule key.rule with its new range;
// any other key gets an empty string.
QString WidenChildKeyRange(const keys::NarrowKey &key)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    keys::WidenKeyRange(db, gDBSId, gTSOId, key);
    // A rule without a dependency counts its rows from its range, and its children from it.
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);
    if (key.column != 0) {
        return {};
    }
    const db::Recordset child = tableRule(db, key.rule);
    return maintenance::fTableRuleLabel(tableName(db, long(child.number(u"FK TAB Id"_s))),
                                        long(child.number(u"Start Range"_s)), long(child.number(u"End Range"_s)));
}

// Asks about each narrow key of the current rule in turn, widens those the user accepts, and calls
// widened with the key and the label that WidenChildKeyRange returned. It stops when every listed
// key has been answered, or when reading or widening fails, once runShowingErrors has shown its
// message.
void OfferWiderKeyRanges(const std::function<void(const keys::NarrowKey &key, const QString &label)> &widened)
{
    // A key is told once: by its columns, and for a key that another rule makes too, by that rule.
    const auto told = [](const keys::NarrowKey &key) -> QString {
        // E.g. columns A and B with otherRule 7 give A, a newline, B, a newline, 7; the same
        // columns made by another rule give a different string.
        return key.columns.join(u'\n') + u'\n' + QString::number(key.otherRule);
    };
    QStringList answered;
    // The keys are read afresh each round, since a widening can change which keys are narrow and
    // their figures. The answered list, not the position in the vector, keeps any key from being
    // asked twice, even after a No.
    for (;;) {
        std::vector<keys::NarrowKey> keys;
        if (!runShowingErrors(u"The keys of the rule could not be read."_s, [&keys] { keys = fNarrowChildKeys(); })) {
            return;
        }
        const auto next = std::find_if(keys.cbegin(), keys.cend(),
                                       [&](const keys::NarrowKey &key) { return !answered.contains(told(key)); });
        if (next == keys.cend()) {
            return;
        }
        const keys::NarrowKey &key = *next;
        answered << told(key);
        const QString text = keys::fNarrowKeyText(key);
        // A negative column marks a key that cannot be widened from here. The user is only told,
        // with the key's advice or a default hint, and the loop goes on.
        if (key.column < 0) {
            const QString advice = keys::fNarrowKeyAdvice(key);
            ui().exclaim(text + u"\r\r"_s +
                         (advice.isEmpty() ? u"Widen the ranges of its column rules in the rule editor."_s : advice));
            continue;
        }
        // The offered range runs from the key's start to its widened end, e.g. 1-500.
        const QString range = QString::number(key.start) + u"-"_s + QString::number(key.widenedEnd);
        if (ui().msgBox(text + u"\r\r"_s + u"Do you want to widen the range to "_s + range + u"?"_s, MsgButtons::YesNo,
                        MsgIcon::Question, u"Kestrova"_s) != MsgAnswer::Yes) {
            continue;
        }
        QString label;
        if (!runShowingErrors(u"The range could not be widened."_s,
                              [&label, &key] { label = WidenChildKeyRange(key); })) {
            return;
        }
        // label is empty for a key whose column is not 0.
        widened(key, label);
    }
}

// Finds the columns of the key that column belongs to. A stored key name wins: every column with
// that name and the same parent table, in input order.
std::vector<long> fForeignKeyOf(const std::vector<KeyColumn> &columns, long column)
{
    const auto chosen =
        std::find_if(columns.cbegin(), columns.cend(), [column](const KeyColumn &c) { return c.column == column; });
    if (chosen != columns.cend() && !chosen->key.isEmpty()) {
        std::vector<long> named;
        for (const KeyColumn &c : columns) {
            if (c.key == chosen->key && c.parentTable == chosen->parentTable) {
                named.push_back(c.column);
            }
        }
        return named;
    }
    // Columns stored without their key's name: the key is guessed from the column order, among
    // those columns only.
    struct Key {
        long parentTable;
        // Parent columns this group already holds; a column whose parent column is already here
        // must start another group.
        std::vector<long> parentColumns;
        std::vector<long> columns;
    };
    std::vector<Key> keys;
    // Each unnamed column joins the first group of its parent table that does not yet hold its
    // parent column, or opens a new group. E.g. columns 1 to 4 pointing at parent columns p, q, p,
    // q of one table form the groups {1, 2} and {3, 4}, so column 3 yields {3, 4}.
    for (const KeyColumn &c : columns) {
        if (!c.key.isEmpty()) {
            continue;
        }
        auto key = std::find_if(keys.begin(), keys.end(), [&](const Key &k) {
            return k.parentTable == c.parentTable && std::find(k.parentColumns.cbegin(), k.parentColumns.cend(),
                                                               c.parentColumn) == k.parentColumns.cend();
        });
        if (key == keys.end()) {
            keys.push_back({c.parentTable, {}, {}});
            key = keys.end() - 1;
        }
        key->parentColumns.push_back(c.parentColumn);
        key->columns.push_back(c.column);
    }
    for (const Key &key : keys) {
        if (std::find(key.columns.cbegin(), key.columns.cend(), column) != key.columns.cend()) {
            return key.columns;
        }
    }
    // Reached only when column is not in the list at all; it then stands alone.
    return {column};
}

// Recomputes and stores the scenario's rule order and quantities.
void SortParentsFirst()
{
    RepositoryScope repository;
    ruleOrder::StoreOrderAndQuantities(repository.db(), gDBSId, gTSOId);
}

// True when resetting the loaded key would leave a generated parent rule unnamed; it opens its own
// scope through fGeneratedParentsOfReset.
bool fResetDeletesGeneratedParent()
{
    return !fGeneratedParentsOfReset().isEmpty();
}

// Lists, as labels, the generated parent rules that no dependency outside the loaded key names,
// i.e. those a reset of this key would leave without a child.
QStringList fGeneratedParentsOfReset()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    QStringList marks;
    QVariantList keyIds;
    // One placeholder and one Id per key column. keyColumns never returns an empty list, so the IN
    // list always has at least one entry.
    for (const KeyColumn &column : keyColumns(db, gFKChildTABId, gFKChildCOLId, gFKParentTABId, gFKParentCOLId)) {
        marks << u"?"_s;
        keyIds << key(column.column);
    }
    const QString ofKey =
        u"[FK Child TTR Id] = ? AND [FK Child TAB Id] = ? AND [FK Child COL Id] IN ("_s + marks.join(u", "_s) + u")"_s;
    const QVariantList keyKeys = QVariantList{key(gTTRId), key(gFKChildTABId)} + keyIds;
    QStringList generated;
    // Each parent rule of the key's columns: one, unless they were stored one rule per column.
    const db::Recordset parents =
        db.openRecordset(u"SELECT DISTINCT [FK Parent TTR Id], [FK Parent TAB Id] FROM [resolver TTR dependency] WHERE "
                         "[FK DBS Id] = ? AND [FK TSO Id] = ? AND "_s +
                             ofKey,
                         QVariantList{key(gDBSId), key(gTSOId)} + keyKeys);
    for (db::Recordset dep = parents; !dep.eof(); dep.moveNext()) {
        const long parentRule = long(dep.number(u"FK Parent TTR Id"_s));
        const long parentTable = long(dep.number(u"FK Parent TAB Id"_s));
        // A key that points back at the child rule in its own table is skipped, so the child
        // itself is never listed.
        if (parentRule == gTTRId && parentTable == gFKChildTABId) {
            continue;
        }
        // Counts the dependencies outside this key that still name the parent; any such dependency
        // keeps the parent after a reset, so it is not listed.
        const qint64 naming =
            db.scalar(u"SELECT COUNT(*) FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                      "AND [FK Parent TTR Id] = ? AND [FK Parent TAB Id] = ? AND NOT ("_s +
                          ofKey + u")"_s,
                      QVariantList{key(gDBSId), key(gTSOId), key(parentRule), key(parentTable)} + keyKeys)
                .toLongLong();
        if (naming > 0) {
            continue;
        }
        const db::Recordset parent = db.openRecordset(
            u"SELECT [Flag Use Generated Data], [Start Range], [End Range] FROM [TSO Insert Table Rule] WHERE "
            "[FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? AND [FK TAB Id] = ?"_s,
            {key(gDBSId), key(gTSOId), key(parentRule), key(parentTable)});
        // Only generated parents are listed, labelled with table caption and range; a missing rule
        // row is skipped.
        if (!parent.eof() && parent.flag(u"Flag Use Generated Data"_s)) {
            generated << maintenance::fTableRuleLabel(tableName(db, parentTable), long(parent.number(u"Start Range"_s)),
                                                      long(parent.number(u"End Range"_s)));
        }
    }
    return generated;
}

// Resets every column of the loaded key in one transaction. With keepGeneratedParents only the
// dependency rows go; otherwise ClearOneFKSetting runs once for each column.
void ResetForeignKey(bool keepGeneratedParents)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    // Every column of the key: a key set once is reset once.
    const long chosen = gFKChildCOLId;
    for (const KeyColumn &column : keyColumns(db, gFKChildTABId, chosen, gFKParentTABId, gFKParentCOLId)) {
        // gFKChildCOLId points at each column in turn while that column is cleared, and is set
        // back to the chosen column after the loop, so the global ends as it began.
        gFKChildCOLId = column.column;
        if (keepGeneratedParents) {
            // Only the key goes; a parent-only rule it leaves unnamed goes below.
            db.execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                       "AND [FK Child TTR Id] = ? AND [FK Child TAB Id] = ? AND [FK Child COL Id] = ?"_s,
                       {key(gDBSId), key(gTSOId), key(gTTRId), key(gFKChildTABId), key(column.column)});
        } else {
            maintenance::ClearOneFKSetting();
        }
    }
    gFKChildCOLId = chosen;
    // Parent rules left unnamed are removed only after all columns are cleared; order and
    // quantities are then recomputed before the commit.
    ruleOrder::DeleteUnnamedParentRules(db, gDBSId, gTSOId);
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);
    transaction.commit();
}

// Clears the foreign-key settings through ClearAllFKSettings and recomputes order and quantities,
// committed together.
void ResetAllForeignKeys()
{
    RepositoryScope repository;
    db::Transaction transaction(repository.db());
    maintenance::ClearAllFKSettings();
    ruleOrder::StoreOrderAndQuantities(repository.db(), gDBSId, gTSOId);
    transaction.commit();
}

// Places the k-th foreign-key box on a row below the child box: 200 wide, 100 high, 50 apart. E.g.
// k 2 gives left 550, right 750, top 250 and bottom 350.
DiagramBox fForeignKeyBoxPlace(int k)
{
    DiagramBox box;
    box.left = 50 + 250 * k;
    box.right = box.left + 200;
    box.top = 250;
    box.bottom = 350;
    return box;
}

// Builds the diagram of the current rule: the child box first at index 0, then one box per
// foreign-key column of its table in column order, each linked from box 0. When the rule row is
// missing, the model comes back empty instead of throwing.
DiagramModel fDiagramModel()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    DiagramModel model;
    const db::Recordset child = tableRule(db, gTTRId);
    if (child.eof()) {
        return model;
    }
    const long childTable = long(child.number(u"FK TAB Id"_s));
    const QString childRange =
        maintenance::fRangeLabel(long(child.number(u"Start Range"_s)), long(child.number(u"End Range"_s)));
    // The rows the run makes, as Set Foreign Keys' quantity field and the key messages count them.
    const QString childQuantity = QString::number(fRuleRows(
        long(child.number(u"Start Range"_s)), long(child.number(u"End Range"_s)), long(child.number(u"Quantity"_s))));

    // Fixed at 50 to 250 across and 50 to 150 down, above the row that fForeignKeyBoxPlace lays
    // out; the child is always drawn as generated.
    DiagramBox childBox;
    childBox.left = 50;
    childBox.top = 50;
    childBox.right = 250;
    childBox.bottom = 150;
    childBox.generated = true;
    childBox.text1 = tableName(db, childTable);
    childBox.text3 = childRange;
    childBox.quantity = childQuantity;
    childBox.ttrId = gTTRId;
    model.boxes.append(childBox);

    int k = 0;
    // k counts the columns so that each gets its own place, and advances together with moveNext.
    for (db::Recordset column = foreignKeyColumns(db, childTable); !column.eof(); column.moveNext(), ++k) {
        const long childColumn = long(column.number(u"Id"_s));
        const long parentColumn = long(column.number(u"FK COL Id"_s));
        const long parentTable = long(column.number(u"FK COL TAB Id"_s));
        DiagramBox box = fForeignKeyBoxPlace(k);
        box.fkColumnName = column.text(u"Name"_s);
        box.text1 = tableName(db, parentTable);
        box.text2 = columnName(db, parentTable, parentColumn);

        // Each column's own dependency is used here, not keyDependency, so a column whose key was
        // set only through a sibling column shows as a placeholder.
        const db::Recordset dep = dependency(db, childTable, childColumn, parentTable, parentColumn);
        db::Recordset parent;
        if (!dep.eof()) {
            parent = db.openRecordset(
                u"SELECT * FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? "
                "AND [FK TAB Id] = ?"_s,
                {key(gDBSId), key(gTSOId), dep.value(u"FK Parent TTR Id"_s), key(parentTable)});
        }
        // parent stays an empty recordset when there is no dependency, hence the isEmpty check
        // before eof.
        if (!parent.isEmpty() && !parent.eof()) {
            box.generated = parent.flag(u"Flag Use Generated Data"_s);
            box.text3 =
                maintenance::fRangeLabel(long(parent.number(u"Start Range"_s)), long(parent.number(u"End Range"_s)));
            box.quantity = QString::number(parent.number(u"Quantity"_s));
            box.ttrId = long(parent.number(u"Id"_s));
        } else {
            // Not resolved yet: the placeholder carries the figures the key starts from, as the
            // panel loads them (the parent's own rule, else the child's), and an Id of its own, so
            // that a click on it is not taken for a click on the child box.
            const std::optional<RuleFigures> own = ownParentRule(db, parentTable);
            box.generated = false;
            box.text3 = own ? maintenance::fRangeLabel(own->start, own->end) : childRange;
            box.quantity = own ? QString::number(own->quantity) : childQuantity;
            // E.g. gTTRId 10, parent column 4 and parent table 3 give 17.
            box.ttrId = gTTRId + parentColumn + parentTable;
            box.placeholder = true;
            // childFigures marks that the range and quantity shown are the child's own.
            box.childFigures = !own;
        }
        model.boxes.append(box);
        // Each link runs from the child box at index 0 to the box just appended, and is named
        // after both rule Ids.
        model.links.append({0, int(model.boxes.size()) - 1,
                            u"Link between "_s + QString::number(gTTRId) + u" and "_s + QString::number(box.ttrId)});
    }
    return model;
}

} // namespace kestrova::modParentChildDiagram
