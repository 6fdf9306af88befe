#pragma once

#include "platform/Database.h"
#include "platform/RowSink.h"

#include <memory>
#include <optional>

namespace kestrova::db
{

//! A connection through the unixODBC driver manager. Recordsets are read-only; values are bound
//! as their own ODBC types and text always travels as UTF-16, so any text round-trips.
class OdbcDatabase final : public Database
{
public:
    //! Connects without prompting; a failure is a DbError whose texts never show a password.
    static std::unique_ptr<Database> connect(const QString &connectionString);
    ~OdbcDatabase() override;

    Backend backend() const override { return Backend::Odbc; }
    bool isOpen() const override;
    void close() override;

    qint64 execute(const QString &sql, const QVariantList &params = {}) override;
    //! Reads every row. NUMERIC and DECIMAL values come as double up to 15 digits of precision and
    //! as text beyond, so that no digit is lost.
    Recordset openRecordset(const QString &sql, const QVariantList &params = {}) override;
    Recordset openStoredRecordset(const QString &sql) override;
    std::unique_ptr<Statement> prepare(const QString &sql) override;
    //! See db::forEachRow.
    void forEachRow(const QString &sql, const RowSink &sink);

    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }

    QVector<TableInfo> tables(const QString &owner = {}, bool includeViews = false) override;
    QVector<FieldInfo> columns(const QString &owner, const QString &table) override;
    QStringList primaryKey(const QString &owner, const QString &table) override;
    QVector<IndexInfo> indexes(const QString &owner, const QString &table) override;
    QVector<ForeignKeyInfo> foreignKeys(const QString &owner, const QString &table) override;

    //! The driver reports the connection to the server dead (or it is closed): every statement
    //! would fail until it is opened again.
    bool connectionDead() const;

    QString identifierQuote() const override { return m_quote; }
    QString dbmsName() const override { return m_dbms; }
    bool ownersAreCatalogs() const override { return m_catalogOwners; }

    //! Environment and connection, shared with prepared statements so that they notice a close.
    struct Handles;

protected:
    qint64 writeRow(Recordset &rs, bool insert) override;
    void deleteRow(Recordset &rs) override;

private:
    explicit OdbcDatabase(std::shared_ptr<Handles> handles);

    Handles &handles() const;
    //! The rules of names as the driver and the server give them.
    NameRules readNameRules();
    void setAutoCommit(bool on);
    void endTransaction(bool commitIt);
    //! Runs a catalog function on a new statement and reads its rows.
    template <typename Call> Recordset catalog(Call call, const QString &what);
    //! Gives values that the driver rewrote back the server's own text of them.
    void restoreServerText(Recordset &rs);
    Recordset readStatement(const QString &sql, const QVariantList &params, bool asText);
    //! The rows of a query of the server as its own text of each value; none when the statement
    //! is no query that can be read so.
    std::optional<Recordset> readServerText(const QString &sql);
    QString escapePattern(const QString &text) const;
    //! The catalog and schema that a catalog function is asked with for an owner's tables.
    struct Scope;
    //! The catalog functions differ in which arguments they take as search patterns.
    enum class ScopeFor { Tables, Columns, Keys };
    Scope scopeOf(const QString &owner, ScopeFor call);
    //! The database the connection is in: the catalog a driver without schemas lists.
    QString currentCatalog() const;

    std::shared_ptr<Handles> m_handles;
    bool m_inTransaction = false;
    QString m_quote;
    QString m_dbms;
    QString m_escape;
    bool m_catalogOwners = false; //!< the driver has catalogs and no schemas
};

} // namespace kestrova::db
