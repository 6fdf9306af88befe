#include "platform/OdbcSupport.h"

#include "platform/DatabaseSupport.h"
#include "platform/TextDecoding.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <limits>

namespace kestrova::db::odbc
{

namespace
{

constexpr SQLULEN LongTextLimit = 4000;
constexpr SQLULEN LongBinaryLimit = 8000;
constexpr SQLLEN ChunkBytes = 16384;

} // namespace

namespace
{

//! The text of a driver's buffer: up to its terminating zero. The length a driver gives back is
//! counted in bytes by some and in characters by others, whatever the call says, so it only
//! tells whether the text was cut to the buffer.
template <typename Char> qsizetype terminatedLength(const std::vector<Char> &buffer)
{
    return std::find(buffer.cbegin(), buffer.cend(), Char(0)) - buffer.cbegin();
}

//! One diagnostic record; false when there is no such record. The buffer takes the longest text
//! a call can give back: a driver may hand on the rest of a message that a smaller one cut as a
//! record of its own.
bool diagnosticRecord(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, bool wide, QString *state,
                      QString *message, SQLINTEGER *native)
{
    constexpr SQLSMALLINT Size = std::numeric_limits<SQLSMALLINT>::max();
    SQLSMALLINT length = 0;
    if (wide) {
        SQLWCHAR st[6] = {};
        std::vector<SQLWCHAR> text(size_t(Size) + 1, 0);
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, st, native, text.data(), Size, &length);
        if (!SQL_SUCCEEDED(rc)) {
            return false;
        }
        *state = fromWide(st, 5);
        *message = fromWide(text.data(), terminatedLength(text));
        return true;
    }
    SQLCHAR st[6] = {};
    std::vector<SQLCHAR> text(size_t(Size) + 1, 0);
    const SQLRETURN rc = SQLGetDiagRec(type, handle, record, st, native, text.data(), Size, &length);
    if (!SQL_SUCCEEDED(rc)) {
        return false;
    }
    *state = QString::fromUtf8(reinterpret_cast<const char *>(st), 5);
    *message = QString::fromUtf8(reinterpret_cast<const char *>(text.data()), terminatedLength(text));
    return true;
}

} // namespace

DbError diagnostics(SQLSMALLINT type, SQLHANDLE handle, bool wide, const QString &detail)
{
    QStringList lines;
    SQLINTEGER firstNative = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        QString state;
        QString message;
        SQLINTEGER native = 0;
        if (!diagnosticRecord(type, handle, record, wide, &state, &message, &native)) {
            break;
        }
        if (record == 1) {
            firstNative = native;
        }
        lines << message.trimmed() + QStringLiteral(" (") + state + QLatin1Char(')');
    }
    if (lines.isEmpty()) {
        return DbError(ErrorNumber::OdbcCallFailed, QStringLiteral("ODBC--call failed."), redactSecrets(detail));
    }
    return DbError(firstNative != 0 ? long(firstNative) : ErrorNumber::OdbcCallFailed,
                   redactSecrets(lines.join(QLatin1Char('\n'))), redactSecrets(detail));
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, bool wide, const QString &detail)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        throw diagnostics(type, handle, wide, detail);
    }
}

[[noreturn]] void throwClosed()
{
    throw DbError(ErrorNumber::ObjectInvalid, QStringLiteral("Object invalid or no longer set."),
                  QStringLiteral("connection closed"));
}

bool driverIsWide(const QString &driverFile)
{
    struct Search {
        QByteArray name;
        QByteArray path;
    } search{QFileInfo(driverFile).fileName().toLocal8Bit(), {}};
    if (search.name.isEmpty()) {
        return true;
    }
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            const QByteArray path(info->dlpi_name);
            if (path.endsWith(QByteArray(QByteArray("/") + s->name)) || path == s->name) {
                s->path = path;
                return 1;
            }
            return 0;
        },
        &search);
    if (search.path.isEmpty()) {
        return true;
    }
    void *library = dlopen(search.path.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return true;
    }
    bool wide = false;
    if (void *symbol = dlsym(library, "SQLExecDirectW")) {
        // The symbol may come from a library the driver depends on; only its own counts.
        Dl_info where{};
        wide = dladdr(symbol, &where) != 0 && where.dli_fname != nullptr &&
               QByteArray(where.dli_fname).endsWith(search.name);
    }
    dlclose(library);
    return wide;
}

