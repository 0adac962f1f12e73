/*
 * Pure helpers turn wheel steps, a leg swap and option data into new text or a side. They keep no
 * state, and an empty optional means there is nothing to show or change.
 */
#include "LocalArbitrageInputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Texts.h"
#include "WideFormat.h"

namespace autoorder {

namespace {

constexpr std::size_t kHintRecordSize = 1024, kHintTypeAt = 101, kHintCountAt = 109;
constexpr long kWheelCountMax = 99999;

}  // namespace

std::optional<std::wstring> WheelPrice(const std::wstring& text, int delta, double tick, int precision) {
  if (delta == 0) return std::nullopt;
  double value = std::wcstod(text.c_str(), nullptr);
  // Typed "inf" or "nan" parses as a number, so it restarts from 0; a result below zero is
  // allowed, since spreads can be negative.
  if (!std::isfinite(value)) value = 0;
  value += delta > 0 ? tick : -tick;
  char out[64];
  std::snprintf(out, sizeof out, "%.*f", std::clamp(precision, 0, 10), value);
  return std::wstring(out, out + std::strlen(out));
}

std::optional<std::wstring> WheelCount(const std::wstring& text, int delta) {
  if (delta == 0) return std::nullopt;
  const long value = std::wcstol(text.c_str(), nullptr, 10) + (delta > 0 ? 1 : -1);
  // A step past either end is refused, not clamped: "99999" wheeled up yields nothing, while empty
  // text counts as 0 and becomes "1".
  if (value < 0 || value > kWheelCountMax) return std::nullopt;
  return std::to_wstring(value);
}

char SwapSide(char newLegA, const korvane::TSpreadConfig* config) {
  // Without a config the defined direction is 'B', so newLegA 'B' gives 'S' and 'S' gives 'B'.
  const char defined = config != nullptr ? (config->LegDirection[0] == 'B' ? 'B' : 'S') : 'B';
  return newLegA == defined ? 'S' : 'B';
}

std::optional<std::wstring> OptionHint(korvane::IClientLink* link, const char* legContract,
                                       const std::wstring& optionNumber) {
  if (link == nullptr || legContract == nullptr) return std::nullopt;
  unsigned char record[kHintRecordSize] = {};
  if (link->GetConfigValue(3, legContract, record) <= 0) return std::nullopt;
  std::int32_t type = 0, count = 0;
  // Offset 101 is unaligned for an int32, hence the copy.
  std::memcpy(&type, record + kHintTypeAt, sizeof type);
  std::memcpy(&count, record + kHintCountAt, sizeof count);
  // Bounds the text ids to 178 through 180.
  if (type < 0 || type > 2) return std::nullopt;
  wchar_t out[kPathTextSize];
  FormatPathW(out, GetLangText(178 + unsigned(type)), {optionNumber.c_str(), int(count)});
  return std::wstring(out);
}

}  // namespace autoorder
