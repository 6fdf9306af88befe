/*
 * Opens, saves, loads and deletes the database connections of a definition. readDetails takes the
 * caller word in gConnectCaller and reads the connection details either from the repository's
 * [Database Connection] row or from the open Database Connection dialog. fOpenDatabaseConnection
 * then opens an ADO or DAO connection into the shared globals and, unless the run is a Get_Value
 * run, sets gTargetState to "C" or "D" and records the caller in s_holder. Every message of the
 * connect routine goes through report, which shows it or collects it in the innermost live
 * ConnectFailureNote. fSaveConnectionFromForm and LoadConnection move the dialog's fields to and
 * from a connection row, and fConnectionInUse guards DeleteConnection.
 */
#include "definitions/DatabaseConnections.h"

#include "definitions/ConnectionStrings.h"
#include "platform/DatabaseSupport.h"
#include "platform/Errors.h"
#include "platform/OdbcDatabase.h"
#include "platform/UiService.h"
#include "shell/WindowEvents.h"
#include "shell/modCommonHelpers.h"

#include <QRegularExpression>

#include <optional>

namespace kestrova::modDatabaseMaintenance
{

using namespace modKestrova;
using namespace Qt::StringLiterals;

namespace
{

// Caller words compared with gConnectCaller: Target and New read the definition's target or source
// connection, Value and Get_Value read gValueCONId's row, and DialogCaller reads the open dialog.
const QString Target = u"Target"_s;
const QString New = u"New"_s;
const QString Value = u"Value"_s;
const QString GetValue = u"Get_Value"_s;
const QString DialogCaller = u"frmDatabaseConnection"_s;

//! The details a connection is opened with.
struct Details {
    QString connectString;
    QString protocol;
    // Set from the row's Access Method whatever the protocol, but it only counts on the DAO path;
    // fOpenOwnConnection also ignores it when the protocol is "A".
    bool odbc = false;
    QString dsn;
};

//! The caller word of the connection in the shared variables while the state is "C".
QString s_holder;
//! Where the connect routine's messages go while a ConnectFailureNote lives.
QStringList *s_note = nullptr;

// All message boxes of this file carry the caption "Kestrova" and an exclamation icon.
void exclaim(const QString &text)
{
    ui().msgBox(text, MsgButtons::OK, MsgIcon::Exclamation, u"Kestrova"_s);
}

//! A message of the connect routine: shown, or kept for the caller's own message.
void report(const QString &text)
{
    // Notes nest, so only the innermost live note collects the text; with none alive, the text is
    // shown at once.
    if (s_note != nullptr) {
        s_note->append(text);
    } else {
        exclaim(text);
    }
}

void reportUnexpected(const QString &firstLine, const std::exception &e)
{
    report(UnexpectedErrorText(firstLine, e));
}

// The field order follows Details; an Access Method of "O" means ODBC.
Details detailsFromRow(const db::Recordset &row)
{
    return {row.text(u"Connection String"_s), row.text(u"VB Data Access Objects"_s),
            row.text(u"Access Method"_s) == u"O"_s, row.text(u"DSN"_s)};
}

Details detailsFromDialog()
{
    const std::optional<ConnectionFields> fields = windows().connectionDialog();
    if (!fields) {
        // A dialog caller whose dialog is closed throws, and fOpenDatabaseConnection reports this
        // as an unexpected error.
        throw Error(ErrorNumber::ObjectNotSet, u"The Database Connection dialog is not open."_s);
    }
    Details d;
    d.connectString = fields->connectString;
    // odbc and dsn are copied only for DAO, so ADO details from the dialog always have odbc false
    // and an empty dsn.
    d.protocol = fields->ado ? u"A"_s : u"D"_s;
    if (d.protocol == u"D"_s) {
        d.odbc = fields->odbc;
        d.dsn = fields->dsn;
    }
    return d;
}

db::Recordset definitionRow(db::Database &repository)
{
    // The query text is also left in the shared gSQL; the id goes in as a bound parameter.
    gSQL = u"SELECT * FROM [Database] WHERE [Id] = ?"_s;
    return repository.openRecordset(gSQL, {qlonglong(gDBSId)});
}

db::Recordset connectionRow(db::Database &repository, const QVariant &id)
{
    gSQL = u"SELECT * FROM [Database Connection] WHERE [Id] = ?"_s;
    return repository.openRecordset(gSQL, {id});
}

//! The details of the caller's connection, or nothing after a refusal that has been reported.
std::optional<Details> readDetails(const QString &caller)
{
    // The dialog caller needs no repository, so no RepositoryScope is opened for it.
    if (caller == DialogCaller) {
        return detailsFromDialog();
    }
    RepositoryScope repository;
    const db::Recordset definition = definitionRow(repository.db());
    if (definition.isEmpty()) {
        // For example, with gDBSId 7 the message reads "Cannot open the Database identifier 7".
        report(u"Cannot open the Database identifier "_s + QString::number(gDBSId));
        return std::nullopt;
    }
    // New reads the source connection through FK CON Id Source; both callers leave the row in the
    // shared gCONRecordset.
    if (caller == New || caller == Target) {
        const bool target = caller == Target;
        gCONRecordset =
            connectionRow(repository.db(), definition.value(target ? u"FK CON Id Target"_s : u"FK CON Id Source"_s));
        if (gCONRecordset.isEmpty()) {
            report(target ? u"Cannot open the Database Connnection Target"_s
                          : u"Cannot open the Database Connnection Source"_s);
            return std::nullopt;
        }
        // A target row whose description still ends in "To Be Configured" is refused before any
        // connection is tried.
        if (target && gCONRecordset.text(u"Description"_s).endsWith(u"To Be Configured"_s)) {
            report(u"Please configure your Target Database Connnection details"_s);
            return std::nullopt;
        }
        return detailsFromRow(gCONRecordset);
    }
    if (caller == Value || caller == GetValue) {
        // gCONRecordset is left holding this row even when it is empty.
        gCONRecordset = connectionRow(repository.db(), qlonglong(gValueCONId));
        if (!gCONRecordset.isEmpty()) {
            return detailsFromRow(gCONRecordset);
        }
        // A run never borrows the fields of whatever dialog happens to be open.
        if (caller == Value && windows().connectionDialog()) {
            return detailsFromDialog();
        }
        report(u"Cannot open the Database Connection "_s + QString::number(gValueCONId) + u" of the value source"_s);
        return std::nullopt;
    }
    // Any other caller word is a programming error, thrown rather than reported.
    throw Error(ErrorNumber::Generic, u"Unknown connection caller: "_s + caller);
}

void setTargetState(const QString &state)
{
    gTargetState = state;
    ShowTargetConnectionState();
}

} // namespace

void closeConnection(DatabasePtr &connection)
{
    db::closeQuietly(connection);
}

bool fOpenDatabaseConnection(QString &protocol, bool recordOnly)
{
    const QString caller = gConnectCaller;
    // A Get_Value run fills the separate value connections and leaves the target state and the
    // holder unchanged.
    const bool valueRun = caller == GetValue;
    try {
        const std::optional<Details> details = readDetails(caller);
        if (!details) {
            return false;
        }
        protocol = details->protocol;
        // recordOnly gives back the protocol read without opening anything.
        if (recordOnly) {
            return true;
        }
        const bool ado = protocol == u"A"_s;
        const bool opened = ado ? fOpenADOConnection(details->connectString)
                                : fOpenDAOConnection(details->connectString, details->odbc, details->dsn);
        // The ADO path closes its slot before it opens, so a failed ADO open leaves no ADO
        // connection. The DAO path keeps the old one on failure, yet the state still becomes "D".
        if (!valueRun) {
            if (opened) {
                // The new connection takes the place of what was open, whatever its protocol.
                closeConnection(ado ? gDAODatabase : gADOConnection);
                // connectionHolder reads this while the state is "C".
                s_holder = caller;
            }
            setTargetState(opened ? u"C"_s : u"D"_s);
        }
        return opened;
    } catch (const std::exception &e) {
        // Any exception, including a refusal inside readDetails, ends as a report and, outside a
        // value run, as state "D".
        reportUnexpected(u"Unexpected error occurred in function fDatabase_Connect_Main."_s, e);
        if (!valueRun) {
            setTargetState(u"D"_s);
        }
        return false;
    }
}

// The returned connection is the caller's own: no global slot, state or holder changes. Only a
// DbError from the open is caught.
DatabasePtr fOpenOwnConnection(QString &protocol)
{
    // Only the database's refusal is a failure to connect: an error in reading the details is the
    // caller's to show as what it is.
    const std::optional<Details> details = readDetails(gConnectCaller);
    if (!details) {
        return nullptr;
    }
    protocol = details->protocol;
    // ODBC applies only to the DAO protocol; an ADO string always goes through
    // openConnectionString.
    const bool odbc = protocol != u"A"_s && details->odbc;
    try {
        return odbc ? openOdbcDataSource(details->dsn, details->connectString)
                    : openConnectionString(details->connectString);
    } catch (const DbError &e) {
        // The string may hold a password: the message names the database by nothing but its failure.
        reportUnexpected(u"Unexpected error occurred connecting to database."_s, e);
        return nullptr;
    }
}

bool fOpenADOConnection(const QString &connectString)
{
    // Get_Value fills the value slot, so a value run never disturbs the target connection.
    DatabasePtr &connection = gConnectCaller == GetValue ? gValueADOConnection : gADOConnection;
    closeConnection(connection);
    try {
        connection = openConnectionString(connectString);
        return true;
    } catch (const std::exception &e) {
        // Secrets are redacted before the string is shown.
        reportUnexpected(u"Unexpected error occurred connecting to database: "_s + redactSecrets(connectString), e);
        return false;
    }
}

bool fOpenDAOConnection(const QString &connectString, bool odbc, const QString &dsn)
{
    DatabasePtr &connection = gConnectCaller == GetValue ? gValueDAODatabase : gDAODatabase;
    try {
        // The old connection is replaced only after the new one opens, so a failed DAO open keeps
        // it.
        DatabasePtr opened = odbc ? openOdbcDataSource(dsn, connectString) : openConnectionString(connectString);
        closeConnection(connection);
        connection = std::move(opened);
        return true;
    } catch (const std::exception &e) {
        reportUnexpected(u"Unexpected error occurred opening database: "_s + redactSecrets(connectString), e);
        return false;
    }
}

void closeSharedConnection()
{
    // Both protocol slots are closed; the value connections stay untouched.
    closeConnection(gADOConnection);
    closeConnection(gDAODatabase);
    s_holder.clear();
    // Only a change from "C" refreshes the window.
    if (gTargetState == u"C"_s) {
        setTargetState(u"D"_s);
    }
}

bool fTargetConnectionLost(const std::exception &e)
{
    // The ODBC layer ends each diagnostic record of its error with the record's SQLSTATE in
    // parentheses, one record a line.
    static const QRegularExpression lostState(u"\\(08[0-9A-Z]{3}\\)$"_s, QRegularExpression::MultilineOption);
    const auto *error = dynamic_cast<const DbError *>(&e);
    // An exception that is not a DbError never counts as a lost connection.
    if (error == nullptr) {
        return false;
    }
    if (lostState.match(error->description()).hasMatch()) {
        return true;
    }
    // A server that ended the session is first reported with its own state (an administrator's
    // command, a shutdown); the driver knows by then that the connection is gone.
    for (const DatabasePtr *connection : {&gADOConnection, &gDAODatabase}) {
        // Only ODBC-backed connections can be asked whether the driver knows the link is dead.
        const auto *odbc = dynamic_cast<const db::OdbcDatabase *>(connection->get());
        if (odbc != nullptr && odbc->connectionDead()) {
            return true;
        }
    }
    return false;
}

void TargetConnectionLost()
{
    closeSharedConnection();
    // The two lines are separated by a blank line of carriage returns, as in the other messages.
    exclaim(u"The connection to the target database was lost."_s + u"\r\r"_s +
            u"Please connect to the target database again."_s);
}

QString connectionHolder()
{
    // After closeSharedConnection or a failed open, this is empty even though s_holder may still
    // hold a word.
    return gTargetState == u"C"_s ? s_holder : QString();
}

// The outer note is saved and restored, so notes must end in the reverse of their creation order,
// as scoped objects do.
ConnectFailureNote::ConnectFailureNote() : m_outer(s_note)
{
    s_note = &m_messages;
}

ConnectFailureNote::~ConnectFailureNote()
{
    s_note = m_outer;
}

QString ConnectFailureNote::text() const
{
    // The collected messages are separated by blank lines.
    return m_messages.join(u"\r\r"_s);
}

void ShowTargetConnectionState()
{
    windows().targetStateChanged(gTargetState == u"C"_s);
}

void ConnectTargetDatabase()
{
    // The caller word must be set first, since readDetails and the open functions read it.
    gConnectCaller = Target;
    RepositoryScope repository;
    QString protocol = gDataAccess;
    // When the details cannot be read, protocol stays at gDataAccess and the global is written
    // back unchanged.
    fOpenDatabaseConnection(protocol, false);
    gDataAccess = protocol;
}

bool fSaveConnectionFromForm(const QString &mode, const ConnectionFields &dialog)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    const db::Recordset definition = definitionRow(db);
    if (definition.isEmpty()) {
        exclaim(u"Database not found in Kestrova."_s);
        return false;
    }
    // Any mode other than Target saves the value source connection.
    const bool target = mode == Target;

