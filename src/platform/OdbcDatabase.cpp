/*
 * Implements the Database interface over ODBC. connect allocates the environment and connection
 * handles into a Handles block, reads what the driver reports (wide entry points, quote character,
 * DBMS name, pattern escape, whether catalogs act as owners) and then reads the naming rules.
 * Every statement, recordset and catalog call goes through handles(), which throws once the
 * connection is closed. Prepared statements share the Handles block, so they see a close made
 * beneath them. For PostgreSQL, stored recordsets take extra steps to keep the server's own text
 * of dates, times, uuids and bools. Catalog calls map an owner to a catalog or a schema through
 * scopeOf, then keep the rows of the table asked for through rowsOfTable.
 */
#include "platform/OdbcDatabase.h"

#include "platform/OdbcSupport.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace kestrova::db
{

// Held through a shared_ptr by the database and by each OdbcStatement it prepares, so the
// connected flag and handles stay readable by a statement that outlives close().
struct OdbcDatabase::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    //! The driver has the wide (UTF-16) entry points. An ANSI-only driver gets statement texts in
    //! UTF-8 through the narrow ones, since the driver manager would squeeze wide texts to Latin-1.
    bool wide = true;
};

using namespace odbc;
using namespace Qt::StringLiterals;

namespace
{

constexpr SQLUINTEGER LoginTimeoutSeconds = 15;

//! An offset from UTC as the server writes it: "+00", "+05:30", "-03:30".
QString offsetText(int seconds)
{
    // -12600 gives "-", then 3 hours as "-03", then a remainder of 1800 seconds as ":30", making
    // "-03:30". 0 gives "+00". Seconds are appended only when they are not whole minutes.
    const QChar sign = seconds < 0 ? u'-' : u'+';
    seconds = std::abs(seconds);
    QString text = sign + QStringLiteral("%1").arg(seconds / 3600, 2, 10, QChar(u'0'));
    if (seconds % 3600 != 0) {
        text += QStringLiteral(":%1").arg(seconds % 3600 / 60, 2, 10, QChar(u'0'));
    }
    if (seconds % 60 != 0) {
        text += QStringLiteral(":%1").arg(seconds % 60, 2, 10, QChar(u'0'));
    }
    return text;
}

} // namespace

// ---- OdbcDatabase ----

OdbcDatabase::OdbcDatabase(std::shared_ptr<Handles> handles) : m_handles(std::move(handles)) {}

OdbcDatabase::~OdbcDatabase()
{
    // close() rolls back a transaction still open before it disconnects, so destroying the
    // database never commits pending work.
    close();
}

std::unique_ptr<Database> OdbcDatabase::connect(const QString &connectionString)
{
    // Error texts carry this redacted form, never the raw string with its secrets.
    const QString shown = redactSecrets(connectionString);
    auto handles = std::make_shared<Handles>();
    // No handle exists yet to read diagnostics from, so this failure is reported with a fixed
    // text.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles->env))) {
        throw DbError(ErrorNumber::OdbcCallFailed, QStringLiteral("ODBC--call failed."),
                      QStringLiteral("the ODBC driver manager could not be started"));
    }
    // The database owns the handles from here on: if any later step throws, its destructor runs
    // close(), which frees whatever was allocated.
    std::unique_ptr<OdbcDatabase> db(new OdbcDatabase(handles));
    // ODBC requires the version attribute on the environment before a connection handle is
    // allocated from it.
    check(SQLSetEnvAttr(handles->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, handles->env, false, shown);
    check(SQLAllocHandle(SQL_HANDLE_DBC, handles->env, &handles->dbc), SQL_HANDLE_ENV, handles->env, false, shown);
    // The login timeout must be set before SQLDriverConnect to govern it, and its result is not
    // checked.
    SQLSetConnectAttr(handles->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(LoginTimeoutSeconds)),
                      0);
    // The narrow call with UTF-8 reaches every driver unchanged; a Unicode driver reads plain
    // ASCII the same way, and the words of a connection string are ASCII.
    TextArg text(connectionString);
    const SQLRETURN rc =
        SQLDriverConnect(handles->dbc, nullptr, text.narrow(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // connected is still false here, so the destructor's close() only frees the handles
        // without disconnecting.
        throw diagnostics(SQL_HANDLE_DBC, handles->dbc, false, shown);
    }
    handles->connected = true;

    // A string answer goes into a 512-byte buffer. A truncated answer reports its full length, so
    // the length is capped at 511, leaving the terminator out.
    const auto info = [&](SQLUSMALLINT what) {
        SQLCHAR buffer[512] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(handles->dbc, what, buffer, sizeof buffer, &length))) {
            return QString();
        }
        return QString::fromUtf8(reinterpret_cast<const char *>(buffer), std::min<SQLSMALLINT>(length, 511));
    };
    // Bitmask answers; a failed call reads as 0, meaning no usage.
    const auto usage = [&](SQLUSMALLINT what) {
        SQLUINTEGER bits = 0;
        return SQL_SUCCEEDED(SQLGetInfo(handles->dbc, what, &bits, sizeof bits, nullptr)) ? bits : SQLUINTEGER(0);
    };
    // Decided before any statement runs, since every later call picks the wide or the narrow entry
    // point by this flag.
    handles->wide = driverIsWide(info(SQL_DRIVER_NAME));
    db->m_quote = info(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    db->m_dbms = info(SQL_DBMS_NAME);
    db->m_escape = info(SQL_SEARCH_PATTERN_ESCAPE);
    // A server whose driver names the database in the catalog column and has no schemas lists every
    // database's tables when no catalog is given: there the catalog is what a schema is elsewhere.
    db->m_catalogOwners = usage(SQL_SCHEMA_USAGE) == 0 && (usage(SQL_CATALOG_USAGE) & SQL_CU_DML_STATEMENTS) != 0 &&
                          info(SQL_CATALOG_NAME) == QLatin1String("Y");
    // Must come last: it reads m_quote and m_dbms, and it runs statements on the now connected
    // handle.
    db->m_nameRules = db->readNameRules();
    return db;
}

