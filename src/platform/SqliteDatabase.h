#pragma once

#include "platform/Database.h"
#include "platform/RowSink.h"

#include <QHash>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrova::db
{

//! An embedded database file (SQLCipher; encrypted when opened with a key). Columns keep their
//! DAO types in their declared types, and values are read back by those types.
class SqliteDatabase final : public Database
{
public:
    //! Opens (or, with create, creates) a file; see Database::openFile and Database::createFile.
    static std::unique_ptr<Database> open(const QString &path, const QString &key, bool readOnly, bool create,
                                          ForeignKeys keys = ForeignKeys::Ignored);
    ~SqliteDatabase() override;

    Backend backend() const override { return Backend::EmbeddedFile; }
    bool isOpen() const override;
    void close() override;

    qint64 execute(const QString &sql, const QVariantList &params = {}) override;
    Recordset openRecordset(const QString &sql, const QVariantList &params = {}) override;
    Recordset openStoredRecordset(const QString &sql) override;
    std::unique_ptr<Statement> prepare(const QString &sql) override;
    //! See db::forEachRow.
    void forEachRow(const QString &sql, const RowSink &sink);

    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    QVector<TableInfo> tables(const QString &owner = {}, bool includeViews = false) override;
    QVector<FieldInfo> columns(const QString &owner, const QString &table) override;
    QStringList primaryKey(const QString &owner, const QString &table) override;
    QVector<IndexInfo> indexes(const QString &owner, const QString &table) override;
    QVector<ForeignKeyInfo> foreignKeys(const QString &owner, const QString &table) override;

    QString identifierQuote() const override { return QStringLiteral("\""); }
    QString dbmsName() const override { return QStringLiteral("SQLite"); }
    QString filePath() const override { return m_path; }

    //! The connection, shared with prepared statements so that they notice when it is closed.
    struct Handle {
        sqlite3 *db = nullptr;
    };

protected:
    qint64 writeRow(Recordset &rs, bool insert) override;
    void deleteRow(Recordset &rs) override;

private:
    //! The opening itself; the key is given to the engine as rawKey when there is one.
    static std::unique_ptr<Database> open(const QString &path, const QString &key, bool readOnly, bool create,
                                          ForeignKeys keys, const QByteArray &rawKey);
    //! Gives a file left in write-ahead mode its rollback journal back.
    void restoreRollbackJournal();
    SqliteDatabase(std::shared_ptr<Handle> handle, const QString &path);

    sqlite3 *connection() const;
    //! A statement of the cache (prepared once per text), reset and ready to bind.
    sqlite3_stmt *cached(const QString &sql);
    //! Puts a prepared statement into the cache under its text.
    sqlite3_stmt *adopt(const QString &sql, std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt *)> stmt);
    void clearCache();
    //! Rows of a catalog query or pragma, each value as stored.
    QVector<QVector<QVariant>> pragmaRows(const QString &sql, const QVariantList &params = {});
    //! The table's name as stored ("" when there is none), found without regard to case.
    QString storedTableName(const QString &table);
    //! Reads the statement's rows, by their declared types or, when stored, as the file holds them.
    void readInto(Recordset &rs, sqlite3_stmt *stmt, bool keyed, bool stored = false);
    QVector<QVariant> readRowByKey(Recordset &rs, qint64 key);

    std::shared_ptr<Handle> m_handle;
    QString m_path;
    QHash<QString, sqlite3_stmt *> m_cache;
};

} // namespace kestrova::db
