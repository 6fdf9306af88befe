#pragma once

#include "generation/RunState.h"
#include "keys/JudgedTarget.h"
#include "keys/KeptTimeValues.h"
#include "keys/KeyNulls.h"
#include "keys/KeyParts.h"
#include "keys/NarrowKey.h"
#include "keys/RuleIdentifiers.h"
#include "keys/TableKeys.h"
#include "keys/TargetKeyFacts.h"
#include "keys/WatchedKeys.h"
#include "platform/Database.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

//! What the judgement of a scenario's keys reads of its rules, shared by the files that judge
//! them and those that tell the run what its watched keys take their values from.
namespace kestrova::keys
{

//! A table rule flagged for generation, and the rows it makes.
struct TableRule {
    long id = 0;
    long tableId = 0;
    QString table;
    long start = 0;
    long end = 0;
    long quantity = 0;
    qint64 rows = 0;
    long sortOrder = 0; //!< the output pass writes the rules in this order
};

//! A column of a rule, as a key of its table that the rule does not declare takes it.
struct RuleColumn {
    KeyPart part;
    ColumnValues values;
};

//! The keys of a rule: its identifier, its columns unique together, and each column unique alone,
//! each of the columns it writes (none where the key is kept apart whatever it holds); each key's
//! columns, left out or not; and, for a table that other rules write too, every column.
struct RuleKeys {
    //! The table's own keys come first: those the server holds, each apart, or for a definition
    //! that keeps none its identifier as one key. Then the columns unique together and alone,
    //! which the staging pass keeps apart.
    std::vector<std::vector<KeyPart>> keys;
    size_t own = 1;
    //! Each key as the table holds it, its parts' prefixes with them: the one name of the key
    //! that the judgement and the guard share.
    std::vector<KeyColumns> whole;
    //! Of each key whose every part the rule leaves to one value in every row (a default, none
    //! numbered by the server, none null): its columns' names; empty for any other key.
    std::vector<QStringList> fixed;
    std::unordered_map<long, RuleColumn> columns;
    //! How the target holds a null part of each key.
    std::vector<keyNulls::UniqueNulls> nulls;
    //! Of each of the server's keys whose index compares a column by a collation of its own: the
    //! key and, by column id, that collation.
    std::vector<std::pair<KeyColumns, std::map<long, QString>>> ownCollations = {};
    //! Of each key, the columns the rule editor gives nothing but a constant.
    std::vector<QStringList> onlyConstant = {};
    //! Of each key, the columns left out without which the server refuses the rule's rows.
    std::vector<QStringList> refused = {};
};

//! What the count before the run tells of a key of a rule.
struct KeyCount {
    //! Its columns, those that take the same number counted together.
    std::vector<KeyPart> parts;
    std::vector<KeyColumnSource> sources;
    QList<long> columns;
    std::optional<qint64> capacity;
    std::optional<keptTimeValues::KeyOverflow> overflow;
    //! The count is what the run writes: the run need not watch the key.
    bool exact = false;
    //! Its capacity was counted row by row, a part cut by its column standing beside a parent's
    //! rows: the cut, not the range, makes it repeat.
    bool cutBesideParent = false;
};

//! A key of a generated rule, as the keys of its children that take their values from its rows
//! see it.
struct ParentKey {
    QList<long> columns;
    //! Its rows give different values wherever its children come in the run: counted exactly and
    //! fitting, or unique alone or together, which the staging pass keeps apart before anything
    //! is written.
    bool apart = false;
    //! The guard watches it while the rule is written: its rows differ, or the run stops, before
    //! a rule written after it starts.
    bool guarded = false;
};

//! What the key checks of one scenario read once: the scenario, and the options that the value a
//! column makes of a number depends on.
struct Scenario {
    Scenario(db::Database &database, long dbsId, long tsoId, qint64 budget, const JudgedTarget &target);

