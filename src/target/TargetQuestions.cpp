#include "target/TargetQuestions.h"

#include "definitions/SourceColumns.h"
#include "keys/CharacterWeights.h"
#include "platform/Errors.h"
#include "platform/ServerNames.h"
#include "target/KeyFactsRead.h"
#include "target/WeightsRead.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <map>
#include <mutex>

namespace kestrova::target
{

using namespace Qt::StringLiterals;
using textCollation::CharacterWeights;
using textCollation::Server;
using textCollation::TextCollation;

QString FailedQuestion::told() const
{
    return u"asking the server for "_s + question + u" failed: "_s + error;
}

//! What the copies of one run's questions share: the connection, while the run holds it, and what
//! the server did not answer.
struct TargetQuestions::Shared {
    std::mutex mutex;
    db::Database *target = nullptr;
    Told status;
    Told failed;
    std::vector<FailedQuestion> failures;
    //! The server and its version, by which a MariaDB collation's weights are kept.
    std::optional<QString> identity;

    //! The one way a question is asked: its answer, or none after the failure is kept and said.
    template <typename Asking>
    auto ask(const QString &question, Asking asking, FailedQuestion *failure = nullptr)
        -> std::optional<decltype(asking(*target))>
    {
        FailedQuestion failed{question, u"the run no longer holds the connection"_s};
        if (target != nullptr) {
            try {
                return asking(*target);
            } catch (const Error &e) {
                failed.error = e.description();
            }
        }
        if (failure != nullptr) {
            *failure = failed;
        }
        said(std::move(failed));
        return std::nullopt;
    }

    //! A question whose refusal is not said, since the caller then asks it otherwise and says that.
    template <typename Asking> auto attempt(Asking asking) -> std::optional<decltype(asking(*target))>
    {
        if (target == nullptr) {
            return std::nullopt;
        }
        try {
            return asking(*target);
        } catch (const Error &) {
            return std::nullopt;
        }
    }

    void said(FailedQuestion failure)
    {
        {
            const std::lock_guard lock(mutex);
            // A question asked again, and refused alike, is said once.
            if (std::any_of(failures.cbegin(), failures.cend(), [&failure](const FailedQuestion &f) {
                    return f.question == failure.question && f.error == failure.error;
                })) {
                return;
            }
            failures.push_back(failure);
        }
        if (failed) {
            failed(u"Asking the server for "_s + failure.question + u" failed: "_s + failure.error);
        }
    }
};

namespace
{

using Shared = TargetQuestions::Shared;
using keyFactsRead::mariaDbSequence;
using keyFactsRead::postgresSequenceOf;
using keyFactsRead::postgresSequenceStand;
using keyFactsRead::wholeNumber;

//! The weights read while the program runs, by the server, its version and the collation: read
//! once, whatever the runs that need them, and no more collations kept than a few servers use.
class KeptWeights
{
public:
    std::shared_ptr<const CharacterWeights> find(const QString &key)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_byKey.find(key);
        if (found == m_byKey.end()) {
            return {};
        }
        m_order.splice(m_order.end(), m_order, found->second.second);
        return found->second.first;
    }
    void keep(const QString &key, std::shared_ptr<const CharacterWeights> weights)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_byKey.find(key); found != m_byKey.end()) {
            m_order.erase(found->second.second);
            m_byKey.erase(found);
        }
        constexpr size_t Kept = 64;
        while (m_byKey.size() >= Kept) {
            m_byKey.erase(m_order.front());
            m_order.pop_front();
        }
        m_byKey.emplace(key, std::pair{std::move(weights), m_order.insert(m_order.end(), key)});
    }

private:
    std::mutex m_mutex;
    std::list<QString> m_order;
    std::map<QString, std::pair<std::shared_ptr<const CharacterWeights>, std::list<QString>::iterator>> m_byKey;
};

KeptWeights &keptWeights()
{
    static KeptWeights kept;
    return kept;
}

//! The server and its version, by which the weights read are kept for later runs; empty where it
//! does not say (read again by the next run).
QString mariaDbIdentity(Shared &shared)
{
    if (!shared.identity) {
        shared.identity = shared
                              .ask(u"the server's name and version"_s,
                                   [](db::Database &target) {
                                       const db::Recordset rs =
                                           target.openRecordset(u"select @@hostname, @@port, version()"_s);
                                       return QString(rs.value(0).toString() + u':' + rs.value(1).toString() + u' ' +
                                                      rs.value(2).toString());
                                   })
                              .value_or(QString());
    }
    return *shared.identity;
}

