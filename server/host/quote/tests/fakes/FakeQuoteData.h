// The data the quote-side fake plug-ins hold, shared with the tests that
// check what ServiceHost sends: sizes of the lists and the names and values
// of their entries.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace quotefake {

inline constexpr int kExchangeCount = 3;
inline const char* const kExchanges[kExchangeCount] = {"DCE", "SHFE", "ZCE"};
inline constexpr int kShfeCommodities = 120;          // all commodities live on SHFE
inline constexpr int kContractsOfFirst = 1100;        // contracts of commodity 0
inline constexpr int kTimeTemplates = 450;            // 17-byte records
inline constexpr int kCommodityTemplates = 250;       // 32-byte records
inline constexpr int kTempTemplates = 2500;           // 40-byte records
inline constexpr int kIndexedRecords = 3;             // 42-byte records (0x1023)
inline constexpr int kTextList = 450;                 // quote rights texts
inline constexpr int kKLineMax = 2000;
inline constexpr int kMovingContract = 2;       // moves once between snapshot and depth copies
inline constexpr int kHistoryBars = 1700;             // bars of any fetched history
inline constexpr int kTimeLinePoints = 1000;
inline constexpr int kQuoteChangeFields = 5;
inline constexpr int kAlerts = 1100;
inline constexpr int kListRows = 1200;                // rows of every settings list
inline constexpr int kSpreads = 120;

inline std::string CommodityNo(int i) {
  char text[32];
  std::snprintf(text, sizeof(text), "SHFE|F|C%03d", i);
  return text;
}
inline std::string ContractNo(int i) {
  char text[40];
  std::snprintf(text, sizeof(text), "SHFE|F|C000|%04d", i);
  return text;
}
// Contract 0 has a snapshot (field 0 set to 1234.5), contract 1 has none.
inline constexpr double kLastPrice = 1234.5;
// A contract whose history MarketFeed holds already (answered at once).
inline const char* const kHeldContract = "SHFE|F|C000|0002";

// Leading texts of the paged records.
inline std::string Keyed(const char* prefix, int i) {
  char text[32];
  std::snprintf(text, sizeof(text), "%s%05d", prefix, i);
  return text;
}

}  // namespace quotefake
