#include "platform/TextLines.h"

#include <QIODevice>

namespace kestrova
{

namespace
{

constexpr qint64 PieceSize = qint64(1) << 20;

//! The characters of UTF-8 bytes: every byte that does not continue a sequence.
qsizetype utf8Characters(QByteArrayView bytes)
{
    qsizetype count = 0;
    for (const char byte : bytes) {
        count += (quint8(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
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

LineSplitter::LineSplitter(QIODevice &device) : m_device(device) {}

void LineSplitter::seek(qint64 offset, qsizetype lineNumber)
{
    m_device.seek(offset);
    m_buffer.clear();
    m_pos = 0;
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
    const QByteArray piece = m_device.read(PieceSize);
    if (piece.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_bufferStart += m_pos;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    m_buffer += piece;
    return true;
}

bool LineSplitter::nextPiece(QByteArrayView &bytes, bool &ends)
{
    // A CR as the last byte held needs the next one to tell CR LF from a lone CR.
    while (m_pos >= m_buffer.size() || (m_pos + 1 == m_buffer.size() && m_buffer.at(m_pos) == '\r' && !m_atEnd)) {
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
    while (at < size && data[at] != '\n' && data[at] != '\r') {
        ++at;
    }
    bytes = QByteArrayView(data + from, at - from);
    ends = false;
    if (at == size) {
        m_pos = at;
        return true;
    }
    if (data[at] == '\n') {
        m_lineEnd = LineEnd::Lf;
        m_pos = at + 1;
    } else if (at + 1 < size) {
        m_lineEnd = data[at + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
        m_pos = at + (m_lineEnd == LineEnd::CrLf ? 2 : 1);
    } else if (m_atEnd) {
        m_lineEnd = LineEnd::Cr;
        m_pos = at + 1;
    } else {
        // The CR is looked at again once the next byte is held.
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
    device.seek(0);
    LineSplitter lines(device);
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool isUtf8 = true;
    // While the file still reads as UTF-8 a line is measured both ways: should it turn out not to
    // be, its bytes are its characters. A line too long as UTF-8 is too long either way.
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
        if (isUtf8) {
            characters += utf8Characters(piece);
            // The decoder checks only what it is asked to decode; the text itself is not wanted.
            const QString text = utf8(piece);
            isUtf8 = !utf8.hasError();
        }
        if (!isUtf8) {
            characters = bytesOfLine;
        }
        if (characters > maxLength) {
            scan.tooLongLine = scan.lines;
            break;
        }
        if (ends && isUtf8) {
            // A line end after the first byte of a sequence is no UTF-8 either.
            const QString text = utf8(lineEndBytes(lines.lineEnd()));
            isUtf8 = !utf8.hasError();
            if (bytesOfLine > longestInBytes) {
                longestInBytes = bytesOfLine;
                longestLine = scan.lines;
            }
        }
    }
    if (isUtf8) {
        scan.encoding = TextEncoding::Utf8;
    } else {
        if (scan.tooLongLine == 0 && longestInBytes > maxLength) {
            scan.tooLongLine = longestLine;
        }
        scan.encoding = scan.tooLongLine == 0 ? detectTextEncoding(device) : TextEncoding::Windows1252;
    }
    device.seek(0);
    return scan;
}

TextLineReader::TextLineReader(QIODevice &device, TextEncoding encoding, qsizetype maxLength)
    : m_lines(device), m_encoding(encoding),
      // A byte order mark is dropped from line 1 below; elsewhere the character stays.
      m_decoder(textDecoder(encoding, QStringConverter::Flag::ConvertInitialBom)), m_maxLength(maxLength)
{
    m_lines.seek(0, 1);
}

void TextLineReader::seek(qint64 offset, qsizetype lineNumber)
{
    m_lines.seek(offset, lineNumber);
}

TextLineReader::Read TextLineReader::next(QString *line)
{
    m_bytes.clear();
    qsizetype characters = 0;
    const bool utf8 = m_encoding == TextEncoding::Utf8;
    QByteArrayView piece;
    bool ends = false;
    bool any = false;
    while (!ends && m_lines.nextPiece(piece, ends)) {
        any = true;
        characters += utf8 ? utf8Characters(piece) : piece.size();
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
        if (utf8 && m_lines.lineNumber() == 1 && m_bytes.startsWith("\xEF\xBB\xBF")) {
            m_bytes.remove(0, 3);
        }
        *line = m_decoder(m_bytes);
    }
    return Read::Line;
}

} // namespace kestrova
