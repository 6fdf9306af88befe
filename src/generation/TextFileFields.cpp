#include "generation/TextFileFields.h"

namespace kestrova::modSQLWriters
{

bool fFieldNeedsQuotes(QStringView field, const QString &delimiter)
{
    // One pass over the field: this runs for every field of a file.
    const bool oneCharacter = delimiter.size() == 1;
    const char16_t single = oneCharacter ? delimiter.front().unicode() : u'\0';
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\n' || u == u'\r' || (oneCharacter && u == single)) {
            return true;
        }
    }
    return delimiter.size() > 1 && field.contains(delimiter);
}

QString fQuotedField(QStringView field)
{
    QString quoted;
    quoted.reserve(field.size() + 2);
    quoted += u'"';
    for (const QChar c : field) {
        quoted += c;
        if (c == u'"') {
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

QString fBlobField(QStringView value, const QString &delimiter)
{
    QString field;
    field.reserve(value.size() + 2);
    field += u'\'';
    for (const QChar c : value) {
        field += c;
        if (c == u'\'') {
            field += c;
        }
    }
    field += u'\'';
    // The apostrophes are the Blob's own; a reader still splits its field at a delimiter inside them.
    return fFieldNeedsQuotes(field, delimiter) ? fQuotedField(field) : field;
}

} // namespace kestrova::modSQLWriters
