#include "CtpRates.h"

#include <cstring>

namespace ctp {

using gateway::SingleLeg;

void RateBook::Update(const std::string& key, const std::function<void(RateEntry&)>& change) {
  std::lock_guard<std::mutex> guard(lock_);
  change(entries_[key]);
}

bool RateBook::Has(const std::string& key, bool needFee) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = entries_.find(key);
  return it != entries_.end() && (!needFee || it->second.feeSet);
}

bool RateBook::rates_ready(const std::string& userNo, const std::string& instrument, char hedge,
                           const InstrumentExchangeMap& exchanges,
                           const std::function<void(const korvane::TCalcParam&)>& report) {
  korvane::TCalcParam copy{};
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = entries_.find(userNo + "^" + instrument);
    if (it == entries_.end()) return false;
    RateEntry& entry = it->second;
    bool ready = hedge == 'B'   ? entry.hedgeMarginSet
                 : hedge == 'S' ? true
                 : hedge == 'T' ? entry.specMarginSet
                                : entry.specMarginSet && entry.hedgeMarginSet;
    if (!ready) return false;
    static_assert(sizeof(SingleLeg) <= sizeof(korvane::TCalcParam));
    auto& leg = reinterpret_cast<SingleLeg&>(entry.param);
    if (std::string(gateway::field_text(leg.ExchangeNo)) == "NONE") {
      std::string exchange = exchanges.Get(std::string(gateway::field_text(leg.CommodityNo)));
      if (exchange != "NONE") {
        std::string ctpInstrument = leg_to_ctp(leg);
        std::string sign(gateway::field_text(leg.Sign));
        leg_to_local(nullptr, sign, exchange, ctpInstrument, leg);
      }
    }
    if (std::string(gateway::field_text(leg.ExchangeNo)) == "NONE") return true;
    copy = entry.param;
  }
  if (report) report(copy);
  return true;
}

void RateBook::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  entries_.clear();
}

size_t RateBook::size() {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.size();
}

}  // namespace ctp
