#include "generation/modValueChecks.h"

#include "generation/ShortText.h"
#include "generation/modSQLWriters.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/UiService.h"
#include "shell/modConsistencyCheck.h"
#include "shell/modKestrova.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace kestrova::modValueChecks
{

using namespace modGenerateData;
using namespace Qt::StringLiterals;

namespace
{

constexpr qint64 SecondsPerDay = 86400;
//! A time or timestamp holds its fraction of a second to the microsecond.
constexpr int MaxFractionDigits = 6;
constexpr int LastYear = 9999;

bool fail(bool messages, const QString &text)
{
    if (messages) {
        ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
    }
    return false;
}

//! The digits a number may have before its decimal point: the scale's decimals take their share
//! of the precision, so that a value such as 10 does not overflow a column of scale 4 and
//! precision 5. A floating column declares no scale. None at all for a column whose scale takes
//! the whole precision (numeric(2,2) holds 0.99 at most).
int digitsBeforePoint(int precision, int scale)
{
    if (scale < 0) {
        // A floating column's precision counts significant digits wherever its point falls: its
        // range bounds it, not its digits.
        return std::numeric_limits<int>::max();
    }
    return std::max(0, precision - scale);
}

//! The decimal point of number texts, unless it could be taken for a character of the number
//! itself: then a number has no point, as the number check reads it.
QChar numberPoint()
{
    const QString &point = modKestrova::gDecimalPoint;
    if (point.isEmpty() || point.front() == u'-' || (point.front() >= u'0' && point.front() <= u'9')) {
        return {};
    }
    return point.front();
}

//! A number text that the number check took, seen in its parts. Leading zeros are no digits:
//! 0.5 has none before its point.
struct NumberView {
    bool negative = false;
    QStringView whole;
    QStringView fraction;

    static NumberView of(QStringView text, QChar point)
    {
        NumberView parts;
        if (text.startsWith(u'-')) {
            parts.negative = true;
            text = text.sliced(1);
        }
        const qsizetype at = point.isNull() ? -1 : text.indexOf(point);
        parts.whole = at < 0 ? text : text.left(at);
        while (!parts.whole.isEmpty() && parts.whole.front() == u'0') {
            parts.whole = parts.whole.sliced(1);
        }
        parts.fraction = at < 0 ? QStringView() : text.sliced(at + 1);
        return parts;
    }
};

//! The digits of a number that is rounded or cut: made only for a value that has to change.
struct NumberDigits {
    explicit NumberDigits(const NumberView &view)
        : negative(view.negative), whole(view.whole.toString()), fraction(view.fraction.toString())
    {
    }

    //! Rounds half away from zero to the scale, as the servers round what they store.
    void roundTo(int scale)
    {
        const bool up = fraction.at(scale) >= u'5';
        fraction.truncate(scale);
        if (!up) {
            // Rounded to nothing, a negative number is zero, which has no sign.
            const auto zero = [](QChar c) { return c == u'0'; };
            negative = negative && !(std::all_of(whole.cbegin(), whole.cend(), zero) &&
                                     std::all_of(fraction.cbegin(), fraction.cend(), zero));
            return;
        }
        QString digits = whole + fraction;
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == u'9'; --i) {
            digits[i] = u'0';
        }
        if (i < 0) {
            digits.prepend(u'1');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
        }
        whole = digits.left(digits.size() - fraction.size());
        fraction = digits.right(fraction.size());
    }

    QString text(QChar point) const
    {
        QString result = negative ? u"-"_s : QString();
        result += whole.isEmpty() ? u"0"_s : whole;
        if (!fraction.isEmpty()) {
            result += point;
            result += fraction;
        }
        return result;
    }

    bool negative;
    QString whole;
    QString fraction;
};

//! The UTF-16 units that the first (or last) count code points of a text take.
qsizetype codePointUnits(QStringView text, qsizetype count, bool fromEnd)
{
    qsizetype units = 0;
    for (qsizetype points = 0; points < count && units < text.size(); ++points) {
        const qsizetype at = fromEnd ? text.size() - 1 - units : units;
        const bool pair =
            fromEnd ? at > 0 && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate()
                    : at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

//! The first count characters, one fewer where the last would be the first half of a pair.
QString leftWhole(const QString &text, qsizetype count)
{
    if (count < 0 || count >= text.size()) {
        return text;
    }
    if (count > 0 && text.at(count - 1).isHighSurrogate() && text.at(count).isLowSurrogate()) {
        --count;
    }
    return text.left(count);
}

//! The last count characters, one fewer where the first would be the second half of a pair.
QString rightWhole(const QString &text, qsizetype count)
{
    if (count < 0 || count >= text.size()) {
        return text;
    }
    qsizetype from = text.size() - count;
    if (text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate()) {
        ++from;
    }
    return text.sliced(from);
}

bool isNumericType(DataType type)
{
    return kindOf(type) == ValueKind::Number;
}

bool isWholeNumberType(DataType type)
{
    return type == DataType::TinyInteger || type == DataType::Integer || type == DataType::LongInteger ||
           type == DataType::BigInteger;
}

struct NumericBounds {
    DataType dataType;
    double lower;
    double upper;
    const char16_t *lowerText;
    const char16_t *upperText;
    bool singlePrecision;
};

constexpr std::array<NumericBounds, 7> Bounds{{
    {DataType::Integer, -32768.0, 32767.0, u"-32768", u"32767", false},
    {DataType::LongInteger, -2147483648.0, 2147483647.0, u"-2147483648", u"2147483647", false},
    {DataType::Currency, -922337203685477.0, 922337203685477.0, u"-922337203685477", u"922337203685477", false},
    {DataType::Single, -3.402823E+38, 3.402823E+38, u"-3.402823E+38", u"3.402823E+38", true},
    {DataType::Double, -1.79769313486232E+307, 1.79769313486232E+307, u"-1.79769313486232E+307",
     u"1.79769313486232E+307", false},
    // The largest big integers themselves: the fifteen digits of a double round them up beyond the range.
    {DataType::BigInteger, -9223372036854775808.0, 9223372036854775807.0, u"-9223372036854775808",
     u"9223372036854775807", false},
    {DataType::TinyInteger, 0.0, 255.0, u"0", u"255", false},
}};

//! The leading number of a text as the runtime's Val reads it: blanks anywhere are skipped,
//! "." is the decimal point, an exponent may follow; reading stops at the first other character.
double leadingNumber(const QString &text)
{
    std::string number;
    bool signAllowed = true;
    bool pointSeen = false;
    bool exponentSeen = false;
    bool digitSinceExponent = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            continue;
        }
        const char16_t u = c.unicode();
        if ((u == u'+' || u == u'-') && signAllowed) {
            number += char(u);
            signAllowed = false;
        } else if (u >= u'0' && u <= u'9') {
            number += char(u);
            signAllowed = false;
            digitSinceExponent = true;
        } else if (u == u'.' && !pointSeen && !exponentSeen) {
            number += '.';
            pointSeen = true;
            signAllowed = false;
        } else if ((u == u'E' || u == u'e' || u == u'D' || u == u'd') && !exponentSeen && !number.empty()) {
            number += 'e';
            exponentSeen = true;
            signAllowed = true;
            digitSinceExponent = false;
        } else {
            break;
        }
    }
    if (exponentSeen && !digitSinceExponent) {
        // An exponent without digits counts for nothing.
        number.erase(number.find('e'));
    }
    if (number.empty()) {
        return 0.0;
    }
    return std::strtod(number.c_str(), nullptr);
}

//! A whole number's sign and its digits without leading zeros; nothing for any other text.
std::optional<std::pair<bool, QStringView>> wholeDigits(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) {
        text = text.sliced(1);
    }
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    while (text.size() > 1 && text.front() == u'0') {
        text = text.sliced(1);
    }
    return std::pair{negative && text != u"0", text};
}

