#pragma once

#include <cstddef>

//! When a null part keeps a row's key apart from every other row's: the target's unique keys
//! decide it, not the value.
namespace kestrova::keyNulls
{

//! How a unique key of the target holds the rows whose key has a null part.
enum class UniqueNulls {
    //! A null is no value: a key with a null part repeats no other (PostgreSQL, MariaDB, SQLite).
    Apart,
    //! A null is one value like any other: a second row of the same key with its null repeats it
    //! (SQL Server, Sybase, DB2 and NonStop SQL; PostgreSQL's NULLS NOT DISTINCT).
    OneValue,
    //! A key whose every part is null repeats no other; one with a part not null compares its
    //! nulls as one value (Oracle).
    ApartWhenAllNull,
};

//! Whether a key of `parts` parts, `nulls` of them null, is kept apart whatever the other rows hold.
constexpr bool keptApart(UniqueNulls held, size_t nulls, size_t parts)
{
    switch (held) {
    case UniqueNulls::Apart:
        return nulls > 0;
    case UniqueNulls::OneValue:
        return false;
    case UniqueNulls::ApartWhenAllNull:
        return nulls > 0 && nulls == parts;
    }
    return nulls > 0;
}

} // namespace kestrova::keyNulls
