/*
 * Data-driven QtTest cases for the functions that turn what a driver or catalogue says about a
 * source column into recorded ADO and DAO type names, an internal type name, and sizes, precisions
 * and scales. Each pair of slots follows the QtTest pattern: the _data slot declares typed columns
 * and adds named rows, and the matching slot fetches one row, builds raw arguments or a
 * db::FieldInfo, calls one mapping function and checks its fields against the row's expected
 * columns with QTEST. The later tests chain the functions in the order the readers use them. A
 * PostgreSQL, MariaDB or SQLite pass first adjusts the field. Then adoColumnFacts and mapAdoType,
 * or daoFieldSize and mapDaoType, run on the result, followed by recordedTypeName and
 * declaredWholeNumberRange. No state is shared between slots; every row builds its own inputs.
 */
#include "definitions/DataTypeMaps.h"
#include "platform/OdbcSupport.h"

#include <QtTest>

#include <map>

#include <sql.h>
#include <sqlext.h>

using namespace kestrova;
using namespace kestrova::modDatabaseMaintenance;
using namespace Qt::StringLiterals;

// TypeQuestion has to be registered with the meta-type system before
// QTest::addColumn<TypeQuestion> and QTEST can hold and compare it in the daoQuestions table.
Q_DECLARE_METATYPE(kestrova::modDatabaseMaintenance::TypeQuestion)

class tst_TypeMaps : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these private slots in declaration order, and it calls each slot's _data
    // companion first to build the rows that the slot then runs once apiece.
    void daoMap_data();
    void daoMap();
    void daoQuestions_data();
    void daoQuestions();
    void questionTexts();
    void daoOptional_data();
    void daoOptional();
    void daoFieldSizes_data();
    void daoFieldSizes();
    void adoMap_data();
    void adoMap();
    void aTextColumnWithoutALengthGetsRoom_data();
    void aTextColumnWithoutALengthGetsRoom();
    void odbcTypesBecomeAdoTypes_data();
    void odbcTypesBecomeAdoTypes();
    void adoColumnFactsFromCatalog_data();
    void adoColumnFactsFromCatalog();
    void typesKnownByTheirName_data();
    void typesKnownByTheirName();
    void declaredScales_data();
    void declaredScales();
    void serverTypesAsTheCatalogSaysThem_data();
    void serverTypesAsTheCatalogSaysThem();
    void mariaDbTypesAsBothReadersRecordThem_data();
    void mariaDbTypesAsBothReadersRecordThem();
    void aTimeKeepsTheFractionItsCatalogueGives_data();
    void aTimeKeepsTheFractionItsCatalogueGives();
    void aSqliteColumnIsOfTheKindItsDeclaredTypeKeeps_data();
    void aSqliteColumnIsOfTheKindItsDeclaredTypeKeeps();
    // This slot has no _data companion, so it runs a single time with inputs fixed in its body.
    void anOidHoldsEveryUnsigned32BitNumber();
};

// Rows for mapDaoType(code, size, isCharacter). Each row gives a DAO type code, the catalogue size
// and the yes/no answer to a type question, followed by the five fields the mapping must produce.
void tst_TypeMaps::daoMap_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("isCharacter");
    // The columns from here on are expected values, compared field by field in daoMap.
    QTest::addColumn<QString>("adoType");
    QTest::addColumn<QString>("kestrovaType");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("precision");
    QTest::addColumn<qint64>("mappedSize");

    // code, size, answer | [ADO Data Type], [Kestrova Data Type], length, precision, size
    QTest::newRow("Boolean") << 1 << qint64(1) << true << "dbBoolean"
                             << "Boolean" << qint64(0) << 0 << qint64(1);
    // Integer kinds carry a digit count as precision and a byte width as size: Byte is 3 digits in
    // 1 byte, Integer 5 in 2, Long 10 in 4.
    QTest::newRow("Byte") << 2 << qint64(1) << true << "dbByte"
                          << "Tiny Integer" << qint64(0) << 3 << qint64(1);
    QTest::newRow("Integer") << 3 << qint64(2) << true << "dbInteger"
                             << "Integer" << qint64(0) << 5 << qint64(2);
    QTest::newRow("Long") << 4 << qint64(4) << true << "dbLong"
                          << "Long Integer" << qint64(0) << 10 << qint64(4);
    // The 64-bit code is narrowed: size 8 comes in, but the result is the Long row's Long Integer
    // with precision 10 and size 4.
    QTest::newRow("BigInt is a Long Integer") << 16 << qint64(8) << true << "dbBigInt"
                                              << "Long Integer" << qint64(0) << 10 << qint64(4);
    // Currency, Numeric, Decimal and Float all collapse to Double with 15 digits and 8 bytes,
    // whatever size they came in with (16 for Numeric and Decimal).
    QTest::newRow("Currency") << 5 << qint64(8) << true << "dbCurrency"
                              << "Double" << qint64(0) << 15 << qint64(8);
    QTest::newRow("Double") << 7 << qint64(8) << true << "dbDouble"
                            << "Double" << qint64(0) << 15 << qint64(8);
    QTest::newRow("Numeric") << 19 << qint64(16) << true << "dbNumeric"
                             << "Double" << qint64(0) << 15 << qint64(8);
    QTest::newRow("Decimal") << 20 << qint64(16) << true << "dbDecimal"
                             << "Double" << qint64(0) << 15 << qint64(8);
    QTest::newRow("Float") << 21 << qint64(8) << true << "dbFloat"
                           << "Double" << qint64(0) << 15 << qint64(8);
    QTest::newRow("Single") << 6 << qint64(4) << true << "dbSingle"
                            << "Single" << qint64(0) << 7 << qint64(4);
    // The Date code maps to the same TimeStamp kind as code 23. Date and time kinds write no
    // precision.
    QTest::newRow("Date is a TimeStamp") << 8 << qint64(8) << true << "dbDate"
                                         << "TimeStamp" << qint64(0) << 0 << qint64(8);
    QTest::newRow("Time") << 22 << qint64(8) << true << "dbTime"
                          << "Time" << qint64(0) << 0 << qint64(8);
    QTest::newRow("TimeStamp") << 23 << qint64(8) << true << "dbTimeStamp"
                               << "TimeStamp" << qint64(0) << 0 << qint64(8);
    QTest::newRow("Text") << 10 << qint64(30) << true << "dbText"
                          << "Character" << qint64(30) << 0 << qint64(30);
    // For text the answer decides the kind. A Yes keeps Character with the catalogue size as both
    // length and size.
    QTest::newRow("Text of 8 answered Yes") << 10 << qint64(8) << true << "dbText"
                                            << "Character" << qint64(8) << 0 << qint64(8);
    // A No turns the same 8-byte text into a Big Integer: length drops to 0, precision becomes 15
    // and size stays 8. This is the outcome of the CharacterOrBigInteger question.
    QTest::newRow("Text of 8 answered No") << 10 << qint64(8) << false << "dbText"
                                           << "Big Integer" << qint64(0) << 15 << qint64(8);
    QTest::newRow("Char") << 18 << qint64(4) << true << "dbChar"
                          << "Character" << qint64(4) << 0 << qint64(4);
    QTest::newRow("Memo") << 12 << qint64(500) << true << "dbMemo"
                          << "Character" << qint64(500) << 0 << qint64(500);
    // A memo with no size gets 1024 as both length and size, so the Character column still has
    // room.
    QTest::newRow("Memo of size 0") << 12 << qint64(0) << true << "dbMemo"
                                    << "Character" << qint64(1024) << 0 << qint64(1024);
    // A memo answered No becomes a Blob with no length, but it keeps the catalogue size of 500.
    // The next row shows that the 1024 default also applies to this Blob path.
    QTest::newRow("Memo answered No") << 12 << qint64(500) << false << "dbMemo"
                                      << "Blob" << qint64(0) << 0 << qint64(500);
    QTest::newRow("Memo of size 0 answered No") << 12 << qint64(0) << false << "dbMemo"
                                                << "Blob" << qint64(0) << 0 << qint64(1024);
    QTest::newRow("Binary") << 9 << qint64(16) << true << "dbBinary"
                            << "Blob" << qint64(0) << 0 << qint64(16);
    QTest::newRow("GUID") << 15 << qint64(16) << true << "dbGUID"
                          << "Blob" << qint64(0) << 0 << qint64(16);
    QTest::newRow("VarBinary") << 17 << qint64(50) << true << "dbVarBinary"
                               << "Blob" << qint64(0) << 0 << qint64(50);
    // A zero size on a long binary falls back to 1024, while a given size such as 64 is kept.
    QTest::newRow("LongBinary") << 11 << qint64(0) << true << "dbLongBinary"
                                << "Blob" << qint64(0) << 0 << qint64(1024);
    QTest::newRow("LongBinary with a size") << 11 << qint64(64) << true << "dbLongBinary"
                                            << "Blob" << qint64(0) << 0 << qint64(64);
    // An unmatched code is written as "db... Unknown-" followed by the code, becomes a Blob and
    // follows the same size-0-to-1024 rule as other Blobs.
    QTest::newRow("unknown code") << 0 << qint64(0) << true << "db... Unknown-0"
                                  << "Blob" << qint64(0) << 0 << qint64(1024);
    QTest::newRow("unknown code with a size") << 13 << qint64(20) << true << "db... Unknown-13"
                                              << "Blob" << qint64(0) << 0 << qint64(20);
    // The isCharacter answer is ignored outside text and memo, so a Long answered No maps as Long
    // still.
    QTest::newRow("the answer counts only for text and memo") << 4 << qint64(4) << false << "dbLong"
                                                              << "Long Integer" << qint64(0) << 10 << qint64(4);
}

