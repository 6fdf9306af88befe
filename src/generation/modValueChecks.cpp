#include "generation/modValueChecks.h"

#include "generation/modColumnValues.h"
#include "generation/modGenerateData.h"
#include "generation/modSQLWriters.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modConsistencyCheck.h"

#include <QDate>
#include <QTime>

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

bool isNumericType(DataType type)
{
    switch (type) {
    case DataType::Integer:
    case DataType::LongInteger:
    case DataType::Single:
    case DataType::Double:
    case DataType::Currency:
    case DataType::BigInteger:
    case DataType::TinyInteger:
    case DataType::Variant:
        return true;
    default:
        return false;
    }
}

void appendPadded(QString &out, int number, int width)
{
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 12);
    for (int i = count; i < width; ++i) {
        out += u'0';
    }
    while (count > 0) {
        out += QChar(digits[--count]);
    }
}

//! YYYY-MM-DD; "" for an invalid date. A date past the last year that dates hold is an overflow.
QString isoDate(const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid()) {
        return {};
    }
    if (year > LastYear || year < 1) {
        throw GenerationError(6, u"Overflow"_s);
    }
    QString text;
    text.reserve(10);
    appendPadded(text, year, 4);
    text += u'-';
    appendPadded(text, month, 2);
    text += u'-';
    appendPadded(text, day, 2);
    return text;
}

//! HH:MI:SS of a number of seconds within a day.
QString clockTime(qint64 seconds)
{
    QString text;
    text.reserve(8);
    appendPadded(text, int(seconds / 3600), 2);
    text += u':';
    appendPadded(text, int(seconds / 60 % 60), 2);
    text += u':';
    appendPadded(text, int(seconds % 60), 2);
    return text;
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

bool fValidateColumnValue(QString &value, long maximumLength, int numericPrecision, int numericScale,
                          const QString &dataType, const QString &tooLargeCode, bool messages)
{
    return fValidateColumnValue(value, maximumLength, numericPrecision, numericScale, dataTypeOf(dataType), dataType,
                                tooLargeCode, messages);
}

bool fValidateColumnValue(QString &value, long maximumLength, int numericPrecision, int numericScale, DataType type,
                          const QString &dataType, const QString &tooLargeCode, bool messages)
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
            value = gTooLargeString.left(maximumLength);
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
            if (before > numericPrecision) {
                if (messages) {
                    return fail(true, u"Maximimum valid length of number before decimal place is "_s +
                                          QString::number(numericPrecision) + u" digits."_s);
                }
                if (code == u'B') {
                    value = value.left(numericPrecision);
                } else if (code == u'E') {
                    value = value.right(numericPrecision);
                } else if (code == u'D') {
                    value = QString::number(gTooLargeNumber).left(numericPrecision);
                }
            }
            if (after > numericScale && messages) {
                return fail(true, u"Maximimum valid length of number after decimal place is "_s +
                                      QString::number(numericScale) + u" digits."_s);
            }
        }
        return modColumnValues::fCheckNumericRange(value, dataType, messages);
    }
    if (type == DataType::Blob && value.size() > maximumLength) {
        value = value.left(maximumLength);
    }
    return true;
}

QString fGenerateDateValue(const QString &incrementCode)
{
    const QDate date = movedDate(gStartDate.date(), incrementCode, gRangeCounter);
    return modSQLWriters::fOutputDate(isoDate(date));
}

QString fGenerateTimeValue(const QString &incrementCode)
{
    const qint64 unit = unitSeconds(incrementCode);
    if (unit == 0) {
        return modSQLWriters::fOutputTime(QString());
    }
    qint64 seconds = (secondsOfDay(gStartTime.time()) + qint64(gRangeCounter) * unit) % SecondsPerDay;
    if (seconds < 0) {
        seconds += SecondsPerDay;
    }
    return modSQLWriters::fOutputTime(clockTime(seconds));
}

QString fGenerateTimestampValue(const QString &incrementCode)
{
    QDate date = gStartTimestamp.date();
    qint64 seconds = secondsOfDay(gStartTimestamp.time());
    const qint64 unit = unitSeconds(incrementCode);
    if (unit > 0) {
        seconds += qint64(gRangeCounter) * unit;
        qint64 days = seconds / SecondsPerDay;
        seconds %= SecondsPerDay;
        if (seconds < 0) {
            seconds += SecondsPerDay;
            --days;
        }
        date = date.addDays(days);
    } else {
        const QDate moved = movedDate(date, incrementCode, gRangeCounter);
        if (moved.isValid()) {
            date = moved;
        }
    }
    const QString dateText = isoDate(date);
    if (dateText.isEmpty()) {
        return modSQLWriters::fOutputTimestamp(QString());
    }
    return modSQLWriters::fOutputTimestamp(dateText + u' ' + clockTime(seconds) + u".000000"_s);
}

} // namespace kestrova::modValueChecks
