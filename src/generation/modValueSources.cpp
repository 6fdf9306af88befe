#include "generation/modValueSources.h"

#include "generation/modCategoryValueSource.h"
#include "generation/modInputConversion.h"
#include "generation/modOtherDatabaseValueSource.h"
#include "generation/modSpreadsheetValueSource.h"
#include "generation/modTextFileValueSource.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <map>

namespace kestrova::modValueSources
{

using namespace Qt::StringLiterals;
using modGenerateData::gColumnRule;
using modGenerateData::gStagingRowId;
using modGenerateData::gTTRRS;
using modGenerateData::gVSRS;

namespace
{

//! The six key fields of a [Value Source] row: column rule, table rule, column, table,
//! definition, scenario.
using SourceKey = std::array<long, 6>;

//! A source being read: its settings, its row, and its run-time fields, which are written back
//! to the row after every value.
struct SourceState {
    ValueSourceSettings settings;
    db::Recordset row;
    QVariantList primaryKey; //!< [FK DBS Id], [FK TSO Id], [FK TTR Id], [FK TCR Id] as read
    QString lastValue;
    long holdCounter = 0;
    long lastRowProcessed = 0;
    long lastColumnProcessed = 0;
    long totalRows = 0;
    long totalColumns = 0;
    std::unique_ptr<SourceData> data;
    bool changed = false;
};

//! Positions are written often, so they are collected in one transaction of ours, committed at
//! the end of the run and, so that the repository never lags far behind, once a second.
constexpr qint64 CommitEveryMs = 1000;

std::map<SourceKey, SourceState> s_sources;
SourceState *s_current = nullptr;
//! While a value is being read the position is written once at its end.
bool s_reading = false;
bool s_ownTransaction = false;
const db::Database *s_transactionDb = nullptr;
QElapsedTimer s_transactionAge;

const QString UpdatePositionSql =
    u"update [Value Source] set [temp Last Value] = ?, [temp Hold Counter] = ?, [temp Last Row Processed] = ?,"
    " [temp Last Column Processed] = ?, [temp Total Rows] = ?, [temp Total Columns] = ?"
    " where [FK DBS Id] = ? and [FK TSO Id] = ? and [FK TTR Id] = ? and [FK TCR Id] = ?"_s;

QVariant idValue(long id)
{
    return QVariant(qlonglong(id));
}

SourceState &current()
{
    if (s_current == nullptr) {
        throw GenerationError(ErrorNumber::Generic, u"No value source is being read."_s);
    }
    return *s_current;
}

ValueSourceSettings readSettings(const db::Recordset &row)
{
    ValueSourceSettings s;
    s.type = row.text(u"Type"_s);
    const QVariant category = row.value(u"FK CAT Id"_s);
    s.categoryIdNull = category.isNull();
    s.categoryId = long(category.toLongLong());
    s.conversionCodeId = long(row.number(u"FK CNV Id"_s));
    s.connectionId = long(row.number(u"FK CON Id"_s));
    s.nameAndPath = row.text(u"Name and Path"_s);
    s.sheet = row.text(u"Sheet"_s);
    s.startFromColumn = long(row.number(u"Start from Column"_s));
    s.endAtColumn = long(row.number(u"End at Column"_s));
    s.columnEndCell = row.text(u"Column End Cell"_s);
    s.startFromRow = long(row.number(u"Start from Row"_s));
    s.endAtRow = long(row.number(u"End at Row"_s));
    s.rowEndCell = row.text(u"Row End Cell"_s);
    s.delimitedFieldNumber = long(row.number(u"Delimited Field Number"_s));
    s.delimiter = row.text(u"Delimiter"_s);
    s.ifEndOfFile = row.text(u"If End of File"_s);
    s.readFileOrder = row.text(u"Read File Order"_s);
    s.fileReadInterval = long(row.number(u"File Read Interval"_s));
    s.fileReadHoldFrequency = long(row.number(u"File Read Hold Frequency"_s));
    s.inputDatetimeEditPattern = row.text(u"Code Input Datetime Edit Pattern"_s);
    const QVariant quotes = row.value(u"Code Input Value In Quotes"_s);
    s.inputValueInQuotesNull = quotes.isNull();
    s.inputValueInQuotes = quotes.toString();
    return s;
}

void writePosition(SourceState &source)
{
    db::Database &repository = *modKestrova::gRepository;
    if (s_transactionDb != &repository || !repository.inTransaction()) {
        s_ownTransaction = false;
    }
    if (!repository.inTransaction()) {
        repository.beginTransaction();
        s_ownTransaction = true;
        s_transactionDb = &repository;
        s_transactionAge.start();
    }
    QVariantList params{source.lastValue.isNull() ? u""_s : source.lastValue,
                        idValue(source.holdCounter),
                        idValue(source.lastRowProcessed),
                        idValue(source.lastColumnProcessed),
                        idValue(source.totalRows),
                        idValue(source.totalColumns)};
    params += source.primaryKey;
    repository.execute(UpdatePositionSql, params);
    source.changed = false;
    if (s_ownTransaction && s_transactionAge.elapsed() >= CommitEveryMs) {
        repository.commit();
        s_ownTransaction = false;
    }
}

//! Marks the run-time fields changed; outside a value being read they are written at once.
void changed(SourceState &source)
{
    source.changed = true;
    if (!s_reading) {
        writePosition(source);
    }
}

//! The source of the current column, read from the repository at the first row of its table
//! rule (and whenever it is not known yet). Null when the column has no [Value Source] row.
SourceState *findSource()
{
    if (gColumnRule == nullptr) {
        throw GenerationError(ErrorNumber::Generic, u"No column is being generated."_s);
    }
    const long tableRuleId = long(gTTRRS.number(u"Id"_s));
    const long tableId = long(gTTRRS.number(u"FK TAB Id"_s));
    const SourceKey key{gColumnRule->id, tableRuleId,         gColumnRule->colId,
                        tableId,         modKestrova::gDBSId, modKestrova::gTSOId};
    const bool firstRow = gStagingRowId == 1;
    if (!firstRow) {
        const auto known = s_sources.find(key);
        if (known != s_sources.end()) {
            return &known->second;
        }
    }

    modKestrova::gSQL = u"select * from [Value Source] where [FK TCR Id] = ? and [FK TTR Id] = ? and [FK COL Id] = ?"
                        " and [FK TAB Id] = ? and [FK DBS Id] = ? and [FK TSO Id] = ?"_s;
    db::Recordset row =
        modKestrova::gRepository->openRecordset(modKestrova::gSQL, {idValue(key[0]), idValue(key[1]), idValue(key[2]),
                                                                    idValue(key[3]), idValue(key[4]), idValue(key[5])});
    if (row.eof()) {
        const auto gone = s_sources.find(key);
        if (gone != s_sources.end()) {
            if (s_current == &gone->second) {
                s_current = nullptr;
            }
            s_sources.erase(gone);
        }
        return nullptr;
    }
    SourceState state;
    state.settings = readSettings(row);
    state.primaryKey = {row.value(u"FK DBS Id"_s), row.value(u"FK TSO Id"_s), row.value(u"FK TTR Id"_s),
                        row.value(u"FK TCR Id"_s)};
    if (firstRow) {
        // Every table rule and pass reads its sources from the start again.
        state.lastValue = u""_s;
        state.changed = true;
    } else {
        state.lastValue = row.text(u"temp Last Value"_s);
        state.holdCounter = long(row.number(u"temp Hold Counter"_s));
        state.lastRowProcessed = long(row.number(u"temp Last Row Processed"_s));
        state.lastColumnProcessed = long(row.number(u"temp Last Column Processed"_s));
        state.totalRows = long(row.number(u"temp Total Rows"_s));
        state.totalColumns = long(row.number(u"temp Total Columns"_s));
    }
    state.row = std::move(row);
    modInputConversion::forgetConversionCode(state.settings.conversionCodeId);
    SourceState &stored = s_sources[key];
    stored = std::move(state);
    return &stored;
}

//! Makes a source the one being read and writes its position once when the value is done.
class ReadingScope
{
public:
    explicit ReadingScope(SourceState &source) : m_source(source)
    {
        s_current = &source;
        s_reading = true;
    }
    ~ReadingScope() { s_reading = false; }
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;

