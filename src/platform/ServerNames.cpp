#include "platform/ServerNames.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/OdbcDatabase.h"

#include <QRegularExpression>

namespace kestrova::db
{

namespace
{

bool connectionLost(const Database &server, const Error &e)
{
    // The ODBC layer ends each diagnostic record with its SQLSTATE; class 08 is the connection's.
    static const QRegularExpression lostState(QStringLiteral("\\(08[0-9A-Z]{3}\\)$"),
                                              QRegularExpression::MultilineOption);
    if (lostState.match(e.description()).hasMatch()) {
        return true;
    }
    const auto *odbc = dynamic_cast<const OdbcDatabase *>(&server);
    return odbc != nullptr && odbc->connectionDead();
}

} // namespace

ServerNames::ServerNames(Database &server)
    : m_server(&server), m_rules(server.nameRules()), m_ownerless(server.backend() != Backend::Odbc)
{
}

std::optional<QString> ServerNames::matched(const QString &name, const QHash<QString, QString> &held) const
{
    if (held.contains(name)) {
        return name;
    }
    if (const auto found = held.constFind(m_rules.folded(name)); found != held.cend()) {
        return *found;
    }
    return std::nullopt;
}

std::optional<QStringList> ServerNames::searchPath() const
{
    if (m_searchPath || m_server->backend() != Backend::Odbc || m_server->dbmsName() != u"PostgreSQL") {
        return m_searchPath;
    }
    // Only the schemas that exist count; the system's own catalogue, searched first unless the
    // path names it, holds no table of a definition.
    QStringList schemas;
    for (Recordset rs = m_server->openRecordset(QStringLiteral(
             "select s.name from unnest(current_schemas(false)) with ordinality as s(name, place) order by s.place"));
         !rs.eof(); rs.moveNext()) {
        schemas << rs.value(0).toString();
    }
    m_searchPath = schemas;
    return m_searchPath;
}

const ServerNames::Spelling &ServerNames::spelling(const QString &owner, const QString &table) const
{
    const QString key = owner + QChar(0) + table;
    if (const auto known = m_tables.constFind(key); known != m_tables.cend()) {
        return *known;
    }
    Spelling spelling;
    try {
        // The owner's tables (without one, what the driver lists: the connection's own database's
        // where databases are the owners), listed once: the name's case is compared here, as the
        // catalogue holds it, whatever the driver makes of the case of a pattern.
        const auto tablesOf = [this](const QString &asked) -> const Listing & {
            if (const auto listed = m_listings.constFind(asked); listed != m_listings.cend()) {
                return *listed;
            }
            Listing listing;
            for (const TableInfo &info : m_server->tables(asked, true)) {
                if (!listing.names.contains(info.name)) {
                    listing.names.insert(info.name, info.name);
                    listing.owners.insert(info.name, info.owner);
                }
            }
            return *m_listings.insert(asked, listing);
        };
        // Without an owner, the tables that a bare name reaches: PostgreSQL's schemas of the search
        // path, in its order, each holding the name or not before the next is asked.
        QStringList askedOwners{owner};
        if (owner.isEmpty()) {
            if (const std::optional<QStringList> path = searchPath()) {
                askedOwners = *path;
            }
        } else if (const QString folded = m_rules.folded(owner); folded != owner) {
            askedOwners << folded;
        }
        for (const QString &asked : std::as_const(askedOwners)) {
            const Listing &listing = tablesOf(asked);
            if (const std::optional<QString> name = matched(table, listing.names)) {
                spelling.table = name;
                if (!owner.isEmpty()) {
                    spelling.owner = listing.owners.value(*name);
                }
                for (const FieldInfo &field : m_server->columns(listing.owners.value(*name), *name)) {
                    spelling.columns.insert(field.name, field.name);
                }
                break;
            }
        }
    } catch (const Error &e) {
        // A connection lost is the run's to report, as the server first told it.
        if (connectionLost(*m_server, e)) {
            throw;
        }
        // A catalogue the connection may not read names nothing: the names follow the rules alone.
        spelling = {};
    }
    return *m_tables.insert(key, spelling);
}

QString ServerNames::owner(const QString &owner, const QString &table) const
{
    if (owner.isEmpty() || m_ownerless) {
        return {};
    }
    const Spelling &found = spelling(owner, table);
    return found.owner && !found.owner->isEmpty() ? m_rules.spelled(*found.owner) : m_rules.written(owner);
}

QString ServerNames::table(const QString &owner, const QString &table) const
{
    const Spelling &found = spelling(owner, table);
    return found.table ? m_rules.spelled(*found.table) : m_rules.written(table);
}

QString ServerNames::qualifiedTable(const QString &owner, const QString &table) const
{
    const QString name = ServerNames::table(owner, table);
    const QString written = ServerNames::owner(owner, table);
    return written.isEmpty() ? name : written + u'.' + name;
}

QString ServerNames::column(const QString &owner, const QString &table, const QString &column) const
{
    const std::optional<QString> name = matched(column, spelling(owner, table).columns);
    return name ? m_rules.spelled(*name) : m_rules.written(column);
}

QString ServerNames::catalogueColumn(const QString &owner, const QString &table, const QString &column) const
{
    if (const std::optional<QString> name = matched(column, spelling(owner, table).columns)) {
        return *name;
    }
    return m_rules.isPlain(column) ? m_rules.folded(column) : column;
}

} // namespace kestrova::db
