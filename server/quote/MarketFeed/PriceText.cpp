/*
 * Turns a price into a short C string, either a rounded decimal or a whole part plus a fraction
 * over the denominator. The two slot functions turn away unusable arguments and pass on to
 * FormatPriceText, which does the writing; the contract form takes precision and denominator from
 * the commodity.
 */
#include "PriceText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace marketfeed {

int FormatPriceText(double price, int precision, int denominator, char* out, std::size_t size, int flags) {
  if (out == nullptr || size == 0) return 0;
  const std::size_t room = std::min<std::size_t>(size, 21);
  // Emptied before the range test, so a refused price leaves an empty text.
  out[0] = 0;
  const double magnitude = std::fabs(price);
  if (std::isnan(price) || (price != 0 && (magnitude >= std::ldexp(1.0, 53) || magnitude < std::ldexp(1.0, -52))))
    return 0;
  std::string text = price < 0 ? "-" : "";  // -0.0 is not below 0
  if (denominator < 2) {
    const int places = std::clamp(precision, 0, 8);
    // Half a unit of the last place is added once and the digits are then cut: 1234.5 with 2
    // places becomes 1234.505 and prints 1234.50.
    double value = magnitude + 0.5 * std::pow(10.0, -places);
    // The whole part as a 64-bit number: prices above 2^32 keep their digits.
    std::string whole = std::to_string(static_cast<unsigned long long>(std::floor(value)));
    if (places > 0 && (flags & kPriceTextFlagThousands) != 0) {
      std::string grouped;
      for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
      }
      // Commas that would not fit with the terminator are given up, rather than losing decimals.
      if (text.size() + grouped.size() + 1 + static_cast<std::size_t>(places) < room) whole = grouped;
    }
    text += whole;
    if (places > 0) {
      text += '.';
      for (int k = 0; k < places; ++k) {
        value *= 10;
        text += static_cast<char>('0' + static_cast<int>(std::fmod(std::floor(value), 10.0)));
      }
    }
  } else {
    const double whole = std::floor(magnitude);
    // 5.25 over 4 gives "5+1"; 0.5 over 4 has no whole part and gives "2".
    if (whole != 0) text += std::to_string(static_cast<unsigned long long>(whole)) + "+";
    text += std::to_string(static_cast<unsigned long long>(std::floor(denominator * (magnitude - whole) + 0.5)));
    if ((flags & kPriceTextFlagDenominator) != 0) text += "/" + std::to_string(denominator);
  }
  const std::size_t n = std::min(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return 1;
}

int FormatPriceSlot(double price, int precision, int denominator, char* out, int size, int flags) {
  // A negative size must stop here, as the cast would make it huge.
  if (out == nullptr || size <= 0) return 0;
  return FormatPriceText(price, precision, denominator, out, static_cast<std::size_t>(size), flags);
}

int FormatContractPriceSlot(double price, const korvane::TContract* contract, char* out, int size, int flags) {
  if (contract == nullptr || contract->Commodity == nullptr) return 0;
  const korvane::TCommodityCore& k = contract->Commodity->Core;
  return FormatPriceSlot(price, k.Precision, k.Denominator, out, size, flags);
}

}  // namespace marketfeed
