#include "generation/modInputConversion.h"

#include "generation/modSQLWriters.h"
#include "generation/modValueChecks.h"
#include "platform/Errors.h"
#include "shell/modCommonHelpers.h"
#include "shell/modConsistencyCheck.h"
#include "shell/modEditPatterns.h"
#include "shell/modKestrova.h"

#include <QHash>

#include <map>

namespace kestrova::modInputConversion
{

using namespace Qt::StringLiterals;
using modGenerateData::RunState;
using modGenerateData::ValueKind;
using modGenerateData::ValueSourceSettings;

namespace
{

//! The number that a text's leading digits form, blanks skipped; 0 when no digit leads.
int leadingDigits(const QString &text)
{
    int number = 0;
    for (const QChar c : text) {
        if (c == u' ') {
            continue;
        }
        if (c < u'0' || c > u'9') {
            break;
        }
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

//! A piece cut to its part's width or padded on the right with blanks.
QString fitted(const QString &piece, qsizetype width)
{
    return piece.size() >= width ? piece.left(width) : piece + QString(width - piece.size(), u' ');
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

//! The case folding of the values database's comparison: ASCII letters only.
QString asciiFolded(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return folded;
}

//! One conversion code's pairs, first pair first, as the values database finds them.
struct ConversionTable {
    QHash<QString, QString> byAsciiFolded;
    QHash<QString, QString> byCaseFolded;
};

std::map<long, ConversionTable> s_conversionCodes;

const ConversionTable &conversionTable(long conversionCodeId)
{
    const auto known = s_conversionCodes.find(conversionCodeId);
    if (known != s_conversionCodes.end()) {
        return known->second;
    }
    if (!modKestrova::gValuesDB || !modKestrova::gValuesDB->isOpen()) {
        throw Error(ErrorNumber::ObjectNotSet, u"Object variable or With block variable not set"_s);
    }
    ConversionTable table;
    db::Recordset rs = modKestrova::valuesDb().openRecordset(
        u"select [Code], [Value] from [Conversion Code Value] where [FK CNV Id] = ?"_s, {qlonglong(conversionCodeId)});
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant code = rs.value(0);
        if (code.isNull()) {
            continue;
        }
        // The first pair found answers, as the lookup query would.
        const QString text = code.toString();
        const QString ascii = asciiFolded(text);
        if (!table.byAsciiFolded.contains(ascii)) {
            table.byAsciiFolded.insert(ascii, rs.text(u"Value"_s));
        }
        const QString folded = text.toCaseFolded();
        if (!table.byCaseFolded.contains(folded)) {
            table.byCaseFolded.insert(folded, rs.text(u"Value"_s));
        }
    }
    return s_conversionCodes.emplace(conversionCodeId, std::move(table)).first->second;
}

} // namespace

namespace
{

ValueKind currentKind(const RunState &run)
{
    return run.columnRule != nullptr ? modGenerateData::kindOf(run.columnRule->dataType) : ValueKind::None;
}

//! A pattern that names at least one edit-pattern code. The permitted-values import stores 0 for
//! "no pattern", which reads nothing and would give every value its kind's default.
bool namesACode(const QString &pattern)
{
    return !modEditPatterns::PatternCodes(pattern).isEmpty();
}

//! A date, time or timestamp as a value list holds it (the forms its maintenance accepts, and the
//! permitted values of a model): YYYY-MM-DD, HH:MI:SS, or both with a blank or a T between; the
//! seconds and a fraction of up to six digits may be left out. The kind's canonical text, or ""
//! when the value has no such form.
QString listDateTime(ValueKind kind, QStringView value)
{
    value = value.trimmed();
    QString date;
    if (value.size() >= 10 && value[4] == u'-' && value[7] == u'-') {
        date = value.left(10).toString();
        value = value.sliced(10);
        if (!value.isEmpty() && value[0] != u' ' && value[0] != u'T') {
            return {};
        }
        value = value.isEmpty() ? value : value.sliced(1).trimmed();
    } else if (kind != ValueKind::Time) {
        return {};
    }
    QString time = u"00:00:00"_s;
    QString fraction = u"000000"_s;
    // A time keeps the fraction as given; without one it stays HH:MI:SS.
    QString timeFraction;
    if (!value.isEmpty()) {
        const qsizetype point = value.indexOf(u'.');
        const QStringView clock = point < 0 ? value : value.left(point);
        if (clock.size() == 5) {
            time = clock + u":00"_s;
        } else if (clock.size() == 8) {
            time = clock.toString();
        } else {
            return {};
        }
        if (point >= 0) {
            const QStringView digits = value.sliced(point + 1);
            if (digits.isEmpty() || digits.size() > 6 || !modConsistencyCheck::fAllDigits(digits.toString())) {
                return {};
            }
            fraction = digits + QString(6 - digits.size(), u'0');
            timeFraction = u'.' + digits;
        }
    } else if (kind == ValueKind::Time) {
        return {};
    }
    QString text;
    bool valid = false;
    if (kind == ValueKind::Date) {
        text = date;
        valid = modConsistencyCheck::fValidDate(text, false);
    } else if (kind == ValueKind::Time) {
        text = time + timeFraction;
        valid = modConsistencyCheck::fValidTime(text, false);
    } else {
        text = date + u' ' + time + u'.' + fraction;
        valid = modConsistencyCheck::fValidTimestamp(text, false);
    }
    return valid ? text : QString();
}

} // namespace

bool inputValuesQuoted(const RunState &run, const ValueSourceSettings &settings)
{
    const ValueKind kind = currentKind(run);
    if (kind == ValueKind::None) {
        return false;
    }
    if (settings.inputValueInQuotes == u"Q") {
        return true;
    }
    if (settings.inputValueInQuotesNull || settings.inputValueInQuotes == u"D") {
        return run.options.inQuotes[size_t(kind)];
    }
    return false;
}

bool ConvertInputValue(const RunState &run, const ValueSourceSettings &settings, QString &value)
{
    if (inputValuesQuoted(run, settings)) {
        value = modCommonHelpers::fStripOuterCharacters(value);
    }
    // A code stands for the value itself: a date it stands for is read and checked as any other.
    if (settings.conversionCodeId > 0) {
        value = conversionCodeValue(settings.conversionCodeId, value);
    }
    const ValueKind kind = currentKind(run);
    const modGenerateData::RunOptions &options = run.options;
    if (kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::TimeStamp) {
        const bool ownPattern = namesACode(settings.inputDatetimeEditPattern);
        const QString &pattern = ownPattern                ? settings.inputDatetimeEditPattern
                                 : kind == ValueKind::Date ? options.inDatePattern
                                 : kind == ValueKind::Time ? options.inTimePattern
                                                           : options.inTimestampPattern;
        // A value list holds its dates and times in its own forms, whatever layout the options
        // give the files that values are read from; another database hands its times and
        // timestamps over in those forms, with every digit of their fractions.
        const bool ownForms = settings.type == u"V" || settings.type == u"O";
        QString canonical = !ownPattern && ownForms ? listDateTime(kind, value) : QString();
        if (canonical.isEmpty()) {
            const QString parserKind = kind == ValueKind::Date ? u"D"_s : kind == ValueKind::Time ? u"T"_s : u"S"_s;
            QString rest = value;
            const std::optional<QString> read = readInputEditPattern(parserKind, rest, pattern, options.yy2000Pivot);
            if (!read) {
                // A value put in place of one that cannot be read would be stored without a word.
                QString form;
                modEditPatterns::EditPatternToDisplay(pattern, form);
                modValueChecks::RefuseColumnValue(
                    run, u"Data type "_s + run.columnRule->dataTypeName + u" must be written as "_s + form + u"."_s,
                    value);
                return false;
            }
            canonical = *read;
        }
        if (const std::optional<QString> reason = modValueChecks::fFractionRefusal(
                canonical, run.columnRule->numericPrecision, run.columnRule->numericScale)) {
            modValueChecks::RefuseColumnValue(run, *reason, value);
            return false;
        }
        if (kind == ValueKind::Date) {
            value = modSQLWriters::fOutputDate(run, canonical);
        } else if (kind == ValueKind::Time) {
            value = modSQLWriters::fOutputTime(run, canonical);
        } else {
            value = modSQLWriters::fOutputTimestamp(run, canonical);
        }
    }
    return true;
}

std::optional<QString> readInputEditPattern(const QString &kind, QString &value, const QString &pattern,
                                            int yy2000Pivot)
{
    if (kind != u"D" && kind != u"T" && kind != u"S") {
        return QString();
    }
    QString year = u"2000"_s;
    QString month = u"01"_s;
    QString day = u"01"_s;
    QString hour = u"00"_s;
    QString minute = u"00"_s;
    QString second = u"00"_s;
    QString fraction = u"000000"_s;
    bool fractionRead = false;
    if (pattern.isEmpty()) {
        return u""_s;
    }

    // Takes count characters from the front of the value; false when fewer are left.
    const auto take = [&value](qsizetype count, QString &piece) {
        if (value.size() < count) {
            return false;
        }
        piece = value.left(count);
        value.remove(0, count);
        return true;
    };
    const QList<modEditPatterns::PatternCode> codes = modEditPatterns::PatternCodes(pattern);
    for (const modEditPatterns::PatternCode &code : codes) {
        QString piece;
        bool ok = true;
        switch (code.part) {
        case modEditPatterns::PatternPart::Year4:
            ok = take(4, piece);
            year = fitted(piece, 4);
            break;
        case modEditPatterns::PatternPart::Year2: {
            ok = take(2, piece);
            const QString yy = fitted(piece, 2);
            // The century goes before the two characters as they stand.
            year = QString::number(modEditPatterns::FullYear(leadingDigits(yy), yy2000Pivot) / 100) + yy;
            break;
        }
        case modEditPatterns::PatternPart::Month:
            ok = take(2, piece);
            month = fitted(piece, 2);
            break;
        case modEditPatterns::PatternPart::Day:
            ok = take(2, piece);
            day = fitted(piece, 2);
            break;
        case modEditPatterns::PatternPart::Hour:
            ok = take(2, piece);
            hour = fitted(piece, 2);
            break;
        case modEditPatterns::PatternPart::Minute:
            ok = take(2, piece);
            minute = fitted(piece, 2);
            break;
        case modEditPatterns::PatternPart::Second:
            ok = take(2, piece);
            second = fitted(piece, 2);
            break;
        case modEditPatterns::PatternPart::Fraction:
            ok = take(6, piece);
            fraction = fitted(piece, 6);
            fractionRead = true;
            break;
        case modEditPatterns::PatternPart::Separator:
            ok = take(1, piece);
            break;
        case modEditPatterns::PatternPart::MonthName:
        case modEditPatterns::PatternPart::DayName:
            // Names are not read: they take nothing from the value.
            break;
        }
        if (!ok) {
            return std::nullopt;
        }
    }

    QString text;
    bool accepted = false;
    if (kind == u"D") {
        text = year + u'-' + month + u'-' + day;
        accepted = modConsistencyCheck::fValidDate(text, false);
    } else if (kind == u"T") {
        text = hour + u':' + minute + u':' + second;
        // A fraction of a second is kept: one the pattern reads, or one that follows the seconds
        // ending the pattern.
        if (fractionRead) {
            text += u'.' + fraction;
        } else if (!codes.isEmpty() && codes.last().part == modEditPatterns::PatternPart::Second &&
                   value.startsWith(u'.')) {
            text += value;
        }
        accepted = modConsistencyCheck::fValidTime(text, false);
    } else {
        text = year + u'-' + month + u'-' + day + u' ' + hour + u':' + minute + u':' + second + u'.' + fraction;
        accepted = modConsistencyCheck::fValidTimestamp(text, false);
    }
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

QString fParseInputEditPattern(const QString &kind, QString &value, const QString &pattern, int yy2000Pivot)
{
    if (std::optional<QString> text = readInputEditPattern(kind, value, pattern, yy2000Pivot)) {
        return *text;
    }
    return kind == u"D" ? u"2000-01-01"_s : kind == u"T" ? u"00:00:00"_s : u"2000-01-01 00:00:00.000000"_s;
}

QString conversionCodeValue(long conversionCodeId, const QString &code)
{
    const ConversionTable &table = conversionTable(conversionCodeId);
    const auto ascii = table.byAsciiFolded.constFind(asciiFolded(code));
    if (ascii != table.byAsciiFolded.constEnd()) {
        return ascii.value();
    }
    if (!isAscii(code)) {
        const auto folded = table.byCaseFolded.constFind(code.toCaseFolded());
        if (folded != table.byCaseFolded.constEnd()) {
            return folded.value();
        }
    }
    return code;
}

void forgetConversionCode(long conversionCodeId)
{
    s_conversionCodes.erase(conversionCodeId);
}

void forgetConversionCodes()
{
    s_conversionCodes.clear();
}

} // namespace kestrova::modInputConversion