// Runs one daoMap_data row. QTEST looks each expected value up by column name in the current row.
void tst_TypeMaps::daoMap()
{
    QFETCH(int, code);
    QFETCH(qint64, size);
    QFETCH(bool, isCharacter);
    const DaoTypeMapping m = mapDaoType(code, size, isCharacter);
    QTEST(m.adoDataType, "adoType");
    QTEST(m.kestrovaDataType, "kestrovaType");
    QTEST(m.length, "length");
    QTEST(m.precision, "precision");
    QTEST(m.size, "mappedSize");
}

// Rows for daoTypeQuestion(code, size, db2, msSql), which decides whether the user has to be asked
// what a column really is.
void tst_TypeMaps::daoQuestions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("db2");
    QTest::addColumn<bool>("msSql");
    QTest::addColumn<TypeQuestion>("question");

    // Under DB2 only a text of exactly 8 characters is ambiguous. Size 7, the char code 18, and
    // the same text on a non-DB2 source ask nothing.
    QTest::newRow("DB2 text of 8") << 10 << qint64(8) << true << false << TypeQuestion::CharacterOrBigInteger;
    QTest::newRow("DB2 text of 7") << 10 << qint64(7) << true << false << TypeQuestion::None;
    QTest::newRow("DB2 char of 8") << 18 << qint64(8) << true << false << TypeQuestion::None;
    QTest::newRow("text of 8 elsewhere") << 10 << qint64(8) << false << false << TypeQuestion::None;
    // Under MS/SQL every memo asks CharacterOrBinary, size 0 and size 4000 alike, while a text
    // does not. A memo on a DB2 source asks nothing.
    QTest::newRow("MS/SQL memo") << 12 << qint64(0) << false << true << TypeQuestion::CharacterOrBinary;
    QTest::newRow("MS/SQL memo of any size") << 12 << qint64(4000) << false << true << TypeQuestion::CharacterOrBinary;
    QTest::newRow("MS/SQL text") << 10 << qint64(8) << false << true << TypeQuestion::None;
    QTest::newRow("memo elsewhere") << 12 << qint64(0) << true << false << TypeQuestion::None;
}

void tst_TypeMaps::daoQuestions()
{
    QFETCH(int, code);
    QFETCH(qint64, size);
    QFETCH(bool, db2);
    QFETCH(bool, msSql);
    QTEST(daoTypeQuestion(code, size, db2, msSql), "question");
}

// Checks the exact prompt wording. Line breaks are single carriage returns and a blank line is two
// of them. The table and column names are inserted as given. Both questions end by asking whether
// the column is a Character column, so a Yes answer is the isCharacter=true input that daoMap
// takes.
void tst_TypeMaps::questionTexts()
{
    QCOMPARE(typeQuestionText(TypeQuestion::CharacterOrBigInteger, QStringLiteral("DB2ADMIN.ORDERS"),
                              QStringLiteral("ORDER_NO")),
             QStringLiteral("Cannot determine if the data type for the following is a Character or a Big Integer."
                            "\r\rTable: DB2ADMIN.ORDERS\rColumn: ORDER_NO\r\rIs it a Character column?"));
    QCOMPARE(typeQuestionText(TypeQuestion::CharacterOrBinary, QStringLiteral("dbo.Notes"), QStringLiteral("Body")),
             QStringLiteral("Cannot determine if the data type for the following is a Character or a Binary."
                            "\r\rTable: dbo.Notes\rColumn: Body\r\rIs it a Character column?"));
}

// Rows for daoFieldOptional(code, required, allowZeroLength). A required field is not optional.
// For the text codes 10, 12 and 18, refusing zero-length text also makes it not optional. For the
// Long code 4 the zero-length flag has no effect.
void tst_TypeMaps::daoOptional_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("allowZeroLength");
    QTest::addColumn<bool>("optional");

    QTest::newRow("text, not required") << 10 << false << true << true;
    QTest::newRow("text, required") << 10 << true << true << false;
    QTest::newRow("text refusing empty text") << 10 << false << false << false;
    QTest::newRow("memo refusing empty text") << 12 << false << false << false;
    QTest::newRow("char refusing empty text") << 18 << false << false << false;
    QTest::newRow("long: zero length does not count") << 4 << false << false << true;
    QTest::newRow("long, required") << 4 << true << true << false;
}

void tst_TypeMaps::daoOptional()
{
    QFETCH(int, code);
    QFETCH(bool, required);
    QFETCH(bool, allowZeroLength);
    QTEST(daoFieldOptional(code, required, allowZeroLength), "optional");
}

// Rows for daoFieldSize. The catalogue size is kept for Text, Char and VarBinary, becomes 0 for
// Memo and LongBinary, and fixed kinds get their byte width instead of the catalogue figure. For
// example, a Long catalogued at 10 digits gives 4, a TimeStamp at 26 gives 8, and a GUID at 36
// gives 16.
void tst_TypeMaps::daoFieldSizes_data()
{
    QTest::addColumn<int>("daoType");
    QTest::addColumn<qint64>("catalogSize");
    QTest::addColumn<qint64>("daoSize");

    QTest::newRow("text keeps its length") << int(db::DaoType::Text) << qint64(40) << qint64(40);
    QTest::newRow("char keeps its length") << int(db::DaoType::Char) << qint64(3) << qint64(3);
    QTest::newRow("varbinary keeps its length") << int(db::DaoType::VarBinary) << qint64(12) << qint64(12);
    QTest::newRow("memo is 0") << int(db::DaoType::Memo) << qint64(8190) << qint64(0);
    QTest::newRow("long binary is 0") << int(db::DaoType::LongBinary) << qint64(255) << qint64(0);
    QTest::newRow("long is 4 bytes, not 10 digits") << int(db::DaoType::Long) << qint64(10) << qint64(4);
    QTest::newRow("boolean is 1") << int(db::DaoType::Boolean) << qint64(1) << qint64(1);
    QTest::newRow("timestamp is 8") << int(db::DaoType::TimeStamp) << qint64(26) << qint64(8);
    QTest::newRow("guid is 16") << int(db::DaoType::Guid) << qint64(36) << qint64(16);
}

void tst_TypeMaps::daoFieldSizes()
{
    QFETCH(int, daoType);
    QFETCH(qint64, catalogSize);
    // Only daoType and size are set. Every other FieldInfo member keeps its default, so the
    // expected sizes follow from these two alone.
    db::FieldInfo f;
    f.daoType = db::DaoType(daoType);
    f.size = catalogSize;
    QTEST(daoFieldSize(f), "daoSize");
}

