// Order helpers every broker gateway shares: the working quantity of an
// order before an event, and the leg averages of spread orders.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "korvane/TradeApi.h"

namespace gateway {

// The order states in which an order still works: CTP counts '3' (accepted
// by the counter) among them, the UFX counters do not.
inline constexpr std::string_view kCtpWorkingStates = "34578CDEG";
inline constexpr std::string_view kUfxWorkingStates = "4578CDEG";
// Kingstar counts as the UFX counters do.
inline constexpr std::string_view kKingstarWorkingStates = kUfxWorkingStates;

// The hub's order fields of the CTP counters' order records, which X-One's
// counters keep as well: the order state of an OrderStatus and the traded
// volume, an exercise's state of its submit status and result, and the
// validity of a time and a volume condition.
char order_state_of(char orderStatus, int volumeTraded);
char exec_state_of(char submitStatus, char execResult);
char valid_type_of(char timeCondition, char volumeCondition);
// The combination hedge flag of CTP's (and X-One's) combination request of
// two legs' hedges: T/B '6', B/B '3', B/T '7', else '1'.
char comb_hedge_of(char hedge, char hedge2);

// The working quantity of an order before an event is applied to it: both
// legs' quantities less what they filled while the state is one of
// `workingStates` and the order is not excluded from cancelling; else 0.
std::int32_t working_qty(const korvane::TOrder& order, std::string_view workingStates);

// Leg averages of spread orders by a key of the order (the hub's order id for
// CTP, the order number for UFX; an order's address may be used again by a
// later order, its key never).
template <class Key>
class SpreadLegBook {
 public:
  struct Leg {
    std::int32_t qty = 0;
    double price = 0;
  };
  // Adds the fill to the leg and gives both legs after it. Quantities count
  // as unsigned; with nothing filled on either side the price stays.
  void Add(const Key& key, int leg, std::int32_t qty, double price, Leg out[2]) {
    std::lock_guard<std::mutex> guard(lock_);
    auto& pair = legs_[key];
    Leg& target = leg == 0 ? pair.first : pair.second;
    const double total = static_cast<double>(static_cast<std::uint32_t>(target.qty)) + static_cast<std::uint32_t>(qty);
    if (total > 0)
      target.price =
          (static_cast<std::uint32_t>(target.qty) * target.price + static_cast<std::uint32_t>(qty) * price) / total;
    target.qty += qty;
    out[0] = pair.first;
    out[1] = pair.second;
  }
  void Forget(const Key& key) {
    std::lock_guard<std::mutex> guard(lock_);
    legs_.erase(key);
  }
  // Forgets the legs once the order has ended and its legs stand level (no
  // leg fill of a pair still to come).
  void ForgetEnded(const Key& key, bool ended) {
    if (!ended) return;
    std::lock_guard<std::mutex> guard(lock_);
    auto it = legs_.find(key);
    if (it != legs_.end() && it->second.first.qty == it->second.second.qty) legs_.erase(it);
  }
  // Every order's legs dropped: the broker replays the day's fills after a
  // new login.
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    legs_.clear();
  }
  size_t size() {
    std::lock_guard<std::mutex> guard(lock_);
    return legs_.size();
  }

 private:
  std::mutex lock_;
  std::map<Key, std::pair<Leg, Leg>> legs_;
};

}  // namespace gateway
