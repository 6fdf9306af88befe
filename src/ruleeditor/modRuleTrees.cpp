/*
 * Builds the rule editor's trees from the repository and carries out the edits that drag and drop
 * asks for. Each loader opens its own repository scope and reads table rules of the open
 * definition in sort order, then Id. Each rule becomes a node: insert rules get column-rule nodes
 * below them, and each "V" column rule gets a value-source description below it. Table labels add
 * the owner only where fSharedTableNames reports the name as shared. UpdateSortOrder and
 * RemoveInsertRule do all their writes inside one transaction and commit only after the last step.
 * The create procedures hand the work to the maintenance modules and add the label the loaders
 * would give.
 */
#include "ruleeditor/modRuleTrees.h"

#include "definitions/TableFilters.h"
#include "platform/Errors.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "scenarios/RuleOrder.h"
#include "scenarios/RuleRows.h"
#include "scenarios/modDTRmaintenance.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modCommonHelpers.h"
#include "shell/modKestrova.h"

#include <QHash>

namespace kestrova::modRuleTrees
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

// Builds a childless node; ruleId stays 0, which only the default-rule loader overwrites.
RuleNode node(const QString &text, std::optional<long> data = std::nullopt)
{
    RuleNode item;
    item.text = text;
    item.data = data;
    return item;
}

//! "NAME (described name)" when the described name is not empty, else the name alone.
QString describedLabel(const QString &name, const QString &described)
{
    // The described name is lowered, so "CUSTOMER" with "Client" reads "CUSTOMER (client)".
    return described.isEmpty() ? name : name + u" ("_s + described.toLower() + u")"_s;
}

//! The one-line description of the value source of a column rule, or nothing when it has none.
std::optional<QString> valueSourceText(db::Database &db, long columnRuleId, long tableRuleId, long columnId,
                                       long tableId, long ruleSetTSOId)
{
    // The source is matched on all six keys, including the open definition's gDBSId; only the
    // first row found is described.
    db::Recordset source = db.openRecordset(
        u"SELECT * FROM [Value Source] WHERE [FK TCR Id] = ? AND [FK TTR Id] = ? "
        "AND [FK COL Id] = ? AND [FK TAB Id] = ? AND [FK DBS Id] = ? "
        "AND [FK TSO Id] = ?"_s,
        {key(columnRuleId), key(tableRuleId), key(columnId), key(tableId), key(gDBSId), key(ruleSetTSOId)});
    if (source.eof()) {
        return std::nullopt;
    }
    const QString kind = source.text(u"Type"_s);
    QString path = source.text(u"Name and Path"_s);
    QString table;
    QString column;
    QString dsn;
    QString database;
    QString dbms;
    const long connectionId = static_cast<long>(source.number(u"FK CON Id"_s));
    // A connection is read for kind "O" or for any positive connection Id. When its row is found,
    // its MDB file replaces the stored path. When it is not found, the path stays as stored and
    // table, column, DSN, database and DBMS stay empty.
    if (kind == u"O"_s || connectionId > 0) {
        db::Recordset connection =
            db.openRecordset(u"SELECT * FROM [Database Connection] WHERE [Id] = ?"_s, {key(connectionId)});
        if (!connection.eof()) {
            table = connection.text(u"Table"_s);
            column = connection.text(u"Column"_s);
            dsn = connection.text(u"DSN"_s);
            database = connection.text(u"Database"_s);
            path = connection.text(u"MDB File"_s);
            dbms = connection.text(u"Type"_s);
        }
    }
    return modCommonHelpers::fValueSourceDescription(
        kind, path, table, column, static_cast<long>(source.number(u"FK CAT Id"_s)), dsn, database, dbms);
}

//! The table's name, with its owner where another table of the definition has the same name.
QString tableLabel(db::Database &db, long tableId, bool withEntity, const QSet<QString> &sharedNames)
{
    db::Recordset table =
        db.openRecordset(u"SELECT [Name], [Owner], [COOLGen Entity Name] FROM [Table] WHERE [FK DBS Id] = ? "
                         "AND [Id] = ?"_s,
                         {key(gDBSId), key(tableId)});
    // A missing table throws, so a loader stops partway and gives back no tree at all.
    if (table.eof()) {
        throw noCurrentRecord(u"Table "_s + QString::number(tableId));
    }
    const QString name =
        modDatabaseMaintenance::fTableCaption(table.text(u"Owner"_s), table.text(u"Name"_s), sharedNames);
    // Only the default tree asks for the entity name; scenario trees show the caption alone.
    return withEntity ? describedLabel(name, table.text(u"COOLGen Entity Name"_s)) : name;
}

