#include "platform/SqliteDatabase.h"

#include "platform/RegularFile.h"
#include "platform/SqlText.h"
#include "platform/SqliteSupport.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <mutex>

namespace kestrova::db
{

using namespace detail;

namespace
{

//! The passphrase of an encrypted file is stretched by 64,000 rounds of PBKDF2-HMAC-SHA1 over the
//! file's salt (its first 16 bytes) each time it is opened: a tenth of a second, and the program
//! opens its repository for every command and every run. The key derived once is kept for this
//! process and given to the engine as raw key data with the salt. A file that does not open with
//! it is tried with the passphrase; when that opens it, the passphrase is given from then on.
namespace derivedkeys
{

constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
constexpr int Rounds = 64000;

std::mutex mutex;
bool rawKeysRefused = false;
std::map<std::pair<QByteArray, QByteArray>, QByteArray> keys;

QByteArray fileSalt(const QString &path)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        return {};
    }
    const QByteArray salt = file.read(SaltBytes);
    return salt.size() == SaltBytes ? salt : QByteArray();
}

//! "x'<key><salt>'" for the passphrase and the file's salt; "" when the passphrase is to be given.
QByteArray rawKeyText(const QByteArray &passphrase, const QString &path)
{
    const std::lock_guard lock(mutex);
    if (rawKeysRefused) {
        return {};
    }
    const QByteArray salt = fileSalt(path);
    if (salt.isEmpty()) {
        return {};
    }
    auto found = keys.find({passphrase, salt});
    if (found == keys.end()) {
        QByteArray key(KeyBytes, Qt::Uninitialized);
        if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.constData(), int(passphrase.size()),
                                   reinterpret_cast<const unsigned char *>(salt.constData()), SaltBytes, Rounds,
                                   KeyBytes, reinterpret_cast<unsigned char *>(key.data())) != 1) {
            return {};
        }
        found = keys.emplace(std::pair{passphrase, salt}, key).first;
    }
    return "x'" + found->second.toHex() + salt.toHex() + "'";
}

//! The engine refused the key its own derivation would have made, and the passphrase opened the
//! file: from now on the passphrase is given.
void refused()
{
    const std::lock_guard lock(mutex);
    rawKeysRefused = true;
}

void forget(const QByteArray &passphrase, const QString &path)
{
    const std::lock_guard lock(mutex);
    keys.erase({passphrase, fileSalt(path)});
}

} // namespace derivedkeys

constexpr int BusyTimeoutMs = 5000;
constexpr int CacheLimit = 64;

QString fromUtf8(const char *text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

[[noreturn]] void throwClosed()
{
    throw DbError(ErrorNumber::ObjectInvalid, QStringLiteral("Object invalid or no longer set."),
                  QStringLiteral("database closed"));
}

//! The engine keeps a name's case and matches names without regard to it. This release lists no
//! words of its own: the SQL-92 words that ODBC reserves stand for them.
NameRules engineNameRules()
{
    static const NameRules rules(QStringLiteral("\""), NameCase::Kept, NameRules::odbcReservedWords());
    return rules;
}

QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// ---- statements ----

void finalize(sqlite3_stmt *stmt)
{
    sqlite3_finalize(stmt);
}
using StmtPtr = std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt *)>;

//! Prepares the first statement of text (from offset, in UTF-8); tailOffset receives where the rest begins.
StmtPtr prepareAt(sqlite3 *db, const QByteArray &text, int offset, int *tailOffset, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData() + offset, int(text.size()) - offset, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(db, sql);
    }
    if (tailOffset != nullptr) {
        *tailOffset = tail == nullptr ? int(text.size()) : int(tail - text.constData());
    }
    return StmtPtr(stmt, &finalize);
}

bool onlySpace(const QByteArray &text, int offset)
{
    for (int i = offset; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') {
            return false;
        }
    }
    return true;
}