    // A target row made here must be linked to its definition in the same step, or the
    // definition would keep pointing at nothing.
    db::Transaction transaction(db);
    // With gValueCONId below 1 the key is null, no row matches, and a new row is made.
    db::Recordset row = connectionRow(db, target ? definition.value(u"FK CON Id Target"_s)
                                                 : (gValueCONId >= 1 ? QVariant(qlonglong(gValueCONId)) : QVariant()));
    // The stored Type is kept so that the description can use it when the dialog names no DBMS.
    const QString storedType = row.isEmpty() ? QString() : row.text(u"Type"_s);
    qlonglong newId = 0;
    if (row.isEmpty()) {
        // With ids 1 to 4 the new id is 5. On an empty table MAX is null and toLongLong gives 0,
        // so the new id is 1.
        newId = db.scalar(u"SELECT MAX([Id]) FROM [Database Connection]"_s).toLongLong() + 1;
        if (!target) {
            // The value source points at its new row at once, before the commit.
            gValueCONId = long(newId);
        }
        row.addNew();
        row.setValue(u"Id"_s, newId);
    } else {
        row.edit();
    }

    const QString database = dialog.database;
    const QString dsn = dialog.dsn;
    const QString mdb = dialog.mdb;
    row.setValue(u"Database"_s, database);
    row.setValue(u"DSN"_s, dsn);
    row.setValue(u"MDB File"_s, mdb);
    row.setValue(u"Password"_s, dialog.password);
    row.setValue(u"UserId"_s, dialog.userId);
    row.setValue(u"Server"_s, dialog.server);
    row.setValue(u"Owner"_s, dialog.owner);
    row.setValue(u"Access Method"_s, dialog.odbc ? u"O"_s : u"D"_s);
    QString type = dialog.dbms;
    // An empty DBMS leaves the stored Type column as it is.
    if (type.isEmpty()) {
        type = storedType;
    } else {
        row.setValue(u"Type"_s, type);
    }
    QString table;
    QString column;
    // Only a value source stores a table and a column; a target's description is built without
    // them.
    if (!target) {
        // The owner stays with the name in both protocols: two owners may hold a table of that name.
        table = dialog.chosenTable;
        column = dialog.chosenColumn;
        row.setValue(u"Table"_s, table);
        row.setValue(u"Column"_s, column);
    }
    const QString text = modCommonHelpers::fDatabaseSourceDescription(dsn, database, mdb, table, column, type);
    // A target's description is prefixed with the definition name, for example "Sales (Target) -"
    // and the text. gValueSourceDescription is set in both modes.
    row.setValue(u"Description"_s, target ? gDBSName + u" (Target) -"_s + text : text);
    gValueSourceDescription = text;
    row.setValue(u"Connection String"_s, dialog.connectString);
    row.setValue(u"Flag KV Connection String"_s, dialog.kvConnect);
    row.setValue(u"VB Data Access Objects"_s, dialog.ado ? u"A"_s : u"D"_s);
    row.setValue(u"Ignore Table Prefix"_s, dialog.ignoreTablePrefix);
    row.setValue(u"Ignore Owner Prefix"_s, dialog.ignoreOwnerPrefix);
    row.update();

