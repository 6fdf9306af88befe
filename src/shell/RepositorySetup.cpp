#include "shell/RepositorySetup.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/TextLines.h"
#include "shell/modJetDatabaseServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrova::RepositorySetup
{

namespace
{

void runScript(db::Database &database, const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(ErrorNumber::FileNotFound, QStringLiteral("Schema resource missing: ") + resource);
    }
    QString script;
    for (const QString &line : splitTextLines(QString::fromUtf8(file.readAll()))) {
        if (!line.trimmed().startsWith(QStringLiteral("--"))) {
            script += line + QLatin1Char('\n');
        }
    }
    db::Transaction transaction(database);
    for (const QString &statement : script.split(QLatin1Char(';'))) {
        if (!statement.trimmed().isEmpty()) {
            database.execute(statement.trimmed());
        }
    }
    transaction.commit();
}

//! Makes a database file from its schema script. A file that cannot be made whole (a full disk)
//! goes again, its journal with it, so that a second try does not take it for a finished one.
void createDatabaseFile(const QString &path, const QString &key, const QString &resource)
{
    const bool existed = QFileInfo::exists(path);
    try {
        auto database = db::Database::createFile(path, key);
        runScript(*database, resource);
        database->close();
    } catch (...) {
        if (!existed) {
            QFile::remove(path + QStringLiteral("-journal"));
            QFile::remove(path);
        }
        throw;
    }
}

void ensureFolder(const QString &path)
{
    if (!QDir().mkpath(path)) {
        throw Error(ErrorNumber::PathNotFound, QStringLiteral("Cannot create the folder ") + path);
    }
}

//! Kestrova.INI of a new program folder, when it has none.
void writeIniFile(const QDir &dir, const QString &root)
{
    const QString ini = dir.filePath(QStringLiteral("Kestrova.INI"));
    if (QFileInfo::exists(ini)) {
        return;
    }
    // The file may hold the repository's password (REPOSITORY_PASSWORD): it is its owner's
    // alone from the first byte on, as the repository is.
    QFile out(ini);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + ini,
                        ini + QStringLiteral(": ") + out.errorString());
    }
    const QString text = QStringLiteral("REPOSITORY=") + root + QLatin1Char('\n') + QStringLiteral("KV_DATABASES=") +
                         dir.filePath(QStringLiteral("Databases")) + QLatin1Char('\n') + QStringLiteral("VALUES=") +
                         root + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    if (QString why; out.write(bytes) != bytes.size() || !finishWriting(out, &why)) {
        // Removed by its name: the file's own remove() keeps a file whose write failed.
        out.close();
        QFile::remove(ini);
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + ini,
                        why.isEmpty() ? out.errorString() : why);
    }
    out.close();
}

} // namespace

void CreateRepositoryFile(const QString &path, const QString &password)
{
    createDatabaseFile(path, password, QStringLiteral(":/kestrova/repository.sql"));
}

void CreateValuesFile(const QString &path)
{
    createDatabaseFile(path, {}, QStringLiteral(":/kestrova/values.sql"));
}

void CreateProgramFolder(const QString &folder, const QString &password)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QDir dir(root);
    const QString repository = dir.filePath(QStringLiteral("Kestrova.mdb"));
    if (QFileInfo::exists(repository)) {
        throw Error(ErrorNumber::FileAlreadyExists, QStringLiteral("A repository already exists: ") + repository);
    }
    ensureFolder(root);
    ensureFolder(dir.filePath(QStringLiteral("Databases")));
    ensureFolder(dir.filePath(QStringLiteral("Test MDB Files")));

    CreateRepositoryFile(repository, password);
    // A setup that stops on the way (a full disk) takes its repository back: a second try would
    // refuse to replace it.
    QStringList made{repository};
    try {
        const QString values = dir.filePath(QStringLiteral("Kestrova Values.mdb"));
        if (!QFileInfo::exists(values)) {
            CreateValuesFile(values);
            made << values;
        }
        if (!modJetDatabaseServices::CreateTestDatabaseAt(
                dir.filePath(QStringLiteral("Test MDB Files/TestDataBase.mdb")))) {
            throw Error(ErrorNumber::Generic, QStringLiteral("Cannot create the sample database"));
        }
        writeIniFile(dir, root);
    } catch (...) {
        for (const QString &file : std::as_const(made)) {
            QFile::remove(file);
        }
        throw;
    }
}

} // namespace kestrova::RepositorySetup