//! Prepares a text that must hold exactly one statement.
StmtPtr prepareOne(sqlite3 *db, const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    int tail = 0;
    StmtPtr stmt = prepareAt(db, text, 0, &tail, sql);
    if (!onlySpace(text, tail)) {
        throw DbError(ErrorNumber::TextAfterStatement, QStringLiteral("Characters found after end of SQL statement."),
                      sql);
    }
    if (!stmt) {
        throw DbError(ErrorNumber::Generic, QStringLiteral("Invalid SQL statement."), sql);
    }
    return stmt;
}

//! Steps a bound statement to its end; the rows it changed itself.
qint64 runToEnd(sqlite3 *db, sqlite3_stmt *stmt, const QString &sql)
{
    const int before = sqlite3_total_changes(db);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE) {
        const DbError error = engineErrorOf(db, sql);
        sqlite3_reset(stmt);
        throw error;
    }
    return sqlite3_total_changes(db) != before ? sqlite3_changes(db) : 0;
}

class SqliteStatement final : public Statement
{
public:
    SqliteStatement(std::shared_ptr<SqliteDatabase::Handle> handle, StmtPtr stmt, const QString &sql)
        : m_handle(std::move(handle)), m_stmt(std::move(stmt)), m_sql(sql)
    {
    }

    qint64 execute(const QVariantList &params) override
    {
        sqlite3 *db = m_handle->db;
        if (db == nullptr) {
            throwClosed();
        }
        sqlite3_stmt *stmt = m_stmt.get();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        bindAll(db, stmt, params, 0, m_sql, true);
        const qint64 changed = runToEnd(db, stmt, m_sql);
        sqlite3_reset(stmt);
        return changed;
    }

private:
    std::shared_ptr<SqliteDatabase::Handle> m_handle;
    StmtPtr m_stmt;
    QString m_sql;
};

} // namespace

// ---- SqliteDatabase ----

