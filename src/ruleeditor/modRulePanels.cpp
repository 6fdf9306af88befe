/*
 * Reads and writes the rows behind the rule panels: a scenario's table insert rules, table delete
 * rules and column insert rules in definition gDBSId, where a ruleSetTSOId of 0 selects the
 * default rules. Range boxes are parsed by fRangeBoxValue and checked by ValidateTTRData or
 * ValidateTCRData before the Write procedures store them; the writes take their values as given.
 * Each read throws noCurrentRecord when its row is missing, and each write checks that its row
 * exists before updating. Writing a table rule recomputes the scenario's quantities, and writing a
 * column rule stores the rule order and quantities, each in the same transaction as the update.
 */
#include "ruleeditor/modRulePanels.h"

#include "definitions/DataTypeMaps.h"
#include "definitions/TableFilters.h"
#include "generation/modValueChecks.h"
#include "platform/Errors.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "scenarios/RuleOrder.h"
#include "scenarios/RuleRows.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/modKestrova.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace kestrova::modRulePanels
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

// Copies the current row into a map keyed by field name; where two fields share a name, the later
// one's value is kept.
QVariantMap rowOf(const db::Recordset &rs)
{
    QVariantMap row;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        row.insert(rs.field(i).name, rs.value(i));
    }
    return row;
}

//! The data types whose rules keep an output pattern for dates and times.
bool isDateTimeType(const QString &dataType)
{
    return dataType == u"Date"_s || dataType == u"Time"_s || dataType == u"TimeStamp"_s;
}

// Matches a number after optional leading whitespace, with sign, decimal point and exponent;
// whatever follows it is ignored, so "12abc" yields "12".
const QRegularExpression &leadingNumber()
{
    static const QRegularExpression pattern(u"^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"_s);
    return pattern;
}

} // namespace

// Text with no leading number, including empty text, gives 0, so an empty box reads as 0. "3.5"
// gives 4, "2.5" gives 2 and " 7 days" gives 7, while "1e10" gives nullopt because it lies outside
// the bounds.
std::optional<long> fRangeBoxValue(const QString &text)
{
    const QRegularExpressionMatch match = leadingNumber().match(text);
    if (!match.hasMatch()) {
        return 0;
    }
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double value = std::nearbyint(match.captured(1).toDouble());
    // The bounds are those of a 32-bit integer whatever the width of long, matching the range
    // named in outOfRangeMessage.
    if (!std::isfinite(value) || value > std::numeric_limits<qint32>::max() ||
        value < std::numeric_limits<qint32>::min()) {
        return std::nullopt;
    }
    return static_cast<long>(value);
}

// Unlike fRangeBoxValue, this requires the whole text to be one number, with only whitespace
// around it: "12abc" and "" are both rejected.
bool fIsNumeric(const QString &text)
{
    static const QRegularExpression pattern(u"^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"_s);
    return pattern.match(text).hasMatch();
}

QString outOfRangeMessage()
{
    return u"Please enter a number from -2147483648 to 2147483647"_s;
}

// The LEFT JOIN lets a rule whose table row is missing still be read; only a missing rule throws.
TableRuleDetails ReadTableRule(long ruleSetTSOId, long tableRuleId)
{
    RepositoryScope repository;
    db::Recordset rule = repository.db().openRecordset(
        u"SELECT r.[Start Range], r.[End Range], r.[Quantity], t.[Owner], t.[Name] FROM [TSO Insert Table Rule] r "
        "LEFT JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
        "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Id] = ?"_s,
        {key(gDBSId), key(ruleSetTSOId), key(tableRuleId)});
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(tableRuleId));
    }
    return {static_cast<long>(rule.number(u"Start Range"_s)), static_cast<long>(rule.number(u"End Range"_s)),
            static_cast<long>(rule.number(u"Quantity"_s)), rule.text(u"Owner"_s), rule.text(u"Name"_s)};
}

