/*
 * Turns the engine's failures into DbError values and converts values on their way into and out of
 * prepared statements. Errors are recognised first by message text, then by extended and primary
 * result code; engineErrorOf adds the file and the system's reason when the file cannot be
 * written, and fail throws the result. Parameters are bound by their BoundKind, with dates and
 * times written as ISO text. Reading takes a ReadKind from a column's declared type once through
 * readKind, then columnValue converts each row's value to it, and falls back to the value as
 * stored whenever the conversion does not fit.
 */
#include "platform/SqliteSupport.h"

#include "platform/Database.h"
#include "platform/DatabaseSupport.h"
#include "platform/TextDecoding.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace kestrova::db::detail
{

namespace
{

// A null pointer gives a null QString rather than being passed to the conversion.
QString fromUtf8(const char *text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

} // namespace

DbError engineError(int code, const QString &message, const QString &sql)
{
    static const QRegularExpression noTable(QStringLiteral("^no such table: (?:main\\.)?(.*)$"));
    static const QRegularExpression tableExists(QStringLiteral("^table (.*) already exists$"));
    static const QRegularExpression duplicateColumn(QStringLiteral("^duplicate column name: (.*)$"));
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: (.*)$"));

    // The message patterns are tried before the codes, so a message match decides the number even
    // when the code would map elsewhere; for example "no such table: main.Orders" reports the
    // table as 'Orders'.
    if (const auto m = noTable.match(message); m.hasMatch()) {
        return DbError(ErrorNumber::TableNotFound,
                       QStringLiteral("The database engine cannot find the input table or query '%1'. "
                                      "Make sure it exists and that its name is spelled correctly.")
                           .arg(m.captured(1)),
                       sql);
    }
    if (const auto m = tableExists.match(message); m.hasMatch()) {
        QString name = m.captured(1);
        // The size check keeps a name that is only one quote character from being cut to nothing;
        // "\"Orders\"" becomes Orders.
        if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
            name = name.mid(1, name.size() - 2);
        }
        return DbError(ErrorNumber::TableExists, QStringLiteral("Table '%1' already exists.").arg(name), sql);
    }
    if (const auto m = duplicateColumn.match(message); m.hasMatch()) {
        return DbError(ErrorNumber::FieldDefinedTwice,
                       QStringLiteral("Cannot define field '%1' more than once.").arg(m.captured(1)), sql);
    }
    // Exact extended codes come first; the switch below masks to the primary code, so every
    // extended variant of read-only, busy or locked maps to the same number.
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DbError(ErrorNumber::DuplicateKey,
                       QStringLiteral("The changes you requested to the table were not successful because they "
                                      "would create duplicate values in the index, primary key, or relationship."),
                       message + QLatin1Char('\n') + sql);
    case SQLITE_CONSTRAINT_NOTNULL:
        // A NOT NULL failure whose message lacks the expected shape falls through to the
        // primary-code switch and, from there, to the raw code.
        if (const auto m = notNull.match(message); m.hasMatch()) {
            return DbError(ErrorNumber::NullNotAllowed,
                           QStringLiteral("The field '%1' cannot contain a Null value.").arg(m.captured(1)), sql);
        }
        break;
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return DbError(ErrorNumber::NotADatabase, QStringLiteral("Unrecognized database format."), sql);
    case SQLITE_READONLY:
        return DbError(ErrorNumber::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."),
                       message + QLatin1Char('\n') + sql);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError(ErrorNumber::Locked, QStringLiteral("Could not update; currently locked."),
                       message + QLatin1Char('\n') + sql);
    default:
        break;
    }
    // Anything unrecognised keeps the engine's extended code as its number and its own message.
    return DbError(code, message, sql);
}