void bindParams(SQLHSTMT stmt, const QVariantList &params, ParamBuffers &buffers, bool wide, const QString &sql)
{
    buffers.data.assign(size_t(params.size()), QByteArray());
    buffers.indicators.assign(size_t(params.size()), 0);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        QByteArray &data = buffers.data[size_t(i)];
        SQLLEN &indicator = buffers.indicators[size_t(i)];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN columnSize = 1;
        SQLSMALLINT digits = 0;
        // Text goes as UTF-16 to a Unicode driver and as UTF-8 to an ANSI one.
        const auto setText = [&](const QString &text) {
            if (wide) {
                data =
                    QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(SQLWCHAR)));
                sqlType = SQLULEN(text.size()) > LongTextLimit ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            } else {
                data = text.toUtf8();
                cType = SQL_C_CHAR;
                sqlType = SQLULEN(data.size()) > LongTextLimit ? SQL_LONGVARCHAR : SQL_VARCHAR;
            }
            indicator = SQLLEN(data.size());
            columnSize = std::max<SQLULEN>(SQLULEN(text.size()), 1);
        };
        const auto setRaw = [&](const void *raw, size_t size) {
            data = QByteArray(static_cast<const char *>(raw), qsizetype(size));
            indicator = SQLLEN(size);
        };
        const BoundKind kind = boundKind(v);
        const bool isNull = kind == BoundKind::Null;
        switch (kind) {
        case BoundKind::Null:
            cType = SQL_C_CHAR;
            sqlType = SQL_VARCHAR;
            indicator = SQL_NULL_DATA;
            break;
        case BoundKind::Boolean: {
            const unsigned char bit = v.toBool() ? 1 : 0;
            setRaw(&bit, sizeof bit);
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            break;
        }
        case BoundKind::WholeNumber: {
            const SQLBIGINT number = v.toLongLong();
            setRaw(&number, sizeof number);
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            columnSize = 19;
            break;
        }
        case BoundKind::RealNumber: {
            const double number = v.toDouble();
            setRaw(&number, sizeof number);
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            columnSize = 15;
            break;
        }
        case BoundKind::Date: {
            const QDate d = v.toDate();
            const SQL_DATE_STRUCT date{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            setRaw(&date, sizeof date);
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            columnSize = 10;
            break;
        }
        case BoundKind::Time: {
            const QTime t = v.toTime();
            const SQL_TIME_STRUCT time{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
            setRaw(&time, sizeof time);
            cType = SQL_C_TYPE_TIME;
            sqlType = SQL_TYPE_TIME;
            columnSize = 8;
            break;
        }
        case BoundKind::Timestamp: {
            const Timestamp parts = timestampOf(v);
            const QDate &d = parts.date;
            const QTime &t = parts.time;
            const SQL_TIMESTAMP_STRUCT stamp{SQLSMALLINT(d.year()),
                                             SQLUSMALLINT(d.month()),
                                             SQLUSMALLINT(d.day()),
                                             SQLUSMALLINT(t.hour()),
                                             SQLUSMALLINT(t.minute()),
                                             SQLUSMALLINT(t.second()),
                                             SQLUINTEGER(parts.microsecond) * 1000U};
            setRaw(&stamp, sizeof stamp);
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            // The digits a driver writes of the fraction; a server whose type keeps milliseconds
            // refuses more of them, so only a fraction that needs them gets them.
            const bool milliseconds = parts.microsecond % 1000 == 0;
            columnSize = milliseconds ? 23 : 26;
            digits = milliseconds ? 3 : 6;
            break;
        }
        case BoundKind::Bytes:
            data = v.toByteArray();
            indicator = SQLLEN(data.size());
            cType = SQL_C_BINARY;
            columnSize = std::max<SQLULEN>(SQLULEN(data.size()), 1);
            sqlType = columnSize > LongBinaryLimit ? SQL_LONGVARBINARY : SQL_VARBINARY;
            break;
        case BoundKind::Text:
            setText(v.toString());
            break;
        }
        const SQLRETURN rc = SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize,
                                              digits, isNull ? nullptr : data.data(), SQLLEN(data.size()), &indicator);
        check(rc, SQL_HANDLE_STMT, stmt, wide, sql);
    }
}

SQLRETURN execDirect(SQLHSTMT stmt, const QString &sql, bool wide)
{
    TextArg text(sql);
    return wide ? SQLExecDirectW(stmt, text.wide(), SQL_NTS) : SQLExecDirect(stmt, text.narrow(), SQL_NTS);
}

SQLRETURN prepareText(SQLHSTMT stmt, const QString &sql, bool wide)
{
    TextArg text(sql);
    return wide ? SQLPrepareW(stmt, text.wide(), SQL_NTS) : SQLPrepare(stmt, text.narrow(), SQL_NTS);
}

