#pragma once

#include <QString>
#include <QStringList>

//! The desktop's text editor: the program the desktop opens plain text with, found from its
//! application entries, so that any text file (a script, a log) opens as plain text; and, the
//! same way, the application that shows a document of another type.
namespace kestrova::TextEditor
{

//! The command line (program first) that an application entry gives for opening one file, or an
//! empty list when the entry cannot open it in a window of its own: no command, a program that
//! runs in a terminal, or an entry that is hidden.
QStringList entryCommand(const QString &entryText, const QString &path);

//! The command line of the desktop's text editor for the file: the default application of plain
//! text, else the first application that opens plain text in a window; empty when there is none.
QStringList command(const QString &path);

//! The same for the applications of one type: its default application, else the first that
//! opens that type in a window.
QStringList applicationCommand(const QString &path, const QString &mimeType);

//! The command line of the application that shows the file by its type (a report in a browser, a
//! workbook in a spreadsheet application); empty when the desktop has none, so that a caller can
//! say so instead of taking a launcher that started for success.
QStringList documentCommand(const QString &path);

} // namespace kestrova::TextEditor
