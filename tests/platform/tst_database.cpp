#include "LiveDb.h"

#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/RowStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <sql.h>
#include <sqlext.h>

using namespace kestrova;
using namespace kestrova::db;

namespace
{

//! Column types of each back end for the same logical table.
struct Dialect {
    QString text40;
    QString integer;
    QString bigint;
    QString dbl;
    QString boolean;
    QString date;
    QString time;
    QString timestamp;
    QString blob;
    QString memo;
};

const Dialect sqliteDialect{QStringLiteral("TEXT(40)"), QStringLiteral("INTEGER"),  QStringLiteral("BIGINT"),
                            QStringLiteral("DOUBLE"),   QStringLiteral("BIT"),      QStringLiteral("DATE"),
                            QStringLiteral("TIME"),     QStringLiteral("DATETIME"), QStringLiteral("LONGBLOB"),
                            QStringLiteral("LONGTEXT")};
// The SQLite3 ODBC driver tells types by their declared names; it knows the common ones.
const Dialect sqliteOdbcDialect{QStringLiteral("VARCHAR(40)"), QStringLiteral("INTEGER"),   QStringLiteral("BIGINT"),
                                QStringLiteral("DOUBLE"),      QStringLiteral("BIT"),       QStringLiteral("DATE"),
                                QStringLiteral("TIME"),        QStringLiteral("TIMESTAMP"), QStringLiteral("BLOB"),
                                QStringLiteral("TEXT")};
const Dialect pgDialect{QStringLiteral("varchar(40)"), QStringLiteral("integer"),
                        QStringLiteral("bigint"),      QStringLiteral("double precision"),
                        QStringLiteral("boolean"),     QStringLiteral("date"),
                        QStringLiteral("time"),        QStringLiteral("timestamp"),
                        QStringLiteral("bytea"),       QStringLiteral("text")};

QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.append(char(i));
    }
    return bytes;
}

QString longText()
{
    QString text;
    while (text.size() < 10000) {
        text += QStringLiteral("Zoë ☃ naïve 0123 ");
    }
    return text;
}

const QString quotedText = QStringLiteral("O'Brien said \"hi\"; Zoë ☃ €");

} // namespace

//! Runs a test body and turns a database error into a failure that shows the engine's text.
#define DB_TRY(...)                                                                                                    \
    try {                                                                                                              \
        __VA_ARGS__                                                                                                    \
    } catch (const kestrova::Error &e) {                                                                               \
        QFAIL(qPrintable(e.errorLine() + QStringLiteral(" | ") + e.detail()));                                         \
    }

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boundValuesReadBackEqual_data() { addBackends(); }
    void boundValuesReadBackEqual();
    void aTimestampKeepsItsMicroseconds_data() { addBackends(); }
    void aTimestampKeepsItsMicroseconds();
    void aTimeKeepsEveryDigitOfItsFraction_data() { addBackends(); }
    void aTimeKeepsEveryDigitOfItsFraction();
    void preparedStatementRunsManyTimes_data() { addBackends(); }
    void preparedStatementRunsManyTimes();
    void transactionGuardRollsBackUnlessCommitted_data() { addBackends(); }
    void transactionGuardRollsBackUnlessCommitted();
    void catalogDescribesTablesAndKeys_data() { addBackends(); }
    void catalogDescribesTablesAndKeys();
    void errorsCarryNumberAndText_data() { addBackends(); }
    void errorsCarryNumberAndText();
    void rowsReadOneByOneAreTheRecordsetsRows_data() { addBackends(); }
    void rowsReadOneByOneAreTheRecordsetsRows();

    void encryptedFileOpensOnlyWithItsKey();
    void fileWithoutKeyIsPlainSqlite();
    void openFileNeverCreatesAFile();
    void readOnlyFileRefusesWrites();
    void fileLeftInWriteAheadModeGetsItsJournalBack_data();
    void fileLeftInWriteAheadModeGetsItsJournalBack();
    void recordsetAddsEditsAndRemovesRows();
    void recordsetFieldsAndRowErrors();
    void singleTableQueriesAreUpdatable_data();
    void singleTableQueriesAreUpdatable();
    void jetTypesRoundTripThroughDeclaredTypes_data();
    void jetTypesRoundTripThroughDeclaredTypes();
    void declaredTypeNamesAreRead_data();
    void declaredTypeNamesAreRead();
    void textColumnsKeepLeadingZeros();
    void engineErrorsMapToJetNumbers();
    void embeddedFileAndSqliteOdbcShareTheProcess();
    void aLiveRowWithoutItsServerSkipsOnlyWhenNoServerWasStarted_data();
    void aLiveRowWithoutItsServerSkipsOnlyWhenNoServerWasStarted();

private:
    static void addBackends();
    void openBackend(const QString &backend);
    QString backend() const { return QString::fromLatin1(QTest::currentDataTag()); }
    bool isPg() const { return backend() == QLatin1String("postgresql"); }
    const Dialect &dialect() const
    {
        if (isPg()) {
            return pgDialect;
        }
        return backend() == QLatin1String("sqlite-odbc") ? sqliteOdbcDialect : sqliteDialect;
    }
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    QString m_owner; //!< the PostgreSQL schema of this test; "" for files
};

void TestDatabase::addBackends()
{
    QTest::addColumn<QString>("unused");
    QTest::newRow("embedded") << QString();
    QTest::newRow("sqlite-odbc") << QString();
    QTest::newRow("postgresql") << QString();
}

void TestDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_owner.clear();
    // The suite that runs on every back end names the back end in its data tag.
    const QString name = backend();
    if (name == QLatin1String("embedded") || name == QLatin1String("sqlite-odbc") ||
        name == QLatin1String("postgresql")) {
        openBackend(name);
    }
}

