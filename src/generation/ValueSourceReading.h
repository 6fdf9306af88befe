#pragma once

#include "generation/RunState.h"

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>

//! What every value-source reader shares while it reads the source of the current column: the
//! source's settings, the read order, the sequential positions, the hold and the end of values.
//!
//! The reading position of a source is kept in its [Value Source] row (the "temp" fields). During
//! a run it lives in memory and is written back when a table rule's pass ends and when the run
//! ends, in one repository transaction: writing it after every value cost more than the reading.
namespace kestrova::modValueSources
{

using modGenerateData::ValueSourceSettings;

//! What a reader keeps of its source for the rest of a table rule (the lines of a file, a value
//! list, the cells of a sheet). Readers derive their own kind from it.
class SourceData
{
public:
    virtual ~SourceData() = default;
};

//! A whole number drawn uniformly from lower to upper: the run's one random generator.
using modGenerateData::fRandomBetween;

//! The next row of a sequential read from startRow to endRow, or -1 when the values end.
long fNextSourceRow(long startRow, long endRow);

//! The next cell of a sequential read of a range, column by column, each from top to bottom;
//! row and column are -1 when the values end.
void NextSourceCell(long &column, long startColumn, long endColumn, long &row, long startRow, long endRow);

// Services for the readers. They work on the source being read; its run-time ("temp") fields are
// read and written only through the functions below.

//! The settings of the source being read.
const ValueSourceSettings &currentSettings();

//! The row to read of a source with rowCount rows, from startRow to endRow (endRow already
//! narrowed to the data): drawn at random or the next sequential row. 0 when there is no row to
//! read: the values ended (gEndOfValues is "EOF") or the start row is below 1 (refused with a
//! message). A start row past the data ends the values.
long chooseSourceRow(long startRow, long endRow, long rowCount);

//! The hold bookkeeping after a read: with a hold frequency above 1 the value is kept for the
//! rows that follow.
void holdValueRead(const QString &value);

//! True on the first row of a table rule in its pass: the reader counts its source afresh.
bool firstRowOfRule();

long totalRows();
void setTotalRows(long rows);
long totalColumns();
void setTotalColumns(long columns);

//! What the reader kept of the current source; null when nothing is kept yet. It is dropped at
//! each first row of a table rule.
SourceData *sourceData();
void setSourceData(std::unique_ptr<SourceData> data);

//! The source's values lose their outer quotes for the current column.
bool inputValuesQuoted();
//! The options' Input File Delimiter, for a delimited source that names none.
QString inputFileDelimiterOption();

//! The text of a number a source holds as a number (a cell, a field of another database): its
//! digits written out, with the options' decimal point, so that no digit is lost and the column
//! takes it as the same number. digits are the number's own, when the source has more than the
//! double keeps. Nothing for an infinity or not a number.
std::optional<QString> sourceNumberText(double value, const QString &digits = {});

//! Shows a value-source message as the readers do: exclamation icon, title "Kestrova".
void showSourceMessage(const QString &text);

// What modValueSources keeps of the sources of a run.

//! The six key fields of a [Value Source] row: column rule, table rule, column, table,
//! definition, scenario.
using SourceKey = std::array<long, 6>;

//! A source being read: its settings, its row's key, and its run-time fields, which are written
//! back to the row by writeSourcePositions when they changed.
struct SourceState {
    ValueSourceSettings settings;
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

//! The sources of a run.
class SourcesOfRun : public modGenerateData::RunPart
{
public:
    std::map<SourceKey, SourceState> sources;
};

//! The run's sources, made on first use.
SourcesOfRun &sourcesOf(modGenerateData::RunState &run);

//! The source is no longer the one being read (null: whichever source of the run it is).
void forgetSource(const modGenerateData::RunState &run, const SourceState *source);

//! Makes a source the one being read for the run; it stays so until another is read or the run
//! ends.
void startReading(modGenerateData::RunState &run, SourceState &source);

} // namespace kestrova::modValueSources
