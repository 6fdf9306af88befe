#pragma once

#include "platform/TextDecoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace kestrova
{

class FileBlockCache;

//! How a line ended; None for a last line that the file ends without a line end.
enum class LineEnd { None, Lf, CrLf, Cr };

//! The characters of a line end, as the file had them.
QStringView lineEndText(LineEnd end);

//! The lines of a text read whole, split where LineSplitter splits a file: at LF, CR LF or a
//! lone CR (so CR CR LF ends two lines). A line end at the end of the text ends the last line
//! and starts no empty one.
QStringList splitTextLines(QStringView text);

//! What tells one state of a file from another: which file it is on its disk, its size, when it
//! was last written and when it last changed. A copy that keeps the times (cp -p, rsync -t,
//! touch -r) puts the first time back; the system sets the second, which nobody can.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    bool operator==(const FileStamp &) const = default;
};

//! Splits the bytes of a text file into lines. A line ends at LF, CR LF or a lone CR, whatever
//! system wrote the file; the bytes of those ends mean the same in every 8-bit encoding the
//! program reads, and in UTF-16 they are looked for unit by unit. A line is handed over in
//! pieces, so that a caller can stop inside a line that never ends.
//!
//! A file read through its own handle is held to the state it had when it was first read (or
//! the state expect names). It is looked at again after every read from the disk, but at a jump
//! and at the read that follows one only when the last look is more than a few milliseconds old;
//! a file that is no longer the same (rewritten, truncated, grown, replaced or removed) throws
//! FileError naming it, as a read the system refuses does with its reason. Read in order, every
//! line handed over is a line of the file in that state; read by jumps, a file that changes stops
//! the reader within those milliseconds.
class LineSplitter
{
public:
    explicit LineSplitter(QIODevice &device, TextEncoding encoding = TextEncoding::Utf8);
    ~LineSplitter();
    LineSplitter(const LineSplitter &) = delete;
    LineSplitter &operator=(const LineSplitter &) = delete;

    //! Starts again at a line found earlier: its byte offset and its number; expectedBytes, when
    //! known, is about how much is to be read from there, so that the first read fits it. Such a
    //! jump keeps the file's blocks it reads, up to a bounded amount, so that a later jump into
    //! one of them costs no call to the system.
    void seek(qint64 offset, qsizetype lineNumber, qint64 expectedBytes = 0);

    //! The next piece of the current line (or of a new one) into bytes, valid until the next call;
    //! ends tells that the line ends after it. False at the end of the file.
    bool nextPiece(QByteArrayView &bytes, bool &ends);

    //! The state of the file that it is held to; none for a device that is no file.
    const std::optional<FileStamp> &stamp() const { return m_stamp; }
    //! Holds the file to a state found earlier, by a pass that counted its lines.
    void expect(const FileStamp &stamp) { m_stamp = stamp; }
    //! The state of the file the device reads now; none for a device that is no file.
    static std::optional<FileStamp> fileStamp(const QIODevice &device);

    //! The path of the file read through its own handle; empty for a device that is no file.
    QString path() const;

    //! The number (from 1) and the byte offset of the line the last piece belongs to.
    qsizetype lineNumber() const { return m_lineNumber; }
    qint64 lineStart() const { return m_lineStart; }
    //! How the line of the last piece ended, once it has.
    LineEnd lineEnd() const { return m_lineEnd; }
    //! How many of its reads went to the disk rather than to the blocks kept; for tests.
    qint64 diskReads() const { return m_diskReads; }

private:
    bool fill();
    //! Throws when the file is no longer in the state it is held to: the file the path names, or
    //! the one the handle reads.
    void checkUnchanged(bool byPath);
    //! Whether the last look at the file is old enough for another (now in coarse milliseconds).
    bool lookIsDue(qint64 now) const;
    [[noreturn]] void refuseRead(const QString &reason) const;
    bool needsMore() const;
    char16_t unitAt(qsizetype at) const;
    qsizetype nextByte(char byte, qsizetype &known, qsizetype from);

    QIODevice &m_device;
    //! The blocks read since the first jump, for a file that gains from keeping them.
    std::unique_ptr<FileBlockCache> m_blocks;
    bool m_jumped = false;
    bool m_jumpRead = false; // the next read is the first after a jump, of about the lines wanted
    int m_handle = -1;       // a file's own handle, read at m_readAt without moving the device
    QByteArray m_path;       // its path, as the system takes it
    std::optional<FileStamp> m_stamp;
    qint64 m_diskReads = 0;
    qint64 m_lastLook = -1; // when the file was last looked at, in coarse milliseconds
    qint64 m_readAt = 0;
    qsizetype m_unit;
    bool m_bigEndian;
    qint64 m_readSize = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_nextLf = -1; // where the next LF, and the next CR, of m_buffer were found; -1 unknown
    qsizetype m_nextCr = -1;
    qint64 m_bufferStart = 0; // the file offset of m_buffer[0]
    bool m_atEnd = false;
    bool m_inLine = false;
    qsizetype m_lineNumber = 0;
    qint64 m_lineStart = 0;
    LineEnd m_lineEnd = LineEnd::None;
};

//! What one pass over a text file found.
struct TextScan {
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype lines = 0;
    //! The first line longer than the limit, where the pass stopped; 0 when every line fits.
    qsizetype tooLongLine = 0;
    //! The state of the file that was counted; none for a device that is no file.
    std::optional<FileStamp> stamp;
};

//! Reads the file once from its start: chooses its encoding by the rule of decodeText (a byte
//! order mark first), counts its
//! lines and tells lineStart (when given) the number and byte offset of each. A line longer
//! than maxLength characters stops the pass as soon as it passes the limit, so that a file of
//! one endless line is refused at once. The device is put back at its start. Throws FileError
//! as LineSplitter does.
TextScan scanTextLines(QIODevice &device, qsizetype maxLength,
                       const std::function<void(qsizetype line, qint64 offset)> &lineStart = {});

//! The lines of a text file whose encoding a scan chose, decoded one at a time. Each line is
//! decoded on its own (PieceByPiece), so that a line reads the same whichever line was read
//! before it, and what does not decode changes that line alone.
class TextLineReader
{
public:
    enum class Read { Line, End, TooLong };

    //! Reads from the device's start.
    TextLineReader(QIODevice &device, TextEncoding encoding, qsizetype maxLength = MaxTextLineLength);
    //! Reads the file the scan counted, in its encoding, held to the state it was counted in.
    TextLineReader(QIODevice &device, const TextScan &scan, qsizetype maxLength = MaxTextLineLength);

    //! Starts again at a line that a scan found; expectedBytes as for LineSplitter::seek.
    void seek(qint64 offset, qsizetype lineNumber, qint64 expectedBytes = 0);

    //! The next line without its end into line (skipped when null). A line longer than the limit
    //! is TooLong as soon as it passes it. Throws FileError as LineSplitter does.
    Read next(QString *line);

    qsizetype lineNumber() const { return m_lines.lineNumber(); }
    LineEnd lineEnd() const { return m_lines.lineEnd(); }
    qint64 diskReads() const { return m_lines.diskReads(); }
    qsizetype maxLength() const { return m_maxLength; }

private:
    LineSplitter m_lines;
    TextEncoding m_encoding;
    QStringDecoder m_decoder;
    qsizetype m_maxLength;
    QByteArray m_bytes;
};

} // namespace kestrova