void TestDatabase::openBackend(const QString &backend)
{
    if (backend == QLatin1String("embedded")) {
        m_db = Database::createFile(path(QStringLiteral("embedded.db")));
    } else if (backend == QLatin1String("sqlite-odbc")) {
        m_db = Database::openOdbc(QStringLiteral("Driver=SQLite3;Database=%1;").arg(path(QStringLiteral("odbc.db"))));
    } else {
        KESTROVA_REQUIRE_PG();
        m_db = Database::openOdbc(*test::pgConnectionString());
        // A schema of its own keeps reruns and parallel runs apart.
        m_owner = QStringLiteral("kt_%1_%2")
                      .arg(QCoreApplication::applicationPid())
                      .arg(QRandomGenerator::global()->generate() % 1000000);
        m_db->execute(QStringLiteral("CREATE SCHEMA %1").arg(m_owner));
        m_db->execute(QStringLiteral("SET search_path TO %1").arg(m_owner));
    }
}

void TestDatabase::cleanup()
{
    if (m_db && m_db->isOpen() && !m_owner.isEmpty()) {
        if (m_db->inTransaction()) {
            m_db->rollback();
        }
        m_db->execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_owner));
    }
    m_db.reset();
    m_dir.reset();
}

void TestDatabase::boundValuesReadBackEqual()
{
    DB_TRY({
        const Dialect &d = dialect();
        m_db->execute(
            QStringLiteral("CREATE TABLE vals (id %1 PRIMARY KEY, txt %2, num %1, big %3, dbl %4, flag %5, "
                           "d %6, t %7, ts %8, bin %9, memo %10)")
                .arg(d.integer, d.text40, d.bigint, d.dbl, d.boolean, d.date, d.time, d.timestamp, d.blob, d.memo));
        const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 7, 250));
        const QVariantList first{1,
                                 quotedText,
                                 -42,
                                 Q_INT64_C(9007199254740993),
                                 3.25,
                                 true,
                                 QDate(2024, 2, 29),
                                 QTime(23, 59, 58),
                                 stamp,
                                 everyByte(),
                                 longText()};
        const QString insert = QStringLiteral("INSERT INTO vals (id, txt, num, big, dbl, flag, d, t, ts, bin, memo) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        QCOMPARE(m_db->execute(insert, first), 1);
        QVariantList second{2, QString(), 0, 0, -0.5, false};
        while (second.size() < first.size()) {
            second << QVariant();
        }
        QCOMPARE(m_db->execute(insert, second), 1);
        m_db->execute(QStringLiteral("INSERT INTO vals (id) VALUES (?)"), {3});

        Recordset rs = m_db->openRecordset(QStringLiteral("SELECT * FROM vals WHERE id >= ? ORDER BY id"), {1});
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.fieldCount(), 11);
        QCOMPARE(rs.value(QStringLiteral("txt")).toString(), quotedText);
        QCOMPARE(rs.value(QStringLiteral("num")).toLongLong(), -42);
        QCOMPARE(rs.value(QStringLiteral("big")).toLongLong(), Q_INT64_C(9007199254740993));
        QCOMPARE(rs.value(QStringLiteral("dbl")).toDouble(), 3.25);
        QCOMPARE(rs.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
        QCOMPARE(rs.value(QStringLiteral("flag")).toBool(), true);
        QCOMPARE(rs.value(QStringLiteral("d")).typeId(), QMetaType::QDate);
        QCOMPARE(rs.value(QStringLiteral("d")).toDate(), QDate(2024, 2, 29));
        QCOMPARE(rs.value(QStringLiteral("t")).typeId(), QMetaType::QTime);
        QCOMPARE(rs.value(QStringLiteral("t")).toTime(), QTime(23, 59, 58));
        QCOMPARE(rs.value(QStringLiteral("ts")).typeId(), QMetaType::QDateTime);
        QCOMPARE(rs.value(QStringLiteral("ts")).toDateTime(), stamp);
        QCOMPARE(rs.value(QStringLiteral("bin")).typeId(), QMetaType::QByteArray);
        QCOMPARE(rs.value(QStringLiteral("bin")).toByteArray(), everyByte());
        QCOMPARE(rs.value(QStringLiteral("memo")).toString(), longText());

        rs.moveNext();
        QCOMPARE(rs.value(QStringLiteral("txt")).toString(), QString());
        QVERIFY(!rs.value(QStringLiteral("txt")).isNull()); // an empty text is not null
        QCOMPARE(rs.value(QStringLiteral("flag")).toBool(), false);
        QCOMPARE(rs.value(QStringLiteral("dbl")).toDouble(), -0.5);
        for (const char *name : {"d", "t", "ts", "bin", "memo"}) {
            QVERIFY2(rs.value(QString::fromLatin1(name)).isNull(), name);
        }
        rs.moveNext();
        QVERIFY(rs.value(QStringLiteral("txt")).isNull());
        QVERIFY(rs.value(QStringLiteral("num")).isNull());
        rs.moveNext();
        QVERIFY(rs.eof());

        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM vals WHERE txt = ?"), {quotedText}).toInt(), 1);
        // Text inside the statement itself reaches the driver unchanged too.
        QCOMPARE(
            m_db->scalar(QStringLiteral("SELECT id FROM vals WHERE txt = 'O''Brien said \"hi\"; Zoë ☃ €'")).toInt(), 1);
        QVERIFY(m_db->scalar(QStringLiteral("SELECT txt FROM vals WHERE id = ?"), {99}).isNull());
        if (m_db->backend() == Backend::Odbc) {
            QVERIFY(!rs.updatable());
            QVERIFY_THROWS_EXCEPTION(DbError, rs.addNew());
        }
    })
}

