/*
 * Fills the repository database, through RepositoryScope, with two definitions, Sales and Stock.
 * Each gets connections, the tables CUSTOMER and ORDERS with their columns, three scenarios with
 * their insert, delete and value-source rules, and folders and files on disk. The constructor
 * builds this only when RepositoryFixture is valid, and it sets m_built only after build()
 * returns; any exception is logged instead. Tests set the shell's global current definition and
 * scenario with makeCurrent, take rowCounts snapshots before and after an action, and compare them
 * with changes. count, value and execute each open their own repository scope for one statement.
 */
#include "ScenarioFixture.h"

#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QDir>
#include <QFile>

namespace kestrova::test
{

using namespace Qt::StringLiterals;
using modKestrova::RepositoryScope;

namespace
{

// Bound integers are passed as qlonglong so that every id has the same 64-bit type whatever the
// size of long.
QVariant n(long value)
{
    return QVariant(static_cast<qlonglong>(value));
}

// The tables that rowCounts counts, spelled as the repository spells them.
const QStringList &repositoryTables()
{
    static const QStringList tables = {u"Schema"_s,
                                       u"Options"_s,
                                       u"Database"_s,
                                       u"Database Connection"_s,
                                       u"Table"_s,
                                       u"Column"_s,
                                       u"Test Scenario"_s,
                                       u"resolver Test Scenario Table"_s,
                                       u"TSO Insert Table Rule"_s,
                                       u"TSO Insert Column Rule"_s,
                                       u"TSO Delete Table Rule"_s,
                                       u"resolver TTR dependency"_s,
                                       u"Value Source"_s};
    return tables;
}

bool writeFile(const QString &path)
{
    QFile file(path);
    // True only when the file opened and some of the marker text was written.
    return file.open(QIODevice::WriteOnly) && file.write("fixture\n") > 0;
}

struct ColumnDef {
    long table;
    long id;
    const char *name;
    const char *type;
};

// Table 1 has three columns and table 2 has four. Column ids restart at 1 in each table and also
// serve as sort order and as the ids of their insert column rules.
const ColumnDef Columns[] = {
    {1, 1, "CUST_ID", "Integer"},      {1, 2, "NAME", "Character"},  {1, 3, "PHOTO", "Blob"},
    {2, 1, "ORDER_ID", "Integer"},     {2, 2, "CUST_ID", "Integer"}, {2, 3, "ORDER_DATE", "Date"},
    {2, 4, "SHIP_CUST_ID", "Integer"},
};

} // namespace

ScenarioFixture::ScenarioFixture()
{
    if (!RepositoryFixture::isValid()) {
        return;
    }
    try {
        m_repository.emplace();
        build();
        m_built = true;
    } catch (const std::exception &e) {
        qWarning("ScenarioFixture: %s", e.what());
    }
}

ScenarioFixture::~ScenarioFixture()
{
    m_repository.reset();
}

QString ScenarioFixture::definitionName(long dbsId) const
{
    // Any id other than Sales is taken as Stock.
    return dbsId == Sales ? u"Sales"_s : u"Stock"_s;
}

QString ScenarioFixture::scenarioName(long dbsId, long tsoId) const
{
    switch (tsoId) {
    case SystemScenario:
        return u"System"_s;
    case InsertScenario:
        return dbsId == Sales ? u"Create orders"_s : u"Fill stock"_s;
    // Any scenario id other than the system and insert ones gets the delete scenario's name.
    default:
        return dbsId == Sales ? u"Remove orders"_s : u"Empty stock"_s;
    }
}

QString ScenarioFixture::definitionFolder(long dbsId) const
{
    return modKestrova::gDatabasesFolder + u"/"_s + definitionName(dbsId) + u".dbs"_s;
}

QString ScenarioFixture::scenarioFolder(long dbsId, long tsoId) const
{
    // For example, the Sales definition lives in gDatabasesFolder + "/Sales.dbs", and its insert
    // scenario in ".../Sales.dbs/Create orders.tso".
    return definitionFolder(dbsId) + u"/"_s + scenarioName(dbsId, tsoId) + u".tso"_s;
}

QVector<long> ScenarioFixture::valueSourceConnections(long dbsId)
{
    // These are the connections that each definition's value sources point at; build() creates
    // them with the table PEOPLE.
    return dbsId == Sales ? QVector<long>{4, 5, 6} : QVector<long>{7, 8, 9};
}

void ScenarioFixture::makeCurrent(long dbsId, long tsoId)
{
    using namespace modKestrova;
    // Sets the shell's globals as opening that definition and scenario would. Only a scenario id
    // above 0 gives a scenario folder and the OpenWithTSO state. The source and type letters match
    // what build() writes into the Database and Test Scenario rows.
    gDBSId = dbsId;
    gDBSName = definitionName(dbsId);
    gDBSDirectory = definitionFolder(dbsId);
    gDBSSource = dbsId == Sales ? u"D"_s : u"M"_s;
    gTSOId = tsoId;
    gTSOName = scenarioName(dbsId, tsoId);
    gTSODirectory = tsoId > 0 ? scenarioFolder(dbsId, tsoId) : QString();
    gTSOType = tsoId == SystemScenario ? u"0"_s : tsoId == InsertScenario ? u"I"_s : u"D"_s;
    gMainState = tsoId > 0 ? OpenWithTSO : OpenNoTSO;
}

QMap<QString, qint64> ScenarioFixture::rowCounts() const
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    QMap<QString, qint64> counts;
    for (const QString &table : repositoryTables()) {
        const QString quoted = u"["_s + table + u"]"_s;
        // WHERE 0 returns no rows, only the columns, and these tell whether the table's rows
        // belong to a definition or to one of its scenarios.
        const db::Recordset shape = db.openRecordset(u"SELECT * FROM "_s + quoted + u" WHERE 0"_s);
        const bool perDefinition = shape.hasField(u"FK DBS Id"_s);
        const bool perScenario = shape.hasField(u"FK TSO Id"_s);
        if (perScenario) {
            // Keys are the table name followed by the ids, so the insert table rules of definition
            // 1, scenario 2 count under "TSO Insert Table Rule 1/2".
            db::Recordset rs = db.openRecordset(u"SELECT [FK DBS Id], [FK TSO Id], COUNT(*) AS n FROM "_s + quoted +
                                                u" GROUP BY [FK DBS Id], [FK TSO Id]"_s);
            for (; !rs.eof(); rs.moveNext()) {
                counts.insert(table + u" "_s + rs.text(u"FK DBS Id"_s) + u"/"_s + rs.text(u"FK TSO Id"_s),
                              rs.number(u"n"_s));
            }
        } else if (perDefinition) {
            db::Recordset rs =
                db.openRecordset(u"SELECT [FK DBS Id], COUNT(*) AS n FROM "_s + quoted + u" GROUP BY [FK DBS Id]"_s);
            for (; !rs.eof(); rs.moveNext()) {
                counts.insert(table + u" "_s + rs.text(u"FK DBS Id"_s), rs.number(u"n"_s));
            }
        } else {
            // A table with neither key column is counted as a whole under its bare name.
            counts.insert(table, db.scalar(u"SELECT COUNT(*) FROM "_s + quoted).toLongLong());
        }
    }
    return counts;
}

