#include "scenarios/RuleOrder.h"

#include "platform/Errors.h"
#include "scenarios/RuleRows.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>

namespace kestrova::ruleOrder
{

using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

//! Tarjan's strongly connected components of a graph given as each node's parents: the
//! component of every node. Nodes that reach each other share a component.
class Components
{
public:
    explicit Components(const std::vector<std::vector<int>> &parents)
        : m_parents(parents), m_index(parents.size(), -1), m_low(parents.size(), 0), m_component(parents.size(), -1),
          m_onStack(parents.size(), false)
    {
        for (int node = 0; node < int(parents.size()); ++node) {
            if (m_index[size_t(node)] < 0) {
                visit(node);
            }
        }
    }
    int of(int node) const { return m_component[size_t(node)]; }
    int count() const { return m_count; }

private:
    void visit(int node)
    {
        m_index[size_t(node)] = m_low[size_t(node)] = m_next++;
        m_stack.push_back(node);
        m_onStack[size_t(node)] = true;
        for (int parent : m_parents[size_t(node)]) {
            if (m_index[size_t(parent)] < 0) {
                visit(parent);
                m_low[size_t(node)] = std::min(m_low[size_t(node)], m_low[size_t(parent)]);
            } else if (m_onStack[size_t(parent)]) {
                m_low[size_t(node)] = std::min(m_low[size_t(node)], m_index[size_t(parent)]);
            }
        }
        if (m_low[size_t(node)] != m_index[size_t(node)]) {
            return;
        }
        for (;;) {
            const int member = m_stack.back();
            m_stack.pop_back();
            m_onStack[size_t(member)] = false;
            m_component[size_t(member)] = m_count;
            if (member == node) {
                break;
            }
        }
        ++m_count;
    }

    const std::vector<std::vector<int>> &m_parents;
    std::vector<int> m_index;
    std::vector<int> m_low;
    std::vector<int> m_component;
    std::vector<bool> m_onStack;
    std::vector<int> m_stack;
    int m_next = 0;
    int m_count = 0;
};

//! Rows in a range, as the rule maintenance counts them: 1 for an end of 0.
long rangeQuantity(long start, long end)
{
    const qint64 quantity = end == 0 ? 1 : qint64(end) - start + 1;
    if (quantity > std::numeric_limits<qint32>::max() || quantity < std::numeric_limits<qint32>::min()) {
        throw Error(ErrorNumber::Overflow, u"Overflow"_s);
    }
    return long(quantity);
}

} // namespace

std::vector<long> fParentsFirst(const std::vector<long> &rules, const std::vector<Need> &needs,
                                std::vector<std::vector<long>> *cycles)
{
    // Nodes are the rules' places in the given order, so that "sorted" means "in the given order".
    QHash<long, int> position;
    std::vector<long> listed;
    listed.reserve(rules.size());
    for (long rule : rules) {
        if (!position.contains(rule)) {
            position.insert(rule, int(listed.size()));
            listed.push_back(rule);
        }
    }
    const int n = int(listed.size());
    std::vector<std::vector<int>> parentsOf(static_cast<size_t>(n));
    for (const Need &need : needs) {
        const auto child = position.constFind(need.child);
        const auto parent = position.constFind(need.parent);
        if (child != position.cend() && parent != position.cend() && *child != *parent) {
            parentsOf[size_t(*child)].push_back(*parent);
        }
    }
    const Components components(parentsOf);
    // Each component's rules in the given order, and the rules outside it that they need.
    std::vector<std::vector<int>> members(size_t(components.count()));
    std::vector<std::vector<int>> needed(size_t(components.count()));
    for (int node = 0; node < n; ++node) {
        const int component = components.of(node);
        members[size_t(component)].push_back(node);
        for (int parent : parentsOf[size_t(node)]) {
            if (components.of(parent) != component) {
                needed[size_t(component)].push_back(parent);
            }
        }
    }
    for (std::vector<int> &parents : needed) {
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    }
    // Between components the needs hold no cycle, so a walk that places what a component needs
    // before the component always ends.
    std::vector<bool> placed(size_t(components.count()), false);
    std::vector<long> order;
    order.reserve(size_t(n));
    std::function<void(int)> place = [&](int component) {
        if (placed[size_t(component)]) {
            return;
        }
        placed[size_t(component)] = true;
        for (int parent : needed[size_t(component)]) {
            place(components.of(parent));
        }
        for (int member : members[size_t(component)]) {
            order.push_back(listed[size_t(member)]);
        }
    };
    for (int node = 0; node < n; ++node) {
        place(components.of(node));
    }
    if (cycles != nullptr) {
        cycles->clear();
        std::vector<bool> named(size_t(components.count()), false);
        for (int node = 0; node < n; ++node) {
            const int component = components.of(node);
            if (members[size_t(component)].size() > 1 && !named[size_t(component)]) {
                named[size_t(component)] = true;
                std::vector<long> cycle;
                for (int member : members[size_t(component)]) {
                    cycle.push_back(listed[size_t(member)]);
                }
                cycles->push_back(std::move(cycle));
            }
        }
    }
    return order;
}