// Rows for mapAdoType(code, length, precision): an ADO data-type code, the catalogue's character
// maximum length and numeric precision, followed by the names, size and precision it must produce.
void tst_TypeMaps::adoMap_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("length"); // null: CHARACTER_MAXIMUM_LENGTH is null
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("adoType");
    QTest::addColumn<QString>("kestrovaType");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("precisionWritten");

    // A default-constructed QVariant reports isNull(), and the test slot turns that into an empty
    // optional. The lambda wraps a number as a qint64 QVariant so it matches the column's QVariant
    // type.
    const QVariant null;
    const auto n = [](qint64 v) { return QVariant(v); };

    // code, length, precision | [ADO Data Type], [Kestrova Data Type], size, precision written
    QTest::newRow("adBigInt") << 20 << null << 19 << "adBigInt"
                              << "Big Integer" << qint64(8) << 19;
    QTest::newRow("adUnsignedBigInt") << 21 << null << 20 << "adUnsignedBigInt"
                                      << "Big Integer" << qint64(8) << 20;
    QTest::newRow("adChar of 12") << 129 << n(12) << 0 << "adChar"
                                  << "Character" << qint64(12) << 0;
    // An adChar with zero or no length takes the same Big Integer result as a DAO text answered
    // No: size 8, precision 15.
    QTest::newRow("adChar of 0") << 129 << n(0) << 0 << "adChar"
                                 << "Big Integer" << qint64(8) << 15;
    QTest::newRow("adChar of null") << 129 << null << 0 << "adChar"
                                    << "Big Integer" << qint64(8) << 15;
    // Boolean, and the tiny integer rows further down, are given size 2 here, where the DAO map
    // gives Boolean and Byte size 1.
    QTest::newRow("adBoolean") << 11 << null << 0 << "adBoolean"
                               << "Boolean" << qint64(2) << 0;
    QTest::newRow("adDate") << 7 << null << 0 << "adDate"
                            << "Date" << qint64(8) << 0;
    QTest::newRow("adDBDate") << 133 << null << 0 << "adDBDate"
                              << "Date" << qint64(8) << 0;
    QTest::newRow("adDBTime") << 134 << null << 0 << "adDBTime"
                              << "Time" << qint64(8) << 0;
    QTest::newRow("adDBFileTime") << 137 << null << 0 << "adDBFileTime"
                                  << "Time" << qint64(8) << 0;
    QTest::newRow("adFileTime") << 64 << null << 0 << "adFileTime"
                                << "Time" << qint64(8) << 0;
    QTest::newRow("adDBTimeStamp") << 135 << null << 0 << "adDBTimeStamp"
                                   << "TimeStamp" << qint64(8) << 0;
    // Currency and the exact numerics map to Double with size 8 and pass the given precision
    // through unchanged, for example 19 for currency and 38 for adVarNumeric.
    QTest::newRow("adCurrency") << 6 << null << 19 << "adCurrency"
                                << "Double" << qint64(8) << 19;
    QTest::newRow("adDecimal") << 14 << null << 12 << "adDecimal"
                               << "Double" << qint64(8) << 12;
    QTest::newRow("adNumeric") << 131 << null << 10 << "adNumeric"
                               << "Double" << qint64(8) << 10;
    QTest::newRow("adVarNumeric") << 139 << null << 38 << "adVarNumeric"
                                  << "Double" << qint64(8) << 38;
    // A floating kind with precision 0 gets a default precision written: 15 for adDouble and 7 for
    // adSingle. Any nonzero precision, such as 17 or 24, is kept.
    QTest::newRow("adDouble of 0") << 5 << null << 0 << "adDouble"
                                   << "Double" << qint64(8) << 15;
    QTest::newRow("adDouble of 17") << 5 << null << 17 << "adDouble"
                                    << "Double" << qint64(8) << 17;
    QTest::newRow("adSingle of 0") << 4 << null << 0 << "adSingle"
                                   << "Single" << qint64(4) << 7;
    QTest::newRow("adSingle of 24") << 4 << null << 24 << "adSingle"
                                    << "Single" << qint64(4) << 24;
    // For adInteger the precision picks the kind: 5 digits map to Integer of 2 bytes and 10 digits
    // to Long Integer of 4.
    QTest::newRow("adInteger of 5") << 3 << null << 5 << "adInteger"
                                    << "Integer" << qint64(2) << 5;
    QTest::newRow("adInteger of 10") << 3 << null << 10 << "adInteger"
                                     << "Long Integer" << qint64(4) << 10;
    QTest::newRow("adSmallInt") << 2 << null << 5 << "adSmallInt"
                                << "Integer" << qint64(2) << 5;
    QTest::newRow("adUnsignedSmallInt") << 18 << null << 5 << "adUnsignedSmallInt"
                                        << "Integer" << qint64(2) << 5;
    // adUnsignedInt with precision 10 maps to Integer, size 2, not to Long Integer as adInteger of
    // 10 does.
    QTest::newRow("adUnsignedInt") << 19 << null << 10 << "adUnsignedInt"
                                   << "Integer" << qint64(2) << 10;
    QTest::newRow("adTinyInt") << 16 << null << 3 << "adTinyInt"
                               << "Tiny Integer" << qint64(2) << 3;
    QTest::newRow("adUnsignedTinyInt") << 17 << null << 3 << "adUnsignedTinyInt"
                                       << "Tiny Integer" << qint64(2) << 3;
    // GUIDs and unsized binaries become Blobs. adGUID gets 1024, while adBSTR, adVarBinary and
    // adLongVarBinary with no or zero length get 4096. A binary with a length keeps it.
    QTest::newRow("adGUID") << 72 << null << 0 << "adGUID"
                            << "Blob" << qint64(1024) << 0;
    QTest::newRow("adBinary of 16") << 128 << n(16) << 0 << "adBinary"
                                    << "Blob" << qint64(16) << 0;
    QTest::newRow("adBSTR of 0") << 8 << n(0) << 0 << "adBSTR"
                                 << "Blob" << qint64(4096) << 0;
    QTest::newRow("adVarBinary of null") << 204 << null << 0 << "adVarBinary"
                                         << "Blob" << qint64(4096) << 0;
    QTest::newRow("adLongVarBinary of 0") << 205 << n(0) << 0 << "adLongVarBinary"
                                          << "Blob" << qint64(4096) << 0;
    // Both variant codes map to Variant with size 16.
    QTest::newRow("adVariant") << 12 << null << 0 << "adVariant"
                               << "Variant" << qint64(16) << 0;
    QTest::newRow("adPropVariant") << 138 << null << 0 << "adPropVariant"
                                   << "Variant" << qint64(16) << 0;
    // Character kinds keep a positive length, and fall back to 80 when the length is null or 0.
    QTest::newRow("adVarChar of 40") << 200 << n(40) << 0 << "adVarChar"
                                     << "Character" << qint64(40) << 0;
    QTest::newRow("adVarChar of null") << 200 << null << 0 << "adVarChar"
                                       << "Character" << qint64(80) << 0;
    QTest::newRow("adVarChar of 0") << 200 << n(0) << 0 << "adVarChar"
                                    << "Character" << qint64(80) << 0;
    QTest::newRow("adLongVarChar") << 201 << n(8190) << 0 << "adLongVarChar"
                                   << "Character" << qint64(8190) << 0;
    QTest::newRow("adLongVarWChar of null") << 203 << null << 0 << "adLongVarWChar"
                                            << "Character" << qint64(80) << 0;
    QTest::newRow("adVarWChar of 0") << 202 << n(0) << 0 << "adVarWChar"
                                     << "Character" << qint64(80) << 0;
    QTest::newRow("adVarWChar of 25") << 202 << n(25) << 0 << "adVarWChar"
                                      << "Character" << qint64(25) << 0;
    QTest::newRow("adWChar of 3") << 130 << n(3) << 0 << "adWChar"
                                  << "Character" << qint64(3) << 0;
    // Chapter, error and interface codes map to Character of 80 and ignore any length.
    // adUserDefined keeps its length of 9.
    QTest::newRow("adChapter") << 136 << null << 0 << "adChapter"
                               << "Character" << qint64(80) << 0;
    QTest::newRow("adError") << 10 << null << 0 << "adError"
                             << "Character" << qint64(80) << 0;
    QTest::newRow("adIDispatch") << 9 << null << 0 << "adIDispatch"
                                 << "Character" << qint64(80) << 0;
    QTest::newRow("adIUnknown") << 13 << null << 0 << "adIUnknown"
                                << "Character" << qint64(80) << 0;
    QTest::newRow("adUserDefined") << 132 << n(9) << 0 << "adUserDefined"
                                   << "Character" << qint64(9) << 0;
    // adEmpty ignores its length of 30 and still gets 80.
    QTest::newRow("adEmpty") << 0 << n(30) << 0 << "adEmpty"
                             << "Character" << qint64(80) << 0;
    // An unmatched code is named "? : " followed by the code, maps to Character of 80 and passes
    // the precision through. A negative ODBC code takes the same path.
    QTest::newRow("any other code") << 999 << n(30) << 4 << "? : 999"
                                    << "Character" << qint64(80) << 4;
    QTest::newRow("an ODBC-only code") << -150 << null << 0 << "? : -150"
                                       << "Character" << qint64(80) << 0;
}

