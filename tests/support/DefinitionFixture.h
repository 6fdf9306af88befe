#pragma once

#include "TestSupport.h"

#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"

#include <QVariant>
#include <QVariantList>

namespace kestrova::test
{

//! A program folder whose repository holds three definitions for the reports and data tools:
//!
//! - 1 "Shop & <Co>": CUSTOMER (no entity; CUST_ID, and a column named A<script>&B whose role is
//!   "foreign key" in lower case), EMPTY_TABLE (empty entity name, no columns), ORDERS (entity
//!   "Order"; ORDER_ID, CUST_ID referring to CUSTOMER.CUST_ID without attribute name, NOTE with
//!   null sizes and flags, GONE_REF referring to a table that no longer exists; their sort order
//!   differs from their Ids) and T<script>& (entity "Alpha", no columns);
//! - 2 "Blank": no tables;
//! - 3 "Cases": CASES, one column per data-type case (Variant, a lower-case timestamp, null flags).
class DefinitionFixture : public RepositoryFixture
{
public:
    static constexpr long Shop = 1;
    static constexpr long Blank = 2;
    static constexpr long Cases = 3;

    DefinitionFixture()
    {
        if (!isValid()) {
            return;
        }
        modOptionsMaintenance::LoadOptions();
        modKestrova::RepositoryScope repository;
        auto &db = repository.db();
        const auto definition = [&db](long id, const char *name) {
            db.execute(QStringLiteral("INSERT INTO [Database] ([Id], [Name], [Source]) VALUES (?, ?, 'M')"),
                       {qlonglong(id), QString::fromUtf8(name)});
        };
        const auto table = [&db](long dbs, long id, const char *name, const QVariant &entity) {
            db.execute(QStringLiteral("INSERT INTO [Table] ([FK DBS Id], [Id], [Name], [Owner], [COOLGen Entity Name]) "
                                      "VALUES (?, ?, ?, '', ?)"),
                       {qlonglong(dbs), qlonglong(id), QString::fromUtf8(name), entity});
        };
        // dbs, table, id, sort, name, attribute, type, size, precision, scale, identifier, optional, role,
        // referenced table and column
        const auto column = [&db](long dbs, long tab, long id, long sort, const char *name, const QVariant &attribute,
                                  const char *type, const QVariant &size, const QVariant &precision,
                                  const QVariant &scale, const QVariant &identifier, const QVariant &optional,
                                  const char *role, long refTable, long refColumn) {
            db.execute(QStringLiteral("INSERT INTO [Column] ([FK DBS Id], [FK TAB Id], [Id], [Sort Order], [Name], "
                                      "[COOLGen Attribute Name], [Kestrova Data Type], [Kestrova Size], "
                                      "[Kestrova Numeric Precision], [Kestrova Numeric Scale], [Flag Identifier], "
                                      "[Flag Optional], [Role], [FK COL TAB Id], [FK COL Id]) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {qlonglong(dbs), qlonglong(tab), qlonglong(id), qlonglong(sort), QString::fromUtf8(name),
                        attribute, QString::fromUtf8(type), size, precision, scale, identifier, optional,
                        QString::fromUtf8(role), qlonglong(refTable), qlonglong(refColumn)});
        };
        const QVariant null;
        definition(Shop, "Shop & <Co>");
        definition(Blank, "Blank");
        definition(Cases, "Cases");

        table(Shop, 1, "ORDERS", QStringLiteral("Order"));
        column(Shop, 1, 1, 1, "ORDER_ID", QStringLiteral("Order Id"), "Integer", 4, 10, 0, true, false, "Data", 0, 0);
        column(Shop, 1, 2, 4, "GONE_REF", QStringLiteral("Gone"), "Long Integer", 4, 10, 0, false, true, "Foreign Key",
               9, 9);
        column(Shop, 1, 3, 2, "CUST_ID", null, "Integer", 4, 10, 0, false, false, "Foreign Key", 2, 1);
        column(Shop, 1, 4, 3, "NOTE", QString(), "Character", null, null, null, null, null, "Data", 0, 0);
        table(Shop, 2, "CUSTOMER", null);
        column(Shop, 2, 1, 1, "CUST_ID", null, "Integer", 4, 10, 0, true, false, "Data", 0, 0);
        column(Shop, 2, 2, 2, "A<script>&B", null, "Character", 30, 0, 0, false, true, "foreign key", 1, 1);
        table(Shop, 3, "EMPTY_TABLE", QString());
        table(Shop, 4, "T<script>&", QStringLiteral("Alpha"));

        table(Cases, 1, "CASES", null);
        column(Cases, 1, 1, 1, "V", null, "Variant", 8, 0, 0, true, false, "Data", 0, 0);
        column(Cases, 1, 2, 2, "TS_LOWER", null, "timestamp", 26, 0, 0, false, true, "Data", 0, 0);
        column(Cases, 1, 3, 3, "TS", null, "TimeStamp", 26, 0, 0, null, null, "Data", 0, 0);
        column(Cases, 1, 4, 4, "D", null, "Date", 10, 0, 0, false, false, "Foreign Key", 1, 1);
        column(Cases, 1, 5, 5, "T", null, "Time", 8, 0, 0, false, true, "Data", 0, 0);
        column(Cases, 1, 6, 6, "B", null, "Boolean", 1, 0, 0, false, false, "Data", 0, 0);
        column(Cases, 1, 7, 7, "L", null, "Blob", 0, 0, 0, false, true, "Data", 0, 0);
        column(Cases, 1, 8, 8, "N", null, "Double", 8, 15, 2, false, false, "Foreign Key", 1, 1);
        column(Cases, 1, 9, 9, "C", null, "Character", 5, 0, 0, false, true, "Data", 0, 0);
        column(Cases, 1, 10, 10, "I", null, "Tiny Integer", 1, 3, 0, false, false, "Data", 0, 0);
        m_built = true;
    }

    bool isBuilt() const { return m_built; }

    //! Makes the definition the open one, as opening it would.
    static void open(long dbsId, const QString &name)
    {
        modKestrova::gDBSId = dbsId;
        modKestrova::gDBSName = name;
    }

private:
    bool m_built = false;
};

} // namespace kestrova::test