bool run(SQLHSTMT stmt, const QString &sql, const QVariantList &params, ParamBuffers &buffers, bool wide)
{
    SQLRETURN rc = SQL_SUCCESS;
    if (params.isEmpty()) {
        rc = execDirect(stmt, sql, wide);
    } else {
        check(prepareText(stmt, sql, wide), SQL_HANDLE_STMT, stmt, wide, sql);
        bindParams(stmt, params, buffers, wide, sql);
        rc = SQLExecute(stmt);
    }
    check(rc, SQL_HANDLE_STMT, stmt, wide, sql);
    return rc != SQL_NO_DATA;
}

qint64 rowCount(SQLHSTMT stmt)
{
    SQLLEN count = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(stmt, &count)) || count < 0) {
        return 0;
    }
    return qint64(count);
}

namespace
{

enum class ReadKind { Text, Bool, BoolText, Int, Int64, Double, Date, Time, DateTime, Blob };

} // namespace

bool isNumericType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return true;
    default:
        return false;
    }
}

namespace
{

ReadKind readKind(SQLSMALLINT type, SQLULEN size, const QString &typeName)
{
    switch (type) {
    case SQL_BIT:
        return ReadKind::Bool;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
        return ReadKind::Int;
    case SQL_BIGINT:
        return ReadKind::Int64;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ReadKind::Double;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return size > 15 ? ReadKind::Text : ReadKind::Double;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return ReadKind::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return ReadKind::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return ReadKind::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ReadKind::Blob;
    default:
        // psqlODBC reports PostgreSQL's boolean as text unless told otherwise.
        if (typeName.compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0) {
            return ReadKind::BoolText;
        }
        return ReadKind::Text;
    }
}

} // namespace

DaoType daoTypeFromOdbc(SQLSMALLINT type)
{
    switch (type) {
    case SQL_BIT:
        return DaoType::Boolean;
    case SQL_TINYINT:
        return DaoType::Byte;
    case SQL_SMALLINT:
        return DaoType::Integer;
    case SQL_INTEGER:
        return DaoType::Long;
    case SQL_BIGINT:
        return DaoType::BigInt;
    case SQL_REAL:
        return DaoType::Single;
    case SQL_FLOAT:
        return DaoType::Float;
    case SQL_DOUBLE:
        return DaoType::Double;
    case SQL_NUMERIC:
        return DaoType::Numeric;
    case SQL_DECIMAL:
        return DaoType::Decimal;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return DaoType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return DaoType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return DaoType::TimeStamp;
    case SQL_BINARY:
        return DaoType::Binary;
    case SQL_VARBINARY:
        return DaoType::VarBinary;
    case SQL_LONGVARBINARY:
        return DaoType::LongBinary;
    case SQL_CHAR:
    case SQL_WCHAR:
        return DaoType::Char;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        return DaoType::Text;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return DaoType::Memo;
    case SQL_GUID:
        return DaoType::Guid;
    default:
        return DaoType::Unknown;
    }
}

namespace
{

template <typename T> bool getFixed(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, T *value, bool wide)
{
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, col, cType, value, sizeof(T), &indicator);
    check(rc, SQL_HANDLE_STMT, stmt, wide, QStringLiteral("SQLGetData"));
    return rc != SQL_NO_DATA && indicator != SQL_NULL_DATA;
}

//! Reads a long value piece by piece: text (with its terminator) or bytes. Null gives false.
bool getChunks(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT cType, SQLLEN terminator, bool wide, QByteArray *out)
{
    std::vector<char> buffer(size_t(ChunkBytes) + size_t(terminator));
    const SQLLEN bufferBytes = SQLLEN(buffer.size());
    const SQLLEN usable = bufferBytes - terminator;
    bool any = false;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, col, cType, buffer.data(), bufferBytes, &indicator);
        if (rc == SQL_NO_DATA) {
            break;
        }
        check(rc, SQL_HANDLE_STMT, stmt, wide, QStringLiteral("SQLGetData"));
        if (indicator == SQL_NULL_DATA) {
            return false;
        }
        any = true;
        const bool truncated = indicator == SQL_NO_TOTAL || indicator > usable;
        out->append(buffer.data(), truncated ? usable : indicator);
        if (rc == SQL_SUCCESS || !truncated) {
            break;
        }
    }
    return any;
}

