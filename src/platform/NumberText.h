#pragma once

#include <QString>

#include <optional>

namespace kestrova
{

//! The most digits a number is written out in. A numeric column of the servers keeps about
//! 130,000 digits before its point; a text whose exponent asks for more is no number any column
//! holds, and writing it out would only fill the memory.
constexpr qsizetype MaxWrittenOutDigits = 150'000;

//! A number in decimal digits, without an exponent: an optional sign, digits with at most one
//! point, then an optional exponent ("1.5e3", "2E-3", "+7"), blanks around it allowed. The digits
//! are moved by the exponent, never computed, so that none is lost: "1.5e3" gives "1500",
//! "2E-3" gives "0.002". Leading zeros and trailing decimal zeros are left out, as is a point
//! without decimals and the sign of zero. Nothing for a text that is no such number, or one
//! that would be written out in more than maxDigits digits.
std::optional<QString> fWrittenOutNumber(QStringView text, QChar point, qsizetype maxDigits = MaxWrittenOutDigits);

//! A double in the fewest digits that give it back, written out as fWrittenOutNumber writes
//! them; nothing for an infinity or not a number.
std::optional<QString> fDoubleDigits(double value, QChar point);

//! Whether a number as a file writes it ("12345678901234567890", "1.2345678901234567E+19") has
//! more significant digits than a double gives back unchanged (15), so that only its text keeps it.
bool fHasMoreDigitsThanADouble(QStringView text);

//! A count, or a number that a message names beside counts (a sequence's last value), as the
//! messages the user reads write it: its digits grouped as the user's locale groups them, so that
//! the numbers of one message are written alike ("1,000 rows ... continues after 1,000").
QString fCountText(qint64 number);

} // namespace kestrova
