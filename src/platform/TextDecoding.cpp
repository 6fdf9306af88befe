#include "platform/TextDecoding.h"

#include <algorithm>
#include <cstring>

namespace kestrova
{

ByteOrderMark byteOrderMark(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF")) {
        return {TextEncoding::Utf8, 3};
    }
    if (start.startsWith("\xFF\xFE")) {
        return {TextEncoding::Utf16LE, 2};
    }
    if (start.startsWith("\xFE\xFF")) {
        return {TextEncoding::Utf16BE, 2};
    }
    return {};
}

void replaceLoneSurrogates(QString &text)
{
    const qsizetype size = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype at = 0;
    // Most texts hold none: look before the text is copied for writing.
    while (at < size && !QChar::isSurrogate(units[at])) {
        ++at;
    }
    if (at == size) {
        return;
    }
    QChar *chars = text.data();
    while (at < size) {
        if (QChar::isHighSurrogate(chars[at].unicode()) && at + 1 < size && chars[at + 1].isLowSurrogate()) {
            at += 2;
            continue;
        }
        if (chars[at].isSurrogate()) {
            chars[at] = QChar::ReplacementCharacter;
        }
        ++at;
    }
}

QString decodePiece(QStringDecoder &decoder, TextEncoding encoding, QByteArrayView bytes)
{
    if (textUnitSize(encoding) == 1) {
        return decoder(bytes);
    }
    const bool odd = bytes.size() % 2 != 0;
    QString text = decoder(bytes.first(bytes.size() - (odd ? 1 : 0)));
    if (odd) {
        text += QChar::ReplacementCharacter;
    }
    replaceLoneSurrogates(text);
    return text;
}

TextEncoding textEncoding(QByteArrayView bytes)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    if (mark.size > 0) {
        return mark.encoding;
    }
    EncodingDetector detector;
    detector.add(bytes);
    return detector.encoding();
}

QString decodeText(const QByteArray &bytes)
{
    const TextEncoding encoding = textEncoding(bytes);
    QStringDecoder decoder = textDecoder(encoding, PieceByPiece);
    return decodePiece(decoder, encoding, QByteArrayView(bytes).sliced(byteOrderMark(bytes).size));
}

QByteArray encodeText(QStringView text, TextEncoding encoding, bool mark, bool *ok)
{
    QStringEncoder encoder;
    switch (encoding) {
    case TextEncoding::Utf8:
        encoder = QStringEncoder(QStringEncoder::Utf8);
        break;
    case TextEncoding::Utf16LE:
        encoder = QStringEncoder(QStringEncoder::Utf16LE);
        break;
    case TextEncoding::Utf16BE:
        encoder = QStringEncoder(QStringEncoder::Utf16BE);
        break;
    case TextEncoding::Windows1252:
        encoder = QStringEncoder("windows-1252");
        mark = false;
        break;
    case TextEncoding::Latin1:
        encoder = QStringEncoder(QStringEncoder::Latin1);
        mark = false;
        break;
    }
    QByteArray bytes = encoder(text);
    // A code page's encoder puts a substitute where it cannot encode, not always saying so: the
    // bytes must read back as the text.
    bool encoded = encoder.isValid() && !encoder.hasError();
    if (encoded && (encoding == TextEncoding::Windows1252 || encoding == TextEncoding::Latin1)) {
        QStringDecoder decoder = textDecoder(encoding);
        const QString back = decoder(bytes);
        encoded = back == text && !decoder.hasError();
    }
    if (ok != nullptr) {
        *ok = encoded;
    }
    if (!encoded) {
        return {};
    }
    if (mark) {
        bytes.prepend(encoding == TextEncoding::Utf8      ? "\xEF\xBB\xBF"
                      : encoding == TextEncoding::Utf16LE ? "\xFF\xFE"
                                                          : "\xFE\xFF");
    }
    return bytes;
}

QString nulBytesRefusal(const QString &path)
{
    return QLatin1Char('\'') + path +
           QStringLiteral("' holds NUL bytes, so it is no text file that can be read; if it is UTF-16, save it with a "
                          "byte order mark.");
}

QString textFileRefusal(const QString &path, QByteArrayView bytes)
{
    if (textUnitSize(byteOrderMark(bytes).encoding) == 2 || !bytes.contains('\0')) {
        return {};
    }
    return nulBytesRefusal(path);
}

qsizetype EncodingDetector::step(const uchar *bytes, qsizetype size)
{
    const uchar lead = bytes[0];
    qsizetype length = 0;
    // The range of the byte after the lead, which rules out overlong forms, surrogates and what
    // lies past U+10FFFF.
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    qsizetype taken = 1;
    for (; taken < length; ++taken) {
        if (taken == size) {
            return 0;
        }
        const uchar next = bytes[taken];
        if (next < low || next > high) {
            break;
        }
        low = 0x80;
        high = 0xBF;
    }
    for (qsizetype i = 0; i < taken; ++i) {
        m_high[(bytes[i] >> 6) & 1] |= quint64(1) << (bytes[i] & 63);
    }
    content();
    if (taken == length) {
        ++m_sequences;
        m_endSinceSequence = false;
        // A sequence after the first stray shares its line or a later one.
        m_strayBeforeLastLine = m_strayBeforeLastLine || m_strays > 0;
    } else {
        // What began a sequence and broke off is one damaged place, as the decoder shows it.
        if (m_strays == 0) {
            m_strayAfterSequenceLines = m_sequences > 0 && m_endSinceSequence;
        }
        ++m_strays;
    }
    return taken;
}

