#pragma once

#include "generation/RunState.h"
#include "keys/JudgedTarget.h"
#include "keys/KeyNulls.h"
#include "keys/TextCollation.h"

#include <QString>

#include <array>
#include <span>

//! The output formats and what each writes: one row per format, read by the writers, the delete
//! run and the staging database. A format is looked up once by its name; nothing else compares
//! the name.
namespace kestrova::modSQLWriters
{

using modGenerateData::ValueKindCount;

//! The eight output formats.
enum class Format { DB2, Jet, NonStop, NonStopDefine, MSSQLServer, Oracle, Sybase, TextDelimited, Unknown };

//! How a format writes a table or column name that is not plain.
enum class NameQuoting {
    Brackets,           //!< every name in [ ], or in " " when it holds a "]" (the embedded engine)
    BracketsWhenNeeded, //!< [ ] around a name that is not plain, "]" doubled
    QuotesWhenNeeded,   //!< " " around a name that is not plain, '"' doubled
};

//! How a value of one kind becomes a literal.
enum class LiteralForm {
    AsIs,          //!< numbers and Boolean literals
    Quoted,        //!< 'text', apostrophes doubled
    Keyword,       //!< DATE "…", TIME "…", TIMESTAMP "…", quotes doubled
    Parenthesized, //!< ('…')
    ToDate,        //!< TO_DATE('…', 'YYYY-MM-DDHH24.MI.SS')
    TextField,     //!< a field of the delimited file, quoted by the options
};

//! How a canonical date (YYYY-MM-DD) is written.
enum class DateForm { Iso, IsoMidnight, MonthDayYearMidnight, MonthDayYear, EditPattern };
//! How a canonical time (HH:MI:SS) is written.
enum class TimeForm { Iso, Dotted, FirstDayDotted, FirstDay1900TwelveHour, TwelveHour, EditPattern };
//! How a canonical timestamp (YYYY-MM-DD HH:MI:SS.nnnnnn) is written.
enum class TimestampForm { Seconds, DashDotted, DateDotted, MonthDayYearTwelveHour, EditPattern };

struct Dialect {
    Format format;
    const char16_t *name;         //!< the format's name as gTargetDBMS holds it
    const char16_t *statementEnd; //!< the line after every statement; null for none
    bool commits;                 //!< a script commits every Commit Point statements
    NameQuoting quoting;
    //! Written in a script between "insert into " / "delete from " and the name; a statement sent
    //! to a server names the table its catalogue holds.
    const char16_t *tableMark;
    const char16_t *nullLiteral;
    const char16_t *trueLiteral; //!< null: the value is written as it stands
    const char16_t *falseLiteral;
    //! Literal forms by value kind (C, I, B, D, T, S).
    std::array<LiteralForm, ValueKindCount> literals;
    DateForm date;
    TimeForm time;
    TimestampForm timestamp;
    //! Field widths of date, time and timestamp columns in the staging database; 0 for none.
    std::array<long, 3> stagingWidths;
    //! A script's text literal writes a character that the format's command-line tool would read
    //! as script rather than as value (a line break, a NUL that ends the tool's line, a Ctrl-Z
    //! that ends a Windows tool's input; for SQL*Plus also "&") as this function of its code,
    //! joined to the rest of the literal by literalJoin. Null for a format without statements.
    const char16_t *characterFunction;
    const char16_t *literalJoin;
    bool spellsAmpersand;
    //! The target's text can hold the character of code 0; a script or file for one that cannot
    //! refuses the value, since its function of code 0 would fail there halfway through the
    //! script, and a loader reads a delimited file's field only up to it.
    bool holdsNul;
    bool deleteScript; //!< a delete scenario can write its script for it
    bool loadFile;     //!< its bulk loader gets a load file made for it
    //! The words its target reserves (comma-separated); null for a format that writes no bare
    //! name or whose target is unknown.
    const char16_t *reservedWords;
    //! Its target reserves the SQL standard's words too.
    bool standardWords;
    //! How its target reads the case of a bare name: a reserved word in one case is quoted in
    //! the case a bare one folds to (Unknown: as the definition holds it).
    db::NameCase folding;
    //! How its target compares the texts of a key by its usual collation, and those of a column of
    //! fixed width, char(n).
    textCollation::Rule textKeyRule;
    textCollation::Rule fixedWidthKeyRule;
    //! How its target's unique keys hold a row whose key has a null part.
    keyNulls::UniqueNulls uniqueNulls;
};

//! The row of a format.
const Dialect &dialectOf(Format format);
//! The rows of the named formats, in the order in which the lists of target DBMS show them.
std::span<const Dialect> namedDialects();
//! The format named by a target name (compared case-sensitively).
Format formatOf(const QString &targetDBMS);
//! The format of gTargetDBMS.
Format currentFormat();
//! The row of gTargetDBMS.
const Dialect &currentDialect();
//! How a script of the format writes a name: quoted in its own way when it holds a character
//! besides letters, digits and "_", both upper- and lower-case letters (a target that folds would
//! read another name) or a word that the format's target or the SQL standard reserves.
const db::NameRules &scriptNameRules(const Dialect &dialect);
//! Whether the target of a run holds the character of code 0 in a value: a script or file by its
//! format's row, a database (given) by the row of its engine: the embedded engine's, which takes
//! every value bound, or none through ODBC, whose drivers hand a value on only up to a NUL.
bool targetHoldsNul(const Dialect &dialect, const db::Database *database);
//! How the target of a run compares the texts of a key: a script or file by its format's row, a
//! database (given) by its server and each column's own collation.
textCollation::TargetCollations fTargetCollations(const Dialect &dialect, const db::Database *database);
//! How the unique keys of the target of a run hold a null part: a script or file by its format's
//! row, a database (given) by the row of the format written for its server; PostgreSQL, MariaDB
//! and SQLite hold nulls apart, unless a key of their own says otherwise (NULLS NOT DISTINCT).
keyNulls::UniqueNulls fTargetUniqueNulls(const Dialect &dialect, const db::Database *database);
//! The target a run's keys are judged for: a script or file by its format's row, a database (given)
//! by its server, and what a MariaDB does with a row that leaves out a column that takes no null
//! by the SQL mode of the run's session, asked through the run's `questions` where given; its
//! weights and numbering are asked apart.
keys::JudgedTarget fJudgedTarget(const Dialect &dialect, db::Database *database,
                                 const target::TargetQuestions *questions = nullptr);

} // namespace kestrova::modSQLWriters
