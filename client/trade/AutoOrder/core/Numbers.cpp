/*
 * Converts prices and amounts between doubles and text, and rounds and compares them with a
 * tolerance. Formatting runs through one printf helper; a fraction price is split first and falls
 * back to decimals when its whole part does not fit an int. Values are range-checked or clamped
 * before they become integers, because C++ leaves the conversion of an out-of-range double
 * undefined. The functions share no state, so they can be called in any order.
 */
#include "Numbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "MatchPattern.h"
#include "Texts.h"
#include "korvane/VornApi.h"

namespace autoorder {
namespace {

// printf into a string of the size the text needs.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs a copy made beforehand.
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra byte is for the terminating zero, which lands on the string's own terminator.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// atoi's reading (leading blanks, a sign, digits) held to int's range.
int ReadInt(const std::string& text) {
  errno = 0;
  // strtoll stops at the limits of long long, so even a very long run of digits ends at INT_MAX or
  // INT_MIN after the clamp. Text without digits gives 0.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

constexpr int kMaxDecimals = 340;

}  // namespace

double ParseFractionText(const std::string& text) {
  const std::vector<std::string> plus = SplitText(text, '+');
  if (plus.size() < 2) return 0.0;
  const int whole = ReadInt(plus[0]);
  const std::vector<std::string> slash = SplitText(plus[1], '/');
  if (slash.size() < 2) return 0.0;
  const int denominator = ReadInt(slash[1]);
  if (denominator == 0) return 0.0;  // no price, as for any text it cannot read
  // "105+16/32" gives 105 + 16/32 = 105.5. A negative price carries the sign in both parts,
  // "-2+-1/4" for -2.25, which is also how FormatPrice writes it. Without the cast the integer
  // division would drop the fraction.
  return whole + static_cast<double>(ReadInt(slash[0])) / denominator;
}

bool SplitFraction(double price, int denominator, TFraction& out) {
  out = {0, 0, denominator};
  if (!std::isfinite(price)) return false;
  const double whole = std::trunc(price);
  if (whole < static_cast<double>(INT_MIN) || whole > static_cast<double>(INT_MAX)) return false;
  out.whole = static_cast<int>(whole);
  // Rounded as printf rounds it, read back from the text.
  const std::string rounded = Printf("%0.*lf", 0, (price - whole) * denominator);
  out.numerator = ReadInt(rounded);
  return true;
}

std::string FormatPrice(double price, int precision, int denominator, unsigned extraDecimals) {
  if (denominator >= 2) {
    TFraction f;
    if (SplitFraction(price, denominator, f)) return Printf("%d+%d/%d", f.whole, f.numerator, f.denominator);
  }
  // The sum is taken in 64 bits because int plus unsigned would wrap for a negative precision.
  // Precision 2 with 1 extra decimal shows 105.5 as "105.500".
  const long long decimals = std::clamp<long long>(static_cast<long long>(precision) + extraDecimals, 0, kMaxDecimals);
  return Printf("%0.*f", static_cast<int>(decimals), price);
}

std::string FormatPrice(double price, const korvane::TCommodityCore& commodity, unsigned extraDecimals) {
  const int precision = commodity.Precision;  // packed fields: copied before use
  const int denominator = commodity.Denominator;
  return FormatPrice(price, precision, denominator, extraDecimals);
}

std::wstring FormatDouble(double value, unsigned decimals) {
  const std::string text = Printf("%0.*f", static_cast<int>(std::min<unsigned>(decimals, kMaxDecimals)), value);
  return std::wstring(text.begin(), text.end());  // digits, sign and point only
}

std::wstring FormatAmount(double value) {
  if (std::isnan(value)) value = 0;
  // The shift moves the rounding point: 1.0046 becomes 1.0051 and shows as "1.01", while 1.004
  // becomes 1.0045 and shows as "1.00".
  double shifted = value < 0 ? value - 0.0005 : value + 0.0005;
  std::string text;
  if (shifted > 1e20 || shifted < -1e20) {
    text = Printf("%e", shifted);
  } else {
    if (std::fabs(shifted) < 1e-6) shifted = 0;
    text = Printf("%.2f", shifted);
    // Small negative amounts would keep their sign: -0.001 becomes -0.0015, which prints as
    // "-0.00".
    if (text == "-0.00") text = "0.00";
  }
  return std::wstring(text.begin(), text.end());
}

int RoundHalfAway(double x, double h) {
  const double r = std::trunc(x > 0 ? x + h : x - h);
  // clamp does not remove a NaN, and casting one to int is undefined, so it is caught first.
  if (std::isnan(r)) return 0;
  return static_cast<int>(std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

double RoundToTick(double price, int, double tick) {
  // Written as a negation so that a NaN tick is refused as well.
  if (!(tick > 0) || !std::isfinite(price)) return price;
  const double ticks = price / tick;
  const double r = std::trunc(ticks > 0 ? ticks + 0.5 : ticks - 0.5);
  // 9.0e18 lies below the largest long long, so the cast in the next line cannot overflow. For
  // price 10.13 and tick 0.25, 40.52 ticks become 41, which gives 10.25.
  if (!std::isfinite(r) || std::fabs(r) >= 9.0e18) return price;  // past the precision the tick matters at
  return static_cast<double>(static_cast<long long>(r)) * tick;
}

bool IsMultipleOf(double value, double step, double eps) {
  const double q = std::fabs(value / step);
  const double f = q - std::floor(q);
  // Both ends are tested because a quotient can fall just short of a whole number: 0.3 / 0.1 is
  // slightly below 3, so f is almost 1. A zero step makes f NaN, and the answer is false.
  return eps > f || eps > 1 - f;
}

bool IsEqualDouble(double a, double b, double eps) {
  if (eps == 0) {
    // The tolerance follows the smaller magnitude: 1000000 against a neighbour allows about 1e-6,
    // while values below 1 get the floor of 1e-12.
    const double m = std::min(std::fabs(a), std::fabs(b)) * 1e-15 * 1000;
    eps = m > 1e-12 ? m : 1e-12;
  }
  return std::fabs(a - b) <= eps;
}

int CompareDouble(double a, double b, double eps) {
  if (IsEqualDouble(a, b, eps)) return 0;
  // With a NaN on either side both tests fail and the result is -1, whichever way round the
  // arguments are.
  return a > b ? 1 : -1;
}

bool RegexMatch(const std::string& pattern, const std::string& text) {
  return korvane::kit::MatchPattern(pattern, text);
}

bool RegexMatch(const std::wstring& pattern, const std::wstring& text) {
  return korvane::kit::MatchPattern(pattern, text);
}

namespace {

template <class String>
String NumberPattern(bool integersOnly, bool negativesAllowed) {
  const char* body = integersOnly ? R"((\d+)?$)" : R"((\d+)?(\.)?(\d+)?$)";
  // With decimals and negatives allowed this builds ^(-)?(\d+)?(\.)?(\d+)?$, so "-12.5" passes and
  // "1.2.3" does not.
  std::string pattern = std::string("^") + (negativesAllowed ? "(-)?" : "") + body;
  return String(pattern.begin(), pattern.end());
}

}  // namespace

bool IsNumberText(const std::string& text, bool integersOnly, bool negativesAllowed) {
  return RegexMatch(NumberPattern<std::string>(integersOnly, negativesAllowed), text);
}

bool IsNumberText(const std::wstring& text, bool integersOnly, bool negativesAllowed) {
  return RegexMatch(NumberPattern<std::wstring>(integersOnly, negativesAllowed), text);
}

}  // namespace autoorder