NameRules OdbcDatabase::readNameRules()
{
    Handles &h = handles();
    SQLUSMALLINT identifierCase = 0;
    // A failed call leaves the case as 0, which matches none of the cases below and stays Unknown.
    if (!SQL_SUCCEEDED(SQLGetInfo(h.dbc, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr))) {
        identifierCase = 0;
    }
    NameCase folding = NameCase::Unknown;
    if (identifierCase == SQL_IC_UPPER) {
        folding = NameCase::Upper;
    } else if (identifierCase == SQL_IC_LOWER) {
        folding = NameCase::Lower;
    } else if (identifierCase == SQL_IC_SENSITIVE || identifierCase == SQL_IC_MIXED) {
        // Both sensitive and mixed case keep names as written, so both map to Kept.
        folding = NameCase::Kept;
    }
    QSet<QString> reserved = NameRules::odbcReservedWords();
    // The driver's own words, beyond ODBC's, run longer than other answers.
    std::vector<SQLCHAR> keywords(32000);
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(h.dbc, SQL_KEYWORDS, keywords.data(), SQLSMALLINT(keywords.size()), &length))) {
        reserved.unite(
            NameRules::wordsOf(QString::fromUtf8(reinterpret_cast<const char *>(keywords.data()),
                                                 std::min<qsizetype>(length, qsizetype(keywords.size()) - 1))));
    }
    // A driver's list lags its server (a new release reserves more words); a server that lists its
    // own words is asked too: PostgreSQL those it takes as no column name, MariaDB and MySQL all.
    QString ownWords;
    // Matched as a substring without case, so any DBMS name that contains the word counts.
    if (m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        ownWords = QStringLiteral("select word from pg_catalog.pg_get_keywords() where catcode in ('R', 'T')");
    } else if (m_dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ||
               m_dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)) {
        ownWords = QStringLiteral("select word from information_schema.keywords");
    }
    if (!ownWords.isEmpty()) {
        try {
            for (Recordset rs = readStatement(ownWords, {}, false); !rs.eof(); rs.moveNext()) {
                // Words are uppercased to match the form of the ODBC list they join.
                reserved.insert(rs.value(0).toString().toUpper());
            }
        } catch (const Error &) {
            // An older server without the list: the driver's words stand alone.
        }
    }
    // The set holds each word once, so a word in both lists counts only once.
    return {m_quote, folding, std::move(reserved)};
}

OdbcDatabase::Handles &OdbcDatabase::handles() const
{
    // A database that never connected or was closed throws here, so callers need no check of their
    // own.
    if (!m_handles || !m_handles->connected) {
        throwClosed();
    }
    return *m_handles;
}

bool OdbcDatabase::isOpen() const
{
    return m_handles && m_handles->connected;
}

