#include "Controls.h"
#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"
#include "OpenerScope.h"
#include "ValueSourceFixture.h"

#include "definitions/ConnectionStrings.h"
#include "definitions/DatabaseConnections.h"
#include "definitions/SchemaReaders.h"
#include "generation/frmGenerateData.h"
#include "generation/modDeleteData.h"
#include "generation/modSQLWriters.h"
#include "platform/Process.h"
#include "scenarios/modTestScenarioMaintenance.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

const QString Schema = u"gen9live"_s;

//! Runs a script through psql on the test server: its exit code, stderr in errors. The script
//! commits at its COMMIT lines, so psql does not commit every statement by itself, unless
//! each statement is to be its own unit. Unless told to go on, as psql does by default, the
//! first error stops it.
int runPsql(const QString &script, QString *errors, bool eachStatementCommits = false, bool goOnAfterErrors = false)
{
    return liveServer(LiveServerKind::PostgreSQL).runScript(script, {}, errors, eachStatementCommits, goOnAfterErrors);
}

//! The script's statements, each ended by a line ";", so that psql runs the text the format wrote.
//! A literal's spelled-out characters are joined in PostgreSQL's own spelling (chr, ||); the
//! quoted runs between them stay as the format wrote them.
QString psqlStatements(QString script, const QString &statementEnd)
{
    static const QRegularExpression joinBefore(uR"('\s*\+\s*(?=(?:CHAR|char|CHR)\(\d+\)))"_s);
    static const QRegularExpression joinAfter(uR"(((?:CHAR|char|CHR)\(\d+\))\s*\+\s*)"_s);
    static const QRegularExpression code(uR"(\b(?:CHAR|char|CHR)\((\d+)\))"_s);
    script.replace(joinBefore, u"' || "_s);
    script.replace(joinAfter, u"\\1 || "_s);
    script.replace(code, u"chr(\\1)"_s);
    // A column list's name in brackets, PostgreSQL's way.
    static const QRegularExpression bracketedName(uR"(^\[(\w+)\](,?)$)"_s, QRegularExpression::MultilineOption);
    script.replace(bracketedName, u"\"\\1\"\\2"_s);
    return script.replace(u"\n)\n"_s + statementEnd + u"\n"_s, u"\n)\n;\n"_s);
}

//! A literal of a script in PostgreSQL's spelling: outside its quoted runs, "+" becomes "||" and
//! a character function chr; the runs and the way the pieces are grouped stay as written.
QString inPostgresSpelling(const QString &literal)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal[i];
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u'+') {
            result += u"||"_s;
            continue;
        } else if (!quoted && literal.mid(i, 5).compare(u"CHAR("_s, Qt::CaseInsensitive) == 0) {
            result += u"chr("_s;
            i += 4;
            continue;
        }
        result += c;
    }
    return result;
}

//! Runs the statements through the sqlite3 tool on a new database file: its exit code, stderr in errors.
int runSqlite3(const QString &database, const QString &statements, QString *errors)
{
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, {u"-bail"_s, database});
    if (!sqlite.waitForStarted()) {
        *errors = u"sqlite3 did not start"_s;
        return -1;
    }
    sqlite.write(statements.toUtf8());
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(120000)) {
        return -1;
    }
    *errors = QString::fromUtf8(sqlite.readAllStandardError());
    return sqlite.exitStatus() == QProcess::NormalExit ? sqlite.exitCode() : -1;
}

//! Gives the rule `columnRuleOf` found a value list of category 1 holding the values.
void giveAList(const db::Recordset &rule, const QStringList &values, const QVariantMap &more = {})
{
    ValueSourceFixture::addCategory(1, values);
    QVariantMap fields{
        {u"FK CAT Id"_s, 1}, {u"FK TCR Id"_s, rule.value(0)}, {u"FK TSO Id"_s, qlonglong(modKestrova::gTSOId)}};
    fields.insert(more);
    ValueSourceFixture::addValueSource(rule.value(1).toLongLong(), rule.value(2).toLongLong(),
                                       rule.value(3).toLongLong(), u"V"_s, fields);
}

} // namespace

class tst_GenerateLive : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void hostileValuesRoundTripIntoPostgreSQL();
    void sourceBooleansAndDecimalCommasIntoPostgreSQL();
    void formsPostgreSQLAccepts();
    void boundRowsStoreWhatTheStatementsStore_data();
    void boundRowsStoreWhatTheStatementsStore();
    void showSqlShowsTheStatementOfTheFailingBoundRow();
    void aRefusalInOtherLettersKeepsItsStateTableAndRow_data();
    void aRefusalInOtherLettersKeepsItsStateTableAndRow();
    void aScenarioOfADefinitionReadFromTheServer_data();
    void aScenarioOfADefinitionReadFromTheServer();
    void aDb2ScriptRunByPsqlNeverRunsAValueAsSql();
    void everyColumnTypeOfAReadDefinition_data();
    void everyColumnTypeOfAReadDefinition();
    void everyColumnTypeOfAnEmbeddedDefinition_data();
    void everyColumnTypeOfAnEmbeddedDefinition();
    void everyValueFitsItsDeclaredType_data();
    void everyValueFitsItsDeclaredType();
    void aColumnThatCannotBeFilledIsNamedBeforeTheRun_data();
    void aColumnThatCannotBeFilledIsNamedBeforeTheRun();
    void aTableOfEveryTypeIsFilledOrItsColumnsNamed_data();
    void aTableOfEveryTypeIsFilledOrItsColumnsNamed();
    void aValueGivenToAColumnOfTheServersOwnTypeIsSentAsWritten_data();
    void aValueGivenToAColumnOfTheServersOwnTypeIsSentAsWritten();
    void aTextOfAThousandLineBreaksIsStoredWhole_data();
    void aTextOfAThousandLineBreaksIsStoredWhole();
    void aLostConnectionIsShownDisconnectedAndSaysToReconnect_data();
    void aLostConnectionIsShownDisconnectedAndSaysToReconnect();
};

void tst_GenerateLive::cleanup()
{
    if (frmMain::isLoaded()) {
        frmMain::unload();
    }
    modKestrova::gADOConnection.reset();
}

void tst_GenerateLive::hostileValuesRoundTripIntoPostgreSQL()
{
    KESTROVA_REQUIRE_PG();
    GenerationFixture f;
    QVERIFY(f.isValid());
    const QStringList values{
        u"O'Brien's 'quoted'"_s,
        u"say \"hi\" \"\""_s,
        u"[bracket] ]] [["_s,
        u"semi; colon; --not a comment"_s,
        u"back\\slash \\' \\\\ \\n"_s,
        u"Ünïcödé Grüße ÆØÅ ñ 日本語"_s,
        QString(5000, u'x').replace(1000, 3, u"'\"]"_s),
    };
    auto server = openServer();
    server->execute(u"drop schema if exists gen9live_hostile cascade"_s);
    server->execute(u"create schema gen9live_hostile"_s);
    server->execute(u"create table gen9live_hostile.\"Order Lines\" (\"Order\" text, \"Unit Price\" text, c2 text, "
                    "c3 text, c4 text, c5 text, c6 text)"_s);
    const long table = f.addTable(u"Order Lines"_s, u"gen9live_hostile"_s);
    QList<long> columns;
    for (int i = 0; i < values.size(); ++i) {
        const QString name = i == 0 ? u"Order"_s : i == 1 ? u"Unit Price"_s : u"c"_s + QString::number(i);
        columns << f.addColumn(table, name, u"Character"_s, 6000);
    }
    const long rule = f.addTableRule(table, 1, 0, 1);
    for (int i = 0; i < values.size(); ++i) {
        f.setColumnRule(rule, columns[i], u"Constant Value"_s, values[i]);
    }

    modKestrova::gADOConnection = openServer();
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    QVERIFY(modGenerateData::TestDataGenerateAll(window));
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));

    const db::Recordset rs = server->openRecordset(u"select * from gen9live_hostile.\"Order Lines\""_s);
    QCOMPARE(rs.recordCount(), 1);
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(rs.value(i).toString(), values[i]);
    }
    server->execute(u"drop schema gen9live_hostile cascade"_s);
}

