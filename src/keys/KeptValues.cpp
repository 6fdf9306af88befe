#include "keys/KeptValues.h"

#include "generation/modColumnValues.h"
#include "keys/KeptListValues.h"
#include "keys/KeptTimeValues.h"
#include "keys/KeySameness.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <queue>

namespace kestrova::keptValues
{

using namespace Qt::StringLiterals;
using modColumnValues::NumberValue;
using modGenerateData::ColumnRule;
using modGenerateData::isCode;
using modGenerateData::RunState;

namespace
{

//! Numbers this few are made and counted one by one.
constexpr qint64 Enumerated = 4096;
//! Numbers this few are still made and kept one by one where the values of a range do not keep
//! to the order counting them in turn relies on.
constexpr qint64 Kept = qint64(1) << 18;
//! Ranges a key's numbers are cut into at most; past it the count is not told.
constexpr size_t MostRanges = 1 << 20;
//! A count tells how far it is after this many values: some ten times a second.
constexpr qint64 ReportedEvery = qint64(1) << 18;

bool holdsNumbers(const ColumnRule &rule)
{
    return modGenerateData::kindOf(rule.dataType) == modGenerateData::ValueKind::Number;
}

//! A number's value as a band and eight bytes that sort as the numbers do, whether it was
//! written whole or not (7 and 7.0 are one key): a number a double holds exactly goes as that
//! double, a larger whole number as itself, beyond which only doubles are left. The bands lie
//! above the first character of any text's key.
void appendNumber(QString &key, const keyValues::Sameness &same)
{
    constexpr qint64 Exact = qint64(1) << 53;
    const auto ordered = [](double value) {
        const quint64 bits = std::bit_cast<quint64>(value);
        return (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
    };
    ushort band = 0xFFF2;
    quint64 bits = 0;
    if (same.kind == keyValues::Sameness::Kind::Whole) {
        if (same.whole < -Exact || same.whole > Exact) {
            band = same.whole < 0 ? 0xFFF1 : 0xFFF3;
            bits = quint64(same.whole) ^ (quint64(1) << 63);
        } else {
            bits = ordered(double(same.whole));
        }
    } else {
        if (std::isnan(same.real)) {
            band = 0xFFF5;
        } else if (same.real < -double(Exact)) {
            band = 0xFFF0;
        } else if (same.real > double(Exact)) {
            band = 0xFFF4;
        }
        bits = ordered(same.real);
    }
    key += QChar(band);
    for (int shift = 48; shift >= 0; shift -= 16) {
        key += QChar(ushort(bits >> shift));
    }
}

//! The keys of one key's columns for a number, each value as the target compares it (a number
//! by its value, a text as its collation does), joined so that two keys compare as their
//! values do column by column: a text by its length first, then its characters.
class KeyMaker
{
public:
    explicit KeyMaker(const RunState &run) : m_run(run) {}

    bool key(const std::vector<const ColumnRule *> &columns, long n, QString &key)
    {
        key.truncate(0);
        for (const ColumnRule *rule : columns) {
            const NumberValue made = modColumnValues::fMakeValueOfNumber(m_run, *rule, n, m_value);
            if (made == NumberValue::Refused) {
                return false;
            }
            if (made == NumberValue::WholeNumber && holdsNumbers(*rule)) {
                appendNumber(key, {keyValues::Sameness::Kind::Whole, qint64(n), 0, {}});
                continue;
            }
            const keyValues::Sameness same = keyValues::fSamenessOf(*rule, m_value, m_run.textCollationOf(*rule));
            switch (same.kind) {
            case keyValues::Sameness::Kind::Whole:
            case keyValues::Sameness::Kind::Real:
                appendNumber(key, same);
                break;
            case keyValues::Sameness::Kind::Text:
                key += QChar(ushort(quint64(same.text.size()) >> 16));
                key += QChar(ushort(same.text.size()));
                key += same.text;
                break;
            }
        }
        return true;
    }

    //! The value the check leaves is the value as made.
    bool keptAsMade(const ColumnRule &rule, long n)
    {
        const std::optional<QString> made = modColumnValues::fValueOfNumber(m_run, rule, n, false);
        const std::optional<QString> kept = modColumnValues::fValueOfNumber(m_run, rule, n, true);
        return made && kept && *made == *kept;
    }

    std::optional<QString> made(const ColumnRule &rule, long n)
    {
        return modColumnValues::fValueOfNumber(m_run, rule, n, false);
    }

private:
    const RunState &m_run;
    QString m_value;
};

//! Numbers of one sign and one count of digits, m from `low` to `high` (of the number's size),
//! taken in the order in which their keys never fall: upwards or downwards. A range whose values
//! are each kept as made takes each its own key.
struct Range {
    size_t source = 0;
    long sign = 1;
    qint64 low = 0;
    qint64 high = 0;
    bool upwards = true;
    bool apart = false;
    QString lowest;
    QString highest;

    qint64 size() const { return high - low + 1; }
    long number(qint64 t) const { return long(sign * (upwards ? low + t : high - t)); }
};

class Counter
{
public:
    Counter(const RunState &run, const std::vector<NumberedColumns> &sources, qint64 budget)
        : m_maker(run), m_made(run.keyValuesMade), m_sources(sources), m_budget(budget)
    {
    }

    std::optional<qint64> count()
    {
        qint64 numbers = 0;
        for (const NumberedColumns &source : m_sources) {
            if (source.last < source.first || source.columns.empty()) {
                return std::nullopt;
            }
            numbers += qint64(source.last) - source.first + 1;
        }
        if (numbers <= Enumerated) {
            return everyValue();
        }
        for (size_t s = 0; s < m_sources.size(); ++s) {
            if (!cutIntoRanges(s)) {
                return std::nullopt;
            }
        }
        std::optional<qint64> counted = inTurn();
        if (!counted && numbers <= Kept && m_budget > 0) {
            counted = everyValue();
        }
        return counted;
    }

private:
    bool key(size_t source, long n, QString &key)
    {
        if (++m_unreported == ReportedEvery && m_made) {
            m_made(m_unreported);
            m_unreported = 0;
        }
        return --m_budget >= 0 && m_maker.key(m_sources[source].columns, n, key);
    }

    std::optional<qint64> everyValue()
    {
        QSet<QString> keys;
        QString k;
        for (size_t s = 0; s < m_sources.size(); ++s) {
            for (qint64 n = m_sources[s].first; n <= m_sources[s].last; ++n) {
                if (!key(s, long(n), k)) {
                    return std::nullopt;
                }
                keys.insert(k);
            }
        }
        return keys.size();
    }

    //! The numbers of the source by sign and count of digits: the values of numbers of one count
    //! of digits are made alike, and the value check cuts or bounds all of them alike.
    bool cutIntoRanges(size_t s)
    {
        const NumberedColumns &source = m_sources[s];
        for (const long sign : {-1L, 1L}) {
            // The sizes m of the numbers of this sign, from..to.
            const qint64 from =
                sign > 0 ? std::max<qint64>(source.first, 0) : std::max<qint64>(-qint64(source.last), 1);
            const qint64 to = sign > 0 ? qint64(source.last) : -qint64(source.first);
            qint64 digitsStart = 0;
            for (qint64 power = 1; digitsStart <= to; power *= 10) {
                const qint64 digitsEnd = power * 10 - 1;
                const qint64 low = std::max(from, digitsStart);
                const qint64 high = std::min(to, digitsEnd);
                if (low <= high && !addDigitsRange(s, sign, low, high)) {
                    return false;
                }
                digitsStart = digitsEnd + 1;
            }
        }
        return m_ranges.size() <= MostRanges;
    }

    //! The numbers low..high (sizes) of one count of digits. A column whose check keeps only the
    //! end of a value repeats its values with the number's last digits: one round of them holds
    //! every value, and each round rises.
    bool addDigitsRange(size_t s, long sign, qint64 low, qint64 high)
    {
        const NumberedColumns &source = m_sources[s];
        bool apart = false;
        qint64 round = 1;
        bool repeats = true;
        std::vector<qint64> splits;
        for (const ColumnRule *rule : source.columns) {
            const long a = long(sign * low);
            const long b = long(sign * high);
            const std::optional<QString> madeA = m_maker.made(*rule, a);
            const std::optional<QString> madeB = m_maker.made(*rule, b);
            if (!madeA || !madeB) {
                return false;
            }
            if (m_maker.keptAsMade(*rule, a) && m_maker.keptAsMade(*rule, b) && (low == high || *madeA != *madeB)) {
                apart = true;
                repeats = false;
                continue;
            }
            if (!isCode(rule->generatedValueTooLarge, u'E')) {
                // Cut to its start, bounded or made oversize: its values never fall, and where the
                // first and last are one, so are all between.
                QString x;
                QString y;
                const std::vector<const ColumnRule *> one{rule};
                if (!m_maker.key(one, a, x) || !m_maker.key(one, b, y)) {
                    return false;
                }
                repeats = repeats && x == y;
                continue;
            }
            std::optional<qint64> period;
            QString x;
            QString y;
            for (qint64 q = 1; q <= high - low && !period; q *= 10) {
                const std::vector<const ColumnRule *> one{rule};
                if (m_maker.key(one, a, x) && m_maker.key(one, long(sign * (low + q)), y) && x == y &&
                    m_maker.key(one, long(sign * (high - q)), x) && m_maker.key(one, b, y) && x == y) {
                    period = q;
                }
            }
            qint64 step = 1;
            if (period) {
                round = std::max(round, *period);
                step = *period;
                if (step == 1) {
                    continue; // one value whatever the number
                }
            } else {
                repeats = false;
                // Fewer numbers than a round: they rise but where the last digits start again,
                // which is where a power of ten divides the number.
                while (step <= high / 10 && (high / (step * 10)) * (step * 10) > low) {
                    step *= 10;
                }
            }
            splits.push_back(step);
        }
        if (repeats && !apart && high - low + 1 > round) {
            high = low + round - 1;
        }
        std::vector<qint64> starts{low};
        for (const qint64 step : splits) {
            for (qint64 at = (low / step + 1) * step; at <= high; at += step) {
                starts.push_back(at);
                if (starts.size() > MostRanges) {
                    return false;
                }
            }
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        for (size_t i = 0; i < starts.size(); ++i) {
            Range range{s, sign, starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : high, true, apart, {}, {}};
            if (!key(s, range.number(0), range.lowest) || !key(s, range.number(range.size() - 1), range.highest)) {
                return false;
            }
            if (range.highest < range.lowest) {
                range.upwards = false;
                std::swap(range.lowest, range.highest);
            }
            m_ranges.push_back(std::move(range));
            if (m_ranges.size() > MostRanges) {
                return false;
            }
        }
        return true;
    }

    //! The first t of the range from which its key is at least `bound` (`above`: above it).
    std::optional<qint64> firstFrom(const Range &range, const QString &bound, bool above)
    {
        qint64 good = range.size();
        qint64 bad = -1;
        QString k;
        while (good - bad > 1) {
            const qint64 middle = bad + (good - bad) / 2;
            if (!key(range.source, range.number(middle), k)) {
                return std::nullopt;
            }
            (above ? k > bound : k >= bound) ? good = middle : bad = middle;
        }
        return good;
    }

    //! One range's numbers t..end in turn, its keys never falling; equal keys in a row are passed
    //! over by doubling the step.
    struct Stream {
        size_t range = 0;
        qint64 t = 0;
        qint64 end = 0;
        QString key;
        //! The numbers in a row that the key before took.
        qint64 repeats = 1;
    };

    //! Moves the stream past its key; false when the stream is done or its keys fell.
    bool advance(Stream &stream, bool &fell)
    {
        const Range &range = m_ranges[stream.range];
        QString next;
        if (stream.t + 1 > stream.end) {
            return false;
        }
        if (!key(range.source, range.number(stream.t + 1), next)) {
            fell = true;
            return false;
        }
        if (next == stream.key && !range.apart) {
            // The last t whose key is the same: a cut value repeats as often as the one before
            // it; else doubling, then halving.
            qint64 same = stream.t + 1;
            qint64 step = 1;
            qint64 differs = -1;
            const qint64 guess = stream.t + stream.repeats;
            if (stream.repeats > 1 && guess <= stream.end) {
                if (!key(range.source, range.number(guess), next)) {
                    fell = true;
                    return false;
                }
                if (next != stream.key) {
                    differs = guess;
                    if (!key(range.source, range.number(guess - 1), next)) {
                        fell = true;
                        return false;
                    }
                    same = next == stream.key ? guess - 1 : same;
                } else {
                    same = guess;
                }
            }
            while (differs < 0) {
                const qint64 probe = std::min(stream.end, same + step);
                if (probe == same) {
                    return false;
                }
                if (!key(range.source, range.number(probe), next)) {
                    fell = true;
                    return false;
                }
                if (next == stream.key) {
                    same = probe;
                    step *= 2;
                } else {
                    differs = probe;
                }
            }
            while (differs - same > 1) {
                const qint64 middle = same + (differs - same) / 2;
                if (!key(range.source, range.number(middle), next)) {
                    fell = true;
                    return false;
                }
                (next == stream.key ? same : differs) = middle;
            }
            if (!key(range.source, range.number(differs), next)) {
                fell = true;
                return false;
            }
            stream.repeats = differs - stream.t;
            stream.t = differs;
        } else {
            stream.t += 1;
        }
        if (next < stream.key) {
            fell = true;
            return false;
        }
        stream.key = std::move(next);
        return true;
    }

    //! Ranges whose keys lie apart from every other range's count alone; those that overlap are
    //! taken together in turn, each in the order of its keys, so that equal keys meet.
    std::optional<qint64> inTurn()
    {
        std::vector<size_t> order(m_ranges.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(),
                  [this](size_t a, size_t b) { return m_ranges[a].lowest < m_ranges[b].lowest; });
        qint64 total = 0;
        for (size_t i = 0; i < order.size();) {
            size_t j = i + 1;
            QString highest = m_ranges[order[i]].highest;
            while (j < order.size() && m_ranges[order[j]].lowest <= highest) {
                highest = std::max(highest, m_ranges[order[j]].highest);
                ++j;
            }
            const std::optional<qint64> together =
                countTogether(std::vector<size_t>(order.begin() + qsizetype(i), order.begin() + qsizetype(j)));
            if (!together) {
                return std::nullopt;
            }
            total += *together;
            i = j;
        }
        return total;
    }

    std::optional<qint64> countTogether(const std::vector<size_t> &group)
    {
        if (group.size() == 1 && m_ranges[group.front()].apart) {
            return m_ranges[group.front()].size();
        }
        qint64 total = 0;
        std::vector<Stream> streams;
        for (const size_t r : group) {
            const Range &range = m_ranges[r];
            Stream stream{r, 0, range.size() - 1, range.lowest, 1};
            if (range.apart && group.size() > 1) {
                // Only the keys within the other ranges' bounds can meet theirs.
                QString lowest;
                QString highest;
                for (const size_t other : group) {
                    if (other != r) {
                        const Range &o = m_ranges[other];
                        lowest = lowest.isNull() || o.lowest < lowest ? o.lowest : lowest;
                        highest = highest.isNull() || o.highest > highest ? o.highest : highest;
                    }
                }
                const std::optional<qint64> from = firstFrom(range, lowest, false);
                const std::optional<qint64> past = firstFrom(range, highest, true);
                if (!from || !past) {
                    return std::nullopt;
                }
                total += range.size() - (*past - *from);
                if (*from >= *past) {
                    continue;
                }
                stream.t = *from;
                stream.end = *past - 1;
                if (!key(range.source, range.number(stream.t), stream.key)) {
                    return std::nullopt;
                }
            }
            streams.push_back(std::move(stream));
        }
        const auto later = [](const Stream &a, const Stream &b) { return a.key > b.key; };
        std::priority_queue<Stream, std::vector<Stream>, decltype(later)> next(later, std::move(streams));
        QString last;
        bool any = false;
        bool fell = false;
        while (!next.empty()) {
            Stream stream = next.top();
            next.pop();
            if (!any || stream.key != last) {
                ++total;
                last = stream.key;
                any = true;
            }
            if (advance(stream, fell)) {
                next.push(std::move(stream));
            } else if (fell) {
                return std::nullopt;
            }
        }
        return total;
    }

    KeyMaker m_maker;
    const std::function<void(qint64)> &m_made;
    //! Values made since the count last told how far it is.
    qint64 m_unreported = 0;
    const std::vector<NumberedColumns> &m_sources;
    std::vector<Range> m_ranges;
    //! Values still to be made before the count gives up.
    qint64 m_budget;
};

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

std::optional<qint64> fKeptKeys(const RunState &run, const std::vector<NumberedColumns> &sources, qint64 budget)
{
    for (const NumberedColumns &source : sources) {
        for (const ColumnRule *rule : source.columns) {
            if (rule == nullptr || !modColumnValues::fValueFollowsFromNumber(*rule)) {
                return std::nullopt;
            }
        }
    }
    return Counter(run, sources, budget).count();
}

std::optional<qint64> fKeptValues(const RunState &run, const ColumnRule &rule, long first, long last,
                                  keys::ListRepeat *repeat)
{
    if (const std::optional<qint64> constant = keptTimeValues::fKeptTimeConstant(rule); constant && last >= first) {
        return constant;
    }
    if (const std::optional<qint64> times =
            keptTimeValues::fKeptTimeValues(rule, first, last, run.textCollationOf(rule))) {
        return times;
    }
    if (const std::optional<qint64> listed = keptListValues::fKeptListValues(run, rule, first, last, repeat)) {
        return listed;
    }
    return fKeptKeys(run, {{{&rule}, first, last}});
}

std::optional<qint64> fRowsBeforeCutKeyRepeats(const RunState &run, const std::vector<keys::KeyPart> &parts, long start,
                                               long end, qint64 rows, qint64 budget)
{
    // Rows past this many are not made here: the count at Apply stays quick.
    constexpr qint64 MostRows = qint64(1) << 20;
    bool parent = false;
    bool cut = false;
    for (const keys::KeyPart &part : parts) {
        if (part.source.parentRule != 0) {
            parent = true;
            continue;
        }
        if (!part.source.fromRowNumber || part.source.random || !part.rule ||
            !modColumnValues::fValueFollowsFromNumber(*part.rule)) {
            return std::nullopt;
        }
        cut = cut || part.source.kept > 0;
    }
    if (!parent || !cut || rows > MostRows || rows * qint64(parts.size()) > budget) {
        return std::nullopt;
    }
    const qint64 table = std::max<qint64>(1, qint64(std::max(start, end)) - start + 1);
    KeyMaker maker(run);
    QSet<QString> keys;
    QString key;
    QString part;
    for (qint64 row = 0; row < rows; ++row) {
        key.truncate(0);
        for (const keys::KeyPart &p : parts) {
            if (p.source.parentRule != 0) {
                // Row r takes parent row ((r - 1) / increment) mod parentRows + 1.
                const qint64 named =
                    row / std::max<qint64>(1, p.source.increment) % std::max<qint64>(1, p.source.parentRows);
                key += QChar(ushort(named >> 16)) + QChar(ushort(named));
                continue;
            }
            const bool own = p.source.start > 0;
            const qint64 span = own ? qint64(std::max(p.source.start, p.source.end)) - p.source.start + 1 : table;
            const long n = long((own ? p.source.start : start) + row % span);
            if (!maker.key({p.rule.get()}, n, part)) {
                return std::nullopt;
            }
            key += part;
        }
        if (keys.contains(key)) {
            return row;
        }
        keys.insert(key);
    }
    return rows;
}

QString fColumnWidthText(const ColumnRule &rule)
{
    if (const qint32 leading = rule.keyCollation ? rule.keyCollation->leadingLength() : 0; leading > 0) {
        // The key holds fewer of its characters than the column does.
        return rule.name + u" (its key holds only the first "_s + QString::number(leading) +
               (rule.keyCollation->leadsByBytes() ? u" bytes)"_s : u" characters)"_s);
    }
    QString width = rule.dataTypeName;
    if (rule.dataType == modGenerateData::DataType::Character) {
        width += u' ' + QString::number(rule.characterMaximumLength);
    } else if (rule.numericPrecision > 0 && rule.dataType != modGenerateData::DataType::Time) {
        // A time is held as the time of day, whatever width a catalogue gives its column.
        width += u", "_s + QString::number(rule.numericPrecision) + u" digits"_s;
    }
    return rule.name + u" ("_s + width + u')';
}

} // namespace kestrova::keptValues
