/*
 * Checks that a generation run writes no child row whose foreign key names a parent row the run
 * did not write, across key shapes and targets. Each test builds a CUSTOMER and ORDERS definition
 * through the fixtures and points the modKestrova globals at the target. It then runs generation
 * through a headless window and checks the messages the scripted UI collected, the window's record
 * of ended tables and what the target holds. File targets start from an earlier file, so a stopped
 * run can be checked to have left it unchanged; database targets get their tables created inside
 * each test. Answers to the run's questions are set on the UI before the run.
 */
#include "LiveServers.h"
#include "ValueSourceFixture.h"

#include "platform/Database.h"
#include "ruleeditor/modParentChildDiagram.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <optional>

using namespace kestrova;
using namespace kestrova::test;
using namespace Qt::StringLiterals;

namespace
{

// Schema of the live server's tables; also given as the tables' owner, so the run's SQL qualifies
// CUSTOMER and ORDERS with it.
const QString Schema = u"gen65live"_s;

//! How ORDERS takes its key to CUSTOMER. The composite keys: REGION and CUST_ID together; with
//! every customer in region 1, so that a missing customer's region is one that was written; with
//! the orders' REGION null, which names no customer at all.
enum class KeyShape { Diagram, DiagramWithParent, Composite, CompositeOneRegion, CompositeNullPart, UserRule };

// The three composite shapes add REGION to both tables and a second key column, and the table
// builders and orphan query branch on this.
bool isComposite(KeyShape shape)
{
    return shape == KeyShape::Composite || shape == KeyShape::CompositeOneRegion ||
           shape == KeyShape::CompositeNullPart;
}
// Where runInto sends the rows: Script and Delimited write a file, while Embedded and Server write
// to a database.
enum class Target { Script, Delimited, Embedded, Server };

// Used only to build readable data row names, prefixed with the server's name for the Server
// target.
QString targetName(Target target)
{
    switch (target) {
    case Target::Script:
        return u"script"_s;
    case Target::Delimited:
        return u"delimited file"_s;
    case Target::Embedded:
        return u"embedded target"_s;
    case Target::Server:
        return u"test server"_s;
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

//! Marks a column as a column of the foreign key `key` to a parent column, as a schema read does.
void makeForeignKey(long table, long column, long parentTable, long parentColumn, const QString &key)
{
    // Writes the column catalog directly, as a schema read would. The composite shapes call this
    // twice with the same key name, so REGION and CUST_ID make up one key.
    GenerationFixture::execute(
        u"update [Column] set [Role] = 'Foreign Key', [FK COL TAB Id] = ?, [FK COL Id] = ?,"
        " [Foreign Key Name] = ? where [FK TAB Id] = ? and [Id] = ?"_s,
        {qlonglong(parentTable), qlonglong(parentColumn), key, qlonglong(table), qlonglong(column)});
}

//! Sets the key of a child column in Set Foreign Keys as the panel shows it, with the increment
//! and "Add parent table" (generate) changed; a parent range when given replaces the panel's.
long setForeignKey(long childRule, long childTable, long childColumn, long parentTable, long parentColumn,
                   long increment, bool generate, long parentStart = 0, long parentEnd = 0)
{
    using namespace modKestrova;
    // The save reads these globals, so they must be set before fReadForeignKey and SaveDependency;
    // the parent rule id is reset to 0 each call.
    gTTRId = childRule;
    gFKChildTABId = childTable;
    gFKChildCOLId = childColumn;
    gFKParentTABId = parentTable;
    gFKParentCOLId = parentColumn;
    gFKParentTTRId = 0;
    // What the panel shows for this child column, read before any value is changed.
    const modParentChildDiagram::ForeignKeyDetails shown = modParentChildDiagram::fReadForeignKey(childColumn);
    modParentChildDiagram::PanelValues values;
    values.childStart = shown.childStart;
    values.childEnd = shown.childEnd;
    // The parent end follows the start: both given or neither. For example (101, 200) replaces the
    // shown range, while (0, 0) keeps it.
    values.parentStart = parentStart > 0 ? parentStart : shown.parentStart;
    values.parentEnd = parentStart > 0 ? parentEnd : shown.parentEnd;
    values.generate = generate;
    values.perParent = shown.perParent;
    values.increment = increment;
    values.foreignKeyLoaded = true;
    // The id of the parent rule the save returns; the DiagramWithParent shape adds the names file
    // to it, since there that rule writes the customers.
    return modParentChildDiagram::SaveDependency(values).parentRuleId;
}

//! A values file of three names.
void readNamesFromThreeLines(ValueSourceFixture &f, long rule, long table, long name)
{
    // Three lines, so a rule of 5 rows runs out of names after row 3; the tests expect that rule
    // to end there, as "CUSTOMER 3 of 5".
    const QString path = f.writeFile(u"names.txt"_s, "Ann\nBob\nCy\n");
    ValueSourceFixture::addValueSource(rule, table, name, u"D"_s,
                                       {{u"Name and Path"_s, path},
                                        {u"Delimiter"_s, u","_s},
                                        {u"Delimited Field Number"_s, 1},
                                        {u"Code Input Value In Quotes"_s, u"N"_s},
                                        {u"If End of File"_s, u"S"_s}});
}

//! The ids of the scenario of CUSTOMER and ORDERS.
struct Scenario {
    // Id of the CUSTOMER table.
    long customer = 0;
    // Id of CUSTOMER's CUST_ID column, the key's parent column.
    long custId = 0;
    // Id of CUSTOMER's NAME column, filled from the names file.
    long name = 0;
    long customerRule = 0; //!< the table's own rule; 0 where the key's parent rule writes the customers
    // ORDERS' rule, which writes the child rows.
    long orderRule = 0;
};

//! CUSTOMER's rule writes rows 1 to 5 whose names run out after 3; ORDERS has childRows rows and
//! takes its key, in the shape given, a customer every second row.
Scenario customersAndOrders(ValueSourceFixture &f, KeyShape shape, int childRows, const QString &owner)
{
    // The REGION columns exist only for composite shapes; their ids stay 0 otherwise and are then
    // used only behind a composite check.
    Scenario s;
    const bool composite = isComposite(shape);
    s.customer = f.addTable(u"CUSTOMER"_s, owner);
    const long region = composite ? f.addColumn(s.customer, u"REGION"_s, u"Integer"_s) : 0;
    s.custId = f.addColumn(s.customer, u"CUST_ID"_s, u"Integer"_s);
    s.name = f.addColumn(s.customer, u"NAME"_s, u"Character"_s, 20);
    const long orders = f.addTable(u"ORDERS"_s, owner);
    f.addColumn(orders, u"ORDER_ID"_s, u"Integer"_s);
    const long orderRegion = composite ? f.addColumn(orders, u"REGION"_s, u"Integer"_s) : 0;
    const long orderCust = f.addColumn(orders, u"CUST_ID"_s, u"Integer"_s);
    makeForeignKey(orders, orderCust, s.customer, s.custId, u"FK_ORDERS_CUSTOMER"_s);
    if (composite) {
        makeForeignKey(orders, orderRegion, s.customer, region, u"FK_ORDERS_CUSTOMER"_s);
    }
    // With Add parent table, CUSTOMER gets no rule of its own; the rule the save creates writes
    // the customers and gets the names file at the branch below.
    if (shape != KeyShape::DiagramWithParent) {
        s.customerRule = f.addTableRule(s.customer, 1, 5, 5);
        readNamesFromThreeLines(f, s.customerRule, s.customer, s.name);
    }
    // With an increment of 2, order r names customer (r + 1) / 2 in integer division: rows 1 to 6
    // name customers 1 to 3, and row 7 names customer 4.
    s.orderRule = f.addTableRule(orders, 1, childRows, childRows);
    if (shape == KeyShape::UserRule) {
        // The user rule shape skips the panel and ties the key straight to CUSTOMER's own rule,
        // with the same increment of 2.
        GenerationFixture::addDependency(s.orderRule, orders, orderCust, s.customerRule, s.customer, s.custId, 2);
    } else {
        // For composite keys the panel is opened on the REGION column; both columns share the key
        // name, so one save covers the key.
        const long parentRule = setForeignKey(s.orderRule, orders, composite ? orderRegion : orderCust, s.customer,
                                              composite ? region : s.custId, 2, shape == KeyShape::DiagramWithParent);
        if (shape == KeyShape::DiagramWithParent) {
            readNamesFromThreeLines(f, parentRule, s.customer, s.name);
        }
    }
    if (shape == KeyShape::CompositeOneRegion) {
        // In the rule that writes the customers and in the one the key takes its rows from.
        GenerationFixture::execute(u"update [TSO Insert Column Rule] set [Constant Value] = '1' where [FK TAB Id] = ?"
                                   " and [FK COL Id] = ?"_s,
                                   {qlonglong(s.customer), qlonglong(region)});
    } else if (shape == KeyShape::CompositeNullPart) {
        // The test expects this setting to leave every order's REGION null.
        GenerationFixture::setColumnRule(s.orderRule, orderRegion, u"Code Generate Data Type"_s, u"N"_s);
    }
    // Commit point 0 for every scenario; the stopped-run checks count what a database target holds
    // after the stop.
    GenerationFixture::setOption(u"Commit Point"_s, 0);
    return s;
}

// The texts of every message the scripted UI was shown, in the order shown.
QStringList messageTexts(ScriptedUi &ui)
{
    QStringList texts;
    for (const auto &message : ui.messages) {
        texts << message.text;
    }
    return texts;
}

//! Runs the scenario into the target; a file target starts from the user's earlier file.
struct RunResult {
    // What the run returned: true when generation went to the end.
    bool finished = false;
    // The output file's text as runToFile returned it; empty for database targets.
    QString file;
    // Path of the output file; empty for database targets.
    QString path;
};

// Written into the output file before a file run, so a stopped run can be compared against it byte
// for byte.
const QByteArray EarlierFile = "-- the user's earlier file\n";

RunResult runInto(GenerationFixture &f, Target target, HeadlessRunWindow &window)
{
    RunResult result;
    // Only the delimited target runs under the text file DBMS; the script and both database
    // targets run under the DB2 name.
    modKestrova::gTargetDBMS = target == Target::Delimited ? u"Text File - Delimited"_s : u"DB2 Universal Database"_s;
    // Database targets run the whole generation against the globals the test set, with textFile
    // off and no output file prepared.
    if (target == Target::Embedded || target == Target::Server) {
        window.textFile = false;
        result.finished = modGenerateData::TestDataGenerateAll(window);
        return result;
    }
    // The earlier file is written before the run. If it can't be opened, nothing is written and
    // the later comparison with EarlierFile fails.
    result.path = QDir(f.folder()).filePath(u"orders.out"_s);
    QFile file(result.path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(EarlierFile);
        file.close();
    }
    // runToFile is given the DBMS set above and fills result.file with what the run wrote.
    result.finished = f.runToFile(modKestrova::gTargetDBMS, u"orders.out"_s, &result.file, &window);
    return result;
}

} // namespace

// Each test builds its own fixture, and the database tests set the modKestrova globals that
// cleanup clears.
class tst_WrittenParents : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void noChildNamesAParentRowThatTheRunDidNotWrite_data();
    void noChildNamesAParentRowThatTheRunDidNotWrite();
    void theRowsAnEndedParentTableWroteAreKnownHoweverItEnded_data();
    void theRowsAnEndedParentTableWroteAreKnownHoweverItEnded();
    void aKeyOnRowsTheParentsOwnRuleDoesNotWriteIsAskedAbout_data();
    void aKeyOnRowsTheParentsOwnRuleDoesNotWriteIsAskedAbout();
    void aKeySetInPartNamesNoParentRowThatIsNotThere_data();
    void aKeySetInPartNamesNoParentRowThatIsNotThere();
};

// Runs after each data row; the embedded and server rows leave a database or connection in these
// globals.
void tst_WrittenParents::cleanup()
{
    modKestrova::gDAODatabase.reset();
    modKestrova::gADOConnection.reset();
}

// One row per shape and target, each with 6 orders, which name customers 1 to 3 only, and with 10
// orders, whose row 7 names customer 4, which the names file never let CUSTOMER write.
void tst_WrittenParents::noChildNamesAParentRowThatTheRunDidNotWrite_data()
{
    QTest::addColumn<KeyShape>("shape");
    QTest::addColumn<int>("childRows");
    QTest::addColumn<Target>("target");
    QTest::addColumn<LiveServerKind>("server"); // of the test server target
    QTest::addColumn<int>("orphanRow");         // 0: the run ends well
    // CUSTOMER's names run out after 3 rows; ORDERS takes a customer every second row, so its rows
    // 1 to 6 name customers 1 to 3 and row 7 names customer 4.
    const std::vector<std::pair<KeyShape, QString>> shapes{
        {KeyShape::Diagram, u"key set in Set Foreign Keys"_s},
        {KeyShape::DiagramWithParent, u"key set in Set Foreign Keys with Add parent table"_s},
        {KeyShape::Composite, u"composite key set in Set Foreign Keys"_s},
        {KeyShape::CompositeOneRegion, u"composite key whose first part was written"_s},
        {KeyShape::CompositeNullPart, u"composite key with a null part"_s},
        {KeyShape::UserRule, u"key from the parent's own rule"_s},
    };
    for (const auto &[shape, name] : shapes) {
        // The non-server targets ignore the server column; it is read only when the target is
        // Server.
        std::vector<std::pair<Target, LiveServerKind>> targets{{Target::Script, LiveServerKind::PostgreSQL},
                                                               {Target::Delimited, LiveServerKind::PostgreSQL},
                                                               {Target::Embedded, LiveServerKind::PostgreSQL}};
        // One server row per live server kind that liveServerKinds lists.
        for (const LiveServerKind server : liveServerKinds()) {
            targets.emplace_back(Target::Server, server);
        }
        for (const auto &[target, server] : targets) {
            const QString into =
                target == Target::Server ? liveServer(server).name + u" "_s + targetName(target) : targetName(target);
            // orphanRow 0: the run is expected to end well.
            QTest::addRow("%s, children naming written rows only, %s", qPrintable(name), qPrintable(into))
                << shape << 6 << target << server << 0;
            // A key with a null part names no row, whichever rows its other part names.
            QTest::addRow("%s, children naming rows never written, %s", qPrintable(name), qPrintable(into))
                << shape << 10 << target << server << (shape == KeyShape::CompositeNullPart ? 0 : 7);
        }
    }
}

// Builds the scenario, prepares the target, runs, then checks either a clean end or a stop at the
// orphan row.
void tst_WrittenParents::noChildNamesAParentRowThatTheRunDidNotWrite()
{
    QFETCH(KeyShape, shape);
    QFETCH(int, childRows);
    QFETCH(Target, target);
    QFETCH(LiveServerKind, server);
    QFETCH(int, orphanRow);
    // Checked before any fixture is built.
    if (target == Target::Server) {
        KESTROVA_REQUIRE_SERVER(server);
    }
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const bool composite = isComposite(shape);
    // Only the server target gives the tables an owner, so its rows are qualified with Schema.
    customersAndOrders(f, shape, childRows, target == Target::Server ? Schema : QString());
    GenerationFixture::setOption(u"Commit Point"_s, 0);

    std::optional<LiveSchema> schema;
    if (target == Target::Embedded) {
        // The embedded database gets tables with no keys, so nothing stops an orphan from being
        // stored; the orphans query below is what checks it.
        modKestrova::gDAODatabase = db::Database::createFile(QDir(f.folder()).filePath(u"target.mdb"_s));
        modKestrova::gDataAccess = u"D"_s;
        db::Database &embedded = *modKestrova::gDAODatabase;
        embedded.execute(composite ? u"create table CUSTOMER (REGION integer, CUST_ID integer, NAME text)"_s
                                   : u"create table CUSTOMER (CUST_ID integer, NAME text)"_s);
        embedded.execute(composite ? u"create table ORDERS (ORDER_ID integer, REGION integer, CUST_ID integer)"_s
                                   : u"create table ORDERS (ORDER_ID integer, CUST_ID integer)"_s);
    } else if (target == Target::Server) {
        // Every key enforced: the server refuses the first row that names a missing customer. The
        // tables are named as the definition names them, which a server that keeps the case of
        // table names needs.
        schema.emplace(server, Schema);
        const QString customerKey = composite ? u"region integer, cust_id integer, primary key (region, cust_id)"_s
                                              : u"cust_id integer primary key"_s;
        const QString orderKey = composite
                                     ? u"region integer, cust_id integer, foreign key (region, cust_id) references "_s
                                     : u"cust_id integer references "_s;
        const QString parentKey = composite ? u" (region, cust_id)"_s : u" (cust_id)"_s;
        schema->db().execute(u"create table "_s + Schema + u".CUSTOMER (name text, "_s + customerKey + u")"_s);
        schema->db().execute(u"create table "_s + Schema + u".ORDERS (order_id integer, "_s + orderKey + Schema +
                             u".CUSTOMER"_s + parentKey + u")"_s);
        modKestrova::gADOConnection = schema->connect();
        modKestrova::gDataAccess = u"A"_s;
    }

    HeadlessRunWindow window;
    const RunResult run = runInto(f, target, window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    const QStringList texts = messageTexts(f.ui());
    // In the composite shapes the missing customer's REGION matches its CUST_ID, 4, except in
    // CompositeOneRegion, where every customer's REGION is the constant 1.
    const QString key = shape == KeyShape::CompositeOneRegion ? u"REGION = 1, CUST_ID = 4"_s
                        : composite                           ? u"REGION = 4, CUST_ID = 4"_s
                                                              : u"CUST_ID = 4"_s;
    // The stop message expected for order 7, naming the row and why CUSTOMER ended after 3 rows.
    const QString orphan = u"Row 7 of table ORDERS would name row 4 of table CUSTOMER ("_s + key +
                           u"), which was not written.\r\rThe rule of table CUSTOMER ended after 3 rows when its "
                           "values ran out."_s;

    // What a database target holds: every order names a customer that is there.
    const QString customers = target == Target::Server ? Schema + u".CUSTOMER"_s : u"CUSTOMER"_s;
    const QString ordersTable = target == Target::Server ? Schema + u".ORDERS"_s : u"ORDERS"_s;
    // Runs a count with $C and $O replaced by the table names; it uses the schema's database for
    // the server and the embedded file otherwise, so it is called only for database targets.
    const auto count = [&](const QString &sql) {
        db::Database &db = target == Target::Server ? schema->db() : *modKestrova::gDAODatabase;
        return db.scalar(QString(sql).replace(u"$C"_s, customers).replace(u"$O"_s, ordersTable)).toInt();
    };
    // Orders whose REGION is null name no customer, so the composite query leaves them out rather
    // than counting them as orphans.
    const QString orphans = composite ? u"select count(*) from $O o where o.REGION is not null and not exists "
                                        "(select 1 from $C c where c.REGION = o.REGION and c.CUST_ID = o.CUST_ID)"_s
                                      : u"select count(*) from $O where CUST_ID not in (select CUST_ID from $C)"_s;
    const bool database = target == Target::Embedded || target == Target::Server;

    if (orphanRow == 0) {
        QVERIFY2(run.finished, qPrintable(texts.join(u"\n--\n"_s)));
        // The end of the names file is told, and nothing else.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().startsWith(u"End of File occurred"_s), qPrintable(texts.first()));
        // The window records that CUSTOMER ended at row 3 of 5.
        QCOMPARE(window.endedEarly.size(), 1);
        QVERIFY(window.endedEarly.first().startsWith(u"CUSTOMER 3 of "_s));
        if (database) {
            // Three customers, since the names ran out after 3.
            QCOMPARE(count(u"select count(*) from $C"_s), 3);
            QCOMPARE(count(u"select count(*) from $O"_s), childRows);
            QCOMPARE(count(orphans), 0);
            if (shape == KeyShape::CompositeNullPart) {
                QCOMPARE(count(u"select count(*) from $O where REGION is null"_s), childRows);
            }
        } else if (target == Target::Script) {
            // The script holds one insert statement per written row: 3 customers and childRows
            // orders.
            QCOMPARE(run.file.count(u"insert into CUSTOMER\n"_s), 3);
            QCOMPARE(run.file.count(u"insert into ORDERS\n"_s), childRows);
        } else {
            // Delimited data lines start with a digit; with 6 orders that is 3 + 6 = 9 lines.
            const QStringList rows = run.file.split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(u"^\\d"_s));
            QVERIFY2(rows.size() == 3 + childRows, qPrintable(run.file));
        }
        return;
    }
    // From here on, order 7 names customer 4; the run must stop and say so.
    QVERIFY(!run.finished);
    QVERIFY2(texts.contains(orphan), qPrintable(texts.join(u"\n--\n"_s)));
    if (database) {
        // What the target took before the stop stays there, and the run says so.
        QCOMPARE(count(u"select count(*) from $C"_s), 3);
        // With commit point 0, the 6 orders before row 7 stay in the target.
        QCOMPARE(count(u"select count(*) from $O"_s), orphanRow - 1);
        QCOMPARE(count(orphans), 0);
        // The window reports what the target kept: 3 customers plus 6 orders, 9 rows.
        QCOMPARE(window.rowsLeft, 3L + orphanRow - 1);
    } else {
        // A stopped run leaves the earlier file as it was.
        QCOMPARE(GenerationFixture::readText(run.path).toUtf8(), EarlierFile);
        // The last message names the file and says it was kept unchanged.
        QVERIFY2(texts.last().startsWith(run.path + u" was left as it was"_s), qPrintable(texts.last()));
    }
}

// All rows use the Diagram shape with 10 orders, so order 7 names customer 4 unless the key's rows
// are left to the target.
void tst_WrittenParents::theRowsAnEndedParentTableWroteAreKnownHoweverItEnded_data()
{
    QTest::addColumn<bool>("childrenFirst");
    QTest::addColumn<bool>("uniqueNames");
    QTest::addColumn<long>("ownStart");
    QTest::addColumn<int>("orphanRow");
    // The key set in Set Foreign Keys on customers 1 to 5, ORDERS of 10 rows.
    QTest::newRow("children written before the parent table's rule ended") << true << false << 1L << 7;
    QTest::newRow("unique names end the staging of the parent table's rule too") << false << true << 1L << 7;
    // The user was asked and went on: customers 1 to 5 are taken for the target's own.
    QTest::newRow("own rule on rows 101 to 105, the key's rows kept in the target") << false << false << 101L << 0;
}

// Adjusts CUSTOMER's rule after the key was saved, then runs into a script and checks for the
// orphan stop.
void tst_WrittenParents::theRowsAnEndedParentTableWroteAreKnownHoweverItEnded()
{
    QFETCH(bool, childrenFirst);
    QFETCH(bool, uniqueNames);
    QFETCH(long, ownStart);
    QFETCH(int, orphanRow);
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    const Scenario s = customersAndOrders(f, KeyShape::Diagram, 10, {});
    if (childrenFirst) {
        GenerationFixture::setTableRule(s.customerRule, u"Sort Order"_s, 100);
    }
    if (uniqueNames) {
        GenerationFixture::setColumnRule(s.customerRule, s.name, u"Flag Column Unique"_s, true);
    }
    // The own range is ownStart to ownStart + 4, e.g. 101 to 105; it is set in every row, after
    // setForeignKey has read the panel's range.
    GenerationFixture::setTableRule(s.customerRule, u"Start Range"_s, qlonglong(ownStart));
    GenerationFixture::setTableRule(s.customerRule, u"End Range"_s, qlonglong(ownStart + 4));
    // Yes answers the question about the key's rows, which only the moved range raises.
    f.ui().answer(MsgAnswer::Yes);

    HeadlessRunWindow window;
    const RunResult run = runInto(f, Target::Script, window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    const QStringList texts = messageTexts(f.ui());
    // In every row CUSTOMER ends at row 3 of 5 when its names run out.
    QCOMPARE(window.endedEarly, QStringList{u"CUSTOMER 3 of 5"_s});
    const QString orphan = u"Row 7 of table ORDERS would name row 4 of table CUSTOMER (CUST_ID = 4), which was not "
                           "written.\r\rThe rule of table CUSTOMER ended after 3 rows when its values ran out."_s;
    if (orphanRow == 0) {
        QVERIFY2(run.finished, qPrintable(texts.join(u"\n--\n"_s)));
        QVERIFY2(!texts.contains(orphan), qPrintable(texts.join(u"\n--\n"_s)));
        // All 10 orders are written when no orphan stop happens.
        QCOMPARE(run.file.count(u"insert into ORDERS\n"_s), 10);
        return;
    }
    QVERIFY(!run.finished);
    QVERIFY2(texts.contains(orphan), qPrintable(texts.join(u"\n--\n"_s)));
    // A stopped script run leaves the earlier file untouched.
    QCOMPARE(GenerationFixture::readText(run.path).toUtf8(), EarlierFile);
}

// Each row compares the range the key names with the rows CUSTOMER's own rule writes; only a key
// range outside the own rule's rows raises a question.
void tst_WrittenParents::aKeyOnRowsTheParentsOwnRuleDoesNotWriteIsAskedAbout_data()
{
    QTest::addColumn<long>("ownStart"); // 0: the parent table has no rule of its own
    QTest::addColumn<long>("ownEnd");
    QTest::addColumn<long>("parentStart"); // 0: the range the panel opens at
    QTest::addColumn<long>("parentEnd");
    QTest::addColumn<bool>("addParent");
    QTest::addColumn<QString>("named"); // the rows the question names; empty: no question
    // The key names rows 1 to 100 but the own rule writes 101 to 200, so the question names the
    // key's range and the own rule's range.
    QTest::newRow("own rule moved past the rows the key names")
        << 101L << 200L << 1L << 100L << false
        << u"rows 1 to 100 of table CUSTOMER, whose own rule in this run writes "
           "rows 101 to 200"_s;
    // With no range given the panel opens at 101 to 200, the own rule's rows, so no question is
    // asked.
    QTest::newRow("the panel opens at the parent's own rule") << 101L << 200L << 0L << 0L << false << QString();
    QTest::newRow("the parent's range given in the panel") << 101L << 200L << 101L << 200L << false << QString();
    QTest::newRow("own rule over the same rows") << 1L << 100L << 0L << 0L << false << QString();
    // Rows 1 to 99 leave row 100 of the key's range unwritten, which is enough for the question.
    QTest::newRow("own rule one row short")
        << 1L << 99L << 1L << 100L << false
        << u"rows 1 to 100 of table CUSTOMER, whose own rule in this run writes rows 1 to 99"_s;
    // Add parent table writes the rows the key names itself, so there is nothing to ask.
    QTest::newRow("Add parent table writes the rows it names") << 101L << 200L << 0L << 0L << true << QString();
    QTest::newRow("no rule of its own: the rows are the target's") << 0L << 0L << 0L << 0L << false << QString();
}

// Runs each row twice with a fresh fixture, answering No and then Yes.
void tst_WrittenParents::aKeyOnRowsTheParentsOwnRuleDoesNotWriteIsAskedAbout()
{
    QFETCH(long, ownStart);
    QFETCH(long, ownEnd);
    QFETCH(long, parentStart);
    QFETCH(long, parentEnd);
    QFETCH(bool, addParent);
    QFETCH(QString, named);
    for (const bool goOn : {false, true}) {
        ValueSourceFixture f;
        QVERIFY(f.isValid());
        const long customer = f.addTable(u"CUSTOMER"_s);
        const long custId = f.addColumn(customer, u"CUST_ID"_s, u"Integer"_s);
        f.addColumn(customer, u"NAME"_s, u"Character"_s, 20);
        const long orders = f.addTable(u"ORDERS"_s);
        f.addColumn(orders, u"ORDER_ID"_s, u"Integer"_s);
        const long orderCust = f.addColumn(orders, u"CUST_ID"_s, u"Integer"_s);
        makeForeignKey(orders, orderCust, customer, custId, u"FK_ORDERS_CUSTOMER"_s);
        if (ownStart > 0) {
            // Row count from the inclusive range, e.g. 101 to 200 gives 100.
            f.addTableRule(customer, ownStart, ownEnd, ownEnd - ownStart + 1);
        }
        const long orderRule = f.addTableRule(orders, 1, 100, 100);
        // Increment 1: order r names customer r within the key's range.
        setForeignKey(orderRule, orders, orderCust, customer, custId, 1, addParent, parentStart, parentEnd);
        GenerationFixture::setOption(u"Commit Point"_s, 0);
        f.ui().answer(goOn ? MsgAnswer::Yes : MsgAnswer::No);

        HeadlessRunWindow window;
        const RunResult run = runInto(f, Target::Delimited, window);
        QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
        const QStringList texts = messageTexts(f.ui());
        // Without a question the answer is not used, so the first pass is enough and the return
        // ends both passes.
        if (named.isEmpty()) {
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u"\n--\n"_s)));
            QVERIFY(run.finished);
            return;
        }
        // The run asks exactly one Yes/No question before writing.
        QCOMPARE(texts.size(), 1);
        QCOMPARE(f.ui().messages.first().buttons, MsgButtons::YesNo);
        QCOMPARE(texts.first(), u"These keys name rows of their parent tables that this run does not write:\r\r"
                                "ORDERS.CUST_ID: "_s +
                                    named +
                                    u"\r\rThose rows may be in the target already. Generate the data anyway?"_s);
        // The run finishes exactly when the answer was Yes.
        QCOMPARE(run.finished, goOn);
        if (!goOn) {
            // No: nothing runs, and the earlier file stays.
            QCOMPARE(GenerationFixture::readText(run.path).toUtf8(), EarlierFile);
        } else {
            // Yes: the keys stay as the panel gave them.
            QVERIFY2(run.file.contains(u"\n1,1\n"_s) || run.file.startsWith(u"1,1\n"_s), qPrintable(run.file));
        }
    }
}