void TestDatabase::aTimestampKeepsItsMicroseconds()
{
    DB_TRY({
        m_db->execute(QStringLiteral("CREATE TABLE stamps (id %1, ts %2)").arg(dialect().integer, dialect().timestamp));
        const Timestamp stamp{QDate(2024, 2, 29), QTime(23, 59, 58), 123456};
        m_db->execute(QStringLiteral("INSERT INTO stamps (id, ts) VALUES (?, ?)"), {1, QVariant::fromValue(stamp)});
        // The SQLite ODBC driver writes any bound timestamp to the millisecond.
        const QString stored = backend() == QLatin1String("sqlite-odbc") ? QStringLiteral("2024-02-29 23:59:58.123")
                                                                         : QStringLiteral("2024-02-29 23:59:58.123456");
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT CAST(ts AS TEXT) FROM stamps")).toString(), stored);
    })
}

void TestDatabase::aTimeKeepsEveryDigitOfItsFraction()
{
    if (backend() == QLatin1String("embedded")) {
        QSKIP("An embedded file keeps a time as the text it was given.");
    }
    DB_TRY({
        m_db->execute(QStringLiteral("CREATE TABLE times (id %1, t %2)").arg(dialect().integer, dialect().time));
        m_db->execute(QStringLiteral("INSERT INTO times (id, t) VALUES (1, '01:02:03'), (2, '23:59:59.999'), "
                                     "(3, '12:34:56.123456'), (4, '23:59:59.250000')"));
        // A time a QTime holds to the millisecond is one; a finer one is its text, all of it.
        const QVariantList expected{QTime(1, 2, 3), QTime(23, 59, 59, 999), QStringLiteral("12:34:56.123456"),
                                    QTime(23, 59, 59, 250)};
        QVariantList read;
        for (Recordset rs = m_db->openRecordset(QStringLiteral("SELECT t FROM times ORDER BY id")); !rs.eof();
             rs.moveNext()) {
            read << rs.value(0);
        }
        QCOMPARE(read, expected);
    })
}

void TestDatabase::preparedStatementRunsManyTimes()
{
    DB_TRY({
        const Dialect &d = dialect();
        m_db->execute(QStringLiteral("CREATE TABLE many (id %1 NOT NULL, label %2)").arg(d.integer, d.text40));
        const auto insert = m_db->prepare(QStringLiteral("INSERT INTO many (id, label) VALUES (?, ?)"));
        Transaction tx(*m_db);
        for (int i = 1; i <= 500; ++i) {
            QCOMPARE(insert->execute({i, QStringLiteral("row %1").arg(i)}), 1);
        }
        tx.commit();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM many")).toInt(), 500);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT sum(id) FROM many")).toLongLong(), 500 * 501 / 2);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT label FROM many WHERE id = ?"), {377}).toString(),
                 QStringLiteral("row 377"));
        const auto update = m_db->prepare(QStringLiteral("UPDATE many SET label = ? WHERE id <= ?"));
        QCOMPARE(update->execute({QStringLiteral("low"), 10}), 10);
        QCOMPARE(update->execute({QStringLiteral("none"), 0}), 0);
    })
}

void TestDatabase::transactionGuardRollsBackUnlessCommitted()
{
    DB_TRY({
        m_db->execute(QStringLiteral("CREATE TABLE tx (id %1)").arg(dialect().integer));
        const auto count = [this] { return m_db->scalar(QStringLiteral("SELECT count(*) FROM tx")).toInt(); };
        {
            Transaction tx(*m_db);
            QVERIFY(m_db->inTransaction());
            m_db->execute(QStringLiteral("INSERT INTO tx (id) VALUES (?)"), {1});
        }
        QVERIFY(!m_db->inTransaction());
        QCOMPARE(count(), 0);
        try {
            Transaction tx(*m_db);
            m_db->execute(QStringLiteral("INSERT INTO tx (id) VALUES (?)"), {2});
            throw DbError(1, QStringLiteral("a later step failed"));
        } catch (const DbError &) {
        }
        QCOMPARE(count(), 0);
        {
            Transaction outer(*m_db);
            m_db->execute(QStringLiteral("INSERT INTO tx (id) VALUES (?)"), {3});
            {
                // The inner guard leaves the decision to the outer one.
                Transaction inner(*m_db);
                m_db->execute(QStringLiteral("INSERT INTO tx (id) VALUES (?)"), {4});
                inner.commit();
                QVERIFY(m_db->inTransaction());
            }
            QVERIFY(m_db->inTransaction());
        }
        QCOMPARE(count(), 0);
        {
            Transaction tx(*m_db);
            m_db->execute(QStringLiteral("INSERT INTO tx (id) VALUES (?)"), {5});
            tx.commit();
        }
        QCOMPARE(count(), 1);
    })
}