void tst_GenerateLive::sourceBooleansAndDecimalCommasIntoPostgreSQL()
{
    KESTROVA_REQUIRE_PG();
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    auto server = openServer();
    server->execute(u"drop schema if exists gen18live cascade"_s);
    server->execute(u"create schema gen18live"_s);
    server->execute(u"create table gen18live.items (flag boolean, amount double precision)"_s);
    const long table = f.addTable(u"items"_s, u"gen18live"_s);
    const long flag = f.addColumn(table, u"flag"_s, u"Boolean"_s);
    const long amount = f.addColumn(table, u"amount"_s, u"Double"_s, 0, 15, 2);
    const long rule = f.addTableRule(table, 1, 1, 1);
    ValueSourceFixture::addCategory(1, {u"1,5"_s, u"true"_s});
    ValueSourceFixture::addValueSource(rule, table, amount, u"V"_s, {{u"FK CAT Id"_s, 1}});
    ValueSourceFixture::addValueSource(rule, table, flag, u"V"_s, {{u"FK CAT Id"_s, 1}, {u"Start from Row"_s, 2}});

    const QString point = modKestrova::gDecimalPoint;
    modKestrova::gDecimalPoint = u","_s;
    modKestrova::gADOConnection = openServer();
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool good = modGenerateData::TestDataGenerateAll(window);

    // A Boolean that would change the statement stops the run before its row is sent.
    modKestrova::OpenValuesDatabase();
    modKestrova::gValuesDB->execute(u"update [Value] set [Value] = ? where [FK CAT Id] = 1 and [Sort Order] = 2"_s,
                                    {u"0, 99) --"_s});
    const bool bad = modGenerateData::TestDataGenerateAll(window);
    modKestrova::gDecimalPoint = point;

    QVERIFY(good);
    QVERIFY(!bad);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().text,
             u"Data type Boolean must be True or False.\r\rTable: items\rColumn: flag\rRow: 1\r\rValue: 0, 99) --"_s);
    const db::Recordset rs = server->openRecordset(u"select flag, amount from gen18live.items"_s);
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.value(0).toBool(), true);
    QCOMPARE(rs.value(1).toDouble(), 1.5);
    server->execute(u"drop schema gen18live cascade"_s);
}

void tst_GenerateLive::formsPostgreSQLAccepts()
{
    KESTROVA_REQUIRE_PG();
    GenerationFixture f;
    QVERIFY(f.isValid());
    auto server = openServer();
    server->execute(u"drop schema if exists gen9live_forms cascade"_s);
    server->execute(u"create schema gen9live_forms"_s);
    const QStringList types{u"Character"_s, u"Double"_s, u"Boolean"_s, u"Date"_s, u"Time"_s, u"TimeStamp"_s};
    const QStringList pgTypes{u"varchar(20)"_s, u"numeric(12,2)"_s, u"boolean"_s, u"date"_s, u"time"_s, u"timestamp"_s};
    QList<long> rules;
    for (int t = 0; t < types.size(); ++t) {
        const QString name = u"t"_s + QString::number(t);
        server->execute(u"create table gen9live_forms."_s + name + u" (v "_s + pgTypes[t] + u")"_s);
        const long table = f.addTable(name, u"gen9live_forms"_s);
        f.addColumn(table, u"v"_s, types[t], 20, types[t] == u"Double"_s ? 12 : 0, types[t] == u"Double"_s ? 2 : 0);
        rules << f.addTableRule(table, 1, 0, 1);
    }

    // What PostgreSQL takes of each format's values, sent as database output: every kind, since
    // the run binds dates, times, timestamps and Booleans as such whatever the format writes.
    const QMap<QString, QString> accepted{
        {u"DB2 Universal Database"_s, u"CDBDTS"_s}, {u"NonStop SQL"_s, u"CDBDTS"_s}, {u"Oracle"_s, u"CDBDTS"_s},
        {u"MS/SQL Server"_s, u"CDBDTS"_s},          {u"Sybase"_s, u"CDBDTS"_s},
    };
    modKestrova::gADOConnection = openServer();
    modKestrova::gDataAccess = u"A"_s;
    for (auto format = accepted.cbegin(); format != accepted.cend(); ++format) {
        QString taken;
        for (int t = 0; t < types.size(); ++t) {
            for (int other = 0; other < types.size(); ++other) {
                f.setTableRule(rules[other], u"Flag Use Generated Data"_s, other == t);
            }
            modKestrova::gTargetDBMS = format.key();
            HeadlessRunWindow window;
            window.textFile = false;
            const bool ok = modGenerateData::TestDataGenerateAll(window);
            taken += ok ? u"CDBDTS"_s.at(t) : u'.';
        }
        QCOMPARE(taken, format.value());
    }
    server->execute(u"drop schema gen9live_forms cascade"_s);
}

void tst_GenerateLive::boundRowsStoreWhatTheStatementsStore_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("statementEnd");
    // The value kinds whose literals the server refuses in that format, or reads without their
    // seconds or time of day, are left out: tst_generatelive_types compares those with the values made.
    QTest::addColumn<QString>("refused");
    QTest::newRow("Sybase") << u"Sybase"_s << u"Go"_s << u"TS"_s;
    QTest::newRow("DB2") << u"DB2 Universal Database"_s << u";"_s << u"TS"_s;
    QTest::newRow("Oracle") << u"Oracle"_s << u"/"_s << u"TS"_s;
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u" "_s << u"BTS"_s;
    QTest::newRow("NonStop SQL") << u"NonStop SQL"_s << u";"_s << u"DTS"_s;
}

void tst_GenerateLive::boundRowsStoreWhatTheStatementsStore()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, format);
    QFETCH(QString, statementEnd);
    QFETCH(QString, refused);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    struct Column {
        const char16_t *name;
        const char16_t *type;
        const char16_t *serverType;
        char16_t kind;
        const char16_t *constant; //!< null: generated
    };
    const Column all[] = {
        {u"id", u"Long Integer", u"integer", u'I', nullptr},
        {u"tiny", u"Tiny Integer", u"smallint", u'I', nullptr},
        {u"whole", u"Integer", u"integer", u'I', nullptr},
        {u"big", u"Big Integer", u"bigint", u'I', nullptr},
        {u"single", u"Single", u"real", u'I', u"3.14159"},
        {u"dbl", u"Double", u"double precision", u'I', u"12345.678901234567"},
        {u"cur", u"Currency", u"numeric(15,2)", u'I', u"1.005"},
        {u"half", u"Double", u"smallint", u'I', u"2.5"},
        {u"minus", u"Double", u"integer", u'I', u"-0.5"},
        {u"variant", u"Variant", u"varchar(30)", u'I', u"7.50"},
        {u"yes", u"Boolean", u"boolean", u'B', u"True"},
        {u"no", u"Boolean", u"boolean", u'B', u"False"},
        {u"born", u"Date", u"date", u'D', nullptr},
        {u"at", u"Time", u"time", u'T', nullptr},
        {u"stamp", u"TimeStamp", u"timestamp", u'S', nullptr},
        {u"blob", u"Blob", u"text", u'C', nullptr},
        {u"name", u"Character", u"varchar(200)", u'C', nullptr},
        {u"nothing", u"Character", u"text", u'C', nullptr},
        {u"nodate", u"Date", u"date", u'D', nullptr},
    };
    const QStringList hostile{
        u"O'Brien's 'quoted' \"double\""_s,
        u"two\nlines\r\nand a tab\t"_s,
        u"Ünïcödé Grüße ÆØÅ ñ 日本語 😀"_s,
        u"back\\slash \\' ; -- not a comment"_s,
    };
    auto server = openServer();
    server->execute(u"drop schema if exists gen39live cascade"_s);
    server->execute(u"create schema gen39live"_s);
    QStringList names;
    QStringList ddl;
    // The script's table, as the format's DBMS makes it from bare names: a reserved word is
    // quoted in the case that DBMS folds a bare name to, and the script names it so.
    modKestrova::gTargetDBMS = format;
    QStringList writtenNames;
    QStringList writtenDdl;
    const long table = f.addTable(u"bound"_s, u"gen39live"_s);
    QMap<QString, long> columnIds;
    for (const Column &c : all) {
        if (refused.contains(QChar(c.kind))) {
            continue;
        }
        const QString name = QString::fromUtf16(c.name);
        names << name;
        ddl << name + u' ' + QString::fromUtf16(c.serverType);
        const QString written = modSQLWriters::fOutputName(name);
        // Brackets read as psql reads the script's (psqlStatements).
        writtenNames << (written.startsWith(u'[') ? u'"' + written.mid(1, written.size() - 2) + u'"' : written);
        writtenDdl << writtenNames.last() + u' ' + QString::fromUtf16(c.serverType);
        // The server's own scale rounds the decimals; the definition allows more.
        columnIds[name] = f.addColumn(table, name, QString::fromUtf16(c.type), 200, 15, 4);
    }
    const QString columns = u" ("_s + ddl.join(u", "_s) + u")"_s;
    server->execute(u"create table gen39live.bound"_s + columns);
    server->execute(u"create table gen39live.bound_text ("_s + writtenDdl.join(u", "_s) + u")"_s);
    const long rule = f.addTableRule(table, 1, 0, 6);
    for (const Column &c : all) {
        const QString name = QString::fromUtf16(c.name);
        if (!columnIds.contains(name)) {
            continue;
        }
        if (c.constant != nullptr) {
            f.setColumnRule(rule, columnIds[name], u"Constant Value"_s, QString::fromUtf16(c.constant));
        }
        if (name == u"nothing" || name == u"nodate") {
            f.setColumnRule(rule, columnIds[name], u"Code Generate Data Type"_s, u"N"_s);
        }
    }
    ValueSourceFixture::addCategory(1, hostile);
    ValueSourceFixture::addValueSource(rule, table, columnIds[u"name"_s], u"V"_s,
                                       {{u"FK CAT Id"_s, 1}, {u"If End of File"_s, u"L"_s}});

    // The statements as the format writes them, run by psql one by one.
    QString script;
    QVERIFY(f.runToFile(format, u"bound.sql"_s, &script));
    script.replace(u"gen39live.bound\n"_s, u"gen39live.bound_text\n"_s);
    QFile file(QDir(f.folder()).filePath(u"bound_text.sql"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(psqlStatements(script, statementEnd).toUtf8());
    file.close();
    QString errors;
    QCOMPARE(runPsql(file.fileName(), &errors, true), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));

    // The same scenario sent to the server.
    modKestrova::gADOConnection = openServer();
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = format;
    HeadlessRunWindow window;
    window.textFile = false;
    QVERIFY(modGenerateData::TestDataGenerateAll(window));
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));

    const QList<QStringList> sent = rowsAsText(*server, u"gen39live.bound"_s, names);
    const QList<QStringList> written = rowsAsText(*server, u"gen39live.bound_text"_s, writtenNames);
    QCOMPARE(sent.size(), 6);
    QCOMPARE(written.size(), 6);
    for (qsizetype row = 0; row < sent.size(); ++row) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            QVERIFY2(sent[row][i] == written[row][i],
                     qPrintable(u"row %1 column %2: sent %3, written %4"_s.arg(row + 1).arg(names[i], sent[row][i],
                                                                                            written[row][i])));
        }
    }
    // The values themselves, where the format writes them as they are.
    const qsizetype name = names.indexOf(u"name"_s);
    for (qsizetype row = 0; row < sent.size(); ++row) {
        QCOMPARE(sent[row][name], hostile[row % hostile.size()]);
    }
    server->execute(u"drop schema gen39live cascade"_s);
}