QVector<RuleNode> columnRuleNodes(db::Database &db, long tableRuleId, long tableId, long ruleSetTSOId)
{
    QVector<RuleNode> nodes;
    // The LEFT JOIN keeps column rules whose column row is missing; such a rule is listed with an
    // empty name. The first parameter is tableId for the join; the rest follow the WHERE
    // placeholders in order.
    db::Recordset rules =
        db.openRecordset(u"SELECT r.[Id], r.[FK COL Id], r.[Code Generate Data Type], c.[Name], "
                         "c.[COOLGen Attribute Name] FROM [TSO Insert Column Rule] r "
                         "LEFT JOIN [Column] c ON c.[FK DBS Id] = r.[FK DBS Id] "
                         "AND c.[FK TAB Id] = ? AND c.[Id] = r.[FK COL Id] "
                         "WHERE r.[FK DBS Id] = ? AND r.[FK TAB Id] = ? AND r.[FK TTR Id] = ? "
                         "AND r.[FK TSO Id] = ? ORDER BY r.[Sort Order], r.[Id]"_s,
                         {key(tableId), key(gDBSId), key(tableId), key(tableRuleId), key(ruleSetTSOId)});
    for (; !rules.eof(); rules.moveNext()) {
        const long ruleId = static_cast<long>(rules.number(u"Id"_s));
        const long columnId = static_cast<long>(rules.number(u"FK COL Id"_s));
        const QString name = rules.text(u"Name"_s);
        // Rule set 0 shows "NAME (attribute)"; a scenario's rules show the column name only.
        RuleNode item =
            node(ruleSetTSOId == 0 ? describedLabel(name, rules.text(u"COOLGen Attribute Name"_s)) : name, ruleId);
        // Only code "V" looks for a value source, and a "V" rule without one simply gets no child.
        if (rules.text(u"Code Generate Data Type"_s) == u"V"_s) {
            if (auto text = valueSourceText(db, ruleId, tableRuleId, columnId, tableId, ruleSetTSOId)) {
                item.children.append(node(*text));
            }
        }
        nodes.append(item);
    }
    return nodes;
}

struct ListShape {
    QString table;
    QString extraWhere;
};

// Maps a kind to its rule table, and for "TCR" to the extra filter on one table rule, which needs
// one more key. Any other kind throws before the database is touched.
ListShape listShape(const QString &kind)
{
    if (kind == u"TTR"_s) {
        return {u"TSO Insert Table Rule"_s, {}};
    }
    if (kind == u"DTR"_s) {
        return {u"TSO Delete Table Rule"_s, {}};
    }
    if (kind == u"TCR"_s) {
        return {u"TSO Insert Column Rule"_s, u" AND [FK TTR Id] = ?"_s};
    }
    throw Error(ErrorNumber::Generic, u"Unknown rule kind "_s + kind);
}

} // namespace

RuleNode fLoadDefaultRuleTree(bool insertRules)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    RuleNode root = node(gDBSName);
    const QSet<QString> shared = modDatabaseMaintenance::fSharedTableNames(db, gDBSId);
    const QString table = insertRules ? u"TSO Insert Table Rule"_s : u"TSO Delete Table Rule"_s;
    // Rule set 0 is written into the query. The subquery limits the default rules to tables that
    // the current scenario lists in [resolver Test Scenario Table].
    db::Recordset rules =
        db.openRecordset(u"SELECT [Id], [FK TAB Id] FROM ["_s + table +
                             u"] WHERE [FK DBS Id] = ? AND [FK TSO Id] = 0 AND [FK TAB Id] IN "
                             "(SELECT [FK TAB Id] FROM [resolver Test Scenario Table] "
                             "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?) ORDER BY [Sort Order], [Id]"_s,
                         {key(gDBSId), key(gDBSId), key(gTSOId)});
    for (; !rules.eof(); rules.moveNext()) {
        const long tableId = static_cast<long>(rules.number(u"FK TAB Id"_s));
        const long ruleId = static_cast<long>(rules.number(u"Id"_s));
        RuleNode item = node(tableLabel(db, tableId, true, shared), tableId);
        item.ruleId = ruleId;
        // Delete rules have no column rules, so their items stay childless.
        if (insertRules) {
            item.children = columnRuleNodes(db, ruleId, tableId, 0);
        }
        root.children.append(item);
    }
    return root;
}

