#include "scenarios/KeyCycles.h"

#include "scenarios/RuleOrder.h"
#include "scenarios/RuleRows.h"

#include <QHash>

#include <algorithm>

namespace kestrova::keyCycles
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

long lastOf(const KeyRule &rule)
{
    return rule.end > 0 ? std::max(rule.start, rule.end) : rule.start;
}

} // namespace

std::vector<std::vector<long>> fCycles(const std::vector<KeyRule> &rules, const std::vector<SetKey> &keys)
{
    QHash<long, const KeyRule *> byId;
    std::vector<long> generated;
    for (const KeyRule &rule : rules) {
        byId.insert(rule.id, &rule);
        if (rule.generated) {
            generated.push_back(rule.id);
        }
    }
    std::vector<ruleOrder::Need> needs;
    for (const SetKey &setKey : keys) {
        const KeyRule *child = byId.value(setKey.child);
        const KeyRule *parent = byId.value(setKey.parent);
        if (child == nullptr || parent == nullptr || !child->generated) {
            continue;
        }
        if (parent->generated) {
            needs.push_back({child->id, parent->id});
            continue;
        }
        // A parent-only rule names rows; those the run writes come from the parent table's own
        // rules, the others may be in the target already.
        for (const KeyRule &rule : rules) {
            if (rule.generated && rule.table == parent->table && rule.start <= lastOf(*parent) &&
                parent->start <= lastOf(rule)) {
                needs.push_back({child->id, rule.id});
            }
        }
    }
    std::vector<std::vector<long>> cycles;
    ruleOrder::fParentsFirst(generated, needs, &cycles);
    return cycles;
}

std::vector<QStringList> fSetKeyCycles(db::Database &db, long dbsId, long tsoId, long onlyRule)
{
    const QVariantList scenario = {key(dbsId), key(tsoId)};
    std::vector<KeyRule> rules;
    QHash<long, QString> tableNames;
    const db::Recordset rs = db.openRecordset(
        u"SELECT r.[Id], r.[FK TAB Id], r.[Flag Use Generated Data], r.[Start Range], r.[End Range], t.[Name] "
        "FROM [TSO Insert Table Rule] r JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
        "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? ORDER BY r.[Sort Order], r.[Id]"_s,
        scenario);
    for (db::Recordset rule = rs; !rule.eof(); rule.moveNext()) {
        const long id = long(rule.number(u"Id"_s));
        rules.push_back({id, long(rule.number(u"FK TAB Id"_s)), rule.flag(u"Flag Use Generated Data"_s),
                         long(rule.number(u"Start Range"_s)), long(rule.number(u"End Range"_s))});
        tableNames.insert(id, rule.text(u"Name"_s));
    }
    // A key column that writes Null, or is left out, names no row.
    std::vector<SetKey> keys;
    const db::Recordset deps = db.openRecordset(
        u"SELECT DISTINCT d.[FK Child TTR Id], d.[FK Parent TTR Id] FROM [resolver TTR dependency] d JOIN "
        "[TSO Insert Column Rule] c ON c.[FK DBS Id] = d.[FK DBS Id] AND c.[FK TSO Id] = d.[FK TSO Id] AND "
        "c.[FK TTR Id] = d.[FK Child TTR Id] AND c.[FK COL Id] = d.[FK Child COL Id] WHERE d.[FK DBS Id] = ? AND "
        "d.[FK TSO Id] = ? AND COALESCE(c.[Flag Exclude], 0) = 0 AND COALESCE(c.[Code Generate Data Type], '') <> 'N'"_s,
        scenario);
    for (db::Recordset dep = deps; !dep.eof(); dep.moveNext()) {
        keys.push_back({long(dep.number(u"FK Child TTR Id"_s)), long(dep.number(u"FK Parent TTR Id"_s))});
    }
    std::vector<QStringList> named;
    for (const std::vector<long> &cycle : fCycles(rules, keys)) {
        if (onlyRule != 0 && std::find(cycle.cbegin(), cycle.cend(), onlyRule) == cycle.cend()) {
            continue;
        }
        QStringList tables;
        for (long rule : cycle) {
            if (!tables.contains(tableNames.value(rule))) {
                tables << tableNames.value(rule);
            }
        }
        named.push_back(tables);
    }
    return named;
}

QString fSetKeyCycleText(const QStringList &tables)
{
    const QString listed = tables.size() < 2
                               ? tables.join(QString())
                               : tables.mid(0, tables.size() - 1).join(u", "_s) + u" and "_s + tables.back();
    return u"The tables "_s + listed +
           u" refer to each other through keys that are all set, so the first of their rows would name a row that is "
           "not written yet."_s +
           u"\r\r"_s +
           u"One of these keys must be left empty (Null) in the rule editor for the rows to be insertable."_s;
}

} // namespace kestrova::keyCycles
