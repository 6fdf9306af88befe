#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>

#include <vector>

//! Foreign keys of several columns that a rule sets in part: some of their columns take their
//! values from a parent's rows, the others from rules of their own. Nothing makes the two agree,
//! so a row can name a parent row that is not there.
namespace kestrova::partlySetKeys
{

//! A column of a foreign key, with the parent column it names.
struct KeyColumn {
    long column = 0;
    long parentColumn = 0;
    QString name;
};

//! A foreign key of a generated table rule that is set in part.
struct PartlySetKey {
    long rule = 0;
    long table = 0;
    QString tableName;
    long parentTable = 0;
    QString parentTableName;
    QStringList columns;               //!< every column of the key, in column order
    std::vector<KeyColumn> fromParent; //!< written from the parent's rows
    std::vector<KeyColumn> own;        //!< written from their own rules
};

//! The keys set in part of the scenario's generated table rules (or of `onlyRule`), in the
//! rules' sort order. A column written null or left out counts with neither: a key with a null
//! part names no row at all.
std::vector<PartlySetKey> fPartlySetKeys(db::Database &db, long dbsId, long tsoId, long onlyRule = 0);

//! "The key a, b of table c takes a from the rows of table p, but b from its own rule: ...".
QString fPartlySetKeyText(const PartlySetKey &key);

} // namespace kestrova::partlySetKeys
