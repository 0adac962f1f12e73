// The fund-flow index of TVFI|F|FUNDS that simfront serves as a data vendor
// would: one contract per futures market, per sector and per commodity,
// whose field 27 is the money that flowed into it over the trading day.
//
// Codes (after "TVFI|F|FUNDS|"):
//   M<n>0000  market n (1-8, the futures exchanges in a fixed order)
//   M<n>0001  its pair: the market's leading commodity (largest flow either way)
//   S<x>1000  sector x (A-N, fourteen sectors; several overlap, as vendors' do)
//   C<nn>     one commodity (three characters, ranked in the grid)
// A contract's flow is (last - reference) x volume x multiple, its price
// move carried by what traded; a commodity sums its months, a market or a
// sector its commodities. Codes that stand for one commodity carry field 38
// (its exchange, "SHFE") and field 29 (its commodity, "CU"); a sector carries
// its short name in field 29. Both are at most 7 bytes, NUL-padded in the
// item's 8 value bytes.
#pragma once
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../front/MarketSource.h"

namespace simquote {

inline constexpr const char* kFundFlowCommodity = "TVFI|F|FUNDS";

struct FundFlowValue {
  double amount = 0;
  std::string exchange;   // field 38; empty: not sent
  std::string commodity;  // field 29; empty: not sent
};

class FundFlows {
 public:
  // Lists the codes for the day's contracts (futures that trade; the load
  // mode's quote-only contracts take no part).
  void Rebuild(const std::vector<simfront::ListedContract>& contracts);
  // Every code listed, as full key texts, in code order.
  std::vector<std::string> Codes() const;
  bool Has(const std::string& code) const;
  // True when a change of the batch moves any code's amount.
  bool MovesAny(const simfront::PriceUpdate* updates, std::size_t count) const;
  // Every code's value now, from the market's snapshots; `stamp` (when
  // given) receives the newest snapshot's time.
  std::map<std::string, FundFlowValue> Evaluate(const simfront::MarketSource& market,
                                                simfront::LocalTime* stamp = nullptr) const;

  // The sector a commodity (upper-case product code) belongs to first, "A"
  // .. "N", or empty (kept public for tests).
  static std::vector<char> SectorsOf(const std::string& product);

 private:
  struct Commodity {
    std::string key;       // SHFE|F|CU
    std::string exchange;  // SHFE
    std::string product;   // CU
    int market = -1;       // index into markets_
    std::vector<std::pair<std::string, int>> months;  // instrument id, multiple
  };
  mutable std::mutex mutex_;  // the tables below
  std::vector<Commodity> commodities_;  // in key order; C<nn> numbers them from 01
  std::vector<std::string> markets_;    // exchange texts, M1.. in order
  std::set<std::string, std::less<>> members_;
};

}  // namespace simquote
