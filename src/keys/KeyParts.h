#pragma once

#include "keys/KeyColumns.h"
#include "keys/RunTypes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

//! The columns of a table rule's keys as the key checks read them.
namespace kestrova::keys
{

//! A value that a column reading a value list takes more than once, as the key check found it.
struct ListRepeat {
    QString list;  //!< the list's name
    QString value; //!< the value as the run writes it; empty where none repeats
    //! The earlier value that the target holds as one key with `value`, where the two differ as
    //! written (by case, accents or trailing blanks); empty where the list gives `value` twice.
    QString earlier;
    //! What made the two one key, naming the collation: " (the target holds texts that ...)".
    QString explained;
    //! The list is read in turn, so its count is what the run writes: one of every value apart
    //! gives each row its own, as the row number does. Drawn at random, it is only a bound.
    bool readInTurn = false;
};

//! One column of a key, as its values are made.
struct KeyColumnSource {
    //! Made from the row number: generated, or a constant with the number, and no parent row gives it.
    bool fromRowNumber = false;
    //! The column rule's own range; a start of 0 takes the table rule's range.
    long start = 0;
    long end = 0;
    //! Picks its values from its own range at random rather than in turn.
    bool random = false;
    //! Resolved from the rows of this parent rule (0: from none). Row r of the rule takes parent
    //! row ((r - 1) / increment) mod parentRows + 1, so the columns of one parent rule move
    //! together.
    long parentRule = 0;
    long parentRows = 0;
    long increment = 1;
    //! The different values the column keeps of the numbers it takes, where its value check makes
    //! some of them one (cuts a text or a number's digits, bounds a number); 0 where it keeps them all.
    qint64 kept = 0;
    //! The count gave no figure (its values leave the order it counts by, past what it recounts):
    //! `kept` of 0 then says nothing, and only the run can tell whether the key repeats.
    bool uncounted = false;
    //! Of a column that reads a value list: the list, and a value it gives the rows more than once.
    ListRepeat repeat;
};

//! A column rule of a key, with what fKeyCapacity needs and where it came from.
struct KeyPart {
    long column = 0;
    QString name;
    KeyColumnSource source;
    QString parentTable; //!< of a column resolved from a parent
    long parentTableId = 0;
    long parentColumn = 0; //!< the parent's column it takes its values from
    long parentStart = 0;
    long parentEnd = 0;
    //! The parent rule is flagged for generation, so the rule tree shows it; one that Set Foreign
    //! Keys keeps for the dependency alone is seen only there.
    bool parentGenerated = true;
    //! Of a parent rule kept for the dependency alone: the user put a rule of the parent's table
    //! into the rule tree, which writes the rows the key names.
    bool parentTableInTree = false;
    //! The rule editor gives its column nothing but a constant (a Blob: an enum, a binary or an
    //! address): every row of a rule holds the same value in it.
    bool onlyConstant = false;
    //! Its constant is its value: generated as data, neither left out nor null.
    bool constantOnly = false;
    //! Its constant takes the row's number before or after it.
    bool concatenated = false;
    //! The run writes a value for it: not left out, not null.
    bool written = false;
    //! Its rule writes a null.
    bool null = false;
    //! Left out of the statement, it takes a value that the server numbers: every row's differs.
    bool serverNumbered = false;
    //! Left out of the statement, it gets no value: it takes no null and has no default, so the
    //! database refuses the row, and a file has no field for it. No key repeats through it.
    bool noValue = false;
    //! Of those that get no value, one of a type values are made for, that the user left out: the
    //! server refuses every row of the rule, which the check before the run tells with its key.
    bool refused = false;
    //! Its constant, with the row's number or without.
    QString constant;
    //! The leading characters the key holds of the column (MariaDB's prefix); 0: the whole column.
    qint32 prefix = 0;
    //! The rule as a run reads it, for a column whose values follow from the number alone.
    std::shared_ptr<const modGenerateData::ColumnRule> rule;

    //! The column as the key holds it.
    KeyColumn held() const { return {column, prefix}; }
};

//! The key as the table holds it: each part's column and what the key holds of it.
inline KeyColumns keyColumnsOf(const std::vector<KeyPart> &key)
{
    KeyColumns columns;
    for (const KeyPart &part : key) {
        columns << part.held();
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

//! The parent rule a column is resolved from, as the run reads it.
struct ParentLink {
    long rule = 0;
    long rows = 0;
    long increment = 1;
    QString table;
    long tableId = 0;
    long start = 0;
    long end = 0;
    long column = 0;          //!< the parent's column
    bool generated = true;    //!< flagged for generation: shown in the rule tree
    bool tableInTree = false; //!< another rule of its table is shown in the rule tree
};

//! The first and last number that a column made from the row number takes in the `rows` rows of
//! a rule whose range is `start`..`end`: all of its own range when it picks at random; in turn, a
//! rule of fewer rows than the range takes only its first numbers. The table rule's range is made
//! in whole cycles, row r taking its r-th number.
inline std::pair<long, long> numbersTaken(const KeyColumnSource &source, long start, long end, qint64 rows)
{
    const qint64 taken = std::max<qint64>(rows, 1);
    if (source.start > 0) {
        const long last = std::max(source.start, source.end);
        return {source.start, source.random ? last : long(std::min<qint64>(last, qint64(source.start) + taken - 1))};
    }
    return {start, long(std::min<qint64>(end > 0 ? end : start, qint64(start) + taken - 1))};
}

//! The key as its rule writes it: a part left out of the statement takes its default, the same
//! value in every row, so the key is its written parts; one the server numbers, a null, or one
//! that gets no value keeps it apart. A key with nothing written is one value in every row (see
//! fixedKey).
inline std::vector<KeyPart> writtenParts(const std::vector<KeyPart> &key)
{
    std::vector<KeyPart> written;
    for (const KeyPart &part : key) {
        if (part.serverNumbered || part.null || part.noValue) {
            return {};
        }
        if (part.written) {
            written.push_back(part);
        }
    }
    return written;
}

//! The names of a key's columns when the rule leaves every part of it to its default: then every
//! row holds the same key. Empty for any other key.
inline QStringList fixedKey(const std::vector<KeyPart> &key)
{
    QStringList names;
    for (const KeyPart &part : key) {
        if (part.written || part.serverNumbered || part.null || part.noValue) {
            return {};
        }
        names << part.name;
    }
    return names;
}

//! "a, b and c".
inline QString inWords(const QStringList &parts)
{
    using namespace Qt::StringLiterals;
    return parts.size() <= 1 ? parts.value(0)
                             : parts.mid(0, parts.size() - 1).join(u", "_s) + u" and "_s + parts.back();
}

} // namespace kestrova::keys