SqliteDatabase::SqliteDatabase(std::shared_ptr<Handle> handle, const QString &path)
    : m_handle(std::move(handle)), m_path(path)
{
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

std::unique_ptr<Database> SqliteDatabase::open(const QString &path, const QString &key, bool readOnly, bool create,
                                               ForeignKeys keys)
{
    if (key.isEmpty() || create) {
        return open(path, key, readOnly, create, keys, {});
    }
    const QByteArray passphrase = key.toUtf8();
    const QByteArray raw = derivedkeys::rawKeyText(passphrase, path);
    if (raw.isEmpty()) {
        return open(path, key, readOnly, create, keys, {});
    }
    try {
        return open(path, key, readOnly, create, keys, raw);
    } catch (const DbError &e) {
        if (e.number() != ErrorNumber::NotADatabase) {
            throw;
        }
        derivedkeys::forget(passphrase, path);
    }
    // A wrong passphrase, or a file whose key is derived otherwise: the passphrase decides.
    auto database = open(path, key, readOnly, create, keys, {});
    derivedkeys::refused();
    return database;
}

std::unique_ptr<Database> SqliteDatabase::open(const QString &path, const QString &key, bool readOnly, bool create,
                                               ForeignKeys keys, const QByteArray &rawKey)
{
    const QFileInfo info(path);
    if (create) {
        if (info.exists()) {
            throw DbError(ErrorNumber::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(path));
        }
        if (!info.absoluteDir().exists()) {
            throw DbError(ErrorNumber::InvalidPath,
                          QStringLiteral("'%1' is not a valid path.").arg(QDir::toNativeSeparators(info.path())));
        }
        // The files the program makes hold connection passwords and rows copied from other
        // databases: they are for their owner alone from the first byte on, and the engine gives
        // their journals the file's own permissions. The process's mask is no way to do it, since
        // it is shared by every thread.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw FileError(ErrorNumber::CannotOpenFile,
                            QStringLiteral("The database engine cannot open the file '%1'.").arg(path),
                            file.errorString());
        }
        file.close();
        // They belonged to a file that is no longer there.
        Database::removeJournals(path);
    }
    // What the path names is looked at first, and once the engine has opened it, it must still
    // be the same file. A second descriptor of ours is not the way: closing it would let go of the
    // locks that another connection of this process holds on the file.
    FileIdentity identity;
    if (!create) {
        if (const QString refusal = notAFileText(path); !refusal.isEmpty()) {
            // The engine would wait for ever on a named pipe, and take a folder for a missing file.
            throw DbError(ErrorNumber::PathFileAccess, refusal);
        }
        identity = fileIdentity(path);
        if (!identity) {
            throw DbError(ErrorNumber::CannotOpenDatabase, QStringLiteral("Could not find file '%1'.").arg(path));
        }
    }
    if (!create && !key.isEmpty() && identity.size == 0) {
        // An encrypted file is never empty (creating one writes its header at once); the engine
        // would take an empty file for a new database.
        throw DbError(ErrorNumber::NotADatabase,
                      QStringLiteral("Unrecognized database format or wrong password '%1'.").arg(path));
    }

    const int flags = create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                             : (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db != nullptr ? fromUtf8(sqlite3_errmsg(db)) : fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DbError(ErrorNumber::CannotOpenFile,
                      QStringLiteral("The database engine cannot open the file '%1'.").arg(path), message);
    }
    if (!create && fileIdentity(path) != identity) {
        sqlite3_close(db);
        throw DbError(ErrorNumber::PathFileAccess,
                      QStringLiteral("'%1' was replaced while it was being opened.").arg(path));
    }
    auto handle = std::make_shared<Handle>();
    handle->db = db;
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(handle, path));
    database->m_nameRules = engineNameRules();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    if (!key.isEmpty()) {
        const QByteArray secret = rawKey.isEmpty() ? key.toUtf8() : rawKey;
        if (sqlite3_key_v2(db, "main", secret.constData(), int(secret.size())) != SQLITE_OK) {
            fail(db, QStringLiteral("key"));
        }
    }
    // Reading the schema proves the key: a wrong one, or a file that is no database, fails here.
    try {
        database->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError &e) {
        if (e.number() == ErrorNumber::NotADatabase) {
            throw DbError(ErrorNumber::NotADatabase,
                          QStringLiteral("Unrecognized database format or wrong password '%1'.").arg(path));
        }
        throw;
    }
    // The program's own files leave dependent rows to the program, which deletes them itself; a
    // user's file refuses a row that breaks one of its keys, as its relationships make it do.
    database->execute(keys == ForeignKeys::Enforced ? QStringLiteral("PRAGMA foreign_keys = ON")
                                                    : QStringLiteral("PRAGMA foreign_keys = OFF"));
    if (!readOnly && !create) {
        database->restoreRollbackJournal();
    }
    if (create) {
        // Writes the header at once, so a new encrypted file is never an empty, keyless one.
        database->execute(QStringLiteral("PRAGMA user_version = 0"));
    }
    return database;
}

void SqliteDatabase::restoreRollbackJournal()
{
    // A run into an embedded target writes it through a write-ahead log and puts the file's own
    // journal back when it ends; a kill or a full disk can stop it before that, and the file
    // would keep its log files for good. Every file the program makes keeps a rollback journal,
    // so a file found in write-ahead mode gets one back (the log is merged into it first).
    // Another connection that holds the file makes the change wait; it is tried again at the
    // next opening rather than held up for.
    sqlite3 *db = connection();
    if (scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) !=
        0) {
        return;
    }
    sqlite3_busy_timeout(db, 0);
    try {
        scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const DbError &) {
        // still in write-ahead mode; nothing is lost
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
}

sqlite3 *SqliteDatabase::connection() const
{
    if (!m_handle || m_handle->db == nullptr) {
        throwClosed();
    }
    return m_handle->db;
}

bool SqliteDatabase::isOpen() const
{
    return m_handle && m_handle->db != nullptr;
}