void tst_GenerateLive::showSqlShowsTheStatementOfTheFailingBoundRow()
{
    KESTROVA_REQUIRE_PG();
    GenerationFixture f;
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    auto server = openServer();
    server->execute(u"drop schema if exists gen39fail cascade"_s);
    server->execute(u"create schema gen39fail"_s);
    // The fourth row breaks the key: its statement is the one shown.
    server->execute(u"create table gen39fail.items (id integer primary key, name varchar(20), born date)"_s);
    server->execute(u"insert into gen39fail.items (id) values (4)"_s);
    const long table = f.addTable(u"items"_s, u"gen39fail"_s);
    f.addColumn(table, u"id"_s, u"Integer"_s);
    f.addColumn(table, u"name"_s, u"Character"_s, 20);
    f.addColumn(table, u"born"_s, u"Date"_s);
    f.addTableRule(table, 1, 6, 6);

    QString script;
    QVERIFY(f.runToFile(u"Sybase"_s, u"items.sql"_s, &script));
    const QStringList statements = script.split(u"\nGo\n"_s);
    QVERIFY(statements.size() > 4);
    QString fourth = statements[3].trimmed();
    fourth.replace(u"\nvalues ("_s, u" values ("_s);

    modKestrova::gADOConnection = openServer();
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = u"Sybase"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    QString shown;
    window.onRunError = [&](const modGenerateData::RunState &run) { shown = modGenerateData::CurrentInsertSQL(run); };
    QVERIFY(!modGenerateData::TestDataGenerateAll(window));
    QCOMPARE(window.runErrors.size(), 1);
    QVERIFY2(window.runErrors.first().contains(u"duplicate key"_s), qPrintable(window.runErrors.first()));
    QCOMPARE(shown, fourth);
    // Each row is its own unit: the three rows before it stay.
    QCOMPARE(server->scalar(u"select count(*) from gen39fail.items where name is not null"_s).toLongLong(), 3LL);
    server->execute(u"drop schema gen39fail cascade"_s);
}

void tst_GenerateLive::aRefusalInOtherLettersKeepsItsStateTableAndRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("server"); // what the server holds besides the schema
    QTest::addColumn<QString>("refusal");    // the server's words
    QTest::addColumn<QString>("state");

    QTest::newRow("a table named with an accent, not on the server")
        << u"ÉCOLE"_s << QStringList{} << u"\" does not exist"_s << u"42P01"_s;
    QTest::newRow("a server that speaks another language")
        << u"eleve"_s
        << QStringList{u"create table gen79live.eleve (id integer primary key)"_s,
                       u"create function gen79live.refuse() returns trigger language plpgsql as $$ begin raise "
                       "exception 'la ligne de l''élève « % » est refusée', new.id using errcode = '23514'; end $$"_s,
                       u"create trigger refuse before insert on gen79live.eleve for each row execute function "
                       "gen79live.refuse()"_s}
        << u"ERROR: la ligne de l'élève « 1 » est refusée"_s << u"23514"_s;
}

void tst_GenerateLive::aRefusalInOtherLettersKeepsItsStateTableAndRow()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, table);
    QFETCH(QStringList, server);
    QFETCH(QString, refusal);
    QFETCH(QString, state);
    GenerationFixture f;
    QVERIFY(f.isValid());
    auto db = openServer();
    db->execute(u"drop schema if exists gen79live cascade"_s);
    db->execute(u"create schema gen79live"_s);
    for (const QString &sql : std::as_const(server)) {
        db->execute(sql);
    }
    const long id = f.addTable(table, u"gen79live"_s);
    f.addColumn(id, u"id"_s, u"Integer"_s);
    f.addTableRule(id, 1, 3, 3);

    modKestrova::gADOConnection = std::move(db);
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetDBMS = u"Sybase"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    QVERIFY(!modGenerateData::TestDataGenerateAll(window));
    QCOMPARE(window.runErrors.size(), 1);
    const QString said = window.runErrors.first();
    // The server's line, its SQLSTATE, and the table and row the run names after it; and nothing
    // in the text at which a window would stop showing it.
    QVERIFY2(!said.contains(QChar(u'\0')), qPrintable(said.left(said.indexOf(QChar(u'\0')))));
    QVERIFY2(said.contains(refusal), qPrintable(said));
    QVERIFY2(said.contains(u" ("_s + state + u")\r\rTable: "_s + table + u"\rRow: 1"_s), qPrintable(said));
    openServer()->execute(u"drop schema gen79live cascade"_s);
}

void tst_GenerateLive::aScenarioOfADefinitionReadFromTheServer_data()
{
    addLiveServerRows();
}

