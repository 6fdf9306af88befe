#include "GenerationFixture.h"
#include "LiveRunSupport.h"
#include "LiveServers.h"

#include "generation/modGenerateData.h"
#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

//! The test's own database on the MariaDB server: dropped with everything in it at the end.
const QString Database = u"kestrova_eventkeys"_s;

std::unique_ptr<db::Database> openDatabase()
{
    return liveServer(LiveServerKind::MariaDB).open(Database);
}

} // namespace

//! A key of an event store on MariaDB: a kind the run leaves out (an ENUM), the parent's row and
//! a number of its own.
class tst_TableKeysMariaDB : public QObject
{
    Q_OBJECT

private slots:
    void aKeyWithALeftOutPartIsToldBeforeTheRun();
};

void tst_TableKeysMariaDB::aKeyWithALeftOutPartIsToldBeforeTheRun()
{
    KESTROVA_REQUIRE_MARIADB();
    GenerationFixture f(false);
    QVERIFY(f.isValid());
    LiveSchema database(LiveServerKind::MariaDB, Database);
    database.execute({u"create table event_parent (id bigint unsigned primary key) engine=InnoDB"_s,
                      u"create table event_log (kind enum('A','H') not null, parent_id bigint unsigned not null, "
                      "idx int not null, primary key (kind, parent_id, idx), "
                      "foreign key (parent_id) references event_parent (id)) engine=InnoDB"_s});
    readThrough(u"A"_s, *openDatabase());
    keepOnlyTables({u"event_parent"_s, u"event_log"_s});
    createRunScenario();
    setRunQuantity(100);

    // The ENUM is read as a Blob and left out: the server gives every row its first member.
    const db::Recordset kind = columnRuleOf(u"kind"_s, u"event_log"_s);
    QVERIFY(!kind.eof());
    QCOMPARE(modKestrova::gRepository
                 ->scalar(u"select [Flag Exclude] from [TSO Insert Column Rule] where [Id] = ?"_s, {kind.value(0)})
                 .toInt(),
             1);
    // Every event takes a parent's row in turn, 50 for each of the parent's 100 rows.
    const db::Recordset child = columnRuleOf(u"parent_id"_s, u"event_log"_s);
    const db::Recordset parent = columnRuleOf(u"id"_s, u"event_parent"_s);
    QVERIFY(!child.eof() && !parent.eof());
    const long childRule = long(child.number(u"FK TTR Id"_s));
    GenerationFixture::addDependency(childRule, long(child.number(u"FK TAB Id"_s)), long(child.number(u"FK COL Id"_s)),
                                     long(parent.number(u"FK TTR Id"_s)), long(parent.number(u"FK TAB Id"_s)),
                                     long(parent.number(u"FK COL Id"_s)), 1);
    GenerationFixture::setTableRule(childRule, u"Quantity"_s, 5000);

    HeadlessRunWindow window;
    const bool ran = runIntoServer(openDatabase(), window, u"Sybase"_s);
    QVERIFY(!ran);
    QVERIFY(!f.ui().messages.isEmpty());
    const QString message = f.ui().messages.first().text;
    QVERIFY2(message.startsWith(u"The rule for table event_log makes 5000 rows, but its key parent_id, idx takes "
                                "its values from the 100 rows of table event_parent"_s),
             qPrintable(message));
    // Told before the run: nothing was sent.
    QCOMPARE(openDatabase()->scalar(u"select count(*) from event_log"_s).toInt(), 0);
    QCOMPARE(openDatabase()->scalar(u"select count(*) from event_parent"_s).toInt(), 0);
}

QTEST_MAIN(tst_TableKeysMariaDB)
#include "tst_tablekeys_mariadb.moc"