QMap<QString, qint64> ScenarioFixture::changes(const QMap<QString, qint64> &before, const QMap<QString, qint64> &after)
{
    QMap<QString, qint64> diff;
    // A key present in both maps is visited twice, which only inserts the same delta again.
    QStringList keys = before.keys() + after.keys();
    for (const QString &key : keys) {
        // value() gives 0 for a missing key, so a key new in after counts as positive and a
        // vanished one as negative. For example, before {"Table 1": 2} and after {"Table 1": 2,
        // "Table 2": 3} give {"Table 2": 3}.
        const qint64 delta = after.value(key) - before.value(key);
        if (delta != 0) {
            diff.insert(key, delta);
        }
    }
    return diff;
}

qint64 ScenarioFixture::count(const QString &table, const QString &where, const QVariantList &params) const
{
    // The where text follows WHERE as given, and params bind to its placeholders; an empty where
    // counts the whole table.
    return value(u"SELECT COUNT(*) FROM ["_s + table + u"]"_s + (where.isEmpty() ? QString() : u" WHERE "_s + where),
                 params)
        .toLongLong();
}

QVariant ScenarioFixture::value(const QString &sql, const QVariantList &params) const
{
    RepositoryScope repository;
    return repository.db().scalar(sql, params);
}

void ScenarioFixture::execute(const QString &sql, const QVariantList &params) const
{
    RepositoryScope repository;
    repository.db().execute(sql, params);
}