bool OdbcDatabase::connectionDead() const
{
    if (!isOpen()) {
        // A closed database counts as dead; if the attribute cannot be read, the connection counts
        // as alive.
        return true;
    }
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(m_handles->dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void OdbcDatabase::close()
{
    if (!m_handles) {
        return;
    }
    if (m_handles->connected) {
        // Rollback must precede the disconnect, which would otherwise meet a connection with
        // pending work.
        if (m_inTransaction) {
            SQLEndTran(SQL_HANDLE_DBC, m_handles->dbc, SQL_ROLLBACK);
            m_inTransaction = false;
        }
        // Disconnecting in ODBC also frees the connection's statement handles, which is why an
        // OdbcStatement gives its handle up unfreed afterwards.
        SQLDisconnect(m_handles->dbc);
        m_handles->connected = false;
    }
    // The connection handle is freed before the environment it was allocated from. Each handle is
    // nulled after freeing, so a second close(), such as the destructor's, does nothing.
    if (m_handles->dbc != SQL_NULL_HDBC) {
        SQLFreeHandle(SQL_HANDLE_DBC, m_handles->dbc);
        m_handles->dbc = SQL_NULL_HDBC;
    }
    if (m_handles->env != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_handles->env);
        m_handles->env = SQL_NULL_HENV;
    }
}

qint64 OdbcDatabase::execute(const QString &sql, const QVariantList &params)
{
    Handles &h = handles();
    countStatement();
    StmtHandle stmt(h.dbc, h.wide, sql);
    ParamBuffers buffers;
    // When run returns false there is no row count to read, and 0 is returned.
    if (!run(stmt.get(), sql, params, buffers, h.wide)) {
        return 0;
    }
    return rowCount(stmt.get());
}

Recordset OdbcDatabase::openRecordset(const QString &sql, const QVariantList &params)
{
    return readStatement(sql, params, false);
}

Recordset OdbcDatabase::openStoredRecordset(const QString &sql)
{
    // Compared exactly here, unlike the substring test in readNameRules.
    if (m_dbms == QLatin1String("PostgreSQL")) {
        if (std::optional<Recordset> rs = readServerText(sql)) {
            return std::move(*rs);
        }
    }
    // Fallback: read as text, then patch uuid, bool and timestamptz columns in place.
    Recordset rs = readStatement(sql, {}, true);
    if (m_dbms == QLatin1String("PostgreSQL")) {
        restoreServerText(rs);
    }
    return rs;
}

std::optional<Recordset> OdbcDatabase::readServerText(const QString &sql)
{
    // psqlODBC takes a date or a time apart and writes it again in its own way: infinity becomes
    // the year 9999, a year past 9999 becomes zeros and a date before Christ loses its era. The
    // server's own text of such a value comes from a cast that the server makes itself, so a
    // statement whose result holds one is read through a query around it, each column under its
    // own name. Preparing describes a result without running the statement.
    const auto rewritten = [](const QString &typeName) {
        const QString type = typeName.toLower();
        return type.startsWith(u"date"_s) || type.startsWith(u"time"_s) || type == u"uuid"_s || type == u"bool"_s;
    };
    Handles &h = handles();
    QVector<FieldInfo> fields;
    {
        StmtHandle described(h.dbc, h.wide, sql);
        if (!SQL_SUCCEEDED(prepareText(described.get(), sql, h.wide))) {
            return std::nullopt;
        }
        try {
            fields = describeResult(described.get(), h.wide);
        } catch (const DbError &) {
            return std::nullopt;
        }
    }
    QStringList columns;
    QStringList aliases;
    bool any = false;
    for (int i = 0; i < fields.size(); ++i) {
        // Columns get positional aliases c1, c2, … because result names may repeat or be empty.
        // For a result (id int, "day" date) the query becomes WITH typed(c1, c2) AS (…) SELECT c1
        // AS "id", CAST(c2 AS text) AS "day" FROM typed.
        const QString alias = u"c"_s + QString::number(i + 1);
        aliases << alias;
        const bool cast = rewritten(fields.at(i).typeName);
        any = any || cast;
        // Double quotes inside a name are doubled, so the name stays one quoted identifier.
        columns << (cast ? u"CAST("_s + alias + u" AS text)"_s : alias) + u" AS \""_s +
                       QString(fields.at(i).name).replace(u'"', u"\"\""_s) + u'"';
    }
    if (!any) {
        return std::nullopt;
    }
    QString inner = sql.trimmed();
    // Trailing semicolons are stripped, since one inside the WITH parentheses would end the
    // statement early.
    while (inner.endsWith(u';')) {
        inner.chop(1);
        inner = inner.trimmed();
    }
    // A statement that changes rows and returns them stands in a WITH as well as a query does.
    // The statement keeps lines of its own, so that a comment at its end ends before the rest.
    const QString wrapped = u"WITH typed("_s + aliases.join(u", "_s) + u") AS (\n"_s + inner + u"\n) SELECT "_s +
                            columns.join(u", "_s) + u" FROM typed"_s;
    {
        // A statement that cannot stand inside another is read as typed.
        StmtHandle probe(h.dbc, h.wide, wrapped);
        try {
            // Preparing the wrapped text confirms that it parses and yields as many columns as the
            // plain statement. If not, nullopt sends the caller to the plain read.
            if (!SQL_SUCCEEDED(prepareText(probe.get(), wrapped, h.wide)) ||
                describeResult(probe.get(), h.wide).size() != fields.size()) {
                return std::nullopt;
            }
        } catch (const DbError &) {
            return std::nullopt;
        }
    }
    Recordset rs = readStatement(wrapped, {}, true);
    for (int i = 0; i < fields.size(); ++i) {
        // The described fields replace those of the wrapped read, so the columns show their
        // original names and types rather than text.
        rs.m_fields[i] = fields.at(i);
    }
    return rs;
}

void OdbcDatabase::restoreServerText(Recordset &rs)
{
    // psqlODBC hands a uuid over in upper case, a bool as 1 or 0 and a timestamptz without its
    // offset, which the server writes in the session's time zone.
    std::optional<QTimeZone> zone;
    for (int c = 0; c < rs.m_fields.size(); ++c) {
        const QString type = rs.m_fields.at(c).typeName.toLower();
        if (type != QLatin1String("uuid") && type != QLatin1String("timestamptz") && type != QLatin1String("bool")) {
            continue;
        }
        if (type == QLatin1String("timestamptz") && !zone) {
            // Looked up once, on the first timestamptz column, and reused for every later one.
            zone = QTimeZone(scalar(QStringLiteral("SELECT current_setting('TimeZone')")).toString().toUtf8());
        }
        for (QVector<QVariant> &row : rs.m_rows) {
            if (row.at(c).isNull()) {
                continue;
            }
            const QString text = row.at(c).toString();
            if (type == QLatin1String("uuid")) {
                row[c] = text.toLower();
                continue;
            }
            if (type == QLatin1String("bool")) {
                // Only exactly "1" and "0" are mapped; any other text is left as it came.
                if (text == QLatin1String("1") || text == QLatin1String("0")) {
                    row[c] = text == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
                }
                continue;
            }
            // Only the first 19 characters are parsed as the local date-time; the stored text
            // keeps its fractions. The offset that the session zone has at that moment is
            // appended, so 19800 seconds gives "+05:30".
            QDateTime local = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // With an unknown zone or text that does not parse, the value stays unchanged.
            if (zone->isValid() && local.isValid()) {
                local.setTimeZone(*zone);
                row[c] = QString(text + offsetText(local.offsetFromUtc()));
            }
        }
    }
}

Recordset OdbcDatabase::readStatement(const QString &sql, const QVariantList &params, bool asText)
{
    Handles &h = handles();
    countStatement();
    StmtHandle stmt(h.dbc, h.wide, sql);
    ParamBuffers buffers;
    Recordset rs;
    rs.m_db = this;
    if (run(stmt.get(), sql, params, buffers, h.wide)) {
        try {
            readRows(stmt.get(), h.wide, rs.m_fields, rs.m_rows, asText);
        } catch (const DbError &e) {
            // The error is rethrown with the statement text in place of whatever context readRows
            // gave it.
            throw DbError(e.number(), e.description(), sql);
        }
    }
    for (int i = 0; i < rs.m_fields.size(); ++i) {
        // One empty base column per field.
        rs.m_baseColumns << QString();
    }
    return rs;
}

void OdbcDatabase::forEachRow(const QString &sql, const RowSink &sink)
{
    Handles &h = handles();
    StmtHandle stmt(h.dbc, h.wide, sql);
    ParamBuffers buffers;
    if (!run(stmt.get(), sql, {}, buffers, h.wide)) {
        return;
    }
    QVector<FieldInfo> fields;
    try {
        // Rows go to the sink as they are read instead of being kept in a Recordset.
        readRows(stmt.get(), h.wide, fields, sink);
    } catch (const DbError &e) {
        throw DbError(e.number(), e.description(), sql);
    }
}

namespace
{

// Prepared once in the constructor and executed many times. Each execute rebinds its parameters
// into m_buffers, which live as long as the statement so that the bound memory stays valid through
// SQLExecute.
class OdbcStatement final : public Statement
{
public:
    OdbcStatement(std::shared_ptr<OdbcDatabase::Handles> handles, const QString &sql)
        : m_handles(std::move(handles)), m_stmt(m_handles->dbc, m_handles->wide, sql), m_sql(sql)
    {
        check(prepareText(m_stmt.get(), sql, m_handles->wide), SQL_HANDLE_STMT, m_stmt.get(), m_handles->wide, sql);
    }
    ~OdbcStatement() override
    {
        if (!m_handles->connected) {
            // After close() the disconnect has already freed this handle, so it is given up rather
            // than freed a second time.
            m_stmt.forget();
        }
    }
    OdbcStatement(const OdbcStatement &) = delete;
    OdbcStatement &operator=(const OdbcStatement &) = delete;

    qint64 execute(const QVariantList &params) override
    {
        if (!m_handles->connected) {
            throwClosed();
        }
        SQLHSTMT stmt = m_stmt.get();
        // The cursor and the parameter bindings of the last run are dropped first, so nothing from
        // it carries over.
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        bindParams(stmt, params, m_buffers, m_handles->wide, m_sql);
        const SQLRETURN rc = SQLExecute(stmt);
        check(rc, SQL_HANDLE_STMT, stmt, m_handles->wide, m_sql);
        // MariaDB's driver reports a row its server refused in strict mode as stored with a note.
        const std::optional<DbError> note =
            rc == SQL_SUCCESS_WITH_INFO ? std::optional(diagnostics(SQL_HANDLE_STMT, stmt, m_handles->wide, m_sql))
                                        : std::nullopt;
        // SQL_NO_DATA, such as an update that matched no rows, counts as 0 rows without asking the
        // driver.
        const qint64 count = rc == SQL_NO_DATA ? 0 : rowCount(stmt);
        // A warning with no rows changed is taken as the server's refusal and thrown. A warning
        // with rows changed is dropped.
        if (note && count == 0) {
            throw *note;
        }
        SQLFreeStmt(stmt, SQL_CLOSE);
        return count;
    }

private:
    std::shared_ptr<OdbcDatabase::Handles> m_handles;
    StmtHandle m_stmt;
    QString m_sql;
    ParamBuffers m_buffers;
};

} // namespace

std::unique_ptr<Statement> OdbcDatabase::prepare(const QString &sql)
{
    // Called only so that a closed database throws before a statement is built.
    handles();
    return std::make_unique<OdbcStatement>(m_handles, sql);
}

void OdbcDatabase::setAutoCommit(bool on)
{
    Handles &h = handles();
    check(SQLSetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0),
          SQL_HANDLE_DBC, h.dbc, h.wide, QStringLiteral("SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)"));
}