void tst_GenerateLive::aScenarioOfADefinitionReadFromTheServer()
{
    QFETCH(LiveServerKind, server);
    KESTROVA_REQUIRE_SERVER(server);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema schema(server, Schema);
    schema.db().execute(u"create table gen9live.customers (id integer primary key, name varchar(40) not null, code "
                        "char(6), amount numeric(10,2), born date, small_n smallint, big_n bigint, ratio real, score "
                        "double precision)"_s);
    schema.db().execute(u"create table gen9live.orders (order_no integer primary key, customer_id integer, note "
                        "varchar(200), placed date)"_s);

    // The definition: read from the server, then its default scenario and a new insert scenario.
    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = Schema;
    modKestrova::OpenRepository();
    modDatabaseMaintenance::readSchemaADO(schema.db(), *modKestrova::gRepository, 1, options);
    QString system = u"System"_s;
    modTestScenarioMaintenance::CreateTestScenario(system, false);
    QCOMPARE(modKestrova::gTSOId, 0L);
    modKestrova::gTSOType = u"I"_s;
    modTestScenarioMaintenance::CreateDefaultScenarioRules();
    QString run = u"Run"_s;
    modTestScenarioMaintenance::CreateTestScenario(run, false);
    QCOMPARE(modKestrova::gTSOId, 1L);
    QCOMPARE(modKestrova::gTSOType, u"I"_s);
    modTestScenarioMaintenance::CreateDefaultScenarioRules();
    const long quantity = long(
        modKestrova::gRepository->scalar(u"select min([Quantity]) from [TSO Insert Table Rule] where [FK TSO Id] = 1"_s)
            .toLongLong());
    QVERIFY(quantity > 0);

    // Its target connection is the test server, connected when the run starts.
    f.execute(u"update [Database Connection] set [Connection String] = ?, [VB Data Access Objects] = 'A', "
              "[Description] = 'Test server'"_s,
              {schema.connectionString()});
    modKestrova::CloseRepository();
    modKestrova::gTargetState = u"D"_s;
    modKestrova::gAutoConnect = true;

    frmGenerateData form;
    form.show();
    control<QRadioButton>(form, u"optDatabase"_s)->setChecked(true);
    auto *formats = control<QComboBox>(form, u"cboDatabase"_s);
    QVERIFY(formats->isEnabled());
    formats->setCurrentText(u"DB2 Universal Database"_s);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QVERIFY2(f.ui().dialogsShown.isEmpty(), "the run showed the question box");
    QCOMPARE(modKestrova::gTargetState, u"C"_s);
    for (const QString &table : {u"customers"_s, u"orders"_s}) {
        QCOMPARE(schema.db().scalar(u"select count(*) from gen9live."_s + table).toLongLong(), qlonglong(quantity));
    }

    // The same scenario as a script that the server's own client runs.
    for (const QString &table : {u"customers"_s, u"orders"_s}) {
        schema.db().execute(u"delete from gen9live."_s + table);
    }
    const QString script = QDir(f.folder()).filePath(u"scenario.sql"_s);
    OpenerScope opener;
    control<QRadioButton>(form, u"optTextFile"_s)->setChecked(true);
    formats->setCurrentText(u"DB2 Universal Database"_s);
    control<QLineEdit>(form, u"txtTextFile"_s)->setText(script);
    QTest::mouseClick(control<QPushButton>(form, u"cmdGenerateData"_s), Qt::LeftButton);
    QVERIFY(QFile::exists(script));
    QString errors;
    QCOMPARE(schema.server().runScript(script, Schema, &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    for (const QString &table : {u"customers"_s, u"orders"_s}) {
        QCOMPARE(schema.db().scalar(u"select count(*) from gen9live."_s + table).toLongLong(), qlonglong(quantity));
    }
    modKestrova::gADOConnection.reset();
}

void tst_GenerateLive::aDb2ScriptRunByPsqlNeverRunsAValueAsSql()
{
    KESTROVA_REQUIRE_PG();
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    auto server = openServer();
    server->execute(u"drop schema if exists gen47live cascade"_s);
    server->execute(u"create schema gen47live"_s);
    server->execute(u"create table gen47live.canary (alive text)"_s);
    server->execute(u"create table gen47live.item (note text, next text)"_s);
    const long table = f.addTable(u"ITEM"_s, u"gen47live"_s);
    const long note = f.addColumn(table, u"NOTE"_s, u"Character"_s, 200);
    const long next = f.addColumn(table, u"NEXT"_s, u"Character"_s, 200);
    // psql reads a line up to a NUL: a literal cut there would let the next column run as SQL.
    const QStringList stored{u"end\032"_s, u"\032after"_s, u"R&\032&D"_s};
    const QStringList values = QStringList{u"before\0after"_s} + stored;
    const long rule = f.addTableRule(table, 1, values.size(), values.size());
    ValueSourceFixture::addCategory(1, values);
    ValueSourceFixture::addValueSource(rule, table, note, u"V"_s, {{u"FK CAT Id"_s, 1}});
    GenerationFixture::setColumnRule(rule, next, u"Constant Value"_s, u"'); DROP TABLE CANARY; --"_s);
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    const QString path = QDir(f.folder()).filePath(u"canary.sql"_s);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("select 1;\n");
    earlier.close();
    qputenv("PGOPTIONS", "-c search_path=gen47live");
    QString errors;

    // PostgreSQL holds no NUL: the run refuses the value, and psql, going on after errors as it
    // does by default, runs the user's earlier script.
    const bool refused = !f.runToFile(u"DB2 Universal Database"_s, u"canary.sql"_s);
    const int firstExit = runPsql(path, &errors, true, true);
    const qlonglong canaries = server
                                   ->scalar(u"select count(*) from pg_tables where schemaname = 'gen47live' and "
                                            "tablename = 'canary'"_s)
                                   .toLongLong();
    const QString refusal = f.ui().messages.isEmpty() ? QString() : f.ui().messages.first().text;

    // Without the NUL every row is written and stored as it was.
    ValueSourceFixture::execute(u"delete from [Value Source]"_s);
    modKestrova::OpenValuesDatabase();
    modKestrova::gValuesDB->execute(u"delete from [Value]"_s);
    modKestrova::gValuesDB->execute(u"delete from [Category]"_s);
    GenerationFixture::setTableRule(rule, u"End Range"_s, qlonglong(stored.size()));
    GenerationFixture::setTableRule(rule, u"Quantity"_s, qlonglong(stored.size()));
    ValueSourceFixture::addCategory(1, stored);
    ValueSourceFixture::addValueSource(rule, table, note, u"V"_s, {{u"FK CAT Id"_s, 1}});
    const bool written = f.runToFile(u"DB2 Universal Database"_s, u"canary.sql"_s);
    const int secondExit = written ? runPsql(path, &errors, true) : -1;
    qunsetenv("PGOPTIONS");

    QCOMPARE(canaries, 1);
    QVERIFY(refused);
    QCOMPARE(refusal, u"The value holds the character of code 0, which DB2 Universal Database cannot store.\r\r"
                      "Table: ITEM\rColumn: NOTE\rRow: 1"_s);
    QCOMPARE(firstExit, 0);
    QVERIFY(written);
    QCOMPARE(secondExit, 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(server->scalar(u"select count(*) from gen47live.canary"_s).toLongLong(), 0);
    QList<QStringList> expected;
    for (const QString &value : stored) {
        expected << QStringList{value, u"'); DROP TABLE CANARY; --"_s};
    }
    QList<QStringList> rows = rowsAsText(*server, u"gen47live.item"_s, {u"note"_s, u"next"_s});
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(rows, expected);
    server->execute(u"drop schema gen47live cascade"_s);
}

void tst_GenerateLive::everyColumnTypeOfAReadDefinition_data()
{
    // The table's columns after its key "id", or all of them where the row is about its key.
    QTest::addColumn<QString>("columns");
    // The formats whose bound rows run; the first one also writes the script that psql runs. A
    // format whose literals of that kind the server refuses is left out.
    QTest::addColumn<QStringList>("formats");
    // Empty: every row is stored. Else the type the server names when it refuses the first row.
    QTest::addColumn<QString>("refusedType");
    const QStringList all{u"DB2 Universal Database"_s, u"Sybase"_s, u"Oracle"_s};
    // Times and timestamps are bound in every format; Sybase's script is the one psql reads.
    const QStringList sybaseFirst{u"Sybase"_s, u"DB2 Universal Database"_s, u"Oracle"_s};
    const auto add = [](const char *name, const QString &columns, const QStringList &formats,
                        const QString &refused = {}) { QTest::newRow(name) << columns << formats << refused; };
    add("smallint", u"v smallint"_s, all);
    add("integer", u"v integer"_s, all);
    add("bigint", u"v bigint"_s, all);
    add("numeric(10,2)", u"v numeric(10,2)"_s, all);
    add("numeric(3,0)", u"v numeric(3,0)"_s, all);
    add("numeric(5,4)", u"v numeric(5,4)"_s, all);
    add("numeric(4,2)", u"v numeric(4,2)"_s, all);
    add("numeric", u"v numeric"_s, all);
    add("real", u"v real"_s, all);
    add("double precision", u"v double precision"_s, all);
    add("money", u"v money"_s, all);
    add("boolean", u"v boolean"_s, all);
    add("char(1)", u"v char(1)"_s, all);
    add("char(6)", u"v char(6)"_s, all);
    add("varchar(1)", u"v varchar(1)"_s, all);
    add("varchar(40)", u"v varchar(40)"_s, all);
    add("text", u"v text"_s, all);
    add("date", u"v date"_s, all);
    add("time", u"v time"_s, sybaseFirst);
    add("time(6)", u"v time(6)"_s, sybaseFirst);
    add("timestamp", u"v timestamp"_s, sybaseFirst);
    add("timestamptz", u"v timestamptz"_s, sybaseFirst);
    add("timetz", u"v timetz"_s, sybaseFirst);
    // Held as an object, which a run leaves out: the server's own types that no generated text fills.
    add("uuid", u"v uuid"_s, all);
    add("bytea", u"v bytea"_s, all);
    add("interval", u"v interval"_s, all);
    add("bit(3)", u"v bit(3)"_s, all);
    add("bit", u"v bit"_s, all);
    add("varbit", u"v varbit"_s, all);
    add("json", u"v json"_s, all);
    add("jsonb", u"v jsonb"_s, all);
    add("xml", u"v xml"_s, all);
    add("tsvector", u"v tsvector"_s, all);
    add("inet", u"v inet"_s, all);
    add("cidr", u"v cidr"_s, all);
    add("macaddr", u"v macaddr"_s, all);
    add("enum", u"v gen60live.mood"_s, all);
    add("integer[]", u"v integer[]"_s, all);
    add("text[]", u"v text[]"_s, all);
    add("int4range", u"v int4range"_s, all);
    add("point", u"v point"_s, all);
    add("circle", u"v circle"_s, all);
    add("serial key", u"id serial primary key, v varchar(10)"_s, all);
    add("identity key", u"id integer generated by default as identity primary key, v varchar(10)"_s, all);
    add("text key", u"id text primary key, v integer"_s, all);
    add("composite key", u"id integer, b varchar(5), v date, primary key (id, b)"_s, all);
    add("not null and nullable", u"v varchar(10) not null, w integer"_s, all);
}

void tst_GenerateLive::everyColumnTypeOfAReadDefinition()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, columns);
    QFETCH(QStringList, formats);
    QFETCH(QString, refusedType);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const qlonglong quantity = 20;
    auto server = openServer();
    server->execute(u"drop schema if exists gen60live cascade"_s);
    server->execute(u"create schema gen60live"_s);
    server->execute(u"create type gen60live.mood as enum ('sad', 'ok', 'happy')"_s);
    const QString ddl = columns.contains(u"primary key"_s) ? columns : u"id integer primary key, "_s + columns;
    server->execute(u"create table gen60live.t ("_s + ddl + u")"_s);

    readIntoRunScenario(*server, u"gen60live"_s);
    setRunQuantity(quantity);

    // What a run ends with and what the table then holds: every row, or none and the server's
    // refusal of the first.
    const auto outcome = [&](bool ok, QStringList said) {
        const qlonglong stored = server->scalar(u"select count(*) from gen60live.t"_s).toLongLong();
        server->execute(u"truncate gen60live.t"_s);
        for (const auto &message : f.ui().messages) {
            said << message.text;
        }
        f.ui().messages.clear();
        const QString all = said.join(u" | "_s);
        const bool expected = refusedType.isEmpty() ? ok && stored == quantity && said.isEmpty()
                                                    : !ok && stored == 0 && all.contains(refusedType);
        return expected ? QString() : u"ok %1, %2 rows, said: %3"_s.arg(ok).arg(stored).arg(all);
    };

    QStringList faults;
    modKestrova::gDataAccess = u"A"_s;
    for (const QString &format : formats) {
        modKestrova::gADOConnection = openServer();
        modKestrova::gTargetDBMS = format;
        HeadlessRunWindow window;
        window.textFile = false;
        // Beside the server's refusal, which names the type, the run shows the statement of the
        // refused row, which names the table and the column.
        QString shown;
        window.onRunError = [&](const modGenerateData::RunState &run) {
            shown = modGenerateData::CurrentInsertSQL(run);
        };
        const bool ok = modGenerateData::TestDataGenerateAll(window);
        QString fault = outcome(ok, window.runErrors);
        if (!refusedType.isEmpty() &&
            !(shown.contains(u"gen60live.t"_s) &&
              shown.contains(QRegularExpression(u"^v$"_s, QRegularExpression::MultilineOption)))) {
            fault += u" shown: "_s + shown;
        }
        if (!fault.isEmpty()) {
            faults << format + u" bound: "_s + fault;
        }
    }
    modKestrova::gADOConnection.reset();

    const QString format = formats.first();
    QString script;
    HeadlessRunWindow window;
    const bool written = f.runToFile(format, u"types.sql"_s, &script, &window);
    QFile file(window.path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    static const QRegularExpression go(u"^Go$"_s, QRegularExpression::MultilineOption);
    file.write(psqlStatements(script, u"Go"_s).replace(go, u";"_s).toUtf8());
    file.close();
    QString errors;
    const int exit = written ? runPsql(window.path, &errors) : 0;
    QStringList said = window.runErrors;
    if (!errors.isEmpty()) {
        said << errors;
    }
    const QString fault = outcome(written && exit == 0, said);
    if (!fault.isEmpty()) {
        faults << format + u" script: "_s + fault;
    }
    server->execute(u"drop schema gen60live cascade"_s);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_GenerateLive::everyColumnTypeOfAnEmbeddedDefinition_data()
{
    QTest::addColumn<QString>("columns");
    // What every stored value of v must be, as a pattern of its text.
    QTest::addColumn<QString>("valid");
    const auto add = [](const char *name, const QString &columns, const QString &valid) {
        QTest::newRow(name) << columns << valid;
    };
    const QString whole = uR"(-?\d+)"_s;
    const QString decimal = uR"(-?\d+(\.\d+)?(e[-+]?\d+)?)"_s;
    add("byte", u"v BYTE"_s, uR"(\d{1,3})"_s);
    add("short", u"v SHORT"_s, whole);
    add("long", u"v LONG"_s, whole);
    add("bigint", u"v BIGINT"_s, whole);
    add("single", u"v SINGLE"_s, decimal);
    add("double", u"v DOUBLE"_s, decimal);
    add("currency", u"v CURRENCY"_s, decimal);
    add("decimal(10,2)", u"v DECIMAL(10,2)"_s, uR"(-?\d{1,8}(\.\d{1,2})?)"_s);
    add("decimal(3,0)", u"v DECIMAL(3,0)"_s, uR"(-?\d{1,3})"_s);
    add("decimal(5,4)", u"v DECIMAL(5,4)"_s, uR"(-?\d(\.\d{1,4})?)"_s);
    add("bit", u"v BIT"_s, u"true|false"_s);
    add("text(1)", u"v TEXT(1)"_s, u".{1}"_s);
    add("text(6)", u"v TEXT(6)"_s, u".{1,6}"_s);
    add("longtext", u"v LONGTEXT"_s, u".+"_s);
    add("datetime", u"v DATETIME"_s, u".+"_s);
    add("guid", u"v GUID"_s, u".*"_s);
    add("longbinary", u"v LONGBINARY"_s, u".*"_s);
    add("binary(8)", u"v BINARY(8)"_s, u".{0,16}"_s);
    add("counter key", u"id COUNTER primary key, v TEXT(10)"_s, u".{1,10}"_s);
    add("text key", u"id TEXT(8) primary key, v LONG"_s, whole);
    add("composite key", u"id LONG, b TEXT(5), v DATETIME, primary key (id, b)"_s, u".+"_s);
    add("not null", u"v TEXT(10) not null, w LONG"_s, u".{1,10}"_s);
}

void tst_GenerateLive::everyColumnTypeOfAnEmbeddedDefinition()
{
    QFETCH(QString, columns);
    QFETCH(QString, valid);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const qlonglong quantity = 20;
    const QString path = QDir(f.folder()).filePath(u"types.mdb"_s);
    const QString ddl = columns.contains(u"primary key"_s) ? columns : u"id LONG primary key, "_s + columns;
    db::Database::createFile(path)->execute(u"create table t ("_s + ddl + u")"_s);
    auto source = modDatabaseMaintenance::openConnectionString(path);
    modKestrova::OpenRepository();
    modDatabaseMaintenance::readSchemaDAO(*source, *modKestrova::gRepository, 1, {});
    createRunScenario();
    setRunQuantity(quantity);

    modKestrova::gTargetDBMS = u"Jet"_s;
    modKestrova::gDataAccess = u"D"_s;
    modKestrova::gCodeDatabaseOwner = u"N"_s;
    db::Database *target = source.get();
    modKestrova::gDAODatabase = std::move(source);
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    QStringList said = window.runErrors;
    for (const auto &message : f.ui().messages) {
        said << message.text;
    }
    QVERIFY2(ok && said.isEmpty(), qPrintable(said.join(u'\n')));
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(valid));
    qlonglong stored = 0;
    QStringList misfits;
    for (db::Recordset rs = target->openRecordset(u"select v from t"_s); !rs.eof(); rs.moveNext()) {
        ++stored;
        const QVariant value = rs.value(0);
        const QString text = value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                                     : value.toString();
        if (value.isNull() ? columns.contains(u"not null"_s) : !pattern.match(text).hasMatch()) {
            misfits << (value.isNull() ? u"<null>"_s : text);
        }
    }
    QCOMPARE(stored, quantity);
    QVERIFY2(misfits.isEmpty(), qPrintable(u"stored: "_s + misfits.join(u", "_s)));
    modKestrova::gDAODatabase.reset();
}

void tst_GenerateLive::everyValueFitsItsDeclaredType_data()
{
    // The type of column v, read back from the server into a definition.
    QTest::addColumn<QString>("type");
    // How v gets its values: "generated" by the default rule, a "constant" (the first value) or
    // a value "list" read in turn.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("tooLarge");
    // The input edit pattern of the value list, for dates.
    QTest::addColumn<QString>("pattern");
    // What the server holds afterwards, row by row, as its own text of v (money as a number).
    QTest::addColumn<QStringList>("stored");
    // Empty: the run ends well. Else the end of the one message that stops it.
    QTest::addColumn<QString>("message");
    // What a script stores where it differs: it counts a text's characters in UTF-16 units, as
    // the formats' servers count them, where a run into this server counts code points.
    QTest::addColumn<QStringList>("scriptStored");
    const auto add = [](const char *name, const QString &type, const QString &source, const QStringList &values,
                        const QString &tooLarge, const QStringList &stored, const QString &message = {},
                        const QString &pattern = {}, const QStringList &scriptStored = {}) {
        QTest::newRow(name) << type << source << values << tooLarge << pattern << stored << message
                            << (scriptStored.isEmpty() ? stored : scriptStored);
    };
    const QString generated = u"generated"_s;
    const QString constant = u"constant"_s;
    const QString list = u"list"_s;
    add("numeric(2,2) by the default rule", u"numeric(2,2)"_s, generated, {}, u"B"_s,
        {u"0.00"_s, u"0.00"_s, u"0.00"_s});
    add("numeric(2,2) at its limits", u"numeric(2,2)"_s, list, {u"0.5"_s, u"-0.99"_s, u"0.995"_s, u"-0.994"_s}, u"B"_s,
        {u"0.50"_s, u"-0.99"_s, u"0.00"_s, u"-0.99"_s});
    add("numeric(4,2) with 99.999, keep beginning", u"numeric(4,2)"_s, list,
        {u"99.999"_s, u"99.99"_s, u"-99.99"_s, u"12.345"_s}, u"B"_s, {u"10.00"_s, u"99.99"_s, u"-99.99"_s, u"12.35"_s});
    add("numeric(4,2) with 99.999, keep end", u"numeric(4,2)"_s, list, {u"99.999"_s, u"-123.456"_s}, u"E"_s,
        {u"0.00"_s, u"-23.46"_s});
    add("numeric(4,2) with 99.999, oversize number", u"numeric(4,2)"_s, list, {u"99.999"_s}, u"D"_s, {u"98.00"_s});
    add("numeric(4,2) with a constant 99.999", u"numeric(4,2)"_s, constant, {u"99.999"_s}, u"B"_s,
        {u"10.00"_s, u"10.00"_s, u"10.00"_s});
    add("numeric(5,4) with 9.99999", u"numeric(5,4)"_s, list, {u"9.99999"_s, u"9.9999"_s, u"-9.99999"_s, u"0.00005"_s},
        u"B"_s, {u"1.0000"_s, u"9.9999"_s, u"-1.0000"_s, u"0.0001"_s});
    add("numeric(5,4) with a constant 9.99999", u"numeric(5,4)"_s, constant, {u"9.99999"_s}, u"B"_s,
        {u"1.0000"_s, u"1.0000"_s, u"1.0000"_s});
    add("numeric(5,2) keeps the digits it holds", u"numeric(5,2)"_s, list, {u"12345.67"_s}, u"E"_s, {u"345.67"_s});
    add("numeric(3,0) rounds to whole numbers", u"numeric(3,0)"_s, list, {u"998.5"_s, u"999.5"_s, u"-999.4"_s}, u"B"_s,
        {u"999"_s, u"100"_s, u"-999"_s});
    add("money with three decimals", u"money"_s, list,
        {u"1.005"_s, u"-2.345"_s, u"12345.678"_s, u"999999999999999.994"_s}, u"B"_s,
        {u"1.01"_s, u"-2.35"_s, u"12345.68"_s, u"999999999999999.99"_s});
    add("money by the default rule", u"money"_s, generated, {}, u"B"_s, {u"1.00"_s, u"2.00"_s, u"3.00"_s});
    // Columns that declare no scale keep every decimal they are given.
    add("numeric without a precision", u"numeric"_s, list, {u"3.14159"_s, u"-123456789012.5"_s}, u"B"_s,
        {u"3.14159"_s, u"-123456789012.5"_s});
    add("numeric without a precision keeps 8 decimals", u"numeric"_s, list, {u"1.23456789"_s, u"-98765.00000001"_s},
        u"B"_s, {u"1.23456789"_s, u"-98765.00000001"_s});
    add("numeric without a precision, a constant of 8 decimals", u"numeric"_s, constant, {u"1.23456789"_s}, u"B"_s,
        {u"1.23456789"_s, u"1.23456789"_s, u"1.23456789"_s});
    add("money with 17 digits before its point", u"money"_s, list, {u"12345678901234567.89"_s, u"-0.01"_s}, u"B"_s,
        {u"12345678901234567.89"_s, u"-0.01"_s});
    add("double precision", u"double precision"_s, list, {u"3.14159265358979"_s, u"-0.001"_s}, u"B"_s,
        {u"3.14159265358979"_s, u"-0.001"_s});
    add("smallint at its limits", u"smallint"_s, list, {u"32767"_s, u"-32768"_s, u"32768"_s, u"-40000"_s}, u"B"_s,
        {u"32767"_s, u"-32768"_s, u"32767"_s, u"-32768"_s});
    add("integer at its limits", u"integer"_s, list,
        {u"2147483647"_s, u"-2147483648"_s, u"2147483648"_s, u"-2147483649"_s}, u"B"_s,
        {u"2147483647"_s, u"-2147483648"_s, u"2147483647"_s, u"-2147483648"_s});
    add("bigint at its limits", u"bigint"_s, list,
        {u"9223372036854775807"_s, u"-9223372036854775808"_s, u"9223372036854775808"_s, u"-9223372036854775809"_s},
        u"B"_s,
        {u"9223372036854775807"_s, u"-9223372036854775808"_s, u"9223372036854775807"_s, u"-9223372036854775808"_s});
    // The server counts characters beyond the basic plane once each; a cut keeps them whole.
    add("varchar(3) cut between whole characters", u"varchar(3)"_s, list,
        {u"ab\U0001F600"_s, u"\U0001F600\U0001F601"_s, u"abcd"_s}, u"B"_s,
        {u"ab\U0001F600"_s, u"\U0001F600\U0001F601"_s, u"abc"_s}, {}, {}, {u"ab"_s, u"\U0001F600"_s, u"abc"_s});
    add("varchar(3) cut to its end", u"varchar(3)"_s, list, {u"\U0001F600abc"_s, u"abcd"_s}, u"E"_s,
        {u"abc"_s, u"bcd"_s});
    add("a date by its edit pattern", u"date"_s, list, {u"31/12/1999"_s, u"29/02/2000"_s}, u"B"_s,
        {u"1999-12-31"_s, u"2000-02-29"_s}, {}, u"D001C001M001C001Y001"_s);
    add("a date that cannot be read", u"date"_s, list, {u"31/12/1999"_s, u"31/02/1999"_s}, u"B"_s, {u"1999-12-31"_s},
        u"\r\rValue: 31/02/1999"_s, u"D001C001M001C001Y001"_s);
}

void tst_GenerateLive::everyValueFitsItsDeclaredType()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, type);
    QFETCH(QString, source);
    QFETCH(QStringList, values);
    QFETCH(QString, tooLarge);
    QFETCH(QString, pattern);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    QFETCH(QStringList, scriptStored);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    GenerationFixture::setOption(u"Value Too Large Number"_s, 987);
    const qlonglong quantity = source == u"list"_s ? values.size() : 3;
    auto server = openServer();
    server->execute(u"drop schema if exists gen58live cascade"_s);
    server->execute(u"create schema gen58live"_s);
    server->execute(u"create table gen58live.t (id integer primary key, v "_s + type + u")"_s);

    readIntoRunScenario(*server, u"gen58live"_s);
    setRunQuantity(quantity);
    const db::Recordset rule = columnRuleOf(u"v"_s);
    QVERIFY(!rule.eof());
    const QVariantList ruleKey{rule.value(0), qlonglong(modKestrova::gTSOId)};
    GenerationFixture::execute(u"update [TSO Insert Column Rule] set [Generated Value Too Large] = ?"
                               " where [Id] = ? and [FK TSO Id] = ?"_s,
                               QVariantList{tooLarge} + ruleKey);
    if (source == u"constant"_s) {
        GenerationFixture::execute(
            u"update [TSO Insert Column Rule] set [Constant Value] = ? where [Id] = ? and [FK TSO Id] = ?"_s,
            QVariantList{values.first()} + ruleKey);
    } else if (source == u"list"_s) {
        giveAList(rule, values, {{u"Code Input Datetime Edit Pattern"_s, pattern}});
    }

    // What a run ends with and what the table then holds.
    const auto outcome = [&](bool ok, QStringList said, const QStringList &expectedRows) {
        const QString shown = type == u"money"_s ? u"v::numeric"_s : u"v"_s;
        QStringList held;
        for (const QStringList &row : rowsAsText(*server, u"gen58live.t"_s, {u"id"_s, shown})) {
            held << row.value(1);
        }
        server->execute(u"truncate gen58live.t"_s);
        for (const auto &shownMessage : f.ui().messages) {
            said << shownMessage.text;
        }
        f.ui().messages.clear();
        // Beside the message a script run also says that it wrote nothing.
        const bool expected =
            message.isEmpty()
                ? ok && said.isEmpty()
                : !ok && std::any_of(said.cbegin(), said.cend(), [&](const QString &s) { return s.endsWith(message); });
        return expected && held == expectedRows
                   ? QString()
                   : u"ok %1, stored %2, said: %3"_s.arg(ok).arg(held.join(u", "_s), said.join(u" | "_s));
    };

    QStringList faults;
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gADOConnection = openServer();
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    QString fault = outcome(ok, window.runErrors, stored);
    if (!fault.isEmpty()) {
        faults << u"bound: "_s + fault;
    }
    modKestrova::gADOConnection.reset();

    // The same values as a script that psql runs.
    QString script;
    HeadlessRunWindow fileWindow;
    const bool written = f.runToFile(u"DB2 Universal Database"_s, u"fit.sql"_s, &script, &fileWindow);
    QString errors;
    if (written) {
        QFile file(fileWindow.path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(psqlStatements(script, u";"_s).toUtf8());
        file.close();
    }
    const int exit = written ? runPsql(fileWindow.path, &errors) : 0;
    QStringList said = fileWindow.runErrors;
    if (!errors.isEmpty()) {
        said << errors;
    }
    // A run that stops keeps no script: the rows before the stop stay only where they were sent.
    fault = outcome(written && exit == 0, said, message.isEmpty() ? scriptStored : QStringList());
    if (!fault.isEmpty()) {
        faults << u"script: "_s + fault;
    }
    server->execute(u"drop schema gen58live cascade"_s);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_GenerateLive::aColumnThatCannotBeFilledIsNamedBeforeTheRun_data()
{
    QTest::addColumn<QString>("columns");
    // The columns the question names, "table.column" each; none: no question.
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<bool>("goOn");
    // Rows the server holds afterwards.
    QTest::addColumn<qlonglong>("stored");
    const auto add = [](const char *name, const QString &columns, const QStringList &named, bool goOn,
                        qlonglong stored) { QTest::newRow(name) << columns << named << goOn << stored; };
    add("bytea not null, stopped", u"v bytea not null"_s, {u"t.v"_s}, false, 0);
    add("uuid and bytea not null, stopped", u"u uuid not null, v bytea not null"_s, {u"t.u"_s, u"t.v"_s}, false, 0);
    add("uuid not null that the server fills", u"u uuid not null default gen_random_uuid()"_s, {}, false, 5);
    add("interval not null, stopped", u"i interval not null, v bytea"_s, {u"t.i"_s}, false, 0);
    add("nullable bytea and uuid", u"u uuid, v bytea"_s, {}, false, 5);
    add("not null with a value", u"v varchar(10) not null"_s, {}, false, 5);
}

void tst_GenerateLive::aColumnThatCannotBeFilledIsNamedBeforeTheRun()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, columns);
    QFETCH(QStringList, named);
    QFETCH(bool, goOn);
    QFETCH(qlonglong, stored);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    auto server = openServer();
    server->execute(u"drop schema if exists gen58fill cascade"_s);
    server->execute(u"create schema gen58fill"_s);
    server->execute(u"create table gen58fill.t (id integer primary key, "_s + columns + u")"_s);
    readIntoRunScenario(*server, u"gen58fill"_s);
    GenerationFixture::execute(
        u"update [TSO Insert Table Rule] set [Start Range] = 1, [End Range] = 5, [Quantity] = 5"_s);

    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gADOConnection = openServer();
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    if (!named.isEmpty()) {
        f.ui().answer(goOn ? MsgAnswer::Yes : MsgAnswer::No);
    }
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    const qlonglong held = server->scalar(u"select count(*) from gen58fill.t"_s).toLongLong();
    server->execute(u"drop schema gen58fill cascade"_s);
    modKestrova::gADOConnection.reset();

    QCOMPARE(held, stored);
    QCOMPARE(ok, stored > 0);
    if (named.isEmpty()) {
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
        return;
    }
    QCOMPARE(said.size(), 1);
    QCOMPARE(f.ui().messages.size(), 1);
    QCOMPARE(f.ui().lastMessage().buttons, MsgButtons::YesNo);
    QCOMPARE(f.ui().lastMessage().title, u"Kestrova"_s);
    QString list;
    for (const QString &column : named) {
        list += u"\rTable: "_s + column.section(u'.', 0, 0) + u"\rColumn: "_s + column.section(u'.', 1);
    }
    QCOMPARE(said.first(),
             u"These columns take no null, and no value is made for their data type:\r"_s + list +
                 u"\r\rThe database refuses every row unless it fills them itself. In the rule editor, give "
                 "each of them a constant and make it Included on its Properties tab, or leave its table out of the "
                 "scenario. Generate the data anyway?"_s);
}

