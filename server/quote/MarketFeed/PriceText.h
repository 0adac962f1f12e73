// Price texts of the quote source: decimal with an optional thousands
// grouping, or a fraction over the commodity's denominator.
#pragma once
#include <cstddef>

namespace marketfeed {

inline constexpr int kPriceTextFlagThousands = 1;    // group the whole part by three digits
inline constexpr int kPriceTextFlagDenominator = 2;  // fractions end in "/denominator"

// Writes at most min(size, 21) bytes with the terminator; 1 when written, 0
// (and an empty text) for NaN or magnitudes of 2^53 and above or below 2^-52.
int FormatPriceText(double price, int precision, int denominator, char* out, std::size_t size, int flags);

}  // namespace marketfeed