RuleNode fLoadInsertRuleTree()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    RuleNode root = node(gTSOName);
    const QSet<QString> shared = modDatabaseMaintenance::fSharedTableNames(db, gDBSId);
    // A null flag counts as 0, so only rules flagged for generation are shown. Unflagged rules,
    // such as parents kept for dependencies, do not appear.
    db::Recordset rules =
        db.openRecordset(u"SELECT [Id], [FK TAB Id], [Start Range], [End Range] FROM [TSO Insert Table Rule] "
                         "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND COALESCE([Flag Use Generated Data], 0) <> 0 "
                         "ORDER BY [Sort Order], [Id]"_s,
                         {key(gDBSId), key(gTSOId)});
    for (; !rules.eof(); rules.moveNext()) {
        const long ruleId = static_cast<long>(rules.number(u"Id"_s));
        const long tableId = static_cast<long>(rules.number(u"FK TAB Id"_s));
        RuleNode item = node(modTTRandRTDmaintenance::fTableRuleLabel(tableLabel(db, tableId, false, shared),
                                                                      static_cast<long>(rules.number(u"Start Range"_s)),
                                                                      static_cast<long>(rules.number(u"End Range"_s))),
                             ruleId);
        item.children = columnRuleNodes(db, ruleId, tableId, gTSOId);
        root.children.append(item);
    }
    return root;
}

RuleNode fLoadDeleteRuleTree()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    RuleNode root = node(gTSOName);
    const QSet<QString> shared = modDatabaseMaintenance::fSharedTableNames(db, gDBSId);
    db::Recordset rules = db.openRecordset(u"SELECT [Id], [FK TAB Id] FROM [TSO Delete Table Rule] "
                                           "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? ORDER BY [Sort Order], [Id]"_s,
                                           {key(gDBSId), key(gTSOId)});
    for (; !rules.eof(); rules.moveNext()) {
        root.children.append(node(tableLabel(db, static_cast<long>(rules.number(u"FK TAB Id"_s)), false, shared),
                                  static_cast<long>(rules.number(u"Id"_s))));
    }
    return root;
}

QVector<RuleNode> LoadColumnRuleNodes(long tableRuleId, long tableId, long ruleSetTSOId)
{
    RepositoryScope repository;
    return columnRuleNodes(repository.db(), tableRuleId, tableId, ruleSetTSOId);
}

bool UpdateSortOrder(bool defaultRules, const QString &kind, long tableRuleId, long movedId, long targetId)
{
    // The kind is checked before the same-Id test, so an unknown kind throws even when moved and
    // target are equal.
    const ListShape shape = listShape(kind);
    if (movedId == targetId) {
        return false;
    }
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    // The key order follows the WHERE text: scenario, definition, then the table rule for "TCR".
    QVariantList keys = {key(defaultRules ? 0 : gTSOId), key(gDBSId)};
    if (!shape.extraWhere.isEmpty()) {
        keys << key(tableRuleId);
    }
    const QString where = u" WHERE [FK TSO Id] = ? AND [FK DBS Id] = ?"_s + shape.extraWhere;
    // Equal sort orders are kept apart by Id, so every rule has one place in the list.
    db::Recordset rules = db.openRecordset(
        u"SELECT [Id], [Sort Order] FROM ["_s + shape.table + u"]"_s + where + u" ORDER BY [Sort Order], [Id]"_s, keys);
    QVector<long> order;
    QHash<long, qint64> stored;
    for (; !rules.eof(); rules.moveNext()) {
        const long id = static_cast<long>(rules.number(u"Id"_s));
        order << id;
        // A null sort order is kept as -1, which no position number equals, so that row is always
        // rewritten.
        stored.insert(id, rules.value(u"Sort Order"_s).isNull() ? -1 : rules.number(u"Sort Order"_s));
    }
    if (!order.contains(movedId) || !order.contains(targetId)) {
        return false;
    }
    // Removing first and then inserting at the target's new index puts the moved rule directly
    // above the target in either direction. With [5,7,9], moving 9 onto 5 gives [9,5,7], and
    // moving 5 onto 9 gives [7,5,9].
    order.removeOne(movedId);
    order.insert(order.indexOf(targetId), movedId);
    if (kind == u"TTR"_s) {
        // Table rules keep every parent ahead of its children, wherever the user drops them.
        const bool stored =
            ruleOrder::StoreOrderAndQuantities(db, gDBSId, defaultRules ? 0 : gTSOId, {order.cbegin(), order.cend()});
        // The transaction is committed whatever StoreOrderAndQuantities gives back; its result
        // goes to the caller.
        transaction.commit();
        return stored;
    }
    // Positions are numbered from 1, and only rows whose stored number differs are written. With
    // stored 1,2,3 for [5,7,9], the new order [9,5,7] writes 9→1, 5→2 and 7→3.
    for (int position = 0; position < order.size(); ++position) {
        const long number = position + 1;
        if (stored.value(order.at(position)) != number) {
            db.execute(u"UPDATE ["_s + shape.table + u"] SET [Sort Order] = ?"_s + where + u" AND [Id] = ?"_s,
                       QVariantList{key(number)} + keys + QVariantList{key(order.at(position))});
        }
    }
    transaction.commit();
    return true;
}

