#include "platform/TextLines.h"

#include "platform/Errors.h"
#include "platform/FileBlockCache.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <utility>

namespace kestrova
{

namespace
{

constexpr qint64 PieceSize = qint64(1) << 20;
//! The first read after a jump: about what a line and the few lines skipped to reach it need.
//! Reads grow from there while the lines follow one another.
constexpr qint64 FirstReadSize = qint64(1) << 12;
constexpr qint64 MinReadSize = 256;
//! Reads up to this size go through the blocks kept since a jump; longer ones, of lines that
//! follow one another, would only push out what a jump will want again.
constexpr qint64 MaxKeptRead = qint64(64) << 10;

//! The characters of UTF-8 bytes: every byte that does not continue a sequence.
qsizetype utf8Characters(QByteArrayView bytes)
{
    // Eight bytes at a time: a continuation byte has its top bit set and the next one clear.
    qsizetype continuations = 0;
    qsizetype at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        // One bit per such byte, summed byte by byte into the top byte.
        const quint64 marks = (word & ~(word << 1) & 0x8080808080808080ULL) >> 7;
        continuations += qsizetype((marks * 0x0101010101010101ULL) >> 56);
    }
    for (; at < bytes.size(); ++at) {
        continuations += (quint8(bytes[at]) & 0xC0) == 0x80 ? 1 : 0;
    }
    return bytes.size() - continuations;
}

QByteArrayView lineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf:
        return "\n";
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::None:
        break;
    }
    return {};
}

//! How long a jump goes on trusting the last look at the file, in milliseconds.
constexpr qint64 LookInterval = 10;

//! A clock that costs no call to the system.
qint64 coarseMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

//! The path of an open file: its name, or for a file opened by its handle, which keeps none, the
//! path the system holds for that handle.
QByteArray pathOf(const QFileDevice &file)
{
    if (const QString name = file.fileName(); !name.isEmpty()) {
        return QFile::encodeName(name);
    }
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(file.handle());
    const ssize_t length = ::readlink(link.constData(), path.data(), size_t(path.size()));
    path.resize(length > 0 ? qsizetype(length) : 0);
    return path;
}

FileStamp stampOf(const struct stat &status)
{
    return {quint64(status.st_dev),        quint64(status.st_ino),         qint64(status.st_size),
            qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), qint64(status.st_ctim.tv_sec),
            qint64(status.st_ctim.tv_nsec)};
}

} // namespace

QStringView lineEndText(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf:
        return u"\n";
    case LineEnd::CrLf:
        return u"\r\n";
    case LineEnd::Cr:
        return u"\r";
    case LineEnd::None:
        break;
    }
    return {};
}

QStringList splitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const QChar c = text[at];
        if (c != u'\n' && c != u'\r') {
            continue;
        }
        lines.append(text.sliced(start, at - start).toString());
        if (c == u'\r' && at + 1 < size && text[at + 1] == u'\n') {
            ++at;
        }
        start = at + 1;
    }
    if (start < size) {
        lines.append(text.sliced(start).toString());
    }
    return lines;
}

LineSplitter::LineSplitter(QIODevice &device, TextEncoding encoding)
    : m_device(device), m_unit(textUnitSize(encoding)), m_bigEndian(encoding == TextEncoding::Utf16BE),
      m_readSize(FirstReadSize)
{
    // A file is read where it is wanted in one call to the system, so that a jump to a line costs
    // that call and the bytes it needs: no seek first, and no read-ahead of the device's own.
    if (const auto *file = qobject_cast<const QFileDevice *>(&device);
        file != nullptr && file->handle() >= 0 && !file->isSequential()) {
        m_handle = file->handle();
        m_readAt = device.pos();
        m_path = pathOf(*file);
        m_stamp = fileStamp(device);
    }
}

std::optional<FileStamp> LineSplitter::fileStamp(const QIODevice &device)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    if (file == nullptr || file->handle() < 0 || file->isSequential()) {
        return std::nullopt;
    }
    struct stat status {
    };
    if (::fstat(file->handle(), &status) != 0) {
        return std::nullopt;
    }
    return stampOf(status);
}