// Runs one adoMap_data row.
void tst_TypeMaps::adoMap()
{
    QFETCH(int, code);
    QFETCH(QVariant, length);
    QFETCH(int, precision);
    // A null QVariant becomes nullopt and any other value its number. A missing length and a zero
    // length therefore reach mapAdoType as different inputs, even though several rows expect the
    // same result for both.
    const std::optional<qint64> cml = length.isNull() ? std::nullopt : std::optional<qint64>(length.toLongLong());
    const AdoTypeMapping m = mapAdoType(code, cml, precision);
    QTEST(m.adoDataType, "adoType");
    QTEST(m.kestrovaDataType, "kestrovaType");
    QTEST(m.size, "size");
    QTEST(m.precision, "precisionWritten");
}

// Checks the length field of mapAdoType, which adoMap does not compare. Variable and long
// character kinds with a null or zero length get 80, and a given length stays. adChar of 0 gets 0
// because it becomes a Big Integer, and an integer has no length.
void tst_TypeMaps::aTextColumnWithoutALengthGetsRoom_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("length"); // null: CHARACTER_MAXIMUM_LENGTH is null
    QTest::addColumn<qint64>("kestrovaLength");

    const QVariant null;
    const auto n = [](qint64 v) { return QVariant(v); };
    QTest::newRow("adVarChar of null") << 200 << null << qint64(80);
    QTest::newRow("adVarChar of 0") << 200 << n(0) << qint64(80);
    QTest::newRow("adLongVarChar of 0") << 201 << n(0) << qint64(80);
    QTest::newRow("adLongVarWChar of null") << 203 << null << qint64(80);
    QTest::newRow("adVarWChar of 0") << 202 << n(0) << qint64(80);
    QTest::newRow("adVarChar of 40 keeps its length") << 200 << n(40) << qint64(40);
    QTest::newRow("adLongVarChar of 8190 keeps its length") << 201 << n(8190) << qint64(8190);
    QTest::newRow("adChar of 0 is no text") << 129 << n(0) << qint64(0);
    QTest::newRow("adInteger has no length") << 3 << null << qint64(0);
}

// Precision is fixed at 0 because no row here depends on it.
void tst_TypeMaps::aTextColumnWithoutALengthGetsRoom()
{
    QFETCH(int, code);
    QFETCH(QVariant, length);
    const std::optional<qint64> cml = length.isNull() ? std::nullopt : std::optional<qint64>(length.toLongLong());
    QTEST(mapAdoType(code, cml, 0).length, "kestrovaLength");
}

// Rows for adoTypeFromOdbc. The expected numbers are the ADO codes that the rows of adoMap_data
// name, for example 129 for adChar and 202 for adVarWChar.
void tst_TypeMaps::odbcTypesBecomeAdoTypes_data()
{
    QTest::addColumn<int>("odbcType");
    QTest::addColumn<int>("adoType");

    QTest::newRow("CHAR") << SQL_CHAR << 129;
    QTest::newRow("VARCHAR") << SQL_VARCHAR << 200;
    QTest::newRow("LONGVARCHAR") << SQL_LONGVARCHAR << 201;
    QTest::newRow("WCHAR") << SQL_WCHAR << 130;
    QTest::newRow("WVARCHAR") << SQL_WVARCHAR << 202;
    QTest::newRow("WLONGVARCHAR") << SQL_WLONGVARCHAR << 203;
    QTest::newRow("DECIMAL") << SQL_DECIMAL << 14;
    QTest::newRow("NUMERIC") << SQL_NUMERIC << 131;
    QTest::newRow("SMALLINT") << SQL_SMALLINT << 2;
    QTest::newRow("INTEGER") << SQL_INTEGER << 3;
    QTest::newRow("REAL") << SQL_REAL << 4;
    // FLOAT and DOUBLE share adDouble's code 5, and the ODBC 2 DATE and TIMESTAMP codes map like
    // their ODBC 3 TYPE_ forms.
    QTest::newRow("FLOAT") << SQL_FLOAT << 5;
    QTest::newRow("DOUBLE") << SQL_DOUBLE << 5;
    QTest::newRow("BIT") << SQL_BIT << 11;
    QTest::newRow("TINYINT") << SQL_TINYINT << 16;
    QTest::newRow("BIGINT") << SQL_BIGINT << 20;
    QTest::newRow("BINARY") << SQL_BINARY << 128;
    QTest::newRow("VARBINARY") << SQL_VARBINARY << 204;
    QTest::newRow("LONGVARBINARY") << SQL_LONGVARBINARY << 205;
    QTest::newRow("TYPE_DATE") << SQL_TYPE_DATE << 133;
    QTest::newRow("DATE (ODBC 2)") << SQL_DATE << 133;
    QTest::newRow("TYPE_TIME") << SQL_TYPE_TIME << 134;
    QTest::newRow("TYPE_TIMESTAMP") << SQL_TYPE_TIMESTAMP << 135;
    QTest::newRow("TIMESTAMP (ODBC 2)") << SQL_TIMESTAMP << 135;
    QTest::newRow("GUID") << SQL_GUID << 72;
    // An ODBC code with no ADO match is returned unchanged. mapAdoType then falls into its "? :
    // code" case, as the ODBC-only row in adoMap_data shows.
    QTest::newRow("an interval keeps its number") << SQL_INTERVAL_DAY << SQL_INTERVAL_DAY;
}

void tst_TypeMaps::odbcTypesBecomeAdoTypes()
{
    QFETCH(int, odbcType);
    QTEST(adoTypeFromOdbc(odbcType), "adoType");
}

// Rows for adoColumnFacts, which builds catalogue-style facts from a FieldInfo. The size becomes
// the character maximum length for character and binary kinds only. The precision becomes the
// numeric precision for integer and numeric kinds, and the scale becomes the numeric scale only
// for the numeric kind. A null expected value means the optional must be empty.
void tst_TypeMaps::adoColumnFactsFromCatalog_data()
{
    QTest::addColumn<int>("odbcType");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QVariant>("length");
    QTest::addColumn<QVariant>("numericPrecision");
    QTest::addColumn<QVariant>("numericScale");

    const QVariant null;
    QTest::newRow("varchar: length only")
        << SQL_WVARCHAR << qint64(40) << 0 << 0 << QVariant(qint64(40)) << null << null;
    // A long text of size 0 reports no length at all rather than a length of 0.
    QTest::newRow("long text without a length") << SQL_LONGVARCHAR << qint64(0) << 0 << 0 << null << null << null;
    QTest::newRow("varbinary: length in bytes")
        << SQL_VARBINARY << qint64(16) << 0 << 0 << QVariant(qint64(16)) << null << null;
    QTest::newRow("integer: precision, no scale")
        << SQL_INTEGER << qint64(10) << 10 << 0 << null << QVariant(10) << null;
    QTest::newRow("numeric: precision and scale")
        << SQL_NUMERIC << qint64(12) << 12 << 2 << null << QVariant(12) << QVariant(2);
    // A timestamp's precision 0 and scale 6 produce neither numeric fact.
    QTest::newRow("timestamp: none") << SQL_TYPE_TIMESTAMP << qint64(26) << 0 << 6 << null << null << null;
    QTest::newRow("bit: none") << SQL_BIT << qint64(1) << 0 << 0 << null << null << null;
}

void tst_TypeMaps::adoColumnFactsFromCatalog()
{
    QFETCH(int, odbcType);
    QFETCH(qint64, size);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QVariant, length);
    QFETCH(QVariant, numericPrecision);
    QFETCH(QVariant, numericScale);
    // nullable is set to false so that the final check shows isNullable follows the field.
    db::FieldInfo f;
    f.odbcType = odbcType;
    f.size = size;
    f.precision = precision;
    f.scale = scale;
    f.nullable = false;
    const AdoColumnFacts facts = adoColumnFacts(f);
    // The data type has to match adoTypeFromOdbc on the same code, which ties the two functions
    // together.
    QCOMPARE(facts.dataType, adoTypeFromOdbc(odbcType));
    // Presence is checked before value, so a fact that should be empty but is filled fails even
    // when its number would match.
    QCOMPARE(facts.characterMaximumLength.has_value(), !length.isNull());
    if (!length.isNull()) {
        QCOMPARE(*facts.characterMaximumLength, length.toLongLong());
    }
    QCOMPARE(facts.numericPrecision.has_value(), !numericPrecision.isNull());
    if (!numericPrecision.isNull()) {
        QCOMPARE(*facts.numericPrecision, numericPrecision.toInt());
    }
    QCOMPARE(facts.numericScale.has_value(), !numericScale.isNull());
    if (!numericScale.isNull()) {
        QCOMPARE(*facts.numericScale, numericScale.toInt());
    }
    QVERIFY(!facts.isNullable);
}

