#pragma once

#include <QString>
#include <QStringView>

//! The fields of a delimited data file, written so that a reader takes every line apart into the
//! fields it was written from.
namespace kestrova::modSQLWriters
{

//! Whether a field must stand in double quotes to be read as one field: it holds the delimiter, a
//! double quote or a line break.
bool fFieldNeedsQuotes(QStringView field, const QString &delimiter);
//! The field as a line of the file holds it: in double quotes, those inside doubled, where it
//! needs them; else as it is.
QString fDelimitedField(const QString &field, const QString &delimiter);

} // namespace kestrova::modSQLWriters