    void done()
    {
        s_reading = false;
        if (m_source.changed) {
            writePosition(m_source);
        }
    }

private:
    SourceState &m_source;
};

struct KindTexts {
    const char16_t *type;
    const char16_t *endText;
    const char16_t *errorText;
};

constexpr std::array<KindTexts, 5> Kinds{{
    {u"V", u"No more data found when reading Generic Value for ", u"Error occurred reading Generic Value for "},
    {u"D", u"End of File occurred reading values from a Delimited Text File for ",
     u"Error occurred reading values from a Delimited Text File for "},
    {u"P", u"End Of File occurred reading values from a Positional Text File for ",
     u"Error occurred reading values from a Positional Text File for "},
    {u"X", u"End Of File occurred reading values from an Excel Spreadsheet for ",
     u"Error occurred reading values from an Excel Spreadsheet for "},
    {u"O", u"No more data found when reading values from an Other Database for ",
     u"Error occurred reading values from an Other Database for "},
}};

bool readValue(const QString &type, QString &value)
{
    if (type == u"V") {
        return modCategoryValueSource::fGetCategoryValue(value);
    }
    if (type == u"D" || type == u"P") {
        return modTextFileValueSource::fGetTextFileValue(value, type);
    }
    if (type == u"X") {
        return modSpreadsheetValueSource::fGetSpreadsheetValue(value);
    }
    return modOtherDatabaseValueSource::fGetOtherDatabaseValue(value);
}

} // namespace

bool fGetValueSourceValue(QString &value)
{
    SourceState *source = findSource();
    if (source == nullptr) {
        const QString tableId = QString::number(gTTRRS.number(u"FK TAB Id"_s));
        ui().msgBox(u"Error: Cannot find [Value Source] for Table: "_s + tableId + u" Column: "_s + gColumnRule->name,
                    MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
        return false;
    }
    ReadingScope reading(*source);
    gVSRS = source->row;
    const ValueSourceSettings &settings = source->settings;

    if (gStagingRowId != 1 && settings.holdOn()) {
        if (source->holdCounter < settings.fileReadHoldFrequency) {
            value = source->lastValue;
            ++source->holdCounter;
            source->changed = true;
            reading.done();
            modInputConversion::ConvertInputValue(value);
            return true;
        }
        source->holdCounter = 0;
        source->changed = true;
    }

    const KindTexts *kind = nullptr;
    for (const KindTexts &entry : Kinds) {
        if (settings.type == QStringView(entry.type)) {
            kind = &entry;
            break;
        }
    }
    if (kind == nullptr) {
        reading.done();
        return false;
    }
    const bool read = readValue(settings.type, value);
    reading.done();
    if (read) {
        modInputConversion::ConvertInputValue(value);
        return true;
    }
    const QStringView text = modKestrova::gEndOfValues == u"EOF" ? kind->endText : kind->errorText;
    ui().msgBox(text + u"\r\r"_s + u"Table: "_s + modKestrova::gRS2.text(u"Name"_s) + u"\r"_s + u"Column: "_s +
                    gColumnRule->name,
                MsgButtons::OK, MsgIcon::Critical, u"Kestrova"_s);
    return false;
}

long fNextSourceRow(long startRow, long endRow)
{
    SourceState &source = current();
    const long last = source.lastRowProcessed;
    long next = startRow;
    if (last != 0) {
        // An interval below 1 would walk back to row 0 and below.
        next = last + std::max(1L, source.settings.fileReadInterval);
        if (next > endRow) {
            if (source.settings.ifEndOfFile == u"L") {
                next = startRow;
            } else if (source.settings.ifEndOfFile == u"H") {
                next = last;
            } else {
                next = -1;
            }
        }
    }
    source.lastRowProcessed = next;
    changed(source);
    return next;
}

void NextSourceCell(long &column, long startColumn, long endColumn, long &row, long startRow, long endRow)
{
    SourceState &source = current();
    const long lastRow = source.lastRowProcessed;
    const long lastColumn = source.lastColumnProcessed;
    if (lastRow == 0) {
        row = startRow;
        column = startColumn;
    } else {
        row = lastRow + std::max(1L, source.settings.fileReadInterval);
        if (row <= endRow) {
            column = lastColumn;
        } else if (lastColumn != endColumn) {
            row = startRow;
            column = lastColumn + 1;
        } else if (source.settings.ifEndOfFile == u"L") {
            row = startRow;
            column = startColumn;
        } else if (source.settings.ifEndOfFile == u"H") {
            row = lastRow;
            column = lastColumn;
        } else {
            row = -1;
            column = -1;
        }
    }
    source.lastRowProcessed = row;
    source.lastColumnProcessed = column;
    changed(source);
}

const ValueSourceSettings &currentSettings()
{
    return current().settings;
}

long chooseSourceRow(long startRow, long endRow, long rowCount)
{
    SourceState &source = current();
    if (startRow < 1) {
        showSourceMessage(u"The value source's first row to read (Start from Row) must be 1 or more."_s);
        return 0;
    }
    if (startRow > rowCount) {
        // Nothing is left to read: an empty source, or a start row past its data.
        source.lastRowProcessed = -1;
        changed(source);
        modKestrova::gEndOfValues = u"EOF"_s;
        return 0;
    }
    endRow = std::min(endRow, rowCount);
    if (source.settings.randomOrder()) {
        return fRandomBetween(startRow, endRow);
    }
    const long row = fNextSourceRow(startRow, endRow);
    if (row == -1) {
        modKestrova::gEndOfValues = u"EOF"_s;
        return 0;
    }
    return row;
}

void holdValueRead(const QString &value)
{
    SourceState &source = current();
    if (!source.settings.holdOn()) {
        return;
    }
    ++source.holdCounter;
    source.lastValue = value;
    changed(source);
}

bool firstRowOfRule()
{
    return gStagingRowId == 1;
}

long totalRows()
{
    return current().totalRows;
}

void setTotalRows(long rows)
{
    SourceState &source = current();
    source.totalRows = rows;
    changed(source);
}

long totalColumns()
{
    return current().totalColumns;
}

void setTotalColumns(long columns)
{
    SourceState &source = current();
    source.totalColumns = columns;
    changed(source);
}

SourceData *sourceData()
{
    return current().data.get();
}

void setSourceData(std::unique_ptr<SourceData> data)
{
    current().data = std::move(data);
}

void showSourceMessage(const QString &text)
{
    ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

void endValueSourceRun() noexcept
{
    db::Database *repository = modKestrova::gRepository.get();
    if (s_ownTransaction && repository == s_transactionDb && repository != nullptr && repository->isOpen() &&
        repository->inTransaction()) {
        try {
            repository->commit();
        } catch (const std::exception &) {
            try {
                repository->rollback();
            } catch (const std::exception &) {
                // The engine has ended the transaction itself.
            }
        }
    }
    s_ownTransaction = false;
    s_transactionDb = nullptr;
    s_current = nullptr;
    s_reading = false;
    s_sources.clear();
    modInputConversion::forgetConversionCodes();
}

} // namespace kestrova::modValueSources
