#include "generation/ValueSourceReading.h"

#include "generation/modInputConversion.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/UiService.h"
#include "shell/modKestrova.h"

#include <QLocale>

#include <algorithm>

namespace kestrova::modValueSources
{

using namespace Qt::StringLiterals;
using modGenerateData::RunState;

namespace
{

//! The source read last and its run.
RunState *s_run = nullptr;
SourceState *s_current = nullptr;
const QString UpdatePositionSql =
    u"update [Value Source] set [temp Last Value] = ?, [temp Hold Counter] = ?, [temp Last Row Processed] = ?,"
    " [temp Last Column Processed] = ?, [temp Total Rows] = ?, [temp Total Columns] = ?"
    " where [FK DBS Id] = ? and [FK TSO Id] = ? and [FK TTR Id] = ? and [FK TCR Id] = ?"_s;

using db::idValue;

SourceState &current()
{
    if (s_current == nullptr || s_run == nullptr) {
        throw GenerationError(ErrorNumber::Generic, u"No value source is being read."_s);
    }
    return *s_current;
}

//! The position lives in memory during the run; writeSourcePositions puts it in the row.
void changed(SourceState &source)
{
    source.changed = true;
}

} // namespace

void writeSourcePositions(RunState &run)
{
    if (!run.sources || modKestrova::gRepository == nullptr) {
        return;
    }
    std::map<SourceKey, SourceState> &sources = sourcesOf(run).sources;
    const bool anyChanged =
        std::any_of(sources.begin(), sources.end(), [](const auto &entry) { return entry.second.changed; });
    if (!anyChanged) {
        return;
    }
    db::Database &repository = modKestrova::repositoryDb();
    // Inside a transaction of the caller's the writes join it; otherwise they get one of their own.
    const bool own = !repository.inTransaction();
    if (own) {
        repository.beginTransaction();
    }
    try {
        for (auto &[key, source] : sources) {
            if (!source.changed) {
                continue;
            }
            QVariantList params{source.lastValue.isNull() ? u""_s : source.lastValue,
                                idValue(source.holdCounter),
                                idValue(source.lastRowProcessed),
                                idValue(source.lastColumnProcessed),
                                idValue(source.totalRows),
                                idValue(source.totalColumns)};
            params += source.primaryKey;
            repository.execute(UpdatePositionSql, params);
        }
        if (own) {
            repository.commit();
        }
    } catch (...) {
        if (own && repository.inTransaction()) {
            try {
                repository.rollback();
            } catch (const std::exception &) {
                // The engine has ended the transaction itself.
            }
        }
        throw;
    }
    for (auto &entry : sources) {
        entry.second.changed = false;
    }
}

SourcesOfRun &sourcesOf(RunState &run)
{
    if (!run.sources) {
        run.sources = std::make_unique<SourcesOfRun>();
    }
    return static_cast<SourcesOfRun &>(*run.sources);
}

void startReading(RunState &run, SourceState &source)
{
    s_run = &run;
    s_current = &source;
}

void forgetSource(const RunState &run, const SourceState *source)
{
    if (s_run == &run && (source == nullptr || s_current == source)) {
        s_current = nullptr;
        s_run = nullptr;
    }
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
    current();
    return s_run->stagingRowId == 1;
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

std::optional<QString> sourceNumberText(double value, const QString &digits)
{
    // The point the run's number check reads; one it could take for a digit or a sign gives way
    // to the machine's own, as the source's text would have had.
    const QString &option = modKestrova::gDecimalPoint;
    const bool usable =
        option.size() == 1 && !option.front().isDigit() && option.front() != u'-' && !option.front().isSpace();
    const QChar point = usable ? option.front() : QLocale().decimalPoint().front();
    if (digits.isEmpty()) {
        return fDoubleDigits(value, point);
    }
    std::optional<QString> text = fWrittenOutNumber(digits, u'.');
    if (text && point != u'.') {
        text->replace(u'.', point);
    }
    return text;
}

void showSourceMessage(const QString &text)
{
    ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

bool inputValuesQuoted()
{
    const SourceState &source = current();
    return modInputConversion::inputValuesQuoted(*s_run, source.settings);
}

QString inputFileDelimiterOption()
{
    current();
    return s_run->options.inputFileDelimiter;
}

} // namespace kestrova::modValueSources
