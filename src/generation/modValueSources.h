#pragma once

#include "generation/modGenerateData.h"

#include <QString>

#include <memory>

//! The one entry through which a run obtains a value from a column's value source, and what
//! every value-source reader shares: the read order, the sequential positions, the hold and the
//! end of values.
//!
//! The reading position of a source is kept in its [Value Source] row (the "temp" fields), which
//! is written after every value. A run reads each row's settings, and each reader keeps what it
//! read of its source (lines, a value list, a sheet), once per table rule and pass: both are read
//! afresh at the rule's first row, when the position is reset. The position writes of a run are
//! collected in one repository transaction that endValueSourceRun commits.
namespace kestrova::modValueSources
{

//! The settings of a [Value Source] row, as read when its table rule's reading starts.
struct ValueSourceSettings {
    QString type;
    long categoryId = 0;
    bool categoryIdNull = true;
    long conversionCodeId = 0;
    long connectionId = 0;
    QString nameAndPath;
    QString sheet;
    long startFromColumn = 0;
    long endAtColumn = 0;
    QString columnEndCell;
    long startFromRow = 0;
    long endAtRow = 0;
    QString rowEndCell;
    long delimitedFieldNumber = 0;
    QString delimiter;
    QString ifEndOfFile;
    QString readFileOrder;
    long fileReadInterval = 0;
    long fileReadHoldFrequency = 0;
    QString inputDatetimeEditPattern;
    QString inputValueInQuotes;
    bool inputValueInQuotesNull = true;

    bool randomOrder() const { return readFileOrder == u"R"; }
    bool holdOn() const { return fileReadHoldFrequency > 1; }
};

//! What a reader keeps of its source for the rest of a table rule (the lines of a file, a value
//! list, the cells of a sheet). Readers derive their own kind from it.
class SourceData
{
public:
    virtual ~SourceData() = default;
};

//! The next value of the current column's value source (gColumnRule of the run), already
//! converted for the column. False when there is none: the reason has been shown, and
//! gEndOfValues is "EOF" when the source ran out of values.
bool fGetValueSourceValue(QString &value);

//! A whole number drawn uniformly from lower to upper: the run's one random generator.
using modGenerateData::fRandomBetween;

//! The next row of a sequential read from startRow to endRow, or -1 when the values end.
long fNextSourceRow(long startRow, long endRow);

//! The next cell of a sequential read of a range, column by column, each from top to bottom;
//! row and column are -1 when the values end.
void NextSourceCell(long &column, long startColumn, long endColumn, long &row, long startRow, long endRow);

// Services for the readers. They work on the source that fGetValueSourceValue is reading; gVSRS
// stands on its row for the settings, but its run-time ("temp") fields are read and written only
// through the functions below.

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

//! Shows a value-source message as the readers do: exclamation icon, title "Kestrova".
void showSourceMessage(const QString &text);

//! Commits the run's position writes and forgets what the run kept of its sources. The run calls
//! it before it closes the repository, on every way out; it never throws.
void endValueSourceRun() noexcept;

} // namespace kestrova::modValueSources
