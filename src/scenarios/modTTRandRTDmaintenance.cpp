#include "scenarios/modTTRandRTDmaintenance.h"

#include "platform/Errors.h"
#include "scenarios/PartlySetKeys.h"
#include "scenarios/RuleOrder.h"
#include "scenarios/RuleRows.h"
#include "shell/modKestrova.h"

#include <algorithm>
#include <limits>

namespace kestrova::modTTRandRTDmaintenance
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ruleRows::Fields;
using ruleRows::key;

namespace
{

long checkedLong(qint64 value)
{
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min()) {
        throw Error(ErrorNumber::Overflow, u"Overflow"_s);
    }
    return static_cast<long>(value);
}

//! The settings a column rule copies from its scenario-0 template, in the order they are taken.
const QStringList &templateFields()
{
    static const QStringList names = {u"Constant Value"_s,
                                      u"Flag Exclude"_s,
                                      u"Code Generate Data Type"_s,
                                      u"Flag Column Unique"_s,
                                      u"Flag Compound Column Unique"_s,
                                      u"Fill The Column"_s,
                                      u"Generated Value Too Large"_s,
                                      u"flag user defined foreign key"_s,
                                      u"Code Output Textfile In Quotes"_s,
                                      u"Range order"_s,
                                      u"Concat Value with Id"_s,
                                      u"Date Time Increment"_s,
                                      u"Code Output Datetime Edit Pattern"_s,
                                      u"Sort Order"_s};
    return names;
}

//! The column-rule defaults of scenario 0 for a column of this data type and name. Data types
//! and sources compare exactly: "TimeStamp" is a type name, "Timestamp" is not.
Fields systemDefaults(const QString &dataType, const QString &columnName, bool generated)
{
    Fields fields = {{u"Code Generate Data Type"_s, u"D"_s},
                     {u"Flag Column Unique"_s, false},
                     {u"Flag Compound Column Unique"_s, false},
                     {u"Fill The Column"_s, u"N"_s},
                     {u"Generated Value Too Large"_s, u"B"_s},
                     {u"flag user defined foreign key"_s, false},
                     {u"Code Output Textfile In Quotes"_s, u"D"_s},
                     {u"Range order"_s, u"S"_s},
                     {u"Concat Value with Id"_s, u"N"_s}};
    const bool blob = dataType == u"Blob"_s;
    // A column the server computes takes no value.
    fields.append({u"Flag Exclude"_s, blob || generated});

    QString constant;
    QString increment;
    QString pattern;
    if (blob) {
        constant = u"Note: Objects will be supported in a future release"_s;
    }
    if (dataType == u"TimeStamp"_s || dataType == u"Time"_s) {
        increment = u"N"_s;
    } else if (dataType == u"Date"_s) {
        increment = u"D"_s;
    }
    if (gDBSSource == u"T"_s && columnName.left(13) == u"(GROUP_VIEW) "_s) {
        constant = u"Drill down..."_s;
    }
    if (gDBSSource == u"R"_s || gDBSSource == u"T"_s) {
        if (dataType == u"TimeStamp"_s) {
            pattern = u"Y001M001D001H001I001S001N001"_s;
        } else if (dataType == u"Time"_s) {
            pattern = u"H001C009I001C009S001"_s;
        } else if (dataType == u"Date"_s) {
            pattern = u"D001C001M001C001Y001"_s;
        }
    }
    // A setting no condition asks for is not written at all.
    if (!constant.isEmpty()) {
        fields.append({u"Constant Value"_s, constant});
    }
    if (!increment.isEmpty()) {
        fields.append({u"Date Time Increment"_s, increment});
    }
    if (!pattern.isEmpty()) {
        fields.append({u"Code Output Datetime Edit Pattern"_s, pattern});
    }
    return fields;
}

//! Deletes a table rule with its column rules and every dependency that names it.
void deleteTableRule(db::Database &db, long tableRuleId, long tableId)
{
    DeleteColumnRules(tableRuleId);
    db.execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND "
               "([FK Child TTR Id] = ? OR [FK Parent TTR Id] = ?)"_s,
               {key(gDBSId), key(gTSOId), key(tableRuleId), key(tableRuleId)});
    db.execute(u"DELETE FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK TAB Id] = ? "
               "AND [Id] = ?"_s,
               {key(gDBSId), key(gTSOId), key(tableId), key(tableRuleId)});
}

} // namespace

