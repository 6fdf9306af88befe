#include "generation/modValueChecks.h"

#include "generation/ShortText.h"
#include "generation/modSQLWriters.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modConsistencyCheck.h"
#include "shell/modKestrova.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <array>
#include <string>

namespace kestrova::modValueChecks
{

using namespace modGenerateData;
using namespace Qt::StringLiterals;

namespace
{

constexpr qint64 SecondsPerDay = 86400;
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
//! precision 5. A floating column declares no scale. At least one, so that a cut never leaves
//! no digit at all.
int digitsBeforePoint(int precision, int scale)
{
    return std::max(1, precision - std::max(0, scale));
}

bool isNumericType(DataType type)
{
    return kindOf(type) == ValueKind::Number;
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
    {DataType::BigInteger, -9.22337203685478E+18, 9.22337203685478E+18, u"-9.22337203685478E+18",
     u"9.22337203685478E+18", false},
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
                          bool messages)
{
    // Only the first character of the code counts.
    const char16_t code = tooLargeCode.isEmpty() ? u'\0' : tooLargeCode.front().unicode();
    if (type == DataType::Character) {
        if (value.size() <= maximumLength) {
            return true;
        }
        if (messages) {
            return fail(true, u"Maximimum valid length is "_s + QString::number(maximumLength) + u" characters."_s);
        }
        if (code == u'B') {
            value = value.left(maximumLength);
        } else if (code == u'E') {
            value = value.right(maximumLength);
        } else if (code == u'D') {
            value = run.options.tooLargeString.left(maximumLength);
        }
        return true;
    }
    if (isNumericType(type)) {
        QString trimmed = value;
        if (!modConsistencyCheck::fValidNumber(trimmed, dataType, true)) {
            if (messages) {
                return fail(true, u"Data type "_s + dataType + u" must be numeric with no digit grouping symbols."_s);
            }
            value = u"0"_s;
        }
        if (numericPrecision > 0 || numericScale > 0) {
            int before = 0;
            int after = 0;
            modConsistencyCheck::GetNumberLengths(value, before, after);
            const int room = digitsBeforePoint(numericPrecision, numericScale);
            if (before > room) {
                if (messages) {
                    return fail(true, u"Maximimum valid length of number before decimal place is "_s +
                                          QString::number(room) + u" digits."_s);
                }
                if (code == u'B') {
                    value = value.left(room);
                } else if (code == u'E') {
                    value = value.right(room);
                } else if (code == u'D') {
                    value = QString::number(run.options.tooLargeNumber).left(room);
                }
            }
            // A column that declares no scale (a floating one) takes any number of decimals.
            if (numericScale >= 0 && after > numericScale && messages) {
                return fail(true, u"Maximimum valid length of number after decimal place is "_s +
                                      QString::number(numericScale) + u" digits."_s);
            }
        }
        return fCheckNumericRange(value, type, messages);
    }
    if (type == DataType::Blob && value.size() > maximumLength) {
        value = value.left(maximumLength);
    }
    return true;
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

bool fWholeNumberFits(long long number, int numericPrecision, int numericScale, DataType type)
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

bool fCheckNumericRange(QString &value, const QString &dataType, bool messages)
{
    return fCheckNumericRange(value, dataTypeOf(dataType), messages);
}

bool fCheckNumericRange(QString &value, DataType type, bool messages)
{
    if (value.isEmpty()) {
        value = u"0"_s;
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
    const bool below = bounds->singlePrecision ? float(number) < float(bounds->lower) : number < bounds->lower;
    const bool above = bounds->singlePrecision ? float(number) > float(bounds->upper) : number > bounds->upper;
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