void LineSplitter::checkUnchanged(bool byPath)
{
    if (m_handle < 0 || !m_stamp) {
        return;
    }
    // By the path, a file replaced under its name is another file than the one counted, though
    // the handle still reads the old one.
    struct stat status {
    };
    const int result = byPath && !m_path.isEmpty() ? ::stat(m_path.constData(), &status) : ::fstat(m_handle, &status);
    if (result != 0 || stampOf(status) != *m_stamp) {
        throw FileError(ErrorNumber::PathFileAccess,
                        QStringLiteral("The file %1 changed while it was read").arg(QFile::decodeName(m_path)));
    }
}

QString LineSplitter::path() const
{
    return QFile::decodeName(m_path);
}

bool LineSplitter::lookIsDue(qint64 now) const
{
    return m_lastLook < 0 || now - m_lastLook >= LookInterval;
}

void LineSplitter::refuseRead(const QString &reason) const
{
    kestrova::refuseRead(QFile::decodeName(m_path), reason);
}

LineSplitter::~LineSplitter() = default;

void LineSplitter::seek(qint64 offset, qsizetype lineNumber, qint64 expectedBytes)
{
    // Where the lines start was found in the file as it was; in another it may be inside a line.
    // What the blocks kept hold was the file counted when it was read, so a look now and then
    // is enough to stop a run on a changed file: a look at every jump would cost a call to the
    // system for each, as much as the read the blocks save.
    if (const qint64 now = coarseMilliseconds(); lookIsDue(now)) {
        checkUnchanged(true);
        m_lastLook = now;
    }
    if (expectedBytes > 0 && m_handle >= 0 && !m_jumped) {
        // Decided once: the file's size costs a call to the system.
        m_jumped = true;
        if (FileBlockCache::pays(m_device.size())) {
            m_blocks = std::make_unique<FileBlockCache>(m_handle);
        }
    }
    // A little more than expected, so that a line somewhat longer than the others needs no
    // second read.
    m_readSize =
        expectedBytes > 0 ? std::clamp(expectedBytes + expectedBytes / 4 + 64, MinReadSize, PieceSize) : FirstReadSize;
    m_jumpRead = expectedBytes > 0;
    if (m_handle >= 0) {
        m_readAt = offset;
    } else {
        m_device.seek(offset);
    }
    m_buffer.resize(0);
    m_pos = 0;
    m_nextLf = m_nextCr = -1;
    m_bufferStart = offset;
    m_atEnd = false;
    m_inLine = false;
    m_lineNumber = lineNumber - 1;
    m_lineStart = offset;
    m_lineEnd = LineEnd::None;
}