void SqliteDatabase::close()
{
    if (!isOpen()) {
        return;
    }
    clearCache();
    // Statements still prepared elsewhere keep the connection alive until they go; they see it closed.
    sqlite3_close_v2(m_handle->db);
    m_handle->db = nullptr;
}

void SqliteDatabase::clearCache()
{
    for (sqlite3_stmt *stmt : std::as_const(m_cache)) {
        sqlite3_finalize(stmt);
    }
    m_cache.clear();
}

sqlite3_stmt *SqliteDatabase::cached(const QString &sql)
{
    sqlite3 *db = connection();
    if (sqlite3_stmt *stmt = m_cache.value(sql)) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return stmt;
    }
    return adopt(sql, prepareOne(db, sql));
}

sqlite3_stmt *SqliteDatabase::adopt(const QString &sql, std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt *)> stmt)
{
    if (m_cache.size() >= CacheLimit) {
        clearCache();
    }
    sqlite3_stmt *raw = stmt.release();
    m_cache.insert(sql, raw);
    return raw;
}

qint64 SqliteDatabase::execute(const QString &sql, const QVariantList &params)
{
    sqlite3 *db = connection();
    countStatement();
    // One statement, the usual case, runs from the cache; a script runs statement by statement.
    sqlite3_stmt *stmt = m_cache.value(sql);
    const QByteArray text = sql.toUtf8();
    int offset = 0;
    StmtPtr first(nullptr, &finalize);
    if (stmt == nullptr) {
        first = prepareAt(db, text, 0, &offset, sql);
        if (!first) {
            return 0;
        }
        if (onlySpace(text, offset)) {
            stmt = adopt(sql, std::move(first));
        }
    } else {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    if (stmt != nullptr) {
        bindAll(db, stmt, params, 0, sql, true);
        const qint64 changed = runToEnd(db, stmt, sql);
        sqlite3_reset(stmt);
        return changed;
    }
    qint64 changed = 0;
    int used = 0;
    while (first) {
        const bool last = onlySpace(text, offset);
        bindAll(db, first.get(), params, used, sql, last);
        used += sqlite3_bind_parameter_count(first.get());
        changed += runToEnd(db, first.get(), sql);
        first.reset();
        while (!first && !onlySpace(text, offset)) {
            first = prepareAt(db, text, offset, &offset, sql);
        }
    }
    return changed;
}

void SqliteDatabase::readInto(Recordset &rs, sqlite3_stmt *stmt, bool keyed, bool stored)
{
    sqlite3 *db = connection();
    const int columnCount = sqlite3_column_count(stmt);
    const int visible = keyed ? columnCount - 1 : columnCount;
    QVector<ReadKind> kinds(visible);
    for (int c = 0; c < visible; ++c) {
        kinds[c] = stored ? ReadKind::Storage : readKind(sqlite3_column_decltype(stmt, c));
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVector<QVariant> row(visible);
        for (int c = 0; c < visible; ++c) {
            row[c] = columnValue(stmt, c, kinds.at(c));
        }
        rs.m_rows.append(row);
        if (keyed) {
            rs.m_keys.append(sqlite3_column_int64(stmt, visible));
        }
    }
    if (rc != SQLITE_DONE) {
        fail(db, QString::fromUtf8(sqlite3_sql(stmt)));
    }
    // Fields are described after the rows, so that an expression can take the type of its values.
    if (rs.m_fields.isEmpty()) {
        for (int c = 0; c < visible; ++c) {
            FieldInfo f;
            f.name = fromUtf8(sqlite3_column_name(stmt, c));
            f.position = c + 1;
            describeDeclaredType(f, fromUtf8(sqlite3_column_decltype(stmt, c)));
            const char *table = sqlite3_column_table_name(stmt, c);
            const char *origin = sqlite3_column_origin_name(stmt, c);
            if (table != nullptr && origin != nullptr) {
                int notNull = 0;
                if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(stmt, c), table, origin, nullptr,
                                                  nullptr, &notNull, nullptr, nullptr) == SQLITE_OK) {
                    f.nullable = notNull == 0;
                }
            }
            if (f.daoType == DaoType::Unknown) {
                // An expression: take the type of its first value, as the engine reports it.
                for (const auto &row : std::as_const(rs.m_rows)) {
                    const QVariant &v = row.at(c);
                    if (v.isNull()) {
                        continue;
                    }
                    switch (v.typeId()) {
                    case QMetaType::LongLong:
                        f.daoType = DaoType::Long;
                        break;
                    case QMetaType::Double:
                        f.daoType = DaoType::Double;
                        break;
                    case QMetaType::QByteArray:
                        f.daoType = DaoType::LongBinary;
                        break;
                    default:
                        f.daoType = DaoType::Memo;
                        break;
                    }
                    int size = 0;
                    daoTypeFromDeclared(jetTypeName(f.daoType), &size);
                    f.size = size;
                    f.odbcType = odbcTypeFromDao(f.daoType);
                    f.precision = daoPrecision(f.daoType);
                    break;
                }
            }
            rs.m_fields.append(f);
            rs.m_baseColumns.append(table != nullptr && origin != nullptr &&
                                            rs.m_table.compare(fromUtf8(table), Qt::CaseInsensitive) == 0
                                        ? fromUtf8(origin)
                                        : QString());
        }
    }
}

