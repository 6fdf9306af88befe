#include "scenarios/KeyCycles.h"

#include "scenarios/RuleOrder.h"
#include "scenarios/RuleRows.h"
#include "scenarios/modTTRandRTDmaintenance.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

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

//! The generated rules whose rows the key's values name.
std::vector<long> namedRules(const SetKey &setKey, const std::vector<KeyRule> &rules,
                             const QHash<long, const KeyRule *> &byId)
{
    const KeyRule *child = byId.value(setKey.child);
    const KeyRule *parent = byId.value(setKey.parent);
    if (child == nullptr || parent == nullptr || !child->generated) {
        return {};
    }
    if (parent->generated) {
        return {parent->id};
    }
    // A parent-only rule names rows; those the run writes come from the parent table's own
    // rules, the others may be in the target already.
    std::vector<long> named;
    for (const KeyRule &rule : rules) {
        if (rule.generated && rule.table == parent->table && rule.start <= lastOf(*parent) &&
            parent->start <= lastOf(rule)) {
            named.push_back(rule.id);
        }
    }
    return named;
}

QHash<long, const KeyRule *> rulesById(const std::vector<KeyRule> &rules)
{
    QHash<long, const KeyRule *> byId;
    for (const KeyRule &rule : rules) {
        byId.insert(rule.id, &rule);
    }
    return byId;
}

//! A key set from a parent rule with what the user knows it by.
struct NamedKey {
    SetKey link;
    CycleKey key;
};

//! The set keys of the scenario whose columns write a value: a key column that writes Null, or is
//! left out, names no row. The columns of a key come in their sort order.
std::vector<NamedKey> writtenKeys(db::Database &db, const QVariantList &scenario)
{
    std::vector<NamedKey> keys;
    const db::Recordset deps = db.openRecordset(
        u"SELECT d.[FK Child TTR Id], d.[FK Parent TTR Id], col.[Name], col.[Flag Optional] "
        "FROM [resolver TTR dependency] d JOIN [TSO Insert Column Rule] c ON c.[FK DBS Id] = d.[FK DBS Id] AND "
        "c.[FK TSO Id] = d.[FK TSO Id] AND c.[FK TTR Id] = d.[FK Child TTR Id] AND c.[FK COL Id] = d.[FK Child COL Id] "
        "LEFT JOIN [Column] col ON col.[FK DBS Id] = d.[FK DBS Id] AND col.[FK TAB Id] = d.[FK Child TAB Id] AND "
        "col.[Id] = d.[FK Child COL Id] WHERE d.[FK DBS Id] = ? AND d.[FK TSO Id] = ? AND "
        "COALESCE(c.[Flag Exclude], 0) = 0 AND COALESCE(c.[Code Generate Data Type], '') <> 'N' "
        "ORDER BY d.[FK Child TTR Id], d.[FK Parent TTR Id], col.[Sort Order], col.[Id]"_s,
        scenario);
    for (db::Recordset dep = deps; !dep.eof(); dep.moveNext()) {
        const SetKey link{long(dep.number(u"FK Child TTR Id"_s)), long(dep.number(u"FK Parent TTR Id"_s))};
        if (keys.empty() || keys.back().link.child != link.child || keys.back().link.parent != link.parent) {
            keys.push_back({link, {{}, {}, {}, true, {}, false}});
        }
        CycleKey &key = keys.back().key;
        const QString column = dep.text(u"Name"_s);
        if (!key.columns.contains(column)) {
            key.columns << column;
        }
        key.takesNull = key.takesNull && dep.flag(u"Flag Optional"_s);
    }
    return keys;
}

//! The key to break the cycle at: of the keys between its rules, in the cycle's order, the first
//! that the user can leave empty without losing a table's rows, then one that can be left empty,
//! then one that can name rows stored before without taking a table out of the run, then any.
CycleKey keyToBreak(const std::vector<long> &cycle, const std::vector<NamedKey> &keys,
                    const std::vector<KeyRule> &rules, const QHash<long, const KeyRule *> &byId)
{
    const auto inCycle = [&cycle](long rule) { return std::find(cycle.cbegin(), cycle.cend(), rule) != cycle.cend(); };
    std::vector<const NamedKey *> between;
    for (long rule : cycle) {
        for (const NamedKey &named : keys) {
            if (named.link.child != rule) {
                continue;
            }
            const std::vector<long> parents = namedRules(named.link, rules, byId);
            if (std::any_of(parents.cbegin(), parents.cend(), inCycle)) {
                between.push_back(&named);
            }
        }
    }
    const std::function<bool(const CycleKey &)> choices[] = {
        [](const CycleKey &key) { return key.takesNull && key.resetTakes.isEmpty(); },
        [](const CycleKey &key) { return key.takesNull; },
        [](const CycleKey &key) { return !key.parentGenerated; },
    };
    for (const auto &choice : choices) {
        const auto found = std::find_if(between.cbegin(), between.cend(),
                                        [&choice](const NamedKey *named) { return choice(named->key); });
        if (found != between.cend()) {
            return (*found)->key;
        }
    }
    return between.empty() ? CycleKey{} : between.front()->key;
}

