#pragma once

#include <QString>

namespace kestrova::modDatabaseMaintenance
{

//! The DBMS names of the connection dialog's options.
namespace dbms
{
inline const QString Jet = QStringLiteral("Jet");
inline const QString MSSQL = QStringLiteral("MS/SQL Server");
inline const QString Oracle = QStringLiteral("Oracle");
inline const QString DB2 = QStringLiteral("DB2 Universal Database");
inline const QString Other = QStringLiteral("Other");
} // namespace dbms

//! What the connection dialog holds, as values: the work behind the dialog (default strings, the
//! connect routine, the creation driver, the readers) takes these, never the dialog.
struct ConnectionFields {
    QString dbms; //!< one of the dbms names; "" when none is chosen
    bool odbc = false;
    bool ado = true;
    QString database; //!< B
    QString dsn;      //!< N
    QString mdb;      //!< M
    QString password; //!< P
    QString userId;   //!< U
    QString server;   //!< S
    QString name;
    QString description;
    QString owner;
    QString connectString;
    bool kvConnect = true; //!< the string is the default one built from the fields
    QString ignoreTablePrefix;
    QString ignoreOwnerPrefix;
    QString table;        //!< the stored table of a value source (txtTable)
    QString column;       //!< the stored column (txtColumn)
    QString chosenTable;  //!< the table chosen in the list (cboTable)
    QString chosenColumn; //!< the column chosen in the list (cboColumn)
};

} // namespace kestrova::modDatabaseMaintenance
