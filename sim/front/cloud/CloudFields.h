// Fields of the records the order cloud reads and writes, and the prices
// its triggers compare.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CloudStore.h"
#include "MarketSource.h"
#include "SpreadFormula.h"

namespace simfront::cloud {

// Texts of the cloud's own refusals (GBK, as simfront's other texts).
inline constexpr int kErrKind = 1;
inline constexpr int kErrState = 2;
inline constexpr int kErrUnknown = 3;
inline constexpr int kErrOtherUser = 4;
inline constexpr int kErrContract = 5;
inline const char* const kTextKind = "云端不支持该策略单类型";
inline const char* const kTextState = "条件单当前状态不允许该操作";
inline const char* const kTextUnknown = "找不到该条件单";
inline const char* const kTextOtherUser = "不能为其他用户下条件单";
inline const char* const kTextContract = "云端条件单只支持期货合约";
inline constexpr int kErrServiceKey = 6;
inline const char* const kTextServiceKey = "服务密钥不正确";
inline constexpr int kErrNoCloudSession = 7;
inline const char* const kTextNoCloudSession = "该账号未登录云端";
inline constexpr int kErrUnknownSession = 3;
inline const char* const kTextUnknownSession = "CTP:不合法的登录";  // the account has no session to place in

// The kinds the cloud holds. D and J (condition, timed and line orders), X
// (a condition order with stops for the position it opens) and the stops on
// a position are worked.
inline bool HeldKind(char k) {
  return k == 'B' || (k >= 'D' && k <= 'J') || k == 'L' || k == 'R' || k == 'S' || k == 'X';
}
// Stops that follow the account's position on the side opposite their
// direction: E, S at a loss; F, R at a profit; G, L trailing; H, B
// break-even (armed at their price, fired at the average open price).
inline bool StopKind(char k) {
  return k == 'E' || k == 'F' || k == 'G' || k == 'H' || k == 'S' || k == 'L' || k == 'R' || k == 'B';
}
inline bool WorkedKind(char k) { return k == 'D' || k == 'J' || k == 'X' || StopKind(k); }

inline std::string TextAt(const uint8_t* r, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(r + at);
  return std::string(p, strnlen(p, width));
}
inline double F64At(const uint8_t* r, size_t at) {
  double v;
  std::memcpy(&v, r + at, 8);
  return v;
}
inline int32_t I32At(const uint8_t* r, size_t at) {
  int32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

inline bool Compare(char condition, double p, double q) {
  switch (condition) {
    case 'G': return p >= q - 1e-9;
    case 'L': return p <= q + 1e-9;
    case 'g': return p > q + 1e-9;
    case 'l': return p < q - 1e-9;
    default: return false;
  }
}

inline double PriceOf(char mode, const PriceState& p) {
  switch (mode) {
    case 'L': return p.last;
    case 'B': return p.levels > 0 ? p.bid[0] : 0;
    case 'A': return p.levels > 0 ? p.ask[0] : 0;
    default: return 0;
  }
}

// The CTP instrument of a futures contract key; empty for other kinds.
inline std::string InstrumentOf(const uint8_t* insert) {
  const uint8_t* key = insert + req::kContract;
  if (key[11] != 'F') return {};
  std::string exchange = TextAt(key, 0, 11), commodity = TextAt(key, 12, 11), month = TextAt(key, 23, 11);
  if (exchange == "DCE" || exchange == "SHFE" || exchange == "INE" || exchange == "GFEX")
    for (char& c : commodity) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return commodity.empty() || month.empty() ? std::string() : commodity + month;
}

// The CTP instrument of a leg text "SHFE|F|CU|2309"; empty for other kinds.
inline std::string InstrumentOfLeg(const std::string& leg, std::string* exchange) {
  std::string part[4];
  size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    const size_t bar = leg.find('|', at);
    part[k] = leg.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    if (bar == std::string::npos) {
      if (k != 3) return {};
      break;
    }
    at = bar + 1;
  }
  if (part[1] != "F" || part[2].empty() || part[3].empty()) return {};
  *exchange = part[0] == "ZCE" ? "CZCE" : part[0];
  if (part[0] == "DCE" || part[0] == "SHFE" || part[0] == "INE" || part[0] == "GFEX")
    for (char& c : part[2]) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return part[2] + part[3];
}

// Offsets in an opening order's 72-byte stop part.
inline constexpr size_t kStopCount = 8;        // i32, 1-4
inline constexpr size_t kStopKindAt = 12;      // [4]
inline constexpr size_t kStopPriceAt = 16;     // f64[4]
inline constexpr size_t kStopPriceKindAt = 48; // [4]
inline constexpr size_t kStopModeAt = 52;      // [4] the fired order's PriceMode
inline constexpr size_t kStopTicksAt = 56;     // i32[4]

// The CTP instrument of a spread's key text "DCE|S|A|2305|2309" as simfront
// lists its spreads ("SP a2305&a2309"); empty for other texts.
inline std::string InstrumentOfSpread(const std::string& key) {
  std::string part[5];
  size_t at = 0, k = 0;
  for (; k < 5; ++k) {
    const size_t bar = key.find('|', at);
    part[k] = key.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  if (k != 4 || part[1] != "S" || part[2].empty() || part[3].empty() || part[4].empty()) return {};
  std::string commodity = part[2];
  if (part[0] == "DCE" || part[0] == "SHFE" || part[0] == "INE" || part[0] == "GFEX")
    for (char& c : commodity) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "SP " + commodity + part[3] + "&" + commodity + part[4];
}

// A spread order's legs in use (1-4; 0 when the count is off).
inline int SpreadLegs(const uint8_t* record) {
  const int32_t n = I32At(record, kExt1LegCount);
  return n >= 1 && n <= 4 ? n : 0;
}
// The cloud's number of a spread order (its key text).
inline uint32_t SpreadNumber(const ExtItem& e) {
  const std::string key = TextAt(e.record, kExt1Key, 21);
  return key.size() > 3 ? static_cast<uint32_t>(std::strtoul(key.c_str() + 3, nullptr, 10)) : 0;
}
// Whether the cloud works the spread order; else why not.
inline bool SpreadWorkable(const uint8_t* record, std::string* why) {
  const int legs = SpreadLegs(record);
  if (legs == 0) return *why = "leg count " + std::to_string(I32At(record, kExt1LegCount)), false;
  const char type = static_cast<char>(record[kExt1Type]);
  const bool allAtOnce = type == '0' || type == 'E';
  const int first = type >= 'A' && type <= 'D' ? type - 'A' : type >= '1' && type <= '4' ? type - '1' : -1;
  if (!allAtOnce && (first < 0 || first >= legs)) return *why = std::string("type ") + type, false;
  if (I32At(record, kExt1Quantity) <= 0) return *why = "no quantity", false;
  const char condition = static_cast<char>(record[kExt1Condition]);
  if (condition != 'G' && condition != 'L') return *why = "no trigger condition", false;
  const std::string formula = TextAt(record, kExt1Formula, 51);
  if (!formula.empty() && !SpreadFormula::Reads(formula, legs)) return *why = "formula " + formula, false;
  for (int k = 0; k < legs; ++k) {
    std::string exchange;
    if (InstrumentOfLeg(TextAt(record, kExt1Legs + 51 * k, 51), &exchange).empty())
      return *why = "leg " + std::to_string(k + 1) + " is no futures contract", false;
    if (I32At(record, kExt1LegRatio + 4 * k) <= 0) return *why = "leg " + std::to_string(k + 1) + " has no ratio", false;
    const char side = static_cast<char>(record[kExt1LegSide + k]);
    if (side != 'B' && side != 'S') return *why = "leg " + std::to_string(k + 1) + " has no side", false;
  }
  return true;
}

}  // namespace simfront::cloud
