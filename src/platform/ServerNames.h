#pragma once

#include "platform/NameRules.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrova::db
{

class Database;

//! How statements to one connected server write a definition's names: each table, its owner and
//! its columns as the server's catalogue spells them, matched by the exact name first and then by
//! the name as the server folds a bare one. A table without an owner is one that a bare name
//! reaches: of the connection's own database (MariaDB, MySQL) or of the first schema of its search
//! path that holds the name (PostgreSQL); on other servers, any the driver lists without an owner.
//! The embedded engine's tables have none: a table of an owner is named alone there.
//! A name the catalogue does not hold follows the server's name rules alone. The catalogue is
//! asked once per table, when a name of it is first written; a catalogue that cannot be asked
//! counts as one that holds no such name.
class ServerNames
{
public:
    explicit ServerNames(Database &server);

    const NameRules &rules() const { return m_rules; }
    //! The owner of the table, as a statement writes it ("" stays "").
    QString owner(const QString &owner, const QString &table) const;
    //! The table's own name, as a statement writes it.
    QString table(const QString &owner, const QString &table) const;
    //! The owner, a "." and the table, or the table alone without an owner.
    QString qualifiedTable(const QString &owner, const QString &table) const;
    //! A column of the table, as a statement writes it.
    QString column(const QString &owner, const QString &table, const QString &column) const;
    //! The column that name reaches, as the catalogue spells it.
    QString catalogueColumn(const QString &owner, const QString &table, const QString &column) const;

private:
    //! What the catalogue holds of one table of the definition.
    struct Spelling {
        std::optional<QString> owner;
        std::optional<QString> table;
        QHash<QString, QString> columns; //!< the catalogue's spelling of each of its column names
    };
    //! The tables of one owner the catalogue was asked for: each name, and the owner that holds it.
    struct Listing {
        QHash<QString, QString> names;
        QHash<QString, QString> owners;
    };
    const Spelling &spelling(const QString &owner, const QString &table) const;
    //! PostgreSQL's schemas that a bare name is looked up in, in their order; none for a server
    //! whose catalogue lists, without an owner, what a bare name reaches.
    std::optional<QStringList> searchPath() const;
    //! The name the catalogue holds: the exact one, else the one a bare name folds to.
    std::optional<QString> matched(const QString &name, const QHash<QString, QString> &held) const;

    Database *m_server;
    NameRules m_rules;
    //! The server's tables have no owner (the embedded engine): an owner would name another database.
    bool m_ownerless;
    mutable QHash<QString, Spelling> m_tables;
    mutable QHash<QString, Listing> m_listings;
    mutable std::optional<QStringList> m_searchPath;
};

} // namespace kestrova::db
