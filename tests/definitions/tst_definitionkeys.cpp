#include "SchemaReaderSupport.h"
#include "TestSupport.h"

#include "definitions/DefinitionKeys.h"
#include "definitions/SchemaReaders.h"
#include "definitions/SourceColumns.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QDir>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;
using namespace kestrova::modDatabaseMaintenance;
using namespace kestrova::modKestrova;

namespace
{

constexpr long DbsId = 6;

// A key of the row's number beside a unique pair, a text key beside a unique login, unique
// indexes that hold on an expression or on some rows only, and text columns of each collation.
const char *const Ddl[] = {
    "CREATE TABLE route_target (id INTEGER PRIMARY KEY, rule_id INT, gw_id INT, UNIQUE (rule_id, gw_id))",
    "CREATE TABLE accounts (id TEXT PRIMARY KEY, login TEXT UNIQUE COLLATE NOCASE, nick TEXT COLLATE rtrim, "
    "\"odd, name\" TEXT CHECK (\"odd, name\" <> 'x' COLLATE NOCASE), note TEXT DEFAULT 'a COLLATE b', "
    "[square] VARCHAR(10) COLLATE \"NoCase\")",
    "CREATE TABLE shaped (a INT, b INT, c TEXT)",
    "CREATE UNIQUE INDEX shaped_partial ON shaped (a) WHERE b > 0",
    "CREATE UNIQUE INDEX shaped_expression ON shaped (lower(c))",
    "CREATE UNIQUE INDEX shaped_mixed ON shaped (a, lower(c))",
    "CREATE UNIQUE INDEX shaped_pair ON shaped (b, a)",
    "CREATE INDEX shaped_plain ON shaped (c)",
    // The index's text read where the pragmas name no column: quotes, commas and parentheses in its
    // names and literals, a part's collation and order, a condition that ends the statement.
    "CREATE TABLE \"odd (t)\" (\"x, y\" TEXT, z INT)",
    "CREATE UNIQUE INDEX \"odd (ix)\" ON \"odd (t)\" (z, coalesce(\"x, y\", ',)') COLLATE NOCASE DESC) "
    "WHERE z <> 0 AND \"x, y\" <> ')'",
    // An index that compares a column by a collation of its own, one that compares by the
    // column's, and one that names a collation other than the column's NOCASE.
    "CREATE TABLE names (id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT COLLATE NOCASE, tag TEXT COLLATE "
    "NOCASE)",
    "CREATE UNIQUE INDEX names_name ON names (name COLLATE nocase)",
    "CREATE UNIQUE INDEX names_code ON names (code)",
    "CREATE UNIQUE INDEX names_tag ON names (id, tag COLLATE binary)",
};

} // namespace

//! The keys and collations a definition read from an SQLite database keeps of it, and how they
//! follow the definition's tables and columns.
class tst_DefinitionKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachKeyOfTheSourceIsKeptApart_data();
    void eachKeyOfTheSourceIsKeptApart();
    void aCreateTableDeclaresEachColumnsCollation_data();
    void aCreateTableDeclaresEachColumnsCollation();
    void aKeyGoesWithItsTableAndColumns();
    void aKeyKeptBeforeItsNullsHoldsThemApart();

private:
    QString path(const QString &name) const { return QDir(m_fixture->folder()).filePath(name); }
    db::Database &repo() { return *gRepository; }

    std::unique_ptr<test::ReadFixture> m_fixture;
};

void tst_DefinitionKeys::init()
{
    m_fixture = std::make_unique<test::ReadFixture>();
    QVERIFY(m_fixture->isValid());
    auto db = db::Database::createFile(path(u"keys.mdb"_s));
    for (const char *statement : Ddl) {
        db->execute(QString::fromUtf8(statement));
    }
}

void tst_DefinitionKeys::cleanup()
{
    m_fixture.reset();
}

void tst_DefinitionKeys::eachKeyOfTheSourceIsKeptApart_data()
{
    test::addEngineReadPaths();
}

