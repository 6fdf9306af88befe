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

QString decodeText(const QByteArray &bytes)
{
    if (const ByteOrderMark mark = byteOrderMark(bytes); mark.size > 0) {
        return textDecoder(mark.encoding,
                           QStringConverter::Flag::ConvertInitialBom)(QByteArrayView(bytes).sliced(mark.size));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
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
        return true;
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