//! The server's weights of whole texts of the collation, asked through the run's questions while
//! the run holds the connection.
std::shared_ptr<const textCollation::WholeTextWeights> wholeTextWeights(const std::shared_ptr<Shared> &shared,
                                                                        db::Database &target, const QString &name,
                                                                        const QString &charset, int levels)
{
    auto wholeText = std::make_shared<const weightsRead::WholeText>(target, name, charset, levels);
    const std::weak_ptr<Shared> asking = shared;
    return std::make_shared<const textCollation::WholeTextWeights>(
        [asking, wholeText, name](const QStringList &texts,
                                  QString &refused) -> std::optional<std::vector<std::vector<QString>>> {
            const QString question = u"the weights of texts under collation "_s + name;
            const std::shared_ptr<Shared> questions = asking.lock();
            if (!questions) {
                refused = FailedQuestion{question, u"the run no longer holds the connection"_s}.told();
                return std::nullopt;
            }
            FailedQuestion failure;
            auto weights = questions->ask(
                question, [&](db::Database &db) { return wholeText->weightsOf(db, texts); }, &failure);
            if (!weights) {
                refused = failure.told();
            }
            return weights;
        });
}

//! A MariaDB collation whose characters' weights could not be read: each text is weighed whole by
//! the server, so that no other collation's rule stands in for its own. Throws the server's
//! refusal.
TextCollation weighedWholeOnly(const std::shared_ptr<Shared> &shared, db::Database &target, const QString &collation)
{
    const QString name = collation.trimmed().toLower();
    auto weights = std::make_shared<CharacterWeights>();
    weights->read = 0;
    weights->beyondWeighedWhole = true;
    weights->beyond = {QString()};
    // Three levels: the levels the collation compares at are read, however many.
    return TextCollation(weights, !name.contains(u"nopad"_s), name,
                         wholeTextWeights(shared, target, name, name.section(u'_', 0, 0), 3));
}

//! A MariaDB collation as the server weighs it; empty where the program's rule is already the
//! server's (a Unicode character set's *_bin and *_general_ci, binary types). Throws the server's
//! refusal.
std::optional<TextCollation> mariaDbCollation(const std::shared_ptr<Shared> &shared, db::Database &target,
                                              const QString &collation, const QString &nativeType)
{
    const QString name = collation.trimmed().toLower();
    const QString type = nativeType.trimmed().toLower().section(u'(', 0, 0).trimmed();
    static const QRegularExpression Plain(u"^[a-z0-9]+_[a-z0-9_]+$"_s);
    if (type.contains(u"binary"_s) || type.contains(u"blob"_s) || !Plain.match(name).hasMatch()) {
        return std::nullopt;
    }
    const QString charset = name.section(u'_', 0, 0);
    // The code points of a Unicode set's *_bin, and *_general_ci's own table, are the server's.
    if (weightsRead::unicodeSet(charset) &&
        (name.endsWith(u"_bin"_s) || name.endsWith(u"_general_ci"_s) || name.endsWith(u"_general_nopad_ci"_s))) {
        return std::nullopt;
    }
    const QString server = mariaDbIdentity(*shared);
    const QString key = server.isEmpty() ? QString() : server + u'\n' + name;
    std::shared_ptr<const CharacterWeights> weights = key.isEmpty() ? nullptr : keptWeights().find(key);
    if (!weights) {
        if (shared->status) {
            shared->status(u"Reading the weights of collation "_s + name + u" from the server"_s);
        }
        weights = weightsRead::readWeights(target, name, charset);
        if (!key.isEmpty()) {
            keptWeights().keep(key, weights);
        }
    }
    std::shared_ptr<const textCollation::WholeTextWeights> whole;
    if (weights->beyondWeighedWhole || !weights->weighedWhole.empty()) {
        whole = wholeTextWeights(shared, target, name, charset, weights->levels);
    }
    return TextCollation(weights, !name.contains(u"nopad"_s), name, std::move(whole));
}

