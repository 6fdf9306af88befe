#include "generation/modColumnValues.h"

#include "generation/ShortText.h"
#include "generation/modSQLWriters.h"
#include "generation/modValueChecks.h"
#include "generation/modValueSources.h"
#include "platform/UiService.h"
#include "shell/modConsistencyCheck.h"
#include "shell/modKestrova.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace kestrova::modColumnValues
{

using namespace modGenerateData;
using namespace Qt::StringLiterals;

namespace
{

//! Columns are filled up to this many characters at most.
constexpr long FillLimit = 2048;

//! The rule's own number range with an end of 0, empty or below the start read as the start.
long ruleRangeEnd(const ColumnRule &rule)
{
    return rule.endRange >= rule.startRange ? rule.endRange : rule.startRange;
}

//! The canonical form of a date, time or timestamp, as the refusal of one that is not names it.
const char16_t *canonicalForm(DataType type)
{
    switch (type) {
    case DataType::Date:
        return u"YYYY-MM-DD";
    case DataType::Time:
        return u"HH:MI:SS";
    default:
        return u"YYYY-MM-DD HH:MI:SS.nnnnnn";
    }
}

bool isDated(DataType type)
{
    return type == DataType::Date || type == DataType::Time || type == DataType::TimeStamp;
}

//! A constant of a date, time or timestamp column in the output format's form, as generated
//! values are; a constant of another type as typed. Nothing, after a message, for a date, time
//! or timestamp that does not exist (it would reach the target as typed), or for a fraction of a
//! second that the column does not keep.
std::optional<QString> constantInOutputForm(const RunState &run, const ColumnRule &rule)
{
    QString value = rule.constantValue;
    bool valid = true;
    switch (rule.dataType) {
    case DataType::Date:
        valid = modConsistencyCheck::fValidDate(value, false);
        break;
    case DataType::Time:
        valid = modConsistencyCheck::fValidTime(value, false);
        break;
    case DataType::TimeStamp:
        valid = modConsistencyCheck::fValidTimestamp(value, false);
        break;
    default:
        return rule.constantValue;
    }
    if (!valid) {
        modValueChecks::RefuseColumnValue(run,
                                          u"Data type "_s + rule.dataTypeName + u" must be written as "_s +
                                              QStringView(canonicalForm(rule.dataType)) + u"."_s,
                                          rule.constantValue);
        return std::nullopt;
    }
    if (const std::optional<QString> reason =
            modValueChecks::fFractionRefusal(value, rule.numericPrecision, rule.numericScale)) {
        modValueChecks::RefuseColumnValue(run, *reason, rule.constantValue);
        return std::nullopt;
    }
    switch (rule.dataType) {
    case DataType::Date:
        return modSQLWriters::fOutputDate(run, value);
    case DataType::Time:
        return modSQLWriters::fOutputTime(run, value);
    default:
        return modSQLWriters::fOutputTimestamp(run, value);
    }
}

bool isFilled(const ColumnRule &rule)
{
    return isCode(rule.fillTheColumn, u'B') || isCode(rule.fillTheColumn, u'E');
}

//! Checks the value for its column as the run sends it, cutting or bounding what it cannot hold;
//! false for a number column's text that is no number.
bool repairedValue(const RunState &run, const ColumnRule &rule, QString &value)
{
    const auto *range = rule.wholeNumberRange ? &*rule.wholeNumberRange : nullptr;
    return modValueChecks::fValidateColumnValue(run, value, rule.characterMaximumLength, rule.numericPrecision,
                                                rule.numericScale, rule.dataType, rule.dataTypeName,
                                                rule.generatedValueTooLarge, false, range);
}

//! Whether the column's character set holds every character of the value; one it does not hold
//! stops the run with a message naming it, since the server refuses the row rather than store
//! another character.
bool heldByTheColumn(const RunState &run, const ColumnRule &rule, const QString &value)
{
    // Every character set holds ASCII: most values need no look-up of their column's collation.
    if (std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        return true;
    }
    const textCollation::TextCollation &collation = run.textCollationOf(rule);
    const std::optional<char32_t> notHeld = collation.notHeldIn(value);
    if (!notHeld) {
        return true;
    }
    modValueChecks::RefuseColumnValue(run,
                                      u"The character set of the column's collation "_s + collation.name() +
                                          u" does not hold the character "_s + QString::fromUcs4(&*notHeld, 1) +
                                          u" (U+"_s +
                                          QString::number(quint32(*notHeld), 16).toUpper().rightJustified(4, u'0') +
                                          u"): the server refuses the value."_s,
                                      value);
    return false;
}

//! The same, where a number column's text that is no number stops the run with a message naming it.
bool checkedValue(const RunState &run, const ColumnRule &rule, QString &value)
{
    const QString before = value;
    if (repairedValue(run, rule, value)) {
        return heldByTheColumn(run, rule, value);
    }
    modValueChecks::RefuseColumnValue(
        run, u"Data type "_s + rule.dataTypeName + u" must be numeric with no digit grouping symbols."_s, before);
    return false;
}

//! n before ("B") or after ("E") the value; "" for any other code.
QString concatenated(const QString &code, const QString &value, long n)
{
    if (isCode(code, u'B')) {
        return QString::number(n) + value;
    }
    if (isCode(code, u'E')) {
        return value + QString::number(n);
    }
    return {};
}

//! The value padded to the rule's column with the fill character or digit.
QString filled(const RunState &run, const ColumnRule &rule, const QString &value)
{
    QChar fill;
    long count = 0;
    if (rule.dataType == DataType::Character) {
        fill = run.options.fillCharacter.isEmpty() ? QChar(u' ') : run.options.fillCharacter.front();
        const long room = rule.characterMaximumLength - long(value.size());
        count = room <= FillLimit ? room : FillLimit - long(value.size());
    } else {
        fill = run.options.fillDigit.isEmpty() ? QChar(u' ') : run.options.fillDigit.front();
        // A floating column declares no scale: its digits before the point are the precision's.
        count = long(rule.numericPrecision) - std::max(0, rule.numericScale) - long(value.size());
    }
    if (count <= 0) {
        return value;
    }
    if (isCode(rule.fillTheColumn, u'B')) {
        return QString(count, fill) + value;
    }
    if (isCode(rule.fillTheColumn, u'E')) {
        return value + QString(count, fill);
    }
    return value;
}

//! Appends the value of a column generated by its data type (code "D"); true when it is the
//! whole number n as QString::number writes it.
bool appendGeneratedValue(const RunState &run, const ColumnRule &rule, long n, QString &out)
{
    ShortText digits;
    switch (rule.dataType) {
    case DataType::Character: {
        digits.addNumber(n);
        const long room = rule.characterMaximumLength - long(digits.size());
        if (rule.name.size() <= room) {
            out += rule.name;
        } else if (room > 0) {
            // Never half of a character beyond the basic plane.
            const bool split = rule.name.at(room - 1).isHighSurrogate() && rule.name.at(room).isLowSurrogate();
            out += QStringView(rule.name).left(split ? room - 1 : room);
        }
        digits.appendTo(out);
        return false;
    }
    case DataType::Date:
        modValueChecks::appendGeneratedDate(run, out, rule.dateTimeIncrement);
        return false;
    case DataType::Time:
        modValueChecks::appendGeneratedTime(run, out, rule.dateTimeIncrement);
        return false;
    case DataType::TimeStamp:
        modValueChecks::appendGeneratedTimestamp(run, out, rule.dateTimeIncrement);
        return false;
    case DataType::Integer:
    case DataType::LongInteger:
    case DataType::Single:
    case DataType::Double:
    case DataType::Currency:
    case DataType::BigInteger:
    case DataType::TinyInteger:
    case DataType::Variant:
        digits.addNumber(n);
        digits.appendTo(out);
        return true;
    case DataType::Boolean: {
        QString constant = rule.constantIsNull ? QString() : rule.constantValue;
        out += fBooleanValue(constant);
        return false;
    }
    case DataType::Blob:
        out += u"Blob is not supported yet"_s;
        return false;
    case DataType::Unknown:
        break;
    }
    out += u'?';
    return false;
}

//! A Boolean read from a value source is written as the format's own literal, so that no text
//! of the source reaches a statement; a value that is no Boolean is refused with a message.
bool sourceBoolean(const RunState &run, QString &value)
{
    const std::optional<bool> truth = fBooleanTruth(value);
    if (!truth) {
        modValueChecks::RefuseColumnValue(run, u"Data type Boolean must be True or False."_s, value);
        return false;
    }
    const modSQLWriters::Dialect &dialect = modSQLWriters::currentDialect();
    if (dialect.trueLiteral != nullptr) {
        value = QString::fromUtf16(*truth ? dialect.trueLiteral : dialect.falseLiteral);
    }
    return true;
}

//! Makes into `value` what a rule whose value follows from the number makes of n, filled, before
//! the value check; true where it is n as QString::number writes it.
bool madeOfNumber(const RunState &run, const ColumnRule &rule, long n, QString &value, bool hasConstant)
{
    bool wholeNumber = false;
    if (hasConstant) {
        // A constant of a text or number column is written as typed.
        value = isCode(rule.concatValueWithId, u'B') || isCode(rule.concatValueWithId, u'E')
                    ? concatenated(rule.concatValueWithId, rule.constantValue, n)
                    : rule.constantValue;
    } else {
        value.truncate(0);
        wholeNumber = appendGeneratedValue(run, rule, n, value);
    }
    if (isFilled(rule)) {
        value = filled(run, rule, value);
        return false;
    }
    return wholeNumber;
}

//! A text or number column: the kinds whose value a number makes.
bool madeOfNumbers(DataType type)
{
    using modGenerateData::ValueKind;
    const ValueKind kind = modGenerateData::kindOf(type);
    return kind == ValueKind::Character || kind == ValueKind::Number;
}

bool followsFromNumber(const ColumnRule &rule, bool hasConstant)
{
    return (hasConstant || isCode(rule.codeGenerateDataType, u'D')) && madeOfNumbers(rule.dataType);
}

NumberValue valueOfNumber(const RunState &run, const ColumnRule &rule, long n, QString &value, bool hasConstant)
{
    if (madeOfNumber(run, rule, n, value, hasConstant) &&
        modValueChecks::fWholeNumberFits(n, rule.numericPrecision, rule.numericScale, rule.dataType,
                                         rule.wholeNumberRange ? &*rule.wholeNumberRange : nullptr)) {
        return NumberValue::WholeNumber;
    }
    return repairedValue(run, rule, value) ? NumberValue::Checked : NumberValue::Refused;
}

} // namespace

bool fMadeFromRuleCounter(const ColumnRule &rule)
{
    return isDated(rule.dataType) && !fHasConstantValue(rule) && isCode(rule.codeGenerateDataType, u'D');
}

bool fGenerateColumnValue(RunState &run)
{
    const ColumnRule &rule = *run.columnRule;
    QString &value = run.value;
    run.valueNumber.reset();

    long n = run.rangeCounter;
    if (rule.startRange > 0) {
        const long end = ruleRangeEnd(rule);
        if (isCode(rule.rangeOrder, u'R')) {
            const long span = end - rule.startRange + 1;
            n = std::min(end, rule.startRange + long(std::floor(double(span) * fRandomFraction())));
        } else {
            n = fSequentialRangeValue(run, rule.startRange, end);
        }
    }

    const bool hasConstant = fHasConstantValue(rule);
    if (followsFromNumber(rule, hasConstant)) {
        // Made in the buffer of the value before it: most values of a run are generated.
        switch (valueOfNumber(run, rule, n, value, hasConstant)) {
        case NumberValue::WholeNumber:
            run.valueNumber = n;
            return true;
        case NumberValue::Checked:
            return true;
        case NumberValue::Refused:
            modValueChecks::RefuseColumnValue(
                run, u"Data type "_s + rule.dataTypeName + u" must be numeric with no digit grouping symbols."_s,
                value);
            return false;
        }
    }

    // The rule panel offers neither the row's number nor a fill for a date, time or timestamp: a
    // code a rule holds from elsewhere would only make a date that does not exist.
    const bool dated = isDated(rule.dataType);
    const bool fill = !dated && isFilled(rule);
    if (!hasConstant && isCode(rule.codeGenerateDataType, u'D')) {
        value.truncate(0);
        appendGeneratedValue(run, rule, n, value);
        if (fill) {
            value = fFillTheColumn(run, value);
        }
        return checkedValue(run, rule, value);
    }

    value = QString();
    bool fromSource = false;
    if (hasConstant) {
        std::optional<QString> constant = constantInOutputForm(run, rule);
        if (!constant) {
            return false;
        }
        value = std::move(*constant);
    } else if (isCode(rule.codeGenerateDataType, u'V')) {
        if (!modValueSources::fGetValueSourceValue(run, value)) {
            return false;
        }
        fromSource = true;
    }
    // Constants and values from sources, not generated values, take the row's number.
    if ((hasConstant || fromSource) && !dated &&
        (isCode(rule.concatValueWithId, u'B') || isCode(rule.concatValueWithId, u'E'))) {
        value = fConcatValueWithId(run, value, n);
    }
    if (fill) {
        value = fFillTheColumn(run, value);
    }
    if (!checkedValue(run, rule, value)) {
        return false;
    }
    if (fromSource && rule.dataType == DataType::Boolean) {
        return sourceBoolean(run, value);
    }
    return true;
}

long fSequentialRangeValue(const RunState &run, long start, long end)
{
    // An end of 0, or one below the start, is a range of the start alone.
    if (end < start) {
        end = start;
    }
    const long span = end - start + 1;
    const long r = run.stagingRowId % span;
    return r == 0 ? end : start - 1 + r;
}

QString fConcatValueWithId(const RunState &run, const QString &value, long n)
{
    return concatenated(run.columnRule != nullptr ? run.columnRule->concatValueWithId : QString(), value, n);
}

QString fFillTheColumn(const RunState &run, const QString &value)
{
    return filled(run, *run.columnRule, value);
}

bool fHasConstantValue(const ColumnRule &rule)
{
    return !rule.constantIsNull && !rule.constantValue.isEmpty() && rule.dataType != DataType::Boolean;
}

bool fValueFollowsFromNumber(const ColumnRule &rule)
{
    return followsFromNumber(rule, fHasConstantValue(rule));
}

NumberValue fMakeValueOfNumber(const RunState &run, const ColumnRule &rule, long n, QString &value)
{
    return valueOfNumber(run, rule, n, value, fHasConstantValue(rule));
}

std::optional<QString> fValueOfNumber(const RunState &run, const ColumnRule &rule, long n, bool checked)
{
    QString value;
    if (!fValueFollowsFromNumber(rule)) {
        return std::nullopt;
    }
    if (!checked) {
        madeOfNumber(run, rule, n, value, fHasConstantValue(rule));
        return value;
    }
    if (fMakeValueOfNumber(run, rule, n, value) == NumberValue::Refused) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> fBooleanTruth(const QString &value)
{
    const QString text = value.trimmed().toUpper();
    if (text == u"TRUE" || text == u"1" || text == u"-1") {
        return true;
    }
    if (text == u"FALSE" || text == u"0") {
        return false;
    }
    return std::nullopt;
}

QString fBooleanValue(QString &value)
{
    if (value.isEmpty()) {
        value = fRandomBetween(1, 2) == 1 ? u"TRUE"_s : u"FALSE"_s;
    }
    const modSQLWriters::Dialect &dialect = modSQLWriters::currentDialect();
    if (dialect.trueLiteral == nullptr) {
        return value;
    }
    const bool truth = value.toUpper() == u"TRUE";
    const char16_t *literal = truth ? dialect.trueLiteral : dialect.falseLiteral;
    // The literals are the dialect table's own lasting texts: no copy for each value.
    return QString::fromRawData(reinterpret_cast<const QChar *>(literal), std::char_traits<char16_t>::length(literal));
}

} // namespace kestrova::modColumnValues