Recordset SqliteDatabase::openStoredRecordset(const QString &sql)
{
    sqlite3 *db = connection();
    countStatement();
    Recordset rs;
    rs.m_db = this;
    sqlite3_stmt *stmt = cached(sql);
    bindAll(db, stmt, {}, 0, sql, true);
    try {
        readInto(rs, stmt, false, true);
    } catch (...) {
        sqlite3_reset(stmt);
        throw;
    }
    sqlite3_reset(stmt);
    return rs;
}

Recordset SqliteDatabase::openRecordset(const QString &sql, const QVariantList &params)
{
    sqlite3 *db = connection();
    countStatement();
    Recordset rs;
    rs.m_db = this;
    sqlite3_stmt *stmt = nullptr;
    bool keyed = false;
    const SingleTable single = analyse(sql);
    if (single.ok) {
        // The row key rides along as a hidden last column, so rows can be written back by it.
        const QString keyedSql = sql.left(single.fromPos) + QStringLiteral(", rowid ") + sql.mid(single.fromPos);
        try {
            stmt = cached(keyedSql);
            keyed = true;
        } catch (const DbError &) {
            keyed = false; // a view or a table without row ids: read-only
        }
        if (keyed) {
            rs.m_table = single.table;
            rs.m_rowSql = sql.left(single.fromPos) + QStringLiteral(", rowid FROM ") + single.fromText +
                          QStringLiteral(" WHERE rowid = ?");
        }
    }
    if (!keyed) {
        stmt = cached(sql);
    }
    bindAll(db, stmt, params, 0, sql, true);
    try {
        readInto(rs, stmt, keyed);
    } catch (...) {
        sqlite3_reset(stmt);
        throw;
    }
    sqlite3_reset(stmt);
    if (keyed) {
        rs.m_keyIndex = rs.m_fields.size();
        const bool anyBase = std::any_of(rs.m_baseColumns.cbegin(), rs.m_baseColumns.cend(),
                                         [](const QString &c) { return !c.isEmpty(); });
        if (!anyBase) {
            // Only expressions (an aggregate, say): nothing to write back.
            rs.m_table.clear();
            rs.m_keyIndex = -1;
            rs.m_keys.clear();
            rs.m_rowSql.clear();
        }
    }
    rs.m_pos = 0;
    return rs;
}

