#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"

#include "definitions/SchemaReaders.h"
#include "generation/modDeleteData.h"
#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

#include <optional>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! The test's own schema (PostgreSQL) or database (MariaDB).
const QString Schema = u"names72"_s;
//! A table made with quoted names in both cases, as object-relational mappers make them.
const QString Mixed = u"MixedCase72"_s;
//! A table with a column named after every word the server reserves.
const QString Words = u"words72"_s;
constexpr int Quantity = 5;

//! The words the server reserves, as the server itself tells them: PostgreSQL lists those it takes
//! as no column name; MariaDB lists every keyword, and each is tried as a bare column name.
QStringList reservedWords(LiveSchema &schema)
{
    static QHash<int, QStringList> found;
    const int kind = int(schema.server().kind);
    if (found.contains(kind)) {
        return found.value(kind);
    }
    db::Database &server = schema.db();
    QStringList words;
    if (schema.server().kind == LiveServerKind::PostgreSQL) {
        for (db::Recordset rs =
                 server.openRecordset(u"select word from pg_get_keywords() where catcode in ('R', 'T') order by 1"_s);
             !rs.eof(); rs.moveNext()) {
            words << rs.value(0).toString().toLower();
        }
    } else {
        static const QRegularExpression word(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
        for (db::Recordset rs = server.openRecordset(u"select word from information_schema.keywords order by 1"_s);
             !rs.eof(); rs.moveNext()) {
            const QString candidate = rs.value(0).toString().toLower();
            if (!word.match(candidate).hasMatch()) {
                continue;
            }
            try {
                server.execute(u"create table probe72 (x int, "_s + candidate + u" int)"_s);
                server.execute(u"drop table probe72"_s);
            } catch (const Error &) {
                words << candidate;
            }
        }
    }
    found.insert(kind, words);
    return words;
}

//! Both tables made in the schema, read over ODBC as a user reads them, with the default rules of a
//! new insert scenario, every rule making Quantity rows.
void createAndRead(LiveSchema &schema, bool withWords)
{
    const LiveServer &server = schema.server();
    QStringList tables{Mixed};
    schema.db().execute(u"create table "_s + schema.table(server.quote(Mixed)) + u" ("_s + server.quote(u"Id"_s) +
                        u" integer primary key, "_s + server.quote(u"DisplayName"_s) + u" varchar(40) not null)"_s);
    if (withWords) {
        QStringList columns;
        for (const QString &word : reservedWords(schema)) {
            columns << server.quote(word) + u" integer"_s;
        }
        schema.db().execute(u"create table "_s + schema.table(Words) + u" ("_s + columns.join(u", "_s) + u")"_s);
        tables << Words;
    }
    modDatabaseMaintenance::SchemaReadOptions options;
    if (server.kind == LiveServerKind::PostgreSQL) {
        options.ownerFilter = Schema;
    }
    readThrough(u"A"_s, schema.db(), options);
    keepOnlyTables(tables);
    createRunScenario();
    setRunQuantity(Quantity);
}

//! Every format whose insert statement a server takes as a plain table's: the NonStop define
//! names its table "=name", and Jet names no owner, so that it reaches only a table of the
//! connection's own schema.
const QStringList &plainTableFormats()
{
    static const QStringList formats{u"DB2 Universal Database"_s, u"NonStop SQL"_s, u"MS/SQL Server"_s, u"Oracle"_s,
                                     u"Sybase"_s};
    return formats;
}

//! The seven formats that write statements.
const QStringList &sqlFormats()
{
    static const QStringList formats = plainTableFormats() + QStringList{u"Jet"_s, u"NonStop SQL (with define)"_s};
    return formats;
}

//! Runs the run scenario live into the schema in the format given; what the run said, if anything.
QString runLive(GenerationFixture &f, LiveSchema &schema, const QString &format)
{
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gADOConnection = schema.connect();
    modKestrova::gTargetDBMS = format;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    modKestrova::gADOConnection.reset();
    if (said.isEmpty() && !ran) {
        said << u"the run failed without a word"_s;
    }
    return said.join(u'\n');
}

qlonglong rowsOf(LiveSchema &schema, const QString &table)
{
    return schema.db().scalar(u"select count(*) from "_s + schema.table(schema.server().quote(table))).toLongLong();
}

//! The column list of the script's first insert statement, one name as written per line.
QStringList writtenColumns(const QString &script)
{
    const qsizetype open = script.indexOf(u"\n(\n"_s);
    const qsizetype close = script.indexOf(u"\n)\n"_s, open);
    QStringList names = script.mid(open + 3, close - open - 3).split(u'\n');
    for (QString &name : names) {
        if (name.endsWith(u',')) {
            name.chop(1);
        }
    }
    return names;
}

} // namespace

