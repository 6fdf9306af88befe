#pragma once

#include "TestSupport.h"

#include "definitions/DatabaseConnections.h"
#include "definitions/DefinitionKeys.h"
#include "platform/Database.h"
#include "shell/modKestrova.h"

#include <QString>
#include <QStringList>
#include <QtTest>

namespace kestrova::test
{

//! A fresh program folder with its repository open, as a read of a definition needs it; the
//! read's connections and the repository are closed when it goes.
class ReadFixture : public RepositoryFixture
{
public:
    ReadFixture() { modKestrova::OpenRepository(); }
    ~ReadFixture()
    {
        modDatabaseMaintenance::closeConnection(modKestrova::gADOConnection);
        modDatabaseMaintenance::closeConnection(modKestrova::gDAODatabase);
        modKestrova::CloseRepository();
    }
    ReadFixture(const ReadFixture &) = delete;
    ReadFixture &operator=(const ReadFixture &) = delete;
};

//! The four ways a definition is read from an embedded-engine file, as columns "ado" and
//! "driver": through ADO or DAO, the file itself or the SQLite3 ODBC driver.
inline void addEngineReadPaths()
{
    QTest::addColumn<bool>("ado");
    QTest::addColumn<bool>("driver");
    QTest::newRow("ADO, the file") << true << false;
    QTest::newRow("DAO, the file") << false << false;
    QTest::newRow("ADO, the SQLite3 driver") << true << true;
    QTest::newRow("DAO, the SQLite3 driver") << false << true;
}

inline QString flagText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
}

//! The [Table] rows of a definition, one line each: Id|Owner|Name|COOLGen Entity Name.
inline QStringList tableRows(db::Database &repository, long dbsId)
{
    QStringList out;
    db::Recordset rs = repository.openRecordset(
        QStringLiteral("select * from [Table] where [FK DBS Id] = ? order by [Id]"), {qlonglong(dbsId)});
    for (; !rs.eof(); rs.moveNext()) {
        out << QStringList{rs.text(QStringLiteral("Id")), rs.text(QStringLiteral("Owner")),
                           rs.text(QStringLiteral("Name")), rs.text(QStringLiteral("COOLGen Entity Name"))}
                   .join(QLatin1Char('|'));
    }
    return out;
}

//! The [Column] rows of a definition, one line each:
//! TAB|Id|Name|ADO type|ADO len|ADO prec|ADO scale|K type|K len|K prec|K scale|K size|Ident|Opt|Sort|Role|FK TAB.FK COL
inline QStringList columnRows(db::Database &repository, long dbsId)
{
    QStringList out;
    db::Recordset rs = repository.openRecordset(
        QStringLiteral("select * from [Column] where [FK DBS Id] = ? order by [FK TAB Id], [Id]"), {qlonglong(dbsId)});
    const auto t = [&rs](const char *name) { return rs.text(QString::fromLatin1(name)); };
    for (; !rs.eof(); rs.moveNext()) {
        const QString fk = rs.value(QStringLiteral("FK COL Id")).isNull()
                               ? QString()
                               : t("FK COL TAB Id") + QLatin1Char('.') + t("FK COL Id");
        out << QStringList{t("FK TAB Id"),
                           t("Id"),
                           t("Name"),
                           t("ADO Data Type"),
                           t("ADO Character Maximum Length"),
                           t("ADO Numeric Precision"),
                           t("ADO Numeric Scale"),
                           t("Kestrova Data Type"),
                           t("Kestrova Character Maximum Length"),
                           t("Kestrova Numeric Precision"),
                           t("Kestrova Numeric Scale"),
                           t("Kestrova Size"),
                           flagText(rs.value(QStringLiteral("Flag Identifier"))),
                           flagText(rs.value(QStringLiteral("Flag Optional"))),
                           t("Sort Order"),
                           t("Role"),
                           fk}
                   .join(QLatin1Char('|'));
    }
    return out;
}

