/*
 * Looks up the cells of a sheet that has been read, and turns a cell or field value into text in a
 * locale's regional form. Missing cells answer with one shared empty cell, so a lookup never adds
 * to a sheet. The date and time patterns come from the locale and are adjusted to a four-digit
 * year and to times without a zone.
 */
#include "platform/Workbook.h"

#include "platform/Errors.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace kestrova
{

namespace
{

const Workbook::Cell &emptyCell()
{
    // A single static empty cell, so a returned reference stays valid for any lookup that finds
    // nothing.
    static const Workbook::Cell cell;
    return cell;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sheet

const Workbook::Cell &Workbook::Sheet::cell(int row, int column) const
{
    const auto it = m_cells.constFind(key(row, column));
    // A reference to a stored cell stays valid only while the sheet's hash is unchanged.
    return it == m_cells.constEnd() ? emptyCell() : *it;
}

QStringList Workbook::sheetNames() const
{
    return m_sheetNames;
}

int Workbook::sheetIndex(const QString &name) const
{
    // An exact, case-sensitive match; -1 when no sheet has the name.
    return int(m_sheetNames.indexOf(name));
}

// ---------------------------------------------------------------------------------------------
// Regional text

namespace
{

//! The locale's short date form with the year in four digits.
QString dateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year widens: "dd/MM/yy" becomes "dd/MM/yyyy".
    if (!format.contains(u"yyyy"_s)) {
        format.replace(u"yy"_s, u"yyyy"_s);
    }
    return format;
}

//! The locale's time form with seconds and without a time zone.
QString timeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : std::as_const(format)) {
        // The quote character itself is kept, so quoted literal text passes through unchanged,
        // including any 't' it holds.
        if (c == u'\'') {
            quoted = !quoted;
        }
        // An unquoted 't' is the time zone and is dropped; "HH:mm:ss t" becomes "HH:mm:ss ", and
        // simplified removes the leftover space.
        if (!quoted && c == u't') {
            continue;
        }
        out += c;
    }
    return out.simplified();
}

} // namespace

QString regionalText(const QVariant &value, const QLocale &locale)
{
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale l = locale;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        // With 15 significant digits, 1234567.5 under a German locale gives "1234567,5".
        return l.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: {
        QLocale l = locale;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l.toString(value.toLongLong());
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: {
        QLocale l = locale;
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l.toString(value.toULongLong());
    }
    case QMetaType::Bool:
        // Booleans use English words in every locale.
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QDate:
        return locale.toString(value.toDate(), dateFormat(locale));
    case QMetaType::QTime:
        return locale.toString(value.toTime(), timeFormat(locale));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows as its date alone.
        if (dt.time() == QTime(0, 0)) {
            return locale.toString(dt.date(), dateFormat(locale));
        }
        return locale.toString(dt.date(), dateFormat(locale)) + u' ' + locale.toString(dt.time(), timeFormat(locale));
    }
    default:
        // Strings and any other types use QVariant's own conversion.
        return value.toString();
    }
}

} // namespace kestrova