void tst_GenerateLive::aTableOfEveryTypeIsFilledOrItsColumnsNamed_data()
{
    // The reader the definition is made with: "A" (ADO) or "D" (DAO over ODBC).
    QTest::addColumn<QString>("reader");
    // The columns that take no null and have no default are left so, or made nullable.
    QTest::addColumn<bool>("nullable");
    for (const char *reader : {"A", "D"}) {
        QTest::addRow("%s, as created", reader) << QString::fromLatin1(reader) << false;
        QTest::addRow("%s, those columns nullable", reader) << QString::fromLatin1(reader) << true;
    }
}

void tst_GenerateLive::aTableOfEveryTypeIsFilledOrItsColumnsNamed()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, reader);
    QFETCH(bool, nullable);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const qlonglong quantity = 20;
    auto server = openServer();
    server->execute(u"drop schema if exists gen64types cascade"_s);
    server->execute(u"create schema gen64types"_s);
    server->execute(u"create type gen64types.mood as enum ('sad', 'ok', 'happy')"_s);
    server->execute(
        u"create table gen64types.t (id integer primary key, "
        // The server's own types, which no generated text fills.
        "c_bit bit(3) not null, c_bit1 bit, c_varbit varbit(8), c_interval interval not null, c_inet inet, "
        "c_cidr cidr, c_macaddr macaddr, c_json json, c_jsonb jsonb not null default '{}', c_xml xml, "
        "c_tsvector tsvector, c_mood gen64types.mood not null, c_intarr integer[], c_textarr text[], "
        "c_range tstzrange, c_point point, c_line line, c_box box, c_path path, c_polygon polygon, c_circle circle, "
        // The common types beside them.
        "c_int2 smallint, c_int4 integer not null, c_int8 bigint, c_numeric numeric, c_num102 numeric(10,2), "
        "c_num5 numeric(5), c_real real, c_double double precision, c_money money, c_text text not null, "
        "c_varchar varchar(20), c_char char(4), c_date date, c_time time, c_timetz timetz, c_timestamp timestamp, "
        "c_timestamptz timestamptz, c_bool boolean, c_uuid uuid not null, c_bytea bytea)"_s);
    const QStringList named{u"c_bit"_s, u"c_interval"_s, u"c_mood"_s, u"c_uuid"_s};
    if (nullable) {
        for (const QString &column : named) {
            server->execute(u"alter table gen64types.t alter column "_s + column + u" drop not null"_s);
        }
    }

    modDatabaseMaintenance::SchemaReadOptions options;
    options.ownerFilter = u"gen64types"_s;
    readThrough(reader, *server, options);
    createRunScenario();
    setRunQuantity(quantity);

    modKestrova::gDataAccess = reader;
    (reader == u"A"_s ? modKestrova::gADOConnection : modKestrova::gDAODatabase) = openServer();
    // The format whose literals of every common type the server takes today.
    modKestrova::gTargetDBMS = u"Sybase"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    if (!nullable) {
        f.ui().answer(MsgAnswer::No);
    }
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    const qlonglong held = server->scalar(u"select count(*) from gen64types.t"_s).toLongLong();
    const QVariant jsonb = server->scalar(u"select min(c_jsonb::text) from gen64types.t"_s);
    server->execute(u"drop schema gen64types cascade"_s);
    modKestrova::gADOConnection.reset();
    modKestrova::gDAODatabase.reset();

    if (nullable) {
        // Every row stored, no refusal: the server fills the columns left out with null or its default.
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
        QVERIFY(ok);
        QCOMPARE(held, quantity);
        QCOMPARE(jsonb.toString(), u"{}"_s);
        return;
    }
    QString list;
    for (const QString &column : named) {
        list += u"\rTable: t\rColumn: "_s + column;
    }
    QCOMPARE(
        said,
        QStringList{u"These columns take no null, and no value is made for their data type:\r"_s + list +
                    u"\r\rThe database refuses every row unless it fills them itself. In the rule editor, give "
                    "each of them a constant and make it Included on its Properties tab, or leave its table out of the "
                    "scenario. Generate the data anyway?"_s});
    QVERIFY(!ok);
    QCOMPARE(held, 0);
}

