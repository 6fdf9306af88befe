#pragma once

#include "generation/Dialect.h"
#include "generation/RunState.h"

#include <QString>

//! The text of a run's output: insert statements in the dialect of the output format
//! (gTargetDBMS), lines of a delimited data file, the file's header lines, terminators and
//! COMMIT lines, and the dialect forms of dates, times and timestamps. The writers work on the
//! run state handed to them; a format they do not know is shown and refused (false).
namespace kestrova::modSQLWriters
{

using modGenerateData::ColumnRule;
using modGenerateData::DataType;
using modGenerateData::OutputFile;
using modGenerateData::RunState;

//! The two comment lines that head an output file (none for definitions of source "T" and "R").
bool CommentHeader(OutputFile &out);
//! Copies the options' SQL header file into a script.
void CopySQLHeaderFile(RunState &run);
//! Appends the statement head, a line "(" and a line break to the run's insertColumns.
bool InsertStart(RunState &run, const QString &owner, const QString &tableName);
//! Appends a column's name to the column list of insertColumns, written for the format.
void InsertColumnName(RunState &run, const QString &columnName);
//! Whether the run's target holds the value whole: a value holding a NUL where the target holds
//! none (Dialect's holdsNul) is refused with a message naming the target, the table, the column
//! and the row, and the run stops. The database is the live target, null for a script or file.
//! Every way out of a run asks it: the file writers here, the run for a database.
bool fValueHeld(const RunState &run, QStringView value, const db::Database *database = nullptr);
//! Appends the value's literal and the separator (and for SQL a line break) to insertValues.
bool InsertValue(RunState &run, const QString &dataType, QString &value, const QString &separator);
//! The same for a data type already looked up (its name is for the message).
bool InsertValue(RunState &run, DataType type, const QString &dataType, QString &value, const QString &separator);
//! The same for the format's null literal.
bool InsertNull(RunState &run, const QString &separator);
//! Puts the configured quote characters around a delimited-file value, in place: the column
//! rule's own (when it has one), else the options' code and character of its kind.
void QuoteForTextFile(const ColumnRule *rule, QString &value, const QString &optionCode, const QString &optionChar,
                      const QString &delimiter);
//! Prints the format's terminator line.
bool InsertEndofStatement(OutputFile &out);
//! Counts one statement; true when a COMMIT is due.
bool fCommitDue(RunState &run);
//! The table name qualified by the owner handling of the options (gCodeDatabaseOwner), without
//! any quoting: the one form every caller shows and writes.
QString fQualifiedTableName(const QString &owner, const QString &tableName);
//! A name as the statement's reader reads it: by the rules given (a live target's), else by the
//! format's (scriptNameRules; every name bracketed for the embedded engine): plain names as they
//! are, any other quoted so that it names itself and cannot change the statement.
QString fOutputName(const QString &name, const db::NameRules *names = nullptr);
//! The owner a statement names a table of `owner` by: the options' choice; "" for none.
QString fStatementOwner(const QString &owner);
//! The table's name as a statement writes it: quoted where needed, with its chosen owner (a Jet
//! script brackets the two together); to a server (names given) as its catalogue spells them.
QString fOutputTableName(const QString &owner, const QString &tableName, const db::ServerNames *names = nullptr);
//! How statements to the server the run's rows are sent to write names; null for a script or file.
inline const db::ServerNames *targetNames(const RunState &run)
{
    return run.targetNames.get();
}
//! Refuses a name, as a statement writes it, holding a character that a script cannot hold in a
//! name (a line break, a NUL, a Ctrl-Z; for SQL*Plus also "&"): throws a GenerationError.
void CheckScriptName(const QString &written);
//! "insert into " or "delete from " (the verb) with the table named for the format, with the owner
//! the options want; to a server (names given) without a script's mark.
QString fStatementHead(const QString &verb, const QString &owner, const QString &tableName,
                       const db::ServerNames *names = nullptr);
//! A date "YYYY-MM-DD" as the format writes it; a delimited file lays it out by the column
//! rule's edit pattern, else the options'.
QString fOutputDate(const RunState &run, const QString &value);
//! A time "HH:MI:SS" as the format writes it.
QString fOutputTime(const RunState &run, const QString &value);
//! A timestamp "YYYY-MM-DD HH:MI:SS.nnnnnn" as the format writes it.
QString fOutputTimestamp(const RunState &run, const QString &value);
//! The same three, appended to out: the form a run's values are made in.
void appendOutputDate(const RunState &run, QString &out, QStringView value);
void appendOutputTime(const RunState &run, QString &out, QStringView value);
void appendOutputTimestamp(const RunState &run, QString &out, QStringView value);
//! A text literal of the format: the value between apostrophes, apostrophes doubled.
QString fQuotedText(const QString &value);

} // namespace kestrova::modSQLWriters
