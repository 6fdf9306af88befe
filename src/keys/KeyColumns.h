#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <tuple>

//! A key as the table holds it: its columns, each with what the key holds of it. The judgement
//! before the run and the run's guard both name a key so, so that two keys on one column that
//! hold different leading characters of it stay two keys.
namespace kestrova::keys
{

//! A column of a key: its id, and the leading characters the key holds of it (MariaDB's prefix;
//! 0: the whole column).
struct KeyColumn {
    long id = 0;
    qint32 prefix = 0;
    bool operator==(const KeyColumn &) const = default;
    bool operator<(const KeyColumn &other) const { return std::tie(id, prefix) < std::tie(other.id, other.prefix); }
};

//! The columns of a key, in the order of their ids: rules of one table name a key alike.
using KeyColumns = QList<KeyColumn>;

//! The key holds the column, whole or in part.
inline bool holdsColumn(const KeyColumns &key, long id)
{
    return std::any_of(key.cbegin(), key.cend(), [id](const KeyColumn &c) { return c.id == id; });
}

//! The ids of the key's columns.
inline QList<long> columnIds(const KeyColumns &key)
{
    QList<long> ids;
    ids.reserve(key.size());
    for (const KeyColumn &column : key) {
        ids << column.id;
    }
    return ids;
}

//! Whole columns, as a key of the rule editor's flags holds them.
inline KeyColumns wholeColumns(const QList<long> &ids)
{
    KeyColumns columns;
    for (const long id : ids) {
        columns << KeyColumn{id};
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

} // namespace kestrova::keys
