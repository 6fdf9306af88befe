#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

class QIODevice;

namespace kestrova
{

//! The longest line (or record) of a text file that the program reads, in characters. A file is
//! read record by record, so only this much of it is held at once.
constexpr qsizetype MaxTextLineLength = qsizetype(1) << 20;

//! The text of a file that a person wrote. A byte order mark of UTF-8, UTF-16LE or UTF-16BE
//! chooses the decoding, as the tools that export UTF-16 expect, and is dropped. Without one:
//! UTF-8 when the bytes are valid UTF-8, else the Windows code page such files were written in
//! (Windows-1252). Whatever stands for no character (a sequence that does not decode, a unit cut
//! off by the end, a lone surrogate) becomes U+FFFD, and a U+FEFF after the mark stays, as
//! decodeLine does for one line.
QString decodeText(const QByteArray &bytes);

//! How a file that a person wrote is decoded, chosen by the rule of decodeText.
enum class TextEncoding { Utf8, Windows1252, Latin1, Utf16LE, Utf16BE };

//! The encoding that a byte order mark at the start of the bytes names, with the mark's length.
struct ByteOrderMark {
    TextEncoding encoding = TextEncoding::Utf8;
    qsizetype size = 0; // 0: no mark
};
ByteOrderMark byteOrderMark(QByteArrayView start);

//! The bytes of one character unit: 2 for UTF-16, else 1.
inline qsizetype textUnitSize(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE ? 2 : 1;
}

//! Reads the device once, in pieces, to choose its encoding by the rule of decodeText; the device
//! is put back at its start.
TextEncoding detectTextEncoding(QIODevice &device);

//! A decoder of that encoding, kept across pieces of one file.
QStringDecoder textDecoder(TextEncoding encoding, QStringConverter::Flags flags = QStringConverter::Flag::Default);

//! The flags of a decoder that decodes each piece on its own, by the rule of decodeText: what a
//! piece leaves unfinished at its end is U+FFFD in that piece, never the start of the next one,
//! and a U+FEFF that starts a piece is kept as the character it is.
constexpr QStringConverter::Flags PieceByPiece =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

//! Puts U+FFFD in place of every surrogate that is not one half of a pair: no encoding that the
//! program writes can hold one, and each writer would otherwise put something else in its place.
void replaceLoneSurrogates(QString &text);

//! UTF-8 that the program or a database wrote, by the rule of decodeText: a U+FEFF that starts it
//! is the value's first character (QString::fromUtf8 would drop it as a byte order mark).
QString decodeUtf8(QByteArrayView bytes);

//! Why the text read from path cannot become part of a script: a NUL character, which a target
//! takes for the end of the statement's text. Empty when it can.
QString scriptTextRefusal(const QString &path, QStringView text);

} // namespace kestrova