void EncodingDetector::lineEnd()
{
    m_endSinceSequence = true;
    m_endAfterStray = m_endAfterStray || m_strays > 0;
}

void EncodingDetector::content()
{
    m_strayBeforeLastLine = m_strayBeforeLastLine || m_endAfterStray;
}

void EncodingDetector::add(QByteArrayView piece)
{
    const auto *bytes = reinterpret_cast<const uchar *>(piece.data());
    const qsizetype size = piece.size();
    qsizetype at = 0;
    if (m_carried > 0) {
        // The sequence that the last piece ended inside, with what this one adds to it; what was
        // carried was a valid start, so the step ends past it or not at all.
        uchar joined[6] = {};
        std::memcpy(joined, m_carry, size_t(m_carried));
        const qsizetype added = std::min<qsizetype>(size, 3);
        std::memcpy(joined + m_carried, bytes, size_t(added));
        const qsizetype taken = step(joined, m_carried + added);
        if (taken == 0) {
            std::memcpy(m_carry + m_carried, bytes, size_t(added));
            m_carried += added;
            return;
        }
        at = std::max<qsizetype>(taken - m_carried, 0);
        m_carried = 0;
    }
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Tops = 0x8080808080808080ULL;
    const auto holds = [](quint64 word, uchar byte) {
        const quint64 x = word ^ (Ones * byte);
        return ((x - Ones) & ~x & Tops) != 0;
    };
    while (at < size) {
        // Eight bytes at a time while they are below 128; a NUL among them shows in the mask.
        // Between a stray and the next line's first byte each byte counts, so they go one by one.
        for (; at + 8 <= size && !(m_endAfterStray && !m_strayBeforeLastLine); at += 8) {
            quint64 word = 0;
            std::memcpy(&word, bytes + at, 8);
            if ((word & Tops) != 0) {
                break;
            }
            if (holds(word, 0)) {
                m_nul = true;
            }
            if ((!m_endSinceSequence || (m_strays > 0 && !m_endAfterStray)) &&
                (holds(word, '\n') || holds(word, '\r'))) {
                break;
            }
        }
        if (at == size) {
            break;
        }
        if (bytes[at] < 0x80) {
            m_nul = m_nul || bytes[at] == 0;
            if (bytes[at] == '\n' || bytes[at] == '\r') {
                lineEnd();
            } else {
                content();
            }
            ++at;
            continue;
        }
        const qsizetype taken = step(bytes + at, size - at);
        if (taken == 0) {
            m_carried = size - at;
            std::memcpy(m_carry, bytes + at, size_t(m_carried));
            return;
        }
        at += taken;
    }
}

TextEncoding EncodingDetector::encoding() const
{
    // A sequence cut off by the end is the last stray, and the first when it is alone.
    const bool cut = m_carried > 0;
    const qint64 strays = m_strays + (cut ? 1 : 0);
    const bool afterSequenceLines = m_strays > 0 ? m_strayAfterSequenceLines : m_sequences > 0 && m_endSinceSequence;
    const bool inLastLine = !m_strayBeforeLastLine && !(cut && m_endAfterStray);
    if (strays == 0 || m_sequences > strays || (m_sequences == strays && afterSequenceLines && inLastLine)) {
        return TextEncoding::Utf8;
    }
    // A code page of one byte per character decodes each byte alone: the bytes seen tell whether
    // it holds them all.
    QByteArray seen;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        if (((m_high[(byte >> 6) & 1] >> (byte & 63)) & 1) != 0) {
            seen += char(byte);
        }
    }
    if (QStringDecoder ansi("windows-1252"); ansi.isValid()) {
        const QString text = ansi(seen);
        if (!ansi.hasError()) {
            return TextEncoding::Windows1252;
        }
    }
    return TextEncoding::Latin1;
}

QString decodeUtf8(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QStringDecoder(QStringDecoder::Utf8, PieceByPiece)(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString scriptTextRefusal(const QString &path, QStringView text)
{
    if (!text.contains(QChar(u'\0'))) {
        return {};
    }
    return QLatin1Char('\'') + path + QStringLiteral("' holds a NUL character, which no script may hold.");
}

QStringDecoder textDecoder(TextEncoding encoding, QStringConverter::Flags flags)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8, flags);
    case TextEncoding::Windows1252:
        return QStringDecoder("windows-1252", flags);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, flags);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, flags);
    case TextEncoding::Latin1:
        break;
    }
    return QStringDecoder(QStringDecoder::Latin1, flags);
}

} // namespace kestrova