class tst_TargetNames : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyRowReachesTablesWithMixedCaseAndReservedNames_data();
    void everyRowReachesTablesWithMixedCaseAndReservedNames();
    void aDb2ScriptOfTheMixedCaseTableRunsInTheServersClient_data();
    void aDb2ScriptOfTheMixedCaseTableRunsInTheServersClient();
    void eachFormatsScriptQuotesTheWordsItsTargetReserves_data();
    void eachFormatsScriptQuotesTheWordsItsTargetReserves();
    void aReservedWordIsQuotedInTheCaseItsDialectFolds_data();
    void aReservedWordIsQuotedInTheCaseItsDialectFolds();
    void aWordOnlyOneDbmsReservesIsQuotedInItsScriptsAlone_data();
    void aWordOnlyOneDbmsReservesIsQuotedInItsScriptsAlone();
    void everyRowReachesTablesNamedInOneCaseOrBeyondAscii_data();
    void everyRowReachesTablesNamedInOneCaseOrBeyondAscii();
    void aDeleteRunReachesEachTableAsTheCatalogueSpellsIt();
    void anUpperCaseDefinitionReachesTablesMadeWithBareNames_data();
    void anUpperCaseDefinitionReachesTablesMadeWithBareNames();
    void eachOwnerChoiceReachesItsOwnTableOfAName_data();
    void eachOwnerChoiceReachesItsOwnTableOfAName();
    void aTableOfAnotherSchemaTakesEveryRowInEveryFormat_data();
    void aTableOfAnotherSchemaTakesEveryRowInEveryFormat();
};

void tst_TargetNames::cleanup()
{
    modKestrova::gADOConnection.reset();
}

void tst_TargetNames::everyRowReachesTablesWithMixedCaseAndReservedNames_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("format");
    // Every format: a statement sent to a server names the table as its catalogue holds it.
    forEachLiveServer([](const auto &row) {
        for (const QString &format : sqlFormats()) {
            row(qPrintable(format)) << format;
        }
    });
}

void tst_TargetNames::everyRowReachesTablesWithMixedCaseAndReservedNames()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, format);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(server, Schema);
    const QStringList words = reservedWords(schema);
    // The words this issue met: PostgreSQL's LIMIT and OFFSET, MariaDB's OFFSET since 10.6.
    QVERIFY2(words.contains(u"offset"_s), qPrintable(words.join(u' ')));
    createAndRead(schema, true);

    const QString said = runLive(f, schema, format);
    QVERIFY2(said.isEmpty(), qPrintable(said));
    QCOMPARE(rowsOf(schema, Mixed), Quantity);
    QCOMPARE(rowsOf(schema, Words), Quantity);
}

void tst_TargetNames::aDb2ScriptOfTheMixedCaseTableRunsInTheServersClient_data()
{
    addLiveServerRows();
}

void tst_TargetNames::aDb2ScriptOfTheMixedCaseTableRunsInTheServersClient()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(server, Schema);
    createAndRead(schema, false);
    QString script;
    QVERIFY(f.runToFile(u"DB2 Universal Database"_s, u"mixed.sql"_s, &script));
    QVERIFY2(script.contains(u"\"DisplayName\""_s), qPrintable(script));
    QString errors;
    // MariaDB reads DB2's double-quoted names in its DB2 mode.
    const QString mode = server == LiveServerKind::MariaDB ? u"DB2"_s : QString();
    QCOMPARE(schema.server().runScript(QDir(f.folder()).filePath(u"mixed.sql"_s), Schema, &errors, false, false, mode),
             0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(rowsOf(schema, Mixed), Quantity);
}