void OdbcDatabase::beginTransaction()
{
    if (m_inTransaction) {
        // Transactions do not nest.
        throw DbError(ErrorNumber::NoTransaction,
                      QStringLiteral("You tried to start a transaction while one is already running."));
    }
    // setAutoCommit throws on a closed database before the flag is set, so a failed start leaves
    // m_inTransaction false.
    setAutoCommit(false);
    m_inTransaction = true;
}

void OdbcDatabase::endTransaction(bool commitIt)
{
    Handles &h = handles();
    if (!m_inTransaction) {
        throw DbError(ErrorNumber::NoTransaction,
                      QStringLiteral("You tried to commit or rollback a transaction without first beginning "
                                     "a transaction."));
    }
    // The flag is cleared only after the commit or rollback succeeds, so after a failure the
    // transaction still counts as open and can be rolled back.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, h.dbc, commitIt ? SQL_COMMIT : SQL_ROLLBACK);
    check(rc, SQL_HANDLE_DBC, h.dbc, h.wide, commitIt ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    // Autocommit is turned back on only after the transaction has ended.
    setAutoCommit(true);
}

void OdbcDatabase::commit()
{
    endTransaction(true);
}

void OdbcDatabase::rollback()
{
    endTransaction(false);
}

// ---- catalog ----

template <typename Call> Recordset OdbcDatabase::catalog(Call call, const QString &what)
{
    Handles &h = handles();
    StmtHandle stmt(h.dbc, h.wide, what);
    // The call gets the statement handle and the wide flag and picks the wide or narrow catalog
    // function.
    check(call(stmt.get(), h.wide), SQL_HANDLE_STMT, stmt.get(), h.wide, what);
    Recordset rs;
    // Unlike readStatement, the recordset gets no database and no base columns, since it only
    // carries catalog rows.
    readRows(stmt.get(), h.wide, rs.m_fields, rs.m_rows);
    return rs;
}

QString OdbcDatabase::escapePattern(const QString &text) const
{
    // With no escape reported, pattern characters cannot be escaped and the text is passed as is.
    if (m_escape.isEmpty()) {
        return text;
    }
    QString out;
    for (const QChar c : text) {
        // Catalog arguments are patterns, so _, % and the escape itself are each prefixed with the
        // escape. With "\" as the escape, "my_tab" becomes "my\_tab".
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || QString(c) == m_escape) {
            out += m_escape;
        }
        out += c;
    }
    return out;
}