namespace
{

//! Why the engine could not write the file: the system's own words where it gave a reason, else
//! what stands in the way of writing it.
QString whyNotWritten(sqlite3 *db, int code, const QString &path)
{
    // The system's error number names the cause for most failures; for read-only ones the cause is
    // looked for on disk instead.
    if (const int error = sqlite3_system_errno(db); error != 0 && (code & 0xff) != SQLITE_READONLY) {
        return QString::fromLocal8Bit(std::strerror(error));
    }
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    case SQLITE_READONLY: {
        // A failed statvfs call simply moves on to the checks of the file and its folder.
        if (struct statvfs disk{};
            statvfs(QFile::encodeName(path).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) {
            return QStringLiteral("its file system is mounted read-only");
        }
        if (!QFileInfo(path).isWritable()) {
            return QStringLiteral("the file is read-only");
        }
        // The engine writes a journal beside the file before it changes the file.
        if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
            return QStringLiteral("its folder is read-only");
        }
        // When neither the file system, the file nor its folder forbids writing, the reason given
        // is the read-only opening.
        return QStringLiteral("it is open for reading only");
    }
    default:
        return {};
    }
}

} // namespace

DbError engineErrorOf(sqlite3 *db, const QString &sql)
{
    // The path stays empty when the engine reports no file name, and then no file reason is added
    // below.
    const int code = sqlite3_extended_errcode(db);
    const char *file = sqlite3_db_filename(db, "main");
    const QString path = file == nullptr ? QString() : QString::fromUtf8(file);
    // A journal that cannot be made beside an open file: the file cannot be written, not opened.
    if ((code & 0xff) == SQLITE_CANTOPEN && !path.isEmpty() && QFileInfo::exists(path) &&
        !QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
        DbError error = engineError(SQLITE_READONLY, fromUtf8(sqlite3_errmsg(db)), sql);
        error.setFileReason(path + QStringLiteral(": its folder is read-only"));
        return error;
    }
    DbError error = engineError(code, fromUtf8(sqlite3_errmsg(db)), sql);
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
        // A file that cannot grow or be written is named, with the reason: the engine's own
        // words name neither.
        if (const QString why = whyNotWritten(db, code, path); !path.isEmpty() && !why.isEmpty()) {
            error.setFileReason(path + QStringLiteral(": ") + why);
        }
        break;
    }
    default:
        break;
    }
    return error;
}

[[noreturn]] void fail(sqlite3 *db, const QString &sql)
{
    throw engineErrorOf(db, sql);
}