//! "A", "A and B", "A, B and C".
QString listed(const QStringList &names)
{
    return names.size() < 2 ? names.join(QString())
                            : names.mid(0, names.size() - 1).join(u", "_s) + u" and "_s + names.back();
}

} // namespace

std::vector<std::vector<long>> fCycles(const std::vector<KeyRule> &rules, const std::vector<SetKey> &keys)
{
    const QHash<long, const KeyRule *> byId = rulesById(rules);
    std::vector<long> generated;
    for (const KeyRule &rule : rules) {
        if (rule.generated) {
            generated.push_back(rule.id);
        }
    }
    std::vector<ruleOrder::Need> needs;
    for (const SetKey &setKey : keys) {
        for (long parent : namedRules(setKey, rules, byId)) {
            needs.push_back({setKey.child, parent});
        }
    }
    std::vector<std::vector<long>> cycles;
    ruleOrder::fParentsFirst(generated, needs, &cycles);
    return cycles;
}

std::vector<SetKeyCycle> fSetKeyCycles(db::Database &db, long dbsId, long tsoId, long onlyRule)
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
    std::vector<NamedKey> keys = writtenKeys(db, scenario);
    const QHash<long, const KeyRule *> byId = rulesById(rules);
    // Reset this FK deletes the key's parent rule when no other rule's key names it.
    QHash<long, QSet<long>> namedBy;
    for (db::Recordset dep = db.openRecordset(u"SELECT [FK Child TTR Id], [FK Parent TTR Id] FROM "
                                              "[resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
                                              scenario);
         !dep.eof(); dep.moveNext()) {
        namedBy[long(dep.number(u"FK Parent TTR Id"_s))].insert(long(dep.number(u"FK Child TTR Id"_s)));
    }
    const auto label = [&tableNames](const KeyRule &rule) {
        return modTTRandRTDmaintenance::fTableRuleLabel(tableNames.value(rule.id), rule.start, rule.end);
    };
    for (NamedKey &named : keys) {
        if (const KeyRule *child = byId.value(named.link.child)) {
            named.key.table = tableNames.value(child->id);
            named.key.ruleLabel = label(*child);
        }
        const KeyRule *parent = byId.value(named.link.parent);
        if (parent != nullptr && parent->generated && parent->id != named.link.child) {
            named.key.parentGenerated = true;
            if (namedBy.value(parent->id) == QSet<long>{named.link.child}) {
                named.key.resetTakes = label(*parent);
            }
        }
    }
    std::vector<SetKey> links;
    links.reserve(keys.size());
    for (const NamedKey &named : keys) {
        links.push_back(named.link);
    }
    std::vector<SetKeyCycle> found;
    for (const std::vector<long> &cycle : fCycles(rules, links)) {
        if (onlyRule != 0 && std::find(cycle.cbegin(), cycle.cend(), onlyRule) == cycle.cend()) {
            continue;
        }
        SetKeyCycle named;
        for (long rule : cycle) {
            if (!named.tables.contains(tableNames.value(rule))) {
                named.tables << tableNames.value(rule);
            }
        }
        named.key = keyToBreak(cycle, keys, rules, byId);
        found.push_back(named);
    }
    return found;
}

QString fSetKeyCycleText(const SetKeyCycle &cycle)
{
    const CycleKey &key = cycle.key;
    const QString chosen = u"in Set Foreign Keys..., choose "_s + key.ruleLabel + u" and "_s + key.columns.value(0);
    // Reset this FK deletes a generated parent rule unless the user keeps it, and with it that
    // table's rows; the box that asks names the rule.
    QString reset = chosen + u" and press Reset this FK"_s;
    if (!key.resetTakes.isEmpty()) {
        reset = chosen + u", press Reset this FK and answer No to keep the table rule of "_s + key.resetTakes;
    }
    const QString told = u"The tables "_s + listed(cycle.tables) +
                         u" refer to each other through keys that are all set, so the first of their rows would "
                         "name a row that is not written yet."_s +
                         u"\r\r"_s;
    if (!key.takesNull) {
        // Null is not offered for such a key; rows stored before break the cycle as well. Unticking
        // Add parent table would take a generated parent's rows out of the run, so such a key is
        // set afresh from a rule of its own.
        const QString stored = u"give the parent table a range of rows stored before and press Apply, with Add parent "
                               "table for data generation left unticked."_s;
        return told + u"None of these keys takes Null. Let one of them name rows already in the target: "_s +
               (key.parentGenerated ? reset + u"; then in Set Foreign Keys... again, choose "_s + key.ruleLabel +
                                          u" and "_s + key.columns.value(0) + u", "_s
                                    : QString(chosen + u", "_s)) +
               stored;
    }
    // The rule editor offers Null for a key only once it is no longer set from its parent.
    return told + u"Leave the key "_s + key.columns.join(u", "_s) + u" of "_s + key.table + u" empty: "_s + reset +
           u"; then in Edit Scenario..., select "_s +
           (key.columns.size() > 1 ? u"each of "_s + listed(key.columns) : key.columns.value(0)) + u" under "_s +
           key.ruleLabel + u", choose Null and press Apply."_s;
}

} // namespace kestrova::keyCycles
