#include "scenarios/RuleOrder.h"

#include "scenarios/RuleRows.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace kestrova::ruleOrder
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

//! The rules in their given order, each rule's parents that are not placed yet placed just before
//! it (theirs before them): a parent moves only when a rule that needs it comes first. Empty, with
//! the rules of the cycle, when the parents come round to a rule again.
std::vector<long> parentsPulledForward(const std::vector<long> &rules, const QHash<long, int> &position,
                                       QHash<long, std::vector<long>> parentsOf, std::vector<long> *cycle)
{
    for (std::vector<long> &parents : parentsOf) {
        std::sort(parents.begin(), parents.end(),
                  [&](long a, long b) { return position.value(a) < position.value(b); });
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    }
    enum class Mark { None, Walking, Placed };
    QHash<long, Mark> marks;
    std::vector<long> order;
    order.reserve(rules.size());
    std::vector<long> path;
    std::function<bool(long)> place = [&](long rule) {
        const Mark mark = marks.value(rule, Mark::None);
        if (mark == Mark::Placed) {
            return true;
        }
        if (mark == Mark::Walking) {
            if (cycle != nullptr) {
                cycle->assign(std::find(path.cbegin(), path.cend(), rule), path.cend());
            }
            return false;
        }
        marks.insert(rule, Mark::Walking);
        path.push_back(rule);
        for (long parent : parentsOf.value(rule)) {
            if (!place(parent)) {
                return false;
            }
        }
        path.pop_back();
        marks.insert(rule, Mark::Placed);
        order.push_back(rule);
        return true;
    };
    for (long rule : rules) {
        if (!place(rule)) {
            return {};
        }
    }
    return order;
}

} // namespace

std::vector<long> fDependencyOrder(const std::vector<long> &rules, const std::vector<DependencyEdge> &edges,
                                   std::vector<long> *cycle)
{
    QHash<long, int> position;
    for (size_t i = 0; i < rules.size(); ++i) {
        position.insert(rules[i], int(i));
    }
    QHash<long, std::vector<long>> parentsOf;
    for (const DependencyEdge &edge : edges) {
        if (position.contains(edge.childRule) && position.contains(edge.parentRule)) {
            parentsOf[edge.childRule].push_back(edge.parentRule);
        }
    }
    return parentsPulledForward(rules, position, parentsOf, cycle);
}

std::vector<long> fSaveOrder(const std::vector<OrderedRule> &rules, const std::vector<DependencyEdge> &edges,
                             const std::vector<ConstantKey> &constants)
{
    std::vector<long> ids;
    QHash<long, int> position;
    QHash<long, const OrderedRule *> byId;
    for (const OrderedRule &rule : rules) {
        position.insert(rule.id, int(ids.size()));
        byId.insert(rule.id, &rule);
        ids.push_back(rule.id);
    }
    QHash<long, std::vector<long>> parentsOf;
    for (const DependencyEdge &edge : edges) {
        if (position.contains(edge.childRule) && position.contains(edge.parentRule)) {
            parentsOf[edge.childRule].push_back(edge.parentRule);
        }
    }
    const QHash<long, std::vector<long>> dependenciesOnly = parentsOf;
    // Written rows refer to written rows: those of the generated rules of the parent table, when
    // the parent rule writes nothing itself or a constant stands for the key. Only written rows
    // need them.
    const auto needsTable = [&](long ruleId, long table) {
        const OrderedRule *child = byId.value(ruleId);
        if (child == nullptr || !child->generated || child->table == table) {
            return;
        }
        for (const OrderedRule &rule : rules) {
            if (rule.generated && rule.table == table) {
                parentsOf[ruleId].push_back(rule.id);
            }
        }
    };
    for (const DependencyEdge &edge : edges) {
        const OrderedRule *parent = byId.value(edge.parentRule);
        if (parent != nullptr && !parent->generated) {
            needsTable(edge.childRule, parent->table);
        }
    }
    for (const ConstantKey &key : constants) {
        needsTable(key.rule, key.parentTable);
    }
    std::vector<long> order = parentsPulledForward(ids, position, parentsOf, nullptr);
    if (order.empty() && !ids.empty()) {
        order = parentsPulledForward(ids, position, dependenciesOnly, nullptr);
    }
    return order;
}

