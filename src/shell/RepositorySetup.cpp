#include "shell/RepositorySetup.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/TextLines.h"
#include "shell/modJetDatabaseServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <filesystem>
#include <system_error>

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

//! The name beside its place where a file of the set-up is made whole. A set-up stopped on the
//! way leaves it, and the next one makes it anew.
QString makingName(const QString &path)
{
    return path + QStringLiteral(".setup");
}

//! Something at a path the set-up writes that is no file is named, before anything is written.
void refuseNotAFile(const QString &path)
{
    if (const QString refusal = notAFileText(path); !refusal.isEmpty()) {
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + path, refusal);
    }
}

//! Something at a folder's path that is no folder is named, before anything is written.
void refuseNotAFolder(const QString &path)
{
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !info.isDir()) {
        const QString kind = notAFileKind(path);
        throw FileError(
            ErrorNumber::PathNotFound, QStringLiteral("Cannot create the folder ") + path,
            QStringLiteral("'%1' is %2, not a folder.").arg(path, kind.isEmpty() ? QStringLiteral("a file") : kind));
    }
}

void ensureFolder(const QString &path)
{
    refuseNotAFolder(path);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) {
        throw FileError(ErrorNumber::PathNotFound, QStringLiteral("Cannot create the folder ") + path,
                        QString::fromLocal8Bit(error.message()));
    }
}

void removeFile(const QString &path)
{
    if (QFile file(path); file.exists() && !file.remove()) {
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot remove ") + path, file.errorString());
    }
}

//! Makes a database file whole at its name in the making, filled by build.
void makeDatabaseFile(const QString &path, const QString &key, const std::function<void(db::Database &)> &build)
{
    const QString made = makingName(path);
    removeFile(made + QStringLiteral("-journal"));
    removeFile(made);
    try {
        db::Database::createWholeFile(made, key, build);
    } catch (const FileError &) {
        throw;
    } catch (const std::exception &e) {
        // The engine's text ("database or disk is full") says why but not of which file.
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + path, errorLine(e));
    }
}

//! What fills a database from its schema script.
std::function<void(db::Database &)> schema(const QString &resource)
{
    return [resource](db::Database &database) { runScript(database, resource); };
}

//! Kestrova.INI of a new program folder, whole, at its name in the making.
void makeIniFile(const QString &ini, const QDir &dir, const QString &root)
{
    const QString made = makingName(ini);
    removeFile(made);
    // The file may hold the repository's password (REPOSITORY_PASSWORD): it is its owner's
    // alone from the first byte on, as the repository is.
    QFile out(made);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + ini, out.errorString());
    }
    const QString text = QStringLiteral("REPOSITORY=") + root + QLatin1Char('\n') + QStringLiteral("KV_DATABASES=") +
                         dir.filePath(QStringLiteral("Databases")) + QLatin1Char('\n') + QStringLiteral("VALUES=") +
                         root + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    if (QString why; out.write(bytes) != bytes.size() || !finishWriting(out, &why)) {
        // Removed by its name: the file's own remove() keeps a file whose write failed.
        out.close();
        QFile::remove(made);
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + ini,
                        why.isEmpty() ? out.errorString() : why);
    }
    out.close();
}

//! A repository at the folder's repository path, which the set-up never replaces: kept when a
//! set-up stopped before putting the INI file in place (it was put in place whole), refused with
//! what to do otherwise.
void keepRepository(const QString &repository, const QString &ini, const QString &password)
{
    const QString already = QStringLiteral("A repository already exists: ") + repository;
    if (QFileInfo(ini).isFile()) {
        throw Error(ErrorNumber::FileAlreadyExists,
                    already + QStringLiteral("\nThe folder is set up: start Kestrova with ") + ini);
    }
    QString why;
    try {
        if (!db::Database::openFile(repository, password)->tableExists(QStringLiteral("Schema"))) {
            why = QStringLiteral("it holds no repository");
        }
    } catch (const std::exception &e) {
        why = errorLine(e);
    }
    if (!why.isEmpty()) {
        throw Error(ErrorNumber::FileAlreadyExists,
                    already + QStringLiteral("\nIt cannot be used (") + why +
                        QStringLiteral("): move it away and run kestrova-setup again."));
    }
}

} // namespace