namespace
{

QString timeText(const QTime &t)
{
    // Milliseconds are written only when nonzero: 10:05:00 stays short, 10:05:00.250 keeps its
    // fraction.
    return t.toString(t.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

} // namespace

void bindValue(sqlite3 *db, sqlite3_stmt *stmt, int index, const QVariant &value, const QString &sql)
{
    int rc = SQLITE_OK;
    // SQLITE_TRANSIENT makes the engine copy the bytes, so the temporary UTF-8 buffer may go away
    // once the call returns.
    const auto bindText = [&](const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    switch (boundKind(value)) {
    case BoundKind::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case BoundKind::Boolean:
        rc = sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        break;
    case BoundKind::WholeNumber:
        rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case BoundKind::RealNumber:
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case BoundKind::Timestamp: {
        const Timestamp stamp = timestampOf(value);
        const QString day = stamp.date.toString(Qt::ISODate) + QLatin1Char(' ');
        // Whole milliseconds are folded into the time: microsecond 250000 adds 250 ms and writes
        // ".250". Any other value writes six digits after the seconds: 123456 gives ".123456".
        rc = stamp.microsecond % 1000 == 0
                 ? bindText(day + timeText(stamp.time.addMSecs(stamp.microsecond / 1000)))
                 : bindText(day + stamp.time.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('.') +
                            QStringLiteral("%1").arg(stamp.microsecond, 6, 10, QLatin1Char('0')));
        break;
    }
    case BoundKind::Date:
        rc = bindText(value.toDate().toString(Qt::ISODate));
        break;
    case BoundKind::Time:
        rc = bindText(timeText(value.toTime()));
        break;
    case BoundKind::Bytes: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case BoundKind::Text:
        rc = bindText(value.toString());
        break;
    }
    // Each bind failure throws with the engine's last error for this connection.
    if (rc != SQLITE_OK) {
        fail(db, sql);
    }
}

// Binds the values from offset on to the statement's markers; with last, values left over are an error.
void bindAll(sqlite3 *db, sqlite3_stmt *stmt, const QVariantList &params, int offset, const QString &sql, bool last)
{
    // Markers are numbered from 1, and the count is the highest marker number. With five values,
    // offset 2 and two markers, 4 ≤ 5 passes; with last set, 4 < 5 reports too many. With four
    // markers, 6 > 5 reports one too few.
    const int count = sqlite3_bind_parameter_count(stmt);
    if (offset + count > params.size()) {
        throw DbError(ErrorNumber::TooFewParameters,
                      QStringLiteral("Too few parameters. Expected %1.").arg(offset + count - params.size()), sql);
    }
    if (last && offset + count < params.size()) {
        throw DbError(ErrorNumber::Generic,
                      QStringLiteral("Too many parameters: the statement has %1.").arg(offset + count), sql);
    }
    for (int i = 0; i < count; ++i) {
        bindValue(db, stmt, i + 1, params.at(offset + i), sql);
    }
}

ReadKind readKind(const char *declared)
{
    // A column with no declared type, such as an expression, is read as it is stored.
    if (declared == nullptr) {
        return ReadKind::Storage;
    }
    const QString decl = QString::fromUtf8(declared).trimmed().toUpper();
    switch (daoTypeFromDeclared(decl)) {
    case DaoType::Boolean:
        return ReadKind::Bool;
    case DaoType::Byte:
    case DaoType::Integer:
        return ReadKind::Int;
    case DaoType::Long:
    case DaoType::BigInt:
        return ReadKind::Int64;
    case DaoType::Currency:
    case DaoType::Single:
    case DaoType::Double:
    case DaoType::Float:
    case DaoType::Numeric:
    case DaoType::Decimal:
        return ReadKind::Double;
    case DaoType::Date:
        // Only a plain DATE, or DATE followed by more words, reads as a date alone; any other
        // declared name that maps to Date reads as a date and time.
        return decl == QLatin1String("DATE") || decl.startsWith(QLatin1String("DATE ")) ? ReadKind::Date
                                                                                        : ReadKind::DateTime;
    case DaoType::TimeStamp:
        return ReadKind::DateTime;
    case DaoType::Time:
        return ReadKind::Time;
    case DaoType::Text:
    case DaoType::Memo:
    case DaoType::Char:
    case DaoType::Guid:
        return ReadKind::Text;
    case DaoType::Binary:
    case DaoType::VarBinary:
    case DaoType::LongBinary:
        return ReadKind::Blob;
    case DaoType::Unknown:
        break;
    }
    return ReadKind::Storage;
}

namespace
{

// Date and time texts as written here, by SQLite's own date functions, or with a "T" separator.
bool parseDateTime(const QString &text, QDate *date, QTime *time, bool *hasTime)
{
    // The groups are year, month, day, then optional hour, minute, seconds and a fraction of one
    // to nine digits after a dot or comma.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        return false;
    }
    *date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    *hasTime = m.hasCaptured(4);
    int msec = 0;
    if (m.hasCaptured(7)) {
        // The fraction is padded and cut to three digits: "5" becomes 500 ms and "123456" becomes
        // 123 ms.
        msec = QString(m.captured(7) + QStringLiteral("00")).left(3).toInt();
    }
    *time = *hasTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec) : QTime(0, 0);
    // Missing seconds read as zero, a date alone gives midnight with hasTime false, and an
    // impossible date such as 2023-02-30 fails.
    return date->isValid() && time->isValid();
}

} // namespace

QVariant storageValue(sqlite3_stmt *stmt, int col)
{
    // NULL and any other storage class give an invalid QVariant; text is decoded through
    // decodeUtf8.
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT:
        return QVariant(decodeUtf8(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                                  sqlite3_column_bytes(stmt, col))));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, col);
        return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt, col)));
    }
    default:
        return {};
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int col, ReadKind kind)
{
    const int storage = sqlite3_column_type(stmt, col);
    // NULL reads as an invalid QVariant whatever the kind; each conversion below returns the
    // stored value unchanged when it does not fit.
    if (storage == SQLITE_NULL) {
        return {};
    }
    QVariant raw = storageValue(stmt, col);
    switch (kind) {
    case ReadKind::Storage:
        return raw;
    case ReadKind::Bool:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            // Any nonzero number is true, so 0.5 reads as true.
            return QVariant(raw.toDouble() != 0.0);
        }
        if (storage == SQLITE_TEXT) {
            const QString t = raw.toString().trimmed().toLower();
            // Text such as "-1" or "yes" counts as true; text that is neither listed word is
            // returned as stored.
            if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1") ||
                t == QLatin1String("-1")) {
                return QVariant(true);
            }
            if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0")) {
                return QVariant(false);
            }
        }
        return raw;
    case ReadKind::Int:
    case ReadKind::Int64: {
        qlonglong v = 0;
        if (storage == SQLITE_INTEGER) {
            v = raw.toLongLong();
        } else if (storage == SQLITE_TEXT) {
            bool ok = false;
            v = raw.toString().trimmed().toLongLong(&ok);
            if (!ok) {
                return raw;
            }
        } else {
            return raw;
        }
        // Int narrows only when the value fits; 3000000000 in an Int column comes back as a
        // qlonglong.
        if (kind == ReadKind::Int && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            return QVariant(int(v));
        }
        return QVariant(v);
    }
    case ReadKind::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            // The engine's own conversion reads integer storage as a double.
            return QVariant(sqlite3_column_double(stmt, col));
        }
        if (storage == SQLITE_TEXT) {
            bool ok = false;
            const double d = raw.toString().trimmed().toDouble(&ok);
            if (ok) {
                return QVariant(d);
            }
        }
        return raw;
    case ReadKind::DateTime:
    case ReadKind::Date:
    case ReadKind::Time: {
        if (storage != SQLITE_TEXT) {
            return raw;
        }
        const QString text = raw.toString();
        QDate date;
        QTime time;
        bool hasTime = false;
        if (kind == ReadKind::Time) {
            // A Time column tries the time with milliseconds, then without, then a full date-time
            // text taking its time, so "1899-12-30 08:15:00" reads as 08:15.
            const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:mm:ss.zzz"));
            if (t.isValid()) {
                return QVariant(t);
            }
            const QTime t2 = QTime::fromString(text.trimmed(), QStringLiteral("H:mm:ss"));
            if (t2.isValid()) {
                return QVariant(t2);
            }
            if (parseDateTime(text, &date, &time, &hasTime)) {
                return QVariant(time);
            }
            return raw;
        }
        if (!parseDateTime(text, &date, &time, &hasTime)) {
            return raw;
        }
        // A Date column holding a time other than midnight comes back as a date-time, so the time
        // is not lost.
        if (kind == ReadKind::Date && (!hasTime || time == QTime(0, 0))) {
            return QVariant(date);
        }
        return QVariant(QDateTime(date, time));
    }
    case ReadKind::Text:
        // Text columns keep blob values as bytes, and blob columns turn stored text into its UTF-8
        // bytes.
        return storage == SQLITE_BLOB ? raw : QVariant(raw.toString());
    case ReadKind::Blob:
        return storage == SQLITE_TEXT ? QVariant(raw.toString().toUtf8()) : raw;
    }
    return raw;
}

} // namespace kestrova::db::detail