// Rows for withTypeNameKnown, which corrects a driver's report using the type name. The inputs are
// the name, the reported ODBC code and precision; the outputs are the corrected code, DaoType,
// precision, scale and size.
void tst_TypeMaps::typesKnownByTheirName_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("odbcType");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("expectedOdbcType");
    QTest::addColumn<int>("daoType");
    QTest::addColumn<int>("expectedPrecision");
    QTest::addColumn<int>("expectedScale");
    QTest::addColumn<qint64>("size");

    // psqlODBC's reports: a boolean as VarChar(5), money as a float without decimals.
    QTest::newRow("bool") << u"bool"_s << SQL_VARCHAR << 0 << SQL_BIT << int(db::DaoType::Boolean) << 0 << 0
                          << qint64(1);
    // Money reported as a float of 17 digits becomes a DECIMAL Currency of 19 digits with scale 4.
    // The next row shows the name still matches with a leading space and in upper case.
    QTest::newRow("money, as the embedded engine's currency")
        << u"money"_s << SQL_FLOAT << 17 << SQL_DECIMAL << int(db::DaoType::Currency) << 19 << 4 << qint64(8);
    QTest::newRow("MONEY in any case") << u" MONEY"_s << SQL_FLOAT << 17 << SQL_DECIMAL << int(db::DaoType::Currency)
                                       << 19 << 4 << qint64(8);
    // A name with no special handling leaves the field unchanged.
    QTest::newRow("float8 stays") << u"float8"_s << SQL_FLOAT << 17 << SQL_FLOAT << int(db::DaoType::Float) << 17 << 0
                                  << qint64(8);
}

void tst_TypeMaps::typesKnownByTheirName()
{
    QFETCH(QString, typeName);
    QFETCH(int, odbcType);
    QFETCH(int, precision);
    db::FieldInfo f;
    f.typeName = typeName;
    f.odbcType = odbcType;
    // Every row starts as a Float of size 8. The bool row therefore shows the function replacing
    // both the kind and the size (size 1), and the float8 row shows it leaving them alone.
    f.daoType = db::DaoType::Float;
    f.precision = precision;
    f.size = 8;
    const db::FieldInfo known = withTypeNameKnown(f);
    QTEST(known.odbcType, "expectedOdbcType");
    QTEST(int(known.daoType), "daoType");
    QTEST(known.precision, "expectedPrecision");
    QTEST(known.scale, "expectedScale");
    QTEST(known.size, "size");
    // The function corrects the codes but keeps the name exactly as given, leading space included.
    QCOMPARE(known.typeName, typeName);
}

// Rows for declaredScale(adoDataType, storedScale). Floating kinds from either reader give
// NoDeclaredScale whatever is stored, numerics and integers give the stored scale, and an empty
// type name, as for a column typed by hand, also gives the stored scale.
void tst_TypeMaps::declaredScales_data()
{
    QTest::addColumn<QString>("adoDataType");
    QTest::addColumn<int>("storedScale");
    QTest::addColumn<int>("scale");

    // Adds one row per floating name, using the name itself as the row tag.
    for (const QString &floating : {u"adSingle"_s, u"adDouble"_s, u"dbSingle"_s, u"dbDouble"_s, u"dbFloat"_s}) {
        QTest::newRow(qPrintable(floating)) << floating << 0 << NoDeclaredScale;
    }
    QTest::newRow("numeric(8,0)") << u"adNumeric"_s << 0 << 0;
    QTest::newRow("numeric(10,2)") << u"adNumeric"_s << 2 << 2;
    QTest::newRow("currency read through ADO") << u"adDecimal"_s << 4 << 4;
    // DAO's currency gives 4 even when 0 is stored, matching the 4 that the ADO reader stores for
    // the same column.
    QTest::newRow("currency read through DAO") << u"dbCurrency"_s << 0 << 4;
    QTest::newRow("an integer") << u"adInteger"_s << 0 << 0;
    QTest::newRow("a column typed by hand") << QString() << 2 << 2;
}

void tst_TypeMaps::declaredScales()
{
    QFETCH(QString, adoDataType);
    QFETCH(int, storedScale);
    QTEST(declaredScale(adoDataType, storedScale), "scale");
}

// Rows for withServerCatalog. Each row gives psqlODBC's report (type name, code, precision, scale)
// and the catalogue's type name, precision and scale. The expected results are whether generated
// text is kept out of the column, and the final code, DaoType, precision and scale.
void tst_TypeMaps::serverTypesAsTheCatalogSaysThem_data()
{
    // What psqlODBC reports of a column, and what the server's catalogue says of it.
    QTest::addColumn<QString>("driverName");
    // The expected DaoType is stored as an int because that is how the column is declared. The add
    // lambda converts it.
    QTest::addColumn<int>("driverType");
    QTest::addColumn<int>("driverPrecision");
    QTest::addColumn<int>("driverScale");
    QTest::addColumn<QString>("catalogName");
    QTest::addColumn<QVariant>("catalogPrecision");
    QTest::addColumn<QVariant>("catalogScale");
    // The column the readers take.
    QTest::addColumn<bool>("takesNoText");
    QTest::addColumn<int>("odbcType");
    QTest::addColumn<int>("daoType");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    const QVariant none;
    // Writes one row in the order the columns are declared, so the arguments must follow that
    // order.
    const auto add = [&](const char *row, const QString &name, int type, int precision, int scale,
                         const QString &catalog, const QVariant &catalogPrecision, const QVariant &catalogScale,
                         bool noText, int odbcType, db::DaoType dao, int expectedPrecision, int expectedScale) {
        QTest::newRow(row) << name << type << precision << scale << catalog << catalogPrecision << catalogScale
                           << noText << odbcType << int(dao) << expectedPrecision << expectedScale;
    };
    using D = db::DaoType;
    // Text types stay text, whatever length the driver guesses.
    add("text", u"text"_s, SQL_LONGVARCHAR, 0, 0, u"text"_s, none, none, false, SQL_LONGVARCHAR, D::Memo, 0, 0);
    add("varchar", u"varchar"_s, SQL_VARCHAR, 0, 0, u"varchar"_s, none, none, false, SQL_VARCHAR, D::Text, 0, 0);
    add("char", u"bpchar"_s, SQL_CHAR, 0, 0, u"bpchar"_s, none, none, false, SQL_CHAR, D::Text, 0, 0);
    add("name", u"name"_s, SQL_VARCHAR, 0, 0, u"name"_s, none, none, false, SQL_VARCHAR, D::Text, 0, 0);
    add("citext", u"citext"_s, SQL_VARCHAR, 0, 0, u"citext"_s, none, none, false, SQL_VARCHAR, D::Text, 0, 0);
    // A domain is judged by the catalogue's base type (text), not by the driver's name (email).
    add("a domain over text", u"email"_s, SQL_LONGVARCHAR, 0, 0, u"text"_s, none, none, false, SQL_LONGVARCHAR, D::Memo,
        0, 0);
    // Types the driver reports as text, or bit(1) as a boolean: no generated text fills them.
    for (const char *type : {"interval", "varbit", "inet",  "cidr",    "macaddr",   "json",      "jsonb", "xml",
                             "tsvector", "mood",   "_int4", "_text",   "int4range", "tstzrange", "point", "line",
                             "lseg",     "box",    "path",  "polygon", "circle",    "pg_lsn",    "hstore"}) {
        add(type, QString::fromLatin1(type), SQL_VARCHAR, 0, 0, QString::fromLatin1(type), none, none, true,
            SQL_VARCHAR, D::Text, 0, 0);
    }
    add("bit(3)", u"bit"_s, SQL_VARCHAR, 0, 0, u"bit"_s, none, none, true, SQL_VARCHAR, D::Text, 0, 0);
    // bit(1) keeps the driver's BIT code and Boolean kind but is still flagged, like bit(3).
    add("bit(1), reported as a boolean", u"bit"_s, SQL_BIT, 0, 0, u"bit"_s, none, none, true, SQL_BIT, D::Boolean, 0,
        0);
    add("xml, reported as a long text", u"xml"_s, SQL_LONGVARCHAR, 0, 0, u"xml"_s, none, none, true, SQL_LONGVARCHAR,
        D::Memo, 0, 0);
    // The catalogue's interval, not the domain name span, is what triggers the flag here.
    add("a domain over interval", u"span"_s, SQL_VARCHAR, 0, 0, u"interval"_s, none, none, true, SQL_VARCHAR, D::Text,
        0, 0);
    // Types with codes of their own keep them.
    add("integer", u"int4"_s, SQL_INTEGER, 10, 0, u"int4"_s, 32, 0, false, SQL_INTEGER, D::Long, 10, 0);
    add("uuid", u"uuid"_s, SQL_GUID, 0, 0, u"uuid"_s, none, none, false, SQL_GUID, D::Guid, 0, 0);
    add("bytea", u"bytea"_s, SQL_LONGVARBINARY, 0, 0, u"bytea"_s, none, none, false, SQL_LONGVARBINARY, D::LongBinary,
        0, 0);
    add("timestamptz", u"timestamptz"_s, SQL_TYPE_TIMESTAMP, 26, 6, u"timestamptz"_s, none, none, false,
        SQL_TYPE_TIMESTAMP, D::TimeStamp, 26, 6);
    // The digits the catalogue gives, none for an unconstrained numeric.
    add("numeric", u"numeric"_s, SQL_NUMERIC, 28, 6, u"numeric"_s, none, none, false, SQL_NUMERIC, D::Numeric, 0, 0);
    add("numeric(10,2)", u"numeric"_s, SQL_NUMERIC, 10, 2, u"numeric"_s, 10, 2, false, SQL_NUMERIC, D::Numeric, 10, 2);
    // Money reported as FLOAT becomes DECIMAL Decimal with 19 digits and scale 2. The 2 matches
    // the last argument the test slot passes to withServerCatalog, unlike the fixed scale 4 that
    // withTypeNameKnown gives money.
    add("money at the locale's two decimals", u"money"_s, SQL_FLOAT, 10, 0, u"money"_s, none, none, false, SQL_DECIMAL,
        D::Decimal, 19, 2);
    // A bool reported as VARCHAR, or a domain whose catalogue type is bool, becomes a BIT Boolean.
    // timetz reported as text becomes a TYPE_TIME Time.
    add("bool", u"bool"_s, SQL_VARCHAR, 0, 0, u"bool"_s, none, none, false, SQL_BIT, D::Boolean, 0, 0);
    add("a domain over bool", u"flag"_s, SQL_VARCHAR, 0, 0, u"bool"_s, none, none, false, SQL_BIT, D::Boolean, 0, 0);
    add("timetz, reported as text", u"timetz"_s, SQL_VARCHAR, 0, 0, u"timetz"_s, none, none, false, SQL_TYPE_TIME,
        D::Time, 0, 0);
}

