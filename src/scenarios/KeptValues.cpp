#include "scenarios/KeptValues.h"

#include "generation/modColumnValues.h"
#include "scenarios/KeptListValues.h"
#include "scenarios/KeptTimeValues.h"
#include "scenarios/KeySameness.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace kestrova::keptValues
{

using namespace Qt::StringLiterals;
using modGenerateData::ColumnRule;
using modGenerateData::isCode;
using modGenerateData::RunState;

namespace
{

//! Numbers made and checked one by one at most: a key of more rows than this is judged by a
//! bound, so that neither Apply nor the start of a run waits on it.
constexpr qint64 Counted = qint64(1) << 17;
//! Beyond this many values no rule can make as many rows.
constexpr qint64 Plenty = qint64(std::numeric_limits<qint32>::max()) + 1;

bool holdsNumbers(const ColumnRule &rule)
{
    return modGenerateData::kindOf(rule.dataType) == modGenerateData::ValueKind::Number;
}

bool isFilled(const ColumnRule &rule)
{
    return isCode(rule.fillTheColumn, u'B') || isCode(rule.fillTheColumn, u'E');
}

//! The value check leaves the value of n as it was made.
bool keptAsMade(const RunState &run, const ColumnRule &rule, long n)
{
    const std::optional<QString> made = modColumnValues::fValueOfNumber(run, rule, n, false);
    const std::optional<QString> kept = modColumnValues::fValueOfNumber(run, rule, n, true);
    return made && kept && *made == *kept;
}

std::optional<qint64> counted(const RunState &run, const ColumnRule &rule, long first, long last)
{
    QSet<QString> values;
    for (qint64 n = first; n <= last; ++n) {
        const std::optional<QString> kept = modColumnValues::fValueOfNumber(run, rule, long(n), true);
        if (!kept) {
            return std::nullopt;
        }
        values.insert(keyValues::fKeySameness(rule, *kept));
    }
    return values.size();
}

//! The numbers from `nearest` (the one nearest zero) to `farthest`, all of one sign, whose values
//! the check leaves as made: a number's text grows with its distance from zero, and the longest
//! are the ones cut or bounded, so they are the numbers up to the last one kept as made.
qint64 keptAsMadeFrom(const RunState &run, const ColumnRule &rule, long nearest, long farthest)
{
    const auto distance = [nearest](long n) { return n > nearest ? qint64(n) - nearest : qint64(nearest) - n; };
    if (!keptAsMade(run, rule, nearest)) {
        return 0;
    }
    if (keptAsMade(run, rule, farthest)) {
        return distance(farthest) + 1;
    }
    long good = nearest;
    long bad = farthest;
    while (distance(bad) - distance(good) > 1) {
        const long middle = long(good + (qint64(bad) - good) / 2);
        (keptAsMade(run, rule, middle) ? good : bad) = middle;
    }
    return distance(good) + 1;
}

//! The values a column of its width can hold at most: a number's digits with a sign, its bounds,
//! the oversize number and zero; a text's characters from those its values are made of.
qint64 widthBound(const RunState &run, const ColumnRule &rule)
{
    if (holdsNumbers(rule)) {
        const int digits = rule.numericPrecision - std::max(0, rule.numericScale);
        if (rule.numericPrecision <= 0) {
            return 4;
        }
        qint64 bound = 4;
        qint64 power = 1;
        for (int d = 0; d < digits; ++d) {
            power *= 10;
            if (power >= Plenty) {
                return Plenty;
            }
        }
        return bound + 2 * power;
    }
    QSet<QChar> characters;
    for (const QString &text :
         {u"0123456789-"_s, rule.name, rule.constantValue, run.options.fillCharacter, run.options.tooLargeString}) {
        for (const QChar c : text) {
            characters.insert(c);
        }
    }
    qint64 bound = 1;
    for (long i = 0; i < rule.characterMaximumLength; ++i) {
        bound *= characters.size();
        if (bound >= Plenty) {
            return Plenty;
        }
    }
    return bound + 1;
}

} // namespace

void ReadValueOptions(db::Database &db, modGenerateData::RunOptions &options)
{
    const db::Recordset stored = db.openRecordset(
        u"SELECT [Value Too Large String], [Value Too Large Number], [Fill Character], [Fill Digit] FROM [Options]"_s);
    if (stored.eof()) {
        return;
    }
    options.tooLargeString = stored.text(u"Value Too Large String"_s);
    options.tooLargeNumber = long(stored.number(u"Value Too Large Number"_s));
    options.fillCharacter = stored.text(u"Fill Character"_s).left(1);
    options.fillDigit = stored.text(u"Fill Digit"_s).left(1);
}

std::optional<qint64> fKeptValues(const RunState &run, const ColumnRule &rule, long first, long last)
{
    if (const std::optional<qint64> times = keptTimeValues::fKeptTimeValues(rule, first, last)) {
        return times;
    }
    if (const std::optional<qint64> listed = keptListValues::fKeptListValues(run, rule, first, last)) {
        return listed;
    }
    if (last < first || !modColumnValues::fValueOfNumber(run, rule, first, true)) {
        return std::nullopt;
    }
    const qint64 numbers = qint64(last) - first + 1;
    // A fill can make two numbers one before any check (1 and 10 both 100), so a filled column's
    // values are counted.
    if (!isFilled(rule) && keptAsMade(run, rule, first) && keptAsMade(run, rule, last)) {
        return numbers;
    }
    if (numbers <= Counted) {
        return counted(run, rule, first, last);
    }
    qint64 asMade = 0;
    if (last >= 0) {
        asMade += keptAsMadeFrom(run, rule, std::max(first, 0L), last);
    }
    if (first < 0) {
        asMade += keptAsMadeFrom(run, rule, std::min(last, -1L), first);
    }
    return std::min(numbers, asMade + std::min(numbers - asMade, widthBound(run, rule)));
}

QString fColumnWidthText(const ColumnRule &rule)
{
    QString width = rule.dataTypeName;
    if (rule.dataType == modGenerateData::DataType::Character) {
        width += u' ' + QString::number(rule.characterMaximumLength);
    } else if (rule.numericPrecision > 0) {
        width += u", "_s + QString::number(rule.numericPrecision) + u" digits"_s;
    }
    return rule.name + u" ("_s + width + u')';
}

} // namespace kestrova::keptValues