std::vector<long> fDependencyOrder(const std::vector<long> &rules, const std::vector<DependencyEdge> &edges,
                                   std::vector<long> *cycle)
{
    std::vector<Need> needs;
    needs.reserve(edges.size());
    for (const DependencyEdge &edge : edges) {
        needs.push_back({edge.childRule, edge.parentRule});
    }
    std::vector<std::vector<long>> cycles;
    std::vector<long> order = fParentsFirst(rules, needs, &cycles);
    if (cycle != nullptr) {
        *cycle = cycles.empty() ? std::vector<long>{} : cycles.front();
    }
    return order;
}

std::vector<long> fSaveOrder(const std::vector<OrderedRule> &rules, const std::vector<DependencyEdge> &edges,
                             const std::vector<ConstantKey> &constants)
{
    std::vector<long> ids;
    ids.reserve(rules.size());
    QHash<long, const OrderedRule *> byId;
    for (const OrderedRule &rule : rules) {
        byId.insert(rule.id, &rule);
        ids.push_back(rule.id);
    }
    std::vector<Need> needs;
    needs.reserve(edges.size());
    for (const DependencyEdge &edge : edges) {
        needs.push_back({edge.childRule, edge.parentRule});
    }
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
                needs.push_back({ruleId, rule.id});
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
    return fParentsFirst(ids, needs);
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
    // A key column written Null, or left out, names no parent row: its rule need not wait for one.
    std::vector<DependencyEdge> edges;
    const db::Recordset deps = db.openRecordset(
        u"SELECT d.[FK Child TTR Id], d.[FK Parent TTR Id] FROM [resolver TTR dependency] d "
        "WHERE d.[FK DBS Id] = ? AND d.[FK TSO Id] = ? AND NOT EXISTS (SELECT 1 FROM [TSO Insert Column Rule] c "
        "WHERE c.[FK DBS Id] = d.[FK DBS Id] AND c.[FK TSO Id] = d.[FK TSO Id] AND c.[FK TTR Id] = d.[FK Child TTR Id] "
        "AND c.[FK COL Id] = d.[FK Child COL Id] AND (COALESCE(c.[Flag Exclude], 0) <> 0 OR "
        "c.[Code Generate Data Type] = 'N'))"_s,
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
    const std::vector<long> order = fSaveOrder(rules, edges, constants);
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

std::vector<long> fQuantities(const std::vector<RuleRange> &order, const std::vector<DependencyEdge> &edges)
{
    QSet<long> listed;
    for (const RuleRange &rule : order) {
        listed.insert(rule.id);
    }
    QHash<long, long> quantityOf;
    std::vector<long> quantities;
    for (const RuleRange &rule : order) {
        long quantity = 0;
        bool dependent = false;
        for (const DependencyEdge &edge : edges) {
            // A rule's own rows or those of a rule later round its cycle are not counted yet: the
            // rule counts as if that dependency were not there.
            const bool notCounted = listed.contains(edge.parentRule) && !quantityOf.contains(edge.parentRule);
            if (edge.childRule != rule.id || notCounted) {
                continue;
            }
            if (!dependent) {
                dependent = true;
                quantity = 1;
            }
            const qint64 product = qint64(edge.perParent) * quantityOf.value(edge.parentRule);
            if (product > std::numeric_limits<qint32>::max()) {
                throw Error(ErrorNumber::Overflow, u"Overflow"_s);
            }
            quantity = std::max(quantity, long(product));
        }
        if (!dependent) {
            quantity = rangeQuantity(rule.start, rule.end);
        }
        quantityOf.insert(rule.id, quantity);
        quantities.push_back(quantity);
    }
    return quantities;
}

void StoreQuantities(db::Database &db, long dbsId, long tsoId)
{
    const QVariantList scenario = {key(dbsId), key(tsoId)};
    QHash<long, RuleRange> ranges;
    QHash<long, long> stored;
    std::vector<long> ids;
    const db::Recordset rules =
        db.openRecordset(u"SELECT [Id], [Start Range], [End Range], [Quantity] FROM [TSO Insert Table Rule] "
                         "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? ORDER BY [Sort Order], [Id]"_s,
                         scenario);
    for (db::Recordset rule = rules; !rule.eof(); rule.moveNext()) {
        const long id = long(rule.number(u"Id"_s));
        ids.push_back(id);
        ranges.insert(id, {id, long(rule.number(u"Start Range"_s)), long(rule.number(u"End Range"_s))});
        stored.insert(id, long(rule.value(u"Quantity"_s).toLongLong()));
    }
    std::vector<DependencyEdge> edges;
    const db::Recordset deps =
        db.openRecordset(u"SELECT [FK Child TTR Id], [FK Parent TTR Id], [Quantity children per parent] "
                         "FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
                         scenario);
    for (db::Recordset dep = deps; !dep.eof(); dep.moveNext()) {
        edges.push_back({long(dep.number(u"FK Child TTR Id"_s)), long(dep.number(u"FK Parent TTR Id"_s)),
                         long(dep.number(u"Quantity children per parent"_s))});
    }
    const std::vector<long> order = fDependencyOrder(ids, edges);
    std::vector<RuleRange> ordered;
    ordered.reserve(order.size());
    for (long id : order) {
        ordered.push_back(ranges.value(id));
    }
    const std::vector<long> quantities = fQuantities(ordered, edges);
    db::Transaction transaction(db);
    for (size_t i = 0; i < order.size(); ++i) {
        if (stored.value(order[i]) != quantities[i]) {
            db.execute(u"UPDATE [TSO Insert Table Rule] SET [Quantity] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                       "AND [Id] = ?"_s,
                       {key(quantities[i]), key(dbsId), key(tsoId), key(order[i])});
        }
    }
    transaction.commit();
}

bool StoreOrderAndQuantities(db::Database &db, long dbsId, long tsoId, const std::vector<long> &wanted)
{
    db::Transaction transaction(db);
    const bool moved = StoreTableRuleOrder(db, dbsId, tsoId, wanted);
    StoreQuantities(db, dbsId, tsoId);
    transaction.commit();
    return moved;
}

void DeleteUnnamedParentRules(db::Database &db, long dbsId, long tsoId)
{
    const QVariantList scenario = {key(dbsId), key(tsoId)};
    db::Transaction transaction(db);
    for (;;) {
        const db::Recordset unnamed = db.openRecordset(
            u"SELECT r.[Id], r.[FK TAB Id] FROM [TSO Insert Table Rule] r WHERE r.[FK DBS Id] = ? AND "
            "r.[FK TSO Id] = ? AND COALESCE(r.[Flag Use Generated Data], 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
            "[resolver TTR dependency] d WHERE d.[FK DBS Id] = r.[FK DBS Id] AND d.[FK TSO Id] = r.[FK TSO Id] "
            "AND d.[FK Parent TTR Id] = r.[Id] AND d.[FK Parent TAB Id] = r.[FK TAB Id])"_s,
            scenario);
        if (unnamed.eof()) {
            break;
        }
        for (db::Recordset rule = unnamed; !rule.eof(); rule.moveNext()) {
            const QVariantList ofRule = scenario + QVariantList{rule.value(u"Id"_s)};
            const QString columnRules = u"[FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK TTR Id] = ?"_s;
            db.execute(u"DELETE FROM [TSO Insert Column Rule] WHERE "_s + columnRules, ofRule);
            ruleRows::deleteValueSourceConnections(db, columnRules, ofRule);
            db.execute(u"DELETE FROM [Value Source] WHERE "_s + columnRules, ofRule);
            db.execute(u"DELETE FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                       "AND [FK Child TTR Id] = ?"_s,
                       ofRule);
            db.execute(u"DELETE FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ? "
                       "AND [FK TAB Id] = ?"_s,
                       ofRule + QVariantList{rule.value(u"FK TAB Id"_s)});
        }
    }
    transaction.commit();
}

void SettleScenarios(db::Database &db, long dbsId, const std::vector<long> &tsoIds)
{
    db::Transaction transaction(db);
    for (long tsoId : tsoIds) {
        DeleteUnnamedParentRules(db, dbsId, tsoId);
        StoreOrderAndQuantities(db, dbsId, tsoId);
    }
    transaction.commit();
}

} // namespace kestrova::ruleOrder
