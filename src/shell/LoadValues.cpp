/*
 * Turns the text fields of a delimited file back into typed values for a table loader.
 * FieldReader's call operator chooses a reading by the field's DaoType: fixed words for booleans,
 * digits checked against the type's range for whole numbers, fDecimalFieldValue for currency,
 * numeric and decimal, the C locale after swapping the decimal point for floating types, and
 * readDateTime for dates and times. readDateTime tries fReadByEditPattern with the WrittenForms
 * patterns that FormsFromOptions copies from the stored options, then the canonical forms, then a
 * bare time. Unreadable text throws a DataTypeConversion DbError, a value the column cannot keep
 * an Overflow one, and text longer than its field a FieldTooSmall one.
 */
#include "shell/LoadValues.h"

#include "options/OptionsRecord.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "shell/modEditPatterns.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace kestrova::loadValues
{

using namespace Qt::StringLiterals;
using db::DaoType;

namespace
{

using modEditPatterns::PatternCode;
using Part = modEditPatterns::PatternPart;

//! The names the writer puts out for months and days: the locale's short ones.
QString nameAlternatives(bool months)
{
    // Uses the default locale, as monthOfName does, so that the names read are the ones the writer
    // put out.
    const QLocale locale;
    QStringList names;
    for (int i = 1; i <= (months ? 12 : 7); ++i) {
        // 1 January 2001 was a Monday.
        names << QRegularExpression::escape(months ? locale.toString(QDate(2001, i, 1), u"MMM"_s)
                                                   : locale.toString(QDate(2001, 1, i), u"ddd"_s));
    }
    // Exactly one capturing group per name part, so that captured(i + 1) in fReadByEditPattern
    // stays aligned with its list of parts.
    return u"("_s + names.join(u'|') + u')';
}

// Compares case-insensitively with the same short names; an unknown name gives 0, which makes the
// QDate built later invalid, so the text is refused.
int monthOfName(const QString &name)
{
    const QLocale locale;
    for (int m = 1; m <= 12; ++m) {
        if (locale.toString(QDate(2001, m, 1), u"MMM"_s).compare(name, Qt::CaseInsensitive) == 0) {
            return m;
        }
    }
    return 0;
}

//! A whole number of the text, read with the options' decimal point.
std::optional<double> readNumber(QString text, const QString &decimalPoint)
{
    text = text.trimmed();
    // With another decimal point a '.' is refused outright, and only the first character of the
    // point is swapped: with ",", "3,5" reads as 3.5 and "3.5" gives nothing.
    if (!decimalPoint.isEmpty() && decimalPoint != u"."_s) {
        if (text.contains(u'.')) {
            return std::nullopt;
        }
        text.replace(decimalPoint.front(), u'.');
    }
    bool ok = false;
    // The C locale reads the result whatever the system locale is.
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

//! The digits a double gives back unchanged.
constexpr int DoubleDigits = 15;
//! The digits before the point of the largest currency amount, 922337203685477.5807.
constexpr int CurrencyDigits = 15;

const QString NullGuid = u"{00000000-0000-0000-0000-000000000000}"_s;

struct WholeRange {
    qlonglong lowest;
    qlonglong highest;
};

// Bounds by type, e.g. Integer gives -32768 to 32767; BigInt and any other type take the full
// qint64 range.
WholeRange wholeRange(DaoType type)
{
    switch (type) {
    case DaoType::Byte:
        return {0, 255};
    case DaoType::Integer:
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case DaoType::Long:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

qsizetype characterCount(const QString &text)
{
    // A character beyond the basic plane takes a surrogate pair, so dropping one unit per low
    // surrogate counts characters: a single emoji has size 2 and count 1.
    return text.size() - std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
}

//! A decimal number as written: its sign, the digits before the point without leading zeros and
//! those after it without trailing zeros.
struct DecimalText {
    bool negative = false;
    QString whole;
    QString decimals;

    // With digits before the point every decimal counts, inner zeros too (12.05 gives 4); without
    // them the zeros right after the point do not (0.00123 gives 3).
    int significantDigits() const
    {
        if (!whole.isEmpty()) {
            return int(whole.size() + decimals.size());
        }
        qsizetype zeros = 0;
        while (zeros < decimals.size() && decimals.at(zeros) == u'0') {
            ++zeros;
        }
        return int(decimals.size() - zeros);
    }

    double number() const
    {
        // Empty parts are filled with 0 so the C locale gets a full number: decimals "5" alone
        // becomes "0.5".
        const QString plain = (negative ? u"-"_s : QString()) + (whole.isEmpty() ? u"0"_s : whole) + u'.' +
                              (decimals.isEmpty() ? u"0"_s : decimals);
        return QLocale::c().toDouble(plain);
    }
};

//! A number of digits with the options' decimal point, read digit by digit, so that nothing of
//! it is rounded before it is checked.
std::optional<DecimalText> readDecimal(const QString &text, const QString &decimalPoint)
{
    // Only the first character of the decimal point counts; an empty one means '.'.
    const QChar point = decimalPoint.isEmpty() ? u'.' : decimalPoint.front();
    const QString t = text.trimmed();
    DecimalText out;
    qsizetype i = 0;
    // At most one sign, and only at the start.
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        out.negative = t.at(i) == u'-';
        ++i;
    }
    // Advances the shared index over a run of ASCII digits and returns that run.
    const auto digitsFrom = [&t, &i]() {
        const qsizetype start = i;
        while (i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9') {
            ++i;
        }
        return t.mid(start, i - start);
    };
    out.whole = digitsFrom();
    if (i < t.size() && t.at(i) == point) {
        ++i;
        out.decimals = digitsFrom();
    }
    // Anything left over (a second point, an inner space, an exponent) or no digit at all refuses
    // the text: "1.2.3", "+" and "." all give nothing.
    if (i != t.size() || (out.whole.isEmpty() && out.decimals.isEmpty())) {
        return std::nullopt;
    }
    // Normalising: "007.500" becomes whole "7" and decimals "5", and "0.0" leaves both empty.
    while (!out.whole.isEmpty() && out.whole.front() == u'0') {
        out.whole.remove(0, 1);
    }
    while (!out.decimals.isEmpty() && out.decimals.back() == u'0') {
        out.decimals.chop(1);
    }
    return out;
}

} // namespace

DecimalFieldValue fDecimalFieldValue(const QString &text, const db::FieldInfo &field, const QString &decimalPoint)
{
    std::optional<DecimalText> v = readDecimal(text, decimalPoint);
    if (!v) {
        // The same number with an exponent, its digits moved and none computed.
        const QChar point = decimalPoint.isEmpty() ? u'.' : decimalPoint.front();
        if (const std::optional<QString> digits = fWrittenOutNumber(text, point)) {
            v = readDecimal(*digits, decimalPoint);
        }
    }
    // Neither a value nor a refusal: the caller takes this as text that is no number.
    if (!v) {
        return {};
    }
    // A currency keeps four decimals; a decimal the precision and scale it declares, or any
    // number when it declares none.
    const bool declared = field.daoType == DaoType::Currency || field.typeName.contains(u'(');
    const int scale = field.daoType == DaoType::Currency ? 4 : field.scale;
    // Example: a currency "1.23456" keeps five decimals after trimming and is refused with 4.
    if (declared && v->decimals.size() > scale) {
        return {{}, u"has more decimals than the column keeps (%1)"_s.arg(scale)};
    }
    // Digits before the point: precision minus scale, so precision 10 and scale 2 allow 8; a
    // currency allows CurrencyDigits.
    const int before = field.daoType == DaoType::Currency ? CurrencyDigits : field.precision - scale;
    if (declared && v->whole.size() > before) {
        return {{}, u"has more digits than the column keeps (%1 before the point)"_s.arg(before)};
    }
    // Such a column is read back as a double: more digits would come back as another number.
    if (v->significantDigits() > DoubleDigits) {
        return {{}, u"has more digits than the column keeps (%1)"_s.arg(DoubleDigits)};
    }
    // No decimals left means a whole number: "-12.000" gives -12 as a qlonglong, and an empty
    // whole (from 0 or 0.00) converts to 0.
    if (v->decimals.isEmpty()) {
        return {(v->negative ? u"-"_s + v->whole : v->whole).toLongLong(), {}};
    }
    // Otherwise the double rebuilt from the trimmed digits.
    return {v->number(), {}};
}

WrittenForms FormsFromOptions()
{
    // Patterns and pivot are copied as stored; the decimal point keeps only its first character
    // and stays "." when the option is empty.
    const optionsRecord::StoredOptions options = optionsRecord::ReadStoredOptions();
    WrittenForms forms;
    forms.datePattern = options.outputDatePattern;
    forms.timePattern = options.outputTimePattern;
    forms.timestampPattern = options.outputTimestampPattern;
    if (!options.decimalPointCharacter.isEmpty()) {
        forms.decimalPoint = options.decimalPointCharacter.left(1);
    }
    forms.yy2000Pivot = options.yy2000Conversion;
    return forms;
}

std::optional<QString> fReadByEditPattern(QChar kind, const QString &text, const QString &pattern, int yy2000Pivot)
{
    // Builds one anchored regex from the pattern, with a capture group for each written part, and
    // keeps those parts in the same order in parts.
    QString regex = u"^"_s;
    QVector<Part> parts;
    for (const PatternCode &code : modEditPatterns::PatternCodes(pattern)) {
        // Separators match literally and capture nothing.
        if (code.part == Part::Separator) {
            regex += QRegularExpression::escape(QString(QChar(code.separator)));
            continue;
        }
        // A date part of a time, or a time part of a date, is not written.
        if ((kind == u'T' && modEditPatterns::isDatePart(code.part)) ||
            (kind == u'D' && modEditPatterns::isTimePart(code.part)) || (kind != u'S' && code.part == Part::Fraction)) {
            continue;
        }
        parts << code.part;
        switch (code.part) {
        case Part::Year4:
            regex += u"(\\d{4})"_s;
            break;
        case Part::MonthName:
            regex += nameAlternatives(true);
            break;
        case Part::DayName:
            regex += nameAlternatives(false);
            break;
        case Part::Fraction:
            regex += u"(\\d{1,9})"_s;
            break;
        default:
            // Every other part (two-digit year, month, day, hour, minute, second) is exactly two
            // digits.
            regex += u"(\\d{2})"_s;
            break;
        }
    }
    // A pattern with no part of this kind reads nothing.
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    // Case-insensitive, so month and day names match in any case.
    const QRegularExpression re(regex + u'$', QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = re.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    QString fraction;
    bool hasDate = false;
    // Parts not in the pattern stay 0, so a date with no month or day is refused below.
    for (int i = 0; i < parts.size(); ++i) {
        const QString captured = match.captured(i + 1);
        switch (parts.at(i)) {
        case Part::Year4:
            year = captured.toInt();
            hasDate = true;
            break;
        case Part::Year2:
            // A two-digit year is widened by FullYear with the pivot.
            year = modEditPatterns::FullYear(captured.toInt(), yy2000Pivot);
            hasDate = true;
            break;
        case Part::Month:
            month = captured.toInt();
            break;
        case Part::MonthName:
            month = monthOfName(captured);
            break;
        case Part::Day:
            day = captured.toInt();
            break;
        // A day name is only checked by the regex; the date comes from year, month and day.
        case Part::DayName:
            break;
        case Part::Hour:
            hour = captured.toInt();
            break;
        case Part::Minute:
            minute = captured.toInt();
            break;
        case Part::Second:
            second = captured.toInt();
            break;
        case Part::Fraction:
            fraction = captured;
            break;
        case Part::Separator:
            break;
        }
    }
    // For a date kind the time parts stay 0 and pass; an hour of 24 or a minute of 60 refuses the
    // text.
    const QTime time(hour, minute, second);
    if (!time.isValid()) {
        return std::nullopt;
    }
    const QString timeText = time.toString(u"HH:mm:ss"_s);
    if (kind == u'T') {
        return timeText;
    }
    const QDate date(year, month, day);
    // hasDate is set only by a year part, so a pattern without one cannot give a date or a
    // timestamp.
    if (!hasDate || !date.isValid()) {
        return std::nullopt;
    }
    const QString dateText = date.toString(u"yyyy-MM-dd"_s);
    if (kind == u'D') {
        return dateText;
    }
    // The fraction keeps every digit written, and at least six.
    while (fraction.size() < 6) {
        fraction += u'0';
    }
    // Example: fraction "5" becomes "500000", and a pattern with no fraction gives "000000".
    return dateText + u' ' + timeText + u'.' + fraction;
}

std::optional<QString> FieldReader::readDateTime(const QString &text, DaoType type) const
{
    // The field's own kind first; a date and time field takes any of the three.
    QVector<QChar> kinds;
    // The order sets which reading wins: a time field tries only the time pattern, a timestamp
    // field the timestamp then the date pattern, any other field timestamp, date, then time.
    if (type == DaoType::Time) {
        kinds = {u'T'};
    } else if (type == DaoType::TimeStamp) {
        kinds = {u'S', u'D'};
    } else {
        kinds = {u'S', u'D', u'T'};
    }
    for (const QChar kind : std::as_const(kinds)) {
        const QString &pattern = kind == u'D'   ? m_forms.datePattern
                                 : kind == u'T' ? m_forms.timePattern
                                                : m_forms.timestampPattern;
        // The first pattern that reads the text wins.
        if (auto value = fReadByEditPattern(kind, text, pattern, m_forms.yy2000Pivot)) {
            return value;
        }
    }
    // The canonical forms are read whatever the patterns: they cannot be taken for another date.
    static const QRegularExpression canonical(
        u"^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?)?$"_s);
    const QRegularExpressionMatch match = canonical.match(text.trimmed());
    // The date must be valid, and so must the time when one is written; the fraction is kept as
    // written, one to nine digits.
    if (match.hasMatch() && QDate::fromString(match.captured(1), Qt::ISODate).isValid() &&
        (!match.hasCaptured(2) || QTime::fromString(match.captured(2), u"HH:mm:ss"_s).isValid())) {
        // A 'T' between date and time becomes a space.
        return text.trimmed().replace(u'T', u' ');
    }
    // Last, a bare time, whatever the field's type.
    const QTime time = QTime::fromString(text.trimmed(), u"HH:mm:ss"_s);
    if (time.isValid()) {
        return time.toString(u"HH:mm:ss"_s);
    }
    return std::nullopt;
}

QVariant FieldReader::operator()(const QString &text, const db::FieldInfo &field, int lineNo) const
{
    // Only an exactly empty text is null; blanks go on to the type's reading.
    if (text.isEmpty()) {
        return {};
    }
    // Built here and thrown by the cases below: mismatch for text that is no value of the type,
    // refusal for a value the column cannot keep.
    const auto mismatch = [&]() {
        return DbError(ErrorNumber::DataTypeConversion, u"Data type conversion error."_s,
                       u"line %1, field %2: %3"_s.arg(lineNo).arg(field.name, text));
    };
    const auto refusal = [&](const QString &reason) {
        return DbError(ErrorNumber::Overflow, u"Overflow"_s,
                       u"line %1, field %2: %3 %4"_s.arg(lineNo).arg(field.name, text, reason));
    };
    switch (field.daoType) {
    case DaoType::Boolean: {
        const QString t = text.trimmed().toLower();
        // Compared trimmed and lower-cased, so -1 and 1 both read as true.
        if (t == u"true"_s || t == u"yes"_s || t == u"-1"_s || t == u"1"_s) {
            return true;
        }
        if (t == u"false"_s || t == u"no"_s || t == u"0"_s) {
            return false;
        }
        throw mismatch();
    }
    case DaoType::Byte:
    case DaoType::Integer:
    case DaoType::Long:
    case DaoType::BigInt: {
        const QString t = text.trimmed();
        // Once a point is refused, readDecimal with '.' admits only a sign and digits: "+12"
        // passes, while "1.0" and "1e3" are mismatches.
        if (!readDecimal(t, u"."_s) || t.contains(u'.')) {
            throw mismatch();
        }
        // Digits alone: a number that does not convert is out of every range.
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        const WholeRange range = wholeRange(field.daoType);
        // Example: "300" for a Byte is refused with "does not fit the column (0 to 255)".
        if (!ok || v < range.lowest || v > range.highest) {
            throw refusal(u"does not fit the column (%1 to %2)"_s.arg(range.lowest).arg(range.highest));
        }
        return v;
    }
    case DaoType::Currency:
    case DaoType::Numeric:
    case DaoType::Decimal: {
        const DecimalFieldValue v = fDecimalFieldValue(text, field, m_forms.decimalPoint);
        if (!v.refusal.isEmpty()) {
            throw refusal(v.refusal);
        }
        // No refusal and no value means fDecimalFieldValue found no number.
        if (!v.value.isValid()) {
            throw mismatch();
        }
        return v.value;
    }
    case DaoType::Single:
    case DaoType::Double:
    case DaoType::Float: {
        const std::optional<double> v = readNumber(text, m_forms.decimalPoint);
        if (!v) {
            throw mismatch();
        }
        return *v;
    }
    case DaoType::Date:
    case DaoType::Time:
    case DaoType::TimeStamp: {
        // Bound as the canonical text, so that a timestamp keeps all six digits of its fraction.
        const std::optional<QString> v = readDateTime(text, field.daoType);
        if (!v) {
            throw mismatch();
        }
        return *v;
    }
    case DaoType::Binary:
    case DaoType::VarBinary:
    case DaoType::LongBinary: {
        // A run writes a Blob's value as a quoted literal, its quotes doubled.
        const QString t = text.trimmed();
        // Example: 'it''s' becomes it's; a text not in quotes is kept as given, untrimmed.
        if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'')) {
            return t.mid(1, t.size() - 2).replace(u"''"_s, u"'"_s);
        }
        return text;
    }
    case DaoType::Guid:
        // QUuid::isNull is true both for text that does not parse and for the all-zero GUID, so
        // that one is matched by its text; the untrimmed text is returned.
        if (QUuid::fromString(text.trimmed()).isNull() && text.trimmed() != NullGuid) {
            throw refusal(u"is not a GUID"_s);
        }
        return text;
    case DaoType::Text:
    case DaoType::Char:
        // A field's size counts characters, also those that take two UTF-16 units.
        if (field.size > 0 && text.size() > field.size && characterCount(text) > field.size) {
            throw DbError(ErrorNumber::FieldTooSmall,
                          u"The field is too small to accept the amount of data you attempted to add."_s,
                          u"line %1, field %2"_s.arg(lineNo).arg(field.name));
        }
        return text;
    default:
        // Other types go in as the text read.
        return text;
    }
}

} // namespace kestrova::loadValues