bool StoreTableRuleOrder(db::Database &db, long dbsId, long tsoId, const std::vector<long> &wanted)
{
    const QVariantList scenario = {key(dbsId), key(tsoId)};
    QHash<long, OrderedRule> byId;
    std::vector<long> ids;
    std::vector<QVariant> sortNumbers;
    const db::Recordset rs = db.openRecordset(
        u"SELECT [Id], [FK TAB Id], [Flag Use Generated Data], [Sort Order] FROM [TSO Insert Table Rule] "
        "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? ORDER BY [Sort Order], [Id]"_s,
        scenario);
    for (db::Recordset rule = rs; !rule.eof(); rule.moveNext()) {
        const long id = long(rule.number(u"Id"_s));
        byId.insert(id, {id, long(rule.number(u"FK TAB Id"_s)), rule.flag(u"Flag Use Generated Data"_s)});
        ids.push_back(id);
        sortNumbers.push_back(rule.value(u"Sort Order"_s));
    }
    // The user's order: the rules named, then any other in its stored place.
    std::vector<long> userOrder;
    for (long id : wanted) {
        if (byId.contains(id) && std::find(userOrder.cbegin(), userOrder.cend(), id) == userOrder.cend()) {
            userOrder.push_back(id);
        }
    }
    for (long id : ids) {
        if (std::find(userOrder.cbegin(), userOrder.cend(), id) == userOrder.cend()) {
            userOrder.push_back(id);
        }
    }
    std::vector<OrderedRule> rules;
    rules.reserve(userOrder.size());
    for (long id : userOrder) {
        rules.push_back(byId.value(id));
    }
    std::vector<DependencyEdge> edges;
    const db::Recordset deps =
        db.openRecordset(u"SELECT [FK Child TTR Id], [FK Parent TTR Id] FROM [resolver TTR dependency] "
                         "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
                         scenario);
    for (db::Recordset dep = deps; !dep.eof(); dep.moveNext()) {
        edges.push_back({long(dep.number(u"FK Child TTR Id"_s)), long(dep.number(u"FK Parent TTR Id"_s)), 0});
    }
    // A foreign-key column that holds a constant and takes no value from a parent row.
    std::vector<ConstantKey> constants;
    const db::Recordset held = db.openRecordset(
        u"SELECT c.[FK TTR Id], k.[FK COL TAB Id] FROM [TSO Insert Column Rule] c JOIN [Column] k ON "
        "k.[FK DBS Id] = c.[FK DBS Id] AND k.[FK TAB Id] = c.[FK TAB Id] AND k.[Id] = c.[FK COL Id] "
        "WHERE c.[FK DBS Id] = ? AND c.[FK TSO Id] = ? AND k.[Role] = 'Foreign Key' AND c.[Constant Value] IS NOT NULL "
        "AND c.[Constant Value] <> '' AND NOT EXISTS (SELECT 1 FROM [resolver TTR dependency] d WHERE "
        "d.[FK DBS Id] = c.[FK DBS Id] AND d.[FK TSO Id] = c.[FK TSO Id] AND d.[FK Child TTR Id] = c.[FK TTR Id] "
        "AND d.[FK Child COL Id] = c.[FK COL Id])"_s,
        scenario);
    for (db::Recordset constant = held; !constant.eof(); constant.moveNext()) {
        constants.push_back({long(constant.number(u"FK TTR Id"_s)), long(constant.number(u"FK COL TAB Id"_s))});
    }
    std::vector<long> order = fSaveOrder(rules, edges, constants);
    if (order.empty()) {
        order = userOrder;
    }
    if (order == ids) {
        return false;
    }
    // The numbers the rules had, in their order; ties would leave the new order to chance, so such
    // a scenario is numbered afresh.
    bool rising = true;
    for (size_t i = 1; i < sortNumbers.size(); ++i) {
        rising =
            rising && !sortNumbers[i - 1].isNull() && sortNumbers[i - 1].toLongLong() < sortNumbers[i].toLongLong();
    }
    db::Transaction transaction(db);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != ids[i] || !rising) {
            db.execute(u"UPDATE [TSO Insert Table Rule] SET [Sort Order] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                       "AND [Id] = ?"_s,
                       {rising ? sortNumbers[i] : QVariant(qlonglong(i + 1)), key(dbsId), key(tsoId), key(order[i])});
        }
    }
    transaction.commit();
    return true;
}

} // namespace kestrova::ruleOrder
