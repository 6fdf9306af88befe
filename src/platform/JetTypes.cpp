// The DAO field types of embedded files, kept in their declared column types.
#include "platform/Database.h"

#include <sql.h>
#include <sqlext.h>

#include <QHash>
#include <QRegularExpression>

namespace kestrova::db
{

namespace
{

// What parseDeclared reads from a declared column type. For example, "numeric(10, 2) not null"
// gives base "NUMERIC", first 10 and second 2.
struct ParsedType {
    QString base;    // type words, upper case, single blanks ("DOUBLE PRECISION")
    int first = -1;  // first number in parentheses, -1 when none
    int second = -1; // second number in parentheses
};

// Letters, digits and '_' make up a type word. Any other character ends the words, so
// "VARCHAR(20)" stops at "(".
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The type part of a declared column type: its words up to "(" or up to the first word that
// begins a constraint, and the numbers in the parentheses.
ParsedType parseDeclared(const QString &declared)
{
    // A word from this list begins a constraint and ends the reading. No numbers are read after
    // it, so "INTEGER CHECK (x < 5)" gives base "INTEGER" with no numbers.
    static const QStringList stopWords{
        QStringLiteral("NOT"),       QStringLiteral("NULL"),       QStringLiteral("COLLATE"),
        QStringLiteral("PRIMARY"),   QStringLiteral("DEFAULT"),    QStringLiteral("UNIQUE"),
        QStringLiteral("CHECK"),     QStringLiteral("REFERENCES"), QStringLiteral("CONSTRAINT"),
        QStringLiteral("GENERATED"), QStringLiteral("AS"),         QStringLiteral("AUTOINCREMENT"),
    };
    ParsedType out;
    // Upper case, so that words compare with the stop words and the upper-case keys of
    // declaredNames whatever case the declaration uses.
    const QString s = declared.toUpper();
    QStringList words;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        while (i < n && s.at(i).isSpace()) {
            ++i;
        }
        // A character that is neither blank nor a word character, such as "(" or ",", ends the
        // words. The parenthesis check below then looks at it.
        if (i >= n || !isWordChar(s.at(i))) {
            break;
        }
        const int start = i;
        while (i < n && isWordChar(s.at(i))) {
            ++i;
        }
        const QString word = s.mid(start, i - start);
        if (stopWords.contains(word)) {
            // Setting i to n also skips the parenthesis check, so a stop word's own parentheses
            // never give the type a size.
            i = n;
            break;
        }
        words << word;
    }
    // Joined with single blanks, so "double   precision" matches the key "DOUBLE PRECISION".
    out.base = words.join(QLatin1Char(' '));
    while (i < n && s.at(i).isSpace()) {
        ++i;
    }
    if (i < n && s.at(i) == QLatin1Char('(')) {
        // A parenthesis never closed is read to the end of the text: "VARCHAR(20" still gives 20.
        const int close = s.indexOf(QLatin1Char(')'), i);
        const QStringList numbers = s.mid(i + 1, close < 0 ? -1 : close - i - 1).split(QLatin1Char(','));
        bool ok = false;
        // A missing or non-numeric part leaves -1. "TEXT(MAX)" gives first -1, and "DECIMAL(10)"
        // gives first 10 and second -1, because value(1) is then empty and toInt fails on it.
        const int a = numbers.value(0).trimmed().toInt(&ok);
        if (ok) {
            out.first = a;
        }
        const int b = numbers.value(1).trimmed().toInt(&ok);
        if (ok) {
            out.second = b;
        }
    }
    return out;
}

// The types whose base name alone decides them. Character types never get here, because
// daoTypeFromDeclared tests them first. The table is built once, on the first call.
const QHash<QString, DaoType> &declaredNames()
{
    static const QHash<QString, DaoType> names{
        {QStringLiteral("BIT"), DaoType::Boolean},
        {QStringLiteral("BOOLEAN"), DaoType::Boolean},
        {QStringLiteral("BOOL"), DaoType::Boolean},
        {QStringLiteral("YESNO"), DaoType::Boolean},
        {QStringLiteral("LOGICAL"), DaoType::Boolean},
        {QStringLiteral("TINYINT"), DaoType::Byte},
        {QStringLiteral("BYTE"), DaoType::Byte},
        {QStringLiteral("INTEGER1"), DaoType::Byte},
        {QStringLiteral("SMALLINT"), DaoType::Integer},
        {QStringLiteral("SHORT"), DaoType::Integer},
        {QStringLiteral("INT2"), DaoType::Integer},
        {QStringLiteral("INTEGER2"), DaoType::Integer},
        {QStringLiteral("INTEGER"), DaoType::Long},
        {QStringLiteral("INT"), DaoType::Long},
        {QStringLiteral("LONG"), DaoType::Long},
        {QStringLiteral("INT4"), DaoType::Long},
        {QStringLiteral("INTEGER4"), DaoType::Long},
        {QStringLiteral("MEDIUMINT"), DaoType::Long},
        {QStringLiteral("COUNTER"), DaoType::Long},
        {QStringLiteral("AUTOINCREMENT"), DaoType::Long},
        {QStringLiteral("BIGINT"), DaoType::BigInt},
        {QStringLiteral("INT8"), DaoType::BigInt},
        {QStringLiteral("UNSIGNED BIG INT"), DaoType::BigInt},
        {QStringLiteral("CURRENCY"), DaoType::Currency},
        {QStringLiteral("MONEY"), DaoType::Currency},
        {QStringLiteral("SINGLE"), DaoType::Single},
        {QStringLiteral("FLOAT4"), DaoType::Single},
        {QStringLiteral("IEEESINGLE"), DaoType::Single},
        {QStringLiteral("DOUBLE"), DaoType::Double},
        {QStringLiteral("DOUBLE PRECISION"), DaoType::Double},
        {QStringLiteral("REAL"), DaoType::Double},
        {QStringLiteral("FLOAT8"), DaoType::Double},
        {QStringLiteral("IEEEDOUBLE"), DaoType::Double},
        {QStringLiteral("NUMBER"), DaoType::Double},
        {QStringLiteral("FLOAT"), DaoType::Float},
        {QStringLiteral("DATETIME"), DaoType::Date},
        {QStringLiteral("DATE"), DaoType::Date},
        {QStringLiteral("SMALLDATETIME"), DaoType::Date},
        {QStringLiteral("TIME"), DaoType::Time},
        {QStringLiteral("TIMESTAMP"), DaoType::TimeStamp},
        {QStringLiteral("BINARY"), DaoType::Binary},
        {QStringLiteral("VARBINARY"), DaoType::VarBinary},
        {QStringLiteral("LONGBLOB"), DaoType::LongBinary},
        {QStringLiteral("BLOB"), DaoType::LongBinary},
        {QStringLiteral("LONGBINARY"), DaoType::LongBinary},
        {QStringLiteral("IMAGE"), DaoType::LongBinary},
        {QStringLiteral("OLEOBJECT"), DaoType::LongBinary},
        {QStringLiteral("GENERAL"), DaoType::LongBinary},
        {QStringLiteral("BYTEA"), DaoType::LongBinary},
        {QStringLiteral("LONGTEXT"), DaoType::Memo},
        {QStringLiteral("MEMO"), DaoType::Memo},
        {QStringLiteral("NOTE"), DaoType::Memo},
        {QStringLiteral("LONGCHAR"), DaoType::Memo},
        {QStringLiteral("CLOB"), DaoType::Memo},
        {QStringLiteral("NTEXT"), DaoType::Memo},
        {QStringLiteral("MEDIUMTEXT"), DaoType::Memo},
        {QStringLiteral("GUID"), DaoType::Guid},
        {QStringLiteral("UNIQUEIDENTIFIER"), DaoType::Guid},
        {QStringLiteral("UUID"), DaoType::Guid},
        {QStringLiteral("NUMERIC"), DaoType::Numeric},
        {QStringLiteral("DECIMAL"), DaoType::Decimal},
        {QStringLiteral("DEC"), DaoType::Decimal},
    };
    return names;
}

// Character types whose length makes them Text (or Char); without a length they hold any text.
bool isVaryingText(const QString &base)
{
    // These bases become Text when they have a positive length and Memo otherwise, as
    // daoTypeFromDeclared decides.
    static const QStringList names{
        QStringLiteral("TEXT"),
        QStringLiteral("VARCHAR"),
        QStringLiteral("NVARCHAR"),
        QStringLiteral("VARCHAR2"),
        QStringLiteral("NVARCHAR2"),
        QStringLiteral("VARYING CHARACTER"),
        QStringLiteral("CHARACTER VARYING"),
        QStringLiteral("NATIVE CHARACTER"),
        QStringLiteral("STRING"),
        QStringLiteral("ALPHANUMERIC"),
    };
    return names.contains(base);
}

// Fixed-length character bases, which are always Char whatever their length.
bool isFixedText(const QString &base)
{
    return base == QLatin1String("CHAR") || base == QLatin1String("NCHAR") || base == QLatin1String("CHARACTER");
}

} // namespace