// Runs one serverTypesAsTheCatalogSaysThem_data row.
void tst_TypeMaps::serverTypesAsTheCatalogSaysThem()
{
    QFETCH(QString, driverName);
    QFETCH(int, driverType);
    QFETCH(QString, catalogName);
    QFETCH(QVariant, catalogPrecision);
    QFETCH(QVariant, catalogScale);
    db::FieldInfo f;
    f.name = u"c"_s;
    f.typeName = driverName;
    f.odbcType = driverType;
    // Supplies the DaoType a driver report would carry with each code. dao.at throws
    // std::out_of_range for an unlisted code, so a row using another driver code needs an entry
    // here.
    const std::map<int, db::DaoType> dao{{SQL_LONGVARCHAR, db::DaoType::Memo},
                                         {SQL_VARCHAR, db::DaoType::Text},
                                         {SQL_CHAR, db::DaoType::Text},
                                         {SQL_BIT, db::DaoType::Boolean},
                                         {SQL_INTEGER, db::DaoType::Long},
                                         {SQL_GUID, db::DaoType::Guid},
                                         {SQL_LONGVARBINARY, db::DaoType::LongBinary},
                                         {SQL_TYPE_TIMESTAMP, db::DaoType::TimeStamp},
                                         {SQL_NUMERIC, db::DaoType::Numeric},
                                         {SQL_FLOAT, db::DaoType::Float}};
    f.daoType = dao.at(driverType);
    QFETCH(int, driverPrecision);
    QFETCH(int, driverScale);
    f.precision = driverPrecision;
    f.scale = driverScale;
    // QVariant none is invalid, so an absent catalogue precision or scale reaches the function as
    // nullopt rather than 0.
    const std::optional<int> p =
        catalogPrecision.isValid() ? std::optional<int>(catalogPrecision.toInt()) : std::nullopt;
    const std::optional<int> s = catalogScale.isValid() ? std::optional<int>(catalogScale.toInt()) : std::nullopt;
    // The catalogue entry holds the row's name, precision and scale in its first three places, and
    // everything after them stays empty or false.
    const SourceColumn column =
        withServerCatalog(f, {catalogName, p, s, {}, false, {}, false, false, {}, false, {}}, 2);
    QTEST(column.takesNoGeneratedText, "takesNoText");
    QTEST(column.field.odbcType, "odbcType");
    QTEST(int(column.field.daoType), "daoType");
    QTEST(column.field.precision, "precision");
    QTEST(column.field.scale, "scale");
    // The name the server gives the column's type is kept, a domain's own included.
    QCOMPARE(column.field.typeName, driverName);
}

