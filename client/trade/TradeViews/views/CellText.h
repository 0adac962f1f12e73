// Small text helpers of the list views' cells and dialogs: a record's
// fixed-size text field, a cell's text from wide or GBK text (cut to the
// cell's 259 characters), and a number printed with a count of decimals
// taken from data (held to 0-10).
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "GridTypes.h"
#include "platform/Codepage.h"

namespace tradeviews {

// The field's text up to its first zero byte (or its whole size).
template <std::size_t N>
std::string FieldText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

inline void SetCellText(TGridCellData& cell, const std::wstring& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 259);
  std::wmemcpy(cell.text, text.data(), n);
  cell.text[n] = L'\0';
}

// The text cut to at most `size` characters.
inline std::wstring CutText(std::wstring text, std::size_t size) {
  if (text.size() > size) text.resize(size);
  return text;
}

inline void SetCellGbk(TGridCellData& cell, const std::string& gbk) {
  SetCellText(cell, platform::ToWide(gbk, platform::kCodePageGbk));
}

// Decimal counts come from rows and commodities the server sends: a count
// outside 0-10 would make a printed number run past any buffer, so it is
// held to that range.
inline int ClampDecimals(long long decimals) { return int(std::clamp<long long>(decimals, 0, 10)); }

// The number with that many decimals (clamped), rounded as printf rounds.
inline std::string FixedText(double value, long long decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", ClampDecimals(decimals), value);
  return text;
}

// A fraction editor's "int+num" as a value (a denominator below 2 counts
// as 1; no "+": the whole part alone).
inline double FractionEditValue(const std::wstring& text, int denominator) {
  const std::size_t plus = text.find(L'+');
  const double whole = double(std::wcstol(text.c_str(), nullptr, 10));
  const double numerator = plus == std::wstring::npos ? 0.0 : double(std::wcstol(text.c_str() + plus + 1, nullptr, 10));
  return whole + numerator / (denominator >= 2 ? denominator : 1);
}

inline std::wstring FixedWide(double value, long long decimals) {
  const std::string text = FixedText(value, decimals);
  return std::wstring(text.begin(), text.end());
}

}  // namespace tradeviews