//! For a whole number (blanks around it, an optional sign): -1 below the big integers, 1 above
//! them, 0 within; nothing for any other text.
std::optional<int> beyondBigInteger(QStringView text)
{
    const auto whole = wholeDigits(text);
    if (!whole) {
        return std::nullopt;
    }
    const auto [negative, digits] = *whole;
    const QStringView limit = negative ? u"9223372036854775808" : u"9223372036854775807";
    const bool beyond = digits.size() != limit.size() ? digits.size() > limit.size() : digits.compare(limit) > 0;
    if (!beyond) {
        return 0;
    }
    return negative ? -1 : 1;
}

//! Compares two whole numbers digit by digit: no double holds the largest unsigned big integers.
int compareWhole(std::pair<bool, QStringView> a, std::pair<bool, QStringView> b)
{
    if (a.first != b.first) {
        return a.first ? -1 : 1;
    }
    const int magnitude =
        a.second.size() != b.second.size() ? (a.second.size() < b.second.size() ? -1 : 1) : a.second.compare(b.second);
    const int sign = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    return a.first ? -sign : sign;
}

//! -1 below the range, 1 above it, 0 within; a text that is no whole number by its leading number.
int sideOfRange(const QString &value, const modDatabaseMaintenance::WholeNumberRange &range)
{
    const auto lower = wholeDigits(range.lower);
    const auto upper = wholeDigits(range.upper);
    if (const auto number = wholeDigits(value)) {
        return compareWhole(*number, *lower) < 0 ? -1 : (compareWhole(*number, *upper) > 0 ? 1 : 0);
    }
    const double number = leadingNumber(value);
    return number < range.lower.toDouble() ? -1 : (number > range.upper.toDouble() ? 1 : 0);
}

