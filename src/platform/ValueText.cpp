#include "platform/ValueText.h"

#include <QLocale>

#include <cmath>

namespace kestrova::db
{

using namespace Qt::StringLiterals;

namespace
{

QString realText(double value, bool server)
{
    // As the database writes them itself, so that every grid shows them alike.
    if (std::isnan(value)) {
        return u"NaN"_s;
    }
    if (std::isinf(value)) {
        return (value < 0 ? u"-"_s : QString()) + (server ? u"Infinity"_s : u"Inf"_s);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

ColumnKind ColumnKind::of(const FieldInfo &field, Backend backend)
{
    const bool server = backend == Backend::Odbc;
    const QString type = field.typeName.trimmed().toLower();
    ColumnKind kind;
    kind.scale = field.scale;
    kind.server = server;
    // A driver hands dates, times and decimals back rounded (to the millisecond, to a double),
    // a uuid in its own case, a time zone dropped and a money amount without its currency, and an
    // editor would round them again: these are read, shown, edited and compared as the database's
    // own text of them. A double keeps its value, shown in the fewest digits that give it back.
    const auto asText = [&kind](Check check) {
        kind.form = Form::Text;
        kind.check = check;
    };
    if (server && type.contains(u"money"_s)) {
        // The server knows its currency's form, and rounds an amount to the cents of its
        // currency, which the caller learns from the server. The embedded engine keeps a money
        // column as it keeps a currency.
        asText(Check::Money);
        kind.scale = -1;
        return kind;
    }
    if (server && type == u"bool"_s) {
        asText(Check::None);
        return kind;
    }
    switch (field.daoType) {
    case DaoType::Binary:
    case DaoType::VarBinary:
    case DaoType::LongBinary:
        kind.form = Form::Binary;
        break;
    case DaoType::Boolean:
        // A server's bit takes the number 0 or 1 only; its own text of any other flag is kept as typed.
        asText(server && type != u"bit"_s ? Check::None : Check::Flag);
        break;
    case DaoType::Byte:
    case DaoType::Integer:
    case DaoType::Long:
    case DaoType::BigInt:
        kind.check = Check::WholeNumber;
        break;
    case DaoType::Currency:
        // A currency keeps four decimals. The embedded engine holds it in a double, shown at that
        // scale unless it holds more.
        if (server) {
            asText(Check::Number);
        } else {
            kind.form = Form::Decimal;
            kind.check = Check::Decimal;
            kind.scale = CurrencyScale;
            kind.scaleDeclared = true;
        }
        break;
    case DaoType::Single:
        // The embedded engine keeps a double, whose own text has 15 digits: it shows as a double.
        if (server) {
            asText(Check::Number);
        } else {
            kind.form = Form::Real;
            kind.check = Check::Number;
        }
        break;
    case DaoType::Double:
    case DaoType::Float:
        kind.form = Form::Real;
        kind.check = Check::Real;
        break;
    case DaoType::Numeric:
    case DaoType::Decimal:
        // A server gives the text at the column's scale; the embedded engine keeps a double, whose
        // own text may take an exponent, so it is shown here at the declared scale.
        if (server) {
            asText(Check::Decimal);
        } else {
            kind.form = Form::Decimal;
            kind.check = Check::Decimal;
        }
        kind.scaleDeclared = server || type.contains(u'(');
        break;
    case DaoType::Date:
        asText(type == u"date"_s || type.startsWith(u"date "_s) ? Check::Date : Check::DateTime);
        break;
    case DaoType::Time:
        asText(Check::Time);
        break;
    case DaoType::TimeStamp:
        asText(Check::Timestamp);
        kind.zoned = type.contains(u"tz"_s) || type.contains(u"time zone"_s);
        break;
    case DaoType::Guid:
        // The embedded engine keeps a text as it was given and bytes as bytes: whether a text is
        // a GUID is judged here.
        if (server) {
            asText(Check::None);
        } else {
            kind.check = Check::Guid;
        }
        break;
    default:
        break;
    }
    return kind;
}

QVariant ColumnKind::text(const QVariant &value) const
{
    if (value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::QByteArray) {
        // An empty value shows apart from null, which shows nothing.
        return QString(u"\\x"_s + QString::fromLatin1(value.toByteArray().toHex()));
    }
    if (value.typeId() == QMetaType::Double && !std::isfinite(value.toDouble())) {
        return realText(value.toDouble(), server);
    }
    if (value.typeId() == QMetaType::Double && form == Form::Decimal && scaleDeclared) {
        const double number = value.toDouble();
        const QString atScale = QString::number(number, 'f', scale);
        // A value held with more decimals than declared keeps them all.
        return atScale.toDouble() == number ? atScale : realText(number, server);
    }
    if (value.typeId() == QMetaType::Double && form == Form::Decimal) {
        const double number = value.toDouble();
        const QString plain = QString::number(number, 'f', QLocale::FloatingPointShortest);
        return plain.toDouble() == number ? plain : realText(number, server);
    }
    if (value.typeId() == QMetaType::Double) {
        return realText(value.toDouble(), server);
    }
    if (form == Form::Decimal && scaleDeclared && scale > 0 &&
        (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)) {
        return QString(QString::number(value.toLongLong()) + u'.' + QString(scale, u'0'));
    }
    return value.toString();
}

QVector<ColumnKind> columnKinds(const Recordset &rows, Backend backend)
{
    QVector<ColumnKind> kinds;
    for (const FieldInfo &field : rows.fields()) {
        kinds << ColumnKind::of(field, backend);
    }
    return kinds;
}

} // namespace kestrova::db