void tst_TargetNames::eachFormatsScriptQuotesTheWordsItsTargetReserves_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QStringList>("reserved");
    // Words of the SQL standard that PostgreSQL or MariaDB reserve and the old list lacked: DB2's
    // and NonStop SQL's documentation reserve them too.
    const QStringList standard{u"OFFSET"_s, u"WINDOW"_s,   u"ARRAY"_s, u"FETCH"_s,  u"RANGE"_s,
                               u"RANK"_s,   u"INTERVAL"_s, u"MATCH"_s, u"RETURN"_s, u"Lateral"_s};
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u"\""_s << u"\""_s
                         << standard + QStringList{u"LIMIT"_s, u"DATA"_s, u"TYPE"_s, u"LABEL"_s};
    QTest::newRow("NonStop SQL") << u"NonStop SQL"_s << u"\""_s << u"\""_s
                                 << standard + QStringList{u"NAMES"_s, u"LIMIT"_s, u"ZONE"_s};
    QTest::newRow("NonStop SQL (with define)")
        << u"NonStop SQL (with define)"_s << u"\""_s << u"\""_s << standard + QStringList{u"NAMES"_s, u"LIMIT"_s};
    // The others list the standard's words they reserve among their own.
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"["_s << u"]"_s
                                   << QStringList{u"FETCH"_s, u"RETURN"_s,          u"MERGE"_s, u"TOP"_s,
                                                  u"PIVOT"_s, u"IDENTITY_INSERT"_s, u"FILE"_s,  u"Tablesample"_s};
    QTest::newRow("Oracle") << u"Oracle"_s << u"\""_s << u"\""_s
                            << QStringList{u"NUMBER"_s, u"LEVEL"_s, u"ROWID"_s, u"SYSDATE"_s,
                                           u"UID"_s,    u"DATE"_s,  u"START"_s, u"Whenever"_s};
    QTest::newRow("Sybase") << u"Sybase"_s << u"["_s << u"]"_s
                            << QStringList{u"TRAN"_s, u"TEXTSIZE"_s, u"ROWCOUNT"_s, u"FETCH"_s, u"COUNT"_s, u"Level"_s};
}

void tst_TargetNames::eachFormatsScriptQuotesTheWordsItsTargetReserves()
{
    QFETCH(QString, format);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QStringList, reserved);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // A name in one case that no target reserves keeps its bare form; one in both cases is quoted.
    const QStringList bare{u"AMOUNT"_s, u"display_name"_s};
    const QStringList mixed{u"DisplayName"_s};
    const long table = f.addTable(u"WORDS"_s);
    for (const QString &name : reserved + bare + mixed) {
        f.addColumn(table, name, u"Integer"_s);
    }
    f.addTableRule(table, 1, 1, 1);
    QString script;
    QVERIFY(f.runToFile(format, u"words.sql"_s, &script));
    QStringList expected;
    for (const QString &name : reserved) {
        expected << open + name + close;
    }
    expected << bare;
    for (const QString &name : mixed) {
        expected << open + name + close;
    }
    QCOMPARE(writtenColumns(script), expected);
}