//! Adds YYYY-MM-DD; nothing for an invalid date. A date past the last year that dates hold is an overflow.
void addIsoDate(ShortText &text, const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid()) {
        return;
    }
    if (year > LastYear || year < 1) {
        throw GenerationError(ErrorNumber::Overflow, u"Overflow"_s);
    }
    text.addPadded(year, 4);
    text.add(u'-');
    text.addPadded(month, 2);
    text.add(u'-');
    text.addPadded(day, 2);
}

//! Adds HH:MI:SS of a number of seconds within a day.
void addClockTime(ShortText &text, qint64 seconds)
{
    text.addPadded(seconds / 3600, 2);
    text.add(u':');
    text.addPadded(seconds / 60 % 60, 2);
    text.add(u':');
    text.addPadded(seconds % 60, 2);
}

qint64 secondsOfDay(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
}

qint64 unitSeconds(const QString &code)
{
    if (isCode(code, u'H')) {
        return 3600;
    }
    if (isCode(code, u'N')) {
        return 60;
    }
    if (isCode(code, u'S')) {
        return 1;
    }
    return 0;
}

//! The date moved on by count years, months or days; invalid for any other code.
QDate movedDate(const QDate &start, const QString &code, long count)
{
    if (isCode(code, u'Y')) {
        return start.addYears(int(count));
    }
    if (isCode(code, u'M')) {
        return start.addMonths(int(count));
    }
    if (isCode(code, u'D')) {
        return start.addDays(count);
    }
    return {};
}

} // namespace

bool fValidateColumnValue(const RunState &run, QString &value, long maximumLength, int numericPrecision,
                          int numericScale, const QString &dataType, const QString &tooLargeCode, bool messages)
{
    return fValidateColumnValue(run, value, maximumLength, numericPrecision, numericScale, dataTypeOf(dataType),
                                dataType, tooLargeCode, messages);
}