void tst_GenerateLive::aValueGivenToAColumnOfTheServersOwnTypeIsSentAsWritten_data()
{
    QTest::addColumn<QString>("type");
    // One value: a constant; more: a value list read in turn.
    QTest::addColumn<QStringList>("values");
    // The server's text of what it holds, row by row.
    QTest::addColumn<QStringList>("stored");
    const auto add = [](const char *name, const QString &type, const QStringList &values, const QStringList &stored) {
        QTest::newRow(name) << type << values << stored;
    };
    const QString longText = QString(300, u'x');
    add("interval", u"interval"_s, {u"1 day 02:03:04"_s}, {u"1 day 02:03:04"_s});
    add("bit(3)", u"bit(3)"_s, {u"101"_s}, {u"101"_s});
    add("bit", u"bit"_s, {u"1"_s, u"0"_s}, {u"1"_s, u"0"_s});
    add("varbit", u"varbit"_s, {u"1"_s, u"10101"_s}, {u"1"_s, u"10101"_s});
    add("inet", u"inet"_s, {u"192.168.0.1/24"_s}, {u"192.168.0.1/24"_s});
    add("macaddr", u"macaddr"_s, {u"08:00:2b:01:02:03"_s}, {u"08:00:2b:01:02:03"_s});
    add("jsonb longer than the driver's guess", u"jsonb"_s, {u"{\"a\": \""_s + longText + u"\"}"_s},
        {u"{\"a\": \""_s + longText + u"\"}"_s});
    add("json", u"json"_s, {u"{\"k\":1}"_s, u"[1, 2]"_s}, {u"{\"k\":1}"_s, u"[1, 2]"_s});
    add("xml", u"xml"_s, {u"<a>1</a>"_s}, {u"<a>1</a>"_s});
    add("tsvector", u"tsvector"_s, {u"a fat cat"_s}, {u"'a' 'cat' 'fat'"_s});
    add("enum", u"gen64value.mood"_s, {u"sad"_s, u"happy"_s}, {u"sad"_s, u"happy"_s});
    add("integer[]", u"integer[]"_s, {u"{1,2,3}"_s}, {u"{1,2,3}"_s});
    add("int4range", u"int4range"_s, {u"[1,5)"_s}, {u"[1,5)"_s});
    add("point", u"point"_s, {u"(1,2)"_s}, {u"(1,2)"_s});
    add("uuid", u"uuid"_s, {u"A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"_s}, {u"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"_s});
    add("bytea", u"bytea"_s, {u"\\x0102ff"_s}, {u"\\x0102ff"_s});
}