struct OdbcDatabase::Scope {
    TextArg catalog;
    TextArg schema;
    // 1 is TABLE_SCHEM; scopeOf sets 0, TABLE_CAT, when catalogs act as owners.
    int ownerColumn = 1; //!< the column of a catalog result that names a table's owner
};

QString OdbcDatabase::currentCatalog() const
{
    Handles &h = handles();
    if (h.wide) {
        SQLWCHAR buffer[256] = {};
        SQLINTEGER bytes = 0;
        if (SQL_SUCCEEDED(SQLGetConnectAttrW(h.dbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &bytes))) {
            // The 256-character wide buffer is 512 bytes. The reported byte count is capped so the
            // terminator is left out, then halved into characters.
            return fromWide(buffer, std::clamp<SQLINTEGER>(bytes, 0, sizeof buffer - sizeof(SQLWCHAR)) /
                                        SQLINTEGER(sizeof(SQLWCHAR)));
        }
    } else {
        SQLCHAR buffer[512] = {};
        SQLINTEGER bytes = 0;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(h.dbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &bytes))) {
            return QString::fromUtf8(reinterpret_cast<const char *>(buffer), std::clamp<SQLINTEGER>(bytes, 0, 511));
        }
    }
    // When the attribute is unavailable, the database name the driver reports stands in; an empty
    // string comes back if that fails too.
    SQLCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(h.dbc, SQL_DATABASE_NAME, buffer, sizeof buffer, &length))) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(buffer), std::clamp<SQLSMALLINT>(length, 0, 511));
}

