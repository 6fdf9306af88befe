#pragma once

#include "generation/RunState.h"

#include <QString>

namespace kestrova::keyValues
{

//! What makes two kept values one key: a number's value (7 and 07 are one), a text's
//! characters, without regard to case where the target ignores it (the staging pass always
//! ignores it: what it keeps apart is apart on any target). The counts before a run, the staging
//! pass and the run's guard all hold keys apart through this one place, so that none of them
//! keeps apart what another would call the same key.
struct Sameness {
    enum class Kind { Whole, Real, Text };
    Kind kind = Kind::Text;
    qint64 whole = 0;
    double real = 0;
    //! The text, case-folded where case is ignored.
    QString text;
};

inline Sameness fSamenessOf(const modGenerateData::ColumnRule &rule, const QString &value, bool ignoreCase)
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
            same.kind = Sameness::Kind::Real;
            return same;
        }
    }
    same.text = ignoreCase ? value.toCaseFolded() : value;
    return same;
}

//! The same as one text, for keys kept in a set or a table.
inline QString fKeySameness(const modGenerateData::ColumnRule &rule, const QString &value, bool ignoreCase)
{
    Sameness same = fSamenessOf(rule, value, ignoreCase);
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
