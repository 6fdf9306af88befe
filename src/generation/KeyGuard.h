#pragma once

#include "generation/ReadingApart.h"
#include "generation/RunState.h"
#include "keys/WatchedKeys.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

//! The run's last guard of its keys. What the check before the run cannot count, the values a
//! source gives while the run reads it (a text file, a spreadsheet, another database), the run
//! watches itself: every key of a table that takes such a value is kept, as it is written, in a
//! scratch file beside the staging database, and a row that would repeat one is not written.
namespace kestrova::keyGuard
{

//! The keys of the output pass's table rules that the check before the run judged to be watched:
//! those a source read at run time feeds, or whose count was not exact. A rule whose keys were all
//! counted exactly costs nothing.
class KeyGuard
{
public:
    KeyGuard() = default;
    //! Closes and deletes the scratch file.
    ~KeyGuard();
    KeyGuard(const KeyGuard &) = delete;
    KeyGuard &operator=(const KeyGuard &) = delete;

    //! Watches the keys of a table rule that the check before the run did not count exactly:
    //! each as the ids of its columns among the rule's output columns. Rules of one table hold
    //! each key of the table in one set, a column left out by the value the server gives it.
    void startRule(long tableId, const std::vector<modGenerateData::ColumnRule> &rules,
                   const std::vector<keys::WatchedKey> &watched);
    //! The rule has a key to watch.
    bool active() const { return !m_keys.empty(); }
    //! The output column is part of a watched key.
    bool watches(size_t column) const { return column < m_parts.size() && m_parts[column]; }
    //! The value written for a watched column of the row under way.
    void take(size_t column, const QString &value, bool null);
    //! Keeps the row's keys; false, after the message naming the table, the key, the column, the
    //! row and the value, when an earlier row of the table holds one of them.
    bool rowKeysAreNew(const modGenerateData::RunState &run);

private:
    //! A column of a key as the row holds it: written (the output column `part`), numbered by
    //! the server from `first` by `increment`, or left to its default.
    struct Slot {
        enum class Kind { Written, Server, Default };
        Kind kind = Kind::Written;
        size_t part = 0;
        qint64 first = 0;
        qint64 increment = 1;
        //! The server's numbers, or the default, are known: else the part is one no written
        //! value is known to be.
        bool known = false;
        //! The collation the key compares a written column by where it is not the column's own.
        QString collation = {};
        //! The leading characters the key holds of a written column; 0: the whole column.
        qint32 prefix = 0;
        //! The collation it compares them by, made on the first row.
        mutable std::shared_ptr<const textCollation::TextCollation> cut = {};
        //! A default's value as the key compares it, and as the message shows it.
        QString kept = {};
        QString shown = {};
        //! Of a default, or of a written column that another rule leaves to a constant default:
        //! that default, with its column and the rule that leaves it, for the advice.
        keys::KeyDefault leftToDefault = {};
        //! A written column read from its source while the run runs, whose collation asks the
        //! server for some texts' weights: the texts the source gives next are weighed ahead.
        //! Decided on the rule's first row.
        mutable std::optional<bool> readsAhead = {};
        mutable modValueSources::AheadPlace ahead = {};
    };
    struct Key {
        int id = 0;
        QStringList columns;
        std::vector<size_t> parts;
        std::vector<Slot> places;
        QStringList sourceColumns;
        //! A column of it reads a value source while the run runs.
        bool readsValueSource = false;
        //! What its written columns take their values from, as the judgement before the run found.
        std::vector<keys::KeySource> sources;
        keyNulls::UniqueNulls nulls = keyNulls::UniqueNulls::Apart;
    };

    //! The row's value of a key: as the guard keeps it, the parts as written and as shown.
    struct RowKey {
        QString kept;
        QStringList shown;
        QStringList values;
        size_t nulls = 0;
        //! A number of the server's that is not known: one no other row's is known to be.
        bool unknown = false;
    };

    RowKey rowKey(const modGenerateData::RunState &run, const Key &key) const;
    //! The row's value of a written column as the key compares it. A text whose weight the server
    //! gives is asked together with those the column's source gives next.
    QString writtenKey(const modGenerateData::RunState &run, const Slot &slot) const;
    //! The message that the row repeats the key an earlier row holds; nothing of it is written.
    void tellRepeat(const modGenerateData::RunState &run, const Key &key, const RowKey &row) const;
    //! Of a part one rule leaves to a constant default and the row meets it: advice naming that rule.
    QString besideDefaultAdvice(const modGenerateData::RunState &run, const Key &key) const;
    //! What made the row's first text that differs from the earlier row's one key with it.
    QString whatMadeThemOne(const modGenerateData::RunState &run, const Key &key, const QStringList &earlier) const;

    //! How the key compares the text of the output column `part`.
    const textCollation::TextCollation &collationOf(const modGenerateData::RunState &run, const Slot &slot) const;

    void open();
    //! Keeps the key `value`, with the row's values it was made of; false where it was kept before.
    bool keep(const Key &key, const QString &value, const QString &shown);

    const std::vector<modGenerateData::ColumnRule> *m_rules = nullptr;
    std::vector<Key> m_keys;
    std::vector<char> m_parts;
    std::vector<QString> m_values;
    std::vector<char> m_null;
    //! The keys of the run by table and columns: rules of one table share their keys.
    std::map<std::pair<long, QString>, int> m_ids;
    QString m_path;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Statement> m_insert;
    long m_uncommitted = 0;
};

} // namespace kestrova::keyGuard