void SqliteDatabase::forEachRow(const QString &sql, const RowSink &sink)
{
    sqlite3 *db = connection();
    sqlite3_stmt *stmt = cached(sql);
    const int columnCount = sqlite3_column_count(stmt);
    QVector<ReadKind> kinds(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        kinds[c] = readKind(sqlite3_column_decltype(stmt, c));
    }
    QVector<QVariant> row(columnCount);
    int rc = SQLITE_ROW;
    try {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columnCount; ++c) {
                row[c] = columnValue(stmt, c, kinds.at(c));
            }
            sink(row);
        }
        if (rc != SQLITE_DONE) {
            fail(db, sql);
        }
    } catch (...) {
        sqlite3_reset(stmt);
        throw;
    }
    sqlite3_reset(stmt);
}

std::unique_ptr<Statement> SqliteDatabase::prepare(const QString &sql)
{
    sqlite3 *db = connection();
    return std::make_unique<SqliteStatement>(m_handle, prepareOne(db, sql), sql);
}

void SqliteDatabase::beginTransaction()
{
    execute(QStringLiteral("BEGIN"));
}

void SqliteDatabase::commit()
{
    execute(QStringLiteral("COMMIT"));
}

void SqliteDatabase::rollback()
{
    execute(QStringLiteral("ROLLBACK"));
}

bool SqliteDatabase::inTransaction() const
{
    return isOpen() && sqlite3_get_autocommit(m_handle->db) == 0;
}

// ---- catalog ----

QVector<QVector<QVariant>> SqliteDatabase::pragmaRows(const QString &sql, const QVariantList &params)
{
    sqlite3 *db = connection();
    // Prepared afresh each time: a pragma's answer may be fixed when it is prepared.
    const QByteArray text = sql.toUtf8();
    const StmtPtr owned = prepareAt(db, text, 0, nullptr, sql);
    sqlite3_stmt *stmt = owned.get();
    bindAll(db, stmt, params, 0, sql, true);
    QVector<QVector<QVariant>> rows;
    int rc = SQLITE_ROW;
    const int columnCount = sqlite3_column_count(stmt);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVector<QVariant> row(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            row[c] = storageValue(stmt, c);
        }
        rows.append(row);
    }
    if (rc != SQLITE_DONE) {
        fail(db, sql);
    }
    return rows;
}

QString SqliteDatabase::storedTableName(const QString &table)
{
    const auto rows = pragmaRows(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                                "AND name = ? COLLATE NOCASE"),
                                 {table});
    return rows.isEmpty() ? QString() : rows.first().first().toString();
}

QVector<TableInfo> SqliteDatabase::tables(const QString &owner, bool includeViews)
{
    Q_UNUSED(owner)
    const QString sql = includeViews ? QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table', "
                                                      "'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                                      "ORDER BY name COLLATE NOCASE")
                                     : QStringLiteral("SELECT name, type FROM sqlite_master WHERE type = 'table' "
                                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                                      "ORDER BY name COLLATE NOCASE");
    QVector<TableInfo> out;
    for (const auto &row : pragmaRows(sql)) {
        out.append({QString(), row.at(0).toString(), row.at(1).toString().toUpper()});
    }
    return out;
}

QVector<FieldInfo> SqliteDatabase::columns(const QString &owner, const QString &table)
{
    Q_UNUSED(owner)
    const QString name = storedTableName(table);
    if (name.isEmpty()) {
        return {};
    }
    QVector<FieldInfo> out;
    // cid, name, type, notnull, dflt_value, pk
    for (const auto &row : pragmaRows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(name)))) {
        FieldInfo f;
        f.name = row.at(1).toString();
        describeDeclaredType(f, row.at(2).toString());
        f.nullable = row.at(3).toLongLong() == 0;
        f.defaultValue = row.at(4).isNull() ? QString() : row.at(4).toString();
        f.position = int(row.at(0).toLongLong()) + 1;
        out.append(f);
    }
    return out;
}