void tst_DefinitionKeys::eachKeyOfTheSourceIsKeptApart()
{
    QFETCH(bool, ado);
    QFETCH(bool, driver);
    auto source = driver ? db::Database::openOdbc(u"Driver=SQLite3;Database=%1;"_s.arg(path(u"keys.mdb"_s)))
                         : db::Database::openFile(path(u"keys.mdb"_s), {}, true);
    SchemaReadOptions options;
    options.odbc = driver && !ado;
    if (ado) {
        readSchemaADO(*source, repo(), DbsId, options);
    } else {
        readSchemaDAO(*source, repo(), DbsId, options);
    }
    // The index on an expression, and the one that holds only where b > 0, are kept as keys the
    // program does not judge, on the columns they read; the engine names the indexes of its
    // constraints itself. An index's own collation of a column is kept where it is not the column's.
    KESTROVA_COMPARE_ROWS(
        test::keyRows(repo(), DbsId),
        (QStringList{
            u"accounts|P|sqlite_autoindex_accounts_1|id"_s,
            u"accounts|U|sqlite_autoindex_accounts_2|login"_s,
            u"names|P|primary key|id"_s,
            u"names|U|names_tag|id,tag collate BINARY"_s,
            u"names|U|names_code|code"_s,
            u"names|U|names_name|name collate NOCASE"_s,
            u"odd (t)|U|odd (ix)|z,x, y|not judged: the condition z <> 0 AND \"x, y\" <> ')' and the expression "
            "coalesce(\"x, y\", ',)')"_s,
            u"route_target|P|primary key|id"_s,
            u"route_target|U|sqlite_autoindex_route_target_1|rule_id,gw_id"_s,
            u"shaped|U|shaped_pair|b,a"_s,
            u"shaped|U|shaped_mixed|a,c|not judged: the expression lower(c)"_s,
            u"shaped|U|shaped_expression|c|not judged: the expression lower(c)"_s,
            u"shaped|U|shaped_partial|a,b|not judged: the condition b > 0"_s,
        }));
    // Text compares by the collation its column declares, BINARY where it declares none; a
    // COLLATE in a check or a default is not the column's.
    KESTROVA_COMPARE_ROWS(test::collationRows(repo(), DbsId), (QStringList{
                                                                  u"accounts.id|BINARY|N"_s,
                                                                  u"accounts.login|NOCASE|N"_s,
                                                                  u"accounts.nick|RTRIM|N"_s,
                                                                  u"accounts.odd, name|BINARY|N"_s,
                                                                  u"accounts.note|BINARY|N"_s,
                                                                  u"accounts.square|NOCASE|N"_s,
                                                                  u"names.name|BINARY|N"_s,
                                                                  u"names.code|NOCASE|N"_s,
                                                                  u"names.tag|NOCASE|N"_s,
                                                                  u"odd (t).x, y|BINARY|N"_s,
                                                                  u"shaped.c|BINARY|N"_s,
                                                              }));
}

void tst_DefinitionKeys::aCreateTableDeclaresEachColumnsCollation_data()
{
    QTest::addColumn<QString>("ddl");
    QTest::addColumn<QStringList>("collations"); // column=collation, sorted by column

    QTest::newRow("none declared") << u"CREATE TABLE t (a TEXT, b INT)"_s << QStringList{u"a=BINARY"_s, u"b=BINARY"_s};
    QTest::newRow("built-in names in any case")
        << u"create table t (a text collate nocase, b text COLLATE Rtrim, c text collate binary)"_s
        << QStringList{u"a=NOCASE"_s, u"b=RTRIM"_s, u"c=BINARY"_s};
    QTest::newRow("a collation of the application's keeps its name")
        << u"CREATE TABLE t (a TEXT COLLATE \"My Order\")"_s << QStringList{u"a=My Order"_s};
    QTest::newRow("a string is no collation")
        << u"CREATE TABLE t (a TEXT DEFAULT 'x COLLATE RTRIM', b TEXT DEFAULT 'it''s' COLLATE NOCASE)"_s
        << QStringList{u"a=BINARY"_s, u"b=NOCASE"_s};
    QTest::newRow("quoted names, commas and parentheses")
        << u"CREATE TABLE \"t\" (\"a, (b)\" VARCHAR(10, 2) COLLATE NOCASE, `c` TEXT, [d] TEXT "
           "CHECK (d <> 'x' COLLATE NOCASE), e TEXT DEFAULT ('COLLATE RTRIM'), PRIMARY KEY (a), "
           "UNIQUE (c COLLATE NOCASE))"_s
        << QStringList{u"a, (b)=NOCASE"_s, u"c=BINARY"_s, u"d=BINARY"_s, u"e=BINARY"_s};
}

