#pragma once

#include "keys/KeyColumns.h"
#include "keys/KeyNulls.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <map>
#include <vector>

namespace kestrova::keys
{

//! A column of a key that the rule leaves to the server's numbers: its rows take `first`,
//! `first` + `increment`, … of one count for the table. Where the target's numbering could not
//! be read, the numbers are not `known`, and a row's key is compared with no other.
struct ServerNumbers {
    long column = 0;
    QString name;
    qint64 first = 1;
    qint64 increment = 1;
    bool known = true;
    //! Of a sequence that starts again past its bounds: them.
    bool cycles = false;
    qint64 minValue = 0;
    qint64 maxValue = 0;
    bool operator==(const ServerNumbers &) const = default;
};

//! A column of a key that the rule leaves to a constant default of the target's: every row holds
//! it, `kept` as the key compares it, `shown` as the message names it.
struct KeyDefault {
    QString kept;
    QString shown;
    QString column; //!< its name
    QString rule;   //!< the label of the rule that leaves it to its default ("t (1-5)")
};

//! What a column of a watched key takes its values from, as the guard's advice names it when the
//! key repeats.
struct KeySource {
    enum class Kind { Range, Constant, ValueList, TextFile, Spreadsheet, OtherDatabase, Parent };
    Kind kind = Kind::Range;
    QString column; //!< the key's column
    //! The value list's name, the file's name and path, the parent's table ("the 100 rows of
    //! table orders"), or the constant.
    QString name;
    long start = 0; //!< of a range
    long end = 0;
    //! Of a range its column cuts: "CODE (Character 1)"; empty for one it holds whole.
    QString cutBy;
    //! Of a parent's rows: the parent's column the key takes.
    QString parentColumn;
    //! Of a constant: the rule editor gives the column nothing else.
    bool onlyConstant = false;
};

//! A key that the run watches in a rule: the columns the rule writes of it, and the whole key as
//! the table holds it, in which every rule of the table keeps its rows in one set.
struct WatchedKey {
    QList<long> columns;
    //! Every column of the key, with the leading characters the key holds of it; a column neither
    //! written nor numbered by the server takes its default. Empty: the key is its written columns.
    KeyColumns whole;
    std::vector<ServerNumbers> server;
    //! What each written column takes its values from, by column id; read when the key repeats.
    std::map<long, KeySource> sources;
    //! How the target holds a row whose key has a null part.
    keyNulls::UniqueNulls nulls = keyNulls::UniqueNulls::Apart;
    //! The collation the key compares a column by where it is not the column's own (an index's
    //! COLLATE), by column id, as [Column].[Collation] holds it.
    std::map<long, QString> collations = {};
    //! The columns of `whole` the rule leaves to a constant default of the target's, by column id;
    //! a column left to its default and not named here takes a value no written one is known to be.
    std::map<long, KeyDefault> defaults = {};
    //! The columns the rule writes that another rule of the table leaves to a constant default, by
    //! column id: a row that repeats it is told which rule that is.
    std::map<long, KeyDefault> besideDefaults = {};
};

//! The keys the run must watch as it writes, rule by rule, as the check before the run judged
//! them: each key as the ids of the columns the rule writes of it. A rule named nowhere here
//! has every key counted exactly, or kept apart, and costs the run nothing.
class WatchedKeys
{
public:
    //! Two keys on one column that hold different leading characters of it are two keys.
    void watch(long rule, QList<long> columns, KeyColumns whole = {}, std::vector<ServerNumbers> server = {},
               keyNulls::UniqueNulls nulls = keyNulls::UniqueNulls::Apart,
               const std::map<long, QString> &collations = {})
    {
        std::sort(columns.begin(), columns.end());
        std::sort(whole.begin(), whole.end());
        std::vector<WatchedKey> &keys = m_keys[rule];
        const auto same = [&](const WatchedKey &key) { return key.columns == columns && key.whole == whole; };
        const auto found = std::find_if(keys.begin(), keys.end(), same);
        if (found == keys.end()) {
            keys.push_back({std::move(columns), std::move(whole), std::move(server), {}, nulls, collations});
        } else {
            found->collations.insert(collations.cbegin(), collations.cend());
        }
    }
    const std::vector<WatchedKey> &of(long rule) const
    {
        static const std::vector<WatchedKey> none;
        const auto found = m_keys.find(rule);
        return found == m_keys.end() ? none : found->second;
    }
    bool watches(long rule, QList<long> columns) const
    {
        std::sort(columns.begin(), columns.end());
        const std::vector<WatchedKey> &keys = of(rule);
        return std::any_of(keys.cbegin(), keys.cend(), [&](const WatchedKey &key) { return key.columns == columns; });
    }
    bool empty() const { return m_keys.empty(); }
    //! Tells every watched key of the rule that holds the column as a part the rule leaves to its
    //! default what that default is.
    void leftToDefault(long rule, long column, const KeyDefault &value)
    {
        const auto found = m_keys.find(rule);
        if (found == m_keys.end()) {
            return;
        }
        for (WatchedKey &key : found->second) {
            const bool server = std::any_of(key.server.cbegin(), key.server.cend(),
                                            [column](const ServerNumbers &s) { return s.column == column; });
            if (holdsColumn(key.whole, column) && !key.columns.contains(column) && !server) {
                key.defaults[column] = value;
            }
        }
    }
    //! Tells every watched key of the rule that writes the column that another rule leaves it to
    //! the constant default `value`.
    void writtenBesideDefault(long rule, long column, const KeyDefault &value)
    {
        const auto found = m_keys.find(rule);
        if (found == m_keys.end()) {
            return;
        }
        for (WatchedKey &key : found->second) {
            if (key.columns.contains(column)) {
                key.besideDefaults.try_emplace(column, value);
            }
        }
    }
    //! Tells every watched key of the rule that holds the column what the column takes its
    //! values from.
    void describe(long rule, long column, const KeySource &source)
    {
        const auto found = m_keys.find(rule);
        if (found == m_keys.end()) {
            return;
        }
        for (WatchedKey &key : found->second) {
            if (key.columns.contains(column)) {
                key.sources[column] = source;
            }
        }
    }

private:
    std::map<long, std::vector<WatchedKey>> m_keys;
};

} // namespace kestrova::keys
