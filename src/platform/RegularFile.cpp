#include "platform/RegularFile.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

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

//! The kind of what the descriptor holds, said of the path: through a link, "a link to" it.
QString kindOfOpened(int fd, const QString &path)
{
    struct stat info {
    };
    if (::fstat(fd, &info) != 0) {
        return QStringLiteral("no regular file");
    }
    QString kind = kindOf(info.st_mode);
    struct stat link {
    };
    if (!kind.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return QStringLiteral("a link to ") + kind;
    }
    return kind;
}

//! Opens the path with the flags, never waiting on a named pipe, and keeps the descriptor only
//! when it holds a regular file; -1 otherwise, with refusal naming what is there.
int openRegular(const QString &path, int flags, QString *refusal)
{
    if (refusal != nullptr) {
        refusal->clear();
    }
    if (path.isEmpty()) {
        return -1;
    }
    // Without O_NONBLOCK opening a named pipe waits for its other end; what was opened is then
    // looked at, so that nothing can take the file's place between a look and the opening.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A socket, or a pipe that nobody reads, does not open at all: still said for what it is.
        if (refusal != nullptr) {
            *refusal = notAFileText(path);
        }
        return -1;
    }
    const QString kind = kindOfOpened(fd, path);
    if (!kind.isEmpty() || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        if (refusal != nullptr && !kind.isEmpty()) {
            *refusal = refusalText(path, kind);
        }
        return -1;
    }
    return fd;
}

} // namespace

QString notAFileKind(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0) {
        return {};
    }
    QString kind = kindOf(info.st_mode);
    struct stat link {
    };
    if (!kind.isEmpty() && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        return QStringLiteral("a link to ") + kind;
    }
    return kind;
}

QString notAFileText(const QString &path)
{
    const QString kind = notAFileKind(path);
    return kind.isEmpty() ? QString() : refusalText(path, kind);
}

bool openRegularFile(QFile &file, QString *refusal)
{
    const int fd = openRegular(file.fileName(), O_RDONLY, refusal);
    if (fd < 0) {
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void refuseRead(const QString &path, const QString &reason)
{
    throw FileError(ErrorNumber::DeviceIO, QStringLiteral("Device I/O error"),
                    path.isEmpty() ? reason : path + QStringLiteral(": ") + reason);
}

QByteArray readWholeFile(QFile &file, const QString &path)
{
    // The size is a hint only: a file may grow while it is read, and one of the system's own
    // files says 0 whatever it holds.
    qint64 chunk = std::max<qint64>(file.size() - file.pos() + 1, qint64(64) << 10);
    QByteArray bytes;
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(chunk));
        const qint64 read = file.read(bytes.data() + at, chunk);
        if (read < 0) {
            refuseRead(path, file.errorString());
        }
        bytes.resize(at + qsizetype(read));
        if (read == 0) {
            return bytes;
        }
        chunk = std::max(chunk, qint64(at));
    }
}

bool openRegularFileForWriting(QFile &file, QIODevice::OpenMode mode, QString *refusal)
{
    const bool append = mode.testFlag(QIODevice::Append);
    // Emptied only once it is known to be a file.
    const int fd = openRegular(file.fileName(), O_WRONLY | O_CREAT | (append ? O_APPEND : 0), refusal);
    if (fd < 0) {
        return false;
    }
    if (mode.testFlag(QIODevice::Truncate) && !append && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::NotOpen),
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool openRegularSaveFile(QSaveFile &file, QString *refusal)
{
    if (refusal != nullptr) {
        refusal->clear();
    }
    if (const QString text = cannotReplaceText(file.fileName()); !text.isEmpty()) {
        if (refusal != nullptr) {
            *refusal = text;
        }
        return false;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        if (refusal != nullptr) {
            *refusal = file.errorString();
        }
        return false;
    }
    return true;
}

bool finishWriting(QFileDevice &file, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    // The last bytes of a buffered file go out when it is flushed or closed, and a close that
    // cannot write them is not reported by every Qt: a small file on a full disk would be put in
    // place empty. They are written here, and the result looked at.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        return fail(file.errorString());
    }
    const int fd = file.handle();
    if (fd < 0) {
        return true;
    }
    // A file system may hold the blocks back until they are written through (a network disk, a
    // quota counted late): its refusal comes from the sync. One that cannot sync at all says so
    // with EINVAL, and that is no failure of the file.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        return fail(qt_error_string(errno));
    }
    struct stat info {
    };
    if (::fstat(fd, &info) != 0) {
        return fail(qt_error_string(errno));
    }
    if (S_ISREG(info.st_mode) && info.st_size < file.pos()) {
        return fail(QStringLiteral("Only %1 of the %2 bytes written reached the file.")
                        .arg(qint64(info.st_size))
                        .arg(file.pos()));
    }
    return true;
}

bool commitRegularSaveFile(QSaveFile &file, QString *refusal)
{
    if (refusal != nullptr) {
        refusal->clear();
    }
    // What took the path while the file was written, or a file made read-only meanwhile, is kept.
    QString why = cannotReplaceText(file.fileName());
    if (!why.isEmpty() || !finishWriting(file, &why)) {
        // A cancelled file is removed by its commit.
        file.cancelWriting();
        file.commit();
        if (refusal != nullptr) {
            *refusal = why;
        }
        return false;
    }
    if (!file.commit()) {
        if (refusal != nullptr) {
            *refusal = file.errorString();
        }
        return false;
    }
    return true;
}

