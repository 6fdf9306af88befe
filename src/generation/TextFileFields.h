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
//! The field in double quotes, those inside doubled.
QString fQuotedField(QStringView field);
//! A Blob's field: the value between apostrophes, apostrophes doubled, as a Blob is written in
//! every format, and in double quotes around that where the field needs them.
QString fBlobField(QStringView value, const QString &delimiter);

} // namespace kestrova::modSQLWriters
