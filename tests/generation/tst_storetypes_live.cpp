/*
 * Live tests that build an SQLite file or a PostgreSQL table, read its schema into the repository
 * as a user would, then run an insert scenario into it and check what the server kept. StoreRun
 * ties one fixture to one store.db in the fixture's folder. create must come first. read fills the
 * repository and returns the text of the key columns it dropped. run sends the scenario through
 * the SQLite3 ODBC driver and gathers every error and message shown. Between read and run each
 * test builds the run scenario and sets its quantity, and cleanup resets the global ADO connection
 * after each test function.
 */
#include "GenerationFixture.h"
#include "LiveDb.h"
#include "LiveRunSupport.h"

#include "definitions/ForeignKeyReaders.h"
#include "definitions/SchemaReaders.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! A live run's file and what its read and its run said.
class StoreRun
{
public:
    // The fixture is held by reference, so a StoreRun must not outlive the GenerationFixture it
    // was made from.
    explicit StoreRun(GenerationFixture &f) : m_f(f), m_path(QDir(f.folder()).filePath(u"store.db"_s)) {}

    const QString &path() const { return m_path; }

    void create(const QStringList &ddl) const
    {
        // Each DDL statement runs in the order given, so a table must come before an index on it.
        auto file = db::Database::createFile(m_path);
        for (const QString &statement : ddl) {
            file->execute(statement);
        }
    }

    //! Reads the file as the user reads it, through ADO or DAO, the file itself or the SQLite3
    //! ODBC driver; what the end of the read names.
    QString read(bool ado, bool driver) const
    {
        // The driver path reaches the same file by a connection string built on m_path, so both
        // paths read one store.
        auto source = driver ? db::Database::openOdbc(u"Driver=SQLite3;Database=%1;"_s.arg(m_path))
                             : db::Database::openFile(m_path, {}, true);
        modDatabaseMaintenance::SchemaReadOptions options;
        options.odbc = driver;
        modDatabaseMaintenance::DroppedKeyColumns dropped;
        // The repository is opened before either reader writes the schema into gRepository.
        modKestrova::OpenRepository();
        if (ado) {
            modDatabaseMaintenance::readSchemaADO(*source, *modKestrova::gRepository, 1, options, &dropped);
        } else {
            modDatabaseMaintenance::readSchemaDAO(*source, *modKestrova::gRepository, 1, options, &dropped);
        }
        // The result is the report text, for example one holding "Table t, key t_lower: the
        // expression lower(email)", which the key test searches for.
        return modDatabaseMaintenance::fDroppedKeyColumnsText(dropped);
    }

    //! Runs the run scenario into the file through the SQLite3 ODBC driver; the messages shown.
    QStringList run() const
    {
        HeadlessRunWindow window;
        // The run always goes through the driver, whichever path read the schema.
        const bool ran = runIntoServer(db::Database::openOdbc(u"Driver=SQLite3;Database=%1;"_s.arg(m_path)), window);
        QStringList said = window.runErrors;
        for (const auto &shown : m_f.ui().messages) {
            said << shown.text;
        }
        // Shown messages are cleared so that a later call does not report them again.
        m_f.ui().messages.clear();
        // A run that failed without a word still yields one line, so a caller's isEmpty check
        // fails.
        if (!ran && said.isEmpty()) {
            said << u"the run did not end"_s;
        }
        return said;
    }

private:
    GenerationFixture &m_f;
    QString m_path;
};

} // namespace

//! A store is written as it holds its values: an SQLite column by the type its declaration gives it
//! under SQLite's own rules, a unique index the program does not weigh named before the run, and a
//! PostgreSQL oid as the unsigned number it is.
class tst_StoreTypesLive : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void aSqliteColumnTakesTheValuesItsDeclaredTypeHolds_data();
    void aSqliteColumnTakesTheValuesItsDeclaredTypeHolds();
    void aSqliteKeyTheProgramDoesNotJudgeIsNamed_data();
    void aSqliteKeyTheProgramDoesNotJudgeIsNamed();
    void anOidKeepsEveryNumberItHolds_data();
    void anOidKeepsEveryNumberItHolds();
};