    // Only a newly made target row is linked to the definition; an existing one is already linked.
    if (target && newId != 0) {
        db.execute(u"UPDATE [Database] SET [FK CON Id Target] = ? WHERE [Id] = ?"_s, {newId, qlonglong(gDBSId)});
    }
    transaction.commit();
    return true;
}

std::optional<SavedConnection> LoadConnection(const QString &mode)
{
    RepositoryScope repository;
    const db::Recordset definition = definitionRow(repository.db());
    if (definition.isEmpty()) {
        exclaim(u"Cannot open the Database identifier "_s + QString::number(gDBSId));
        return std::nullopt;
    }
    SavedConnection stored;
    // The dialog shows the description of the definition, not of the connection.
    stored.description = definition.text(u"Description"_s);

    const bool target = mode == Target;
    gCONRecordset = connectionRow(repository.db(),
                                  target ? definition.value(u"FK CON Id Target"_s) : QVariant(qlonglong(gValueCONId)));
    // With no row, only the definition's description is returned and the connection stays unset.
    if (gCONRecordset.isEmpty()) {
        return stored;
    }
    // This refers to the global gCONRecordset, which stays holding the loaded row afterwards.
    const db::Recordset &row = gCONRecordset;
    ConnectionFields fields;
    fields.dbms = row.text(u"Type"_s);
    stored.accessMethod = row.text(u"Access Method"_s);
    fields.odbc = stored.accessMethod == u"O"_s;
    fields.database = row.text(u"Database"_s);
    fields.dsn = row.text(u"DSN"_s);
    fields.mdb = row.text(u"MDB File"_s);
    fields.password = row.text(u"Password"_s);
    fields.userId = row.text(u"UserId"_s);
    fields.server = row.text(u"Server"_s);
    fields.owner = row.text(u"Owner"_s);
    if (!target) {
        fields.table = row.text(u"Table"_s);
        fields.column = row.text(u"Column"_s);
    }
    fields.connectString = row.text(u"Connection String"_s);
    fields.kvConnect = row.flag(u"Flag KV Connection String"_s);
    fields.ado = row.text(u"VB Data Access Objects"_s) == u"A"_s;
    fields.ignoreTablePrefix = row.text(u"Ignore Table Prefix"_s);
    fields.ignoreOwnerPrefix = row.text(u"Ignore Owner Prefix"_s);
    stored.connection = fields;
    return stored;
}