void TestDatabase::catalogDescribesTablesAndKeys()
{
    DB_TRY({
        const Dialect &d = dialect();
        const QString small =
            d.text40 == sqliteDialect.text40 ? QStringLiteral("TEXT(10)") : QStringLiteral("varchar(10)");
        m_db->execute(QStringLiteral("CREATE TABLE parent (a %1 NOT NULL, b %2 NOT NULL, name %3, "
                                     "PRIMARY KEY (a, b))")
                          .arg(d.integer, small, d.text40));
        m_db->execute(QStringLiteral("CREATE UNIQUE INDEX parent_name ON parent (name)"));
        m_db->execute(QStringLiteral("CREATE TABLE child (id %1 NOT NULL PRIMARY KEY, pa %1, pb %2, note %3, "
                                     "CONSTRAINT child_parent FOREIGN KEY (pa, pb) REFERENCES parent (a, b))")
                          .arg(d.integer, small, d.memo));
        m_db->execute(QStringLiteral("CREATE VIEW child_view AS SELECT id FROM child"));

        QStringList names;
        for (const TableInfo &t : m_db->tables(m_owner)) {
            names << t.name;
            QCOMPARE(t.owner, m_owner);
            QCOMPARE(t.type, QStringLiteral("TABLE"));
        }
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("child"), QStringLiteral("parent")}));
        const auto withViews = m_db->tables(m_owner, true);
        QVERIFY(std::any_of(withViews.cbegin(), withViews.cend(), [](const TableInfo &t) {
            return t.name == QLatin1String("child_view") && t.type == QLatin1String("VIEW");
        }));
        QVERIFY(m_db->tableExists(QStringLiteral("parent")));
        QVERIFY(!m_db->tableExists(QStringLiteral("nothing_here")));

        const QVector<FieldInfo> cols = m_db->columns(m_owner, QStringLiteral("parent"));
        QCOMPARE(cols.size(), 3);
        QCOMPARE(cols.at(0).name, QStringLiteral("a"));
        QCOMPARE(cols.at(0).position, 1);
        QCOMPARE(cols.at(0).odbcType, SQL_INTEGER);
        QCOMPARE(cols.at(0).nullable, false);
        QVERIFY(!cols.at(0).typeName.isEmpty());
        QCOMPARE(cols.at(1).name, QStringLiteral("b"));
        QCOMPARE(cols.at(1).size, 10);
        QCOMPARE(cols.at(2).name, QStringLiteral("name"));
        QCOMPARE(cols.at(2).position, 3);
        QCOMPARE(cols.at(2).size, 40);
        QCOMPARE(cols.at(2).nullable, true);
        QVERIFY2(cols.at(2).odbcType == SQL_VARCHAR || cols.at(2).odbcType == SQL_WVARCHAR,
                 qPrintable(QString::number(cols.at(2).odbcType)));
        QCOMPARE(cols.at(2).daoType, DaoType::Text);
        QVERIFY(m_db->columns(m_owner, QStringLiteral("nothing_here")).isEmpty());

        QCOMPARE(m_db->primaryKey(m_owner, QStringLiteral("parent")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(m_db->primaryKey(m_owner, QStringLiteral("child")), QStringList{QStringLiteral("id")});

        const QVector<IndexInfo> idx = m_db->indexes(m_owner, QStringLiteral("parent"));
        const auto byName = std::find_if(idx.cbegin(), idx.cend(),
                                         [](const IndexInfo &i) { return i.name == QLatin1String("parent_name"); });
        QVERIFY(byName != idx.cend());
        QVERIFY(byName->unique);
        QVERIFY(!byName->primary);
        QCOMPARE(byName->columns, QStringList{QStringLiteral("name")});
        QVERIFY(!idx.isEmpty() && idx.first().primary);
        QCOMPARE(idx.first().columns, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

        const QVector<ForeignKeyInfo> fks = m_db->foreignKeys(m_owner, QStringLiteral("child"));
        QCOMPARE(fks.size(), 1);
        QCOMPARE(fks.first().table, QStringLiteral("child"));
        QCOMPARE(fks.first().refTable, QStringLiteral("parent"));
        QCOMPARE(fks.first().owner, m_owner);
        QCOMPARE(fks.first().refOwner, m_owner);
        QCOMPARE(fks.first().columns, (QStringList{QStringLiteral("pa"), QStringLiteral("pb")}));
        QCOMPARE(fks.first().refColumns, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(m_db->foreignKeys(m_owner, QStringLiteral("parent")).isEmpty());

        QCOMPARE(m_db->quoteIdentifier(QStringLiteral("odd \"name\"")), QStringLiteral("\"odd \"\"name\"\"\""));
        QVERIFY(!m_db->dbmsName().isEmpty());
    })
}

void TestDatabase::errorsCarryNumberAndText()
{
    try {
        m_db->execute(QStringLiteral("SELEKT nothing"));
        QFAIL("a bad statement ran");
    } catch (const DbError &e) {
        QVERIFY(e.number() != 0);
        QVERIFY(!e.description().isEmpty());
        QVERIFY(e.detail().contains(QStringLiteral("SELEKT nothing")));
        QVERIFY(e.errorLine().startsWith(QStringLiteral("Error: ") + QString::number(e.number()) + QLatin1Char(' ')));
    }
    try {
        m_db->openRecordset(QStringLiteral("SELECT * FROM missing_table WHERE id = ?"), {1});
        QFAIL("a missing table was read");
    } catch (const DbError &e) {
        QVERIFY2(e.description().contains(QStringLiteral("missing_table")), qPrintable(e.description()));
        if (m_db->backend() == Backend::EmbeddedFile) {
            QCOMPARE(e.number(), ErrorNumber::TableNotFound);
        } else {
            QVERIFY(e.number() != 0);
        }
        if (isPg()) {
            QVERIFY2(e.description().contains(QStringLiteral("42P01")), qPrintable(e.description()));
        }
    }
}

void TestDatabase::rowsReadOneByOneAreTheRecordsetsRows()
{
    DB_TRY({
        const Dialect &d = dialect();
        m_db->execute(QStringLiteral("CREATE TABLE streamed (id %1, txt %2, dbl %3)").arg(d.integer, d.text40, d.dbl));
        for (int i = 1; i <= 3; ++i) {
            m_db->execute(QStringLiteral("INSERT INTO streamed (id, txt, dbl) VALUES (?, ?, ?)"),
                          {i, i == 2 ? QVariant() : QVariant(quotedText + QString::number(i)), i + 0.25});
        }
        const QString sql = QStringLiteral("SELECT id, txt, dbl FROM streamed ORDER BY id");
        QVector<QVector<QVariant>> streamed;
        forEachRow(*m_db, sql, [&streamed](const QVector<QVariant> &row) { streamed.append(row); });
        Recordset rs = m_db->openRecordset(sql);
        QCOMPARE(streamed.size(), rs.recordCount());
        for (const QVector<QVariant> &row : std::as_const(streamed)) {
            QCOMPARE(row.size(), rs.fieldCount());
            for (int c = 0; c < row.size(); ++c) {
                QCOMPARE(row.at(c), rs.value(c));
                QCOMPARE(row.at(c).isNull(), rs.value(c).isNull());
            }
            rs.moveNext();
        }
    })
    try {
        forEachRow(*m_db, QStringLiteral("SELECT * FROM missing_table"), [](const QVector<QVariant> &) {});
        QFAIL("a missing table was read");
    } catch (const DbError &e) {
        QVERIFY2(e.description().contains(QStringLiteral("missing_table")), qPrintable(e.description()));
    }
}

// ---- embedded files only ----

void TestDatabase::encryptedFileOpensOnlyWithItsKey()
{
    DB_TRY({
        const QString file = path(QStringLiteral("secret.mdb"));
        {
            auto db = Database::createFile(file, QStringLiteral("pa'ss;word"));
            db->execute(QStringLiteral("CREATE TABLE [Kept] ([Id] INTEGER)"));
            db->execute(QStringLiteral("INSERT INTO [Kept] ([Id]) VALUES (?)"), {7});
        }
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.read(16).startsWith("SQLite format 3"));
        raw.close();

        for (const QString &key : {QString(), QStringLiteral("wrong")}) {
            try {
                Database::openFile(file, key);
                QFAIL("opened without the right key");
            } catch (const DbError &e) {
                QCOMPARE(e.number(), ErrorNumber::NotADatabase);
                QVERIFY(e.description().contains(file));
            }
        }
        auto db = Database::openFile(file, QStringLiteral("pa'ss;word"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT [Id] FROM [Kept]")).toInt(), 7);
        db.reset();
        // Opened again with the key this process derived for it, then once more with a wrong one;
        // another file under the same passphrase has its own salt, so its own key.
        const QString other = path(QStringLiteral("other.mdb"));
        Database::createFile(other, QStringLiteral("pa'ss;word"))
            ->execute(QStringLiteral("CREATE TABLE [Other] ([Id] INTEGER)"));
        for (int time = 0; time < 2; ++time) {
            QCOMPARE(Database::openFile(file, QStringLiteral("pa'ss;word"))
                         ->scalar(QStringLiteral("SELECT [Id] FROM [Kept]"))
                         .toInt(),
                     7);
            QCOMPARE(Database::openFile(other, QStringLiteral("pa'ss;word"))
                         ->scalar(QStringLiteral("SELECT count(*) FROM [Other]"))
                         .toInt(),
                     0);
            try {
                Database::openFile(file, QStringLiteral("pa'ss;word "));
                QFAIL("opened with a wrong key after the right one");
            } catch (const DbError &e) {
                QCOMPARE(e.number(), ErrorNumber::NotADatabase);
            }
        }

        const QString text = path(QStringLiteral("notes.mdb"));
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(
            QByteArray("Standard Jet DB? No, just some text that is long enough to be a header.\n").repeated(20));
        notes.close();
        try {
            Database::openFile(text);
            QFAIL("a text file opened as a database");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), ErrorNumber::NotADatabase);
        }
    })
}

