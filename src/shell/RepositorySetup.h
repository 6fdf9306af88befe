#pragma once

#include <QString>

#include <functional>

//! Lays out a program folder that the program can start on: the program itself never creates
//! its repository or values database.
namespace kestrova::RepositorySetup
{

//! Creates an empty repository (every table, no rows) encrypted with the password.
void CreateRepositoryFile(const QString &path, const QString &password);
//! Creates an empty values database (no password).
void CreateValuesFile(const QString &path);
//! Creates in the folder: Kestrova.INI, Kestrova.mdb, "Kestrova Values.mdb", the definitions
//! folder "Databases" and the sample database "Test MDB Files/TestDataBase.mdb"; creates the folder
//! when it is missing. Each file is made whole beside its place and put there at the end, the INI
//! file last. Refuses (throws Error, or FileError with the system's reason) something at one of its
//! paths that is no file or no folder, and a repository already there unless a set-up stopped
//! before its INI file left it; keeps an INI file and a values database already there. reached is
//! told each step as it is done ("folders made", "repository made", "repository in place", ...).
void CreateProgramFolder(const QString &folder, const QString &password = QStringLiteral("plimsoval"),
                         const std::function<void(const QString &step)> &reached = {});

} // namespace kestrova::RepositorySetup