// Rows for withMariaDbCatalog followed by both readers' mappings. The row name is the only tag;
// the range column is compared for both readers.
void tst_TypeMaps::mariaDbTypesAsBothReadersRecordThem_data()
{
    // What MariaDB's driver reports of a column (type name, code, precision) and what the
    // server's catalogue says of it (data_type, column_type, a json check).
    QTest::addColumn<QString>("driverName");
    QTest::addColumn<int>("driverType");
    QTest::addColumn<int>("driverPrecision");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<bool>("json");
    // The column recorded by the ADO reader and by the DAO reader: [ADO Data Type] and
    // [Kestrova Data Type], and the range the checks hold its values to ("" where its type's own).
    QTest::addColumn<QString>("adoName");
    QTest::addColumn<QString>("adoType");
    QTest::addColumn<QString>("daoName");
    QTest::addColumn<QString>("daoType");
    QTest::addColumn<QString>("range");
    // Takes Latin-1 C strings so that the long row list stays compact, and writes them in column
    // order.
    const auto add = [](const char *row, const char *name, int code, int precision, const char *dataType,
                        const char *columnType, bool json, const char *adoName, const char *adoType,
                        const char *daoName, const char *daoType, const char *range) {
        QTest::newRow(row) << QString::fromLatin1(name) << code << precision << QString::fromLatin1(dataType)
                           << QString::fromLatin1(columnType) << json << QString::fromLatin1(adoName)
                           << QString::fromLatin1(adoType) << QString::fromLatin1(daoName)
                           << QString::fromLatin1(daoType) << QString::fromLatin1(range);
    };
    // A signed TINYINT records the server's name and a range of -128..127, while SMALLINT and INT
    // record their mapped ad and db names with no extra range.
    add("tinyint", "TINYINT", SQL_TINYINT, 3, "tinyint", "tinyint(4)", false, "TINYINT", "Tiny Integer", "TINYINT",
        "Tiny Integer", "-128..127");
    add("tinyint unsigned", "TINYINT UNSIGNED", SQL_TINYINT, 3, "tinyint", "tinyint(3) unsigned", false,
        "adUnsignedTinyInt", "Tiny Integer", "TINYINT UNSIGNED", "Tiny Integer", "0..255");
    add("smallint", "SMALLINT", SQL_SMALLINT, 5, "smallint", "smallint(6)", false, "adSmallInt", "Integer", "dbInteger",
        "Integer", "");
    add("smallint unsigned", "SMALLINT UNSIGNED", SQL_SMALLINT, 5, "smallint", "smallint(5) unsigned", false,
        "adUnsignedSmallInt", "Integer", "SMALLINT UNSIGNED", "Integer", "0..65535");
    add("mediumint", "MEDIUMINT", SQL_INTEGER, 7, "mediumint", "mediumint(9)", false, "MEDIUMINT", "Long Integer",
        "MEDIUMINT", "Long Integer", "-8388608..8388607");
    // The readers may record different kinds, such as Integer against Long Integer for MEDIUMINT
    // UNSIGNED or adUnsignedInt, but the range column is shared, so both must give the same
    // bounds.
    add("mediumint unsigned", "MEDIUMINT UNSIGNED", SQL_INTEGER, 8, "mediumint", "mediumint(8) unsigned", false,
        "MEDIUMINT UNSIGNED", "Integer", "MEDIUMINT UNSIGNED", "Long Integer", "0..16777215");
    add("int", "INT", SQL_INTEGER, 10, "int", "int(11)", false, "adInteger", "Long Integer", "dbLong", "Long Integer",
        "");
    add("int unsigned", "INT UNSIGNED", SQL_INTEGER, 10, "int", "int(10) unsigned", false, "adUnsignedInt", "Integer",
        "INT UNSIGNED", "Long Integer", "0..4294967295");
    add("bigint", "BIGINT", SQL_BIGINT, 19, "bigint", "bigint(20)", false, "adBigInt", "Big Integer", "dbBigInt",
        "Long Integer", "");
    add("bigint unsigned", "BIGINT UNSIGNED", SQL_BIGINT, 20, "bigint", "bigint(20) unsigned", false,
        "adUnsignedBigInt", "Big Integer", "BIGINT UNSIGNED", "Long Integer", "0..18446744073709551615");
    // The driver leaves out the width that makes a flag; BOOLEAN is its alias.
    add("tinyint(1)", "TINYINT", SQL_TINYINT, 3, "tinyint", "tinyint(1)", false, "adBoolean", "Boolean", "dbBoolean",
        "Boolean", "");
    add("decimal", "DECIMAL", SQL_DECIMAL, 10, "decimal", "decimal(10,2)", false, "adDecimal", "Double", "dbDecimal",
        "Double", "");
    add("double", "DOUBLE", SQL_DOUBLE, 15, "double", "double", false, "adDouble", "Double", "dbDouble", "Double", "");
    // ADO records a Date, while DAO records a TimeStamp, as daoMap's Date row does.
    add("date", "DATE", SQL_TYPE_DATE, 0, "date", "date", false, "adDBDate", "Date", "dbDate", "TimeStamp", "");
    add("varchar", "VARCHAR", SQL_WVARCHAR, 0, "varchar", "varchar(20)", false, "adVarWChar", "Character", "dbText",
        "Character", "");
    // No generated text fills these: held as objects under the server's name of their type.
    add("enum", "ENUM", SQL_WCHAR, 0, "enum", "enum('a','b')", false, "ENUM", "Blob", "ENUM", "Blob", "");
    add("set", "SET", SQL_WCHAR, 0, "set", "set('x','y')", false, "SET", "Blob", "SET", "Blob", "");
    add("year", "YEAR", SQL_SMALLINT, 4, "year", "year(4)", false, "YEAR", "Blob", "YEAR", "Blob", "");
    add("bit(3)", "BIT", SQL_BINARY, 0, "bit", "bit(3)", false, "BIT", "Blob", "BIT", "Blob", "");
    add("bit(1), reported as a boolean", "BIT", SQL_BIT, 0, "bit", "bit(1)", false, "BIT", "Blob", "BIT", "Blob", "");
    // The json flag alone separates this row from the plain longtext row below, which records
    // adLongVarWChar and dbMemo as Character.
    add("json, a long text checked by json_valid", "LONGTEXT", SQL_WLONGVARCHAR, 0, "longtext", "longtext", true,
        "JSON", "Blob", "JSON", "Blob", "");
    add("longtext", "LONGTEXT", SQL_WLONGVARCHAR, 0, "longtext", "longtext", false, "adLongVarWChar", "Character",
        "dbMemo", "Character", "");
    add("point", "POINT", SQL_LONGVARBINARY, 0, "point", "point", false, "POINT", "Blob", "POINT", "Blob", "");
}

// Runs one MariaDB row through the catalogue pass and then through both readers' mappings.
void tst_TypeMaps::mariaDbTypesAsBothReadersRecordThem()
{
    QFETCH(QString, driverName);
    QFETCH(int, driverType);
    QFETCH(int, driverPrecision);
    QFETCH(QString, dataType);
    QFETCH(QString, columnType);
    QFETCH(bool, json);
    db::FieldInfo f;
    f.name = u"c"_s;
    f.typeName = driverName;
    f.odbcType = driverType;
    // The DAO kind is taken from the ODBC code the way the DAO reader sees it, before the
    // catalogue pass can change it.
    f.daoType = db::odbc::daoTypeFromOdbc(SQLSMALLINT(driverType));
    f.precision = driverPrecision;
    // Only the varchar row gets a size, 20, matching its varchar(20). All other rows start at 0.
    f.size = driverType == SQL_WVARCHAR ? 20 : 0;
    const SourceColumn column = withMariaDbCatalog(
        f, {dataType, std::nullopt, std::nullopt, columnType, json, {}, false, false, {}, false, {}});
    // As the readers record a column: its map's names, the server's own for an object column.
    const auto recorded = [&column](const QString &mappedName, const QString &mappedType) {
        return column.takesNoGeneratedText ? std::pair{column.field.typeName, u"Blob"_s}
                                           : std::pair{recordedTypeName(mappedName, column), mappedType};
    };
    // ADO path: catalogue facts feed mapAdoType, and an absent numeric precision becomes 0.
    const AdoColumnFacts facts = adoColumnFacts(column.field);
    const AdoTypeMapping ado =
        mapAdoType(facts.dataType, facts.characterMaximumLength, facts.numericPrecision.value_or(0));
    // DAO path: daoFieldSize supplies the size, so the catalogue figure is replaced by the byte
    // width for fixed kinds.
    const DaoTypeMapping dao = mapDaoType(int(column.field.daoType), daoFieldSize(column.field));
    const auto [adoName, adoType] = recorded(ado.adoDataType, ado.kestrovaDataType);
    const auto [daoName, daoType] = recorded(dao.adoDataType, dao.kestrovaDataType);
    QTEST(adoName, "adoName");
    QTEST(adoType, "adoType");
    QTEST(daoName, "daoName");
    QTEST(daoType, "daoType");
    // Both readers hold the column to the same range.
    const auto rangeText = [](const QString &name) {
        const std::optional<WholeNumberRange> range = declaredWholeNumberRange(name);
        return range ? range->lower + u".."_s + range->upper : QString();
    };
    QTEST(rangeText(adoName), "range");
    QTEST(rangeText(daoName), "range");
}

// Rows for the fraction digits a time column keeps after either catalogue pass. -1 means the
// catalogue gives no datetime precision or that no digits are expected.
void tst_TypeMaps::aTimeKeepsTheFractionItsCatalogueGives_data()
{
    QTest::addColumn<bool>("mariaDb");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("odbcType");
    // The catalogue's datetime_precision: -1 for null.
    QTest::addColumn<int>("catalogued");
    // The digits recorded: -1 for none.
    QTest::addColumn<int>("digits");

    QTest::newRow("PostgreSQL time(0)") << false << u"time"_s << SQL_TYPE_TIME << 0 << 0;
    QTest::newRow("PostgreSQL time") << false << u"time"_s << SQL_TYPE_TIME << 6 << 6;
    QTest::newRow("PostgreSQL time with time zone") << false << u"timetz"_s << SQL_TYPE_TIME << 3 << 3;
    QTest::newRow("PostgreSQL timestamp(0)") << false << u"timestamp"_s << SQL_TYPE_TIMESTAMP << 0 << 0;
    QTest::newRow("PostgreSQL timestamp with time zone") << false << u"timestamptz"_s << SQL_TYPE_TIMESTAMP << 6 << 6;
    // A date keeps no fraction even though its catalogue gives 0.
    QTest::newRow("PostgreSQL date keeps no time") << false << u"date"_s << SQL_TYPE_DATE << 0 << -1;
    QTest::newRow("MariaDB TIME") << true << u"time"_s << SQL_TYPE_TIME << 0 << 0;
    QTest::newRow("MariaDB TIME(3)") << true << u"time"_s << SQL_TYPE_TIME << 3 << 3;
    QTest::newRow("MariaDB DATETIME") << true << u"datetime"_s << SQL_TYPE_TIMESTAMP << 0 << 0;
    QTest::newRow("MariaDB TIMESTAMP(6)") << true << u"timestamp"_s << SQL_TYPE_TIMESTAMP << 6 << 6;
    // A time whose catalogue gives nothing still records 0 digits, whereas a text column records
    // none.
    QTest::newRow("a catalogue that gives none keeps none") << true << u"time"_s << SQL_TYPE_TIME << -1 << 0;
    QTest::newRow("MariaDB text") << true << u"varchar"_s << SQL_WVARCHAR << -1 << -1;
}