//! A PostgreSQL collation as its catalogue holds it: `collation` as the definition stores it (the
//! collation's name, or the ICU locale of a nondeterministic one); empty where the program's rule
//! stands (citext). Throws the server's refusal.
std::optional<TextCollation> postgresCollation(db::Database &target, const QString &stored, const QString &nativeType,
                                               bool fixedWidth)
{
    // An index's collation is kept with its marks after the name (";nondeterministic").
    const QString collation = stored.section(u';', 0, 0);
    const QString type = nativeType.trimmed().toLower().section(u'(', 0, 0).trimmed();
    if (type == u"citext"_s) {
        return std::nullopt;
    }
    const bool padded = fixedWidth || type == u"bpchar"_s || type == u"character"_s || type == u"char"_s;
    // The definition keeps a deterministic collation by its name and a nondeterministic one by its
    // locale; a name comes first.
    const QString locale = u"coalesce(to_jsonb(c) ->> 'colllocale', to_jsonb(c) ->> 'colliculocale', c.collcollate)"_s;
    db::Recordset rs = target.openRecordset(u"select c.collprovider, c.collisdeterministic, "_s + locale +
                                                u", c.collname = ? from pg_collation c where c.collname = ? or ("_s +
                                                locale + u" = ? and not c.collisdeterministic) order by 4 desc"_s,
                                            {collation, collation, collation});
    if (rs.eof() || rs.value(1).toBool()) {
        // A deterministic collation holds apart texts that differ in a byte (the database's own
        // locale too, which the catalogue does not list by the name the definition keeps).
        return TextCollation({.padded = padded}, padded ? u"character(n)"_s : collation);
    }
    if (rs.value(0).toString() != u"i"_s) {
        return std::nullopt;
    }
    return TextCollation::icu(rs.value(2).toString(), padded, collation);
}

} // namespace

TargetQuestions::TargetQuestions(db::Database &target, Told status, Told failed) : m_shared(std::make_shared<Shared>())
{
    m_shared->target = &target;
    m_shared->status = std::move(status);
    m_shared->failed = std::move(failed);
}

void TargetQuestions::release()
{
    m_shared->target = nullptr;
}

std::vector<FailedQuestion> TargetQuestions::failed() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->failures;
}

textCollation::TargetCollations TargetQuestions::collations(textCollation::TargetCollations modelled) const
{
    const Server kind = modelled.server();
    const std::shared_ptr<Shared> shared = m_shared;
    switch (kind) {
    case Server::MariaDB:
        modelled.askServer([shared](const QString &collation, const QString &nativeType,
                                    bool /*fixedWidth*/) -> std::optional<TextCollation> {
            FailedQuestion failure;
            std::optional<std::optional<TextCollation>> answer = shared->ask(
                u"the weights of "_s + collation,
                [&](db::Database &target) { return mariaDbCollation(shared, target, collation, nativeType); },
                &failure);
            if (answer) {
                return *std::move(answer);
            }
            // The read of every character's weights refused (a time limit on statements shorter
            // than the read): each text the key compares is weighed by the server itself.
            FailedQuestion levels;
            std::optional<TextCollation> whole = shared->ask(
                u"the levels of "_s + collation,
                [&](db::Database &target) { return weighedWholeOnly(shared, target, collation); }, &levels);
            if (whole) {
                return whole->askFailed(failure.told());
            }
            // No other collation's rule stands in: its keys are the server's to check.
            return TextCollation::notProven(collation.trimmed().toLower(),
                                            failure.told() + u", and "_s + levels.told());
        });
        break;
    case Server::PostgreSQL:
        // A server that cannot answer (a catalogue it lacks, or the login may not read) says
        // nothing of how the collation weighs texts: its keys are the server's to check.
        modelled.askServer([shared](const QString &collation, const QString &nativeType,
                                    bool fixedWidth) -> std::optional<TextCollation> {
            FailedQuestion failure;
            std::optional<std::optional<TextCollation>> answer = shared->ask(
                u"the collation "_s + collation,
                [&](db::Database &target) { return postgresCollation(target, collation, nativeType, fixedWidth); },
                &failure);
            if (answer) {
                return *std::move(answer);
            }
            return TextCollation::notProven(collation.section(u';', 0, 0), failure.told());
        });
        break;
    case Server::SQLite:
    case Server::None:
        break;
    }
    return modelled;
}