void tst_DefinitionKeys::aCreateTableDeclaresEachColumnsCollation()
{
    QFETCH(QString, ddl);
    QFETCH(QStringList, collations);
    const QHash<QString, QString> declared = declaredCollations(ddl);
    QStringList read;
    for (auto it = declared.cbegin(); it != declared.cend(); ++it) {
        read << it.key() + u'=' + it.value();
    }
    read.sort();
    QCOMPARE(read, collations);
}

void tst_DefinitionKeys::aKeyGoesWithItsTableAndColumns()
{
    auto source = db::Database::openFile(path(u"keys.mdb"_s), {}, true);
    readSchemaADO(*source, repo(), DbsId, {});
    const auto tableId = [this](const QString &name) {
        return long(
            repo()
                .scalar(u"select [Id] from [Table] where [FK DBS Id] = ? and [Name] = ?"_s, {qlonglong(DbsId), name})
                .toLongLong());
    };
    // A key without one of its columns would be another, narrower key: it goes whole.
    definitionKeys::deleteKeysOfColumn(repo(), DbsId, tableId(u"route_target"_s), 3);
    definitionKeys::deleteKeysOfTable(repo(), DbsId, tableId(u"names"_s));
    const QStringList shaped{
        u"shaped|U|shaped_pair|b,a"_s,
        u"shaped|U|shaped_mixed|a,c|not judged: the expression lower(c)"_s,
        u"shaped|U|shaped_expression|c|not judged: the expression lower(c)"_s,
        u"shaped|U|shaped_partial|a,b|not judged: the condition b > 0"_s,
    };
    KESTROVA_COMPARE_ROWS(
        test::keyRows(repo(), DbsId),
        (QStringList{
             u"accounts|P|sqlite_autoindex_accounts_1|id"_s,
             u"accounts|U|sqlite_autoindex_accounts_2|login"_s,
             u"odd (t)|U|odd (ix)|z,x, y|not judged: the condition z <> 0 AND \"x, y\" <> ')' and the expression "
             "coalesce(\"x, y\", ',)')"_s,
             u"route_target|P|primary key|id"_s,
         } +
         shaped));
    definitionKeys::deleteKeysOfTable(repo(), DbsId, tableId(u"accounts"_s));
    definitionKeys::deleteKeysOfTable(repo(), DbsId, tableId(u"odd (t)"_s));
    KESTROVA_COMPARE_ROWS(test::keyRows(repo(), DbsId), QStringList{u"route_target|P|primary key|id"_s} + shaped);
    // A key copied to a table that lacks one of its columns is left out.
    repo().execute(u"insert into [Table] ([Id], [Name], [FK DBS Id]) values (1, 'SHAPED', 9)"_s);
    repo().execute(u"insert into [Column] ([Id], [Name], [FK TAB Id], [FK DBS Id]) values (1, 'B', 1, 9), "
                   "(2, 'C', 1, 9)"_s);
    definitionKeys::replaceKeys(repo(), 9, 1, {{u"old"_s, false, {2}, false}});
    // Only the key on lower(c) reads no column but C.
    definitionKeys::copyKeys(repo(), DbsId, tableId(u"shaped"_s), 9, 1, true);
    QCOMPARE(test::keyRows(repo(), 9),
             QStringList{u"SHAPED|U|shaped_expression|C|not judged: the expression lower(c)"_s});
    repo().execute(u"insert into [Column] ([Id], [Name], [FK TAB Id], [FK DBS Id]) values (3, 'A', 1, 9)"_s);
    definitionKeys::copyKeys(repo(), DbsId, tableId(u"shaped"_s), 9, 1, true);
    QCOMPARE(test::keyRows(repo(), 9), (QStringList{
                                           u"SHAPED|U|shaped_pair|B,A"_s,
                                           u"SHAPED|U|shaped_mixed|A,C|not judged: the expression lower(c)"_s,
                                           u"SHAPED|U|shaped_expression|C|not judged: the expression lower(c)"_s,
                                           u"SHAPED|U|shaped_partial|A,B|not judged: the condition b > 0"_s,
                                       }));
    // Whether its nulls are one value, the collation it compares a column by and the leading
    // characters it holds of one go with the key; so does a key the program does not judge.
    definitionKeys::replaceKeys(repo(), 9, 1,
                                {{u"pair"_s, false, {3, 1}, true, {QString(), u"NOCASE"_s}, {0, 10}},
                                 {u"lowered"_s, false, {1}, false, {}, {}, u"the expression lower(b)"_s}});
    repo().execute(u"insert into [Column] ([Id], [Name], [FK TAB Id], [FK DBS Id]) values (1, 'A', 2, 9), "
                   "(2, 'B', 2, 9)"_s);
    definitionKeys::copyKeys(repo(), 9, 1, 9, 2, false);
    const QVector<definitionKeys::StoredKey> copied = definitionKeys::storedKeys(repo(), 9, 2);
    QCOMPARE(copied.size(), 2);
    QVERIFY(copied.first().nullsNotDistinct);
    QCOMPARE(copied.first().columnIds, (QVector<long>{1, 2}));
    QCOMPARE(copied.first().collations, (QStringList{QString(), u"NOCASE"_s}));
    QCOMPARE(copied.first().prefixes, (QList<qint32>{0, 10}));
    QVERIFY(copied.first().judged());
    QCOMPARE(copied.last().columnIds, QVector<long>{2});
    QCOMPARE(copied.last().notJudged, u"the expression lower(b)"_s);
    // The judgement takes only the keys it judges.
    QCOMPARE(definitionKeys::judgedKeys(repo(), 9, 2).size(), 1);
}

