#include "CollationPairs.h"
#include "LiveServers.h"

#include "platform/Errors.h"
#include "target/TargetQuestions.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;
using textCollation::Server;

//! Two texts are one key where the connected server holds them as one: every pair of a table of
//! pairs, under each collation, as the run's collations weigh it (asked of the server) and as the
//! server itself answers a second insert into a unique column of that collation.
class TestServerCollations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneKeyWhereTheServerHoldsOne_data();
    void oneKeyWhereTheServerHoldsOne();

private:
    std::map<LiveServerKind, std::unique_ptr<LiveSchema>> m_schemas;
    int m_tables = 0;
};

namespace
{

const QString Schema = u"kestrova_servercollations"_s;

} // namespace

void TestServerCollations::initTestCase()
{
    for (const LiveServerKind kind : liveServerKinds()) {
        if (!liveServer(kind).connectionString()) {
            continue;
        }
        auto schema = std::make_unique<LiveSchema>(kind, Schema);
        if (kind == LiveServerKind::PostgreSQL) {
            collationPairs::createPostgresCollations(*schema);
        }
        m_schemas[kind] = std::move(schema);
    }
}

void TestServerCollations::cleanupTestCase()
{
    m_schemas.clear();
}

void TestServerCollations::oneKeyWhereTheServerHoldsOne_data()
{
    collationPairs::addCollationRows();
}

//! The run's collation, asked of the server, and the server's own answer agree on every pair.
void TestServerCollations::oneKeyWhereTheServerHoldsOne()
{
    QFETCH(LiveServerKind, server);
    QFETCH(QString, column);
    QFETCH(QString, collation);
    QFETCH(QString, nativeType);
    KESTROVA_REQUIRE_SERVER(server);
    LiveSchema &schema = *m_schemas.at(server);
    const QString table = schema.table(u"t"_s + QString::number(++m_tables));
    schema.execute({u"create table "_s + table + u" (v "_s + column + u" primary key)"_s});

    const Server kind = server == LiveServerKind::MariaDB ? Server::MariaDB : Server::PostgreSQL;
    const bool fixedWidth = nativeType == u"bpchar"_s;
    QElapsedTimer asking;
    asking.start();
    const textCollation::TargetCollations collations =
        target::TargetQuestions(schema.db()).collations(textCollation::TargetCollations(kind));
    const textCollation::TextCollation compared = collations.of(collation, nativeType, fixedWidth);
    qInfo("%s read in %lld ms", qPrintable(collation), qint64(asking.elapsed()));

    QStringList differ;
    for (const auto &[first, second] : collationPairs::pairs()) {
        const std::optional<bool> one = collationPairs::serverHoldsOne(schema.db(), table, first, second);
        if (!one) {
            continue;
        }
        if ((compared.keyOf(first) == compared.keyOf(second)) != *one) {
            differ << first + u" / "_s + second + (*one ? u": one to the server"_s : u": apart to the server"_s);
        }
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u"; "_s)));
}

QTEST_GUILESS_MAIN(TestServerCollations)
#include "tst_servercollations.moc"