// An empty result means the range is accepted. An end of 0 passes the order check, so start 5 and
// end 0 pass; start 5 and end 3 fail the order check; start 0 and end 10, or start -1 and end 0,
// get the greater-than-zero message. Either value being nullopt gives the out-of-range message.
QString ValidateTTRData(std::optional<long> start, std::optional<long> end)
{
    if (!start || !end) {
        return outOfRangeMessage();
    }
    if (*start <= *end || *end == 0) {
        return *start >= 1 ? QString() : u"Please enter a start number greater than zero"_s;
    }
    return u"Start number must be less than or equal to end number"_s;
}

// Returns the quantity as stored after any recomputation. A default rule (ruleSetTSOId 0) takes
// its quantity from the range alone; a scenario rule's quantity comes from fChildQuantity, which
// is also given the rule's Id.
long WriteTableRule(long ruleSetTSOId, long tableRuleId, long start, long end, QString *label)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const QVariantList keys = {key(gDBSId), key(ruleSetTSOId), key(tableRuleId)};
    const QVariant found = db.scalar(
        u"SELECT COUNT(*) FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s, keys);
    // The existence check comes before the transaction, so a missing rule throws before anything
    // is written.
    if (found.toLongLong() == 0) {
        throw noCurrentRecord(u"TSO Insert Table Rule "_s + QString::number(tableRuleId));
    }
    // Dependencies belong to a scenario's own rules: a default rule takes the quantity of its range.
    long quantity = ruleSetTSOId == 0 ? modTTRandRTDmaintenance::fRangeQuantity(start, end)
                                      : modTTRandRTDmaintenance::fChildQuantity(tableRuleId, start, end);
    // The update and the recomputed quantities of the rules that follow from this one are
    // committed together.
    db::Transaction transaction(db);
    db.execute(u"UPDATE [TSO Insert Table Rule] SET [Start Range] = ?, [End Range] = ?, [Quantity] = ? "
               "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s,
               QVariantList{key(start), key(end), key(quantity)} + keys);
    if (ruleSetTSOId > 0) {
        // The rules generated from this one follow its new quantity.
        modParentChildDiagram::RecomputeQuantities();
        // The stored quantity is read again because RecomputeQuantities may have replaced the one
        // just written.
        quantity = static_cast<long>(
            db.scalar(u"SELECT [Quantity] FROM [TSO Insert Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                      "AND [Id] = ?"_s,
                      keys)
                .toLongLong());
    }
    transaction.commit();
    // The label is built only for scenario rules and only when the caller asks for one, from the
    // table's caption and the new range.
    if (ruleSetTSOId > 0 && label != nullptr) {
        const TableRuleDetails rule = ReadTableRule(ruleSetTSOId, tableRuleId);
        const QString caption = modDatabaseMaintenance::fTableCaption(
            rule.owner, rule.tableName, modDatabaseMaintenance::fSharedTableNames(db, gDBSId));
        *label = modTTRandRTDmaintenance::fTableRuleLabel(caption, start, end);
    }
    return quantity;
}

DeleteRuleDetails ReadDeleteRule(long ruleSetTSOId, long ruleId)
{
    RepositoryScope repository;
    db::Recordset rule =
        repository.db().openRecordset(u"SELECT r.[Where Clause], t.[Owner] FROM [TSO Delete Table Rule] r "
                                      "LEFT JOIN [Table] t ON t.[FK DBS Id] = r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] "
                                      "WHERE r.[FK DBS Id] = ? AND r.[FK TSO Id] = ? AND r.[Id] = ?"_s,
                                      {key(gDBSId), key(ruleSetTSOId), key(ruleId)});
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Delete Table Rule "_s + QString::number(ruleId));
    }
    return {rule.text(u"Where Clause"_s), rule.text(u"Owner"_s)};
}