void tst_TargetNames::aReservedWordIsQuotedInTheCaseItsDialectFolds_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("names");    // the definition's columns
    QTest::addColumn<QStringList>("expected"); // as the script writes them
    const QStringList upper{u"ID"_s, u"DATE"_s, u"TIME"_s, u"VALUE"_s, u"YEAR"_s, u"COUNT"_s, u"POSITION"_s};
    const QStringList lower{u"id"_s, u"date"_s, u"time"_s, u"value"_s, u"year"_s, u"count"_s, u"position"_s};
    // Bare, each word names the column in upper case: quoted, so does it. A name in both cases
    // is quoted as it stands, as before.
    const QStringList folded{u"ID"_s,       u"\"DATE\""_s,  u"\"TIME\""_s,    u"\"VALUE\""_s,
                             u"\"YEAR\""_s, u"\"COUNT\""_s, u"\"POSITION\""_s};
    for (const QString &format : {u"DB2 Universal Database"_s, u"NonStop SQL"_s}) {
        QTest::addRow("%s, upper case", qPrintable(format)) << format << upper << folded;
        QTest::addRow("%s, lower case", qPrintable(format)) << format << lower << QStringList{u"id"_s} + folded.mid(1);
        QTest::addRow("%s, both cases", qPrintable(format))
            << format << QStringList{u"Year"_s, u"Value"_s} << QStringList{u"\"Year\""_s, u"\"Value\""_s};
    }
    // Oracle reserves DATE alone of them; the rest are plain names there.
    QTest::newRow("Oracle, upper case") << u"Oracle"_s << upper
                                        << QStringList{u"ID"_s,   u"\"DATE\""_s, u"TIME"_s,    u"VALUE"_s,
                                                       u"YEAR"_s, u"COUNT"_s,    u"POSITION"_s};
    QTest::newRow("Oracle, lower case") << u"Oracle"_s << lower
                                        << QStringList{u"id"_s,   u"\"DATE\""_s, u"time"_s,    u"value"_s,
                                                       u"year"_s, u"count"_s,    u"position"_s};
    QTest::newRow("Oracle, both cases") << u"Oracle"_s << QStringList{u"Date"_s, u"Year"_s}
                                        << QStringList{u"\"Date\""_s, u"\"Year\""_s};
    // SQL Server reserves none of them, Sybase COUNT; their names keep the case held.
    QTest::newRow("MS/SQL Server, lower case") << u"MS/SQL Server"_s << lower << lower;
    QTest::newRow("Sybase, upper case") << u"Sybase"_s << upper
                                        << QStringList{u"ID"_s,   u"DATE"_s,    u"TIME"_s,    u"VALUE"_s,
                                                       u"YEAR"_s, u"[COUNT]"_s, u"POSITION"_s};
    QTest::newRow("Sybase, lower case") << u"Sybase"_s << lower
                                        << QStringList{u"id"_s,   u"date"_s,    u"time"_s,    u"value"_s,
                                                       u"year"_s, u"[count]"_s, u"position"_s};
}

void tst_TargetNames::aReservedWordIsQuotedInTheCaseItsDialectFolds()
{
    QFETCH(QString, format);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    GenerationFixture f;
    QVERIFY(f.isValid());
    const long table = f.addTable(u"ORDERS"_s);
    for (const QString &name : names) {
        f.addColumn(table, name, u"Integer"_s);
    }
    f.addTableRule(table, 1, 1, 1);
    QString script;
    QVERIFY(f.runToFile(format, u"orders.sql"_s, &script));
    QCOMPARE(writtenColumns(script), expected);
}

void tst_TargetNames::aWordOnlyOneDbmsReservesIsQuotedInItsScriptsAlone_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u"dbpartitionnum"_s << u"\"DBPARTITIONNUM\""_s;
    QTest::newRow("NonStop SQL") << u"NonStop SQL"_s << u"preorder"_s << u"\"PREORDER\""_s;
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"rowguidcol"_s << u"[rowguidcol]"_s;
    QTest::newRow("Oracle") << u"Oracle"_s << u"mlslabel"_s << u"\"MLSLABEL\""_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"syb_identity"_s << u"[syb_identity]"_s;
}

void tst_TargetNames::aWordOnlyOneDbmsReservesIsQuotedInItsScriptsAlone()
{
    QFETCH(QString, format);
    QFETCH(QString, word);
    QFETCH(QString, quoted);
    // Each format's script of a column named after the word: quoted in its own DBMS's, a plain
    // name in every other.
    for (const QString &other : plainTableFormats()) {
        GenerationFixture f;
        QVERIFY(f.isValid());
        const long table = f.addTable(u"words"_s);
        f.addColumn(table, word, u"Integer"_s);
        f.addTableRule(table, 1, 1, 1);
        QString script;
        QVERIFY(f.runToFile(other, u"words.sql"_s, &script));
        QCOMPARE(writtenColumns(script), QStringList{other == format ? quoted : word});
    }
}

