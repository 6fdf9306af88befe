#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVariant>

#include <optional>

//! Reads the fields of a delimited file back into values for the Jet table loader, in the forms a
//! delimited-file run writes them: dates, times and timestamps by the options' output edit
//! patterns, numbers with the options' decimal point.
namespace kestrova::loadValues
{

//! How the run wrote its values.
struct WrittenForms {
    QString datePattern;
    QString timePattern;
    QString timestampPattern;
    QString decimalPoint = QStringLiteral(".");
    int yy2000Pivot = 0; //!< a two-digit year up to this is in the 2000s
};

//! The forms of the stored options.
WrittenForms FormsFromOptions();

//! The canonical text ("YYYY-MM-DD", "HH:MI:SS" or "YYYY-MM-DD HH:MI:SS.nnnnnn") of a date ("D"),
//! time ("T") or timestamp ("S") written by an edit pattern; nothing when the text is not
//! exactly the pattern's form of a valid value.
std::optional<QString> fReadByEditPattern(QChar kind, const QString &text, const QString &pattern, int yy2000Pivot);

//! A number for a currency, numeric or decimal field of an embedded file as the engine keeps it
//! (a whole number, else a double), read digit by digit with the decimal point given, an exponent
//! written out first; or why the field cannot keep it, in the words the loader and the data
//! viewer both use ("has more decimals than the column keeps (4)"). Neither for a text that is no
//! number.
struct DecimalFieldValue {
    QVariant value;
    QString refusal;
};
DecimalFieldValue fDecimalFieldValue(const QString &text, const db::FieldInfo &field, const QString &decimalPoint);

//! Turns one field of the file into the value for a field of the target table. A value that
//! cannot be read throws a conversion error that names the line and the field.
class FieldReader
{
public:
    explicit FieldReader(WrittenForms forms) : m_forms(std::move(forms)) {}

    QVariant operator()(const QString &text, const db::FieldInfo &field, int lineNo) const;

private:
    //! A date, time or timestamp in any of the run's forms, as canonical text.
    std::optional<QString> readDateTime(const QString &text, db::DaoType type) const;

    WrittenForms m_forms;
};

} // namespace kestrova::loadValues
