#pragma once

#include "definitions/DataTypeMaps.h"
#include "platform/Database.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace kestrova::modDatabaseMaintenance
{

//! The servers whose catalogue a read asks beside their driver.
enum class ServerKind { Other, PostgreSQL, MariaDB };

//! Which of those servers a connection reaches (MySQL counts as MariaDB).
ServerKind serverKind(const db::Database &source);

//! The schema a catalogue query names for a table's owner: a bound owner, appended to `params`,
//! or with none the connection's own schema (PostgreSQL) or database (MariaDB).
QString ownerSchema(ServerKind server, const QString &owner, QVariantList &params);

//! The collation each column of an SQLite CREATE TABLE declares, by its case-folded name: the
//! name after its COLLATE, the built-in ones in capitals, "BINARY" where it declares none.
QHash<QString, QString> declaredCollations(const QString &createTable);

//! The columns of a source's tables as the schema readers take them: each with the type its name
//! says and, on a PostgreSQL server, with what the server's catalogue says where its driver
//! reports text or a guess, and on a MariaDB or MySQL server with the declared types its driver
//! leaves out (the width of a flag, a JSON document, an unsigned range); an SQLite column (the
//! engine's file or its driver) with the type its declared type's affinity says.
class SourceColumnReader
{
public:
    explicit SourceColumnReader(db::Database &source);

    QVector<SourceColumn> columns(const QString &owner, const QString &table);

private:
    QHash<QString, ServerCatalogColumn> catalogColumns(const QString &owner, const QString &table);
    //! The column that an SQLite table's rows are numbered by when a statement leaves it out; ""
    //! for none, and for any other database.
    QString rowIdColumn(const QString &table);
    int moneyScale();
    //! PostgreSQL: each column's collation, and whether its type compares without regard to case.
    void takePostgresCollations(QHash<QString, ServerCatalogColumn> &catalog, const QString &owner,
                                const QString &table);
    //! SQLite: each column's declared collation by its case-folded name; none for another database.
    QHash<QString, QString> sqliteCollations(const QString &table);

    db::Database &m_source;
    ServerKind m_server;
    std::optional<int> m_moneyScale;
};

} // namespace kestrova::modDatabaseMaintenance
