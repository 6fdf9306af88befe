#pragma once

#include "generation/modGenerateData.h"

#include <QString>

//! The text of a run's output: insert statements in the dialect of the output format
//! (gTargetDBMS), lines of a delimited data file, the file's header lines, terminators and
//! COMMIT lines, and the dialect forms of dates, times and timestamps. The writers work on the
//! run state of modGenerateData; a format they do not know is shown and refused (false).
namespace kestrova::modSQLWriters
{

//! The eight output formats.
enum class Format { DB2, Jet, NonStop, NonStopDefine, MSSQLServer, Oracle, Sybase, TextDelimited, Unknown };
//! The format named by gTargetDBMS (compared case-sensitively).
Format currentFormat();
Format formatOf(const QString &targetDBMS);

//! The two comment lines that head an output file (none for definitions of source "T" and "R").
bool CommentHeader();
//! Copies the options' SQL header file into a script.
void CopySQLHeaderFile();
//! Appends the statement head, a line "(" and a line break to gInsertColumns.
bool InsertStart(const QString &owner, const QString &tableName);
//! Appends a column's name to the column list of gInsertColumns, written for the format.
void InsertColumnName(const QString &columnName);
//! Appends the value's literal and the separator (and for SQL a line break) to gInsertValues.
bool InsertValue(const QString &dataType, QString &value, const QString &separator);
//! The same for a data type already looked up (its name is for the message).
bool InsertValue(modGenerateData::DataType type, const QString &dataType, QString &value, const QString &separator);
//! The same for the format's null literal.
bool InsertNull(const QString &separator);
//! Puts the configured quote characters around a delimited-file value, in place.
void QuoteForTextFile(QString &value, const QString &optionCode, const QString &optionChar, const QString &delimiter);
//! Prints the format's terminator line.
bool InsertEndofStatement();
//! Counts one statement; true when a COMMIT is due.
bool fCommitDue();
//! The table name qualified by the owner handling of the options (gCodeDatabaseOwner), without
//! any quoting: the one form every caller shows and writes.
QString fQualifiedTableName(const QString &owner, const QString &tableName);
//! A name written for the format: plain names as they are, any other name quoted in the
//! format's own way so that it cannot change the statement.
QString fOutputName(const QString &name);
//! A date "YYYY-MM-DD" as the format writes it.
QString fOutputDate(const QString &value);
//! A time "HH:MI:SS" as the format writes it.
QString fOutputTime(const QString &value);
//! A timestamp "YYYY-MM-DD HH:MI:SS.nnnnnn" as the format writes it.
QString fOutputTimestamp(const QString &value);
//! A text literal of the format: the value between apostrophes, apostrophes doubled.
QString fQuotedText(const QString &value);

} // namespace kestrova::modSQLWriters