void tst_StoreTypesLive::cleanup()
{
    // The global connection is reset after each test function so the next one does not start on a
    // connection that is already open.
    modKestrova::gADOConnection.reset();
}

void tst_StoreTypesLive::aSqliteColumnTakesTheValuesItsDeclaredTypeHolds_data()
{
    QTest::addColumn<bool>("ado");
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QString>("declared");
    // The storage classes the column's values are kept in.
    QTest::addColumn<QStringList>("held");
    const QStringList whole{u"integer"_s};
    const QStringList number{u"integer"_s, u"real"_s};
    for (const bool ado : {true, false}) {
        for (const bool driver : {true, false}) {
            // The label is a QByteArray because addRow formats it with %s; for example "ADO, the
            // file".
            const QByteArray path = QByteArray(ado ? "ADO, " : "DAO, ") + (driver ? "the SQLite3 driver" : "the file");
            // Names the driver does not know: their "INT", "REAL" or "DEC" says what the column holds.
            QTest::addRow("%s: UNSIGNED INT", path.constData()) << ado << driver << u"UNSIGNED INT"_s << whole;
            QTest::addRow("%s: UNSIGNED BIG INT", path.constData()) << ado << driver << u"UNSIGNED BIG INT"_s << whole;
            QTest::addRow("%s: a name of the schema's own with INT in it", path.constData())
                << ado << driver << u"COUNTINT"_s << whole;
            // BIGREAL has no INT in it but has REAL, so its values are kept as real.
            QTest::addRow("%s: BIGREAL", path.constData()) << ado << driver << u"BIGREAL"_s << QStringList{u"real"_s};
            // DECIMAL matches none of INT, CHAR or REAL and takes numeric affinity, so either
            // integer or real is accepted.
            QTest::addRow("%s: DECIMAL(10,2)", path.constData()) << ado << driver << u"DECIMAL(10,2)"_s << number;
            // Names it reads as they are.
            QTest::addRow("%s: INTEGER", path.constData()) << ado << driver << u"INTEGER"_s << whole;
            QTest::addRow("%s: VARCHAR(20)", path.constData())
                << ado << driver << u"VARCHAR(20)"_s << QStringList{u"text"_s};
        }
    }
}

void tst_StoreTypesLive::aSqliteColumnTakesTheValuesItsDeclaredTypeHolds()
{
    QFETCH(bool, ado);
    QFETCH(bool, driver);
    QFETCH(QString, declared);
    QFETCH(QStringList, held);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    StoreRun store(f);
    // For example "create table t (id integer primary key, n DECIMAL(10,2))".
    store.create({u"create table t (id integer primary key, n "_s + declared + u")"_s});
    store.read(ado, driver);
    createRunScenario();
    setRunQuantity(20);
    const QStringList said = store.run();
    QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
    auto file = db::Database::openFile(store.path());
    // 20 rows are expected, matching setRunQuantity(20).
    QCOMPARE(file->scalar(u"select count(*) from t"_s).toInt(), 20);
    for (db::Recordset rs = file->openRecordset(u"select id, typeof(n), n from t order by id"_s); !rs.eof();
         rs.moveNext()) {
        // Every row's storage class must be one of the held names; the failure text names the row,
        // its value and its class.
        QVERIFY2(held.contains(rs.value(1).toString()),
                 qPrintable(u"row %1 holds %2 as %3"_s.arg(rs.value(0).toString(), rs.value(2).toString(),
                                                           rs.value(1).toString())));
    }
}

void tst_StoreTypesLive::aSqliteKeyTheProgramDoesNotJudgeIsNamed_data()
{
    QTest::addColumn<bool>("driver");
    QTest::addColumn<QString>("index");
    // When this is false the email column's rule is set to exclude it, and the run must then stay
    // silent.
    QTest::addColumn<bool>("written");  // the run writes email
    QTest::addColumn<QString>("named"); // what the read and the check before the run name
    for (const bool driver : {true, false}) {
        const char *path = driver ? "the SQLite3 driver" : "the file";
        QTest::addRow("%s: lower(email), written", path)
            << driver << u"create unique index t_lower on t (lower(email))"_s << true
            << u"the expression lower(email)"_s;
        QTest::addRow("%s: lower(email), left out", path)
            << driver << u"create unique index t_lower on t (lower(email))"_s << false
            << u"the expression lower(email)"_s;
        QTest::addRow("%s: a partial index", path)
            << driver << u"create unique index t_partial on t (email) where id > 0"_s << true
            << u"the condition id > 0"_s;
        QTest::addRow("%s: a column beside an expression", path)
            << driver << u"create unique index t_pair on t (id, substr(email, 1, 3) collate nocase desc)"_s << true
            << u"the expression substr(email, 1, 3)"_s;
    }
}

