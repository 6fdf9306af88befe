#include "definitions/DataTypeMaps.h"

#include "platform/OdbcSupport.h"

#include <QHash>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace kestrova::modDatabaseMaintenance
{

using namespace Qt::StringLiterals;

namespace
{

const QChar CR(13);

constexpr qint64 DefaultLongSize = 1024;
//! What ADO gives a text column whose driver reports no maximum length.
constexpr qint64 UnboundedTextSize = 80;
// A currency column as the embedded engine describes its own: 19 digits, four of them decimals.
constexpr qint64 CurrencySize = 8;
constexpr int CurrencyPrecision = 19;
constexpr int CurrencyScale = 4;

DaoTypeMapping daoRow(const char *constant, const char *kestrovaType, qint64 length, int precision, qint64 size)
{
    return {QString::fromLatin1(constant), QString::fromLatin1(kestrovaType), length, precision, size};
}

AdoTypeMapping adoRow(const char *constant, const char *kestrovaType, qint64 size, int precision)
{
    return {QString::fromLatin1(constant), QString::fromLatin1(kestrovaType), size, precision};
}

bool isCharacter(int odbcType)
{
    switch (odbcType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

bool isCharacterOrBinary(int odbcType)
{
    if (isCharacter(odbcType)) {
        return true;
    }
    switch (odbcType) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return true;
    default:
        return false;
    }
}

} // namespace

TypeQuestion daoTypeQuestion(int daoCode, qint64 size, bool db2, bool msSql)
{
    if (daoCode == int(db::DaoType::Text) && db2 && size == 8) {
        return TypeQuestion::CharacterOrBigInteger;
    }
    if (daoCode == int(db::DaoType::Memo) && msSql) {
        return TypeQuestion::CharacterOrBinary;
    }
    return TypeQuestion::None;
}

QString typeQuestionText(TypeQuestion question, const QString &tableFullName, const QString &fieldName)
{
    const QString kind =
        question == TypeQuestion::CharacterOrBinary ? QStringLiteral("a Binary") : QStringLiteral("a Big Integer");
    return QStringLiteral("Cannot determine if the data type for the following is a Character or ") + kind +
           QStringLiteral(".") + CR + CR + QStringLiteral("Table: ") + tableFullName + CR + QStringLiteral("Column: ") +
           fieldName + CR + CR + QStringLiteral("Is it a Character column?");
}

DaoTypeMapping mapDaoType(int daoCode, qint64 size, bool isCharacter)
{
    const qint64 longSize = size == 0 ? DefaultLongSize : size;
    switch (daoCode) {
    case 1:
        return daoRow("dbBoolean", "Boolean", 0, 0, size);
    case 2:
        return daoRow("dbByte", "Tiny Integer", 0, 3, 1);
    case 3:
        return daoRow("dbInteger", "Integer", 0, 5, 2);
    case 4:
        return daoRow("dbLong", "Long Integer", 0, 10, 4);
    case 16:
        return daoRow("dbBigInt", "Long Integer", 0, 10, 4);
    case 5:
        return daoRow("dbCurrency", "Double", 0, 15, 8);
    case 7:
        return daoRow("dbDouble", "Double", 0, 15, 8);
    case 19:
        return daoRow("dbNumeric", "Double", 0, 15, 8);
    case 20:
        return daoRow("dbDecimal", "Double", 0, 15, 8);
    case 21:
        return daoRow("dbFloat", "Double", 0, 15, 8);
    case 6:
        return daoRow("dbSingle", "Single", 0, 7, 4);
    case 8:
        return daoRow("dbDate", "TimeStamp", 0, 0, 8);
    case 22:
        return daoRow("dbTime", "Time", 0, 0, 8);
    case 23:
        return daoRow("dbTimeStamp", "TimeStamp", 0, 0, 8);
    case 10:
        return isCharacter ? daoRow("dbText", "Character", size, 0, size) : daoRow("dbText", "Big Integer", 0, 15, 8);
    case 18:
        return daoRow("dbChar", "Character", size, 0, size);
    case 12:
        return isCharacter ? daoRow("dbMemo", "Character", longSize, 0, longSize)
                           : daoRow("dbMemo", "Blob", 0, 0, longSize);
    case 9:
        return daoRow("dbBinary", "Blob", 0, 0, size);
    case 15:
        return daoRow("dbGUID", "Blob", 0, 0, size);
    case 17:
        return daoRow("dbVarBinary", "Blob", 0, 0, size);
    case 11:
        return daoRow("dbLongBinary", "Blob", 0, 0, longSize);
    default:
        return {QStringLiteral("db... Unknown-") + QString::number(daoCode), QStringLiteral("Blob"), 0, 0, longSize};
    }
}

bool daoFieldOptional(int daoCode, bool required, bool allowZeroLength)
{
    const bool textType =
        daoCode == int(db::DaoType::Text) || daoCode == int(db::DaoType::Memo) || daoCode == int(db::DaoType::Char);
    return !(required || (textType && !allowZeroLength));
}

qint64 daoFieldSize(const db::FieldInfo &field)
{
    using db::DaoType;
    switch (field.daoType) {
    case DaoType::Text:
    case DaoType::Char:
    case DaoType::Binary:
    case DaoType::VarBinary:
    case DaoType::Unknown:
        return field.size;
    default:
        // The fixed types have their byte width; memo and long binary have none.
        return db::daoFixedSize(field.daoType);
    }
}

namespace
{

AdoTypeMapping adoTypeOnly(int adoCode, std::optional<qint64> characterMaximumLength, int numericPrecision)
{
    const qint64 length = characterMaximumLength.value_or(0);
    const int p = numericPrecision;
    switch (adoCode) {
    case 20:
        return adoRow("adBigInt", "Big Integer", 8, p);
    case 21:
        return adoRow("adUnsignedBigInt", "Big Integer", 8, p);
    case 129:
        return length != 0 ? adoRow("adChar", "Character", length, p) : adoRow("adChar", "Big Integer", 8, 15);
    case 11:
        return adoRow("adBoolean", "Boolean", 2, p);
    case 7:
        return adoRow("adDate", "Date", 8, p);
    case 133:
        return adoRow("adDBDate", "Date", 8, p);
    case 134:
        return adoRow("adDBTime", "Time", 8, p);
    case 137:
        return adoRow("adDBFileTime", "Time", 8, p);
    case 64:
        return adoRow("adFileTime", "Time", 8, p);
    case 135:
        return adoRow("adDBTimeStamp", "TimeStamp", 8, p);
    case 6:
        return adoRow("adCurrency", "Double", 8, p);
    case 14:
        return adoRow("adDecimal", "Double", 8, p);
    case 131:
        return adoRow("adNumeric", "Double", 8, p);
    case 139:
        return adoRow("adVarNumeric", "Double", 8, p);
    case 5:
        return adoRow("adDouble", "Double", 8, p == 0 ? 15 : p);
    case 4:
        return adoRow("adSingle", "Single", 4, p == 0 ? 7 : p);
    case 3:
        return p <= 5 ? adoRow("adInteger", "Integer", 2, p) : adoRow("adInteger", "Long Integer", 4, p);
    case 2:
        return adoRow("adSmallInt", "Integer", 2, p);
    case 18:
        return adoRow("adUnsignedSmallInt", "Integer", 2, p);
    case 19:
        return adoRow("adUnsignedInt", "Integer", 2, p);
    case 16:
        return adoRow("adTinyInt", "Tiny Integer", 2, p);
    case 17:
        return adoRow("adUnsignedTinyInt", "Tiny Integer", 2, p);
    case 72:
        return adoRow("adGUID", "Blob", 1024, p);
    case 128:
    case 8:
    case 204:
    case 205: {
        const char *name = adoCode == 128   ? "adBinary"
                           : adoCode == 8   ? "adBSTR"
                           : adoCode == 204 ? "adVarBinary"
                                            : "adLongVarBinary";
        return adoRow(name, "Blob", length > 0 ? length : 4096, p);
    }
    case 12:
        return adoRow("adVariant", "Variant", 16, p);
    case 138:
        return adoRow("adPropVariant", "Variant", 16, p);
    case 200:
    case 201:
    case 203: {
        const char *name = adoCode == 200 ? "adVarChar" : adoCode == 201 ? "adLongVarChar" : "adLongVarWChar";
        return adoRow(name, "Character", length > 0 ? length : UnboundedTextSize, p);
    }
    case 202:
    case 130:
    case 136:
    case 10:
    case 9:
    case 13:
    case 132: {
        const char *name = adoCode == 202   ? "adVarWChar"
                           : adoCode == 130 ? "adWChar"
                           : adoCode == 136 ? "adChapter"
                           : adoCode == 10  ? "adError"
                           : adoCode == 9   ? "adIDispatch"
                           : adoCode == 13  ? "adIUnknown"
                                            : "adUserDefined";
        return adoRow(name, "Character", length > 0 ? length : UnboundedTextSize, p);
    }
    case 0:
        return adoRow("adEmpty", "Character", UnboundedTextSize, p);
    default:
        return {QStringLiteral("? : ") + QString::number(adoCode), QStringLiteral("Character"), UnboundedTextSize, p};
    }
}

} // namespace

AdoTypeMapping mapAdoType(int adoCode, std::optional<qint64> characterMaximumLength, int numericPrecision)
{
    AdoTypeMapping type = adoTypeOnly(adoCode, characterMaximumLength, numericPrecision);
    type.length = characterMaximumLength.value_or(0);
    if (type.kestrovaDataType == QLatin1String("Character") && type.length <= 0) {
        type.length = type.size;
    }
    return type;
}

int adoTypeFromOdbc(int odbcType)
{
    switch (odbcType) {
    case SQL_CHAR:
        return 129;
    case SQL_VARCHAR:
        return 200;
    case SQL_LONGVARCHAR:
        return 201;
    case SQL_WCHAR:
        return 130;
    case SQL_WVARCHAR:
        return 202;
    case SQL_WLONGVARCHAR:
        return 203;
    case SQL_DECIMAL:
        return 14;
    case SQL_NUMERIC:
        return 131;
    case SQL_SMALLINT:
        return 2;
    case SQL_INTEGER:
        return 3;
    case SQL_REAL:
        return 4;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 5;
    case SQL_BIT:
        return 11;
    case SQL_TINYINT:
        return 16;
    case SQL_BIGINT:
        return 20;
    case SQL_BINARY:
        return 128;
    case SQL_VARBINARY:
        return 204;
    case SQL_LONGVARBINARY:
        return 205;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return 133;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return 134;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return 135;
    case SQL_GUID:
        return 72;
    default:
        return odbcType;
    }
}

namespace
{

db::FieldInfo knownByName(db::FieldInfo field, const QString &name)
{
    if (name == QLatin1String("bool") || name == QLatin1String("boolean")) {
        field.odbcType = SQL_BIT;
        field.daoType = db::DaoType::Boolean;
        field.size = 1;
        field.precision = 0;
        field.scale = 0;
    } else if (name == QLatin1String("money")) {
        field.odbcType = SQL_DECIMAL;
        field.daoType = db::DaoType::Currency;
        field.size = CurrencySize;
        field.precision = CurrencyPrecision;
        field.scale = CurrencyScale;
    }
    return field;
}

} // namespace

db::FieldInfo withTypeNameKnown(db::FieldInfo field)
{
    const QString name = field.typeName.trimmed().toLower();
    return knownByName(std::move(field), name);
}

namespace
{

//! The kind of value SQLite keeps in a column of a declared type: the first of its rules that the
//! name meets, in their order ("FLOATING POINT" holds "INT", and is an integer's).
enum class SqliteAffinity { Integer, Text, Blob, Real, Numeric };

SqliteAffinity sqliteAffinity(const QString &declared)
{
    const QString name = declared.toUpper();
    if (name.contains(u"INT"_s)) {
        return SqliteAffinity::Integer;
    }
    if (name.contains(u"CHAR"_s) || name.contains(u"CLOB"_s) || name.contains(u"TEXT"_s)) {
        return SqliteAffinity::Text;
    }
    if (name.contains(u"BLOB"_s) || name.trimmed().isEmpty()) {
        return SqliteAffinity::Blob;
    }
    if (name.contains(u"REAL"_s) || name.contains(u"FLOA"_s) || name.contains(u"DOUB"_s)) {
        return SqliteAffinity::Real;
    }
    return SqliteAffinity::Numeric;
}

bool isWholeNumber(db::DaoType type)
{
    using db::DaoType;
    return type == DaoType::Byte || type == DaoType::Integer || type == DaoType::Long || type == DaoType::BigInt;
}

bool isNumber(db::DaoType type)
{
    using db::DaoType;
    return isWholeNumber(type) || type == DaoType::Currency || type == DaoType::Single || type == DaoType::Double ||
           type == DaoType::Float || type == DaoType::Numeric || type == DaoType::Decimal;
}

bool isText(db::DaoType type)
{
    using db::DaoType;
    return type == DaoType::Text || type == DaoType::Memo || type == DaoType::Char;
}

//! The field as the engine describes the declared type `as`, under the field's own name.
db::FieldInfo describedAs(db::FieldInfo field, const QString &as)
{
    const QString name = field.typeName;
    db::describeDeclaredType(field, as);
    field.typeName = name;
    return field;
}

} // namespace

db::FieldInfo withSqliteAffinity(db::FieldInfo field)
{
    // SQLite keeps a whole number in an INTEGER column and a number in a REAL one whatever a
    // statement gives, but keeps text it cannot read as a number as text: a column whose type was
    // read as text by a driver that does not know its name would be filled with text the
    // engine keeps without a word. Where the report names no value of the declared type's kind,
    // the engine's own description of the name stands, else the widest of that kind.
    db::FieldInfo declared = describedAs(field, field.typeName);
    switch (sqliteAffinity(field.typeName)) {
    case SqliteAffinity::Integer:
        if (!isWholeNumber(field.daoType)) {
            return isWholeNumber(declared.daoType) ? declared : describedAs(field, u"BIGINT"_s);
        }
        break;
    case SqliteAffinity::Real:
        if (!isNumber(field.daoType)) {
            return isNumber(declared.daoType) ? declared : describedAs(field, u"DOUBLE"_s);
        }
        break;
    case SqliteAffinity::Numeric:
        // A name the engine takes for no number (JSON, YEAR, UUID) keeps the text it is given.
        if ((isText(field.daoType) || field.daoType == db::DaoType::Unknown) && isNumber(declared.daoType)) {
            return declared;
        }
        break;
    case SqliteAffinity::Text:
        if (field.daoType == db::DaoType::Unknown) {
            return describedAs(field, u"LONGTEXT"_s);
        }
        break;
    case SqliteAffinity::Blob:
        break;
    }
    return field;
}

namespace
{

//! What both servers' catalogues say alike: the length of a text type of theirs (none for one
//! without a limit), the Kestrova type of a big integer or a date, a column the server fills, and
//! the digits of a fraction of a second that a time or timestamp keeps.
SourceColumn catalogued(db::FieldInfo field, const ServerCatalogColumn &catalog, const QString &name,
                        const QStringList &textTypes, const QStringList &bigIntegers)
{
    SourceColumn column;
    column.field = std::move(field);
    if (textTypes.contains(name)) {
        column.characterLength = catalog.characterMaximumLength.value_or(UnlimitedLength);
    }
    if (bigIntegers.contains(name)) {
        column.catalogueDataType = u"Big Integer"_s;
    } else if (name == u"date"_s) {
        column.catalogueDataType = u"Date"_s;
    }
    column.generated = catalog.generated;
    column.identityAlways = catalog.identityAlways;
    column.serverNumbered = catalog.serverNumbered;
    // Either server's names of its time and timestamp types; a declared fraction of a second
    // that the catalogue leaves out is none.
    static const QStringList timeTypes{u"time"_s, u"timetz"_s, u"timestamp"_s, u"timestamptz"_s, u"datetime"_s};
    if (timeTypes.contains(name)) {
        column.fractionDigits = catalog.datetimePrecision.value_or(0);
    }
    return column;
}

} // namespace

SourceColumn withServerCatalog(const db::FieldInfo &field, const ServerCatalogColumn &catalog, int moneyScale)
{
    // The types a run's text fills as the server reads it; "char" is the one-character type.
    static const QStringList textTypes{u"text"_s, u"varchar"_s, u"bpchar"_s, u"char"_s, u"name"_s, u"citext"_s};
    // The character types whose length the catalogue gives, or none for no limit.
    static const QStringList limitedText{u"text"_s, u"varchar"_s, u"bpchar"_s, u"citext"_s};
    const QString name = catalog.typeName.isEmpty() ? field.typeName.trimmed().toLower() : catalog.typeName.toLower();
    // An oid is an unsigned 32-bit number, past any signed integer of that width.
    SourceColumn column = catalogued(knownByName(field, name), catalog, name, limitedText, {u"int8"_s, u"oid"_s});
    db::FieldInfo &f = column.field;
    if (textTypes.contains(name) || name == u"bool"_s) {
        return column;
    }
    if (name == u"oid"_s) {
        column.wholeNumberType = u"OID"_s;
    }
    if (name == u"money"_s) {
        // As wide as the server's money, with the decimals of its monetary locale.
        f.daoType = db::DaoType::Decimal;
        f.scale = moneyScale;
    } else if (name == u"numeric"_s) {
        // The driver gives an unconstrained numeric a precision and scale of its own; the server
        // keeps every digit.
        f.precision = catalog.numericPrecision.value_or(0);
        f.scale = catalog.numericScale.value_or(0);
    } else if (name == u"timetz"_s) {
        f.odbcType = SQL_TYPE_TIME;
        f.daoType = db::DaoType::Time;
        f.size = 8;
        f.precision = 0;
        f.scale = 0;
    } else if (isCharacter(f.odbcType) || f.odbcType == SQL_BIT) {
        // The driver reports the types it has no code for as text, and bit(1) as a boolean.
        column.takesNoGeneratedText = true;
    }
    return column;
}

SourceColumn withMariaDbCatalog(const db::FieldInfo &field, const ServerCatalogColumn &catalog)
{
    // The types whose values are no text a run makes: members of a list, years, bits, documents,
    // shapes and addresses.
    static const QStringList serverTyped{u"enum"_s,
                                         u"set"_s,
                                         u"year"_s,
                                         u"bit"_s,
                                         u"json"_s,
                                         u"geometry"_s,
                                         u"point"_s,
                                         u"linestring"_s,
                                         u"polygon"_s,
                                         u"multipoint"_s,
                                         u"multilinestring"_s,
                                         u"multipolygon"_s,
                                         u"geometrycollection"_s,
                                         u"uuid"_s,
                                         u"inet4"_s,
                                         u"inet6"_s};
    static const QStringList wholeNumbers{u"tinyint"_s, u"smallint"_s, u"mediumint"_s, u"int"_s, u"bigint"_s};
    static const QStringList textTypes{u"char"_s, u"varchar"_s,    u"tinytext"_s,
                                       u"text"_s, u"mediumtext"_s, u"longtext"_s};
    const QString name = catalog.typeName.toLower();
    const QString declared = catalog.columnType.toLower();
    SourceColumn column = catalogued(field, catalog, name, textTypes, {u"bigint"_s});
    db::FieldInfo &f = column.field;
    if (name == u"tinyint"_s && declared.startsWith(u"tinyint(1)"_s)) {
        // The driver's column list leaves out the width that makes it a flag (BOOLEAN is its alias).
        f = knownByName(f, u"bool"_s);
        return column;
    }
    if (serverTyped.contains(name) || catalog.json) {
        f.typeName = catalog.json ? u"JSON"_s : name.toUpper();
        column.takesNoGeneratedText = true;
        return column;
    }
    const bool isUnsigned = declared.contains(u"unsigned"_s);
    if (wholeNumbers.contains(name) && (isUnsigned || name == u"tinyint"_s || name == u"mediumint"_s)) {
        column.wholeNumberType = name.toUpper() + (isUnsigned ? u" UNSIGNED"_s : QString());
    }
    return column;
}

namespace
{

//! The MariaDB and MySQL whole-number types whose range no map name says, and PostgreSQL's oid,
//! beside the unsigned types that ADO names.
const QHash<QString, WholeNumberRange> &wholeNumberRanges()
{
    static const QHash<QString, WholeNumberRange> ranges{
        {u"adUnsignedTinyInt"_s, {u"0"_s, u"255"_s}},
        {u"adUnsignedSmallInt"_s, {u"0"_s, u"65535"_s}},
        {u"adUnsignedInt"_s, {u"0"_s, u"4294967295"_s}},
        {u"adUnsignedBigInt"_s, {u"0"_s, u"18446744073709551615"_s}},
        {u"TINYINT"_s, {u"-128"_s, u"127"_s}},
        {u"TINYINT UNSIGNED"_s, {u"0"_s, u"255"_s}},
        {u"SMALLINT UNSIGNED"_s, {u"0"_s, u"65535"_s}},
        {u"MEDIUMINT"_s, {u"-8388608"_s, u"8388607"_s}},
        {u"MEDIUMINT UNSIGNED"_s, {u"0"_s, u"16777215"_s}},
        {u"INT UNSIGNED"_s, {u"0"_s, u"4294967295"_s}},
        {u"BIGINT UNSIGNED"_s, {u"0"_s, u"18446744073709551615"_s}},
        {u"OID"_s, {u"0"_s, u"4294967295"_s}},
    };
    return ranges;
}

} // namespace

std::optional<WholeNumberRange> declaredWholeNumberRange(const QString &adoDataType)
{
    const auto found = wholeNumberRanges().constFind(adoDataType);
    if (found == wholeNumberRanges().constEnd()) {
        return std::nullopt;
    }
    return *found;
}

bool declaredFixedWidth(const QString &adoDataType)
{
    return adoDataType == u"dbChar"_s || adoDataType == u"adChar"_s || adoDataType == u"adWChar"_s;
}

QString recordedTypeName(const QString &mappedName, const SourceColumn &column)
{
    if (column.wholeNumberType.isEmpty() ||
        declaredWholeNumberRange(mappedName) == declaredWholeNumberRange(column.wholeNumberType)) {
        return mappedName;
    }
    return column.wholeNumberType;
}

AdoColumnFacts adoColumnFacts(const db::FieldInfo &field)
{
    AdoColumnFacts facts;
    facts.dataType = adoTypeFromOdbc(field.odbcType);
    if (field.typeName.endsWith(u" unsigned"_s, Qt::CaseInsensitive)) {
        // ODBC has no codes of its own for unsigned types; the driver says so in the type's name.
        static const QHash<int, int> unsignedTypes{{16, 17}, {2, 18}, {3, 19}, {20, 21}};
        facts.dataType = unsignedTypes.value(facts.dataType, facts.dataType);
    }
    if (isCharacterOrBinary(field.odbcType) && field.size > 0) {
        facts.characterMaximumLength = field.size;
    }
    if (db::odbc::isNumericType(SQLSMALLINT(field.odbcType)) && field.precision > 0) {
        facts.numericPrecision = field.precision;
    }
    if (field.odbcType == SQL_DECIMAL || field.odbcType == SQL_NUMERIC) {
        facts.numericScale = field.scale;
    }
    facts.isNullable = field.nullable;
    return facts;
}

int declaredScale(const QString &adoDataType, int storedScale)
{
    static const QStringList floating{QStringLiteral("adSingle"), QStringLiteral("adDouble"),
                                      QStringLiteral("dbSingle"), QStringLiteral("dbDouble"),
                                      QStringLiteral("dbFloat")};
    if (floating.contains(adoDataType)) {
        return NoDeclaredScale;
    }
    if (adoDataType == QLatin1String("dbCurrency")) {
        return std::max(storedScale, CurrencyScale);
    }
    return storedScale;
}

int declaredPrecision(const QString &adoDataType, int storedPrecision, int declaredScale)
{
    return adoDataType == QLatin1String("dbCurrency") ? storedPrecision + declaredScale : storedPrecision;
}

} // namespace kestrova::modDatabaseMaintenance