bool fValidateColumnValue(const RunState &run, QString &value, long maximumLength, int numericPrecision,
                          int numericScale, DataType type, const QString &dataType, const QString &tooLargeCode,
                          bool messages, const modDatabaseMaintenance::WholeNumberRange *range)
{
    // Only the first character of the code counts.
    const char16_t code = tooLargeCode.isEmpty() ? u'\0' : tooLargeCode.front().unicode();
    if (type == DataType::Character) {
        if (value.size() <= maximumLength) {
            return true;
        }
        // Where the target counts code points, the UTF-16 units of a length are as many of them.
        const auto units = [&run, maximumLength](const QString &text, bool fromEnd) -> qsizetype {
            return run.countsCodePoints ? codePointUnits(text, maximumLength, fromEnd) : maximumLength;
        };
        if (units(value, false) >= value.size()) {
            return true;
        }
        if (messages) {
            return fail(true, u"Maximimum valid length is "_s + QString::number(maximumLength) + u" characters."_s);
        }
        if (code == u'B') {
            value = leftWhole(value, units(value, false));
        } else if (code == u'E') {
            value = rightWhole(value, units(value, true));
        } else if (code == u'D') {
            value = leftWhole(run.options.tooLargeString, units(run.options.tooLargeString, false));
        }
        return true;
    }
    if (isNumericType(type)) {
        QString trimmed = value;
        if (!modConsistencyCheck::fValidNumber(trimmed, dataType, true)) {
            // The same number in other words (an exponent, a plus sign, a fraction for a whole
            // number) is written out in the digits the check reads; a text that is no number is
            // the caller's to refuse.
            const std::optional<QString> digits = fWrittenOutNumber(trimmed, numberPoint());
            // A floating column's constant may keep its exponent: 1e20 is a number it holds.
            const bool floating = numericScale < 0 && digits.has_value();
            if (messages && !floating) {
                return fail(true, u"Data type "_s + dataType + u" must be numeric with no digit grouping symbols."_s);
            }
            if (!digits) {
                return false;
            }
            if (!messages) {
                value = *digits;
            }
            trimmed = *digits;
        }
        // A whole-number type keeps no decimals whatever its column declares.
        const bool whole = isWholeNumberType(type);
        const bool counted = numericPrecision > 0 || numericScale > 0;
        if ((counted || whole) && !trimmed.isEmpty()) {
            const QChar point = numberPoint();
            const NumberView number = NumberView::of(trimmed, point);
            const int room =
                counted ? digitsBeforePoint(numericPrecision, numericScale) : std::numeric_limits<int>::max();
            // A column that declares no scale (a floating one) takes any number of decimals.
            const int scale = whole ? 0 : numericScale;
            const bool scaled = scale >= 0;
            const bool rounds = scaled && number.fraction.size() > scale;
            if (messages) {
                if (number.whole.size() > room) {
                    return fail(true, u"Maximimum valid length of number before decimal place is "_s +
                                          QString::number(room) + u" digits."_s);
                }
                if (rounds) {
                    return fail(true, u"Maximimum valid length of number after decimal place is "_s +
                                          QString::number(scale) + u" digits."_s);
                }
            } else if (rounds || number.whole.size() > room) {
                // Rounded first, as the server would round it, so that the digits counted are
                // those it would store: 99.999 is 100.00 in a column of scale 2.
                NumberDigits digits(number);
                if (rounds) {
                    digits.roundTo(scale);
                }
                const bool tooLarge = digits.whole.size() > room;
                if (tooLarge && code == u'D') {
                    value = QString::number(run.options.tooLargeNumber).left(room);
                } else {
                    // A cut keeps the sign and the decimals: only the digits before the point
                    // are too many.
                    bool cut = false;
                    if (tooLarge && code == u'B') {
                        digits.whole.truncate(room);
                        cut = true;
                    } else if (tooLarge && code == u'E') {
                        digits.whole = digits.whole.right(room);
                        cut = true;
                    }
                    if (rounds || cut) {
                        value = digits.text(point);
                    }
                }
            }
        }
        return fCheckNumericRange(value, type, messages, range);
    }
    if (type == DataType::Time || type == DataType::TimeStamp) {
        // A run checks its values before they take the output format's form (see the callers of
        // fFractionRefusal); here a constant is checked as typed.
        if (messages) {
            if (const std::optional<QString> reason = fFractionRefusal(value, numericPrecision, numericScale)) {
                return fail(true, *reason);
            }
        }
        return true;
    }
    // An object column of no declared length takes its value as the server reads it.
    if (type == DataType::Blob && maximumLength > 0 && value.size() > maximumLength) {
        value = leftWhole(value, maximumLength);
    }
    return true;
}

