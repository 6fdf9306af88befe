/*
 * Rewrites numeric text as plain decimal digits by moving the point by the exponent instead of
 * computing a value, so that no digit is rounded away. fDoubleDigits puts the shortest round-trip
 * scientific text of a double through the same rewriting. fHasMoreDigitsThanADouble only counts
 * digits. fCountText groups an integer's digits as the default locale does.
 */
#include "platform/NumberText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kestrova
{

using namespace Qt::StringLiterals;

namespace
{

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<QString> fWrittenOutNumber(QStringView text, QChar point, qsizetype maxDigits)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The digits without their point; pointAt counts those before it.
    QString digits;
    qsizetype pointAt = -1;
    for (; i < n; ++i) {
        if (isDigit(text[i])) {
            digits += text[i];
        } else if (text[i] == point && pointAt < 0) {
            pointAt = digits.size();
        } else {
            break;
        }
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    if (pointAt < 0) {
        pointAt = digits.size();
    }
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            exponentNegative = text[i] == u'-';
            ++i;
        }
        const qsizetype from = i;
        for (; i < n && isDigit(text[i]); ++i) {
            // Past any length a number is written out in, the exponent need not be counted on.
            if (exponent <= std::numeric_limits<qint32>::max()) {
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            }
        }
        if (i == from) {
            return std::nullopt;
        }
        if (exponentNegative) {
            exponent = -exponent;
        }
    }
    if (i != n) {
        return std::nullopt;
    }
    // Leading and trailing zeros carry nothing: they go before the point is moved.
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == u'0') {
        ++first;
    }
    // An all-zero text returns here, before the sign is written, so zero never carries one.
    if (first == digits.size()) {
        return u"0"_s;
    }
    qsizetype last = digits.size();
    // This loop cannot run past the start, since the test above proved that at least one digit is
    // not zero.
    while (digits.at(last - 1) == u'0') {
        --last;
    }
    // The significant digits, and where the point stands among them.
    const QStringView significant = QStringView(digits).sliced(first, last - first);
    // "1.5e3" gives digits "15", pointAt 1 and exponent 3, so wholeCount is 4 and length is 4:
    // "15" and then two zeros. "2E-3" gives wholeCount -2 and length 0 + 3 + 1 = 4: "0", the
    // point, two zeros and then "2".
    const qint64 wholeCount = qint64(pointAt - first) + exponent;
    const qint64 length = std::max<qint64>(wholeCount, 0) + std::max<qint64>(significant.size() - wholeCount, 0) +
                          (wholeCount <= 0 ? 1 : 0);
    // Without a point only a whole number can be written.
    const bool fraction = wholeCount < qint64(significant.size());
    if (length > maxDigits || (fraction && point.isNull())) {
        return std::nullopt;
    }
    QString out;
    out.reserve(qsizetype(length) + 2);
    if (negative) {
        out += u'-';
    }
    if (wholeCount <= 0) {
        out += u'0';
        out += point;
        out += QString(qsizetype(-wholeCount), u'0');
        out += significant;
    } else if (wholeCount >= significant.size()) {
        out += significant;
        out += QString(qsizetype(wholeCount - significant.size()), u'0');
    } else {
        out += significant.left(qsizetype(wholeCount));
        out += point;
        out += significant.sliced(qsizetype(wholeCount));
    }
    return out;
}

std::optional<QString> fDoubleDigits(double value, QChar point)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // The 'e' format always writes a '.' point whatever the locale, so the text is parsed with
    // '.', and any other point is swapped in afterwards.
    std::optional<QString> digits =
        fWrittenOutNumber(QString::number(value, 'e', QLocale::FloatingPointShortest), u'.');
    if (digits && point != u'.') {
        digits->replace(u'.', point);
    }
    return digits;
}

bool fHasMoreDigitsThanADouble(QStringView text)
{
    constexpr int DoubleDigits = 15;
    int significant = 0;
    bool leading = true;
    for (const QChar c : text) {
        if (c == u'e' || c == u'E') {
            break;
        }
        // Signs, points and zeros ahead of the first other digit are skipped, so "-0.00123" counts
        // 3. Zeros after that digit count, so "12345678901234567890" counts 20.
        if (!isDigit(c) || (leading && c == u'0')) {
            continue;
        }
        leading = false;
        ++significant;
    }
    return significant > DoubleDigits;
}

QString fCountText(qint64 number)
{
    return QLocale().toString(number);
}

} // namespace kestrova