void ScenarioFixture::build()
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    // Every row goes in under one transaction, which is committed only after both definitions and
    // their folders are done; a throw skips the commit.
    db::Transaction transaction(db);

    // Every connection shares the same fields except its id, description and table; the Database
    // rows below refer to these ids.
    auto connection = [&db](long id, const QString &description, const QString &table) {
        db.execute(u"INSERT INTO [Database Connection] ([Id], [Description], [Type], [Access Method], "
                   "[VB Data Access Objects], [Database], [DSN], [MDB File], [Server], [UserId], [Password], [Owner], "
                   "[Connection String], [Flag KV Connection String], [Ignore Table Prefix], [Ignore Owner Prefix], "
                   "[Table], [Column]) VALUES (?, ?, 'Other', 'O', 'A', 'shop', 'ShopDSN', '', 'db1', 'tester', "
                   "'secret', 'dbo', 'DSN=ShopDSN;UID=tester;PWD=secret', 1, 'tmp_', 'sys', ?, 'NAME')"_s,
                   {n(id), description, table});
    };

    // The SQL spells the definition ids 1 and 2 and the scenario ids 0, 1 and 2 as literals, so
    // those must match Sales, Stock and the scenario constants.
    for (long d : {Sales, Stock}) {
        const QVector<long> vs = valueSourceConnections(d);
        if (d == Sales) {
            connection(1, u"Sales (Source)"_s, QString());
            connection(2, u"Sales (Target)"_s, QString());
            db.execute(u"INSERT INTO [Database] ([Id], [Name], [Description], [FK CON Id Source], [FK CON Id Target], "
                       "[Source], [COOLGen Model Name]) VALUES (1, 'Sales', 'Sales orders', 1, 2, 'D', NULL)"_s);
        } else {
            // Stock has only a target connection; its Database row holds 0 as its source
            // connection, along with source M and a model name.
            connection(3, u"Stock (Target) - To Be Configured"_s, QString());
            db.execute(u"INSERT INTO [Database] ([Id], [Name], [Description], [FK CON Id Source], [FK CON Id Target], "
                       "[Source], [COOLGen Model Name]) VALUES (2, 'Stock', NULL, 0, 3, 'M', 'STOCK MODEL')"_s);
        }
        for (long c : vs) {
            connection(c, u"Value source "_s + QString::number(c), u"PEOPLE"_s);
        }

        // Each definition has its own CUSTOMER (1) and ORDERS (2), and every scenario below lists
        // both.
        db.execute(u"INSERT INTO [Table] ([Id], [Name], [Owner], [FK DBS Id], [Status]) VALUES "
                   "(1, 'CUSTOMER', 'dbo', ?, ''), (2, 'ORDERS', 'dbo', ?, '')"_s,
                   {n(d), n(d)});
        for (const ColumnDef &c : Columns) {
            db.execute(u"INSERT INTO [Column] ([Id], [Name], [Kestrova Data Type], [Sort Order], [FK TAB Id], "
                       "[FK DBS Id], [Role], [Status]) VALUES (?, ?, ?, ?, ?, ?, 'Data', '')"_s,
                       {n(c.id), QString::fromLatin1(c.name), QString::fromLatin1(c.type), n(c.id), n(c.table), n(d)});
        }

        const QString insertName = scenarioName(d, InsertScenario);
        const QString deleteName = scenarioName(d, DeleteScenario);
        db.execute(u"INSERT INTO [Test Scenario] ([Id], [Name], [FK DBS Id], [Type]) VALUES "
                   "(0, 'System', ?, '0'), (1, ?, ?, 'I'), (2, ?, ?, 'D')"_s,
                   {n(d), insertName, n(d), deleteName, n(d)});
        for (long s : {SystemScenario, InsertScenario, DeleteScenario}) {
            db.execute(u"INSERT INTO [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) VALUES "
                       "(?, ?, 1), (?, ?, 2)"_s,
                       {n(d), n(s), n(d), n(s)});
        }

        // Insert table rules: scenario 0 has 1 CUSTOMER and 2 ORDERS; scenario 1 also 3 CUSTOMER
        // as a parent only.
        auto tableRule = [&db, d](long s, long id, long table, bool generated, long end) {
            // The rule id doubles as sort order, the range runs from 1 to end, and the quantity
            // equals end. For example, tableRule(InsertScenario, 2, 2, true, 20) makes rule 2 for
            // ORDERS with range 1..20 and quantity 20.
            db.execute(u"INSERT INTO [TSO Insert Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], "
                       "[FK DBS Id], [Start Range], [End Range], [Range order], [Flag Use Generated Data], "
                       "[Quantity], [Retry Count Data Unique], [Status]) VALUES (?, ?, ?, ?, ?, 1, ?, 'S', ?, ?, "
                       "1000, '')"_s,
                       {n(id), n(id), n(s), n(table), n(d), n(end), generated, n(end)});
            for (const ColumnDef &c : Columns) {
                if (c.table != table) {
                    continue;
                }
                // One column rule per column of the rule's table, keyed by the rule id and the
                // column id.
                db.execute(u"INSERT INTO [TSO Insert Column Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], "
                           "[FK DBS Id], [FK TTR Id], [FK COL Id], [Status], [Code Generate Data Type], "
                           "[Constant Value], [Flag Exclude], [Flag Column Unique], [Flag Compound Column Unique], "
                           "[Fill The Column], [Concat Value with Id], [Generated Value Too Large], "
                           "[flag user defined foreign key], [Code Output Textfile In Quotes], [Range order]) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, '', 'D', NULL, 0, 0, 0, 'N', 'N', 'B', 0, 'D', 'S')"_s,
                           {n(c.id), n(c.id), n(s), n(table), n(d), n(id), n(c.id)});
            }
        };
        tableRule(SystemScenario, 1, 1, true, 100);
        tableRule(SystemScenario, 2, 2, true, 100);
        tableRule(InsertScenario, 1, 1, true, 10);
        tableRule(InsertScenario, 2, 2, true, 20);
        tableRule(InsertScenario, 3, 1, false, 5);

        // Templates that differ from the defaults, so a copy can be told from a default.
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [Fill The Column] = 'B', [Sort Order] = 7, "
                   "[Start Range] = 5, [End Range] = 9, [Char Output Textfile In Quotes] = '\"', "
                   "[Constant Value] = 'Jones', [Status] = 'T' "
                   "WHERE [FK DBS Id] = ? AND [FK TSO Id] = 0 AND [FK TTR Id] = 1 AND [Id] = 2"_s,
                   {n(d)});
        // In the system scenario, the CUST_ID rule of ORDERS becomes 'V', which the system
        // scenario's value source row below matches.
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [Code Generate Data Type] = 'V' "
                   "WHERE [FK DBS Id] = ? AND [FK TSO Id] = 0 AND [FK TTR Id] = 2 AND [Id] = 2"_s,
                   {n(d)});
        // In the insert scenario, NAME in rule 1 becomes unique, and below ORDER_DATE in rule 2
        // becomes part of a compound unique key.
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [Flag Column Unique] = 1 "
                   "WHERE [FK DBS Id] = ? AND [FK TSO Id] = 1 AND [FK TTR Id] = 1 AND [Id] = 2"_s,
                   {n(d)});
        db.execute(u"UPDATE [TSO Insert Column Rule] SET [Flag Compound Column Unique] = 1 "
                   "WHERE [FK DBS Id] = ? AND [FK TSO Id] = 1 AND [FK TTR Id] = 2 AND [Id] = 3"_s,
                   {n(d)});
        // NAME in customer rules 1 and 3, and ORDER_ID and ORDER_DATE in orders rule 2, become
        // 'V'; each gets a Value Source row below.
        db.execute(
            u"UPDATE [TSO Insert Column Rule] SET [Code Generate Data Type] = 'V' WHERE [FK DBS Id] = ? "
            "AND [FK TSO Id] = 1 AND (([FK TTR Id] IN (1, 3) AND [Id] = 2) OR ([FK TTR Id] = 2 AND [Id] IN (1, 3)))"_s,
            {n(d)});

        auto valueSource = [&db, d](long s, long ttr, long table, long col, const QString &kind, const QVariant &con) {
            db.execute(u"INSERT INTO [Value Source] ([Type], [FK CAT Id], [FK CNV Id], [FK CON Id], [Name and Path], "
                       "[Sheet], [Start from Column], [End at Column], [Column End Cell], [Start from Row], "
                       "[End at Row], [Row End Cell], [Delimited Field Number], [Delimiter], [If End of File], "
                       "[Sheet End of File], [Read File Order], [File Read Interval], [File Read Hold Frequency], "
                       "[Code Input Datetime Edit Pattern], [Code Input Value In Quotes], [Status], [FK TCR Id], "
                       "[FK TTR Id], [FK COL Id], [FK TAB Id], [FK DBS Id], [FK TSO Id], [temp Last Value], "
                       "[temp Hold Counter], [temp Last Row Processed], [temp Last Column Processed], "
                       "[temp Total Rows], [temp Total Columns]) VALUES (?, 7, 3, ?, '/data/people.txt', 'Sheet1', "
                       "2, 4, 'D9', 1, 999999999, 'D20', 3, ';', 'L', 'x', 'S', 1, 2, 'Y001C002M001C002D001', 'Q', "
                       "'', ?, ?, ?, ?, ?, ?, 'Smith', 2, 14, 3, 40, 4)"_s,
                       {kind, con, n(col), n(ttr), n(col), n(table), n(d), n(s)});
        };
        // There is one value source per 'V' column rule. The system one and the two NAME ones use
        // connections from valueSourceConnections, while the two ORDERS ones in the insert
        // scenario have kind V with connection 0 and kind D with none.
        valueSource(SystemScenario, 2, 2, 2, u"O"_s, n(vs[2]));
        valueSource(InsertScenario, 1, 1, 2, u"O"_s, n(vs[0]));
        valueSource(InsertScenario, 3, 1, 2, u"O"_s, n(vs[1]));
        valueSource(InsertScenario, 2, 2, 3, u"V"_s, n(0));
        valueSource(InsertScenario, 2, 2, 1, u"D"_s, QVariant());

        // In the insert scenario, CUST_ID (2) and SHIP_CUST_ID (4) of orders rule 2 depend on
        // CUST_ID of customer rule 3, with 2 and 3 children per parent.
        db.execute(u"INSERT INTO [resolver TTR dependency] ([FK DBS Id], [FK TSO Id], [FK Child TTR Id], "
                   "[FK Child TAB Id], [FK Child COL Id], [FK Parent TTR Id], [FK Parent TAB Id], "
                   "[FK Parent COL Id], [Increment parent count], [Quantity children per parent]) VALUES "
                   "(?, 1, 2, 2, 2, 3, 1, 1, 1, 2), (?, 1, 2, 2, 4, 3, 1, 1, 1, 3)"_s,
                   {n(d), n(d)});

        // The system scenario deletes CUSTOMER then ORDERS; the delete scenario deletes ORDERS
        // first, with a where clause, then CUSTOMER.
        db.execute(u"INSERT INTO [TSO Delete Table Rule] ([Id], [Sort Order], [FK TSO Id], [FK TAB Id], [FK DBS Id], "
                   "[Where Clause], [Status]) VALUES (1, 1, 0, 1, ?, '', ''), (2, 2, 0, 2, ?, '', ''), "
                   "(1, 1, 2, 2, ?, 'WHERE ORDER_ID > 10', ''), (2, 2, 2, 1, ?, '', '')"_s,
                   {n(d), n(d), n(d), n(d)});

        // mkpath makes the definition folder along with each scenario folder. Any failure throws,
        // which the constructor catches, so m_built stays false.
        if (!QDir().mkpath(scenarioFolder(d, InsertScenario)) || !QDir().mkpath(scenarioFolder(d, DeleteScenario)) ||
            !writeFile(definitionFolder(d) + u"/table.txt"_s) ||
            !writeFile(scenarioFolder(d, InsertScenario) + u"/TestData.mdb"_s) ||
            !writeFile(scenarioFolder(d, DeleteScenario) + u"/delete.sql"_s)) {
            throw std::runtime_error("cannot make the fixture's folders");
        }
    }
    // A mark left over from an earlier run of the other definition.
    db.execute(u"UPDATE [TSO Insert Table Rule] SET [Status] = 'T' WHERE [FK DBS Id] = 2 AND [FK TSO Id] = 1 "
               "AND [Id] = 1"_s);
    // These Stock rows, insert rule 1 and its first column rule, carry status T, while the
    // matching Sales rows keep an empty status.
    db.execute(u"UPDATE [TSO Insert Column Rule] SET [Status] = 'T' WHERE [FK DBS Id] = 2 AND [FK TSO Id] = 1 "
               "AND [FK TTR Id] = 1 AND [Id] = 1"_s);
    transaction.commit();
}

} // namespace kestrova::test
