#pragma once

#include "platform/Database.h"

#include <vector>

//! The order of a scenario's table rules: a run writes the rules in [Sort Order], so a parent
//! table's rows must be written before the rows that refer to them. Every place that stores the
//! order goes through StoreTableRuleOrder.
namespace kestrova::ruleOrder
{

//! A dependency between two table rules, as quantities and ordering see it.
struct DependencyEdge {
    long childRule = 0;
    long parentRule = 0;
    long perParent = 0;
};

//! That rule `child` needs rule `parent` ahead of it.
struct Need {
    long child = 0;
    long parent = 0;
};

//! The rules in the given order, where a rule that another needs and that would come after it
//! moves to just before it, its own needs before it in turn. A rule's need of itself counts for
//! nothing. Rules that need each other round a cycle cannot all come first: they stay together, in
//! their given order, where the first of them is placed, and what they need comes before them all.
//! `cycles`, when given, receives the rules of each such cycle in the given order. Needs of rules
//! that are not listed are left out.
std::vector<long> fParentsFirst(const std::vector<long> &rules, const std::vector<Need> &needs,
                                std::vector<std::vector<long>> *cycles = nullptr);

//! The rules in an order in which every parent comes before its children, as fParentsFirst
//! orders them over the dependencies; `cycle`, when given, receives the rules of the first cycle.
std::vector<long> fDependencyOrder(const std::vector<long> &rules, const std::vector<DependencyEdge> &edges,
                                   std::vector<long> *cycle = nullptr);

//! A table rule as the order of a save sees it.
struct OrderedRule {
    long id = 0;
    long table = 0;
    bool generated = false; //!< its rows are written; a parent-only rule's are not
};

//! A foreign-key column of a rule that holds a constant: the rows the rule writes refer to rows
//! that the generated rules of the parent table write.
struct ConstantKey {
    long rule = 0;
    long parentTable = 0;
};

//! The rules in the user's order, where only a parent that a rule needs and that would come after
//! it moves: to just before the first rule that needs it, its own parents before it. A rule needs
//! the parent rules of its dependencies and, when it is generated, the generated rules of another
//! table whose rows it refers to: that of a parent-only parent rule, or that of a foreign key that
//! holds a constant. Rules that need each other round a cycle keep the user's order among
//! themselves (fParentsFirst).
std::vector<long> fSaveOrder(const std::vector<OrderedRule> &rules, const std::vector<DependencyEdge> &edges,
                             const std::vector<ConstantKey> &constants);

//! Stores the order of the table rules of scenario `tsoId` of definition `dbsId` in [Sort Order]:
//! the user's order (`wanted`, rule Ids; empty: the order stored), put right by fSaveOrder so that
//! a run fills a table before the tables that refer to it; only the rules of a cycle keep the
//! user's order among themselves. The scenario's sort numbers are reused when they rise; else
//! the rules are numbered from 1. True when a number changed.
bool StoreTableRuleOrder(db::Database &db, long dbsId, long tsoId, const std::vector<long> &wanted = {});

//! A rule's range as the quantities use it.
struct RuleRange {
    long id = 0;
    long start = 0;
    long end = 0;
};

//! The quantity of every rule in `order` (parents first, as fDependencyOrder gives them): the
//! largest "children per parent x parent quantity" of its dependencies and at least 1, or its range
//! quantity without one. A dependency on the rule itself, or on a rule that comes later round a
//! cycle, is not counted.
std::vector<long> fQuantities(const std::vector<RuleRange> &order, const std::vector<DependencyEdge> &edges);

//! Stores the quantity of every table rule of the scenario as fQuantities counts it over the
//! stored order, so that a change of one rule reaches the rules generated from it.
void StoreQuantities(db::Database &db, long dbsId, long tsoId);

//! What every change of a scenario's rules or dependencies ends with: the order stored parents
//! first (StoreTableRuleOrder, with the user's `wanted` order), then every quantity counted again
//! over it, since round a cycle the order decides which dependency counts. True when the order
//! changed.
bool StoreOrderAndQuantities(db::Database &db, long dbsId, long tsoId, const std::vector<long> &wanted = {});

//! Deletes the parent-only rules (not flagged for generation) that no dependency names any more,
//! with their column rules, value sources and the dependencies they are the child of, until none
//! is left: a parent-only rule exists for its dependency alone.
void DeleteUnnamedParentRules(db::Database &db, long dbsId, long tsoId);

//! After rules or dependencies were deleted from under scenarios `tsoIds` of definition `dbsId` (a
//! table or column deleted from the schema): in each, the parent-only rules left unnamed go, and
//! the order and quantities are stored again.
void SettleScenarios(db::Database &db, long dbsId, const std::vector<long> &tsoIds);

} // namespace kestrova::ruleOrder
