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

//! The text of a file that a person wrote: UTF-8 when the bytes are valid UTF-8 (a byte order
//! mark is dropped), else the Windows code page such files were written in (Windows-1252).
QString decodeText(const QByteArray &bytes);

//! How a file that a person wrote is decoded, chosen by the rule of decodeText.
enum class TextEncoding { Utf8, Windows1252, Latin1 };

//! Reads the device once, in pieces, to choose its encoding by the rule of decodeText; the device
//! is put back at its start.
TextEncoding detectTextEncoding(QIODevice &device);

//! A decoder of that encoding, kept across pieces of one file.
QStringDecoder textDecoder(TextEncoding encoding, QStringConverter::Flags flags = QStringConverter::Flag::Default);

} // namespace kestrova