void tst_StoreTypesLive::aSqliteKeyTheProgramDoesNotJudgeIsNamed()
{
    QFETCH(bool, driver);
    QFETCH(QString, index);
    QFETCH(bool, written);
    QFETCH(QString, named);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    StoreRun store(f);
    store.create({u"create table t (id integer primary key, email varchar(40))"_s, index});
    // The fourth space-separated field of the DDL is the index name, so "create unique index
    // t_lower on ..." gives t_lower.
    const QString key = index.section(u' ', 3, 3);
    const QString atRead = store.read(true, driver);
    // The key must already be named at read time, before any run.
    QVERIFY2(atRead.contains(u"Table t, key "_s + key + u": "_s + named), qPrintable(atRead));
    createRunScenario();
    setRunQuantity(2);
    if (!written) {
        // The rule row must exist; its second and fourth fields are the ids that setColumnRule
        // takes.
        const db::Recordset rule = columnRuleOf(u"email"_s, u"t"_s);
        QVERIFY(!rule.eof());
        GenerationFixture::setColumnRule(long(rule.value(1).toLongLong()), long(rule.value(3).toLongLong()),
                                         u"Flag Exclude"_s, 1);
    }
    const QStringList said = store.run();
    // Both rows are expected whether or not the key is named, so naming the key does not stop the
    // run.
    QCOMPARE(db::Database::openFile(store.path())->scalar(u"select count(*) from t"_s).toInt(), 2);
    if (!written) {
        QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
        return;
    }
    // A written key gives exactly one line, and that line names the key and what the program does
    // not weigh.
    QCOMPARE(said.size(), 1);
    const QString line = u"Table t, key "_s + key +
                         u": the server checks this key itself; the program does not weigh "_s + named + u"."_s;
    QVERIFY2(said.constFirst().contains(line), qPrintable(said.constFirst()));
}

void tst_StoreTypesLive::anOidKeepsEveryNumberItHolds_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<qlonglong>("first");
    for (const char *reader : {"A", "D"}) {
        QTest::addRow("%s: past the largest signed 32-bit number", reader)
            << QString::fromLatin1(reader) << 3000000000LL;
        // Starting at 4294967294, the second row is 4294967295, the largest unsigned 32-bit
        // number.
        QTest::addRow("%s: to the largest oid", reader) << QString::fromLatin1(reader) << 4294967294LL;
    }
}

void tst_StoreTypesLive::anOidKeepsEveryNumberItHolds()
{
    KESTROVA_REQUIRE_PG();
    QFETCH(QString, reader);
    QFETCH(qlonglong, first);
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    const auto schema = readLiveSchema(LiveServerKind::PostgreSQL, u"storeoid"_s,
                                       {u"create table %1.t (k oid unique)"_s}, {u"t"_s}, reader);
    createRunScenario();
    // The range is set to first and first + 1 with a quantity of 2, so the rows expected are
    // exactly those two numbers.
    GenerationFixture::execute(
        u"update [TSO Insert Table Rule] set [Start Range] = ?, [End Range] = ?, [Quantity] = 2"_s, {first, first + 1});
    HeadlessRunWindow window;
    const bool ran = runIntoServer(schema->connect(), window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    QVERIFY2(f.ui().messages.isEmpty(), qPrintable(f.ui().messages.value(0).text));
    QVERIFY(ran);
    // The values are compared as text, so a wrapped or rounded number shows in the failure.
    QCOMPARE(rowsAsText(schema->db(), schema->table(u"t"_s), {u"k"_s}),
             (QList<QStringList>{{QString::number(first)}, {QString::number(first + 1)}}));
}

QTEST_MAIN(tst_StoreTypesLive)
#include "tst_storetypes_live.moc"
