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

enum class PartKind { Date, Time, Fraction, Separator };

struct PatternCode {
    const char16_t *code;
    const char16_t *display;
    PartKind kind;
    const char16_t *format; //!< QLocale format of a date or time part, or the separator itself
};

constexpr std::array<PatternCode, 19> Codes{{
    {u"Y001", u"YYYY", PartKind::Date, u"yyyy"}, {u"Y002", u"YY", PartKind::Date, u"yy"},
    {u"M001", u"MM", PartKind::Date, u"MM"},     {u"M002", u"MMM", PartKind::Date, u"MMM"},
    {u"D001", u"DD", PartKind::Date, u"dd"},     {u"D002", u"DDD", PartKind::Date, u"ddd"},
    {u"H001", u"HH", PartKind::Time, u"HH"},     {u"I001", u"MI", PartKind::Time, u"mm"},
    {u"S001", u"SS", PartKind::Time, u"ss"},     {u"N001", u"NNNNNN", PartKind::Fraction, u""},
    {u"C001", u"/", PartKind::Separator, u"/"},  {u"C002", u"-", PartKind::Separator, u"-"},
    {u"C003", u".", PartKind::Separator, u"."},  {u"C004", u",", PartKind::Separator, u","},
    {u"C005", u";", PartKind::Separator, u";"},  {u"C006", u" ", PartKind::Separator, u" "},
    {u"C007", u"_", PartKind::Separator, u"_"},  {u"C008", u"\\", PartKind::Separator, u"\\"},
    {u"C009", u":", PartKind::Separator, u":"},
}};

const PatternCode *findCode(QStringView group)
{
    for (const PatternCode &code : Codes) {
        if (group == QStringView(code.code)) {
            return &code;
        }
    }
    return nullptr;
}

//! The complete 4-character groups of a pattern. An incomplete last group is never a code, so
//! leaving it out gives the same text as walking it.
QList<QStringView> groups(const QString &pattern)
{
    QList<QStringView> result;
    for (qsizetype pos = 0; pos + CodeLength <= pattern.size(); pos += CodeLength) {
        result.append(QStringView(pattern).mid(pos, CodeLength));
    }
    return result;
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

QString formatTime(const TimeParts &time, QStringView format)
{
    const int number = format == u"HH" ? time.hour : format == u"mm" ? time.minute : time.second;
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

void EditPatternToDisplay(const QString &pattern, QString &display)
{
    display.clear();
    for (QStringView group : groups(pattern)) {
        if (const PatternCode *code = findCode(group)) {
            display += QStringView(code->display);
        }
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
    for (QStringView group : groups(pattern)) {
        const PatternCode *code = findCode(group);
        if (code == nullptr) {
            continue;
        }
        switch (code->kind) {
        case PartKind::Date:
            if (!date) {
                date = readDate(datePart);
            }
            if (*date) {
                result += locale.toString(**date, QString::fromUtf16(code->format));
            }
            break;
        case PartKind::Time:
            if (!time) {
                time = readTime(timePart);
            }
            if (*time) {
                result += formatTime(**time, code->format);
            }
            break;
        case PartKind::Fraction:
            result += fraction;
            break;
        case PartKind::Separator:
            result += QStringView(code->format);
            break;
        }
    }
    return result;
}

} // namespace kestrova::modEditPatterns