long fCreateInsertTableRule(long tableId, long start, long end, bool useGeneratedData)
{
    const long quantity = fRangeQuantity(start, end);
    ruleRows::requireOpenDefinition();
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);

    const long id = ruleRows::nextId(
        db, u"SELECT MAX([Id]) FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
        {key(gDBSId), key(gTSOId)});
    ruleRows::insertRow(db, u"TSO Insert Table Rule"_s,
                        {{u"Id"_s, key(id)},
                         {u"Sort Order"_s, key(id)},
                         {u"FK TSO Id"_s, key(gTSOId)},
                         {u"FK TAB Id"_s, key(tableId)},
                         {u"FK DBS Id"_s, key(gDBSId)},
                         {u"Start Range"_s, key(start)},
                         {u"End Range"_s, key(end)},
                         {u"Flag Use Generated Data"_s, useGeneratedData},
                         {u"Quantity"_s, key(quantity)},
                         {u"Retry Count Data Unique"_s, 1000},
                         {u"Status"_s, u""_s}});

    db::Recordset columns = db.openRecordset(u"SELECT [Id], [Name], [Sort Order], [FK TAB Id], [Kestrova Data Type], "
                                             "[Flag Generated] FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? "
                                             "ORDER BY [Sort Order], [Id]"_s,
                                             {key(gDBSId), key(tableId)});
    for (; !columns.eof(); columns.moveNext()) {
        const long columnId = static_cast<long>(columns.number(u"Id"_s));
        const QVariant columnTable = columns.value(u"FK TAB Id"_s);
        Fields rule = {{u"Id"_s, key(columnId)},      {u"Status"_s, u""_s},          {u"FK TSO Id"_s, key(gTSOId)},
                       {u"FK TAB Id"_s, columnTable}, {u"FK DBS Id"_s, key(gDBSId)}, {u"FK COL Id"_s, key(columnId)},
                       {u"FK TTR Id"_s, key(id)}};

        db::Recordset templateRule;
        if (gTSOId != 0) {
            templateRule = db.openRecordset(u"SELECT * FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = ? AND "
                                            "[FK TAB Id] = ? AND [FK TSO Id] = 0 AND [FK COL Id] = ? "
                                            "ORDER BY [FK TTR Id]"_s,
                                            {key(gDBSId), columnTable, key(columnId)});
        }
        if (gTSOId == 0 || templateRule.eof()) {
            // A column without a template (one added to the schema after its defaults were made)
            // gets the defaults the template would have had, so the rule is never half-written.
            rule.append({u"Sort Order"_s, columns.value(u"Sort Order"_s)});
            rule.append(systemDefaults(columns.text(u"Kestrova Data Type"_s), columns.text(u"Name"_s),
                                       columns.flag(u"Flag Generated"_s)));
        } else {
            for (const QString &name : templateFields()) {
                rule.append({name, templateRule.value(name)});
            }
            if (templateRule.value(u"Code Generate Data Type"_s).toString() == u"V"_s) {
                db::Recordset source = db.openRecordset(
                    u"SELECT * FROM [Value Source] WHERE [FK TCR Id] = ? AND [FK TTR Id] = ? AND [FK COL Id] = ? "
                    "AND [FK TAB Id] = ? AND [FK DBS Id] = ? AND [FK TSO Id] = 0"_s,
                    {templateRule.value(u"Id"_s), templateRule.value(u"FK TTR Id"_s), key(columnId), columnTable,
                     key(gDBSId)});
                if (!source.eof()) {
                    ruleRows::copyValueSource(db, source,
                                              {{u"FK TCR Id"_s, key(columnId)},
                                               {u"FK TTR Id"_s, key(id)},
                                               {u"FK COL Id"_s, key(columnId)},
                                               {u"FK TAB Id"_s, columnTable},
                                               {u"FK DBS Id"_s, key(gDBSId)},
                                               {u"FK TSO Id"_s, key(gTSOId)}});
                }
            }
        }
        ruleRows::insertRow(db, u"TSO Insert Column Rule"_s, rule);
    }
    // A new rule comes last, unless a rule already there refers to its table.
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);
    transaction.commit();
    return id;
}

long fRangeQuantity(long start, long end)
{
    if (end == 0) {
        return 1;
    }
    // A range whose end is below its start gives a quantity below 1, which a run produces no row
    // for; the rule editor refuses such a range before it stores one.
    return checkedLong(static_cast<qint64>(end) - start + 1);
}