OdbcDatabase::Scope OdbcDatabase::scopeOf(const QString &owner, ScopeFor call)
{
    Scope scope;
    if (m_catalogOwners) {
        // Never every database of the server: "" is the connection's own (and, with none chosen,
        // no database at all). Only the table list takes the catalog as a pattern.
        const QString catalog = owner.isEmpty() ? currentCatalog() : owner;
        // Only SQLTables takes the catalog as a pattern; the other catalog calls take it as a
        // plain name.
        scope.catalog = TextArg(call == ScopeFor::Tables ? escapePattern(catalog) : catalog);
        scope.ownerColumn = 0;
    } else if (!owner.isEmpty()) {
        // The key and statistics calls take the schema as a plain name, so it is escaped only for
        // tables and columns.
        scope.schema = TextArg(call == ScopeFor::Keys ? owner : escapePattern(owner));
    }
    return scope;
}

namespace
{

//! The rows of a catalog result that name the table asked for: a driver may match names without
//! regard to case, and two tables can differ only in case. Where none has the exact name, the
//! rows stand when they are of one table (a driver that folds names); rows of several never do.
QVector<QVector<QVariant>> rowsOfTable(const QVector<QVector<QVariant>> &rows, int nameColumn, int ownerColumn,
                                       const QString &table)
{
    QVector<QVector<QVariant>> exact;
    for (const auto &row : rows) {
        if (row.value(nameColumn).toString() == table) {
            exact.append(row);
        }
    }
    // An exact match wins, even if other rows differ from it only in case.
    if (!exact.isEmpty() || rows.isEmpty()) {
        return exact;
    }
    const QString name = rows.first().value(nameColumn).toString();
    const QString owner = rows.first().value(ownerColumn).toString();
    // Rows of "ORDERS" alone, asked for as "orders", all stand. Rows of "ORDERS" together with
    // "Orders", asked for as "orders", give nothing.
    const bool oneTable = std::all_of(rows.cbegin(), rows.cend(), [&](const auto &row) {
        return row.value(nameColumn).toString() == name && row.value(ownerColumn).toString() == owner &&
               name.compare(table, Qt::CaseInsensitive) == 0;
    });
    return oneTable ? rows : QVector<QVector<QVariant>>();
}

} // namespace

QVector<TableInfo> OdbcDatabase::tables(const QString &owner, bool includeViews)
{
    // TABLE_TYPE accepts a list of quoted, comma-separated values.
    const QString types = includeViews ? QStringLiteral("'TABLE','VIEW'") : QStringLiteral("'TABLE'");
    Scope scope = scopeOf(owner, ScopeFor::Tables);
    const Recordset rs = catalog(
        [&](SQLHSTMT stmt, bool wide) {
            TextArg kinds(types);
            return wide ? SQLTablesW(stmt, scope.catalog.wide(), scope.catalog.length(), scope.schema.wide(),
                                     scope.schema.length(), nullptr, 0, kinds.wide(), SQL_NTS)
                        : SQLTables(stmt, scope.catalog.narrow(), scope.catalog.length(), scope.schema.narrow(),
                                    scope.schema.length(), nullptr, 0, kinds.narrow(), SQL_NTS);
        },
        QStringLiteral("SQLTables"));
    QVector<TableInfo> out;
    // SQLite's driver lists the engine's own tables (sqlite_sequence) as tables; they are no
    // user's, and the embedded engine leaves them out too.
    const bool sqlite = m_dbms == QLatin1String("SQLite");
    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE, REMARKS
    for (const auto &row : rs.m_rows) {
        const QString name = row.value(2).toString();
        if (sqlite && name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
            continue;
        }
        // Each row gives the owner column chosen by scope, then TABLE_NAME, then TABLE_TYPE.
        out.append({row.value(scope.ownerColumn).toString(), name, row.value(3).toString()});
    }
    return out;
}

