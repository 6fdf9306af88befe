#include "keys/TableKeys.h"

#include "generation/modColumnValues.h"
#include "keys/KeptTimeValues.h"
#include "keys/KeptValues.h"
#include "keys/KeyAdvice.h"

#include <map>
#include <utility>

namespace kestrova::keys
{

using namespace Qt::StringLiterals;

namespace
{

//! Two rules of one table that both make a key: told before the run.
NarrowKey sharedKey(const modGenerateData::RunState &run, const WrittenKey &earlier, const WrittenKey &later)
{
    NarrowKey found;
    found.rule = later.values.rule;
    found.otherRule = earlier.values.rule;
    found.table = later.values.table;
    found.columns = later.values.columns;
    found.identifier = later.identifier;
    found.column = -1; // widening one rule's range cannot part it from the other's
    found.sources = earlier.values.text();
    found.otherSources = later.values.text();
    using Kind = ColumnValues::Kind;
    for (size_t i = 0; i < later.values.values.size(); ++i) {
        const ColumnValues &a = earlier.values.values[i];
        const ColumnValues &b = later.values.values[i];
        // Ranges that do not overlap meet only where the column is too narrow to hold them apart.
        // (A time's ranges apart meet where a day apart, whatever its column holds.)
        if (a.kind == Kind::Numbers && b.kind == Kind::Numbers && (a.last < b.first || b.last < a.first) && b.rule &&
            !modColumnValues::fMadeFromRuleCounter(*b.rule)) {
            found.cutBy << keptValues::fColumnWidthText(*b.rule);
        } else if (a.kind == Kind::Numbers && b.kind == Kind::Numbers && (a.last < b.first || b.last < a.first) &&
                   b.type == modGenerateData::DataType::Time) {
            found.comesRound = true;
        } else if (a.kind != b.kind && (a.kind == Kind::Constant || b.kind == Kind::Constant)) {
            // A time constant that a rule's times reach only once they have come round.
            const ColumnValues &range = a.kind == Kind::Numbers ? a : b;
            found.comesRound = found.comesRound || (range.kind == Kind::Numbers && range.rule &&
                                                    keptTimeValues::fComesRound(*range.rule, range.last));
        }
        // Two texts that only the collation makes one: what made them one, under which collation.
        if (found.explained.isEmpty() && a.kind == Kind::Constant && b.kind == Kind::Constant && b.rule &&
            a.holds == Holds::Text && b.holds == Holds::Text) {
            found.explained = fWhyOneKey(a.constant, b.constant, run.textCollationOf(*b.rule));
        }
        for (const ColumnValues *v : {&a, &b}) {
            if (!v->constant.isEmpty() && !found.constants.contains(v->constant)) {
                found.constants << v->constant;
            }
        }
    }
    return found;
}

} // namespace

void fJudgeTableKeys(const modGenerateData::RunState &run, qint64 budget, const std::vector<WrittenKey> &keys,
                     long onlyRule, std::vector<NarrowKey> &narrow, WatchedKeys *watched)
{
    std::map<std::pair<long, KeyColumns>, std::vector<const WrittenKey *>> tables;
    for (const WrittenKey &key : keys) {
        if (!key.apart) {
            tables[{key.values.tableId, key.whole}].push_back(&key);
        }
    }
    const auto watch = [watched](const WrittenKey &key) {
        if (watched != nullptr) {
            watched->watch(key.values.rule, key.written, key.whole, key.server, key.nulls);
        }
    };
    for (const auto &[table, written] : tables) {
        Meeting verdict = Meeting::Apart;
        for (size_t later = 1; later < written.size() && verdict != Meeting::Meet; ++later) {
            for (size_t earlier = 0; earlier < later; ++earlier) {
                const Meeting met = fKeysMeet(run, written[earlier]->values, written[later]->values, budget);
                if (met == Meeting::Meet) {
                    verdict = met;
                    const long a = written[earlier]->values.rule;
                    const long b = written[later]->values.rule;
                    if (onlyRule == 0 || a == onlyRule || b == onlyRule) {
                        narrow.push_back(sharedKey(run, *written[earlier], *written[later]));
                    }
                    break;
                }
                if (met == Meeting::Unknown) {
                    verdict = met;
                }
            }
        }
        for (const WrittenKey *key : written) {
            // A key not proven apart from the other rules' is watched in all of them, for the run
            // holds one set of keys for the table.
            if (verdict != Meeting::Apart || !key->counted) {
                watch(*key);
            }
        }
    }
}

} // namespace kestrova::keys