QStringList SqliteDatabase::primaryKey(const QString &owner, const QString &table)
{
    Q_UNUSED(owner)
    const QString name = storedTableName(table);
    if (name.isEmpty()) {
        return {};
    }
    std::map<qlonglong, QString> ordered;
    for (const auto &row : pragmaRows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(name)))) {
        if (row.at(5).toLongLong() > 0) {
            ordered[row.at(5).toLongLong()] = row.at(1).toString();
        }
    }
    QStringList out;
    for (const auto &entry : ordered) {
        out << entry.second;
    }
    return out;
}

QVector<IndexInfo> SqliteDatabase::indexes(const QString &owner, const QString &table)
{
    const QString name = storedTableName(table);
    if (name.isEmpty()) {
        return {};
    }
    QVector<IndexInfo> out;
    bool primaryFound = false;
    // seq, name, unique, origin, partial
    for (const auto &row : pragmaRows(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(name)))) {
        IndexInfo index;
        index.name = row.at(1).toString();
        index.unique = row.at(2).toLongLong() != 0;
        index.primary = row.value(3).toString() == QLatin1String("pk");
        std::map<qlonglong, QString> ordered;
        // seqno, cid, name
        for (const auto &col : pragmaRows(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index.name)))) {
            if (!col.at(2).isNull()) {
                ordered[col.at(0).toLongLong()] = col.at(2).toString();
            }
        }
        for (const auto &entry : ordered) {
            index.columns << entry.second;
        }
        primaryFound = primaryFound || index.primary;
        out.append(index);
    }
    if (!primaryFound) {
        // An INTEGER PRIMARY KEY is the row id itself and has no index of its own.
        const QStringList key = primaryKey(owner, name);
        if (!key.isEmpty()) {
            out.prepend({QStringLiteral("PrimaryKey"), true, true, key});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const IndexInfo &a, const IndexInfo &b) { return a.primary && !b.primary; });
    return out;
}

QVector<ForeignKeyInfo> SqliteDatabase::foreignKeys(const QString &owner, const QString &table)
{
    const QString name = storedTableName(table);
    if (name.isEmpty()) {
        return {};
    }
    // id, seq, table, from, to, on_update, on_delete, match
    std::map<qlonglong, std::map<qlonglong, QVector<QVariant>>> byId;
    for (const auto &row : pragmaRows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(name)))) {
        byId[row.at(0).toLongLong()][row.at(1).toLongLong()] = row;
    }
    QVector<ForeignKeyInfo> out;
    QHash<QString, int> names;
    for (const auto &[id, parts] : byId) {
        Q_UNUSED(id)
        ForeignKeyInfo fk;
        fk.table = name;
        fk.refTable = parts.begin()->second.at(2).toString();
        QStringList parentKey;
        for (const auto &[seq, row] : parts) {
            fk.columns << row.at(3).toString();
            if (row.at(4).isNull()) {
                // "REFERENCES parent" without columns means the parent's primary key.
                if (parentKey.isEmpty()) {
                    parentKey = primaryKey(owner, fk.refTable);
                }
                fk.refColumns << parentKey.value(int(seq));
            } else {
                fk.refColumns << row.at(4).toString();
            }
        }
        // SQLite keeps no name for a foreign key; name it as Jet named relations.
        const QString base = fk.refTable + fk.table;
        const int seen = names.value(base.toLower(), 0);
        names.insert(base.toLower(), seen + 1);
        fk.name = seen == 0 ? base : base + QString::number(seen);
        out.append(fk);
    }
    return out;
}

// ---- writing rows back ----

QVector<QVariant> SqliteDatabase::readRowByKey(Recordset &rs, qint64 key)
{
    Recordset one;
    one.m_table = rs.m_table;
    one.m_fields = rs.m_fields; // keeps readInto from describing the fields again
    sqlite3_stmt *stmt = cached(rs.m_rowSql);
    bindAll(connection(), stmt, {QVariant(key)}, 0, rs.m_rowSql, true);
    try {
        readInto(one, stmt, true);
    } catch (...) {
        sqlite3_reset(stmt);
        throw;
    }
    sqlite3_reset(stmt);
    return one.m_rows.value(0);
}

