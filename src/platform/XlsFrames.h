#pragma once

// The framed form in which the .xls reader process hands a workbook back. Plain C++, since the
// reader process links no Qt.
//
// The stream starts with the four bytes of XlsStreamMagic; then come frames, each one byte of
// kind, four bytes of payload length (little-endian) and the payload. Numbers in payloads are
// little-endian; texts are UTF-8 without a terminator.

#include <cstdint>
#include <string>

namespace kestrova::xlsframes
{

inline constexpr char StreamMagic[4] = {'K', 'X', 'R', '1'};

enum Kind : unsigned char {
    SheetName = 'N',    //!< one per worksheet, in workbook order: the name
    Protected = 'P',    //!< the workbook is protected by a password; no payload
    LibraryError = 'F', //!< the library refused the file: i32 error code
    Dimensions = 'D',   //!< the selected sheet's size: u32 rows, u32 columns
    Cell = 'C',         //!< u32 row (from 0), u32 column (from 0), u8 cell kind, then its value
    End = 'E',          //!< the last frame of a whole stream; no payload
};

enum CellKind : unsigned char {
    Integer = 1,  //!< i64
    Double = 2,   //!< IEEE double, 8 bytes
    Text = 3,     //!< UTF-8
    Date = 4,     //!< UTF-8 text yyyy-MM-dd
    DateTime = 5, //!< UTF-8 text yyyy-MM-dd HH:mm:ss
    Time = 6,     //!< UTF-8 text HH:mm:ss
};

//! The library's error number (in a LibraryError frame) for memory it could not have: the file
//! needs more than the reader's cap allows.
inline constexpr std::int32_t LibraryOutOfMemory = -4;

//! The reader's exit status when its own memory ran out under its cap.
inline constexpr int OutOfMemoryExit = 5;

inline constexpr std::uint32_t HeaderSize = 5;
//! The longest payload the reader may send: the text of a cell of the longest kind
//! an .xls holds (BIFF8 strings count up to 65,535 characters), with room to spare.
inline constexpr std::uint32_t MaxPayload = 1u << 20;

inline void putU32(std::string &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

inline void putU64(std::string &out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

inline std::uint32_t getU32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

inline std::uint64_t getU64(const unsigned char *p)
{
    return std::uint64_t(getU32(p)) | (std::uint64_t(getU32(p + 4)) << 32);
}

} // namespace kestrova::xlsframes
