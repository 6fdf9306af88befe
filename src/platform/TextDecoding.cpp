#include "platform/TextDecoding.h"

#include <QIODevice>

namespace kestrova
{

namespace
{

constexpr qint64 PieceSize = qint64(1) << 20;

} // namespace

QString decodeText(const QByteArray &bytes)
{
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
    case TextEncoding::Latin1:
        break;
    }
    return QStringDecoder(QStringDecoder::Latin1, flags);
}

} // namespace kestrova
