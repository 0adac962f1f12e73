// Test helper: the trade-side commodity and contract records that the
// source tests feed to the quote adapter.
#pragma once
#include <cstring>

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

}  // namespace marketfeed::sourcetest