QHash<long, textCollation::TargetCollations::ServerColumn>
TargetQuestions::columnCollations(Server server, const std::vector<CollationTable> &tables) const
{
    const bool postgres = server == Server::PostgreSQL;
    // As a definition read now keeps them: PostgreSQL's "default" by the database's own, a
    // nondeterministic collation by its locale, citext by its type.
    const QString sql =
        postgres ? u"select a.attname, case when c.collname = 'default' then (select datcollate from pg_database "
                   "where datname = current_database()) when not c.collisdeterministic then "
                   "coalesce(to_jsonb(c) ->> 'colllocale', to_jsonb(c) ->> 'colliculocale', c.collname) "
                   "else c.collname end, y.typname from pg_attribute a join pg_class t on t.oid = a.attrelid "
                   "join pg_namespace n on n.oid = t.relnamespace join pg_collation c on c.oid = a.attcollation "
                   "join pg_type y on y.oid = a.atttypid where a.attnum > 0 and not a.attisdropped and t.relname = ? "
                   "and n.nspname = "_s
                 : u"select column_name, collation_name, data_type from information_schema.columns where "
                   "table_name = ? and table_schema = "_s;
    QHash<long, textCollation::TargetCollations::ServerColumn> asked;
    for (const CollationTable &table : tables) {
        QVariantList params{table.name};
        QString schema = postgres ? u"current_schema()"_s : u"database()"_s;
        if (!table.owner.isEmpty()) {
            params << table.owner;
            schema = u"?"_s;
        }
        // A table the server does not show: its columns compare by the server's default, so named.
        // One whose columns the server refuses to show: no collation stands in for theirs.
        FailedQuestion failure;
        const std::optional<bool> answered = m_shared->ask(
            u"the collations of the columns of table "_s + table.name,
            [&](db::Database &target) {
                for (db::Recordset rs = target.openRecordset(sql + schema, params); !rs.eof(); rs.moveNext()) {
                    const auto column = table.columns.constFind(rs.value(0).toString());
                    if (column == table.columns.cend() || rs.value(1).toString().isEmpty()) {
                        continue;
                    }
                    const QString type = rs.value(2).toString();
                    asked.insert(*column, {rs.value(1).toString(), type == u"citext"_s ? type : QString()});
                }
                return true;
            },
            &failure);
        if (!answered) {
            for (const long column : table.columns) {
                asked.insert(column, {QString(), QString(), failure.told()});
            }
        }
    }
    return asked;
}

std::optional<bool> TargetQuestions::strictSqlMode() const
{
    return m_shared->ask(u"the session's SQL mode"_s, [](db::Database &target) {
        const QStringList modes = target.scalar(u"select @@SESSION.sql_mode"_s).toString().split(u',');
        return modes.contains(u"STRICT_TRANS_TABLES"_s, Qt::CaseInsensitive) ||
               modes.contains(u"STRICT_ALL_TABLES"_s, Qt::CaseInsensitive);
    });
}

QHash<QString, QString> TargetQuestions::ownNumberMarkers(NumberingServer server, const QString &table) const
{
    return m_shared
        ->ask(u"the types of the columns of table "_s + table,
              [&](db::Database &target) {
                  QHash<QString, QString> markers;
                  if (server == NumberingServer::PostgreSQL) {
                      for (db::Recordset rs = target.openRecordset(
                               u"select a.attname, pg_catalog.format_type(a.atttypid, null) from "
                               "pg_catalog.pg_attribute a join pg_catalog.pg_type t on t.oid = a.atttypid where "
                               "a.attrelid = pg_catalog.to_regclass(?) and a.attnum > 0 and not a.attisdropped and "
                               "t.typcategory <> 'S' and not exists (select 1 from pg_catalog.pg_cast c where "
                               "c.castsource = 'pg_catalog.numeric'::pg_catalog.regtype and c.casttarget in (t.oid, "
                               "t.typbasetype) and c.castcontext in ('a', 'i'))"_s,
                               {table});
                           !rs.eof(); rs.moveNext()) {
                          markers.insert(rs.value(0).toString(), u"CAST(? AS "_s + rs.value(1).toString() + u')');
                      }
                  } else {
                      for (db::Recordset rs = target.openRecordset(u"show columns from "_s + table); !rs.eof();
                           rs.moveNext()) {
                          if (rs.value(1).toString().startsWith(u"bit"_s, Qt::CaseInsensitive)) {
                              markers.insert(rs.value(0).toString(), u"CAST(? AS DECIMAL(65,30))"_s);
                          }
                      }
                  }
                  return markers;
              })
        .value_or(QHash<QString, QString>());
}