// Runs one fraction-digits row.
void tst_TypeMaps::aTimeKeepsTheFractionItsCatalogueGives()
{
    QFETCH(bool, mariaDb);
    QFETCH(QString, typeName);
    QFETCH(int, odbcType);
    QFETCH(int, catalogued);
    QFETCH(int, digits);
    db::FieldInfo f;
    f.name = u"c"_s;
    f.typeName = typeName;
    f.odbcType = odbcType;
    f.daoType = db::odbc::daoTypeFromOdbc(SQLSMALLINT(odbcType));
    ServerCatalogColumn catalog;
    catalog.typeName = typeName;
    // The precision is left unset for -1, so the catalogue's optional stays empty.
    if (catalogued >= 0) {
        catalog.datetimePrecision = catalogued;
    }
    // PostgreSQL rows go through withServerCatalog with the same 2 the other server tests pass.
    const SourceColumn column = mariaDb ? withMariaDbCatalog(f, catalog) : withServerCatalog(f, catalog, 2);
    // value_or(-1) lets the row's -1 stand for an empty fractionDigits.
    QCOMPARE(column.fractionDigits.value_or(-1), digits);
}

// Rows for withSqliteAffinity. A declared type name is given either with the ODBC code the driver
// reported or, as 0, to be described from the name alone. The expected results are the DaoType,
// precision and scale.
void tst_TypeMaps::aSqliteColumnIsOfTheKindItsDeclaredTypeKeeps_data()
{
    // The declared type, and the ODBC type the SQLite3 driver reports for it (0: the engine's own
    // description of the name, as a read of the file takes it).
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("daoType");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    const auto add = [](const char *row, const char *declared, int reported, db::DaoType dao, int precision,
                        int scale) {
        QTest::newRow(row) << QString::fromLatin1(declared) << reported << int(dao) << precision << scale;
    };
    using D = db::DaoType;
    // A name with INT in it holds whole numbers, however it was reported: SQLite's own example
    // type has a name the engine knows, the others are its widest.
    add("UNSIGNED INT, reported as text", "UNSIGNED INT", SQL_VARCHAR, D::BigInt, 19, 0);
    add("UNSIGNED INT, read from the file", "UNSIGNED INT", 0, D::BigInt, 19, 0);
    add("UNSIGNED BIG INT, reported as text", "UNSIGNED BIG INT", SQL_VARCHAR, D::BigInt, 19, 0);
    // CHARINT also contains CHAR, and FLOATING POINT contains FLOA, but both expect BigInt, so the
    // INT test comes before the CHAR and FLOA tests.
    add("a name of the schema's own", "CHARINT", SQL_VARCHAR, D::BigInt, 19, 0);
    add("FLOATING POINT: its INT comes first", "FLOATING POINT", SQL_DOUBLE, D::BigInt, 19, 0);
    // REAL, FLOA or DOUB: floating numbers.
    add("BIGREAL, reported as text", "BIGREAL", SQL_VARCHAR, D::Double, 15, 0);
    add("BIGREAL, read from the file", "BIGREAL", 0, D::Double, 15, 0);
    // Any other name that is a number's holds numbers; one that is none keeps the text it is given.
    add("DECIMAL(10,2), reported as text", "DECIMAL(10,2)", SQL_VARCHAR, D::Decimal, 10, 2);
    add("CURRENCY, reported as text", "CURRENCY", SQL_VARCHAR, D::Currency, 19, 4);
    add("NUMBER, reported as text", "NUMBER", SQL_VARCHAR, D::Double, 15, 0);
    // Names that are not numeric keep the Text the driver reported.
    add("JSON", "JSON", SQL_VARCHAR, D::Text, 0, 0);
    add("YEAR", "YEAR", SQL_VARCHAR, D::Text, 0, 0);
    add("UUID", "UUID", SQL_VARCHAR, D::Text, 0, 0);
    // CHAR, CLOB or TEXT: text, of the length the report gives where it gives one.
    add("TINYTEXT, read from the file", "TINYTEXT", 0, D::Memo, 0, 0);
    add("CLOB, reported as text", "CLOB", SQL_VARCHAR, D::Text, 0, 0);
    // What the driver reports of a name it knows stays.
    add("INT8, reported as an integer", "INT8", SQL_INTEGER, D::Long, 10, 0);
    add("TINYINT", "TINYINT", SQL_TINYINT, D::Byte, 3, 0);
    add("FLOAT4, reported as a double", "FLOAT4", SQL_DOUBLE, D::Double, 15, 0);
    add("DATE", "DATE", SQL_TYPE_DATE, D::Date, 0, 0);
    add("BOOLEAN", "BOOLEAN", SQL_BIT, D::Boolean, 0, 0);
    add("VARCHAR(20)", "VARCHAR(20)", SQL_VARCHAR, D::Text, 0, 0);
    // No type, or BLOB: the column keeps what it is given.
    add("no type, reported as text", "", SQL_VARCHAR, D::Text, 0, 0);
    add("no type, read from the file", "", 0, D::Unknown, 0, 0);
    add("BLOB", "BLOB", SQL_BINARY, D::Binary, 0, 0);
}

// Runs one SQLite row.
void tst_TypeMaps::aSqliteColumnIsOfTheKindItsDeclaredTypeKeeps()
{
    QFETCH(QString, declared);
    QFETCH(int, reported);
    db::FieldInfo f;
    f.name = u"n"_s;
    f.nullable = false;
    // A 0 in the reported column means no driver report, so the field is built from the declared
    // name alone.
    if (reported == 0) {
        db::describeDeclaredType(f, declared);
    } else {
        f.typeName = declared;
        f.odbcType = reported;
        f.daoType = db::odbc::daoTypeFromOdbc(SQLSMALLINT(reported));
        // Precision is only filled for numeric ODBC codes, using the DaoType's default digits.
        // Other codes start at 0.
        f.precision = db::odbc::isNumericType(SQLSMALLINT(reported)) ? db::daoPrecision(f.daoType) : 0;
    }
    const db::FieldInfo column = withSqliteAffinity(f);
    QTEST(int(column.daoType), "daoType");
    // When the pass keeps the reported kind, the reported code must survive. When it changes the
    // kind, the code must be rewritten to match the new kind through odbcTypeFromDao.
    QCOMPARE(column.odbcType,
             reported != 0 && column.daoType == f.daoType ? reported : db::odbcTypeFromDao(column.daoType));
    QTEST(column.precision, "precision");
    QTEST(column.scale, "scale");
    // The column keeps its name, its declared type and whether it takes a null.
    QCOMPARE(column.name, u"n"_s);
    QCOMPARE(column.typeName, declared);
    QVERIFY(!column.nullable);
}

// An oid catalogued with precision 32 is widened to Big Integer so that it can hold every unsigned
// 32-bit value, without being treated as an object column.
void tst_TypeMaps::anOidHoldsEveryUnsigned32BitNumber()
{
    // psqlODBC reports an oid as a signed integer.
    db::FieldInfo f;
    f.name = u"k"_s;
    f.typeName = u"oid"_s;
    f.odbcType = SQL_INTEGER;
    f.daoType = db::DaoType::Long;
    f.precision = 10;
    // The catalogue entry gives the name oid with precision 32 and scale 0, and everything after
    // them stays empty or false.
    const SourceColumn column = withServerCatalog(f, {u"oid"_s, 32, 0, {}, false, {}, false, false, {}, false, {}}, 2);
    QCOMPARE(column.catalogueDataType, u"Big Integer"_s);
    QVERIFY(!column.takesNoGeneratedText);
    // Both readers record it under a name that holds it to its range.
    for (const QString &mapped : {u"adInteger"_s, u"dbLong"_s}) {
        // Both mapped names must be rewritten by recordedTypeName into a name for which
        // declaredWholeNumberRange gives 0..4294967295.
        const std::optional<WholeNumberRange> range = declaredWholeNumberRange(recordedTypeName(mapped, column));
        QVERIFY(range);
        QCOMPARE(range->lower, u"0"_s);
        QCOMPARE(range->upper, u"4294967295"_s);
    }
}

// Generates a main that runs the suite without a GUI application. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_TypeMaps)
#include "tst_typemaps.moc"