bool saveRegularFile(const QString &path, const std::function<bool(QIODevice &out, QString &why)> &write, QString *why)
{
    QSaveFile file(path);
    if (!openRegularSaveFile(file, why)) {
        return false;
    }
    if (QString reason; !write(file, reason)) {
        if (why != nullptr) {
            *why = reason.isEmpty() ? file.errorString() : reason;
        }
        file.cancelWriting();
        file.commit();
        return false;
    }
    return commitRegularSaveFile(file, why);
}

bool saveRegularFile(const QString &path, const QByteArray &bytes, QString *why)
{
    return saveRegularFile(
        path, [&bytes](QIODevice &out, QString &) { return out.write(bytes) == bytes.size(); }, why);
}

QString notWritableText(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    // The mode is the owner's word: a file made read-only is kept from a process that could
    // write it anyway (root's). The system's own answer covers the rest (another owner's file, a
    // file system mounted read-only).
    if ((info.st_mode & S_IWUSR) == 0 || ::access(name.constData(), W_OK) != 0) {
        return QStringLiteral("Existing file %1 is not writable").arg(path);
    }
    return {};
}

QString cannotReplaceText(const QString &path)
{
    const QString refusal = notAFileText(path);
    return refusal.isEmpty() ? notWritableText(path) : refusal;
}

namespace
{

const QString MakingMark = QStringLiteral(".making-");

//! Removes what makings beside the path that were stopped on the way left: names from
//! freeNameBeside (links and folders excepted) and the engine's journals of them.
void removeLeftMakings(const QString &path)
{
    const QFileInfo info(path);
    const QRegularExpression left(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName() + MakingMark) + QStringLiteral("[a-z0-9]{6}(-journal|-wal|-shm)?")));
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (left.match(name).hasMatch()) {
            QFile::remove(folder.filePath(name));
        }
    }
}

} // namespace

void removeLeftMakings(const QStringList &paths)
{
    if (paths.isEmpty()) {
        return;
    }
    const QString folder = QFileInfo(paths.first()).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // As a making that finds no other at work: what is there then was left by one that stopped.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        for (const QString &path : paths) {
            removeLeftMakings(path);
        }
    }
    ::close(fd);
}

HeldLock::HeldLock(const QString &path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    // A holder removes the file as it lets go: one that opened it just before then holds the lock
    // of a file that has no name, and tries again with what the path names now.
    for (;;) {
        if (const QString refusal = notAFileText(path); !refusal.isEmpty()) {
            m_why = refusal;
            return;
        }
        // Not waiting for a writer, should a named pipe take the file's place in the meantime.
        const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            m_why = path + QStringLiteral(": ") + qt_error_string(errno);
            return;
        }
        struct stat held {
        };
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            m_why = notAFileText(path);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                m_state = State::HeldByAnother;
            } else {
                m_why = path + QStringLiteral(": ") + qt_error_string(error);
            }
            return;
        }
        struct stat named {
        };
        if (::stat(name.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            m_fd = fd;
            m_state = State::Held;
            return;
        }
        ::close(fd);
    }
}

HeldLock::~HeldLock()
{
    if (m_fd < 0) {
        return;
    }
    const QByteArray name = QFile::encodeName(m_path);
    struct stat held {
    };
    struct stat named {
    };
    if (::fstat(m_fd, &held) == 0 && held.st_size == 0 && ::stat(name.constData(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        ::unlink(name.constData());
    }
    ::close(m_fd);
}

MakingBesideScope::MakingBesideScope(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        // A folder that cannot be opened is told of by the making itself.
        return;
    }
    // Each making holds the folder shared from before its file is there until it has taken the
    // path's place or is removed: a making that gets the folder alone knows that every file of
    // that kind there was left by one that stopped on the way. When another is at work, what
    // was left waits for a later making.
    if (::flock(m_folder, LOCK_EX | LOCK_NB) == 0) {
        removeLeftMakings(path);
    }
    ::flock(m_folder, LOCK_SH);
}

MakingBesideScope::~MakingBesideScope()
{
    if (m_folder >= 0) {
        ::close(m_folder);
    }
}

QString freeNameBeside(const QString &path)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    for (;;) {
        QString name = path + MakingMark;
        for (int i = 0; i < 6; ++i) {
            name += letters.at(int(QRandomGenerator::global()->bounded(quint32(letters.size()))));
        }
        // A link that points nowhere is something there too.
        if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink()) {
            return name;
        }
    }
}

void putInPlace(const QString &made, const QString &path)
{
    const QString cannot = QStringLiteral("Cannot write ") + path;
    // A rename would put the file in the place of a folder's name, of a device or pipe, or of a
    // file that its owner made read-only, whatever the rename itself may do.
    if (const QString refusal = cannotReplaceText(path); !refusal.isEmpty()) {
        throw FileError(ErrorNumber::PathFileAccess, cannot, refusal);
    }
    if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) != 0) {
        throw FileError(ErrorNumber::PathFileAccess, cannot, qt_error_string(errno));
    }
}

FileIdentity fileIdentity(const QString &path)
{
    struct stat info {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size)};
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