long fChildQuantity(long tableRuleId, long start, long end)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    // A rule's dependency on itself counts for nothing: its rows cannot be counted from themselves.
    db::Recordset dependencies =
        db.openRecordset(u"SELECT [FK Parent TTR Id], [Quantity children per parent] FROM [resolver TTR dependency] "
                         "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK Child TTR Id] = ? "
                         "AND [FK Parent TTR Id] <> [FK Child TTR Id]"_s,
                         {key(gDBSId), key(gTSOId), key(tableRuleId)});
    if (dependencies.eof()) {
        return fRangeQuantity(start, end);
    }
    long quantity = 1;
    for (; !dependencies.eof(); dependencies.moveNext()) {
        const db::Recordset parent = db.openRecordset(
            u"SELECT [Quantity] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s,
            {key(gDBSId), key(gTSOId), dependencies.value(u"FK Parent TTR Id"_s)});
        if (parent.eof()) {
            throw noCurrentRecord(u"TSO Insert Table Rule "_s + dependencies.text(u"FK Parent TTR Id"_s));
        }
        const long product =
            checkedLong(dependencies.number(u"Quantity children per parent"_s) * parent.number(u"Quantity"_s));
        quantity = std::max(quantity, product);
    }
    return quantity;
}

QString fTableRuleLabel(const QString &tableName, long start, long end)
{
    return tableName + u" "_s + fRangeLabel(start, end);
}

QString fRangeLabel(long start, long end)
{
    if (end == 0 || end == start) {
        return u"("_s + QString::number(start) + u")"_s;
    }
    return u"("_s + QString::number(start) + u"-"_s + QString::number(end) + u")"_s;
}

QString fInsertRuleTableName(long tableRuleId)
{
    RepositoryScope repository;
    db::Recordset rs = repository.db().openRecordset(
        u"SELECT t.[Name] FROM [TSO Insert Table Rule] r INNER JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] "
        "AND t.[Id] = r.[FK TAB Id] WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Id] = ?"_s,
        {key(gDBSId), key(gTSOId), key(tableRuleId)});
    if (rs.eof()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(tableRuleId));
    }
    return rs.text(u"Name"_s);
}

QString fDeleteRuleTableName(long tableRuleId)
{
    RepositoryScope repository;
    db::Recordset rs = repository.db().openRecordset(
        u"SELECT t.[Name] FROM [TSO Delete Table Rule] r INNER JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] "
        "AND t.[Id] = r.[FK TAB Id] WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Id] = ?"_s,
        {key(gDBSId), key(gTSOId), key(tableRuleId)});
    if (rs.eof()) {
        throw noCurrentRecord(u"TSO Delete Table Rule "_s + QString::number(tableRuleId));
    }
    return rs.text(u"Name"_s);
}

void ResetRuleStatus()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const QVariantList scenario = {key(gDBSId), key(gTSOId)};
    db.execute(u"UPDATE [TSO Insert Table Rule] SET [Status] = '' WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
               scenario);
    db.execute(u"UPDATE [TSO Insert Column Rule] SET [Status] = '' WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
               scenario);
    transaction.commit();
}

void MarkTrackedColumns()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const QVariantList scenario = {key(gDBSId), key(gTSOId)};
    // The marks follow table and column, not the rule: every rule of a tracked column is marked.
    for (const QString &side : {u"Parent"_s, u"Child"_s}) {
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [Status] = 'T' WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                   "AND EXISTS (SELECT 1 FROM [resolver TTR dependency] d "
                   "WHERE d.[FK DBS Id] = [TSO Insert Column Rule].[FK DBS Id] "
                   "AND d.[FK TSO Id] = [TSO Insert Column Rule].[FK TSO Id] "
                   "AND d.[FK "_s +
                       side + u" TAB Id] = [TSO Insert Column Rule].[FK TAB Id] AND d.[FK "_s + side +
                       u" COL Id] = [TSO Insert Column Rule].[FK COL Id])"_s,
                   scenario);
    }
    db.execute(u"UPDATE [TSO Insert Column Rule] SET [Status] = 'T' WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
               "AND (COALESCE([Flag Column Unique], 0) <> 0 OR COALESCE([Flag Compound Column Unique], 0) <> 0)"_s,
               scenario);
    // The columns a key set in part writes on its own, and the parent's columns they stand for,
    // so that the run can hold the key whole against the parent's rows.
    for (const partlySetKeys::PartlySetKey &partly : partlySetKeys::fPartlySetKeys(db, gDBSId, gTSOId)) {
        for (const partlySetKeys::KeyColumn &column : partly.own) {
            for (const auto &[table, id] :
                 {std::pair{partly.table, column.column}, std::pair{partly.parentTable, column.parentColumn}}) {
                db.execute(u"UPDATE [TSO Insert Column Rule] SET [Status] = 'T' WHERE [FK DBS Id] = ? "
                           "AND [FK TSO Id] = ? AND [FK TAB Id] = ? AND [FK COL Id] = ?"_s,
                           scenario + QVariantList{key(table), key(id)});
            }
        }
    }
    db.execute(u"UPDATE [TSO Insert Table Rule] SET [Status] = 'T' WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
               "AND [FK TAB Id] IN (SELECT c.[FK TAB Id] FROM [TSO Insert Column Rule] c "
               "WHERE c.[FK DBS Id] = ? AND c.[FK TSO Id] = ? AND c.[Status] = 'T')"_s,
               scenario + scenario);
    transaction.commit();
}