void TestDatabase::fileWithoutKeyIsPlainSqlite()
{
    DB_TRY({
        const QString file = path(QStringLiteral("plain.mdb"));
        Database::createFile(file)->execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.read(16), QByteArray("SQLite format 3", 16));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::createFile(file));
    })
}

void TestDatabase::openFileNeverCreatesAFile()
{
    const QString file = path(QStringLiteral("absent.mdb"));
    try {
        Database::openFile(file);
        QFAIL("a missing file opened");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), ErrorNumber::CannotOpenDatabase);
        QCOMPARE(e.description(), QStringLiteral("Could not find file '%1'.").arg(file));
    }
    QVERIFY(!QFile::exists(file));
    QVERIFY_THROWS_EXCEPTION(DbError, Database::createFile(path(QStringLiteral("no/such/folder/x.mdb"))));
}

void TestDatabase::readOnlyFileRefusesWrites()
{
    DB_TRY({
        const QString file = path(QStringLiteral("ro.mdb"));
        Database::createFile(file)->execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        auto db = Database::openFile(file, {}, true);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
        try {
            db->execute(QStringLiteral("INSERT INTO t (x) VALUES (1)"));
            QFAIL("a read-only file was written");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), 3027);
        }
    })
}

void TestDatabase::fileLeftInWriteAheadModeGetsItsJournalBack_data()
{
    QTest::addColumn<bool>("withLog");
    QTest::newRow("killed during a run: the log is still there") << true;
    QTest::newRow("the journal could not be restored: the log was merged") << false;
}