void tst_TargetNames::everyRowReachesTablesNamedInOneCaseOrBeyondAscii_data()
{
    QTest::addColumn<QString>("format");
    for (const QString &format : plainTableFormats()) {
        QTest::newRow(qPrintable(format)) << format;
    }
}

void tst_TargetNames::everyRowReachesTablesNamedInOneCaseOrBeyondAscii()
{
    QFETCH(QString, format);
    KESTROVA_REQUIRE_PG();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(LiveServerKind::PostgreSQL, u"orm78"_s);
    // An object-relational mapper's many-to-many join table names its columns "A" and "B"; a
    // name made quoted in upper case, and one whose first letter PostgreSQL never folds.
    schema.execute({u"create table %1.\"Alpha\" (\"id\" integer primary key)"_s,
                    u"create table %1.\"Beta\" (\"id\" integer primary key)"_s,
                    u"create table %1.\"_AlphaToBeta\" (\"A\" integer not null references %1.\"Alpha\" (\"id\") "
                    "on delete cascade, \"B\" integer not null references %1.\"Beta\" (\"id\") on delete cascade, "
                    "primary key (\"A\", \"B\"))"_s,
                    u"create table %1.\"CUSTOMER\" (\"ID\" integer primary key, \"NAME\" varchar(40))"_s,
                    u"create table %1.\"ÉCOLE\" (\"ID\" integer primary key)"_s});
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = schema.name();
    readThrough(u"A"_s, schema.db(), options);
    const QStringList tables{u"Alpha"_s, u"Beta"_s, u"_AlphaToBeta"_s, u"CUSTOMER"_s, u"ÉCOLE"_s};
    keepOnlyTables(tables);
    {
        // The join table's two columns are its key, each naming its parent's.
        modKestrova::OpenRepository();
        db::Recordset keys = modKestrova::gRepository->openRecordset(
            u"select c.[Name], c.[Flag Identifier], p.[Name] from ([Column] c inner join [Table] t on t.[Id] = "
            "c.[FK TAB Id]) left join [Table] p on p.[Id] = c.[FK COL TAB Id] where t.[Name] = '_AlphaToBeta' "
            "order by c.[Name]"_s);
        QStringList read;
        for (; !keys.eof(); keys.moveNext()) {
            read << keys.value(0).toString() + (keys.value(1).toBool() ? u" key of "_s : u" of "_s) +
                        keys.value(2).toString();
        }
        QCOMPARE(read, (QStringList{u"A key of Alpha"_s, u"B key of Beta"_s}));
    }
    createRunScenario();
    setRunQuantity(Quantity);
    const QString said = runLive(f, schema, format);
    QVERIFY2(said.isEmpty(), qPrintable(said));
    for (const QString &table : tables) {
        QCOMPARE(rowsOf(schema, table), Quantity);
    }
}

void tst_TargetNames::anUpperCaseDefinitionReachesTablesMadeWithBareNames_data()
{
    everyRowReachesTablesNamedInOneCaseOrBeyondAscii_data();
}

void tst_TargetNames::anUpperCaseDefinitionReachesTablesMadeWithBareNames()
{
    QFETCH(QString, format);
    KESTROVA_REQUIRE_PG();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(LiveServerKind::PostgreSQL, u"upper78"_s);
    schema.execute({u"create table %1.orders (id integer primary key, date date, time time, value integer, "
                    "year integer, count integer, position integer)"_s});
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = schema.name();
    readThrough(u"A"_s, schema.db(), options);
    keepOnlyTables({u"orders"_s});
    // Every name in upper case, as a model import leaves them and as DB2 and Oracle keep them.
    modKestrova::OpenRepository();
    modKestrova::gRepository->execute(u"update [Table] set [Name] = upper([Name]), [Owner] = upper([Owner])"_s);
    modKestrova::gRepository->execute(u"update [Column] set [Name] = upper([Name])"_s);
    createRunScenario();
    setRunQuantity(Quantity);
    const QString said = runLive(f, schema, format);
    QVERIFY2(said.isEmpty(), qPrintable(said));
    QCOMPARE(rowsOf(schema, u"orders"_s), Quantity);
}

