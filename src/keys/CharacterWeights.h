#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace kestrova::textCollation
{

//! The weights a server gives each character under one collation, at each level the collation
//! compares at, as read from the server. A character's weights at a level are its share of the
//! level's part of a text's key; the parts follow each other, level by level.
struct CharacterWeights {
    //! The levels the collation compares at: 1 for most, up to 3 for those that count accents and
    //! case after the letters.
    int levels = 1;
    //! The code points read: the Basic Multilingual Plane, or also the plane after it where the
    //! collation weighs those characters one by one.
    char32_t read = 0x10000;
    //! Of each code point read and each level, where its weights start in `units`; one more entry
    //! closes the last. Entry (code point * levels + level).
    std::vector<quint32> starts;
    //! The weights, one byte a unit.
    std::vector<char16_t> units;
    //! A character past those read weighs as `beyond` where they all weigh alike; otherwise each
    //! weighs as itself at the first level and as `beyond` at the others.
    bool beyondAlike = true;
    std::vector<QString> beyond;
    //! The weights of the blank, by level, that trailing characters of a padded text are compared with.
    std::vector<QString> blank;
    //! Two or three letters that the collation weighs as one, with their weights by level.
    QHash<QString, std::vector<QString>> contractions;
    //! Letters that start a contraction.
    QString contractionStarts;

    //! The weights of a code point read, at a level.
    QStringView at(char32_t c, int level) const
    {
        const size_t entry = size_t(c) * size_t(levels) + size_t(level);
        return {units.data() + starts[entry], qsizetype(starts[entry + 1] - starts[entry])};
    }
};

} // namespace kestrova::textCollation
