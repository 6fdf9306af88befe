#include "generation/RowBinding.h"

#include "platform/DatabaseSupport.h"
#include "platform/Errors.h"
#include "platform/ServerNames.h"
#include "shell/modKestrova.h"
#include "target/TargetQuestions.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace kestrova::modGenerateData
{

using namespace Qt::StringLiterals;
using modSQLWriters::Dialect;
using modSQLWriters::LiteralForm;

namespace
{

//! The value with the options' decimal point written as ".", as the number literal has it.
QString withDecimalPoint(const QString &value)
{
    const QString &point = modKestrova::gDecimalPoint;
    if (point.size() != 1 || point.front() == u'.') {
        return value;
    }
    QString number = value;
    number.replace(point.front(), u'.');
    return number;
}

//! A number literal as the server's own grammar reads it: digits with an optional point, sign and
//! exponent, blanks around. Such a literal and the same text read as a decimal number store the
//! same value in every column type; any other text is left to the statement.
bool isNumberLiteral(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
        }
        return i - from;
    };
    while (i < n && text[i] == u' ') {
        ++i;
    }
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    qsizetype mantissa = digits();
    if (i < n && text[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    while (i < n && text[i] == u' ') {
        ++i;
    }
    return i == n;
}

//! The value of a literal of the embedded engine: numbers and Boolean literals as the numbers the
//! engine reads from them, everything else as its text.
QVariant embeddedValue(DataType type, const QString &value, std::optional<long long> number)
{
    if (number) {
        return qlonglong(*number);
    }
    const ValueKind kind = kindOf(type);
    if (kind != ValueKind::Number && kind != ValueKind::Boolean) {
        return value;
    }
    const QString text = withDecimalPoint(value);
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        return whole;
    }
    const double fraction = text.toDouble(&ok);
    return ok ? QVariant(fraction) : QVariant(value);
}

//! The servers whose reading of every literal form is known.
enum class KnownServer { None, PostgreSQL, MariaDB };

KnownServer knownServer(const db::Database &target)
{
    if (target.backend() != db::Backend::Odbc) {
        return KnownServer::None;
    }
    const QString dbms = target.dbmsName();
    if (dbms == u"PostgreSQL") {
        return KnownServer::PostgreSQL;
    }
    if (dbms.contains(u"MariaDB"_s, Qt::CaseInsensitive) || dbms.contains(u"MySQL"_s, Qt::CaseInsensitive)) {
        return KnownServer::MariaDB;
    }
    return KnownServer::None;
}

//! The columns of the table (by the catalogue's names) that a number bound as a decimal does not
//! reach as its literal does, each with the marker that hands the number's text to the column's
//! own type. PostgreSQL assigns a numeric to none of the identifiers of its own objects (oid, the
//! reg* types) nor to its transaction and command counters (xid, cid, xid8): its catalogue lists
//! the casts, and every text type takes any value. MariaDB reads a text bound into a bit column
//! as its bytes, where a number literal is a number. A catalogue that cannot tell leaves every
//! number to the decimal's reading, and the run's questions say so.
QHash<QString, QString> ownNumberMarkers(db::Database &target, const target::TargetQuestions *questions,
                                         KnownServer server, const QString &table)
{
    if (server == KnownServer::None) {
        return {};
    }
    const target::NumberingServer asked =
        server == KnownServer::PostgreSQL ? target::NumberingServer::PostgreSQL : target::NumberingServer::MariaDB;
    if (questions != nullptr) {
        return questions->ownNumberMarkers(asked, table);
    }
    return target::TargetQuestions(target).ownNumberMarkers(asked, table);
}

//! A timestamp as the run makes it: the date, a blank, the time and a fraction of up to six
//! digits (or none); invalid when the text is none.
db::Timestamp timestampOfText(QStringView text)
{
    const qsizetype clock = 19;
    const qsizetype maxFraction = 6;
    db::Timestamp stamp;
    if (text.size() < clock || text[10] != u' ' || (text.size() > clock && text[clock] != u'.') ||
        text.size() > clock + 1 + maxFraction) {
        return stamp;
    }
    const QStringView fraction = text.size() > clock ? text.mid(clock + 1) : QStringView();
    int microsecond = 0;
    for (qsizetype i = 0; i < maxFraction; ++i) {
        const QChar digit = i < fraction.size() ? fraction[i] : QChar(u'0');
        if (!digit.isDigit() || digit.unicode() > u'9') {
            return stamp;
        }
        microsecond = microsecond * 10 + (digit.unicode() - u'0');
    }
    stamp.date = QDate::fromString(text.left(10), Qt::ISODate);
    stamp.time = QTime::fromString(text.mid(11, 8), u"HH:mm:ss");
    stamp.microsecond = microsecond;
    return stamp;
}

} // namespace

bool RowBinding::bindsDateTimes(const db::Database &target)
{
    return knownServer(target) != KnownServer::None;
}

