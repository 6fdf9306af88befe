#include "shell/modEditPatterns.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <array>
#include <optional>

namespace kestrova::modEditPatterns
{

namespace
{

constexpr qsizetype CodeLength = 4;

constexpr std::array<PatternCode, 19> Codes{{
    {u"Y001", u"YYYY", PatternPart::Year4, 0},     {u"Y002", u"YY", PatternPart::Year2, 0},
    {u"M001", u"MM", PatternPart::Month, 0},       {u"M002", u"MMM", PatternPart::MonthName, 0},
    {u"D001", u"DD", PatternPart::Day, 0},         {u"D002", u"DDD", PatternPart::DayName, 0},
    {u"H001", u"HH", PatternPart::Hour, 0},        {u"I001", u"MI", PatternPart::Minute, 0},
    {u"S001", u"SS", PatternPart::Second, 0},      {u"N001", u"NNNNNN", PatternPart::Fraction, 0},
    {u"C001", u"/", PatternPart::Separator, u'/'}, {u"C002", u"-", PatternPart::Separator, u'-'},
    {u"C003", u".", PatternPart::Separator, u'.'}, {u"C004", u",", PatternPart::Separator, u','},
    {u"C005", u";", PatternPart::Separator, u';'}, {u"C006", u" ", PatternPart::Separator, u' '},
    {u"C007", u"_", PatternPart::Separator, u'_'}, {u"C008", u"\\", PatternPart::Separator, u'\\'},
    {u"C009", u":", PatternPart::Separator, u':'},
}};

//! The QLocale format of a date part.
QString dateFormat(PatternPart part)
{
    switch (part) {
    case PatternPart::Year4:
        return QStringLiteral("yyyy");
    case PatternPart::Year2:
        return QStringLiteral("yy");
    case PatternPart::Month:
        return QStringLiteral("MM");
    case PatternPart::MonthName:
        return QStringLiteral("MMM");
    case PatternPart::Day:
        return QStringLiteral("dd");
    case PatternPart::DayName:
        return QStringLiteral("ddd");
    default:
        break;
    }
    return {};
}

std::optional<QDate> readDate(const QString &text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    const QLocale locale;
    if (!date.isValid()) {
        date = locale.toDate(text, QLocale::ShortFormat);
    }
    if (!date.isValid()) {
        date = locale.toDate(text, QLocale::LongFormat);
    }
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

std::optional<TimeParts> readTime(const QString &text)
{
    // 24:00:00 is a valid time of the value checks but no QTime.
    if (text == u"24:00:00" || text == u"24:00") {
        return TimeParts{24, 0, 0};
    }
    QTime time = QTime::fromString(text, QStringLiteral("H:m:s"));
    const QLocale locale;
    if (!time.isValid()) {
        time = QTime::fromString(text, QStringLiteral("H:m"));
    }
    if (!time.isValid()) {
        time = locale.toTime(text, QLocale::ShortFormat);
    }
    if (!time.isValid()) {
        time = locale.toTime(text, QLocale::LongFormat);
    }
    if (!time.isValid()) {
        return std::nullopt;
    }
    return TimeParts{time.hour(), time.minute(), time.second()};
}

QString formatTime(const TimeParts &time, PatternPart part)
{
    const int number = part == PatternPart::Hour ? time.hour : part == PatternPart::Minute ? time.minute : time.second;
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

const PatternCode *findPatternCode(QStringView group)
{
    for (const PatternCode &code : Codes) {
        if (group == QStringView(code.code)) {
            return &code;
        }
    }
    return nullptr;
}

QList<PatternCode> PatternCodes(QStringView pattern)
{
    // An incomplete last group is never a code.
    QList<PatternCode> codes;
    for (qsizetype pos = 0; pos + CodeLength <= pattern.size(); pos += CodeLength) {
        if (const PatternCode *code = findPatternCode(pattern.mid(pos, CodeLength))) {
            codes.append(*code);
        }
    }
    return codes;
}

void EditPatternToDisplay(const QString &pattern, QString &display)
{
    display.clear();
    for (const PatternCode &code : PatternCodes(pattern)) {
        display += QStringView(code.display);
    }
}

QString fEditPatternToFormat(const QString &kind, const QString &value, const QString &pattern)
{
    if (pattern.isEmpty()) {
        return {};
    }
    QString datePart;
    QString timePart;
    QString fraction;
    if (kind == u"D") {
        datePart = value;
    } else if (kind == u"T") {
        timePart = value;
    } else if (kind == u"S") {
        datePart = value.left(10);
        timePart = value.mid(11, 8);
        fraction = value.mid(20, 6).leftJustified(6, u' ');
    }
    // Read each part once, and only when the pattern needs it.
    std::optional<std::optional<QDate>> date;
    std::optional<std::optional<TimeParts>> time;
    const QLocale locale;

    QString result;
    for (const PatternCode &code : PatternCodes(pattern)) {
        if (isDatePart(code.part)) {
            if (!date) {
                date = readDate(datePart);
            }
            if (*date) {
                result += locale.toString(**date, dateFormat(code.part));
            }
        } else if (isTimePart(code.part)) {
            if (!time) {
                time = readTime(timePart);
            }
            if (*time) {
                result += formatTime(**time, code.part);
            }
        } else if (code.part == PatternPart::Fraction) {
            result += fraction;
        } else {
            result += QChar(code.separator);
        }
    }
    return result;
}

} // namespace kestrova::modEditPatterns