// Delimited plus one row per live server kind, each with three cases: regions from the range,
// region 7 as a constant, and the run refused.
void tst_WrittenParents::aKeySetInPartNamesNoParentRowThatIsNotThere_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<LiveServerKind>("server");  // of the test server target
    QTest::addColumn<QString>("customerRegion"); // the constant of CUSTOMER's REGION; empty: its range
    QTest::addColumn<bool>("goOn");              // the answer to the question before the run
    std::vector<std::pair<Target, LiveServerKind>> targets{{Target::Delimited, LiveServerKind::PostgreSQL}};
    for (const LiveServerKind server : liveServerKinds()) {
        targets.emplace_back(Target::Server, server);
    }
    for (const auto &[target, server] : targets) {
        const QString into =
            target == Target::Server ? liveServer(server).name + u" "_s + targetName(target) : targetName(target);
        // An empty customerRegion keeps REGION from CUSTOMER's range, so customers are (1, 1) to
        // (5, 5).
        QTest::addRow("customers of regions 1-5, %s", qPrintable(into)) << target << server << QString() << true;
        QTest::addRow("customers of region 7, %s", qPrintable(into)) << target << server << u"7"_s << true;
        // No to the question: the run must not start.
        QTest::addRow("the run not started, %s", qPrintable(into)) << target << server << QString() << false;
    }
}