void TestDatabase::fileLeftInWriteAheadModeGetsItsJournalBack()
{
    QFETCH(bool, withLog);
    DB_TRY({
        const QString file = path(QStringLiteral("target.mdb"));
        Database::createFile(file)->execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        auto running = Database::openFile(file);
        running->execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        running->execute(QStringLiteral("INSERT INTO t (x) VALUES (1)"));
        running->execute(QStringLiteral("INSERT INTO t (x) VALUES (2)"));
        if (!withLog) {
            running->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        // What a killed program leaves behind: the file and, while its log is not merged, the log.
        const QString left = path(QStringLiteral("left.mdb"));
        QVERIFY(QFile::copy(file, left));
        if (withLog) {
            QVERIFY(QFile::copy(file + QStringLiteral("-wal"), left + QStringLiteral("-wal")));
        }
        running.reset();

        auto reopened = Database::openFile(left);
        QCOMPARE(reopened->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        QCOMPARE(reopened->scalar(QStringLiteral("SELECT sum(x) FROM t")).toInt(), 3);
        reopened.reset();
        QVERIFY(!QFile::exists(left + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(left + QStringLiteral("-shm")));

        // Opened only to be read, a file is left as it is.
        Database::openFile(file)->execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        QCOMPARE(Database::openFile(file, {}, true)->scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));
    })
}

void TestDatabase::recordsetAddsEditsAndRemovesRows()
{
    DB_TRY({
        auto db = Database::createFile(path(QStringLiteral("rs.mdb")));
        db->execute(QStringLiteral("CREATE TABLE [People] ([Id] INTEGER PRIMARY KEY, [Name] TEXT(50), "
                                   "[Status] TEXT(1) DEFAULT 'N', [Born] DATETIME)"));
        db->execute(QStringLiteral("INSERT INTO [People] ([Id], [Name]) VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy')"));

        Recordset rs = db->openRecordset(QStringLiteral("select * from [People] where [Id] > ? order by [Id]"), {0});
        QVERIFY(rs.updatable());
        QCOMPARE(rs.tableName(), QStringLiteral("People"));
        QCOMPARE(rs.fieldCount(), 4); // the row key stays hidden

        rs.addNew();
        rs.setValue(QStringLiteral("ID"), 10);
        rs.setValue(QStringLiteral("name"), QStringLiteral("Dee"));
        QCOMPARE(rs.value(QStringLiteral("Name")).toString(), QStringLiteral("Dee"));
        rs.update();
        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(rs.absolutePosition(), 3);
        QCOMPARE(rs.text(QStringLiteral("Name")), QStringLiteral("Dee"));
        QCOMPARE(rs.text(QStringLiteral("status")), QStringLiteral("N")); // the default shows at once
        QVERIFY(rs.value(QStringLiteral("Born")).isNull());

        rs.moveFirst();
        rs.edit();
        rs.setValue(QStringLiteral("Born"), QDateTime(QDate(1990, 5, 17), QTime(8, 30)));
        rs.setValue(QStringLiteral("Id"), 5); // the row key itself changes
        rs.update();
        QCOMPARE(rs.number(QStringLiteral("Id")), 5);
        rs.edit();
        rs.setValue(QStringLiteral("Status"), QStringLiteral("Y"));
        rs.update();
        QCOMPARE(db->scalar(QStringLiteral("SELECT [Status] FROM [People] WHERE [Id] = 5")).toString(),
                 QStringLiteral("Y"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT [Born] FROM [People] WHERE [Id] = 5")).toDateTime(),
                 QDateTime(QDate(1990, 5, 17), QTime(8, 30)));

        rs.edit();
        rs.setValue(QStringLiteral("Name"), QStringLiteral("nobody"));
        rs.cancelUpdate();
        QCOMPARE(rs.text(QStringLiteral("Name")), QStringLiteral("Ann"));

        // Delete, then move on: DAO's pattern, which must not skip the row after the removed one.
        rs.moveFirst();
        rs.moveNext();
        QCOMPARE(rs.text(QStringLiteral("Name")), QStringLiteral("Bob"));
        rs.remove();
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("Name")));
        rs.moveNext();
        QCOMPARE(rs.text(QStringLiteral("Name")), QStringLiteral("Cy"));
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM [People]")).toInt(), 3);
        QVERIFY(db->scalar(QStringLiteral("SELECT [Name] FROM [People] WHERE [Id] = 2")).isNull());

        while (!rs.eof()) {
            rs.remove();
            rs.moveNext();
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM [People]")).toInt(), 1);
    })
}

void TestDatabase::recordsetFieldsAndRowErrors()
{
    DB_TRY({
        auto db = Database::createFile(path(QStringLiteral("errors.mdb")));
        db->execute(QStringLiteral("CREATE TABLE [T] ([Id] INTEGER NOT NULL, [Name] TEXT(20))"));
        Recordset rs = db->openRecordset(QStringLiteral("SELECT [Id], [Name] AS [Label] FROM [T]"));
        QVERIFY(rs.eof());
        QVERIFY(rs.bof());
        QCOMPARE(rs.fieldIndex(QStringLiteral("LABEL")), 1);
        QCOMPARE(rs.field(0).daoType, DaoType::Long);
        QCOMPARE(rs.field(0).nullable, false);
        QCOMPARE(rs.field(1).size, 20);
        try {
            rs.value(QStringLiteral("Id"));
            QFAIL("read a row that is not there");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), 3021);
            QCOMPARE(e.description(), QStringLiteral("No current record."));
        }
        try {
            rs.value(QStringLiteral("Nope"));
            QFAIL("read a field that is not there");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), ErrorNumber::ItemNotFound);
            QCOMPARE(e.description(), QStringLiteral("Item not found in this collection."));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, rs.moveNext());
        rs.addNew();
        rs.setValue(QStringLiteral("Label"), QStringLiteral("through an alias"));
        try {
            rs.update(); // Id may not be null
            QFAIL("a required field was left empty");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), 3314);
        }
        rs.setValue(QStringLiteral("Id"), 1);
        rs.update();
        QCOMPARE(db->scalar(QStringLiteral("SELECT [Name] FROM [T]")).toString(), QStringLiteral("through an alias"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.setValue(QStringLiteral("Id"), 2)); // no addNew or edit
    })
}

void TestDatabase::singleTableQueriesAreUpdatable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("updatable");
    QTest::newRow("brackets") << "select * from [A Table]" << true;
    QTest::newRow("plain, where, order") << "SELECT x, y FROM B WHERE x > 1 ORDER BY y, x" << true;
    QTest::newRow("double quotes and alias") << "select q.x from \"B\" q where q.x in (select x from B)" << true;
    QTest::newRow("limit and semicolon") << "select * from B limit 5;" << true;
    QTest::newRow("join") << "select * from B join [A Table] on B.x = [A Table].x" << false;
    QTest::newRow("comma list") << "select * from B, [A Table]" << false;
    QTest::newRow("group by") << "select x from B group by x" << false;
    QTest::newRow("aggregate") << "select count(*) from B" << false;
    QTest::newRow("distinct") << "select distinct x from B" << false;
    QTest::newRow("union") << "select x from B union select x from B" << false;
    QTest::newRow("view") << "select * from V" << false;
    QTest::newRow("subquery") << "select * from (select * from B)" << false;
}

