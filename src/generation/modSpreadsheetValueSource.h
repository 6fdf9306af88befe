#pragma once

#include <QString>

namespace kestrova
{
class Error;
class Workbook;
} // namespace kestrova

//! Spreadsheet value sources (kind "X"): a block of cells of one worksheet of a workbook.
namespace kestrova::modSpreadsheetValueSource
{

//! The next value of the spreadsheet value source being read (modValueSources): the text of the
//! chosen cell as the sheet shows it. False at the end of the block (gEndOfValues becomes "EOF")
//! or when the workbook or its sheet cannot be read (reported here, gEndOfValues unchanged).
//! The sheet is read at the first row of a table rule and kept until that rule ends.
bool fGetSpreadsheetValue(QString &value);

//! The position (from 0) of the sheet that a source naming this sheet reads: the first whose name
//! is the same ignoring case, else the first sheet. The value-source editor shows the same sheet.
int fSheetToRead(const Workbook &book, const QString &sheet);

//! "Cannot open the Input Value Excel Spreadsheet: " and the path, followed by the reader's reason
//! why the file is no workbook it can read; a file that is not there needs none.
QString CannotOpenMessage(const QString &path, const Error &e);

} // namespace kestrova::modSpreadsheetValueSource
