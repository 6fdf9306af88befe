#pragma once

#include "definitions/ConnectionFields.h"
#include "shell/modKestrova.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

//! The connect routine and the [Database Connection] rows behind the connection dialog.
namespace kestrova::modDatabaseMaintenance
{

//! Opens the connection named by gConnectCaller ("Target", "New", "Value", "Get_Value" or
//! "frmDatabaseConnection"); protocol comes back as the connection's "A" or "D". With recordOnly
//! it only reads the details (into gCONRecordset for a stored row). Every word but
//! "frmDatabaseConnection" needs the repository open. False after a refusal or failure, which
//! has been reported. Every word but "Get_Value" opens into the shared variables, in place of
//! what was open there (which is closed), and leaves the state "C"; a failure leaves "D".
bool fOpenDatabaseConnection(QString &protocol, bool recordOnly);
//! Opens the connection that gConnectCaller names ("Target", "Value" or "frmDatabaseConnection")
//! into a connection of the caller's own, for a tool that works beside the target: the shared
//! variables and gTargetState stay as they are. Null after a refusal of the details or of the
//! database, which has been reported; any other error in reading the details is thrown. protocol
//! is set once the details are read.
modKestrova::DatabasePtr fOpenOwnConnection(QString &protocol);
//! Opens the connection string into gADOConnection (gValueADOConnection for "Get_Value"),
//! releasing what it held; reports its own failure.
bool fOpenADOConnection(const QString &connectString);
//! Opens into gDAODatabase (gValueDAODatabase for "Get_Value"): the string itself, or through the
//! data source with the string as connect text when odbc is set. A failure keeps what the
//! variable held and is reported.
bool fOpenDAOConnection(const QString &connectString, bool odbc, const QString &dsn);
//! Shows gTargetState in the main window's status panel and connect tools.
void ShowTargetConnectionState();
//! Connects the target of the open definition and keeps its protocol in gDataAccess.
void ConnectTargetDatabase();
//! Writes the connection dialog's fields into a [Database Connection] row for mode "Target" or
//! "Value". False (with a message) when the definition row is missing. Engine errors are thrown.
bool fSaveConnectionFromForm(const QString &mode, const ConnectionFields &dialog);

//! What the connection dialog shows of a stored connection.
struct SavedConnection {
    QString description;                        //!< of the definition, not of the connection
    std::optional<ConnectionFields> connection; //!< none when the definition has no such row
    QString accessMethod;                       //!< "O" through ODBC, "D" direct; any other chooses neither
};
//! The row of mode "Target" or "Value" (also left in gCONRecordset) for the connection dialog;
//! nothing (with a message) when the definition row is missing. Works on the caller's open
//! repository. Engine errors are thrown.
std::optional<SavedConnection> LoadConnection(const QString &mode);

//! Every stored connection, in Id order, for the connection list.
db::Recordset ConnectionRows(db::Database &db);
//! Why the connection may not be deleted: the refusal's text, or "" when nothing uses it. A
//! definition that reads from it or writes to it counts, and so does a value source whose rule
//! reads values from it (every one, not only the first one found).
QString fConnectionInUse(db::Database &db, long id);
//! Deletes the stored connection; a value source that named it names none afterwards.
void DeleteConnection(db::Database &db, long id);

//! Closes and releases a connection; harmless when it is empty or already closed.
void closeConnection(modKestrova::DatabasePtr &connection);
//! Closes whatever the shared variables gADOConnection and gDAODatabase hold; a connected state
//! becomes "D" and is shown.
void closeSharedConnection();
//! The error came with the loss of the shared connection to the server: one of its driver's
//! diagnostic records has a SQLSTATE of class 08, or the driver now reports the connection dead.
bool fTargetConnectionLost(const std::exception &e);
//! The driver of the shared connection reported it lost: it is closed and shown disconnected,
//! and the user is told to connect again.
void TargetConnectionLost();
//! The caller word that opened the connection in the shared variables; "" when none is open.
QString connectionHolder();

//! While one lives, the connect routine's messages are kept for the caller, who shows them
//! within its own message, instead of being shown one box each.
class ConnectFailureNote
{
public:
    ConnectFailureNote();
    ~ConnectFailureNote();
    ConnectFailureNote(const ConnectFailureNote &) = delete;
    ConnectFailureNote &operator=(const ConnectFailureNote &) = delete;
    //! The messages kept, separated by an empty line.
    QString text() const;

private:
    QStringList *m_outer;
    QStringList m_messages;
};

} // namespace kestrova::modDatabaseMaintenance
