#include "keys/KeptTimeValues.h"

#include "generation/StoredRunOptions.h"
#include "generation/modColumnValues.h"
#include "generation/modValueChecks.h"
#include "platform/Errors.h"
#include "shell/modConsistencyCheck.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace kestrova::keptTimeValues
{

using modGenerateData::ColumnRule;
using modGenerateData::DataType;
using modGenerateData::isCode;
using modGenerateData::RunState;

namespace
{

constexpr qint64 SecondsPerDay = 86400;

bool generatedDated(const ColumnRule &rule)
{
    return modColumnValues::fMadeFromRuleCounter(rule);
}

bool movesByCalendar(const QString &code)
{
    return isCode(code, u'Y') || isCode(code, u'M') || isCode(code, u'D');
}

qint64 unitSeconds(const QString &code)
{
    if (isCode(code, u'H')) {
        return 3600;
    }
    if (isCode(code, u'N')) {
        return 60;
    }
    return isCode(code, u'S') ? 1 : 0;
}

//! The counters after which the rule's values come round again; none where each counter makes a
//! value of its own. A time takes only the time of day; a date whose code moves it by no calendar
//! unit, like a timestamp's or a time's without a unit, is the same empty value for every row.
std::optional<qint64> periodOf(const ColumnRule &rule)
{
    if (rule.dataType == DataType::Time) {
        const qint64 unit = unitSeconds(rule.dateTimeIncrement);
        return unit == 0 ? 1 : SecondsPerDay / std::gcd(SecondsPerDay, unit);
    }
    if (rule.dataType == DataType::Date && !movesByCalendar(rule.dateTimeIncrement)) {
        return 1;
    }
    if (rule.dataType == DataType::TimeStamp && !movesByCalendar(rule.dateTimeIncrement) &&
        unitSeconds(rule.dateTimeIncrement) == 0) {
        return 1;
    }
    return std::nullopt;
}

//! Makes the rule's values as a run does, from the options it copies at its start. A key is the
//! date or time itself, whatever form the output spells it in.
class ValueMaker
{
public:
    explicit ValueMaker(const ColumnRule &rule) : m_rule(rule)
    {
        modGenerateData::ReadRunOptions(m_run.options);
        m_run.dateTimesBound = true;
    }

    //! The value of counter n; none where the run would stop at it with an overflow.
    std::optional<QString> valueAt(long n)
    {
        m_run.rangeCounter = n;
        QString out;
        try {
            switch (m_rule.dataType) {
            case DataType::Date:
                modValueChecks::appendGeneratedDate(m_run, out, m_rule.dateTimeIncrement);
                break;
            case DataType::Time:
                modValueChecks::appendGeneratedTime(m_run, out, m_rule.dateTimeIncrement);
                break;
            default:
                modValueChecks::appendGeneratedTimestamp(m_run, out, m_rule.dateTimeIncrement);
                break;
            }
        } catch (const GenerationError &error) {
            if (error.number() != ErrorNumber::Overflow) {
                throw;
            }
            return std::nullopt;
        }
        return out;
    }

private:
    const ColumnRule &m_rule;
    RunState m_run;
};

//! The values the rule makes of the counters first..last, of one period at most: all there are.
QSet<QString> madeValues(const ColumnRule &rule, long first, long last, const textCollation::TextCollation &collation)
{
    const qint64 numbers = qint64(last) - first + 1;
    const std::optional<qint64> period = periodOf(rule);
    ValueMaker maker(rule);
    QSet<QString> values;
    const long end = long(first + (period ? std::min(numbers, *period) : numbers) - 1);
    for (long n = first; n <= end; ++n) {
        if (const std::optional<QString> value = maker.valueAt(n)) {
            values.insert(collation.keyOf(*value));
        }
    }
    return values;
}

//! A date, time or timestamp as one text for its value, from the canonical text the run makes or
//! reads: a time with six digits of a fraction, as a timestamp writes it. Texts of one type then
//! sort as their values do.
QString valueText(DataType type, const QString &canonical)
{
    if (type != DataType::Time || canonical.size() < 8) {
        return canonical;
    }
    return canonical.left(8) + u'.' + canonical.mid(9).leftJustified(6, u'0');
}

} // namespace

std::optional<QString> fDatedConstant(DataType type, const QString &constant)
{
    QString text = constant;
    switch (type) {
    case DataType::Date:
        return modConsistencyCheck::fValidDate(text, false) ? std::optional(text) : std::nullopt;
    case DataType::Time:
        return modConsistencyCheck::fValidTime(text, false) ? std::optional(valueText(type, text)) : std::nullopt;
    case DataType::TimeStamp:
        return modConsistencyCheck::fValidTimestamp(text, false) ? std::optional(text) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<qint64> fKeptTimeConstant(const ColumnRule &rule)
{
    if (!modColumnValues::fHasConstantValue(rule) || !fDatedConstant(rule.dataType, rule.constantValue)) {
        return std::nullopt;
    }
    return 1;
}

bool fComesRound(const ColumnRule &rule, long last)
{
    const std::optional<qint64> period = periodOf(rule);
    return rule.dataType == DataType::Time && period && *period > 1 && last >= *period;
}

std::optional<bool> fMakesTimeConstant(const ColumnRule &rule, long first, long last, const QString &constant,
                                       qint64 budget)
{
    const std::optional<QString> wanted = fDatedConstant(rule.dataType, constant);
    if (!generatedDated(rule) || !wanted || last < first) {
        return std::nullopt;
    }
    ValueMaker maker(rule);
    const auto madeAt = [&](long n) -> std::optional<QString> {
        const std::optional<QString> made = maker.valueAt(n);
        return made ? std::optional(valueText(rule.dataType, *made)) : std::nullopt;
    };
    if (const std::optional<qint64> period = periodOf(rule)) {
        // The values of one period are all there are.
        const qint64 made = std::min(*period, qint64(last) - first + 1);
        if (made > budget) {
            return std::nullopt;
        }
        for (long n = first; n < first + made; ++n) {
            if (madeAt(n) == wanted) {
                return true;
            }
        }
        return false;
    }
    // Each counter moves the value on, one way: the counter that would make the constant is found
    // by halves among those whose values fit (the run stops at the first that overflows).
    long fits = last;
    if (const std::optional<long> overflow = fFirstOverflow(rule, first, last)) {
        if (*overflow == first) {
            return false;
        }
        fits = *overflow - 1;
    }
    long below = first;
    long from = fits;
    const std::optional<QString> lowest = madeAt(first);
    if (!lowest) {
        return std::nullopt;
    }
    if (*lowest >= *wanted) {
        return *lowest == *wanted;
    }
    // madeAt(below) < wanted; find the first counter whose value is not below it.
    while (from - below > 1) {
        const long middle = below + (from - below) / 2;
        const std::optional<QString> made = madeAt(middle);
        if (!made) {
            return std::nullopt;
        }
        (*made < *wanted ? below : from) = middle;
    }
    return madeAt(from) == wanted;
}

std::optional<qint64> fKeptTimeValues(const ColumnRule &rule, long first, long last,
                                      const textCollation::TextCollation &collation)
{
    if (!generatedDated(rule) || last < first) {
        return std::nullopt;
    }
    if (!periodOf(rule)) {
        // Each counter moves the date on: no two are one (the run stops at one that overflows).
        return qint64(last) - first + 1;
    }
    // The values of one period are all there are: at most a day's seconds are made.
    return madeValues(rule, first, last, collation).size();
}

std::optional<bool> fShareTimeValues(const ColumnRule &a, long firstA, long lastA, const ColumnRule &b, long firstB,
                                     long lastB, qint64 budget, const textCollation::TextCollation &collation)
{
    if (!generatedDated(a) || !generatedDated(b) || a.dataType != b.dataType || lastA < firstA || lastB < firstB) {
        return std::nullopt;
    }
    if (!periodOf(a) && !periodOf(b) && a.dateTimeIncrement.compare(b.dateTimeIncrement, Qt::CaseInsensitive) == 0) {
        // One date for each counter, the same in both: they meet where the counters do.
        return firstA <= lastB && firstB <= lastA;
    }
    const auto made = [](const ColumnRule &rule, long first, long last) {
        const std::optional<qint64> period = periodOf(rule);
        return period ? std::min(*period, qint64(last) - first + 1) : qint64(last) - first + 1;
    };
    if (made(a, firstA, lastA) + made(b, firstB, lastB) > budget) {
        return std::nullopt;
    }
    const QSet<QString> valuesA = madeValues(a, firstA, lastA, collation);
    return madeValues(b, firstB, lastB, collation).intersects(valuesA);
}

std::optional<long> fFirstOverflow(const ColumnRule &rule, long first, long last)
{
    if (!generatedDated(rule) || rule.dataType == DataType::Time || last < first || periodOf(rule)) {
        return std::nullopt;
    }
    ValueMaker maker(rule);
    if (!maker.valueAt(first)) {
        return first;
    }
    if (maker.valueAt(last)) {
        return std::nullopt;
    }
    // The dates move one way with the counter: those that fit come first.
    long fits = first;
    long overflows = last;
    while (overflows - fits > 1) {
        const long middle = fits + (overflows - fits) / 2;
        (maker.valueAt(middle) ? fits : overflows) = middle;
    }
    return overflows;
}

std::optional<KeyOverflow> fKeyOverflow(const std::vector<keys::KeyPart> &parts, long start, long end, qint64 rows)
{
    // Dates move with the table rule's range counter, whatever range the column has of its own.
    const auto [first, last] = keys::numbersTaken({}, start, end, rows);
    for (const keys::KeyPart &part : parts) {
        if (!part.rule || !part.source.fromRowNumber) {
            continue;
        }
        if (const std::optional<long> at = fFirstOverflow(*part.rule, first, last)) {
            return KeyOverflow{qint64(*at) - first + 1, part.rule.get()};
        }
    }
    return std::nullopt;
}

} // namespace kestrova::keptTimeValues