// The key takes CUST_ID from CUSTOMER's rule and REGION from a constant, so the run warns before
// starting and stops at the first order that names no written customer.
void tst_WrittenParents::aKeySetInPartNamesNoParentRowThatIsNotThere()
{
    QFETCH(Target, target);
    QFETCH(LiveServerKind, server);
    QFETCH(QString, customerRegion);
    QFETCH(bool, goOn);
    if (target == Target::Server) {
        KESTROVA_REQUIRE_SERVER(server);
    }
    ValueSourceFixture f;
    QVERIFY(f.isValid());
    // ORDERS (REGION, CUST_ID) names CUSTOMER (REGION, CUST_ID): CUST_ID from the customers' rows,
    // REGION from its own rule, the constant 7.
    const QString owner = target == Target::Server ? Schema : QString();
    const long customer = f.addTable(u"CUSTOMER"_s, owner);
    const long region = f.addColumn(customer, u"REGION"_s, u"Integer"_s);
    const long custId = f.addColumn(customer, u"CUST_ID"_s, u"Integer"_s);
    const long orders = f.addTable(u"ORDERS"_s, owner);
    f.addColumn(orders, u"ORDER_ID"_s, u"Integer"_s);
    const long orderRegion = f.addColumn(orders, u"REGION"_s, u"Integer"_s);
    const long orderCust = f.addColumn(orders, u"CUST_ID"_s, u"Integer"_s);
    makeForeignKey(orders, orderRegion, customer, region, u"FK_ORDERS_CUSTOMER"_s);
    makeForeignKey(orders, orderCust, customer, custId, u"FK_ORDERS_CUSTOMER"_s);
    // Customers 1 to 5, REGION from the range unless a constant is set below.
    const long customerRule = f.addTableRule(customer, 1, 5, 5);
    if (!customerRegion.isEmpty()) {
        GenerationFixture::setColumnRule(customerRule, region, u"Constant Value"_s, customerRegion);
    }
    // Five orders, order r naming customer r by the dependency, each with REGION 7.
    const long orderRule = f.addTableRule(orders, 1, 5, 5);
    GenerationFixture::addDependency(orderRule, orders, orderCust, customerRule, customer, custId, 1);
    GenerationFixture::setColumnRule(orderRule, orderRegion, u"Constant Value"_s, u"7"_s);
    GenerationFixture::setOption(u"Commit Point"_s, 0);

    std::optional<LiveSchema> schema;
    if (target == Target::Server) {
        schema.emplace(server, Schema);
        // The server enforces the composite key, so an order naming a missing (REGION, CUST_ID)
        // would be refused.
        schema->db().execute(u"create table "_s + Schema +
                             u".CUSTOMER (region integer, cust_id integer, primary key (region, cust_id))"_s);
        schema->db().execute(u"create table "_s + Schema +
                             u".ORDERS (order_id integer, region integer, cust_id integer, foreign key (region, "
                             "cust_id) references "_s +
                             Schema + u".CUSTOMER (region, cust_id))"_s);
        modKestrova::gADOConnection = schema->connect();
        modKestrova::gDataAccess = u"A"_s;
    }
    f.ui().answer(goOn ? MsgAnswer::Yes : MsgAnswer::No);

    HeadlessRunWindow window;
    const RunResult run = runInto(f, target, window);
    QVERIFY2(window.runErrors.isEmpty(), qPrintable(window.runErrors.join(u'\n')));
    const QStringList texts = messageTexts(f.ui());
    const QString setInPart = u"The key REGION, CUST_ID of table ORDERS takes CUST_ID from the rows of table "
                              "CUSTOMER, but REGION from its own rule: its rows can name rows of table CUSTOMER "
                              "that are not there."_s;
    const QString advice = u"In Set Foreign Keys, set every column of the key from the parent's rows, or none of "
                           "them."_s;
    // The first message, shown before any row is written, is the Yes/No question about the key set
    // in part.
    QVERIFY2(!texts.isEmpty(), "the key set in part was not told before the run");
    QCOMPARE(texts.first(), setInPart + u"\r\r"_s + advice + u" Generate the data anyway?"_s);
    QCOMPARE(f.ui().messages.first().buttons, MsgButtons::YesNo);

    // Counts rows of a Schema table; called only for the server target.
    const auto count = [&](const QString &table) {
        return schema->db().scalar(u"select count(*) from "_s + Schema + u"."_s + table).toInt();
    };
    // Refused: the question is the only message, the server tables stay empty and the file keeps
    // its earlier text.
    if (!goOn) {
        QVERIFY(!run.finished);
        QCOMPARE(texts.size(), 1);
        if (target == Target::Server) {
            QCOMPARE(count(u"CUSTOMER"_s), 0);
            QCOMPARE(count(u"ORDERS"_s), 0);
        } else {
            QCOMPARE(GenerationFixture::readText(run.path).toUtf8(), EarlierFile);
        }
        return;
    }
    // With REGION 7 on every customer, order 1 names (7, 1), which exists, and the question is the
    // only message.
    if (!customerRegion.isEmpty()) {
        // Every order names a customer of region 7 that the run wrote.
        QVERIFY2(run.finished, qPrintable(texts.join(u"\n--\n"_s)));
        QCOMPARE(texts.size(), 1);
        if (target == Target::Server) {
            QCOMPARE(count(u"ORDERS"_s), 5);
        } else {
            // Order 1, REGION 7, CUST_ID 1 as a delimited line.
            QVERIFY2(run.file.contains(u"\n1,7,1\n"_s), qPrintable(run.file));
        }
        return;
    }
    // The first order names customer (7, 1), which is not there: nothing names it.
    QVERIFY(!run.finished);
    // The stop message carries the key set in part and the advice, without the closing question.
    QVERIFY2(texts.contains(u"Row 1 of table ORDERS would name a row of table CUSTOMER (CUST_ID = 1, REGION = 7) that "
                            "was not written.\r\r"_s +
                            setInPart + u"\r\r"_s + advice),
             qPrintable(texts.join(u"\n--\n"_s)));
    if (target == Target::Server) {
        // The 5 customers were written before order 1 stopped the run, and no order was.
        QCOMPARE(count(u"CUSTOMER"_s), 5);
        QCOMPARE(count(u"ORDERS"_s), 0);
    } else {
        QCOMPARE(GenerationFixture::readText(run.path).toUtf8(), EarlierFile);
    }
}

// Builds the test runner's main for this class.
QTEST_MAIN(tst_WrittenParents)
#include "tst_writtenparents.moc"
