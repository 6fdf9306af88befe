#pragma once

#include "generation/RunState.h"

#include <QString>

namespace kestrova::keyValues
{

//! What makes two kept values one key: a number's value (7 and 07 are one), a text's characters
//! without regard to case, as the staging pass compares them.
inline QString fKeySameness(const modGenerateData::ColumnRule &rule, const QString &value)
{
    if (modGenerateData::kindOf(rule.dataType) == modGenerateData::ValueKind::Number) {
        bool ok = false;
        const qlonglong whole = value.trimmed().toLongLong(&ok);
        if (ok) {
            return QString::number(whole);
        }
        const double real = value.trimmed().toDouble(&ok);
        if (ok) {
            return QString::number(real, 'g', 17);
        }
    }
    return value.toCaseFolded();
}

} // namespace kestrova::keyValues