void tst_GenerateLive::aValueGivenToAColumnOfTheServersOwnTypeIsSentAsWritten()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(QStringList, stored);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const bool constant = values.size() == 1;
    const qlonglong quantity = constant ? 2 : values.size();
    auto server = openServer();
    server->execute(u"drop schema if exists gen64value cascade"_s);
    server->execute(u"create schema gen64value"_s);
    server->execute(u"create type gen64value.mood as enum ('sad', 'ok', 'happy')"_s);
    server->execute(u"create table gen64value.t (id integer primary key, v "_s + type + u" not null)"_s);
    readIntoRunScenario(*server, u"gen64value"_s);
    setRunQuantity(quantity);
    const db::Recordset rule = columnRuleOf(u"v"_s);
    QVERIFY(!rule.eof());
    const QVariantList ruleKey{rule.value(0), qlonglong(modKestrova::gTSOId)};
    // The user takes the column in and gives it its value in place of the note.
    GenerationFixture::execute(
        u"update [TSO Insert Column Rule] set [Flag Exclude] = 0, [Constant Value] = ?,"
        " [Code Generate Data Type] = ? where [Id] = ? and [FK TSO Id] = ?"_s,
        QVariantList{constant ? QVariant(values.first()) : QVariant(), constant ? u"D"_s : u"V"_s} + ruleKey);
    if (!constant) {
        giveAList(rule, values);
    }

    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gADOConnection = openServer();
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool ok = modGenerateData::TestDataGenerateAll(window);
    QStringList said = window.runErrors;
    for (const auto &shown : f.ui().messages) {
        said << shown.text;
    }
    QStringList held;
    for (const QStringList &row : rowsAsText(*server, u"gen64value.t"_s, {u"id"_s, u"v"_s})) {
        held << row.value(1);
    }
    server->execute(u"drop schema gen64value cascade"_s);
    modKestrova::gADOConnection.reset();
    QVERIFY2(ok && said.isEmpty(), qPrintable(said.join(u'\n')));
    QCOMPARE(held, constant ? QStringList(quantity, stored.first()) : stored);
}