void CreateRepositoryFile(const QString &path, const QString &password)
{
    db::Database::createWholeFile(path, password, schema(QStringLiteral(":/kestrova/repository.sql")));
}

void CreateValuesFile(const QString &path)
{
    db::Database::createWholeFile(path, {}, schema(QStringLiteral(":/kestrova/values.sql")));
}

void CreateProgramFolder(const QString &folder, const QString &password,
                         const std::function<void(const QString &step)> &reached)
{
    const auto step = [&reached](const QString &name) {
        if (reached) {
            reached(name);
        }
    };
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QDir dir(root);
    const QString ini = dir.filePath(QStringLiteral("Kestrova.INI"));
    const QString repository = dir.filePath(QStringLiteral("Kestrova.mdb"));
    const QString values = dir.filePath(QStringLiteral("Kestrova Values.mdb"));
    const QString sample = dir.filePath(QStringLiteral("Test MDB Files/TestDataBase.mdb"));
    const QStringList folders{root, dir.filePath(QStringLiteral("Databases")),
                              dir.filePath(QStringLiteral("Test MDB Files"))};

    // Every path it writes is looked at before anything is written.
    for (const QString &path : folders) {
        refuseNotAFolder(path);
    }
    for (const QString &path : {ini, repository, values, sample}) {
        refuseNotAFile(path);
        refuseNotAFile(makingName(path));
    }
    // The sample is the one file made anew whatever is there: one its owner made read-only stays.
    if (const QString refusal = notWritableText(sample); !refusal.isEmpty()) {
        throw FileError(ErrorNumber::PathFileAccess, QStringLiteral("Cannot write ") + sample, refusal);
    }
    const bool repositoryThere = QFileInfo::exists(repository);
    if (repositoryThere) {
        keepRepository(repository, ini, password);
    }
    const bool iniThere = QFileInfo::exists(ini);
    const bool valuesThere = QFileInfo::exists(values);

    for (const QString &path : folders) {
        ensureFolder(path);
    }
    step(QStringLiteral("folders made"));

    // Each file is made whole beside its place and put there at the end, the INI file last: a
    // set-up stopped on the way leaves no INI file, and the next one completes the folder.
    struct Made {
        QString path;
        QString step;
    };
    QVector<Made> made;
    try {
        if (!valuesThere) {
            makeDatabaseFile(values, {}, schema(QStringLiteral(":/kestrova/values.sql")));
            made.append({values, QStringLiteral("values database")});
        }
        step(QStringLiteral("values database made"));
        makeDatabaseFile(sample, {}, modJetDatabaseServices::MakeTestDataTable);
        made.append({sample, QStringLiteral("sample database")});
        step(QStringLiteral("sample database made"));
        if (!repositoryThere) {
            makeDatabaseFile(repository, password, schema(QStringLiteral(":/kestrova/repository.sql")));
            made.append({repository, QStringLiteral("repository")});
        }
        step(QStringLiteral("repository made"));
        if (!iniThere) {
            makeIniFile(ini, dir, root);
            made.append({ini, QStringLiteral("INI file")});
        }
        step(QStringLiteral("INI file made"));
        while (!made.isEmpty()) {
            putInPlace(makingName(made.first().path), made.first().path);
            step(made.takeFirst().step + QStringLiteral(" in place"));
        }
    } catch (...) {
        for (const Made &file : std::as_const(made)) {
            QFile::remove(makingName(file.path));
        }
        throw;
    }
}

} // namespace kestrova::RepositorySetup
