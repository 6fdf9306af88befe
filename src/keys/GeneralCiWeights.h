#pragma once

#include <span>
#include <utility>

namespace kestrova::textCollation
{

//! MariaDB's utf8mb4_general_ci as the server weighs one code point of the Basic Multilingual
//! Plane: (code point, weight) for each code point whose weight is not the code point itself,
//! in ascending order. Written from a live server by scripts/make-general-ci-weights.
extern const std::span<const std::pair<char16_t, char16_t>> GeneralCiWeights;
//! The one weight it gives every code point past U+FFFF.
extern const char16_t GeneralCiSupplementaryWeight;

} // namespace kestrova::textCollation
