#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;
class QFileDevice;
class QSaveFile;

namespace kestrova
{

//! What a path names when something is there that is no regular file: "a folder", "a named
//! pipe", "a socket", "a device", or "a link to" one of them; empty for a regular file (also
//! behind a link) and for a path with nothing at it.
QString notAFileKind(const QString &path);

//! "'<path>' is a folder, not a file." for a path that names something other than a regular
//! file; empty otherwise.
QString notAFileText(const QString &path);

//! Opens the file (its name set) for reading when it is a regular file. Anything else is refused
//! without waiting: a named pipe would otherwise block until some process writes to it. False
//! with refusal set to notAFileText when it is no regular file; false with an empty refusal when
//! it does not open (missing, no permission).
bool openRegularFile(QFile &file, QString *refusal = nullptr);

//! Throws what a read the system refuses raises: FileError 57 "Device I/O error", its detail the
//! path and the system's reason. Such a read is no end of the file: what follows was never seen.
[[noreturn]] void refuseRead(const QString &path, const QString &reason);

//! The rest of a file opened by openRegularFile, to its end; throws as refuseRead does, naming
//! path, when the system refuses a read.
QByteArray readWholeFile(QFile &file, const QString &path);

//! Opens the file (its name set) for writing, made when missing; mode adds Append or Truncate
//! to WriteOnly. What is there and is no regular file is refused as openRegularFile refuses it,
//! without waiting for a reader of a named pipe and before anything is changed.
bool openRegularFileForWriting(QFile &file, QIODevice::OpenMode mode, QString *refusal = nullptr);

//! Opens a file that is written through a temporary one and then renamed over its path. The
//! rename would put a regular file in the place of a named pipe, a socket or a device (a link's
//! target included), or of a file that is not to be written, so what is at the path must be a
//! regular file that may be written or nothing; false with refusal set to cannotReplaceText, or
//! to the file's own error when it does not open.
bool openRegularSaveFile(QSaveFile &file, QString *refusal = nullptr);

//! Makes sure that every byte written to an open file is on the disk: writes out what is
//! buffered, has the system write the file through and checks that it holds all that was
//! written. False with why set to the system's reason ("No space left on device") otherwise.
bool finishWriting(QFileDevice &file, QString *why = nullptr);

//! Commits a file opened by openRegularSaveFile once finishWriting has found it whole, after
//! asking cannotReplaceText once more of what its path names now; a refused or unfinished file is
//! dropped and leaves the path as it is, with refusal set to why.
bool commitRegularSaveFile(QSaveFile &file, QString *refusal = nullptr);

//! Writes the whole file through openRegularSaveFile and commitRegularSaveFile, its content
//! written by `write` (false when it could not write it all, with why set when the reason is its
//! own and not the file's); false with why set to the refusal or the system's reason, the path
//! left as it was.
bool saveRegularFile(const QString &path, const std::function<bool(QIODevice &out, QString &why)> &write,
                     QString *why = nullptr);

//! Writes the bytes as the whole file, as the saveRegularFile above does.
bool saveRegularFile(const QString &path, const QByteArray &bytes, QString *why = nullptr);

//! "Existing file <path> is not writable" for a regular file at the path that its mode closes to
//! its owner or that this process may not write; empty otherwise.
QString notWritableText(const QString &path);

//! What keeps a new file from taking the path's place: notAFileText, else notWritableText; empty
//! when nothing does.
QString cannotReplaceText(const QString &path);

//! A name in the folder of the path, free when asked for, where a file is made whole before it
//! takes the path's place: the path with ".making-" and six letters or digits after it. Only a
//! MakingBesideScope of the path should ask for one.
QString freeNameBeside(const QString &path);

//! Held while a file is made whole beside a path and put in its place. Every such making in the
//! folder holds it shared; one that finds no other at work takes it alone for a moment first and
//! removes what makings that were stopped on the way left beside the path (its names from
//! freeNameBeside and their journals), so that none is removed while its making still runs.
class MakingBesideScope
{
public:
    explicit MakingBesideScope(const QString &path);
    ~MakingBesideScope();
    MakingBesideScope(const MakingBesideScope &) = delete;
    MakingBesideScope &operator=(const MakingBesideScope &) = delete;

private:
    int m_folder = -1;
};

//! Removes what makings beside any of the paths (all in one folder) that were stopped on the way
//! left, as a MakingBesideScope that finds no other at work does; when a making is at work in the
//! folder, what was left waits for a later one.
void removeLeftMakings(const QStringList &paths);

//! An advisory lock on a file, held by one holder at a time while the object lives. The system
//! lets go of it when the holder's process ends, however it ends: a killed holder leaves no lock
//! behind, only the empty file, which the next holder takes as it is. The holder removes the file
//! when it lets go, unless it holds something (then it is none of ours).
class HeldLock
{
public:
    enum class State {
        Held,          //!< this object holds it
        HeldByAnother, //!< another holder has it now
        NotTaken,      //!< no lock could be had there (why says so)
    };
    //! Tries once, without waiting, making the file when it is missing. What the path names must
    //! be a regular file: a named pipe or a folder there is left alone, NotTaken.
    explicit HeldLock(const QString &path);
    ~HeldLock();
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    State state() const { return m_state; }
    //! Why it was not taken: notAFileText, or the system's reason.
    QString why() const { return m_why; }

private:
    QString m_path;
    int m_fd = -1;
    State m_state = State::NotTaken;
    QString m_why;
};

//! Puts a file made whole beside the path in its place in one step (a rename, which replaces an
//! earlier file there). What is at the path must be a regular file that may be written, or
//! nothing, as cannotReplaceText says. Throws FileError "Cannot write" and the path, its detail the
//! refusal or the system's reason; the made file then stays where it is, for the caller to remove
//! or keep.
void putInPlace(const QString &made, const QString &path);

//! The file a path names (through links), told apart by device and inode; empty when nothing
//! is there. Compared before and after another library opens the path by its name.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    explicit operator bool() const { return size >= 0; }
    bool operator==(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
};
FileIdentity fileIdentity(const QString &path);

//! Whether this process holds the file open (a database connected to it, say). Removing such a
//! file takes only its name: what is written through the open handle then goes nowhere that
//! anyone can read.
bool isOpenInThisProcess(const QString &path);

} // namespace kestrova
