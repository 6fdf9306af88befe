#include "shell/modSequentialFileServices.h"

#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/UiService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrova::modSequentialFileServices
{

namespace
{

QString withSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

bool fSplitPath(const QString &path, QString &folder, QString &fileName)
{
    const qsizetype last = path.lastIndexOf(u'/');
    folder = path.left(last + 1);
    fileName = path.mid(last + 1);
    return true;
}

QString fFileNameFromPath(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

void ChangeDriveAndFolder(const QString &path)
{
    if (!isFolder(path)) {
        throw Error(ErrorNumber::PathNotFound, QStringLiteral("Path not found"), path);
    }
}

bool fMakeFolderPath(const QString &path)
{
    for (qsizetype pos = path.indexOf(u'/'); pos >= 0; pos = path.indexOf(u'/', pos + 1)) {
        const QString level = path.left(pos);
        // The empty level before a leading "/" is the root, which always exists.
        if (level.isEmpty() || QFileInfo(level).isDir()) {
            continue;
        }
        if (!QDir().mkdir(level)) {
            return false;
        }
    }
    return true;
}

void EmptyFolder(QString &folder)
{
    if (folder.isEmpty()) {
        return;
    }
    ChangeDriveAndFolder(folder);
    folder = withSeparator(folder);
    const QDir dir(folder);
    // One listing, taken before the first deletion; QDir::Files leaves out hidden and system files.
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &name : files) {
        if (!QFile::remove(dir.filePath(name))) {
            throw Error(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"), dir.filePath(name));
        }
    }
}

bool Copy_File(const QString &fileName, const QString &sourceDir, const QString &destinationDir)
{
    if (!isFolder(sourceDir)) {
        ui().msgBox(
            QStringLiteral("Function: Copy_File, Invalid parameter value for SourceDir - Directory does not exist: ") +
                sourceDir,
            MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    if (!isFolder(destinationDir)) {
        ui().msgBox(QStringLiteral("Function: Copy_File, Invalid parameter value for DestinationDir - Directory does "
                                   "not exist") +
                        QStringLiteral(": ") + destinationDir,
                    MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    const QString source = withSeparator(sourceDir) + fileName;
    const QString destination = withSeparator(destinationDir) + fileName;
    const QFileInfo sourceInfo(source);
    const QFileInfo destinationInfo(destination);

    // Copying a file onto itself must fail here rather than empty the only copy. The source is
    // read as it was opened and checked; the copy replaces the destination only once it is whole
    // on the disk, and never a named pipe or a device there.
    QString why;
    QFile in(source);
    bool copied = !fileName.isEmpty() && sourceInfo.canonicalFilePath() != destinationInfo.canonicalFilePath() &&
                  openRegularFile(in, &why);
    if (copied) {
        copied = saveRegularFile(
            destination,
            [&in](QIODevice &out, QString &reason) {
                while (!in.atEnd()) {
                    // Nothing read before the end is a read the system refused.
                    const QByteArray block = in.read(1 << 16);
                    if (block.isEmpty() || in.error() != QFileDevice::NoError) {
                        reason = in.errorString();
                        return false;
                    }
                    if (out.write(block) != block.size()) {
                        return false;
                    }
                }
                return true;
            },
            &why);
    }
    if (!copied) {
        ui().msgBox(QStringLiteral("Error copying file '") + source + QStringLiteral("' to '") + destination +
                        QStringLiteral("'") + (why.isEmpty() ? QString() : QStringLiteral("\r\r") + why),
                    MsgButtons::OK, MsgIcon::Critical);
    }
    return copied;
}

bool fFileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool fConfirmTextFileName(const QString &path)
{
    if (path.isEmpty()) {
        ui().msgBox(QStringLiteral("Please enter name and path for the text file"), MsgButtons::OK,
                    MsgIcon::Exclamation);
        return false;
    }
    if (fFileExists(path)) {
        // No question about a file that the writer would refuse after it: it is refused now.
        if (const QString refusal = cannotReplaceText(path); !refusal.isEmpty()) {
            ui().msgBox(refusal, MsgButtons::OK, MsgIcon::Exclamation);
            return false;
        }
        const MsgAnswer answer = ui().msgBox(path + QStringLiteral(" already exists. Do you want to replace it?"),
                                             MsgButtons::YesNo, MsgIcon::None);
        if (answer != MsgAnswer::Yes) {
            return false;
        }
    }
    return true;
}

} // namespace kestrova::modSequentialFileServices
