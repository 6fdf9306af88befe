#include "shell/modConsistencyCheck.h"

#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <algorithm>

namespace kestrova::modConsistencyCheck
{

namespace
{

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool fail(bool messages, const QString &text)
{
    if (messages) {
        ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
    }
    return false;
}

//! Characters from..to (1-based, inclusive), as the messages and formats count them.
QString chars(const QString &text, int from, int to)
{
    return text.mid(from - 1, to - from + 1);
}

int number(const QString &text, int from, int to)
{
    return chars(text, from, to).toInt();
}

QChar charAt(const QString &text, int position)
{
    return text.at(position - 1);
}

//! The types whose values may hold one decimal point: Currency keeps four decimals.
bool allowsDecimalPoint(const QString &dataType)
{
    return dataType == u"Double" || dataType == u"Single" || dataType == u"Currency";
}

QChar decimalPoint()
{
    const QString &point = modKestrova::gDecimalPoint;
    return point.isEmpty() ? QChar() : point.at(0);
}

} // namespace

bool fAllDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isDigit);
}

bool fValidDate(QString &text, bool messages)
{
    text = text.trimmed();
    const QString q = u'\'' + text;
    if (text.size() != 10) {
        return fail(messages, q + QStringLiteral(
                                      "' is invalid. Please enter Date as 10 characters in this format (YYYY-MM-DD)."));
    }
    if (!fAllDigits(chars(text, 1, 4)) || !fAllDigits(chars(text, 6, 7)) || !fAllDigits(chars(text, 9, 10))) {
        return fail(
            messages,
            QStringLiteral("Please enter numbers only. Date must be 10 characters in this format (YYYY-MM-DD)."));
    }
    if (charAt(text, 5) != u'-' || charAt(text, 8) != u'-') {
        return fail(messages, QStringLiteral("Please enter - as date separator. Date must be 10 characters in this "
                                             "format (YYYY-MM-DD)."));
    }
    const int year = number(text, 1, 4);
    const int month = number(text, 6, 7);
    const int day = number(text, 9, 10);
    if (year == 0) {
        return fail(messages, q + QStringLiteral("' does not have year entered correctly. Date must be 10 characters "
                                                 "in this format YYYY-MM-DD."));
    }
    if (month < 1 || month > 12) {
        return fail(messages, q + QStringLiteral("' does not have month entered correctly. Date must be 10 characters "
                                                 "in this format YYYY-MM-DD."));
    }
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        if (day < 1 || day > 30) {
            return fail(messages, QStringLiteral("This month has 30 days. Date must be 10 characters in this format "
                                                 "(YYYY-MM-DD)."));
        }
        return true;
    case 2:
        break;
    default:
        if (day < 1 || day > 31) {
            return fail(messages, QStringLiteral("This month has 31 days. Date must be 10 characters in this format "
                                                 "(YYYY-MM-DD)."));
        }
        return true;
    }
    if (day < 1 || day > 29) {
        return fail(messages, q + QStringLiteral("' does not have correct date for this month '") + text +
                                  QStringLiteral("'. Date must be 10 characters in this format (YYYY-MM-DD)."));
    }
    if (day == 29) {
        const bool century = chars(text, 3, 4) == u"00";
        const bool leap = century ? year % 400 == 0 : year % 4 == 0;
        if (!leap) {
            return fail(messages, q + QStringLiteral("' has an invalid date as it is not a leap year. Date must be 10 "
                                                     "characters in this format (YYYY-MM-DD)."));
        }
    }
    return true;
}

