#include "LiveDb.h"

#include "definitions/SourceColumns.h"
#include "definitions/TableFilters.h"
#include "platform/Database.h"

#include <QtTest>

#include <memory>

using namespace kestrova;
using namespace Qt::StringLiterals;

namespace
{

//! A database and a user of the test's own: the user may read the driver's catalogue but not the
//! standard's views, nor the column that tells a partition (as on a server before 10, which has
//! none).
const QString Name = u"nocat78"_s;

QString connectionString(const QString &database, const QString &user, const QString &password)
{
    QString text = *test::pgConnectionString();
    text.replace(u"Database="_s + qEnvironmentVariable("KESTROVA_PG_DATABASE") + u';',
                 u"Database="_s + database + u';');
    text.replace(u"Uid="_s + qEnvironmentVariable("KESTROVA_PG_USER") + u';', u"Uid="_s + user + u';');
    text.replace(u"Pwd="_s + qEnvironmentVariable("KESTROVA_PG_PASSWORD") + u';', u"Pwd="_s + password + u';');
    return text;
}

} // namespace

//! A catalogue that a user may not read is no failed read: the driver's facts stand.
class tst_UnreadableCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tablesAndColumnsAreTheDriversWhenTheCatalogueCannotBeAsked();

private:
    void dropAll();
    std::unique_ptr<db::Database> m_admin;
};

void tst_UnreadableCatalogue::dropAll()
{
    m_admin->execute(u"drop database if exists "_s + Name);
    m_admin->execute(u"drop role if exists "_s + Name);
}

void tst_UnreadableCatalogue::initTestCase()
{
    KESTROVA_REQUIRE_PG();
    m_admin = db::Database::openOdbc(*test::pgConnectionString());
    dropAll();
    m_admin->execute(u"create database "_s + Name);
    m_admin->execute(u"create role "_s + Name + u" login password '"_s + Name + u"'"_s);
    auto owner = db::Database::openOdbc(
        connectionString(Name, qEnvironmentVariable("KESTROVA_PG_USER"), qEnvironmentVariable("KESTROVA_PG_PASSWORD")));
    owner->execute(u"create table public.items (id integer primary key, name varchar(20))"_s);
    owner->execute(u"grant select on public.items to "_s + Name);
    owner->execute(u"revoke usage on schema information_schema from public"_s);
    // Every column of pg_class but the one that marks a partition.
    QStringList readable;
    for (db::Recordset rs = owner->openRecordset(u"select attname from pg_catalog.pg_attribute where attrelid = "
                                                 "'pg_catalog.pg_class'::regclass and attnum > 0 and not "
                                                 "attisdropped and attname <> 'relispartition'"_s);
         !rs.eof(); rs.moveNext()) {
        readable << rs.value(0).toString();
    }
    owner->execute(u"revoke select on pg_catalog.pg_class from public"_s);
    owner->execute(u"grant select ("_s + readable.join(u", "_s) + u") on pg_catalog.pg_class to public"_s);
}

void tst_UnreadableCatalogue::cleanupTestCase()
{
    if (m_admin) {
        dropAll();
    }
}

void tst_UnreadableCatalogue::tablesAndColumnsAreTheDriversWhenTheCatalogueCannotBeAsked()
{
    auto user = db::Database::openOdbc(connectionString(Name, Name, Name));
    QVector<db::TableInfo> tables;
    try {
        tables = modDatabaseMaintenance::fFilterableTables(*user, u"public"_s);
    } catch (const Error &e) {
        QFAIL(qPrintable(u"the table list failed: "_s + e.description()));
    }
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.first().name, u"items"_s);
    QVector<modDatabaseMaintenance::SourceColumn> columns;
    try {
        columns = modDatabaseMaintenance::SourceColumnReader(*user).columns(u"public"_s, u"items"_s);
    } catch (const Error &e) {
        QFAIL(qPrintable(u"the column list failed: "_s + e.description()));
    }
    QCOMPARE(columns.size(), 2);
    QCOMPARE(columns.at(1).field.name, u"name"_s);
    QCOMPARE(columns.at(1).field.size, 20);
}

QTEST_GUILESS_MAIN(tst_UnreadableCatalogue)
#include "tst_unreadablecatalogue.moc"