// The bytes one value of a fixed-width type takes. Every other type gets 0, and for Text, Char,
// Binary and VarBinary daoTypeFromDeclared takes the size from the declaration instead.
int daoFixedSize(DaoType type)
{
    switch (type) {
    case DaoType::Boolean:
    case DaoType::Byte:
        return 1;
    case DaoType::Integer:
        return 2;
    case DaoType::Long:
    case DaoType::Single:
        return 4;
    case DaoType::Currency:
    case DaoType::Double:
    case DaoType::Date:
    case DaoType::BigInt:
    case DaoType::Float:
    case DaoType::Time:
    case DaoType::TimeStamp:
        return 8;
    case DaoType::Guid:
    case DaoType::Numeric:
    case DaoType::Decimal:
        return 16;
    default:
        return 0;
    }
}

// Brackets unless the name holds ']', which would end a bracketed name early. Such a name is
// quoted with every '"' doubled: a]"b becomes "a]""b".
QString embeddedName(const QString &name)
{
    if (!name.contains(QLatin1Char(']'))) {
        return QLatin1Char('[') + name + QLatin1Char(']');
    }
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The type name a column of this type is declared with. Text and Char carry a positive size
// ("TEXT(50)"), and Unknown gives an empty string. Each name reads back through
// daoTypeFromDeclared as the same type, except a bare "TEXT": it holds any text and reads back as
// Memo.
QString jetTypeName(DaoType type, int size)
{
    switch (type) {
    case DaoType::Boolean:
        return QStringLiteral("BIT");
    case DaoType::Byte:
        return QStringLiteral("TINYINT");
    case DaoType::Integer:
        return QStringLiteral("SMALLINT");
    case DaoType::Long:
        return QStringLiteral("INTEGER");
    case DaoType::Currency:
        return QStringLiteral("CURRENCY");
    case DaoType::Single:
        return QStringLiteral("SINGLE");
    case DaoType::Double:
        return QStringLiteral("DOUBLE");
    case DaoType::Date:
        return QStringLiteral("DATETIME");
    case DaoType::Binary:
        return QStringLiteral("BINARY");
    case DaoType::Text:
        return size > 0 ? QStringLiteral("TEXT(%1)").arg(size) : QStringLiteral("TEXT");
    case DaoType::LongBinary:
        return QStringLiteral("LONGBLOB");
    case DaoType::Memo:
        return QStringLiteral("LONGTEXT");
    case DaoType::Guid:
        return QStringLiteral("GUID");
    case DaoType::BigInt:
        return QStringLiteral("BIGINT");
    case DaoType::VarBinary:
        return QStringLiteral("VARBINARY");
    case DaoType::Char:
        return size > 0 ? QStringLiteral("CHAR(%1)").arg(size) : QStringLiteral("CHAR");
    case DaoType::Numeric:
        return QStringLiteral("NUMERIC");
    case DaoType::Decimal:
        return QStringLiteral("DECIMAL");
    case DaoType::Float:
        return QStringLiteral("FLOAT");
    case DaoType::Time:
        return QStringLiteral("TIME");
    case DaoType::TimeStamp:
        return QStringLiteral("TIMESTAMP");
    case DaoType::Unknown:
        break;
    }
    return {};
}

// Character bases are tested before the name table because their size comes from the declaration.
// Examples: "VARCHAR(40)" gives Text with 40, "TEXT" gives Memo with 0, "CHAR(3)" gives Char with
// 3, "DOUBLE PRECISION" gives Double with 8, and an unlisted base gives Unknown with 0.
DaoType daoTypeFromDeclared(const QString &declared, int *size)
{
    const ParsedType parsed = parseDeclared(declared);
    DaoType type = DaoType::Unknown;
    int length = 0;
    if (isVaryingText(parsed.base)) {
        // A length of 0 counts as none: "VARCHAR(0)" is Memo with size 0.
        type = parsed.first > 0 ? DaoType::Text : DaoType::Memo;
        length = qMax(parsed.first, 0);
    } else if (isFixedText(parsed.base)) {
        type = DaoType::Char;
        length = qMax(parsed.first, 0);
    } else {
        type = declaredNames().value(parsed.base, DaoType::Unknown);
        // Binary lengths come from the declaration, and "BINARY" alone has size 0. Every other
        // type takes its fixed width, which is 0 for Unknown, LongBinary and Memo.
        if (type == DaoType::Binary || type == DaoType::VarBinary) {
            length = qMax(parsed.first, 0);
        } else {
            length = daoFixedSize(type);
        }
    }
    // Callers that need only the type pass null.
    if (size != nullptr) {
        *size = length;
    }
    return type;
}

// The ODBC SQL type constant reported for a column of this type. Currency is reported as
// SQL_DECIMAL, like Decimal, and both Date and TimeStamp as SQL_TYPE_TIMESTAMP. Unknown gives 0.
int odbcTypeFromDao(DaoType type)
{
    switch (type) {
    case DaoType::Boolean:
        return SQL_BIT;
    case DaoType::Byte:
        return SQL_TINYINT;
    case DaoType::Integer:
        return SQL_SMALLINT;
    case DaoType::Long:
        return SQL_INTEGER;
    case DaoType::Currency:
        return SQL_DECIMAL;
    case DaoType::Single:
        return SQL_REAL;
    case DaoType::Double:
        return SQL_DOUBLE;
    case DaoType::Date:
        return SQL_TYPE_TIMESTAMP;
    case DaoType::Binary:
        return SQL_BINARY;
    case DaoType::Text:
        return SQL_VARCHAR;
    case DaoType::LongBinary:
        return SQL_LONGVARBINARY;
    case DaoType::Memo:
        return SQL_LONGVARCHAR;
    case DaoType::Guid:
        return SQL_GUID;
    case DaoType::BigInt:
        return SQL_BIGINT;
    case DaoType::VarBinary:
        return SQL_VARBINARY;
    case DaoType::Char:
        return SQL_CHAR;
    case DaoType::Numeric:
        return SQL_NUMERIC;
    case DaoType::Decimal:
        return SQL_DECIMAL;
    case DaoType::Float:
        return SQL_FLOAT;
    case DaoType::Time:
        return SQL_TYPE_TIME;
    case DaoType::TimeStamp:
        return SQL_TYPE_TIMESTAMP;
    case DaoType::Unknown:
        break;
    }
    return 0;
}

// Decimal digits a numeric type holds, and 0 for non-numeric types. The 18 of Numeric and Decimal
// is only a default, which describeDeclaredType replaces with digits the declaration gives.
int daoPrecision(DaoType type)
{
    switch (type) {
    case DaoType::Byte:
        return 3;
    case DaoType::Integer:
        return 5;
    case DaoType::Long:
        return 10;
    case DaoType::BigInt:
    case DaoType::Currency:
        return 19;
    case DaoType::Single:
        return 7;
    case DaoType::Double:
    case DaoType::Float:
        return 15;
    case DaoType::Numeric:
    case DaoType::Decimal:
        return 18;
    default:
        return 0;
    }
}

// typeName keeps the declaration as written, constraints and case included. The other fields are
// derived from it in order: size comes with the type, the ODBC type and precision follow from the
// type, and scale is 4 only for Currency.
void describeDeclaredType(FieldInfo &f, const QString &declared)
{
    int size = 0;
    f.typeName = declared;
    f.daoType = daoTypeFromDeclared(declared, &size);
    f.size = size;
    f.odbcType = odbcTypeFromDao(f.daoType);
    f.precision = daoPrecision(f.daoType);
    f.scale = f.daoType == DaoType::Currency ? 4 : 0;
    if (f.daoType == DaoType::Numeric || f.daoType == DaoType::Decimal) {
        // The first parenthesised one or two numbers in the declared text. "DECIMAL(12, 3)" gives
        // precision 12 and scale 3, "NUMERIC(8)" gives 8 and 0, and "NUMERIC" keeps 18 and 0.
        static const QRegularExpression digits(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
        if (const auto m = digits.match(declared); m.hasMatch()) {
            f.precision = m.captured(1).toInt();
            f.scale = m.hasCaptured(2) ? m.captured(2).toInt() : 0;
        }
    }
}

} // namespace kestrova::db