bool fValidTime(QString &text, bool messages)
{
    text = text.trimmed();
    const QString q = u'\'' + text;
    const QString format = QStringLiteral("in this format (HH:MI:SS), or with a fraction of a second "
                                          "(HH:MI:SS.nnnnnn).");
    const QString enterTime = QStringLiteral(" Please enter time ") + format;
    // Up to six digits of a fraction of a second may follow the seconds, as they follow a
    // timestamp's.
    const QString fraction = text.size() > 8 && text.at(8) == u'.' ? text.sliced(9) : QString();
    const bool fractionValid = !fraction.isEmpty() && fraction.size() <= 6 && fAllDigits(fraction);
    if (text.size() != 8 && !fractionValid) {
        return fail(messages, q + QStringLiteral("' contains an invalid time.") + enterTime);
    }
    if (!fAllDigits(chars(text, 1, 2)) || !fAllDigits(chars(text, 4, 5)) || !fAllDigits(chars(text, 7, 8))) {
        return fail(messages, QStringLiteral("Please enter numbers only. Time must be ") + format);
    }
    if (charAt(text, 3) != u':' || charAt(text, 6) != u':') {
        return fail(messages, QStringLiteral("Please enter : as time separator. Time must be ") + format);
    }
    const int hours = number(text, 1, 2);
    const int minutes = number(text, 4, 5);
    const int seconds = number(text, 7, 8);
    const QString hoursMessage = q + QStringLiteral("' is invalid. Hours can be from 0 to 24.") + enterTime;
    if (hours > 24) {
        return fail(messages, hoursMessage);
    }
    if (minutes > 59) {
        return fail(messages, q + QStringLiteral("' is invalid. Minutes can be from 0 to 59.") + enterTime);
    }
    if (seconds > 59) {
        return fail(messages, q + QStringLiteral("' can have seconds from 0 to 59.") + enterTime);
    }
    // Hour 24 is the end of the day, so nothing may follow it.
    if (hours == 24 && (minutes != 0 || seconds != 0 || fraction.toInt() != 0)) {
        return fail(messages, hoursMessage);
    }
    return true;
}

bool fValidTimestamp(QString &text, bool messages)
{
    text = text.trimmed();
    if (text.size() != 26) {
        return fail(messages, u'\'' + text +
                                  QStringLiteral("' has invalid timestamp. Please enter 26 characters for timestamp "
                                                 "in this format, (YYYY-MM-DD HH:MI:SS.nnnnnn)."));
    }
    QString datePart = chars(text, 1, 10);
    QString timePart = chars(text, 12, 19);
    if (!fValidDate(datePart, messages) || !fValidTime(timePart, messages)) {
        return false;
    }
    if (charAt(text, 11) != u' ') {
        return fail(messages, QStringLiteral("Please use a space as separator between days and hours. Please enter "
                                             "timestamp in this format, (YYYY-MM-DD HH:MI:SS.nnnnnn)."));
    }
    if (charAt(text, 20) != u'.') {
        return fail(messages, QStringLiteral("Please use . as separator between seconds and microseconds. Please "
                                             "enter timestamp in this format, (YYYY-MM-DD HH:MI:SS.nnnnnn)."));
    }
    if (!fAllDigits(chars(text, 21, 26))) {
        return fail(messages, QStringLiteral("Please enter numbers only for microseconds. Please enter timestamp in "
                                             "this format, (YYYY-MM-DD HH:MI:SS.nnnnnn)."));
    }
    return true;
}

bool fValidNumber(QString &text, const QString &dataType, bool allowEmpty)
{
    text = text.trimmed();
    if (text.isEmpty()) {
        return allowEmpty;
    }
    const QChar point = allowsDecimalPoint(dataType) ? decimalPoint() : QChar();
    bool pointSeen = false;
    bool digitSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            digitSeen = true;
        } else if (c == u'-' && i == 0) {
            continue;
        } else if (!point.isNull() && c == point && !pointSeen) {
            pointSeen = true;
        } else {
            return false;
        }
    }
    return digitSeen;
}

bool fValidNumericKey(int keyCode, const QString &dataType)
{
    constexpr int Backspace = 8;
    if (keyCode == Backspace || keyCode == u'-' || (keyCode >= u'0' && keyCode <= u'9')) {
        return true;
    }
    const QChar point = decimalPoint();
    return allowsDecimalPoint(dataType) && !point.isNull() && keyCode == point.unicode();
}

void GetNumberLengths(const QString &number, int &digitsBefore, int &digitsAfter)
{
    const QChar point = decimalPoint();
    const qsizetype pos = point.isNull() ? -1 : number.indexOf(point);
    const qsizetype before = pos < 0 ? number.size() : pos;
    digitsAfter = pos < 0 ? 0 : static_cast<int>(number.size() - pos - 1);
    digitsBefore = static_cast<int>(before) - (number.startsWith(u'-') ? 1 : 0);
}

} // namespace kestrova::modConsistencyCheck
