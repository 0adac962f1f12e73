// The adapter's rate entries: per "%s^%s" of investor and CTP instrument one
// hub TCalcParam with the four flags that say which of its parts hold broker
// rates. One lock guards the map for the callback and the query threads.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "CtpContract.h"
#include "korvane/TradeApi.h"

namespace ctp {

struct RateEntry {
  korvane::TCalcParam param{};
  bool feeSet = false;
  bool specMarginSet = false;
  bool hedgeMarginSet = false;
  bool arbMarginSet = false;
};

class RateBook {
 public:
  // Runs change on the entry of key (made empty when absent) under the lock.
  void Update(const std::string& key, const std::function<void(RateEntry&)>& change);
  bool Has(const std::string& key, bool needFee);
  // Whether the margin of this hedge ('B' hedge, 'S' none needed, 'T'
  // speculation, else both) is known. An entry still on exchange "NONE" is
  // given the exchange of its commodity when that is known now; an entry
  // with a known exchange is handed to report (outside the lock).
  bool rates_ready(const std::string& userNo, const std::string& instrument, char hedge,
                   const InstrumentExchangeMap& exchanges,
                   const std::function<void(const korvane::TCalcParam&)>& report);
  void Clear();
  size_t size();

 private:
  std::mutex lock_;
  std::map<std::string, RateEntry> entries_;
};

}  // namespace ctp
