/*
 * Finds the text columns whose definition holds no collation in the tables this scenario's table
 * rules write. It groups them by table and asks the target server for their collations in one
 * call. The answers go into the given collation set. Only PostgreSQL and MariaDB targets are
 * asked.
 */
#include "keys/ServerCollations.h"

#include "target/TargetQuestions.h"

#include <map>

namespace kestrova::serverCollations
{

using namespace Qt::StringLiterals;
using textCollation::Server;

void fAskColumnCollations(db::Database &repository, long dbsId, long tsoId, const target::TargetQuestions &questions,
                          textCollation::TargetCollations &collations)
{
    const bool postgres = collations.server() == Server::PostgreSQL;
    if (!postgres && collations.server() != Server::MariaDB) {
        return;
    }
    // The text columns of the tables the scenario writes whose definition holds no collation, by
    // table: one question of the server per table, whatever its rows.
    std::map<long, target::CollationTable> tables;
    // The same dbsId is bound twice: once to filter the columns and once for the rule subquery.
    for (db::Recordset rs = repository.openRecordset(
             u"select c.[FK TAB Id], t.[Owner], t.[Name], c.[Name], c.[Id] from [Column] c join [Table] t on "
             "t.[FK DBS Id] = c.[FK DBS Id] and t.[Id] = c.[FK TAB Id] where c.[FK DBS Id] = ? and "
             "(c.[Collation] is null or c.[Collation] = '') and c.[ADO Data Type] in ('adChar', 'adVarChar', "
             "'adLongVarChar', 'adWChar', 'adVarWChar', 'adLongVarWChar', 'adBSTR') and c.[FK TAB Id] in (select "
             "[FK TAB Id] from [TSO Insert Table Rule] where [FK DBS Id] = ? and [FK TSO Id] = ?)"_s,
             {QVariant::fromValue(qint64(dbsId)), QVariant::fromValue(qint64(dbsId)),
              QVariant::fromValue(qint64(tsoId))});
         !rs.eof(); rs.moveNext()) {
        // The first column of a table creates its entry, so each table is asked about once.
        target::CollationTable &table = tables[long(rs.value(0).toLongLong())];
        table.owner = rs.value(1).toString();
        table.name = rs.value(2).toString();
        table.columns.insert(rs.value(3).toString(), long(rs.value(4).toLongLong()));
    }
    // With no such column, the server is not asked at all.
    if (tables.empty()) {
        return;
    }
    std::vector<target::CollationTable> asked;
    asked.reserve(tables.size());
    // The map yields tables in ascending id, and each is moved out, since the map is not used
    // again.
    for (auto &[id, table] : tables) {
        asked.push_back(std::move(table));
    }
    collations.takeServerColumns(questions.columnCollations(collations.server(), asked));
}

} // namespace kestrova::serverCollations