void tst_TargetNames::aDeleteRunReachesEachTableAsTheCatalogueSpellsIt()
{
    KESTROVA_REQUIRE_PG();
    GenerationFixture f;
    QVERIFY(f.isValid());
    LiveSchema schema(LiveServerKind::PostgreSQL, u"delete78"_s);
    schema.execute({u"create table %1.\"CUSTOMER\" (\"ID\" integer)"_s,
                    u"insert into %1.\"CUSTOMER\" values (1), (2)"_s, u"create table %1.orders (year integer)"_s,
                    u"insert into %1.orders values (2001)"_s, u"create table %1.\"ÉCOLE\" (\"ID\" integer)"_s,
                    u"insert into %1.\"ÉCOLE\" values (1)"_s});
    // The definition's names in upper case, its owner too; the server's as they were made.
    const QStringList tables{u"CUSTOMER"_s, u"ORDERS"_s, u"ÉCOLE"_s};
    modKestrova::gTSOType = u"D"_s;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const long table = f.addTable(tables.at(i), u"DELETE78"_s);
        f.execute(u"insert into [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                  "[Where Clause], [Status]) values (?, ?, 1, ?, 1, '', '')"_s,
                  {qlonglong(i + 1), qlonglong(i + 1), qlonglong(table)});
    }
    modKestrova::gADOConnection = schema.connect();
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool finished = modDeleteData::fGenerateDeleteSQL({}, window);
    modKestrova::gADOConnection.reset();
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    QVERIFY(finished);
    QCOMPARE(rowsOf(schema, u"CUSTOMER"_s), 0);
    QCOMPARE(rowsOf(schema, u"orders"_s), 0);
    QCOMPARE(rowsOf(schema, u"ÉCOLE"_s), 0);
}

void tst_TargetNames::eachOwnerChoiceReachesItsOwnTableOfAName_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("ownerCode");   // the options' owner handling
    QTest::addColumn<QString>("optionOwner"); // the options' owner
    QTest::addColumn<QString>("searchPath");  // PostgreSQL's for the run's connection; none: the server's
    QTest::addColumn<bool>("intoOwn");        // the rows go to the connection's own schema, not the table's owner's
    forEachLiveServer([](const auto &row) {
        // Without an owner the statement reaches the connection's own table of the name, whatever
        // another schema holds.
        row("no owner") << u"N"_s << QString() << QString() << true;
        row("the table's owner") << u"Y"_s << QString() << QString() << false;
        row("the options' owner") << u"O"_s << u"other84"_s << QString() << false;
        row("the options' owner, none given") << u"O"_s << QString() << QString() << true;
    });
    const auto postgres = [](const char *name) -> QTestData & {
        return QTest::addRow("PostgreSQL: %s", name) << LiveServerKind::PostgreSQL;
    };
    // The options' owner as a user types it: PostgreSQL reads it, bare, in lower case.
    postgres("the options' owner in upper case") << u"O"_s << u"OTHER84"_s << QString() << false;
    // A bare name reaches the first schema of the search path that holds a table of the name.
    postgres("no owner, the other schema first") << u"N"_s << QString() << u"other84, public"_s << false;
    postgres("no owner, a schema without the table first")
        << u"N"_s << QString() << u"empty84, public, other84"_s << true;
}

