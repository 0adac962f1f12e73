// Price texts of the quote source: decimal with an optional thousands
// grouping, or a fraction over the commodity's denominator.
#pragma once
#include <cstddef>

#include "korvane/VornApi.h"

namespace marketfeed {

inline constexpr int kPriceTextFlagThousands = 1;    // group the whole part by three digits
inline constexpr int kPriceTextFlagDenominator = 2;  // fractions end in "/denominator"

// Writes at most min(size, 21) bytes with the terminator; 1 when written, 0
// (and an empty text) for NaN or magnitudes of 2^53 and above or below 2^-52.
int FormatPriceText(double price, int precision, int denominator, char* out, std::size_t size, int flags);

// The price-text slots of every quote source (42 and 43): a size of 0 or
// less, or a contract without a commodity, gives 0 and leaves out alone.
int FormatPriceSlot(double price, int precision, int denominator, char* out, int size, int flags);
int FormatContractPriceSlot(double price, const korvane::TContract* contract, char* out, int size, int flags);

}  // namespace marketfeed