void TestDatabase::singleTableQueriesAreUpdatable()
{
    QFETCH(QString, sql);
    QFETCH(bool, updatable);
    DB_TRY({
        auto db = Database::createFile(path(QStringLiteral("shape.mdb")));
        db->execute(QStringLiteral("CREATE TABLE [A Table] (x INTEGER); CREATE TABLE B (x INTEGER, y TEXT(5)); "
                                   "CREATE VIEW V AS SELECT x FROM B; INSERT INTO B VALUES (2, 'a');"));
        QCOMPARE(db->openRecordset(sql).updatable(), updatable);
    })
}

void TestDatabase::jetTypesRoundTripThroughDeclaredTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("readType");
    QTest::newRow("Boolean") << int(DaoType::Boolean) << 1 << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("Byte") << int(DaoType::Byte) << 1 << QVariant(200) << int(QMetaType::Int);
    QTest::newRow("Integer") << int(DaoType::Integer) << 2 << QVariant(-32000) << int(QMetaType::Int);
    QTest::newRow("Long") << int(DaoType::Long) << 4 << QVariant(2000000000) << int(QMetaType::LongLong);
    QTest::newRow("Currency") << int(DaoType::Currency) << 8 << QVariant(12.5) << int(QMetaType::Double);
    QTest::newRow("Single") << int(DaoType::Single) << 4 << QVariant(1.5) << int(QMetaType::Double);
    QTest::newRow("Double") << int(DaoType::Double) << 8 << QVariant(2.0) << int(QMetaType::Double);
    QTest::newRow("Date") << int(DaoType::Date) << 8 << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59)))
                          << int(QMetaType::QDateTime);
    QTest::newRow("Binary") << int(DaoType::Binary) << 0 << QVariant(QByteArray("\x01\x00\x02", 3))
                            << int(QMetaType::QByteArray);
    QTest::newRow("Text") << int(DaoType::Text) << 10 << QVariant(QStringLiteral("0042")) << int(QMetaType::QString);
    QTest::newRow("LongBinary") << int(DaoType::LongBinary) << 0 << QVariant(QByteArray("blob"))
                                << int(QMetaType::QByteArray);
    QTest::newRow("Memo") << int(DaoType::Memo) << 0 << QVariant(QStringLiteral("007")) << int(QMetaType::QString);
    QTest::newRow("Guid") << int(DaoType::Guid) << 16
                          << QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))
                          << int(QMetaType::QString);
    QTest::newRow("BigInt") << int(DaoType::BigInt) << 8 << QVariant(Q_INT64_C(-9000000000000000000))
                            << int(QMetaType::LongLong);
    QTest::newRow("VarBinary") << int(DaoType::VarBinary) << 0 << QVariant(QByteArray("vb"))
                               << int(QMetaType::QByteArray);
    QTest::newRow("Char") << int(DaoType::Char) << 3 << QVariant(QStringLiteral("012")) << int(QMetaType::QString);
    QTest::newRow("Numeric") << int(DaoType::Numeric) << 16 << QVariant(10.25) << int(QMetaType::Double);
    QTest::newRow("Decimal") << int(DaoType::Decimal) << 16 << QVariant(-3.0) << int(QMetaType::Double);
    QTest::newRow("Float") << int(DaoType::Float) << 8 << QVariant(0.125) << int(QMetaType::Double);
    QTest::newRow("Time") << int(DaoType::Time) << 8 << QVariant(QTime(7, 6, 5)) << int(QMetaType::QTime);
    QTest::newRow("TimeStamp") << int(DaoType::TimeStamp) << 8
                               << QVariant(QDateTime(QDate(2001, 1, 2), QTime(3, 4, 5, 678)))
                               << int(QMetaType::QDateTime);
}

void TestDatabase::jetTypesRoundTripThroughDeclaredTypes()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    QFETCH(int, readType);
    DB_TRY({
        const auto dao = DaoType(type);
        auto db = Database::createFile(path(QStringLiteral("jet.mdb")));
        db->execute(QStringLiteral("CREATE TABLE [T] ([F] %1)").arg(jetTypeName(dao, size)));
        const QVector<FieldInfo> cols = db->columns({}, QStringLiteral("t"));
        QCOMPARE(cols.size(), 1);
        QCOMPARE(int(cols.first().daoType), type);
        QCOMPARE(cols.first().size, size);
        QCOMPARE(cols.first().odbcType, odbcTypeFromDao(dao));
        QVERIFY(cols.first().odbcType != 0);
        // A column added later shows at once (the upgrade looks for its columns this way).
        db->execute(QStringLiteral("ALTER TABLE [T] ADD COLUMN [Later] %1").arg(jetTypeName(dao, size)));
        QCOMPARE(db->columns({}, QStringLiteral("T")).size(), 2);
        QCOMPARE(db->columns({}, QStringLiteral("T")).last().daoType, dao);

        db->execute(QStringLiteral("INSERT INTO [T] ([F]) VALUES (?)"), {value});
        const QVariant back = db->scalar(QStringLiteral("SELECT [F] FROM [T]"));
        QCOMPARE(back.typeId(), readType);
        QCOMPARE(back, value);
    })
}

void TestDatabase::declaredTypeNamesAreRead_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::newRow("constraints after the type") << "TEXT(50) NOT NULL COLLATE NOCASE" << int(DaoType::Text) << 50;
    QTest::newRow("lower case") << "text(8)" << int(DaoType::Text) << 8;
    QTest::newRow("varchar") << "VARCHAR(20)" << int(DaoType::Text) << 20;
    QTest::newRow("text without length") << "TEXT" << int(DaoType::Memo) << 0;
    QTest::newRow("char") << "CHAR(4)" << int(DaoType::Char) << 4;
    QTest::newRow("int") << "INT" << int(DaoType::Long) << 4;
    QTest::newRow("integer primary key") << "INTEGER PRIMARY KEY" << int(DaoType::Long) << 4;
    QTest::newRow("real") << "REAL" << int(DaoType::Double) << 8;
    QTest::newRow("double precision") << "DOUBLE PRECISION" << int(DaoType::Double) << 8;
    QTest::newRow("blob") << "BLOB" << int(DaoType::LongBinary) << 0;
    QTest::newRow("decimal with digits") << "DECIMAL(10,2)" << int(DaoType::Decimal) << 16;
    QTest::newRow("none") << "" << int(DaoType::Unknown) << 0;
    QTest::newRow("foreign") << "GEOMETRY" << int(DaoType::Unknown) << 0;
}