bool LineSplitter::fill()
{
    if (m_atEnd) {
        return false;
    }
    m_bufferStart += m_pos;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    m_nextLf = m_nextCr = -1;
    const qsizetype kept = m_buffer.size();
    const bool jumpRead = std::exchange(m_jumpRead, false);
    m_buffer.resize(kept + m_readSize);
    qint64 read = 0;
    if (m_handle >= 0) {
        bool fromDisk = true;
        if (m_blocks && m_readSize <= MaxKeptRead) {
            const qint64 before = m_blocks->systemReads();
            read = m_blocks->read(m_buffer.data() + kept, m_readSize, m_readAt);
            fromDisk = m_blocks->systemReads() != before;
        } else {
            do {
                read = ::pread(m_handle, m_buffer.data() + kept, size_t(m_readSize), m_readAt);
            } while (read < 0 && errno == EINTR);
        }
        if (read < 0) {
            // A read the system refuses is no end of the file: what follows was never seen.
            refuseRead(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (fromDisk) {
            ++m_diskReads;
            // The bytes just read, and the end of the file, are those of the file counted only
            // while it is still that file; a write that raced the read shows here too. The read
            // of a line or two after a jump is looked after as the jump is, once the last look is
            // a few milliseconds old: a look costs as much as such a read, and a changed file
            // still stops the run within those milliseconds. Every other read, and one that ends
            // early (where a file cut short shows), is looked after at once: next to the bytes it
            // reads, the look costs little.
            if (const qint64 now = coarseMilliseconds(); !jumpRead || read < m_readSize || lookIsDue(now)) {
                checkUnchanged(false);
                m_lastLook = now;
            }
        }
        m_readAt += read;
    } else {
        read = m_device.read(m_buffer.data() + kept, m_readSize);
        if (read < 0) {
            refuseRead(m_device.errorString());
        }
    }
    m_buffer.resize(kept + read);
    if (read == 0) {
        m_atEnd = true;
        return false;
    }
    m_readSize = std::min(m_readSize * 2, PieceSize);
    return true;
}

qsizetype LineSplitter::nextByte(char byte, qsizetype &known, qsizetype from)
{
    // Where the byte was found last still holds while it lies ahead, so that a file whose lines
    // end in LF is not searched for CR again at every line.
    if (known < from) {
        const qsizetype size = m_buffer.size();
        const void *found = std::memchr(m_buffer.constData() + from, byte, size_t(size - from));
        known = found != nullptr ? static_cast<const char *>(found) - m_buffer.constData() : size;
    }
    return known;
}

char16_t LineSplitter::unitAt(qsizetype at) const
{
    const auto *data = reinterpret_cast<const uchar *>(m_buffer.constData()) + at;
    if (m_unit == 1) {
        return data[0];
    }
    return m_bigEndian ? char16_t(data[0] << 8 | data[1]) : char16_t(data[1] << 8 | data[0]);
}

bool LineSplitter::needsMore() const
{
    if (m_atEnd) {
        return false;
    }
    // Half a unit, or a CR as the last unit held: the next one tells CR LF from a lone CR.
    const qsizetype left = m_buffer.size() - m_pos;
    return left < m_unit || (left < 2 * m_unit && unitAt(m_pos) == u'\r');
}

bool LineSplitter::nextPiece(QByteArrayView &bytes, bool &ends)
{
    while (needsMore()) {
        if (!fill()) {
            break;
        }
    }
    if (m_pos >= m_buffer.size()) {
        if (m_inLine) {
            // The last line, ended by the end of the file.
            m_inLine = false;
            m_lineEnd = LineEnd::None;
            bytes = {};
            ends = true;
            return true;
        }
        return false;
    }
    if (!m_inLine) {
        m_inLine = true;
        ++m_lineNumber;
        m_lineStart = m_bufferStart + m_pos;
        m_lineEnd = LineEnd::None;
    }
    const char *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    const qsizetype from = m_pos;
    qsizetype at = from;
    if (m_unit == 1) {
        at = std::min(nextByte('\n', m_nextLf, from), nextByte('\r', m_nextCr, from));
    } else {
        while (at + m_unit <= size && unitAt(at) != u'\n' && unitAt(at) != u'\r') {
            at += m_unit;
        }
        if (at + m_unit > size && m_atEnd) {
            at = size; // an odd last byte belongs to the last line
        }
    }
    bytes = QByteArrayView(data + from, at - from);
    ends = false;
    if (at + m_unit > size) {
        m_pos = at;
        return true;
    }
    if (unitAt(at) == u'\n') {
        m_lineEnd = LineEnd::Lf;
        m_pos = at + m_unit;
    } else if (at + 2 * m_unit <= size) {
        m_lineEnd = unitAt(at + m_unit) == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
        m_pos = at + (m_lineEnd == LineEnd::CrLf ? 2 : 1) * m_unit;
    } else if (m_atEnd) {
        m_lineEnd = LineEnd::Cr;
        m_pos = at + m_unit;
    } else {
        // The CR is looked at again once the next unit is held.
        m_pos = at;
        return true;
    }
    m_inLine = false;
    ends = true;
    return true;
}

TextScan scanTextLines(QIODevice &device, qsizetype maxLength,
                       const std::function<void(qsizetype line, qint64 offset)> &lineStart)
{
    TextScan scan;
    // The file is counted in the state it has before its first byte is read.
    const std::optional<FileStamp> stamp = LineSplitter::fileStamp(device);
    device.seek(0);
    // A mark fixes the encoding; without one the bytes choose it.
    const ByteOrderMark mark = byteOrderMark(device.peek(3));
    const bool marked = mark.size > 0;
    const qsizetype unit = textUnitSize(mark.encoding);
    LineSplitter lines(device, mark.encoding);
    if (stamp) {
        lines.expect(*stamp);
    }
    // The bytes of a file of one byte per unit: what tells UTF-8 from the code page, and a NUL,
    // which none of its encodings holds.
    EncodingDetector detector;
    // Until the whole file is read a line is measured both ways: should it turn out not to be
    // UTF-8, its bytes are its characters. A line too long as UTF-8 is too long either way.
    qsizetype longestInBytes = 0;
    qsizetype longestLine = 0;
    qsizetype characters = 0;
    qsizetype bytesOfLine = 0;
    QByteArrayView piece;
    bool ends = false;
    while (lines.nextPiece(piece, ends)) {
        if (lines.lineNumber() != scan.lines) {
            scan.lines = lines.lineNumber();
            characters = 0;
            bytesOfLine = 0;
            if (lineStart) {
                lineStart(scan.lines, lines.lineStart());
            }
        }
        bytesOfLine += piece.size();
        if (unit == 2) {
            characters = (bytesOfLine + 1) / 2;
        } else {
            characters += utf8Characters(piece);
            detector.add(piece);
        }
        if (characters > maxLength) {
            scan.tooLongLine = scan.lines;
            break;
        }
        if (ends && unit == 1) {
            // Refused once its line is read, so that a line too long says so first.
            if (detector.holdsNul()) {
                throw FileError(ErrorNumber::Generic, QStringLiteral("Invalid procedure call or argument"),
                                nulBytesRefusal(lines.path()));
            }
            // A line end after the first byte of a sequence cuts it off.
            detector.add(lineEndBytes(lines.lineEnd()));
            if (bytesOfLine > longestInBytes) {
                longestInBytes = bytesOfLine;
                longestLine = scan.lines;
            }
        }
    }
    scan.stamp = lines.stamp();
    scan.encoding = marked ? mark.encoding : detector.encoding();
    if (scan.encoding != TextEncoding::Utf8 && unit == 1 && scan.tooLongLine == 0 && longestInBytes > maxLength) {
        scan.tooLongLine = longestLine;
    }
    device.seek(0);
    return scan;
}

TextLineReader::TextLineReader(QIODevice &device, TextEncoding encoding, qsizetype maxLength)
    : m_lines(device, encoding), m_encoding(encoding),
      // A byte order mark is dropped from line 1 below; elsewhere the character stays.
      m_decoder(textDecoder(encoding, PieceByPiece)), m_maxLength(maxLength)
{
    m_lines.seek(0, 1);
}

TextLineReader::TextLineReader(QIODevice &device, const TextScan &scan, qsizetype maxLength)
    : m_lines(device, scan.encoding), m_encoding(scan.encoding), m_decoder(textDecoder(scan.encoding, PieceByPiece)),
      m_maxLength(maxLength)
{
    if (scan.stamp) {
        m_lines.expect(*scan.stamp);
    }
    m_lines.seek(0, 1);
}

void TextLineReader::seek(qint64 offset, qsizetype lineNumber, qint64 expectedBytes)
{
    m_lines.seek(offset, lineNumber, expectedBytes);
}

TextLineReader::Read TextLineReader::next(QString *line)
{
    m_bytes.clear();
    qsizetype characters = 0;
    const bool utf8 = m_encoding == TextEncoding::Utf8;
    const qsizetype unit = textUnitSize(m_encoding);
    QByteArrayView piece;
    bool ends = false;
    bool any = false;
    while (!ends && m_lines.nextPiece(piece, ends)) {
        any = true;
        characters += utf8 ? utf8Characters(piece) : piece.size() / unit;
        if (characters > m_maxLength) {
            return Read::TooLong;
        }
        if (line != nullptr) {
            m_bytes += piece;
        }
    }
    if (!any) {
        return Read::End;
    }
    if (line != nullptr) {
        if (const ByteOrderMark mark = byteOrderMark(m_bytes);
            m_lines.lineNumber() == 1 && mark.size > 0 && mark.encoding == m_encoding) {
            m_bytes.remove(0, mark.size);
        }
        *line = decodePiece(m_decoder, m_encoding, m_bytes);
    }
    return Read::Line;
}

} // namespace kestrova