void ClearAllFKSettings()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const QVariantList scenario = {key(gDBSId), key(gTSOId)};
    db.execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s, scenario);
    const QString parentOnly = u"[FK DBS Id] = ? AND [FK TSO Id] = ? AND COALESCE([Flag Use Generated Data], 0) = 0"_s;
    db::Recordset rules = db.openRecordset(
        u"SELECT [Id] FROM [TSO Insert Table Rule] WHERE "_s + parentOnly + u" ORDER BY [Id]"_s, scenario);
    for (; !rules.eof(); rules.moveNext()) {
        DeleteColumnRules(static_cast<long>(rules.number(u"Id"_s)));
    }
    db.execute(u"DELETE FROM [TSO Insert Table Rule] WHERE "_s + parentOnly, scenario);
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);
    transaction.commit();
}

void ClearOneFKSetting()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const QString chosen = u"WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK Child TTR Id] = ? "
                           "AND [FK Child TAB Id] = ? AND [FK Child COL Id] = ?"_s;
    const QVariantList chosenKeys = {key(gDBSId), key(gTSOId), key(gTTRId), key(gFKChildTABId), key(gFKChildCOLId)};
    // The parent comes from the dependency itself: an Id the diagram kept from an earlier choice
    // could name another rule by now.
    db::Recordset parents = db.openRecordset(
        u"SELECT DISTINCT [FK Parent TTR Id], [FK Parent TAB Id] FROM [resolver TTR dependency] "_s + chosen,
        chosenKeys);
    db.execute(u"DELETE FROM [resolver TTR dependency] "_s + chosen, chosenKeys);
    for (; !parents.eof(); parents.moveNext()) {
        const long parentRule = static_cast<long>(parents.number(u"FK Parent TTR Id"_s));
        const long parentTable = static_cast<long>(parents.number(u"FK Parent TAB Id"_s));
        if (parentRule == gTTRId && parentTable == gFKChildTABId) {
            continue; // a table that refers to itself: the parent is the rule being edited
        }
        const QVariant stillNamed =
            db.scalar(u"SELECT COUNT(*) FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                      "AND [FK Parent TTR Id] = ? AND [FK Parent TAB Id] = ?"_s,
                      {key(gDBSId), key(gTSOId), key(parentRule), key(parentTable)});
        if (stillNamed.toLongLong() == 0) {
            deleteTableRule(db, parentRule, parentTable);
        }
    }
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, gTSOId);
    transaction.commit();
}

void DeleteColumnRules(long tableRuleId)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const QString where = u"[FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK TTR Id] = ?"_s;
    const QVariantList keys = {key(gDBSId), key(gTSOId), key(tableRuleId)};
    db.execute(u"DELETE FROM [TSO Insert Column Rule] WHERE "_s + where, keys);
    ruleRows::deleteValueSourceConnections(db, where, keys);
    db.execute(u"DELETE FROM [Value Source] WHERE "_s + where, keys);
    transaction.commit();
}

bool fCountColumnDependencies(long childTableId, long childColumnId)
{
    RepositoryScope repository;
    const QVariant count = repository.db().scalar(
        u"SELECT COUNT(*) FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
        "AND [FK Child TTR Id] = ? AND [FK Child TAB Id] = ? AND [FK Child COL Id] = ?"_s,
        {key(gDBSId), key(gTSOId), key(gTTRId), key(childTableId), key(childColumnId)});
    return count.toLongLong() > 0;
}

} // namespace kestrova::modTTRandRTDmaintenance