int fFractionDigitsKept(int numericPrecision, int numericScale)
{
    return numericPrecision > 0 ? std::clamp(numericScale, 0, MaxFractionDigits) : MaxFractionDigits;
}

std::optional<QString> fFractionRefusal(QStringView value, int numericPrecision, int numericScale)
{
    // The fraction follows the point after the seconds, in a time as in a timestamp.
    const qsizetype colon = value.lastIndexOf(u':');
    const qsizetype point = colon < 0 ? -1 : value.indexOf(u'.', colon);
    if (point < 0) {
        return std::nullopt;
    }
    qsizetype end = point + 1;
    while (end < value.size() && value.at(end).isDigit()) {
        ++end;
    }
    qsizetype digits = end - point - 1;
    while (digits > 0 && value.at(point + digits) == u'0') {
        --digits;
    }
    const int kept = fFractionDigitsKept(numericPrecision, numericScale);
    if (digits <= kept) {
        return std::nullopt;
    }
    if (kept == 0) {
        return u"The column keeps no fraction of a second."_s;
    }
    return u"The column keeps no more than "_s + QString::number(kept) + (kept == 1 ? u" digit"_s : u" digits"_s) +
           u" of a fraction of a second."_s;
}

void appendGeneratedDate(const RunState &run, QString &out, const QString &incrementCode)
{
    ShortText iso;
    addIsoDate(iso, movedDate(run.options.startDate.date(), incrementCode, run.rangeCounter));
    modSQLWriters::appendOutputDate(run, out, iso.view());
}

void appendGeneratedTime(const RunState &run, QString &out, const QString &incrementCode)
{
    const qint64 unit = unitSeconds(incrementCode);
    if (unit == 0) {
        modSQLWriters::appendOutputTime(run, out, {});
        return;
    }
    qint64 seconds = (secondsOfDay(run.options.startTime.time()) + qint64(run.rangeCounter) * unit) % SecondsPerDay;
    if (seconds < 0) {
        seconds += SecondsPerDay;
    }
    ShortText clock;
    addClockTime(clock, seconds);
    modSQLWriters::appendOutputTime(run, out, clock.view());
}

void appendGeneratedTimestamp(const RunState &run, QString &out, const QString &incrementCode)
{
    QDate date = run.options.startTimestamp.date();
    qint64 seconds = secondsOfDay(run.options.startTimestamp.time());
    const qint64 unit = unitSeconds(incrementCode);
    if (unit > 0) {
        seconds += qint64(run.rangeCounter) * unit;
        qint64 days = seconds / SecondsPerDay;
        seconds %= SecondsPerDay;
        if (seconds < 0) {
            seconds += SecondsPerDay;
            --days;
        }
        date = date.addDays(days);
    } else {
        const QDate moved = movedDate(date, incrementCode, run.rangeCounter);
        if (moved.isValid()) {
            date = moved;
        }
    }
    ShortText text;
    addIsoDate(text, date);
    if (text.size() == 0) {
        modSQLWriters::appendOutputTimestamp(run, out, {});
        return;
    }
    text.add(u' ');
    addClockTime(text, seconds);
    text.add(u".000000");
    modSQLWriters::appendOutputTimestamp(run, out, text.view());
}

QString fGenerateDateValue(const RunState &run, const QString &incrementCode)
{
    return textOf([&](QString &out) { appendGeneratedDate(run, out, incrementCode); });
}

