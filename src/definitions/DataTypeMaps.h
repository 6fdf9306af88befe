#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVariant>

#include <optional>

//! The two type maps that turn a source column's own type into one of the Kestrova data types.
namespace kestrova::modDatabaseMaintenance
{

//! A field's type as the DAO map gives it.
struct DaoTypeMapping {
    QString adoDataType;      //!< [ADO Data Type]: the DAO constant's name
    QString kestrovaDataType; //!< [Kestrova Data Type]
    qint64 length = 0;        //!< [Kestrova Character Maximum Length]
    int precision = 0;        //!< [Kestrova Numeric Precision]
    qint64 size = 0;          //!< [Kestrova Size]
};

//! The question a DAO read asks when a field's type alone cannot tell.
enum class TypeQuestion {
    None,
    CharacterOrBigInteger, //!< an 8-character text on DB2 may hold a big integer
    CharacterOrBinary,     //!< a memo on MS/SQL Server may hold binary data
};

//! Which question, if any, a field of this DAO type and size needs.
TypeQuestion daoTypeQuestion(int daoCode, qint64 size, bool db2, bool msSql);
//! The message-box text of a question; the lines are separated by carriage returns alone.
QString typeQuestionText(TypeQuestion question, const QString &tableFullName, const QString &fieldName);
//! The DAO map. isCharacter is the user's answer to the field's question ("Is it a Character
//! column?"); it only counts for the text and memo types.
DaoTypeMapping mapDaoType(int daoCode, qint64 size, bool isCharacter = true);
//! A field may be left empty unless it is Required or, for the text types, refuses "".
bool daoFieldOptional(int daoCode, bool required, bool allowZeroLength);
//! The field's DAO Size: the declared length of text and binary types, 0 for memo and long
//! binary, the byte width of the others.
qint64 daoFieldSize(const db::FieldInfo &field);

//! A column's type as the ADO map gives it.
struct AdoTypeMapping {
    QString adoDataType;      //!< [ADO Data Type]: the ADO constant's name, or "? : " and the code
    QString kestrovaDataType; //!< [Kestrova Data Type]
    qint64 size = 0;          //!< [Kestrova Size]
    int precision = 0;        //!< [Kestrova Numeric Precision]
    qint64 length = 0;        //!< [Kestrova Character Maximum Length]
};

//! The ADO map. characterMaximumLength is empty where the columns rowset holds null;
//! numericPrecision is 0 where it holds null. A character column keeps the length read; one
//! whose driver reports none (null or 0: a memo, an unbounded text) takes its size, so that
//! generated text has room.
AdoTypeMapping mapAdoType(int adoCode, std::optional<qint64> characterMaximumLength, int numericPrecision);

//! One row of an ADO columns rowset: the facts the ADO reader takes, null where ADO gives null.
struct AdoColumnFacts {
    int dataType = 0;                             //!< DATA_TYPE
    std::optional<qint64> characterMaximumLength; //!< CHARACTER_MAXIMUM_LENGTH
    std::optional<int> numericPrecision;          //!< NUMERIC_PRECISION
    std::optional<int> numericScale;              //!< NUMERIC_SCALE
    bool isNullable = true;                       //!< IS_NULLABLE
};

//! The ADO type code of an ODBC SQL type. A type ADO has no code for keeps its ODBC number, so
//! it reaches the map's last row and shows in [ADO Data Type].
int adoTypeFromOdbc(int odbcType);
//! The column as the readers take it: one whose type name says boolean is Boolean, and one whose
//! type name says money is Currency (as the embedded engine reports its own), whatever type code
//! the driver reports (psqlODBC reports a boolean as VarChar(5) unless told otherwise, and money
//! as a float without decimals).
db::FieldInfo withTypeNameKnown(db::FieldInfo field);
//! An SQLite column (read through the engine or its ODBC driver) as the engine keeps its values:
//! where the report of its type names no value of the kind its declared type's affinity keeps (a
//! driver's text for UNSIGNED INT, DECIMAL(10,2) or a name of the schema's own), it is the type the
//! declared name says, or the widest whole number, floating number or text of that affinity. A
//! name without INT, REAL, FLOA or DOUB that is no number's keeps its report: its column keeps text.
db::FieldInfo withSqliteAffinity(db::FieldInfo field);
//! What a server's catalogue says of one column beside its ODBC driver's report.
struct ServerCatalogColumn {
    QString typeName;                    //!< the type's own name; a domain's is its base type's
    std::optional<int> numericPrecision; //!< null for an unconstrained numeric
    std::optional<int> numericScale;     //!< likewise
    //! MariaDB and MySQL: the column's full type as declared ("tinyint(1)", "int(10) unsigned").
    QString columnType;
    //! MariaDB: the column is checked to hold a JSON document (its json type is a long text).
    bool json = false;
    //! The characters a text column holds; null where the server sets no limit.
    std::optional<qint64> characterMaximumLength;
    //! The server computes the column from others: a statement can give it no value.
    bool generated = false;
    //! The server numbers the column itself and takes a value only when told to override it.
    bool identityAlways = false;
    //! The digits of a fraction of a second a time or timestamp column keeps.
    std::optional<int> datetimePrecision;
    //! The server numbers the column when a statement leaves it out: an identity of either kind,
    //! an auto-increment, or a default that draws from a sequence.
    bool serverNumbered = false;
    //! How the server compares the column's values, in the form a definition stores it; "" for none.
    QString collation;
};

//! The length recorded for a text column that the server sets no limit: longer than any value a
//! run makes or reads, so that nothing is cut.
constexpr qint64 UnlimitedLength = 1073741823;

//! A source column as the readers take it.
struct SourceColumn {
    db::FieldInfo field;
    //! The server's type reads none of the text a run makes (an interval, a bit string, an enum,
    //! an array, ...): the column is held as a Blob, whose rule is left out by default and whose
    //! constant goes to the server as written.
    bool takesNoGeneratedText = false;
    //! The server's name of a whole-number type whose range the type maps' names may not say
    //! ("TINYINT", "INT UNSIGNED"): the column is recorded under it where they do not.
    QString wholeNumberType;
    //! A text column's length as the server's catalogue gives it (UnlimitedLength for none), in
    //! place of its driver's guess; nothing where the catalogue was not asked.
    std::optional<qint64> characterLength;
    //! The Kestrova data type the server's catalogue names where the DAO map would take the
    //! column for another (a bigint for a long integer, a date for a timestamp); "" elsewhere.
    QString catalogueDataType;
    bool generated = false;
    bool identityAlways = false;
    //! The server or the engine gives each row its own number when a statement leaves it out.
    bool serverNumbered = false;
    //! The digits of a fraction of a second a time or timestamp column keeps, as the server's
    //! catalogue gives them; nothing where the catalogue was not asked.
    std::optional<int> fractionDigits;
    //! How the server compares the column's values, in the form a definition stores it; "" where
    //! the server's catalogue was not asked.
    QString collation;
};

//! The whole numbers a column holds, as their decimal texts.
struct WholeNumberRange {
    QString lower;
    QString upper;
    bool operator==(const WholeNumberRange &) const = default;
};
//! The range of a column recorded under this [ADO Data Type], where the type says it more
//! narrowly or more widely than the column's Kestrova data type: the unsigned ADO types, the
//! MariaDB and MySQL whole-number types and PostgreSQL's oid. Nothing for any other type.
std::optional<WholeNumberRange> declaredWholeNumberRange(const QString &adoDataType);
//! A column recorded under this [ADO Data Type] holds texts of a fixed width, char(n), which a
//! server that pads only such texts compares without their trailing blanks.
bool declaredFixedWidth(const QString &adoDataType);
//! The [ADO Data Type] a reader records for a column: the map's name, or the server's own name
//! of its whole-number type where the map's name does not say its range.
QString recordedTypeName(const QString &mappedName, const SourceColumn &column);

//! A MariaDB or MySQL column as its catalogue describes it: a tinyint(1) (BOOLEAN) is a flag, a
//! type that no generated text fills (an enum, a set, a year, a bit string, a JSON document, a
//! geometry, ...) is held as such, and a whole number keeps the name that says its range.
SourceColumn withMariaDbCatalog(const db::FieldInfo &field, const ServerCatalogColumn &catalog);

//! A PostgreSQL column as its catalogue describes it, where its driver reports what it does not
//! know as text or guesses: the digits of a numeric (none for an unconstrained one), money at the
//! server's scale, a time with time zone as a time, an oid as the big integer from 0 to 4294967295
//! that it is, and a type that no generated text fills. Character types stay as reported.
SourceColumn withServerCatalog(const db::FieldInfo &field, const ServerCatalogColumn &catalog, int moneyScale);

//! What an ADO columns rowset says of a catalog column: the length of character and binary
//! types, the precision of numeric types, the scale of exact numerics.
AdoColumnFacts adoColumnFacts(const db::FieldInfo &field);

//! The scale of a column that declares none: it takes any number of decimals.
constexpr int NoDeclaredScale = -1;
//! The digits after the decimal point that a column of a definition may hold, from its
//! [ADO Data Type] and its stored [Kestrova Numeric Scale]: NoDeclaredScale for a floating column
//! (single or double precision, whose stored scale of 0 only says its driver gave none), four for
//! a currency column read through DAO (whose map stores no scale), else the stored scale.
int declaredScale(const QString &adoDataType, int storedScale);
//! The precision that a value of such a column is checked against: a currency read through DAO
//! stores only the digits before its point, so its declared decimals are added.
int declaredPrecision(const QString &adoDataType, int storedPrecision, int declaredScale);

} // namespace kestrova::modDatabaseMaintenance