keys::TargetKeyFacts TargetQuestions::keyFacts(const std::vector<AskedTable> &tables) const
{
    keys::TargetKeyFacts facts;
    db::Database *target = m_shared->target;
    if (target == nullptr || !target->isOpen()) {
        return facts;
    }
    const modDatabaseMaintenance::ServerKind kind = modDatabaseMaintenance::serverKind(*target);
    if (kind == modDatabaseMaintenance::ServerKind::Other) {
        return facts;
    }
    facts.asked = true;
    if (tables.empty()) {
        return facts;
    }
    const db::ServerNames names(*target);
    const bool postgres = kind == modDatabaseMaintenance::ServerKind::PostgreSQL;
    // Every table at once, in a few selects. Where that is refused (a table dropped since the
    // definition was read, a catalogue the user may not read), each table is asked alone, so that
    // the others are still known and the one that cannot be read is said.
    if (m_shared->attempt([&](db::Database &server) {
            if (postgres) {
                keyFactsRead::askPostgresTogether(server, names, tables, facts);
            } else {
                keyFactsRead::askMariaDbTogether(server, tables, facts);
            }
            return true;
        })) {
        return facts;
    }
    facts.numbering.clear();
    facts.defaults.clear();
    for (const AskedTable &table : tables) {
        // A catalogue the user may not read: its numbering and defaults are not known, and the run
        // watches what depends on them.
        m_shared->ask(u"the numbering and defaults of table "_s + table.name, [&](db::Database &server) {
            if (postgres) {
                keyFactsRead::askPostgres(server, names, table, facts);
            } else {
                keyFactsRead::askMariaDb(server, table, facts);
            }
            return true;
        });
    }
    return facts;
}

std::optional<SequenceOfColumn> TargetQuestions::sequenceOfColumn(const QString &table, const QString &column) const
{
    return m_shared
        ->ask(u"the sequence of "_s + table + u'.' + column,
              [&](db::Database &target) { return postgresSequenceOf(target, table, column); })
        .value_or(std::nullopt);
}

std::optional<SequenceStand> TargetQuestions::sequenceStand(const QString &sequence) const
{
    return m_shared->ask(u"where sequence "_s + sequence + u" stands"_s,
                         [&](db::Database &target) { return postgresSequenceStand(target, sequence); });
}

std::optional<std::pair<qint64, qint64>> TargetQuestions::heldRange(const QString &table, const QString &column) const
{
    return m_shared
        ->ask(u"the values "_s + table + u'.' + column + u" holds"_s,
              [&](db::Database &target) -> std::optional<std::pair<qint64, qint64>> {
                  const db::Recordset range =
                      target.openRecordset(u"select max("_s + column + u"), min("_s + column + u") from "_s + table);
                  if (range.eof() || range.value(0).isNull()) {
                      return std::nullopt;
                  }
                  return std::pair{wholeNumber(range.value(0), true), wholeNumber(range.value(1), false)};
              })
        .value_or(std::nullopt);
}

QString TargetQuestions::mariaDbSequenceOfColumn(const QString &table, const QString &column) const
{
    return m_shared
        ->ask(u"the default of "_s + table + u'.' + column,
              [&](db::Database &target) {
                  for (db::Recordset rs = target.openRecordset(u"show columns from "_s + table); !rs.eof();
                       rs.moveNext()) {
                      if (rs.value(0).toString().compare(column, Qt::CaseInsensitive) == 0) {
                          return mariaDbSequence(rs.value(4).toString());
                      }
                  }
                  return QString();
              })
        .value_or(QString());
}

std::optional<qint64> TargetQuestions::mariaDbSequenceIncrement(const QString &sequence) const
{
    return m_shared->ask(u"the step of sequence "_s + sequence, [&](db::Database &target) {
        return target.scalar(u"select increment from "_s + sequence).toLongLong();
    });
}

QStringList TargetQuestions::primaryKey(const QString &owner, const QString &table) const
{
    return m_shared
        ->ask(u"the primary key of table "_s + table,
              [&](db::Database &target) { return target.primaryKey(owner, table); })
        .value_or(QStringList());
}

} // namespace kestrova::target
