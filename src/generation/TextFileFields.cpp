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

QString fDelimitedField(const QString &field, const QString &delimiter)
{
    if (!fFieldNeedsQuotes(field, delimiter)) {
        return field;
    }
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

} // namespace kestrova::modSQLWriters
