#pragma once

#include <QString>
#include <QStringView>

//! The reader of value sources that are text files: one field of a delimited line (kind "D") or a
//! fixed range of character positions of a line (kind "P").
namespace kestrova::modTextFileValueSource
{

//! Reads the next value of the current value source, a text file of the kind "D" or "P", into
//! value as it stands in the file. False when the values ended (gEndOfValues is "EOF") or the
//! file cannot be opened (a message has been shown).
bool fGetTextFileValue(QString &value, const QString &kind);

//! Field fieldNumber (1 = first) of a line split at every delimiter; "" when the line has fewer
//! fields. With quoted set, a field that opens with a quote character runs to its closing quote,
//! so that a delimiter inside the quotes does not split it; the quotes stay part of the field.
QString delimitedField(QStringView line, QChar delimiter, long fieldNumber, bool quoted);

//! The characters from startColumn to endColumn (both counted from 1 and included), fewer when
//! the line ends earlier.
QString positionalField(QStringView line, long startColumn, long endColumn);

} // namespace kestrova::modTextFileValueSource
