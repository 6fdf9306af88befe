#pragma once

#include "keys/TargetKeyFacts.h"
#include "keys/TextCollation.h"
#include "platform/Database.h"
#include "target/KeyFactsRead.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

//! Everything a run asks the connected target to learn what it holds: how its collations weigh
//! texts, the collations of its columns, where its numbering stands, its columns' defaults, its
//! SQL mode, the types a number does not reach, and what its numbered columns hold at the run's
//! end. One unit asks, on the one connection it holds for the run, keeps what was asked, and
//! hands plain values on; a question the server does not answer is said here, in one way.
namespace kestrova::target
{

//! A question the target did not answer, and the server's words.
struct FailedQuestion {
    //! What was asked ("the weights of collation latin1_swedish_ci").
    QString question;
    QString error;
    //! As the run says it: "asking the server for … failed: …".
    QString told() const;
};

//! A table whose text columns hold no collation in the definition, and those columns by name.
struct CollationTable {
    QString owner;
    QString name;
    QHash<QString, long> columns;
};

//! The servers whose catalogue tells the types a number does not reach.
enum class NumberingServer { PostgreSQL, MariaDB };

//! The questions one run asks its target. Copies share the connection and what was asked; the
//! collations it hands on ask through it while the run lasts, and after release() answer as a
//! failed question would.
class TargetQuestions
{
public:
    //! Told a line where a question the run asks is not answered, and the status while a long
    //! read lasts.
    using Told = std::function<void(const QString &)>;
    explicit TargetQuestions(db::Database &target, Told status = {}, Told failed = {});

    //! The connection is the run's no more: later questions are not sent.
    void release();
    //! The questions the server did not answer, in the order asked.
    std::vector<FailedQuestion> failed() const;

    //! The run's collations: `modelled`, the program's own for the target's server, which asks
    //! the target for each collation a key column names, once in the run; a MariaDB collation's
    //! weights once per server and version while the program runs. A question the server refuses
    //! leaves the program's own rule, which says so.
    textCollation::TargetCollations collations(textCollation::TargetCollations modelled) const;
    //! The collations the target gives the text columns of `tables`, by column id; a table it does
    //! not show gives none.
    QHash<long, textCollation::TargetCollations::ServerColumn>
    columnCollations(textCollation::Server server, const std::vector<CollationTable> &tables) const;

    //! What the target says of the columns of `tables` that a rule may leave out: where the
    //! numbering of each it numbers stands, and each one's default. Nothing of a table whose
    //! catalogue cannot be read.
    keys::TargetKeyFacts keyFacts(const std::vector<AskedTable> &tables) const;

    //! Whether the session's SQL mode refuses a row that leaves out a column that takes no null
    //! and has no default; none where it cannot be read.
    std::optional<bool> strictSqlMode() const;

    //! The columns of the table (as the catalogue names them) that a number bound as a decimal
    //! does not reach as its literal does, each with the marker that hands the number's text to
    //! the column's own type; empty where the catalogue cannot tell.
    QHash<QString, QString> ownNumberMarkers(NumberingServer server, const QString &table) const;

    //! At the run's end: the sequence behind a column (PostgreSQL), none where it has none.
    std::optional<SequenceOfColumn> sequenceOfColumn(const QString &table, const QString &column) const;
    //! Where a PostgreSQL sequence stands.
    std::optional<SequenceStand> sequenceStand(const QString &sequence) const;
    //! The highest and lowest values a column holds; none where it holds none.
    std::optional<std::pair<qint64, qint64>> heldRange(const QString &table, const QString &column) const;
    //! The sequence a MariaDB column's default takes its next value from, named as the server
    //! writes a name; empty where its default is another.
    QString mariaDbSequenceOfColumn(const QString &table, const QString &column) const;
    //! The columns of a table's primary key, as the catalogue names them; none where it cannot tell.
    //! Asked when the server refuses a row by its primary key, to name the key's columns.
    QStringList primaryKey(const QString &owner, const QString &table) const;
    //! The step of a MariaDB sequence.
    std::optional<qint64> mariaDbSequenceIncrement(const QString &sequence) const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace kestrova::target