std::optional<RowBinding> RowBinding::of(db::Database &target, const Dialect &dialect,
                                         const std::vector<ColumnRule> &rules, const TargetTable &table)
{
    RowBinding binding;
    binding.m_dialect = &dialect;
    const bool embedded = target.backend() == db::Backend::EmbeddedFile;
    const KnownServer server = knownServer(target);
    if (!embedded && server == KnownServer::None) {
        return std::nullopt;
    }
    for (const ColumnRule &rule : rules) {
        Column column{Slot::Embedded, rule.dataType, u"?"_s, false};
        const bool null = isCode(rule.codeGenerateDataType, u'N');
        if (rule.dataType == DataType::Unknown) {
            // The statement's writer refuses it, with its message.
            return std::nullopt;
        }
        if (embedded) {
            column.slot = null ? Slot::Null : Slot::Embedded;
            column.bindsNull = null;
            binding.m_columns.push_back(column);
            continue;
        }
        if (null) {
            column.slot = Slot::Null;
            column.marker = QString::fromUtf16(dialect.nullLiteral);
            binding.m_columns.push_back(column);
            continue;
        }
        const ValueKind kind = kindOf(rule.dataType);
        if (kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::TimeStamp) {
            column.slot = kind == ValueKind::Date ? Slot::Date : kind == ValueKind::Time ? Slot::Time : Slot::Timestamp;
            binding.m_columns.push_back(column);
            continue;
        }
        if (kind == ValueKind::Boolean) {
            if (dialect.trueLiteral == nullptr) {
                return std::nullopt;
            }
            column.slot = Slot::Boolean;
            binding.m_columns.push_back(column);
            continue;
        }
        const LiteralForm form = kind == ValueKind::None ? LiteralForm::Quoted : dialect.literals[size_t(kind)];
        switch (form) {
        case LiteralForm::Quoted:
            column.slot = Slot::Text;
            break;
        case LiteralForm::Parenthesized:
            column.slot = Slot::Text;
            column.marker = u"(?)"_s;
            break;
        case LiteralForm::ToDate:
            column.slot = Slot::Text;
            column.marker = u"TO_DATE(?, 'YYYY-MM-DDHH24.MI.SS')"_s;
            break;
        case LiteralForm::AsIs:
            // An unquoted number has its own type, which PostgreSQL's untyped value would not
            // have: the marker gives it that type. MariaDB reads a number from the text itself.
            column.slot = Slot::Number;
            if (server == KnownServer::PostgreSQL) {
                column.marker = u"CAST(? AS numeric)"_s;
            }
            break;
        case LiteralForm::Keyword:
        case LiteralForm::TextField:
            return std::nullopt;
        }
        binding.m_columns.push_back(column);
    }
    // A held value of MariaDB's bit column is a number as the user writes it.
    const auto mayTake = [server](const Column &column) {
        return column.slot == Slot::Number ||
               (server == KnownServer::MariaDB && column.slot == Slot::Text && kindOf(column.type) == ValueKind::None);
    };
    if (std::none_of(binding.m_columns.cbegin(), binding.m_columns.cend(), mayTake)) {
        return binding;
    }
    const QString qualified =
        table.names != nullptr ? table.names->qualifiedTable(table.owner, table.table) : table.table;
    const QHash<QString, QString> markers = ownNumberMarkers(target, table.questions, server, qualified);
    for (size_t i = 0; i < binding.m_columns.size() && !markers.isEmpty(); ++i) {
        Column &column = binding.m_columns[i];
        const QString name = table.names != nullptr
                                 ? table.names->catalogueColumn(table.owner, table.table, rules[i].name)
                                 : rules[i].name;
        const auto marker = markers.constFind(name);
        if (mayTake(column) && marker != markers.cend()) {
            column.slot = Slot::OwnNumber;
            column.marker = *marker;
        }
    }
    return binding;
}

QString RowBinding::statement(const QString &insertColumns) const
{
    QStringList markers;
    markers.reserve(qsizetype(m_columns.size()));
    for (const Column &column : m_columns) {
        markers << column.marker;
    }
    return insertColumns + u" values ("_s + markers.join(u", "_s) + u")"_s;
}

bool RowBinding::bind(size_t index, const QString &value, std::optional<long long> number, QVariantList &params) const
{
    const Column &column = m_columns[index];
    switch (column.slot) {
    case Slot::Embedded:
        params << embeddedValue(column.type, value, number);
        return true;
    case Slot::Null:
        if (column.bindsNull) {
            params << QVariant();
        }
        return true;
    case Slot::Text:
        params << value;
        return true;
    case Slot::Number:
    case Slot::OwnNumber: {
        if (number) {
            params << (column.slot == Slot::Number ? QVariant(qlonglong(*number)) : QVariant(QString::number(*number)));
            return true;
        }
        const QString text = withDecimalPoint(value);
        if (!isNumberLiteral(text)) {
            return false;
        }
        params << text;
        return true;
    }
    case Slot::Boolean: {
        const bool truth = value == QStringView(m_dialect->trueLiteral);
        if (!truth && value != QStringView(m_dialect->falseLiteral)) {
            return false;
        }
        params << truth;
        return true;
    }
    case Slot::Date: {
        const QDate date = value.size() == 10 ? QDate::fromString(value, Qt::ISODate) : QDate();
        if (!date.isValid()) {
            return false;
        }
        params << date;
        return true;
    }
    case Slot::Time: {
        // A bound time holds no fraction of a second: a time with one goes as its text, which
        // the server reads as it reads the literal.
        if (value.size() > 8 && value[8] == u'.') {
            params << value;
            return true;
        }
        const QTime time = value.size() == 8 ? QTime::fromString(value, u"HH:mm:ss") : QTime();
        if (!time.isValid()) {
            return false;
        }
        params << time;
        return true;
    }
    case Slot::Timestamp: {
        const db::Timestamp stamp = timestampOfText(value);
        if (!stamp.date.isValid() || !stamp.time.isValid()) {
            return false;
        }
        params << QVariant::fromValue(stamp);
        return true;
    }
    }
    return false;
}

} // namespace kestrova::modGenerateData