void TestDatabase::declaredTypeNamesAreRead()
{
    QFETCH(QString, declared);
    QFETCH(int, type);
    QFETCH(int, size);
    int got = -1;
    QCOMPARE(int(daoTypeFromDeclared(declared, &got)), type);
    QCOMPARE(got, size);
}

void TestDatabase::textColumnsKeepLeadingZeros()
{
    DB_TRY({
        auto db = Database::createFile(path(QStringLiteral("zeros.mdb")));
        db->execute(
            QStringLiteral("CREATE TABLE [T] ([A] %1, [B] %2, [C] %3)")
                .arg(jetTypeName(DaoType::Text, 10), jetTypeName(DaoType::Memo), jetTypeName(DaoType::Char, 4)));
        db->execute(QStringLiteral("INSERT INTO [T] VALUES (?, ?, ?)"),
                    {QStringLiteral("0123"), QStringLiteral("0123"), QStringLiteral("0123")});
        QCOMPARE(db->scalar(QStringLiteral("SELECT typeof([A]) || typeof([B]) || typeof([C]) FROM [T]")).toString(),
                 QStringLiteral("texttexttext"));
        const Recordset rs = db->openRecordset(QStringLiteral("SELECT * FROM [T]"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rs.value(i), QVariant(QStringLiteral("0123")));
        }
    })
}

void TestDatabase::engineErrorsMapToJetNumbers()
{
    auto db = Database::createFile(path(QStringLiteral("map.mdb")));
    db->execute(QStringLiteral("CREATE TABLE [T] ([Id] INTEGER PRIMARY KEY, [Code] TEXT(5) UNIQUE)"));
    db->execute(QStringLiteral("INSERT INTO [T] VALUES (1, 'a')"));
    const auto numberOf = [&](const QString &sql) {
        try {
            db->execute(sql);
        } catch (const DbError &e) {
            return e.number();
        }
        return 0L;
    };
    QCOMPARE(numberOf(QStringLiteral("INSERT INTO [T] VALUES (1, 'b')")), 3022L);
    QCOMPARE(numberOf(QStringLiteral("INSERT INTO [T] VALUES (2, 'a')")), 3022L);
    QCOMPARE(numberOf(QStringLiteral("CREATE TABLE [t] ([x] INTEGER)")), 3010L);
    QCOMPARE(numberOf(QStringLiteral("ALTER TABLE [T] ADD COLUMN [code] TEXT(5)")), 3191L);
    QCOMPARE(numberOf(QStringLiteral("DELETE FROM [Gone]")), 3078L);
    QCOMPARE(numberOf(QStringLiteral("SELECT ?")), 3061L);
}

void TestDatabase::aLiveRowWithoutItsServerSkipsOnlyWhenNoServerWasStarted_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("run by hand") << false << QStringLiteral("SKIP") << 0;
    QTest::newRow("the test script started one") << true << QStringLiteral("FAIL!") << 1;
}

void TestDatabase::aLiveRowWithoutItsServerSkipsOnlyWhenNoServerWasStarted()
{
    QFETCH(bool, started);
    QFETCH(QString, outcome);
    QFETCH(int, exitCode);
    // A live row run again in a process of its own, with the server's address taken away.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"KESTROVA_PG_DSN", "KESTROVA_PG_HOST", "KESTROVA_PG_REQUIRED"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (started) {
        environment.insert(QStringLiteral("KESTROVA_PG_REQUIRED"), QStringLiteral("1"));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("boundValuesReadBackEqual:postgresql")});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == exitCode, qPrintable(output));
    const QRegularExpression row(QRegularExpression::escape(outcome) +
                                     QStringLiteral(R"(\s+: TestDatabase::boundValuesReadBackEqual\(postgresql\))"),
                                 QRegularExpression::MultilineOption);
    QVERIFY2(row.match(output).hasMatch(), qPrintable(output));
}

void TestDatabase::embeddedFileAndSqliteOdbcShareTheProcess(){DB_TRY({
    // The statically linked engine and the driver's own SQLite library live side by side.
    auto secret = Database::createFile(path(QStringLiteral("repo.mdb")), QStringLiteral("key"));
    secret->execute(QStringLiteral("CREATE TABLE [R] ([Id] INTEGER)"));
    const QString plainFile = path(QStringLiteral("plain.mdb"));
    auto plain = Database::createFile(plainFile);
    plain->execute(QStringLiteral("CREATE TABLE [P] ([Name] TEXT(20), [When] DATETIME)"));
    plain->execute(QStringLiteral("INSERT INTO [P] VALUES (?, ?)"),
                   {QStringLiteral("Zoë"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))});
    plain->close();

    auto odbc = Database::openOdbc(QStringLiteral("Driver=SQLite3;Database=%1;").arg(plainFile));
    const Recordset rs = odbc->openRecordset(QStringLiteral("SELECT * FROM [P]"));
    QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("Zoë"));
    QCOMPARE(rs.value(QStringLiteral("When")).toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    secret->execute(QStringLiteral("INSERT INTO [R] VALUES (?)"), {1});
    QCOMPARE(secret->scalar(QStringLiteral("SELECT count(*) FROM [R]")).toInt(), 1);
    QCOMPARE(odbc->dbmsName(), QStringLiteral("SQLite"));
})}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