QString fGenerateTimeValue(const RunState &run, const QString &incrementCode)
{
    return textOf([&](QString &out) { appendGeneratedTime(run, out, incrementCode); });
}

QString fGenerateTimestampValue(const RunState &run, const QString &incrementCode)
{
    return textOf([&](QString &out) { appendGeneratedTimestamp(run, out, incrementCode); });
}

bool fWholeNumberFits(long long number, int numericPrecision, int numericScale, DataType type,
                      const modDatabaseMaintenance::WholeNumberRange *range)
{
    if (!isNumericType(type)) {
        return false;
    }
    // A decimal point that a number's own characters could be taken for counts its digits apart.
    const QString &point = modKestrova::gDecimalPoint;
    if (!point.isEmpty() && (point.front() == u'-' || (point.front() >= u'0' && point.front() <= u'9'))) {
        return false;
    }
    if (numericPrecision > 0 || numericScale > 0) {
        int digits = 1;
        for (long long rest = number / 10; rest != 0; rest /= 10) {
            ++digits;
        }
        if (digits > digitsBeforePoint(numericPrecision, numericScale)) {
            return false;
        }
    }
    if (range != nullptr) {
        return sideOfRange(QString::number(number), *range) == 0;
    }
    for (const NumericBounds &entry : Bounds) {
        if (type == entry.dataType) {
            // The comparisons of fCheckNumericRange, on the number its digits are read back as.
            const double x = double(number);
            const bool below = entry.singlePrecision ? float(x) < float(entry.lower) : x < entry.lower;
            const bool above = entry.singlePrecision ? float(x) > float(entry.upper) : x > entry.upper;
            return !below && !above;
        }
    }
    return true;
}

QString fShownValue(const QString &value)
{
    if (value.isEmpty() || value.front().isSpace() || value.back().isSpace()) {
        return u'\'' + value + u'\'';
    }
    return value;
}

