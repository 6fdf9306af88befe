#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace kestrova
{

//! The longest line (or record) of a text file that the program reads, in characters. A file is
//! read record by record, so only this much of it is held at once.
constexpr qsizetype MaxTextLineLength = qsizetype(1) << 20;

//! The text of a file that a person wrote. A byte order mark of UTF-8, UTF-16LE or UTF-16BE
//! chooses the decoding, as the tools that export UTF-16 expect, and is dropped. Without one:
//! UTF-8 when the bytes hold more valid UTF-8 sequences of more than one byte than bytes that are
//! no UTF-8 (a stray byte in a UTF-8 file damages its own place alone), or as many when the
//! strays all lie in the last line and the sequences all before it; else the Windows code page
//! such files were written in (Windows-1252). A stray weighs more than a sequence because a
//! code-page file makes sequences by chance: an upper-case accented letter followed by a
//! punctuation byte (’ ” « » ° – or a no-break space) is one. Whatever stands for no character (a
//! sequence that does not decode, a unit cut off by the end, a lone surrogate) becomes U+FFFD,
//! and a U+FEFF after the mark stays, as TextLineReader does for one line.
QString decodeText(const QByteArray &bytes);

//! Why the text file at path is not read: NUL bytes, which no text in an 8-bit encoding holds and
//! every line of a UTF-16 file saved without its mark does. The one wording of every reader.
QString nulBytesRefusal(const QString &path);

//! nulBytesRefusal when the bytes of the file at path, read whole, are read in an 8-bit encoding
//! and hold a NUL byte; empty when they can be read.
QString textFileRefusal(const QString &path, QByteArrayView bytes);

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

//! Chooses the encoding of bytes without a byte order mark by the rule of decodeText, from the
//! bytes given piece by piece in their order, so that a file is judged in the one pass that
//! reads it; and tells whether they hold a NUL byte.
class EncodingDetector
{
public:
    void add(QByteArrayView bytes);
    //! The encoding of all the bytes given; a sequence cut off by their end is no UTF-8.
    TextEncoding encoding() const;
    bool holdsNul() const { return m_nul; }

private:
    //! The bytes that one step takes from the start: a character or one byte that is no UTF-8;
    //! 0 when the bytes end inside a sequence.
    qsizetype step(const uchar *bytes, qsizetype size);

    //! Notes a line end, or another byte, for where the strays lie.
    void lineEnd();
    void content();

    qint64 m_sequences = 0; // valid UTF-8 sequences of more than one byte
    qint64 m_strays = 0;    // places where the bytes are no UTF-8
    // Where the strays lie: whether a line end came after the last sequence, whether the first
    // stray's line holds no sequence and follows one that does, and whether anything but line
    // ends came after it in a later line.
    bool m_endSinceSequence = false;
    bool m_strayAfterSequenceLines = false;
    bool m_endAfterStray = false;
    bool m_strayBeforeLastLine = false;
    quint64 m_high[2] = {}; // which bytes above 127 were seen, for the code page's own check
    uchar m_carry[3] = {};  // a sequence that the last piece ended inside
    qsizetype m_carried = 0;
    bool m_nul = false;
};

//! The encoding that decodeText reads the bytes in: a byte order mark's, else the detector's.
TextEncoding textEncoding(QByteArrayView bytes);

//! The text in that encoding, with the encoding's byte order mark first when mark is set (UTF-8
//! and UTF-16 only). Empty, with ok false, when the encoding cannot hold a character of it.
QByteArray encodeText(QStringView text, TextEncoding encoding, bool mark, bool *ok = nullptr);

//! A decoder of that encoding, kept across pieces of one file.
QStringDecoder textDecoder(TextEncoding encoding, QStringConverter::Flags flags = QStringConverter::Flag::Default);

//! The flags of a decoder that decodes each piece on its own, by the rule of decodeText: what a
//! piece leaves unfinished at its end is U+FFFD in that piece, never the start of the next one,
//! and a U+FEFF that starts a piece is kept as the character it is.
constexpr QStringConverter::Flags PieceByPiece =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

//! The bytes in that encoding, decoded on their own by a PieceByPiece decoder of it: for UTF-16
//! an odd last byte is U+FFFD (the decoder would keep a byte given alone for the next call) and
//! every lone surrogate is too.
QString decodePiece(QStringDecoder &decoder, TextEncoding encoding, QByteArrayView bytes);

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