QVector<FieldInfo> OdbcDatabase::columns(const QString &owner, const QString &table)
{
    Scope scope = scopeOf(owner, ScopeFor::Columns);
    const Recordset rs = catalog(
        [&](SQLHSTMT stmt, bool wide) {
            // SQLColumns takes the table name as a pattern, so an underscore in it must not match
            // any character.
            TextArg name(escapePattern(table));
            return wide ? SQLColumnsW(stmt, scope.catalog.wide(), scope.catalog.length(), scope.schema.wide(),
                                      scope.schema.length(), name.wide(), SQL_NTS, nullptr, 0)
                        : SQLColumns(stmt, scope.catalog.narrow(), scope.catalog.length(), scope.schema.narrow(),
                                     scope.schema.length(), name.narrow(), SQL_NTS, nullptr, 0);
        },
        QStringLiteral("SQLColumns"));
    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, BUFFER_LENGTH,
    // DECIMAL_DIGITS, NUM_PREC_RADIX, NULLABLE, REMARKS, COLUMN_DEF, SQL_DATA_TYPE, SQL_DATETIME_SUB,
    // CHAR_OCTET_LENGTH, ORDINAL_POSITION, IS_NULLABLE
    QVector<FieldInfo> out;
    QString firstOwner;
    bool first = true;
    for (const auto &row : rowsOfTable(rs.m_rows, 2, scope.ownerColumn, table)) {
        // Without an owner, the first owner that has the table is the one meant.
        const QString rowOwner = row.value(scope.ownerColumn).toString();
        if (first) {
            firstOwner = rowOwner;
            first = false;
        } else if (rowOwner != firstOwner) {
            continue;
        }
        FieldInfo f;
        f.name = row.value(3).toString();
        f.odbcType = row.value(4).toInt();
        f.typeName = row.value(5).toString();
        f.daoType = daoTypeFromOdbc(SQLSMALLINT(f.odbcType));
        f.size = row.value(6).toLongLong();
        // COLUMN_SIZE is a precision only for numeric types; for others it is a length and stays
        // only in size.
        f.precision = isNumericType(SQLSMALLINT(f.odbcType)) ? row.value(6).toInt() : 0;
        f.scale = row.value(8).toInt();
        // A missing NULLABLE value counts as nullable.
        f.nullable = row.value(10).isNull() || row.value(10).toInt() != SQL_NO_NULLS;
        f.defaultValue = row.value(12).toString();
        // Without ORDINAL_POSITION, the order of the rows stands in as the position.
        f.position = row.size() > 16 && !row.value(16).isNull() ? row.value(16).toInt() : int(out.size()) + 1;
        out.append(f);
    }
    // Stable, so columns with equal positions keep the driver's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const FieldInfo &a, const FieldInfo &b) { return a.position < b.position; });
    return out;
}

QStringList OdbcDatabase::primaryKey(const QString &owner, const QString &table)
{
    Scope scope = scopeOf(owner, ScopeFor::Keys);
    const Recordset rs = catalog(
        [&](SQLHSTMT stmt, bool wide) {
            TextArg name(table);
            return wide ? SQLPrimaryKeysW(stmt, scope.catalog.wide(), scope.catalog.length(), scope.schema.wide(),
                                          scope.schema.length(), name.wide(), SQL_NTS)
                        : SQLPrimaryKeys(stmt, scope.catalog.narrow(), scope.catalog.length(), scope.schema.narrow(),
                                         scope.schema.length(), name.narrow(), SQL_NTS);
        },
        QStringLiteral("SQLPrimaryKeys"));
    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, KEY_SEQ, PK_NAME
    std::map<int, QString> ordered;
    for (const auto &row : rowsOfTable(rs.m_rows, 2, scope.ownerColumn, table)) {
        // The map orders columns by KEY_SEQ; if a sequence number repeats, the later row wins.
        ordered[row.value(4).toInt()] = row.value(3).toString();
    }
    QStringList out;
    for (const auto &entry : ordered) {
        out << entry.second;
    }
    return out;
}

