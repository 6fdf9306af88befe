#pragma once

namespace kestrova::keyValues
{

//! How a target compares the texts of a key by its usual collation: what it takes for no difference.
struct TextSameness {
    //! Where trailing blanks make no difference.
    enum class Blanks {
        Kept,           //!< nowhere
        Ignored,        //!< in every text (the target pads the shorter text with blanks)
        IgnoredInFixed, //!< only in a column of fixed width, char(n)
    };
    bool ignoresCase = false;
    bool ignoresAccents = false;
    Blanks trailingBlanks = Blanks::Kept;
    bool operator==(const TextSameness &) const = default;
};

} // namespace kestrova::keyValues