// Only the where clause changes; unlike the insert-rule writes, this neither opens a transaction
// nor touches the order or quantities.
void WriteDeleteRule(long ruleSetTSOId, long ruleId, const QString &whereClause)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const QVariantList keys = {key(gDBSId), key(ruleSetTSOId), key(ruleId)};
    const QVariant found = db.scalar(
        u"SELECT COUNT(*) FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [Id] = ?"_s, keys);
    if (found.toLongLong() == 0) {
        throw noCurrentRecord(u"TSO Delete Table Rule "_s + QString::number(ruleId));
    }
    db.execute(u"UPDATE [TSO Delete Table Rule] SET [Where Clause] = ? WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
               "AND [Id] = ?"_s,
               QVariantList{whereClause} + keys);
}

// Copies the whole column-rule row and its column row into maps. For a foreign-key column it also
// names the parent table and parent column, and, for scenario rules only, tells whether a
// dependency resolves that column.
ColumnRuleDetails ReadColumnRule(long ruleSetTSOId, long tableRuleId, long columnRuleId)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Recordset rule = db.openRecordset(u"SELECT * FROM [TSO Insert Column Rule] WHERE [FK DBS Id] = ? "
                                          "AND [FK TSO Id] = ? AND [FK TTR Id] = ? AND [Id] = ?"_s,
                                          {key(gDBSId), key(ruleSetTSOId), key(tableRuleId), key(columnRuleId)});
    if (rule.eof()) {
        throw noCurrentRecord(u"TSO Insert Column Rule "_s + QString::number(columnRuleId));
    }
    ColumnRuleDetails details;
    details.rule = rowOf(rule);
    const QVariant tableId = rule.value(u"FK TAB Id"_s);
    const QVariant columnId = rule.value(u"FK COL Id"_s);
    db::Recordset column =
        db.openRecordset(u"SELECT * FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Id] = ?"_s,
                         {key(gDBSId), tableId, columnId});
    if (column.eof()) {
        throw noCurrentRecord(u"Column "_s + columnId.toString());
    }
    details.column = rowOf(column);
    if (column.text(u"Role"_s) == u"Foreign Key"_s) {
        // In the column row, FK COL TAB Id and FK COL Id identify the parent table and the parent
        // column.
        const QVariant foreignTable = column.value(u"FK COL TAB Id"_s);
        details.foreignTable =
            db.scalar(u"SELECT [Name] FROM [Table] WHERE [FK DBS Id] = ? AND [Id] = ?"_s, {key(gDBSId), foreignTable})
                .toString();
        details.foreignColumn =
            db.scalar(u"SELECT [Name] FROM [Column] WHERE [FK DBS Id] = ? AND [FK TAB Id] = ? AND [Id] = ?"_s,
                      {key(gDBSId), foreignTable, column.value(u"FK COL Id"_s)})
                .toString();
        // Dependencies belong to the scenario's own rules; a default rule is never resolved by one.
        if (ruleSetTSOId > 0) {
            details.resolvedByParent =
                db.scalar(u"SELECT COUNT(*) FROM [resolver TTR dependency] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                          "AND [FK Child TTR Id] = ? AND [FK Child TAB Id] = ? AND [FK Child COL Id] = ?"_s,
                          {key(gDBSId), key(ruleSetTSOId), key(tableRuleId), tableId, columnId})
                    .toLongLong() > 0;
        }
    }
    return details;
}