void tst_DefinitionKeys::aKeyKeptBeforeItsNullsHoldsThemApart()
{
    // A repository that kept the server's keys before whether their nulls are one value.
    repo().execute(u"drop table [Table Key Column]"_s);
    repo().execute(u"create table [Table Key Column] ([FK DBS Id] INTEGER NOT NULL, [FK TAB Id] INTEGER NOT NULL, "
                   "[Key Id] INTEGER NOT NULL, [Key Name] TEXT(255), [Flag Primary Key] BIT, "
                   "[Sort Order] INTEGER NOT NULL, [FK COL Id] INTEGER NOT NULL, "
                   "PRIMARY KEY ([FK DBS Id], [FK TAB Id], [Key Id], [Sort Order]))"_s);
    repo().execute(u"insert into [Table Key Column] values (9, 1, 1, 'pair', 0, 1, 2), (9, 1, 1, 'pair', 0, 2, 1)"_s);
    modOptionsMaintenance::CheckRepositoryVersion();
    QVector<definitionKeys::StoredKey> keys = definitionKeys::storedKeys(repo(), 9, 1);
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.first().columnIds, (QVector<long>{2, 1}));
    QVERIFY(!keys.first().nullsNotDistinct);
    // Nor did it keep an index's own collation: each column compares by its own until read again.
    QCOMPARE(keys.first().collations, (QStringList{QString(), QString()}));
    // Nor the leading characters of a prefix, nor keys the program does not judge: each column is
    // held whole, and the key is judged, as before.
    QCOMPARE(keys.first().prefixes, (QList<qint32>{0, 0}));
    QVERIFY(keys.first().judged());
    QCOMPARE(definitionKeys::judgedKeys(repo(), 9, 1).size(), 1);
    keys.first().nullsNotDistinct = true;
    keys.first().collations = {u"NOCASE"_s};
    keys.first().prefixes = {5};
    definitionKeys::replaceKeys(repo(), 9, 1, keys);
    QVERIFY(definitionKeys::storedKeys(repo(), 9, 1).first().nullsNotDistinct);
    QCOMPARE(definitionKeys::storedKeys(repo(), 9, 1).first().collations, (QStringList{u"NOCASE"_s, QString()}));
    QCOMPARE(definitionKeys::storedKeys(repo(), 9, 1).first().prefixes, (QList<qint32>{5, 0}));
}

QTEST_MAIN(tst_DefinitionKeys)
#include "tst_definitionkeys.moc"