// Text comes as UTF-16 from a Unicode driver and as UTF-8 from an ANSI one.
QVariant getText(SQLHSTMT stmt, SQLUSMALLINT col, bool wide)
{
    QByteArray bytes;
    if (wide) {
        if (!getChunks(stmt, col, SQL_C_WCHAR, SQLLEN(sizeof(SQLWCHAR)), wide, &bytes)) {
            return {};
        }
        QString text =
            fromWide(reinterpret_cast<const SQLWCHAR *>(bytes.constData()), bytes.size() / qsizetype(sizeof(SQLWCHAR)));
        replaceLoneSurrogates(text);
        return QVariant(text);
    }
    if (!getChunks(stmt, col, SQL_C_CHAR, 1, wide, &bytes)) {
        return {};
    }
    return QVariant(decodeUtf8(bytes));
}

QVariant getBinary(SQLHSTMT stmt, SQLUSMALLINT col, bool wide)
{
    QByteArray bytes;
    return getChunks(stmt, col, SQL_C_BINARY, 0, wide, &bytes) ? QVariant(bytes) : QVariant();
}

//! A time as its driver writes it, HH:MM:SS with any fraction of a second: a QTime where that
//! holds it exactly (to the millisecond), else the text itself, so that no digit is lost: a finer
//! fraction, or a span beyond a day that a server keeps in its time type.
QVariant timeOfText(const QString &text)
{
    const QString t = text.trimmed();
    const auto digitsAt = [&t](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i) {
            if (i >= t.size() || !t.at(i).isDigit()) {
                return false;
            }
        }
        return true;
    };
    if (t.size() < 8 || t.at(2) != u':' || t.at(5) != u':' || !digitsAt(0, 2) || !digitsAt(3, 2) || !digitsAt(6, 2)) {
        // A driver that hands over the text as stored may leave out the seconds.
        const QTime time = QTime::fromString(t, Qt::ISODate);
        return time.isValid() ? QVariant(time) : QVariant(t);
    }
    QStringView fraction;
    if (t.size() > 8) {
        fraction = QStringView(t).sliced(9);
        if (t.at(8) != u'.' || fraction.isEmpty() || !digitsAt(9, fraction.size())) {
            return QVariant(t);
        }
    }
    for (qsizetype i = 3; i < fraction.size(); ++i) {
        if (fraction.at(i) != u'0') {
            return QVariant(t);
        }
    }
    const int millisecond = fraction.left(3).toString().leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(t.left(2).toInt(), t.mid(3, 2).toInt(), t.mid(6, 2).toInt(), millisecond);
    return time.isValid() ? QVariant(time) : QVariant(t);
}

//! A timestamp whose fraction a QDateTime cannot hold (finer than a millisecond) as its text,
//! YYYY-MM-DD HH:MM:SS and every digit of the fraction.
QString timestampText(const SQL_TIMESTAMP_STRUCT &ts)
{
    QString fraction = QStringLiteral("%1").arg(ts.fraction, 9, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(int(ts.year), 4, 10, QLatin1Char('0'))
        .arg(int(ts.month), 2, 10, QLatin1Char('0'))
        .arg(int(ts.day), 2, 10, QLatin1Char('0'))
        .arg(int(ts.hour), 2, 10, QLatin1Char('0'))
        .arg(int(ts.minute), 2, 10, QLatin1Char('0'))
        .arg(int(ts.second), 2, 10, QLatin1Char('0'))
        .arg(fraction);
}

QVariant getValue(SQLHSTMT stmt, SQLUSMALLINT col, ReadKind kind, bool wide)
{
    switch (kind) {
    case ReadKind::Bool: {
        unsigned char bit = 0;
        return getFixed(stmt, col, SQL_C_BIT, &bit, wide) ? QVariant(bit != 0) : QVariant();
    }
    case ReadKind::BoolText: {
        const QVariant text = getText(stmt, col, wide);
        if (text.isNull()) {
            return {};
        }
        const QString t = text.toString().trimmed().toLower();
        return QVariant(t == QLatin1String("1") || t == QLatin1String("t") || t == QLatin1String("true") ||
                        t == QLatin1String("-1") || t == QLatin1String("yes"));
    }
    case ReadKind::Int:
    case ReadKind::Int64: {
        SQLBIGINT number = 0;
        if (!getFixed(stmt, col, SQL_C_SBIGINT, &number, wide)) {
            return {};
        }
        if (kind == ReadKind::Int && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return QVariant(int(number));
        }
        return QVariant(qlonglong(number));
    }
    case ReadKind::Double: {
        double number = 0;
        return getFixed(stmt, col, SQL_C_DOUBLE, &number, wide) ? QVariant(number) : QVariant();
    }
    case ReadKind::Date: {
        SQL_DATE_STRUCT d{};
        return getFixed(stmt, col, SQL_C_TYPE_DATE, &d, wide) ? QVariant(QDate(d.year, d.month, d.day)) : QVariant();
    }
    case ReadKind::Time: {
        // ODBC's time structure holds no fraction of a second; the driver's text holds all of it.
        const QVariant text = getText(stmt, col, wide);
        return text.isNull() ? QVariant() : timeOfText(text.toString());
    }
    case ReadKind::DateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!getFixed(stmt, col, SQL_C_TYPE_TIMESTAMP, &ts, wide)) {
            return {};
        }
        if (ts.fraction % 1000000U != 0) {
            return QVariant(timestampText(ts));
        }
        return QVariant(QDateTime(QDate(ts.year, ts.month, ts.day),
                                  QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000U))));
    }
    case ReadKind::Blob:
        return getBinary(stmt, col, wide);
    case ReadKind::Text:
        break;
    }
    return getText(stmt, col, wide);
}

