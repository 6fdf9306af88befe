#pragma once

#include "generation/RunState.h"
#include "keys/TextCollation.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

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

//! A value of a column that the server holds as a type of its own, as the server compares it: a
//! MariaDB YEAR by its year ("20" and "2020" are one), a SET by its members in any order, each as
//! the column's collation weighs it. None for any other type, whose text is compared as it stands.
inline std::optional<QString> fServerTypedKey(const QString &nativeType, const QString &value,
                                              const textCollation::TextCollation &collation)
{
    if (nativeType.compare(u"YEAR", Qt::CaseInsensitive) == 0) {
        const QString digits = value.trimmed();
        bool ok = false;
        const int year = digits.toInt(&ok);
        if (!ok || year < 0) {
            return std::nullopt;
        }
        // A text of one or two digits is a year as the server reads it: 00-69 in this century.
        return QString::number(digits.size() <= 2 ? (year < 70 ? 2000 + year : 1900 + year) : year);
    }
    if (nativeType.compare(u"SET", Qt::CaseInsensitive) == 0) {
        QStringList members;
        for (const QString &member : value.split(u',')) {
            if (QString weighed = collation.keyOf(member); !members.contains(weighed)) {
                members << std::move(weighed);
            }
        }
        members.sort();
        return members.join(QChar(0xFFFF));
    }
    return std::nullopt;
}

inline Sameness fSamenessOf(const modGenerateData::ColumnRule &rule, const QString &value,
                            const textCollation::TextCollation &collation)
{
    Sameness same;
    if (rule.dataType == modGenerateData::DataType::Blob) {
        if (std::optional<QString> typed = fServerTypedKey(rule.nativeType, value, collation)) {
            same.text = std::move(*typed);
            return same;
        }
    }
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
