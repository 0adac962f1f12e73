// Prices and numbers in AutoOrder: fraction prices ("105+16/32"), price
// texts by precision or denominator, rounding to the tick, tolerant
// comparison, and the check of numbers typed into edits. No state; any
// thread.
#pragma once
#include <string>

namespace korvane {
struct TCommodityCore;  // korvane/VornApi.h
}

namespace autoorder {

struct TFraction {
  int whole;
  int numerator;
  int denominator;
};

// "whole+numerator/denominator" as whole + numerator / denominator; 0.0 for
// a text without '+' or '/' and for a zero denominator.
double ParseFractionText(const std::string& text);
// whole = the price truncated toward zero, numerator = the rest times the
// denominator rounded to the nearest integer (-2.25 over 4: -2, -1, 4).
// False, with {0, 0, denominator}, for a price that is not finite or whose
// whole part lies outside int.
bool SplitFraction(double price, int denominator, TFraction& out);
// Denominator 2 or more: "%d+%d/%d"; otherwise the price with precision +
// extra decimals (at most 340). Any double fits.
std::string FormatPrice(double price, int precision, int denominator, unsigned extraDecimals);
std::string FormatPrice(double price, const korvane::TCommodityCore& commodity, unsigned extraDecimals);
std::wstring FormatDouble(double value, unsigned decimals);
// A money amount as the account windows show it: shifted by 0.0005 away
// from zero, then "%.2f" (no thousands separators); beyond +-1e20 "%e";
// within 1e-6 of zero "0.00". Not a number shows as "0.00".
std::wstring FormatAmount(double value);

// Truncation of x + h for x > 0, of x - h otherwise (h 0.5 rounds half away
// from zero), held to int's range.
int RoundHalfAway(double x, double h);
// The price on the tick grid, half away from zero in 64-bit arithmetic; a
// tick of 0 or below (or a price too large for the grid) leaves it as it is.
double RoundToTick(double price, int ignored, double tick);
// True when value / step lies within eps of a whole number.
bool IsMultipleOf(double value, double step, double eps);
// |a - b| <= eps; eps 0 means a relative tolerance of 1e-12 with a floor of
// 1e-12.
bool IsEqualDouble(double a, double b, double eps);
// 0 equal (as IsEqualDouble), 1 a > b, -1 otherwise.
int CompareDouble(double a, double b, double eps);

// Whole-text match of an ECMAScript pattern; an invalid pattern matches
// nothing.
bool RegexMatch(const std::string& pattern, const std::string& text);
bool RegexMatch(const std::wstring& pattern, const std::wstring& text);
// Digits with an optional point (or digits only), optionally led by '-';
// every part is optional, so "", "." and "-" pass.
bool IsNumberText(const std::string& text, bool integersOnly, bool negativesAllowed);
bool IsNumberText(const std::wstring& text, bool integersOnly, bool negativesAllowed);

}  // namespace autoorder
