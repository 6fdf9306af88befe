#pragma once

#include <QString>

//! Lays out a program folder that the program can start on: the program itself never creates
//! its repository or values database.
namespace kestrova::RepositorySetup
{

//! Creates an empty repository (every table, no rows) encrypted with the password.
void CreateRepositoryFile(const QString &path, const QString &password);
//! Creates an empty values database (no password).
void CreateValuesFile(const QString &path);
//! Creates in the folder: Kestrova.INI, Kestrova.mdb, "Kestrova Values.mdb", the definitions
//! folder "Databases" and the sample database "Test MDB Files/TestDataBase.mdb". Refuses (throws
//! Error) when a repository is already there; creates the folder when it is missing.
void CreateProgramFolder(const QString &folder, const QString &password = QStringLiteral("plimsoval"));

} // namespace kestrova::RepositorySetup
