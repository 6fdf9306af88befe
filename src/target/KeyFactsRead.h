#pragma once

#include "keys/TargetKeyFacts.h"
#include "platform/Database.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace kestrova::db
{
class ServerNames;
}

namespace kestrova::target
{

//! A column whose default or numbering the run's start asks of the target.
struct AskedColumn {
    long id = 0;
    QString name;
    bool numbered = false;
};

//! A table the scenario's rules write, named as its statements name its owner, with the columns
//! that a rule may leave out.
struct AskedTable {
    long id = 0;
    QString owner;
    QString name;
    std::vector<AskedColumn> columns;
};

//! A sequence behind a column: its name as the server writes it, its step and bounds.
struct SequenceOfColumn {
    QString name;
    qint64 increment = 1;
    qint64 minValue = 0;
    qint64 maxValue = 0;
    bool cycles = false;
};

//! Where a sequence stands: its last value, and whether that was given.
struct SequenceStand {
    qint64 lastValue = 0;
    bool isCalled = false;
};

//! How the run's questions read the target's catalogue for the numbering and defaults of the
//! columns a rule may leave out: every table of the run together in a few selects, or one table
//! alone where the tables together could not be read. Only TargetQuestions asks through them.
namespace keyFactsRead
{

//! The sequence of a PostgreSQL column, with its increment and bounds; none where it has none.
std::optional<SequenceOfColumn> postgresSequenceOf(db::Database &target, const QString &table, const QString &column);
//! Where a PostgreSQL sequence stands.
SequenceStand postgresSequenceStand(db::Database &target, const QString &sequence);
//! A whole number the server gave back, a fraction taken up (highest) or down (lowest).
qint64 wholeNumber(const QVariant &value, bool up);
//! The sequence a MariaDB default takes the next value of; empty for any other default.
QString mariaDbSequence(const QString &columnDefault);

//! One table's numbering and defaults. Throws the server's refusal.
void askPostgres(db::Database &target, const db::ServerNames &names, const AskedTable &table,
                 keys::TargetKeyFacts &facts);
void askMariaDb(db::Database &target, const AskedTable &table, keys::TargetKeyFacts &facts);

//! Every table's numbering and defaults, in a few selects whatever the number of tables. Throws
//! the server's refusal of any of them.
void askPostgresTogether(db::Database &target, const db::ServerNames &names, const std::vector<AskedTable> &tables,
                         keys::TargetKeyFacts &facts);
void askMariaDbTogether(db::Database &target, const std::vector<AskedTable> &tables, keys::TargetKeyFacts &facts);

} // namespace keyFactsRead

} // namespace kestrova::target
