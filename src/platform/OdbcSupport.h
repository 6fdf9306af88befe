#pragma once

#include "platform/Database.h"
#include "platform/RowSink.h"

#include <sql.h>
#include <sqlext.h>

#include <vector>

// Calls, values and diagnostics of the ODBC back end.
namespace kestrova::db::odbc
{

//! One text argument for an ODBC call, ready in either width; a null text stands for SQL NULL.
class TextArg
{
public:
    TextArg() = default;
    explicit TextArg(const QString &text) : m_null(false), m_wide(text), m_narrow(text.toUtf8()) {}

    SQLWCHAR *wide() { return m_null ? nullptr : reinterpret_cast<SQLWCHAR *>(m_wide.data()); }
    SQLCHAR *narrow() { return m_null ? nullptr : reinterpret_cast<SQLCHAR *>(m_narrow.data()); }
    SQLSMALLINT length() const { return m_null ? 0 : SQLSMALLINT(SQL_NTS); }

private:
    bool m_null = true;
    QString m_wide;
    QByteArray m_narrow;
};

inline TextArg optionalArg(const QString &text)
{
    return text.isEmpty() ? TextArg() : TextArg(text);
}

inline QString fromWide(const SQLWCHAR *text, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), chars);
}

//! The DbError of a failed call: the driver's first native error number (3146 when it gives
//! none) and every diagnostic record with its SQLSTATE, passwords masked.
DbError diagnostics(SQLSMALLINT type, SQLHANDLE handle, bool wide, const QString &detail);
//! Throws the call's diagnostics unless it succeeded (SQL_NO_DATA counts as success).
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, bool wide, const QString &detail);
[[noreturn]] void throwClosed();
//! Whether the loaded driver library of that file name has the wide entry points of its own.
bool driverIsWide(const QString &driverFile);

class StmtHandle
{
public:
    StmtHandle(SQLHDBC dbc, bool wide, const QString &detail)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt), SQL_HANDLE_DBC, dbc, wide, detail);
    }
    ~StmtHandle()
    {
        if (m_stmt != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        }
    }
    StmtHandle(const StmtHandle &) = delete;
    StmtHandle &operator=(const StmtHandle &) = delete;
    SQLHSTMT get() const { return m_stmt; }
    //! Gives the handle up without freeing it (the connection already did).
    void forget() { m_stmt = SQL_NULL_HSTMT; }

private:
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

//! Bound parameter values; they must stay where they are until the statement has run.
struct ParamBuffers {
    std::vector<QByteArray> data;
    std::vector<SQLLEN> indicators;
};

void bindParams(SQLHSTMT stmt, const QVariantList &params, ParamBuffers &buffers, bool wide, const QString &sql);
SQLRETURN execDirect(SQLHSTMT stmt, const QString &sql, bool wide);
SQLRETURN prepareText(SQLHSTMT stmt, const QString &sql, bool wide);
//! Runs sql on stmt with the values bound; false when the statement had nothing to do (SQL_NO_DATA).
bool run(SQLHSTMT stmt, const QString &sql, const QVariantList &params, ParamBuffers &buffers, bool wide);
qint64 rowCount(SQLHSTMT stmt);

bool isNumericType(SQLSMALLINT type);
DaoType daoTypeFromOdbc(SQLSMALLINT type);
//! The result columns of a statement that has been prepared or run.
QVector<FieldInfo> describeResult(SQLHSTMT stmt, bool wide);
//! Describes the result columns and reads every row, converting each value by its SQL type.
//! asText reads every value but bytes as the driver's text of it.
void readRows(SQLHSTMT stmt, bool wide, QVector<FieldInfo> &fields, QVector<QVector<QVariant>> &rows,
              bool asText = false);
//! The same, handing each row to sink as it is fetched instead of keeping it.
void readRows(SQLHSTMT stmt, bool wide, QVector<FieldInfo> &fields, const RowSink &sink, bool asText = false);

} // namespace kestrova::db::odbc
