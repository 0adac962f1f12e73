// Test helper: the trade-side commodity and contract records that the
// source tests feed to the quote adapter.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "QuoteAdapter.h"
#include "korvane/TradeApi.h"

namespace marketfeed::sourcetest {

inline korvane::TTradeCommodity Commodity(const char* key) {
  korvane::TTradeCommodity c{};
  std::strncpy(c.CommodityKey, key, 20);
  c.ContractSize = 5;
  c.PriceTick = 10;
  c.Denominator = 1;
  return c;
}

inline korvane::TTradeContract Contract(const char* key, const char* commodity, const char* code) {
  korvane::TTradeContract c{};
  std::strncpy(c.ContractNo, key, 100);
  std::strncpy(c.CommodityKey, commodity, 20);
  std::strncpy(c.BrokerContractNo, code, 100);
  return c;
}

// Copper and soybean, with one copper month and one soybean spread, fed to
// the adapter as the trade side feeds them. Call it under
// ASSERT_NO_FATAL_FAILURE.
inline void FeedCopperAndSpread(TVornApiEx& adapter) {
  for (const char* key : {"SHFE|F|cu", "DCE|F|a"}) {
    auto c = Commodity(key);
    ASSERT_EQ(adapter.AddCommodity(&c), 1);
  }
  auto cu = Contract("SHFE|F|cu|2309", "SHFE|F|cu", "cu2309");
  auto sp = Contract("DCE|S|a|2305&2309", "DCE|S|a", "SP a2305&a2309");
  adapter.SaveContract(&cu, false);
  adapter.SaveContract(&sp, true);
}

}  // namespace marketfeed::sourcetest
