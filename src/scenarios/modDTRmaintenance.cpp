#include "scenarios/modDTRmaintenance.h"

#include "scenarios/RuleRows.h"
#include "shell/modKestrova.h"

namespace kestrova::modDTRmaintenance
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ruleRows::key;

long fCreateDeleteTableRule(long tableId, const QString &whereClause)
{
    ruleRows::requireOpenDefinition();
    RepositoryScope repository;
    db::Database &db = repository.db();
    const long id = ruleRows::nextId(
        db, u"SELECT MAX([Id]) FROM [TSO Delete Table Rule] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
        {key(gDBSId), key(gTSOId)});
    ruleRows::insertRow(db, u"TSO Delete Table Rule"_s,
                        {{u"Id"_s, key(id)},
                         {u"Sort Order"_s, key(id)},
                         {u"FK TSO Id"_s, key(gTSOId)},
                         {u"FK TAB Id"_s, key(tableId)},
                         {u"FK DBS Id"_s, key(gDBSId)},
                         {u"Where Clause"_s, whereClause.isNull() ? u""_s : whereClause},
                         {u"Status"_s, u""_s}});
    return id;
}

} // namespace kestrova::modDTRmaintenance
