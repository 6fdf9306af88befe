#pragma once

#include <QString>

//! Helpers that most subsystems share: the one-line descriptions of value sources and database
//! connections, two label edits, the launch of the editor on a file and the lookups in the
//! values database.
namespace kestrova::modCommonHelpers
{

//! The one-line description of a value source of the given kind code ("V", "D", "P", "X" or
//! "O"); "" for any other kind. Kind "V" reads the category's name from the values database.
QString fValueSourceDescription(const QString &kind, const QString &path, const QString &table, const QString &column,
                                long categoryId, const QString &dsn, const QString &database, const QString &dbms);

//! " DBMS: '…' DSN: '…' Database: '…' MDB: '…' Table: '…' Column: '…'", each part present
//! only when its value is not empty; the MDB part shows the file name alone.
QString fDatabaseSourceDescription(const QString &dsn, const QString &database, const QString &mdbFile,
                                   const QString &table, const QString &column, const QString &dbms);

//! The text without its first and last character when it has at least two, else unchanged.
QString fStripOuterCharacters(const QString &text);

//! Moves the parenthesised part of a label to the other end: "ORDERS (Order)" becomes
//! "(Order) ORDERS" and back. A text without a "(" before a ")" comes back unchanged.
QString fSwapParenthesisPart(const QString &text);

//! Opens the file in the editor of the options when the options ask for generated files to be
//! opened, or always when force is set. "Notepad" or no editor means the desktop's default
//! text application; any other editor is started as a program with the path as its argument.
//! When nothing opens the file a message names it and says where another editor is chosen, and
//! false comes back.
bool OpenFileWithEditor(const QString &path, bool force);

//! "No application could open the file '…'.": what every opener says when nothing opens a file.
QString fNoApplicationMessage(const QString &path);

//! Shows the file in the application the desktop gives its type; when none can, a message names
//! the file and false comes back.
bool OpenDocument(const QString &path);

//! [Category].[Name] of the Id, "" when there is none.
QString fGetCategoryName(long categoryId);
//! [Conversion Code].[Name] of the Id, "" when there is none.
QString fGetConversionCodeName(long conversionCodeId);
//! The value that the conversion code gives for the code (matched without regard to case), or
//! the code itself when it has none. Works on the values database that the caller holds open.
QString fGetConversionCodeValue(long conversionCodeId, const QString &code);

} // namespace kestrova::modCommonHelpers
