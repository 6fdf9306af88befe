#include "keys/KeptListValues.h"

#include "generation/ReadingApart.h"
#include "generation/ScratchDatabase.h"
#include "generation/StoredRunOptions.h"
#include "generation/ValueSourceReading.h"
#include "generation/modColumnValues.h"
#include "generation/modInputConversion.h"
#include "generation/modValueSources.h"
#include "keys/CharacterWeights.h"
#include "keys/KeyAdvice.h"
#include "keys/KeySameness.h"
#include "shell/modKestrova.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kestrova::keptListValues
{

using namespace Qt::StringLiterals;
using modGenerateData::ColumnRule;
using modGenerateData::isCode;
using modGenerateData::RunState;
using modGenerateData::ValueSourceSettings;

namespace
{

bool takesAList(const ColumnRule &rule)
{
    const bool constant = modColumnValues::fHasConstantValue(rule);
    const bool concatenated = isCode(rule.concatValueWithId, u'B') || isCode(rule.concatValueWithId, u'E');
    return !constant && !concatenated && isCode(rule.codeGenerateDataType, u'V');
}

//! Hands `take` the values of the list's rows from its first row to read, the settings' interval
//! apart, `reads` of them, each made by the run's own value production: read, converted, filled
//! and checked; until `take` says no more. False where the run would refuse one.
bool valuesRead(const RunState &run, const ColumnRule &rule, const ValueSourceSettings &settings, long reads,
                const std::function<bool(long, const QString &)> &take)
{
    RunState made;
    modGenerateData::ReadRunOptions(made.options);
    made.tableRuleId = run.tableRuleId;
    made.tableId = run.tableId;
    made.columnRule = &rule;
    const modValueSources::ReadingApart aside(made);
    // The source is read in turn from its first row, one value a row, and never from its first
    // row of the rule, which would read its settings again: holds, loops and random draws are
    // counted by the caller, and no random number of the run is drawn.
    modValueSources::SourceState state;
    state.settings = settings;
    state.settings.readFileOrder = u"S"_s;
    state.settings.fileReadHoldFrequency = 1;
    state.settings.ifEndOfFile = u"L"_s;
    modInputConversion::forgetConversionCode(settings.conversionCodeId);
    const modValueSources::SourceKey key{rule.id,     run.tableRuleId,     rule.colId,
                                         run.tableId, modKestrova::gDBSId, modKestrova::gTSOId};
    modValueSources::sourcesOf(made).sources[key] = std::move(state);
    for (long read = 0; read < reads; ++read) {
        made.stagingRowId = read + 2;
        if (!modColumnValues::fGenerateColumnValue(made) || aside.refused()) {
            return false;
        }
        if (!take(read, made.value)) {
            break;
        }
    }
    return true;
}

} // namespace

std::optional<qint64> fKeptListValues(const RunState &run, const ColumnRule &rule, long first, long last,
                                      keys::ListRepeat *repeat)
{
    if (!takesAList(rule) || last < first || first < 1) {
        return std::nullopt;
    }
    const qint64 numbers = qint64(last) - first + 1;
    modKestrova::RepositoryScope repository;
    const db::Recordset row = repository.db().openRecordset(
        u"select * from [Value Source] where [FK TCR Id] = ? and [FK TTR Id] = ? and [FK COL Id] = ?"
        " and [FK TAB Id] = ? and [FK DBS Id] = ? and [FK TSO Id] = ?"_s,
        {db::idValue(rule.id), db::idValue(run.tableRuleId), db::idValue(rule.colId), db::idValue(run.tableId),
         db::idValue(modKestrova::gDBSId), db::idValue(modKestrova::gTSOId)});
    if (row.eof()) {
        return std::nullopt;
    }
    ValueSourceSettings settings = modValueSources::fReadSourceSettings(row);
    if (settings.type != u"V" || settings.categoryIdNull) {
        return std::nullopt;
    }
    modKestrova::ValuesScope valuesDatabase;
    const scratch::SmallCacheScope readOnce(valuesDatabase.db());
    const long listed =
        long(valuesDatabase.db()
                 .scalar(u"select count(*) from [Value] where [FK CAT Id] = ?"_s, {db::idValue(settings.categoryId)})
                 .toLongLong());
    const long start = settings.startFromRow;
    if (start < 1) {
        return std::nullopt; // the run refuses the source at its first row
    }
    if (start > listed) {
        return numbers; // the run ends the rule at its first row: no key is made
    }
    const long end = std::min(settings.endAtRow, listed);
    const bool random = settings.randomOrder();
    settings.fileReadInterval = random ? 1 : std::max(1L, settings.fileReadInterval);
    const long reads = end >= start ? (end - start) / settings.fileReadInterval + 1 : 1;
    const qint64 hold = settings.holdOn() ? settings.fileReadHoldFrequency : 1;
    // Row r takes the value of read (r - 1) / hold.
    const qint64 firstRead = (first - 1) / hold;
    const qint64 lastRead = (qint64(last) - 1) / hold;
    const qint64 draws = lastRead - firstRead + 1;
    const bool loops = settings.ifEndOfFile == u"L";
    const bool holds = settings.ifEndOfFile == u"H";

    if (repeat != nullptr) {
        repeat->list =
            valuesDatabase.db()
                .scalar(u"select [Name] from [Category] where [Id] = ?"_s, {db::idValue(settings.categoryId)})
                .toString();
        repeat->value.clear();
        repeat->earlier.clear();
        repeat->readInTurn = false;
    }
    // Kept on disk past a few, as the run's guard keeps keys: a list of millions costs no memory.
    scratch::KeptTexts kept;
    const textCollation::TextCollation &collation = run.textCollationOf(rule);
    // Texts the server weighs whole are asked for together, ahead of the count, a batch in one
    // round trip, where the run keeps them all.
    if (collation.asksServer() && reads <= textCollation::WholeTextWeights::Kept / 2) {
        collation.ahead([&] {
            valuesRead(run, rule, settings, reads, [&](long, const QString &value) {
                (void)keyValues::fKeySameness(rule, value, collation);
                return true;
            });
        });
    }
    // A text of marks alone may weigh nothing: its key is empty, and still a key.
    std::optional<QString> repeatedKey;
    const auto keep = [&](const QString &value) {
        const QString sameness = keyValues::fKeySameness(rule, value, collation);
        if (!kept.keep(sameness) && repeat != nullptr && !repeatedKey) {
            repeat->value = value;
            repeatedKey = sameness;
        }
    };
    // The value that came first with the repeated one's key, read again only when one repeats:
    // the user is shown both where the target, not the list, makes them one.
    const auto findEarlier = [&] {
        if (!repeatedKey) {
            return;
        }
        QString earlier;
        valuesRead(run, rule, settings, reads, [&](long, const QString &value) {
            if (keyValues::fKeySameness(rule, value, collation) != *repeatedKey) {
                return true;
            }
            earlier = value;
            return false;
        });
        if (earlier != repeat->value) {
            repeat->earlier = earlier;
            repeat->explained = keys::fWhyOneKey(earlier, repeat->value, collation);
        }
    };
    if (random) {
        // Drawn at random, the rows take no more values than the rows drawn from hold, one for
        // each hold: once that many are found, no more are needed.
        const bool read = valuesRead(run, rule, settings, reads, [&](long, const QString &value) {
            keep(value);
            return kept.size() < draws;
        });
        if (!read) {
            return std::nullopt;
        }
        findEarlier();
        const qint64 drawn = std::min<qint64>(kept.size(), draws);
        return drawn < numbers ? drawn : numbers;
    }
    if (repeat != nullptr) {
        repeat->readInTurn = true;
    }
    // In turn: a loop comes round after the reads, a hold at the end keeps the last value, and a
    // stop makes no row past the last value. The reads the rows reach are all there are to read.
    const qint64 reached = std::min<qint64>(reads, lastRead + 1);
    const bool read = valuesRead(run, rule, settings, long(reached), [&](long index, const QString &value) {
        const bool taken = loops ? (draws >= reads || (index - firstRead % reads + reads) % reads < draws)
                                 : index >= firstRead || (holds && index == reads - 1);
        if (taken) {
            keep(value);
        }
        return true;
    });
    if (!read) {
        return std::nullopt;
    }
    findEarlier();
    const qint64 written =
        loops || holds ? numbers : std::max<qint64>(0, std::min<qint64>(last, reads * hold) - first + 1);
    return qint64(kept.size()) < written ? qint64(kept.size()) : numbers;
}

keys::KeyColumnSource fCountedKeyColumn(const keys::KeyColumnSource &source, qint64 rows)
{
    const bool everyRowApart = source.kept == 0 && !source.uncounted && source.repeat.readInTurn;
    if (source.fromRowNumber || source.parentRule != 0 || (source.kept <= 0 && !everyRowApart)) {
        return source;
    }
    keys::KeyColumnSource counted = source;
    counted.fromRowNumber = true;
    counted.random = false;
    counted.start = 1;
    counted.end = long(std::min<qint64>(std::max<qint64>(rows, 1), std::numeric_limits<qint32>::max()));
    return counted;
}

} // namespace kestrova::keptListValues
