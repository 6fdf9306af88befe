#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova
{

namespace
{

QString kindOf(mode_t mode)
{
    if (S_ISREG(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    return QStringLiteral("no regular file");
}

QString refusalText(const QString &path, const QString &kind)
{
    return QStringLiteral("'%1' is %2, not a file.").arg(path, kind);
}

} // namespace

QString notAFileKind(const QString &path)
{
    struct stat info {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return kindOf(info.st_mode);
}

QString notAFileText(const QString &path)
{
    const QString kind = notAFileKind(path);
    return kind.isEmpty() ? QString() : refusalText(path, kind);
}

bool openRegularFile(QFile &file, QString *refusal)
{
    if (refusal != nullptr) {
        refusal->clear();
    }
    const QString path = file.fileName();
    if (path.isEmpty()) {
        return false;
    }
    // Without O_NONBLOCK opening a named pipe waits for a writer; what was opened is then looked
    // at, so that nothing can take the file's place between a look and the opening.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {
    };
    const QString kind = ::fstat(fd, &info) == 0 ? kindOf(info.st_mode) : QStringLiteral("no regular file");
    if (!kind.isEmpty() || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        if (refusal != nullptr && !kind.isEmpty()) {
            *refusal = refusalText(path, kind);
        }
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool isOpenInThisProcess(const QString &path)
{
    struct stat wanted {
    };
    if (::stat(QFile::encodeName(path).constData(), &wanted) != 0) {
        return false;
    }
    // Each open descriptor of the process, compared by device and inode, so that a link or
    // another spelling of the path counts too.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat held {
        };
        if (::stat(QFile::encodeName(descriptors.filePath(entry)).constData(), &held) == 0 &&
            held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino) {
            return true;
        }
    }
    return false;
}

} // namespace kestrova
