#pragma once

#include "generation/RunState.h"
#include "keys/TextCollation.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace kestrova::keyValues
{

//! What makes two kept values one key: a number's value (7, 07 and 7.0 are one), a text's
//! characters as the column's collation weighs them (without regard to case, trailing blanks or
//! accents where it ignores them). The counts before a run, the staging pass and the run's guard all hold
//! keys apart through this one place, so that none of them keeps apart what another would call
//! the same key.
struct Sameness {
    enum class Kind { Whole, Real, Text };
    Kind kind = Kind::Text;
    qint64 whole = 0;
    //! A number that is not whole, or too large for a whole number.
    double real = 0;
    //! The text as the target compares it.
    QString text;
};

inline Sameness fSamenessOf(const modGenerateData::ColumnRule &rule, const QString &value,
                            const textCollation::TextCollation &collation)
{
    Sameness same;
    if (modGenerateData::kindOf(rule.dataType) == modGenerateData::ValueKind::Number) {
        const QString trimmed = value.trimmed();
        bool ok = false;
        same.whole = trimmed.toLongLong(&ok);
        if (ok) {
            same.kind = Sameness::Kind::Whole;
            return same;
        }
        same.real = trimmed.toDouble(&ok);
        if (ok) {
            // 7.0 is the whole number 7, and -0.0 is 0.
            constexpr double Bound = 9223372036854775808.0;
            if (std::trunc(same.real) == same.real && same.real >= -Bound && same.real < Bound) {
                same.whole = qint64(same.real);
                same.kind = Sameness::Kind::Whole;
                return same;
            }
            same.kind = Sameness::Kind::Real;
            return same;
        }
    }
    same.text = collation.keyOf(value);
    return same;
}

//! The same as one text, for keys kept in a set or a table.
inline QString fKeySameness(const modGenerateData::ColumnRule &rule, const QString &value,
                            const textCollation::TextCollation &collation)
{
    Sameness same = fSamenessOf(rule, value, collation);
    switch (same.kind) {
    case Sameness::Kind::Whole:
        return QString::number(same.whole);
    case Sameness::Kind::Real:
        return QString::number(same.real, 'g', 17);
    case Sameness::Kind::Text:
        break;
    }
    return std::move(same.text);
}

} // namespace kestrova::keyValues