void tst_GenerateLive::aTextOfAThousandLineBreaksIsStoredWhole_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("engine"); // the engine whose tool runs the literal
    // SQLite knows char() in either case and ||; PostgreSQL chr() and ||, and runs the literals of
    // the formats that join with + and spell CHAR in its own words, grouped as they were written.
    QTest::newRow("Jet") << u"Jet"_s << u"sqlite3"_s;
    QTest::newRow("NonStop SQL") << u"NonStop SQL"_s << u"sqlite3"_s;
    QTest::newRow("NonStop SQL (with define)") << u"NonStop SQL (with define)"_s << u"sqlite3"_s;
    QTest::newRow("DB2 Universal Database") << u"DB2 Universal Database"_s << u"psql"_s;
    QTest::newRow("Oracle") << u"Oracle"_s << u"psql"_s;
    QTest::newRow("MS/SQL Server") << u"MS/SQL Server"_s << u"psql"_s;
    QTest::newRow("Sybase") << u"Sybase"_s << u"psql"_s;
}

void tst_GenerateLive::aTextOfAThousandLineBreaksIsStoredWhole()
{
    QFETCH(QString, format);
    QFETCH(QString, engine);
    if (engine == u"psql"_s) {
        KESTROVA_REQUIRE_PG();
    }
    GenerationFixture f;
    QVERIFY(f.isValid());
    QString value;
    for (int line = 1; line <= 1000; ++line) {
        value += u"line "_s + QString::number(line) + (line % 3 == 0 ? u" it's"_s : QString()) +
                 (line % 2 == 0 ? u"\r\n"_s : u"\n"_s);
    }
    value += u"end"_s;
    const long table = f.addTable(u"ITEM"_s);
    const long note = f.addColumn(table, u"NOTE"_s, u"Character"_s, 20000);
    const long rule = f.addTableRule(table, 1, 0, 1);
    f.setColumnRule(rule, note, u"Constant Value"_s, value);
    f.setOption(u"Commit Point"_s, 0);
    QString script;
    QVERIFY(f.runToFile(format, u"breaks.sql"_s, &script));
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    const QStringList lines = script.split(u'\n');
    const qsizetype values = lines.indexOf(u"values ("_s);
    QVERIFY(values > 0 && values + 2 < lines.size());
    QCOMPARE(lines[values + 2], u")"_s);
    QString literal = lines[values + 1];

    QString errors;
    QString stored;
    if (engine == u"sqlite3"_s) {
        const QString database = QDir(f.folder()).filePath(u"breaks.db"_s);
        QCOMPARE(runSqlite3(database,
                            u"create table item (note text);\ninsert into item (note) values ("_s + literal + u");\n"_s,
                            &errors),
                 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.left(2000)));
        stored = db::Database::openFile(database)->scalar(u"select note from item"_s).toString();
    } else {
        auto server = openServer();
        server->execute(u"drop schema if exists gen58breaks cascade"_s);
        server->execute(u"create schema gen58breaks"_s);
        server->execute(u"create table gen58breaks.item (note text)"_s);
        QFile file(QDir(f.folder()).filePath(u"breaks.psql"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            (u"insert into gen58breaks.item (note) values ("_s + inPostgresSpelling(literal) + u");\n"_s).toUtf8());
        file.close();
        const int exit = runPsql(file.fileName(), &errors, true);
        stored = server->scalar(u"select note from gen58breaks.item"_s).toString();
        server->execute(u"drop schema gen58breaks cascade"_s);
        QCOMPARE(exit, 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.left(2000)));
    }
    QCOMPARE(stored.size(), value.size());
    QCOMPARE(stored, value);
}

void tst_GenerateLive::aLostConnectionIsShownDisconnectedAndSaysToReconnect_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("an insert run") << false;
    QTest::newRow("a delete run") << true;
}

void tst_GenerateLive::aLostConnectionIsShownDisconnectedAndSaysToReconnect()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(bool, deleting);
    GenerationFixture f;
    QVERIFY(f.isValid());
    frmMain::load();
    auto server = openServer();
    server->execute(u"drop schema if exists gen58lost cascade"_s);
    server->execute(u"create schema gen58lost"_s);
    server->execute(u"create table gen58lost.item (id integer)"_s);
    modKestrova::gCodeDatabaseOwner = u"Y"_s;
    const long table = f.addTable(u"item"_s, u"gen58lost"_s);
    f.addColumn(table, u"id"_s, u"Integer"_s);
    if (deleting) {
        modKestrova::gTSOType = u"D"_s;
        f.execute(u"insert into [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id],"
                  " [Where Clause], [Status]) values (1, 1, 1, ?, 1, '', '')"_s,
                  {qlonglong(table)});
    } else {
        f.addTableRule(table, 1, 3, 3);
    }
    modKestrova::gADOConnection = openServer();
    modKestrova::gDataAccess = u"A"_s;
    modKestrova::gTargetState = u"C"_s;
    modDatabaseMaintenance::ShowTargetConnectionState();
    QLabel *panel = frmMain::instance()->sbStatusBarPanel(1);
    QCOMPARE(panel->text(), u"Target Database: Connected"_s);

    // The server ends the session of the target connection.
    const QVariant pid = modKestrova::gADOConnection->scalar(u"select pg_backend_pid()"_s);
    QVERIFY(server->scalar(u"select pg_terminate_backend(?)"_s, {pid}).toBool());
    modKestrova::gTargetDBMS = u"DB2 Universal Database"_s;
    HeadlessRunWindow window;
    window.textFile = false;
    const bool finished =
        deleting ? modDeleteData::fGenerateDeleteSQL({}, window) : modGenerateData::TestDataGenerateAll(window);
    server->execute(u"drop schema gen58lost cascade"_s);

    QVERIFY(!finished);
    // The run's own error comes first, as the driver gave it. Its first request is now for the
    // catalogue's spelling of the table, which the driver answers in its own words: the connection
    // lost (08S01), where a statement would have passed on the server's (an administrator's command).
    const QString error = deleting ? f.ui().messages.value(0).text : window.runErrors.value(0);
    QVERIFY2(error.contains(u"terminating connection"_s) || error.endsWith(u"(08S01)"_s), qPrintable(error));
    QVERIFY(!f.ui().messages.isEmpty());
    QCOMPARE(f.ui().lastMessage().text, u"The connection to the target database was lost.\r\r"
                                        "Please connect to the target database again."_s);
    QCOMPARE(modKestrova::gTargetState, u"D"_s);
    QCOMPARE(panel->text(), u"Target Database: Disconnected"_s);
    QVERIFY(frmMain::instance()->tool(u"ID_DBSConnect"_s)->isEnabled());
    QVERIFY(!modKestrova::gADOConnection || !modKestrova::gADOConnection->isOpen());
}

QTEST_MAIN(tst_GenerateLive)
#include "tst_generatelive.moc"