db::Recordset ConnectionRows(db::Database &db)
{
    return db.openRecordset(u"SELECT * FROM [Database Connection] ORDER BY [Id]"_s);
}

QString fConnectionInUse(db::Database &db, long id)
{
    const QVariant key = db::idValue(id);
    const db::Recordset users = db.openRecordset(
        u"SELECT [Name] FROM [Database] WHERE [FK CON Id Source] = ? OR [FK CON Id Target] = ? ORDER BY [Id]"_s,
        {key, key});
    // The message names only the first such definition in Id order.
    if (!users.eof()) {
        return u"Unable to delete this connection"_s + u"\r\r"_s + u"It is being used by database "_s +
               users.text(u"Name"_s);
    }
    // This counts the value sources of this connection whose insert-column rule, matched on all
    // six keys, still generates values of type 'V'.
    const QString valueSources =
        u"SELECT COUNT(*) FROM [Value Source] AS vs JOIN [TSO Insert Column Rule] AS r "
        "ON r.[FK DBS Id] = vs.[FK DBS Id] AND r.[FK TSO Id] = vs.[FK TSO Id] AND r.[FK TAB Id] = vs.[FK TAB Id] "
        "AND r.[FK COL Id] = vs.[FK COL Id] AND r.[FK TTR Id] = vs.[FK TTR Id] AND r.[Id] = vs.[FK TCR Id] "
        "WHERE vs.[FK CON Id] = ? AND r.[Code Generate Data Type] = 'V'"_s;
    if (db.scalar(valueSources, {key}).toLongLong() > 0) {
        return u"Unable to delete this connection"_s + u"\r\r"_s +
               u"It has been selected for use in data generation."_s;
    }
    return {};
}

void DeleteConnection(db::Database &db, long id)
{
    // A value source whose rule no longer reads values may still name the connection: it names
    // none afterwards, since a copy of the scenario or a return to its values would look for it.
    db::Transaction transaction(db);
    // The value sources are cleared in the same transaction as the delete, so neither change is
    // kept without the other.
    db.execute(u"UPDATE [Value Source] SET [FK CON Id] = 0 WHERE [FK CON Id] = ?"_s, {db::idValue(id)});
    db.execute(u"DELETE FROM [Database Connection] WHERE [Id] = ?"_s, {db::idValue(id)});
    transaction.commit();
}

} // namespace kestrova::modDatabaseMaintenance