    db::Database &db;
    QVariantList ids;
    modGenerateData::RunState run;
    //! The values a count of a key's values makes at most: a key that takes longer to count is
    //! counted when the run starts.
    qint64 budget;
    //! Asked for the keys a run watches: a key that takes a parent's rows is judged by the
    //! parent's keys.
    bool judgesParents = false;
    std::vector<TableRule> generated;
    //! What each rule's keys were found to be, read once though a child asks for them again.
    std::unordered_map<long, RuleKeys> judged;
    std::unordered_map<QString, KeyCount> counts;
    std::unordered_map<long, std::vector<ParentKey>> parentKeys;
    //! The rules whose keys are being judged for a child: a rule met again closes a cycle.
    QSet<long> judging;
    //! What the run's target says of its numbering and its defaults; nothing known without one.
    TargetKeyFacts target;
    //! The numbers the server gives a column that rules of a table leave out, by rule and column:
    //! one count for the table from where it stands at the run's start, taken up rule by rule in
    //! the order they are written. A column not named here takes numbers not known.
    std::map<std::pair<long, long>, ServerNumbers> serverNumbers;
    //! How the target's unique keys hold a null part, where a key of its own does not say; none
    //! where no target is known.
    std::optional<keyNulls::UniqueNulls> uniqueNulls;
    //! What a column left out that takes no null and has no default gets from the target.
    LeftOutRequired leftOutRequired = LeftOutRequired::NoValue;
};

//! The scenario's table rules flagged for generation, in the order the run writes them.
std::vector<TableRule> generatedRules(Scenario &s);

//! The rule shares its table with another generated rule that makes rows.
bool sharesItsTable(const Scenario &s, const TableRule &rule);

//! The keys of a rule as its columns make them; `judged`: each key column's kept values counted.
RuleKeys readRuleKeys(Scenario &s, const TableRule &rule, bool judged);

//! The different values the column keeps of the numbers first..last, where its value check makes
//! some of them one; 0 where it keeps them all.
qint64 keptOf(Scenario &s, const KeyPart &part, long first, long last, bool *uncounted = nullptr,
              ListRepeat *repeat = nullptr);

//! The column rule as a run reads it, for a column whose values follow from the number alone.
std::shared_ptr<const modGenerateData::ColumnRule> runRule(Scenario &s, const TableRule &rule, long column);

//! Tells each key the run watches what its written columns take their values from, for the
//! guard's advice should one repeat. Read once, before the run.
void describeWatchedKeys(Scenario &s, const std::vector<std::pair<const TableRule *, RuleKeys>> &read,
                         WatchedKeys &watched);

//! Of a sequence that cycles, how many numbers it gives from `first` before it gives one again;
//! none for one that does not cycle, or gives more than any run makes.
std::optional<qint64> fRowsBeforeRepeat(const ServerNumbers &numbers);

//! Tells before the run of a key of a rule whose one changing part the server numbers from a
//! sequence that cycles, where the rule makes more rows than the sequence gives numbers before it
//! starts again.
void addCyclingNumbers(const Scenario &s, const std::vector<std::pair<const TableRule *, RuleKeys>> &read,
                       long onlyRule, std::vector<NarrowKey> &narrow);

//! The lowest and highest of the numbers the server gives the `rows` rows of a rule from
//! `numbers`, and the step between two of them.
std::tuple<long, long, long> takenRange(const ServerNumbers &numbers, qint64 rows);

//! Where the numbers the server gives each column that rules of a table leave out start, rule by
//! rule in the order they are written, from where the target's numbering stands at the run's
//! start: into `s.serverNumbers`. Where it is not known, nothing.
void numberLeftOutColumns(Scenario &s, const std::vector<std::pair<const TableRule *, RuleKeys>> &read);

//! Tells before the run of a key whose column one rule leaves to a default that the target
//! computes (a function, an expression) and another rule writes: the server's value may be one
//! the other rule writes, and nothing before the run can say which.
void addDefaultsThatMayMeet(Scenario &s, const std::vector<std::pair<const TableRule *, RuleKeys>> &read,
                            const std::vector<WrittenKey> &written, long onlyRule, std::vector<NarrowKey> &narrow);

//! The catalogue's constant default of a column of the type as the constant the rule editor
//! would give it (TRUE or FALSE, YYYY-MM-DD, HH:MI:SS, YYYY-MM-DD HH:MI:SS.nnnnnn without a zone's
//! offset, a number, a text or a value of the server's own type as written): the one form in
//! which the check before the run and the run's guard compare it with the values written. None
//! for a default of no such form.
std::optional<QString> fDefaultConstant(modGenerateData::DataType type, const QString &value);

//! The values a column the rule leaves to a constant default takes: that constant in every row,
//! named by the rule; none for a column written, numbered by the server or null, or whose default
//! is not known or not constant.
std::optional<ColumnValues> fDefaultValues(const Scenario &s, const TableRule &rule, const RuleColumn &column);

//! Tells each watched key the constant default that a part the rule leaves out takes, so that
//! the run compares it with the values other rules write into the column.
void describeDefaults(Scenario &s, const std::vector<std::pair<const TableRule *, RuleKeys>> &read,
                      WatchedKeys &watched);

//! Watches, in every rule that writes it, each key whose index compares a written column by a
//! collation of its own, by that collation, and each that holds only a written column's leading
//! characters, by those.
void watchOwnCollations(const std::vector<std::pair<const TableRule *, RuleKeys>> &read,
                        const std::vector<WrittenKey> &written, WatchedKeys &watched);

} // namespace kestrova::keys