QString columnText(SQLHSTMT stmt, SQLUSMALLINT col, SQLUSMALLINT field, bool wide)
{
    SQLSMALLINT length = 0;
    if (wide) {
        SQLWCHAR buffer[512] = {};
        if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, col, field, buffer, sizeof buffer, &length, nullptr))) {
            return {};
        }
        return fromWide(buffer, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
    }
    SQLCHAR buffer[1024] = {};
    if (!SQL_SUCCEEDED(SQLColAttribute(stmt, col, field, buffer, sizeof buffer, &length, nullptr))) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer), std::min<qsizetype>(length, 1023));
}

QVector<FieldInfo> describe(SQLHSTMT stmt, bool wide, QVector<ReadKind> *kinds)
{
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, wide, QStringLiteral("SQLNumResultCols"));
    QVector<FieldInfo> fields;
    for (SQLUSMALLINT col = 1; col <= SQLUSMALLINT(count); ++col) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        FieldInfo f;
        SQLRETURN rc = SQL_ERROR;
        if (wide) {
            SQLWCHAR name[512] = {};
            rc = SQLDescribeColW(stmt, col, name, 512, &nameLength, &type, &size, &digits, &nullable);
            f.name = fromWide(name, std::min<qsizetype>(nameLength, 511));
        } else {
            SQLCHAR name[1024] = {};
            rc = SQLDescribeCol(stmt, col, name, 1024, &nameLength, &type, &size, &digits, &nullable);
            f.name = QString::fromUtf8(reinterpret_cast<const char *>(name), std::min<qsizetype>(nameLength, 1023));
        }
        check(rc, SQL_HANDLE_STMT, stmt, wide, QStringLiteral("SQLDescribeCol"));
        f.typeName = columnText(stmt, col, SQL_DESC_TYPE_NAME, wide);
        f.odbcType = type;
        f.daoType = daoTypeFromOdbc(type);
        f.size = qint64(size);
        f.precision = isNumericType(type) ? int(size) : 0;
        f.scale = digits;
        f.nullable = nullable != SQL_NO_NULLS;
        f.position = col;
        fields.append(f);
        kinds->append(readKind(type, size, f.typeName));
    }
    return fields;
}

} // namespace

QVector<FieldInfo> describeResult(SQLHSTMT stmt, bool wide)
{
    QVector<ReadKind> kinds;
    return describe(stmt, wide, &kinds);
}

void readRows(SQLHSTMT stmt, bool wide, QVector<FieldInfo> &fields, QVector<QVector<QVariant>> &rows, bool asText)
{
    readRows(
        stmt, wide, fields, [&rows](const QVector<QVariant> &row) { rows.append(row); }, asText);
}

void readRows(SQLHSTMT stmt, bool wide, QVector<FieldInfo> &fields, const RowSink &sink, bool asText)
{
    QVector<ReadKind> kinds;
    fields = describe(stmt, wide, &kinds);
    if (asText) {
        for (ReadKind &kind : kinds) {
            kind = kind == ReadKind::Blob ? ReadKind::Blob : ReadKind::Text;
        }
    }
    if (fields.isEmpty()) {
        return;
    }
    SQLRETURN rc = SQL_SUCCESS;
    QVector<QVariant> row(fields.size());
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
        check(rc, SQL_HANDLE_STMT, stmt, wide, QStringLiteral("SQLFetch"));
        for (int c = 0; c < fields.size(); ++c) {
            row[c] = getValue(stmt, SQLUSMALLINT(c + 1), kinds.at(c), wide);
        }
        sink(row);
    }
}

} // namespace kestrova::db::odbc