void RefuseColumnValue(const RunState &run, const QString &reason, const QString &value)
{
    const db::Recordset &table = modKestrova::gRS2;
    ui().msgBox(reason + u"\r\r"_s + u"Table: "_s + (table.eof() ? QString() : table.text(u"Name"_s)) + u"\r"_s +
                    u"Column: "_s + (run.columnRule != nullptr ? run.columnRule->name : QString()) + u"\r"_s +
                    u"Row: "_s + QString::number(run.stagingRowId) + u"\r\r"_s + u"Value: "_s + fShownValue(value),
                MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

namespace
{

//! The columns of the run scenario's rules that use generated data, "Table: " and "Column: " on
//! lines of their own, that meet the condition on r (the column rule) and c (the column).
QString namedRuleColumns(const QString &condition)
{
    using modKestrova::gDBSId;
    using modKestrova::gTSOId;
    modKestrova::RepositoryScope repository;
    QString named;
    for (db::Recordset rs = repository.db().openRecordset(
             u"select t.[Name], c.[Name] from [TSO Insert Column Rule] r"
             " join [TSO Insert Table Rule] tr on tr.[FK DBS Id] = r.[FK DBS Id] and tr.[FK TSO Id] = r.[FK TSO Id]"
             " and tr.[Id] = r.[FK TTR Id]"
             " join [Column] c on c.[FK DBS Id] = r.[FK DBS Id] and c.[FK TAB Id] = r.[FK TAB Id]"
             " and c.[Id] = r.[FK COL Id]"
             " join [Table] t on t.[FK DBS Id] = c.[FK DBS Id] and t.[Id] = c.[FK TAB Id]"
             " where r.[FK DBS Id] = ? and r.[FK TSO Id] = ? and tr.[Flag Use Generated Data] <> 0 and "_s +
                 condition + u" order by tr.[Sort Order], r.[Sort Order]"_s,
             {db::idValue(gDBSId), db::idValue(gTSOId)});
         !rs.eof(); rs.moveNext()) {
        named += u"\rTable: "_s + rs.value(0).toString() + u"\rColumn: "_s + rs.value(1).toString();
    }
    return named;
}

} // namespace

bool identityColumnsCanBeGiven(bool targetKeepsThem)
{
    if (targetKeepsThem) {
        return true;
    }
    const QString named = namedRuleColumns(u"coalesce(r.[Flag Exclude], 0) = 0 and c.[Flag Identity Always] <> 0"_s);
    if (named.isEmpty()) {
        return true;
    }
    return ui().msgBox(u"The database numbers these columns itself and refuses a value for them unless the "
                       "statement says OVERRIDING SYSTEM VALUE:\r"_s +
                           named +
                           u"\r\rRun the data into the PostgreSQL database, which is told to keep the values, or "
                           "exclude the columns in the scenario (rows that name them then name no parent). "
                           "Generate the data anyway?"_s,
                       MsgButtons::YesNo, MsgIcon::Question, u"Kestrova"_s) == MsgAnswer::Yes;
}

bool requiredColumnsCanBeFilled()
{
    const QString named = namedRuleColumns(
        u"r.[Flag Exclude] <> 0 and (c.[Flag Optional] = 0 or c.[Flag Optional] is null)"
        " and (c.[Flag Has Default] = 0 or c.[Flag Has Default] is null) and c.[Kestrova Data Type] = 'Blob'"
        " and coalesce(c.[Flag Generated], 0) = 0"
        // MariaDB fills an ENUM left out with its first member, whatever the SQL mode.
        " and upper(coalesce(c.[ADO Data Type], '')) <> 'ENUM'"_s);
    if (named.isEmpty()) {
        return true;
    }
    return ui().msgBox(u"These columns take no null, and no value is made for their data type:\r"_s + named +
                           u"\r\rThe database refuses every row unless it fills them itself. In the rule editor, "
                           "give each of them a constant and make it Included on its Properties tab, or leave its "
                           "table out of the scenario. Generate the data anyway?"_s,
                       MsgButtons::YesNo, MsgIcon::Question, u"Kestrova"_s) == MsgAnswer::Yes;
}

bool fCheckNumericRange(QString &value, const QString &dataType, bool messages)
{
    return fCheckNumericRange(value, dataTypeOf(dataType), messages);
}

bool fCheckNumericRange(QString &value, DataType type, bool messages,
                        const modDatabaseMaintenance::WholeNumberRange *range)
{
    if (value.isEmpty()) {
        value = u"0"_s;
    }
    if (range != nullptr) {
        const int side = sideOfRange(value, *range);
        if (side == 0) {
            return true;
        }
        if (messages) {
            ui().msgBox(u"Please enter a number within the valid range:"_s + u'\r' + range->lower + u" to "_s +
                            range->upper,
                        MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
            return false;
        }
        value = side < 0 ? range->lower : range->upper;
        return true;
    }
    const NumericBounds *bounds = nullptr;
    for (const NumericBounds &entry : Bounds) {
        if (type == entry.dataType) {
            bounds = &entry;
            break;
        }
    }
    if (bounds == nullptr) {
        return true;
    }
    const double number = leadingNumber(value);
    bool below = bounds->singlePrecision ? float(number) < float(bounds->lower) : number < bounds->lower;
    bool above = bounds->singlePrecision ? float(number) > float(bounds->upper) : number > bounds->upper;
    if (type == DataType::BigInteger) {
        // A double cannot tell the largest big integer from the next: whole numbers are compared
        // digit by digit.
        if (const std::optional<int> side = beyondBigInteger(value)) {
            below = *side < 0;
            above = *side > 0;
        }
    }
    if (below || above) {
        if (messages) {
            ui().msgBox(u"Please enter a number within the valid range:"_s + u'\r' + QStringView(bounds->lowerText) +
                            u" to "_s + QStringView(bounds->upperText),
                        MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
            return false;
        }
        value = QString::fromUtf16(below ? bounds->lowerText : bounds->upperText);
    }
    return true;
}

} // namespace kestrova::modValueChecks