QVector<IndexInfo> OdbcDatabase::indexes(const QString &owner, const QString &table)
{
    Scope scope = scopeOf(owner, ScopeFor::Keys);
    const Recordset rs = catalog(
        [&](SQLHSTMT stmt, bool wide) {
            TextArg name(table);
            return wide ? SQLStatisticsW(stmt, scope.catalog.wide(), scope.catalog.length(), scope.schema.wide(),
                                         scope.schema.length(), name.wide(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK)
                        : SQLStatistics(stmt, scope.catalog.narrow(), scope.catalog.length(), scope.schema.narrow(),
                                        scope.schema.length(), name.narrow(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK);
        },
        QStringLiteral("SQLStatistics"));
    // The primary key is read through a separate catalog call so that the index matching it can be
    // marked.
    const QStringList key = primaryKey(owner, table);
    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, NON_UNIQUE, INDEX_QUALIFIER, INDEX_NAME, TYPE, ORDINAL_POSITION,
    // COLUMN_NAME, ASC_OR_DESC, CARDINALITY, PAGES, FILTER_CONDITION
    QVector<IndexInfo> out;
    QVector<std::map<int, QString>> columnsByIndex;
    for (const auto &row : rowsOfTable(rs.m_rows, 2, scope.ownerColumn, table)) {
        // SQL_TABLE_STAT rows describe the table itself, not an index, and rows without an index
        // name have no index to attach to.
        if (row.value(6).toInt() == SQL_TABLE_STAT || row.value(5).isNull()) {
            continue;
        }
        const QString name = row.value(5).toString();
        auto it = std::find_if(out.begin(), out.end(), [&](const IndexInfo &i) { return i.name == name; });
        qsizetype index = it - out.begin();
        if (it == out.end()) {
            IndexInfo info;
            info.name = name;
            // NON_UNIQUE is SQL_FALSE for a unique index.
            info.unique = row.value(3).toInt() == SQL_FALSE;
            out.append(info);
            columnsByIndex.append(std::map<int, QString>());
            index = out.size() - 1;
        }
        columnsByIndex[index][row.value(7).toInt()] = row.value(8).toString();
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        for (const auto &entry : columnsByIndex.at(i)) {
            out[i].columns << entry.second;
        }
        // An index is primary only if it is unique and has exactly the key's columns in the key's
        // order.
        out[i].primary = out.at(i).unique && !key.isEmpty() && out.at(i).columns == key;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const IndexInfo &a, const IndexInfo &b) { return a.primary && !b.primary; });
    return out;
}

QVector<ForeignKeyInfo> OdbcDatabase::foreignKeys(const QString &owner, const QString &table)
{
    Scope scope = scopeOf(owner, ScopeFor::Keys);
    const Recordset rs = catalog(
        [&](SQLHSTMT stmt, bool wide) {
            TextArg name(table);
            // Only the foreign-key table triple is filled, so the result lists this table's keys
            // and the tables they refer to.
            return wide ? SQLForeignKeysW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, scope.catalog.wide(),
                                          scope.catalog.length(), scope.schema.wide(), scope.schema.length(),
                                          name.wide(), SQL_NTS)
                        : SQLForeignKeys(stmt, nullptr, 0, nullptr, 0, nullptr, 0, scope.catalog.narrow(),
                                         scope.catalog.length(), scope.schema.narrow(), scope.schema.length(),
                                         name.narrow(), SQL_NTS);
        },
        QStringLiteral("SQLForeignKeys"));
    // PKTABLE_CAT, PKTABLE_SCHEM, PKTABLE_NAME, PKCOLUMN_NAME, FKTABLE_CAT, FKTABLE_SCHEM, FKTABLE_NAME,
    // FKCOLUMN_NAME, KEY_SEQ, UPDATE_RULE, DELETE_RULE, FK_NAME, PK_NAME, DEFERRABILITY
    struct Part {
        int seq;
        QString column;
        QString refColumn;
    };
    QVector<ForeignKeyInfo> out;
    QVector<QVector<Part>> parts;
    const int ownerColumn = scope.ownerColumn;
    // The foreign side names the table: FKTABLE_NAME is column 6, and its owner is FKTABLE_CAT or
    // FKTABLE_SCHEM, four columns after the referenced side.
    for (const auto &row : rowsOfTable(rs.m_rows, 6, ownerColumn + 4, table)) {
        const QString name = row.value(11).toString();
        const int seq = row.value(8).toInt();
        // Keys are told apart by name; a driver that names none starts each key at KEY_SEQ 1.
        const bool startsNew = out.isEmpty() || (name.isEmpty() ? seq <= 1 : out.last().name != name) ||
                               out.last().refTable != row.value(2).toString();
        if (startsNew) {
            ForeignKeyInfo fk;
            fk.name = name;
            fk.owner = row.value(ownerColumn + 4).toString();
            fk.table = row.value(6).toString();
            fk.refOwner = row.value(ownerColumn).toString();
            fk.refTable = row.value(2).toString();
            out.append(fk);
            parts.append(QVector<Part>());
        }
        parts.last().append({seq, row.value(7).toString(), row.value(3).toString()});
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        auto &list = parts[i];
        // Stable sorting by KEY_SEQ pairs each column with its referenced column in key order.
        std::stable_sort(list.begin(), list.end(), [](const Part &a, const Part &b) { return a.seq < b.seq; });
        for (const Part &p : std::as_const(list)) {
            out[i].columns << p.column;
            out[i].refColumns << p.refColumn;
        }
    }
    return out;
}

qint64 OdbcDatabase::writeRow(Recordset &rs, bool insert)
{
    // Rows are never written through this back end; both writeRow and deleteRow always throw the
    // read-only error.
    Q_UNUSED(rs)
    Q_UNUSED(insert)
    throw DbError(ErrorNumber::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
}

void OdbcDatabase::deleteRow(Recordset &rs)
{
    Q_UNUSED(rs)
    throw DbError(ErrorNumber::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."));
}

// The ODBC back end opens connection strings.
std::unique_ptr<Database> Database::openOdbc(const QString &connectionString)
{
    return OdbcDatabase::connect(connectionString);
}

} // namespace kestrova::db