// Checks the constant against the column's declared length, precision, scale, data type and
// whole-number range. It works on a copy, so the caller's text is never changed by the check.
bool constantFitsColumn(const QVariantMap &column, const QString &constant, const QString &tooLargeCode)
{
    QString value = constant;
    // With messages the check repairs nothing, so no run's options take part. A text is counted
    // as the servers that count code points count it: a run to a target that counts UTF-16
    // units keeps what it holds.
    modGenerateData::RunState noRun;
    noRun.countsCodePoints = true;
    const QString adoDataType = column.value(u"ADO Data Type"_s).toString();
    const int scale =
        modDatabaseMaintenance::declaredScale(adoDataType, column.value(u"Kestrova Numeric Scale"_s).toInt());
    int precision = column.value(u"Kestrova Numeric Precision"_s).toInt();
    // A currency read through DAO stores only the digits before its point as its precision.
    if (adoDataType == u"dbCurrency"_s) {
        // For example, a currency column stored with precision 15 and scale 4 is checked with
        // precision 19.
        precision += scale;
    }
    const QString dataType = column.value(u"Kestrova Data Type"_s).toString();
    const std::optional<modDatabaseMaintenance::WholeNumberRange> range =
        modDatabaseMaintenance::declaredWholeNumberRange(adoDataType);
    return modValueChecks::fValidateColumnValue(
        noRun, value, static_cast<long>(column.value(u"Kestrova Character Maximum Length"_s).toLongLong()), precision,
        scale, modGenerateData::dataTypeOf(dataType), dataType, tooLargeCode, true, range ? &*range : nullptr);
}

// The checks run in a fixed order: numeric format of both boxes, the 32-bit bounds, the order of
// the range, then the constant, then the value source. The first failure gives a Refusal naming
// the control and its message; the constant's refusal carries no text. Empty boxes pass the format
// check and read as 0.
std::optional<Refusal> ValidateTCRData(long ruleSetTSOId, long tableRuleId, long columnRuleId,
                                       const ColumnRuleEdit &edit)
{
    if (!edit.startText.isEmpty() && !fIsNumeric(edit.startText)) {
        return Refusal{u"txtColStart"_s, u"Start number must be numeric"_s};
    }
    if (!edit.endText.isEmpty() && !fIsNumeric(edit.endText)) {
        return Refusal{u"txtColEnd"_s, u"End number must be numeric"_s};
    }
    const auto start = fRangeBoxValue(edit.startText);
    const auto end = fRangeBoxValue(edit.endText);
    if (!start) {
        return Refusal{u"txtColStart"_s, outOfRangeMessage()};
    }
    if (!end) {
        return Refusal{u"txtColEnd"_s, outOfRangeMessage()};
    }
    // An end of 0 (or none) stands for the start alone.
    if (!(*end == 0 && *start >= 0)) {
        if (*start > *end) {
            return Refusal{u"txtColStart"_s, u"Start number must be less than or equal to end number"_s};
        }
        if (*start <= 0) {
            return Refusal{u"txtColStart"_s, u"Please enter a start number greater than zero"_s};
        }
    }

    // The rule is read only once the range checks pass, and this throws if the rule or its column
    // is missing.
    const ColumnRuleDetails details = ReadColumnRule(ruleSetTSOId, tableRuleId, columnRuleId);
    const QVariantMap &column = details.column;
    const QString dataType = column.value(u"Kestrova Data Type"_s).toString();
    if (!edit.constant.isEmpty()) {
        if (dataType == u"Boolean"_s) {
            // The run reads "True" (in any case) as true and every other text as false.
            if (edit.constant.compare(u"True"_s, Qt::CaseInsensitive) != 0 &&
                edit.constant.compare(u"False"_s, Qt::CaseInsensitive) != 0) {
                return Refusal{u"cboConstVal"_s, u"Data type Boolean must be True or False."_s};
            }
        } else if (!constantFitsColumn(column, edit.constant,
                                       details.rule.value(u"Generated Value Too Large"_s).toString().left(1))) {
            return Refusal{u"txtConstVal"_s, QString()};
        }
    }
    // Choosing "V" needs at least one Value Source row for this exact column rule in this
    // scenario.
    if (edit.codeGenerate == u"V"_s) {
        RepositoryScope repository;
        const QVariant sources = repository.db().scalar(
            u"SELECT COUNT(*) FROM [Value Source] WHERE [FK TCR Id] = ? AND [FK TTR Id] = ? AND [FK COL Id] = ? "
            "AND [FK TAB Id] = ? AND [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
            {key(columnRuleId), key(tableRuleId), details.rule.value(u"FK COL Id"_s),
             details.rule.value(u"FK TAB Id"_s), key(gDBSId), key(ruleSetTSOId)});
        if (sources.toLongLong() == 0) {
            return Refusal{u"optFile"_s, u"Please enter a selection for the 'Other Data Source' or set generated "
                                         "data option to 'Generated Data'"_s};
        }
    }
    return std::nullopt;
}

