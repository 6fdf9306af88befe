#include "platform/TextDecoding.h"

#include <QIODevice>

namespace kestrova
{

namespace
{

constexpr qint64 PieceSize = qint64(1) << 20;

} // namespace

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

QString decodeText(const QByteArray &bytes)
{
    if (const ByteOrderMark mark = byteOrderMark(bytes); mark.size > 0) {
        QString text = textDecoder(mark.encoding, PieceByPiece)(QByteArrayView(bytes).sliced(mark.size));
        if (textUnitSize(mark.encoding) == 2) {
            replaceLoneSurrogates(text);
        }
        return text;
    }
    // A sequence cut off by the end of the file is no UTF-8 either.
    QStringDecoder utf8(QStringDecoder::Utf8, PieceByPiece);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) {
        text = ansi(bytes);
        if (!ansi.hasError()) {
            return text;
        }
    }
    return QString::fromLatin1(bytes);
}

TextEncoding detectTextEncoding(QIODevice &device)
{
    // Whether every byte decodes, piece by piece, from the start.
    const auto fits = [&device](QStringDecoder decoder) {
        device.seek(0);
        for (QByteArray piece = device.read(PieceSize); !piece.isEmpty(); piece = device.read(PieceSize)) {
            // The decoder decodes only when its result is taken.
            const QString text = decoder(piece);
            if (decoder.hasError()) {
                return false;
            }
        }
        // A sequence cut off by the end of the file: a line end after it does not fit.
        const QString end = decoder("\n");
        return !decoder.hasError();
    };
    device.seek(0);
    if (const ByteOrderMark mark = byteOrderMark(device.peek(3)); mark.size > 0) {
        return mark.encoding;
    }
    TextEncoding encoding = TextEncoding::Latin1;
    if (fits(QStringDecoder(QStringDecoder::Utf8))) {
        encoding = TextEncoding::Utf8;
    } else if (QStringDecoder ansi("windows-1252"); ansi.isValid() && fits(std::move(ansi))) {
        encoding = TextEncoding::Windows1252;
    }
    device.seek(0);
    return encoding;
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
