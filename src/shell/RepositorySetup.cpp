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

void ensureFolder(const QString &path)
{
    if (!QDir().mkpath(path)) {
        throw Error(ErrorNumber::PathNotFound, QStringLiteral("Cannot create the folder ") + path);
    }
}

} // namespace

void CreateRepositoryFile(const QString &path, const QString &password)
{
    auto database = db::Database::createFile(path, password);
    runScript(*database, QStringLiteral(":/kestrova/repository.sql"));
    database->close();
}

void CreateValuesFile(const QString &path)
{
    auto database = db::Database::createFile(path);
    runScript(*database, QStringLiteral(":/kestrova/values.sql"));
    database->close();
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
    const QString values = dir.filePath(QStringLiteral("Kestrova Values.mdb"));
    if (!QFileInfo::exists(values)) {
        CreateValuesFile(values);
    }
    if (!modJetDatabaseServices::CreateTestDatabaseAt(
            dir.filePath(QStringLiteral("Test MDB Files/TestDataBase.mdb")))) {
        throw Error(ErrorNumber::Generic, QStringLiteral("Cannot create the sample database"));
    }

    const QString ini = dir.filePath(QStringLiteral("Kestrova.INI"));
    if (!QFileInfo::exists(ini)) {
        // The file may hold the repository's password (REPOSITORY_PASSWORD): it is its owner's
        // alone from the first byte on, as the repository is.
        QFile out(ini);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + ini);
        }
        const QString text = QStringLiteral("REPOSITORY=") + root + QLatin1Char('\n') +
                             QStringLiteral("KV_DATABASES=") + dir.filePath(QStringLiteral("Databases")) +
                             QLatin1Char('\n') + QStringLiteral("VALUES=") + root + QLatin1Char('\n');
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
}

} // namespace kestrova::RepositorySetup