void tst_TargetNames::eachOwnerChoiceReachesItsOwnTableOfAName()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, ownerCode);
    QFETCH(QString, optionOwner);
    QFETCH(QString, searchPath);
    QFETCH(bool, intoOwn);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f;
    QVERIFY(f.isValid());
    // PostgreSQL's connection reaches a bare name in the schema public, MariaDB's in its database.
    const bool postgres = server == LiveServerKind::PostgreSQL;
    LiveSchema other(server, u"other84"_s);
    std::optional<LiveSchema> ownDatabase;
    if (!postgres) {
        ownDatabase.emplace(server, u"own84"_s);
    }
    const QString own = postgres ? u"public.zzh84"_s : ownDatabase->table(u"zzh84"_s);
    // As a user met it: the definition's name in upper case, a table made quoted in that case in
    // another schema, and one made bare in the connection's own. MariaDB keeps a name's case.
    const QString name = postgres ? u"ZZH84"_s : u"zzh84"_s;
    const QString columns = u" (id integer, note varchar(20))"_s;
    other.db().execute(u"drop table if exists "_s + own);
    other.db().execute(u"create table "_s + own + columns);
    other.execute({u"create table %1."_s + other.server().quote(name) + columns});
    std::optional<LiveSchema> empty;
    if (postgres) {
        empty.emplace(server, u"empty84"_s);
    }
    const long table = f.addTable(name, other.name());
    f.addColumn(table, u"id"_s, u"Integer"_s);
    f.addColumn(table, u"note"_s, u"Character"_s, 20);
    f.addTableRule(table, 1, Quantity, Quantity);
    modKestrova::gCodeDatabaseOwner = ownerCode;
    modKestrova::gDatabaseOwner = optionOwner;

    modKestrova::gDataAccess = u"A"_s;
    if (!searchPath.isEmpty()) {
        qputenv("PGOPTIONS", "-c search_path=" + QString(searchPath).remove(u' ').toUtf8());
    }
    modKestrova::gADOConnection = (ownDatabase ? *ownDatabase : other).connect();
    qunsetenv("PGOPTIONS");
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ran = modGenerateData::TestDataGenerateAll(window);
    modKestrova::gADOConnection.reset();
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    const auto rowsIn = [&other](const QString &table) {
        return other.db().scalar(u"select count(*) from "_s + table).toLongLong();
    };
    const qlonglong inOwn = rowsIn(own);
    const qlonglong inOther = rowsIn(other.table(other.server().quote(name)));
    other.db().execute(u"drop table "_s + own);
    QVERIFY2(ran && said.isEmpty(), qPrintable(said.join(u'\n')));
    QCOMPARE(inOwn, intoOwn ? Quantity : 0);
    QCOMPARE(inOther, intoOwn ? 0 : Quantity);
}

void tst_TargetNames::aTableOfAnotherSchemaTakesEveryRowInEveryFormat_data()
{
    QTest::addColumn<LiveServerKind>("server");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("named"); // the statements name the owner; else the connection reaches s itself
    forEachLiveServer([](const auto &row) {
        for (const QString &format : sqlFormats()) {
            row(qPrintable(format)) << format << true;
        }
        row("Jet, no owner") << u"Jet"_s << false;
        row("DB2 Universal Database, no owner") << u"DB2 Universal Database"_s << false;
    });
}

void tst_TargetNames::aTableOfAnotherSchemaTakesEveryRowInEveryFormat()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, format);
    QFETCH(bool, named);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    // The schema s (MariaDB: the database s), read with owner s. Named, the run's connection
    // reaches a bare name in public (MariaDB: its own database), which holds no table t; else it
    // reaches s itself.
    const auto schema = readLiveSchema(
        server, u"s"_s, {u"create table %1.t (id integer primary key, note varchar(20) not null)"_s}, {u"t"_s});
    modKestrova::OpenRepository();
    QCOMPARE(modKestrova::gRepository->scalar(u"select [Owner] from [Table] where [Name] = 't'"_s).toString(), u"s"_s);
    createRunScenario();
    setRunQuantity(Quantity);
    modKestrova::gCodeDatabaseOwner = named ? u"Y"_s : u"N"_s;

    if (!named && server == LiveServerKind::PostgreSQL) {
        qputenv("PGOPTIONS", "-c search_path=s");
    }
    auto connection = named ? schema->server().open() : schema->connect();
    qunsetenv("PGOPTIONS");
    HeadlessRunWindow window;
    const bool ran = runIntoServer(std::move(connection), window, format);
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    QVERIFY2(ran && said.isEmpty(), qPrintable(said.join(u'\n')));
    QCOMPARE(rowsOf(*schema, u"t"_s), Quantity);
}

QTEST_GUILESS_MAIN(tst_TargetNames)
#include "tst_targetnames.moc"
