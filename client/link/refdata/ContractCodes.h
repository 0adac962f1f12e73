// The text forms ClientLink gives contracts, spreads and prices: short codes,
// display names, the English month form, spread formulas and price texts.
// Pure helpers here; the forms that read the reference tables are TRefData's.
#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace clientlink {

// Replaces each leg letter 'A' to 'D' of a formula by its leg text; the
// result is cut to 100 characters.
std::string FillFormula(std::string_view formula, const std::array<std::string, 4>& legs);

// English month form of a contract number ("2105" -> " MAY21",
// "2105C3000" -> " MAY21C3000"); texts without a month stay unchanged.
std::string EnglishMonthForm(std::string_view number);

// The commodity code of a contract text ("ZCE|F|AP|605" -> "ZCE|F|AP").
std::string CommodityOfCode(std::string_view code);

// Price text into out (room for 20 characters and the terminator): decimal
// with `precision` places (at most 8) or a fraction of `denominator` when it
// is 2 or more. 0 with an empty text for a value out of range.
int FormatPrice(double price, int precision, int denominator, char* out, bool showDenominator,
                bool groupThousands);
inline constexpr std::size_t kPriceTextSize = 21;

// A language text used as a pattern: each "%s" takes the next argument
// ("%%" is a percent sign; any other '%' is copied as it is), so texts from
// language files never act as printf formats.
std::string FormatTextArgs(std::string_view pattern, std::initializer_list<std::string_view> args);

// Parts of a contract text: exchange|T|commodity|contract. False when the
// text lacks the separator after the commodity.
struct TCodeParts {
  std::string_view Exchange;
  char Type = 0;
  std::string_view Commodity;
  std::string_view Contract;  // everything after the third '|'
};
bool SplitCode(std::string_view code, TCodeParts& parts);

}  // namespace clientlink