qint64 SqliteDatabase::writeRow(Recordset &rs, bool insert)
{
    sqlite3 *db = connection();
    QStringList columnList;
    QVariantList values;
    for (int i = 0; i < rs.m_fields.size(); ++i) {
        if (rs.m_changed.value(i)) {
            columnList << rs.m_baseColumns.value(i);
            values << rs.m_buffer.at(i);
        }
    }
    const QString table = quoted(rs.m_table);
    if (insert) {
        QString sql;
        if (columnList.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            QStringList names;
            for (const QString &c : std::as_const(columnList)) {
                names << quoted(c);
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QStringLiteral(", ")),
                           QStringList(QVector<QString>(columnList.size(), QStringLiteral("?")))
                               .join(QStringLiteral(", ")));
        }
        execute(sql, values);
        const qint64 key = sqlite3_last_insert_rowid(db);
        QVector<QVariant> row = readRowByKey(rs, key);
        if (row.isEmpty()) {
            row = rs.m_buffer;
        }
        rs.m_rows.append(row);
        rs.m_keys.append(key);
        rs.m_pos = int(rs.m_rows.size()) - 1;
        rs.m_onRemoved = false;
        return key;
    }

    const int pos = rs.m_pos;
    qint64 key = rs.m_keys.at(pos);
    if (columnList.isEmpty()) {
        return key;
    }
    QStringList sets;
    qint64 newKey = key;
    for (int i = 0; i < columnList.size(); ++i) {
        sets << quoted(columnList.at(i)) + QStringLiteral(" = ?");
        // Changing an INTEGER PRIMARY KEY changes the row id itself.
        const char *type = nullptr;
        int isPk = 0;
        if (sqlite3_table_column_metadata(db, "main", rs.m_table.toUtf8().constData(),
                                          columnList.at(i).toUtf8().constData(), &type, nullptr, nullptr, &isPk,
                                          nullptr) == SQLITE_OK &&
            isPk != 0 && QString::fromUtf8(type).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 &&
            primaryKey({}, rs.m_table).size() == 1 && !values.at(i).isNull()) {
            newKey = values.at(i).toLongLong();
        }
    }
    values << QVariant(key);
    execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", "))), values);
    const QVector<QVariant> row = readRowByKey(rs, newKey);
    rs.m_rows[pos] = row.isEmpty() ? rs.m_buffer : row;
    rs.m_keys[pos] = newKey;
    return newKey;
}

void SqliteDatabase::deleteRow(Recordset &rs)
{
    const int pos = rs.m_pos;
    execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(rs.m_table)), {QVariant(rs.m_keys.at(pos))});
    rs.m_rows.removeAt(pos);
    rs.m_keys.removeAt(pos);
    rs.m_onRemoved = true;
}

// The embedded back end opens the database files.
std::unique_ptr<Database> Database::openFile(const QString &path, const QString &key, bool readOnly, ForeignKeys keys)
{
    return SqliteDatabase::open(path, key, readOnly, false, keys);
}

std::unique_ptr<Database> Database::createFile(const QString &path, const QString &key)
{
    return SqliteDatabase::open(path, key, false, true);
}

void Database::removeJournals(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

void Database::createWholeFile(const QString &path, const QString &key, const std::function<void(Database &)> &build)
{
    // createFile refuses a path where something is; what it leaves otherwise was made here, even
    // when it fails on the way (the engine's first page on a full disk).
    const bool there = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    std::unique_ptr<Database> database;
    try {
        database = createFile(path, key);
        if (build) {
            build(*database);
        }
        database->close();
    } catch (...) {
        database.reset();
        if (!there) {
            removeJournals(path);
            QFile::remove(path);
        }
        throw;
    }
}

} // namespace kestrova::db