// Builds field/value pairs, then issues one UPDATE. An empty choice leaves its stored code
// unchanged, while the constant, the quote character and both range fields are always written. The
// output pattern is written only for Date, Time and TimeStamp columns.
void WriteColumnRule(long ruleSetTSOId, long tableRuleId, long columnRuleId, const ColumnRuleEdit &edit)
{
    const ColumnRuleDetails details = ReadColumnRule(ruleSetTSOId, tableRuleId, columnRuleId);
    ruleRows::Fields fields;
    const auto code = [&fields](const QString &field, const QString &value) {
        if (!value.isEmpty()) {
            fields.append({field, value});
        }
    };
    if (isDateTimeType(details.column.value(u"Kestrova Data Type"_s).toString())) {
        fields.append({u"Code Output Datetime Edit Pattern"_s, edit.outputPattern});
    }
    fields.append({u"Constant Value"_s, edit.constant});
    // A non-empty mustBe sets the three flags so that at most one of them is true; an empty one
    // leaves all three as stored.
    if (!edit.mustBe.isEmpty()) {
        fields.append({u"Flag Exclude"_s, edit.mustBe == u"X"_s});
        fields.append({u"Flag Column Unique"_s, edit.mustBe == u"U"_s});
        fields.append({u"Flag Compound Column Unique"_s, edit.mustBe == u"C"_s});
    }
    code(u"Code Generate Data Type"_s, edit.codeGenerate);
    code(u"Fill The Column"_s, edit.fill);
    code(u"Concat Value with Id"_s, edit.concat);
    code(u"Generated Value Too Large"_s, edit.tooLarge);
    code(u"Date Time Increment"_s, edit.dateTimeIncrement);
    code(u"Code Output Textfile In Quotes"_s, edit.textQuotes);
    fields.append({u"Char Output Textfile In Quotes"_s, edit.quoteCharacter});
    // An empty box stores null. Text outside the 32-bit bounds would store 0, since
    // ValidateTCRData refuses it first.
    const auto range = [](const QString &text) {
        return text.isEmpty() ? QVariant() : key(fRangeBoxValue(text).value_or(0));
    };
    fields.append({u"Start Range"_s, range(edit.startText)});
    fields.append({u"End Range"_s, range(edit.endText)});
    code(u"Range order"_s, edit.rangeOrder);

    // Assignments and values are built in the same order so that each placeholder meets its value;
    // the key values are appended last to match the WHERE clause.
    QStringList assignments;
    QVariantList values;
    for (const auto &[name, value] : fields) {
        assignments << u"["_s + name + u"] = ?"_s;
        values << value;
    }
    RepositoryScope repository;
    db::Database &db = repository.db();
    // The update and the stored order and quantities are committed together.
    db::Transaction transaction(db);
    db.execute(u"UPDATE [TSO Insert Column Rule] SET "_s + assignments.join(u", "_s) +
                   u" WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? AND [FK TTR Id] = ? AND [Id] = ?"_s,
               values + QVariantList{key(gDBSId), key(ruleSetTSOId), key(tableRuleId), key(columnRuleId)});
    // A constant in a foreign-key column refers to the rows of the parent table's rules, which
    // then go first.
    ruleOrder::StoreOrderAndQuantities(db, gDBSId, ruleSetTSOId);
    transaction.commit();
}

} // namespace kestrova::modRulePanels