//! The keys a definition keeps, one line each, its tables by name: table|P or U|key name|its columns
//! by name, in order, each with "(n)" where the key holds its leading n characters, "|nulls not
//! distinct" for a key whose nulls are one value, and "|not judged: " with what the program does
//! not weigh for a key it does not judge.
inline QStringList keyRows(db::Database &repository, long dbsId)
{
    QStringList out;
    db::Recordset tables = repository.openRecordset(
        QStringLiteral("select [Id], [Name] from [Table] where [FK DBS Id] = ? order by [Name], [Id]"),
        {qlonglong(dbsId)});
    for (; !tables.eof(); tables.moveNext()) {
        const long tableId = long(tables.value(0).toLongLong());
        for (const definitionKeys::StoredKey &key : definitionKeys::storedKeys(repository, dbsId, tableId)) {
            QStringList columns;
            for (const long columnId : key.columnIds) {
                columns << repository
                                   .scalar(QStringLiteral("select [Name] from [Column] where [FK DBS Id] = ? and "
                                                          "[FK TAB Id] = ? and [Id] = ?"),
                                           {qlonglong(dbsId), qlonglong(tableId), qlonglong(columnId)})
                                   .toString() +
                               (key.prefixAt(columns.size()) > 0
                                    ? QLatin1Char('(') + QString::number(key.prefixAt(columns.size())) +
                                          QLatin1Char(')')
                                    : QString()) +
                               (key.collationAt(columns.size()).isEmpty()
                                    ? QString()
                                    : QStringLiteral(" collate ") + key.collationAt(columns.size()));
            }
            out << QStringList{tables.value(1).toString(), key.primary ? QStringLiteral("P") : QStringLiteral("U"),
                               key.name, columns.join(QLatin1Char(','))}
                           .join(QLatin1Char('|')) +
                       (key.nullsNotDistinct ? QStringLiteral("|nulls not distinct") : QString()) +
                       (key.judged() ? QString() : QStringLiteral("|not judged: ") + key.notJudged);
        }
    }
    return out;
}

//! The collation each column of a definition keeps, one line each: table.column|stored text|padded
//! (Y or N); columns with none are left out.
inline QStringList collationRows(db::Database &repository, long dbsId)
{
    QStringList out;
    db::Recordset rs = repository.openRecordset(
        QStringLiteral("select t.[Name], c.[Name], c.[FK TAB Id], c.[Id] from [Column] c join [Table] t on "
                       "t.[FK DBS Id] = c.[FK DBS Id] and t.[Id] = c.[FK TAB Id] where c.[FK DBS Id] = ? "
                       "order by t.[Name], c.[Id]"),
        {qlonglong(dbsId)});
    for (; !rs.eof(); rs.moveNext()) {
        const definitionKeys::StoredCollation collation = definitionKeys::storedCollation(
            repository, dbsId, long(rs.value(2).toLongLong()), long(rs.value(3).toLongLong()));
        if (collation.known()) {
            out << rs.value(0).toString() + QLatin1Char('.') + rs.value(1).toString() + QLatin1Char('|') +
                       definitionKeys::collationText(collation) + QLatin1Char('|') +
                       (collation.blankPadded ? QStringLiteral("Y") : QStringLiteral("N"));
        }
    }
    return out;
}

//! Compares line by line, so a failure names the first row that differs.
#define KESTROVA_COMPARE_ROWS(actual, expected)                                                                        \
    do {                                                                                                               \
        const QStringList a_ = (actual);                                                                               \
        const QStringList e_ = (expected);                                                                             \
        for (qsizetype i_ = 0; i_ < qMin(a_.size(), e_.size()); ++i_) {                                                \
            QCOMPARE(a_.at(i_), e_.at(i_));                                                                            \
        }                                                                                                              \
        QCOMPARE(a_.size(), e_.size());                                                                                \
    } while (false)

} // namespace kestrova::test
