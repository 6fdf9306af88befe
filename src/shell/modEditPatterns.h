#pragma once

#include <QList>
#include <QString>

//! Edit patterns: how a date, a time or a timestamp is laid out as text, stored as a string of
//! 4-character codes (Y001 YYYY, Y002 YY, M001 MM, M002 MMM, D001 DD, D002 DDD, H001 HH,
//! I001 MI, S001 SS, N001 NNNNNN, C001 to C009 the separators / - . , ; blank _ \ :).
//! A group of four characters that is no code, and an incomplete last group, mean nothing.
namespace kestrova::modEditPatterns
{

//! What a code of a pattern stands for, dates' parts first, then times'.
enum class PatternPart { Year4, Year2, Month, MonthName, Day, DayName, Hour, Minute, Second, Fraction, Separator };

//! One code of the patterns: the one table that every reader and writer of patterns keeps to.
struct PatternCode {
    const char16_t *code;    //!< "Y001"
    const char16_t *display; //!< what the pattern dialogs show: "YYYY"
    PatternPart part;
    char16_t separator; //!< the character of a separator code
};

constexpr bool isDatePart(PatternPart part)
{
    return part <= PatternPart::DayName;
}

constexpr bool isTimePart(PatternPart part)
{
    return part >= PatternPart::Hour && part <= PatternPart::Second;
}

//! The code that a group of four characters is, or null.
const PatternCode *findPatternCode(QStringView group);

//! The codes of the pattern in their order; groups that are no code are left out.
QList<PatternCode> PatternCodes(QStringView pattern);

//! The year of a two-digit year (0 to 99): up to the pivot in the 2000s, above it in the 1900s.
constexpr int FullYear(int twoDigitYear, int yy2000Pivot)
{
    return twoDigitYear + (twoDigitYear <= yy2000Pivot ? 2000 : 1900);
}

//! Writes the readable form of the pattern ("Y001C002M001C002D001" → "YYYY-MM-DD") into display.
void EditPatternToDisplay(const QString &pattern, QString &display);

//! Lays out a value by the pattern. The kind says what the value is: "D" a date, "T" a time,
//! "S" a timestamp of 26 characters (the date from character 1, the time from character 12 and
//! the six fraction characters from character 21). Date and time parts are read as ISO text or
//! as the locale writes them; month and day names follow the locale. A part that cannot be
//! read, and the fraction of a date or a time, give nothing.
QString fEditPatternToFormat(const QString &kind, const QString &value, const QString &pattern);

} // namespace kestrova::modEditPatterns