namespace
{

//! The label of a new rule's table, as the loaders give it.
QString ruleTableLabel(long tableId)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    // Opens its own repository scope, after the create call has already finished with its own.
    return tableLabel(db, tableId, false, modDatabaseMaintenance::fSharedTableNames(db, gDBSId));
}

} // namespace

std::pair<long, QString> CreateInsertRule(long tableId, long start, long end)
{
    const long id = modTTRandRTDmaintenance::fCreateInsertTableRule(tableId, start, end, true);
    return {id, modTTRandRTDmaintenance::fTableRuleLabel(ruleTableLabel(tableId), start, end)};
}

std::pair<long, QString> CreateDeleteRule(long tableId, const QString &whereClause)
{
    const long id = modDTRmaintenance::fCreateDeleteTableRule(tableId, whereClause);
    return {id, ruleTableLabel(tableId)};
}

void RemoveInsertRule(long tableRuleId)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const QVariantList scenario = {key(gDBSId), key(gTSOId)};
    // The scalar is invalid when no rule matches and null when its table key is null. Both count
    // as missing, and the throw comes before anything is deleted.
    const QVariant tableId = db.scalar(u"SELECT [FK TAB Id] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? "
                                       "AND [FK TSO Id] = ? AND [Id] = ?"_s,
                                       scenario + QVariantList{key(tableRuleId)});
    if (!tableId.isValid() || tableId.isNull()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(tableRuleId));
    }
    // The same four keys (definition, scenario, rule, table) serve both deletes below: first with
    // the rule as parent, then with it as child.
    const QVariantList asChild = scenario + QVariantList{key(tableRuleId), tableId};
    db::Recordset parents = db.openRecordset(
        u"SELECT DISTINCT [FK Parent TTR Id] FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
        "AND [FK Child TTR Id] = ? AND [FK Child TAB Id] = ?"_s,
        asChild);
    // The parents are collected before the dependency rows that name them are deleted.
    QVector<long> parentRules;
    for (; !parents.eof(); parents.moveNext()) {
        parentRules << static_cast<long>(parents.number(u"FK Parent TTR Id"_s));
    }
    db.execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
               "AND [FK Parent TTR Id] = ? AND [FK Parent TAB Id] = ?"_s,
               asChild);
    db.execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
               "AND [FK Child TTR Id] = ? AND [FK Child TAB Id] = ?"_s,
               asChild);
    for (const long parent : parentRules) {
        if (parent == tableRuleId) {
            continue; // a table that refers to itself: its parent is the rule being removed
        }
        // A parent that is generated, or that another child still depends on, stays.
        const QVariant parentOnly = db.scalar(
            u"SELECT COUNT(*) FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? "
            "AND COALESCE([Flag Use Generated Data], 0) = 0 AND NOT EXISTS (SELECT 1 FROM [resolver TTR dependency] d "
            "WHERE d.[FK DBS Id] = ? AND d.[FK TSO Id] = ? AND d.[FK Parent TTR Id] = ?)"_s,
            scenario + QVariantList{key(parent)} + scenario + QVariantList{key(parent)});
        if (parentOnly.toLongLong() > 0) {
            // A parent's column rules go before its table rule row, as they do for the removed
            // rule itself below.
            modTTRandRTDmaintenance::DeleteColumnRules(parent);
            db.execute(u"DELETE FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s,
                       scenario + QVariantList{key(parent)});
        }
    }
    modTTRandRTDmaintenance::DeleteColumnRules(tableRuleId);
    db.execute(u"DELETE FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s,
               scenario + QVariantList{key(tableRuleId)});
    // The children of a removed parent count their rows without it, and its own parents may move.
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);
    transaction.commit();
}

void RemoveDeleteRule(long ruleId)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const QVariantList keys = {key(gDBSId), key(gTSOId), key(ruleId)};
    // Runs without a transaction: a count of 0 throws before the delete, and the delete is a
    // single statement.
    const QVariant found =
        db.scalar(u"SELECT COUNT(*) FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                  "AND [Id] = ?"_s,
                  keys);
    if (found.toLongLong() == 0) {
        throw noCurrentRecord(u"TSO Delete Table Rule "_s + QString::number(ruleId));
    }
    db.execute(u"DELETE FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s, keys);
}

} // namespace kestrova::modRuleTrees
