/*
 * Keeps positions in groups, each a sorted map whose first entry closes first, and turns closing
 * fills into position changes with profits and margins. Loaded positions and opening fills get
 * their keys from separate rules, which must agree on the group for a closing fill to reach both.
 * Booking does not look at the seen fill numbers, so a caller that may get repeats asks
 * FirstBooking beforehand. One lock guards the groups and the numbers, and rules run while it is
 * held, so a rule must not call back into the book.
 */
#include "GatewayPositions.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "GatewayKeys.h"
#include "GatewayText.h"

namespace gateway {

using korvane::TMatch;
using korvane::TPosition;

namespace {

std::string now_hms() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16] = {};
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Units as the brokers count them: never negative.
std::uint32_t units(std::int32_t qty) { return qty > 0 ? static_cast<std::uint32_t>(qty) : 0u; }

}  // namespace

void PositionBook::AddLoaded(const TPosition& p) {
  std::lock_guard<std::mutex> guard(lock_);
  lists_[rules_.positionGroup(p)][rules_.positionEntry(p)] = p;
}

bool PositionBook::OpenFromFill(const TMatch& m, bool spreadOrder, const std::string& positionNo, double preSettle,
                                const std::function<double(const TPosition&)>& margin, TPosition* out) {
  if (m.Offset != 'O') return false;
  TPosition p{};
  // Copies the leading contract leg as raw bytes, which relies on fill and position both starting
  // with the SingleLeg layout.
  std::memcpy(&p, &m, sizeof(SingleLeg));
  if (p.Contract.CommodityType == 'B') p.Contract.CommodityType = 'F';
  std::string date(field_text(m.MatchDateTime).substr(0, 10));
  copy_field(p.PositionNo, positionNo);
  copy_field(p.UserNo, field_text(m.UserNo));
  p.Direct = m.Direct;
  p.Hedge = m.Hedge;
  p.IsCombDerived = spreadOrder ? 'Y' : 'N';
  copy_field(p.MatchNo, field_text(m.MatchNo));
  copy_field(p.OpenDate, date);
  p.OpenPrice = m.MatchPrice;
  p.PositionQty = m.MatchQty;
  copy_field(p.PositionText1, field_text(m.ParticipantNo));
  copy_field(p.CurrencyNo, "CNY");
  p.PositionType = 'D';
  p.PreSettlePrice = preSettle;
  // Runs after price, quantity, direction and hedge are filled in, because the margin function
  // reads them from p; an unset function gives 0.
  p.Deposit = p.Deposit2 = margin ? margin(p) : 0.0;
  copy_field(p.UpdateTime, now_hms());
  {
    // The lock covers only the insertion, so the margin function above runs without it. An entry
    // with the same key is replaced.
    std::lock_guard<std::mutex> guard(lock_);
    lists_[rules_.fillGroup(m)][rules_.fillEntry(m, spreadOrder)] = p;
  }
  if (out != nullptr) *out = p;
  return true;
}

std::vector<PositionBook::Change> PositionBook::CloseByFill(TMatch& m, double settle, double mult) {
  std::vector<Change> changes;
  if (m.Offset == 'O') return changes;
  std::lock_guard<std::mutex> guard(lock_);
  auto found = lists_.find(rules_.fillGroup(m));
  // Leaving here keeps the fill's profit fields as they came.
  if (found == lists_.end()) return changes;
  auto& list = found->second;
  korvane::TCloseDetail close{};
  std::memcpy(&close.Key, &m, sizeof(SingleLeg));
  if (close.Key.Key.CommodityType == 'B') close.Key.Key.CommodityType = 'F';
  copy_field(close.Text109, field_text(m.MatchNo));
  copy_field(close.UserNo, field_text(m.UserNo));
  close.Flag151 = static_cast<std::uint8_t>(m.Direct);
  close.Flag152 = static_cast<std::uint8_t>(m.Hedge);
  close.Value161 = m.MatchPrice;
  copy_field(close.Text179, "CNY");
  close.Values200[2] = settle;
  const bool option = m.Contract.CommodityType == 'O';
  std::string exchange(field_text(m.Contract.ExchangeNo));
  std::string matchNo(field_text(m.MatchNo));
  std::uint32_t rest = units(m.MatchQty);
  double byDate = 0, byTrade = 0;
  while (rest > 0 && !list.empty()) {
    auto first = list.begin();
    // p refers into the map, so its entry may be erased only after the last use of p.
    TPosition& p = first->second;
    const std::uint32_t held = units(p.PositionQty);
    if (held == 0) {
      // A position of no units closes nothing.
      list.erase(first);
      continue;
    }
    // A fill of 5 against positions of 3 and 4 takes 3, then 2, and leaves 2 in the second.
    const std::uint32_t n = std::min(held, rest);
    // The sign follows the position's direction, not the fill's: a bought position gains when the
    // price rises.
    const double sign = p.Direct == 'B' ? 1.0 : -1.0;
    std::string openNo(field_text(p.MatchNo));
    copy_field(close.Text67, format_text("%c%c%9s%9s", exchange.size() > 0 ? exchange[0] : ' ',
                                          exchange.size() > 1 ? exchange[1] : ' ', rules_.closeTail(matchNo).c_str(),
                                          rules_.closeTail(openNo).c_str()));
    copy_field(close.Text88, openNo);
    close.Value153 = p.OpenPrice;
    close.Value169 = static_cast<std::int32_t>(n);
    const double tradeProfit = (close.Value161 - p.OpenPrice) * n * mult * sign;
    // A bought position opened at 100 and closed at 105, 2 units, multiplier 10, earns 100 by
    // trade. If it holds carried units and the settle price is 103, it earns 40 by date. The test
    // comes before the carried quantity is reduced and decides for all n units.
    const double dateProfit = p.PrePositionQty > 0 ? (close.Value161 - settle) * n * mult * sign : tradeProfit;
    close.Values200[0] = option ? n * close.Value161 * mult * sign : 0.0;
    close.Values200[1] = dateProfit;
    close.Values200[3] = tradeProfit;
    const double oldDeposit = p.Deposit;
    const std::uint32_t left = held - n;
    p.PositionQty = static_cast<std::int32_t>(left);
    // Carried units are taken first and stop at zero: 2 carried of 5 held, closing 3, leaves 0
    // carried and 2 held.
    p.PrePositionQty = static_cast<std::int32_t>(units(p.PrePositionQty) > n ? units(p.PrePositionQty) - n : 0u);
    if (left == 0) p.OpenPrice = 0;
    // Without a rule the margin shrinks with the units: 900 for 3 held becomes 600 after closing
    // 1. Zero held was skipped above, so the division is defined.
    p.Deposit = p.Deposit2 = rules_.marginAfterClose ? rules_.marginAfterClose(p) : oldDeposit * left / held;
    copy_field(p.UpdateTime, now_hms());
    // The copy is made before the entry is erased, so a fully closed position is still reported,
    // with quantity 0.
    Change change;
    change.position = p;
    change.closed = true;
    change.close = close;
    changes.push_back(change);
    byDate += dateProfit;
    byTrade += tradeProfit;
    if (left == 0) list.erase(first);
    rest -= n;
  }
  // Dropping the empty group ends the life of the list reference, so nothing may use it
  // afterwards.
  if (list.empty()) lists_.erase(found);
  m.MatchValue2 = byDate;
  m.MatchValue3 += byTrade;
  return changes;
}

// Asking also records the number, so a second call with it returns false until Clear.
bool PositionBook::FirstBooking(const std::string& matchNo) {
  std::lock_guard<std::mutex> guard(lock_);
  return booked_.insert(matchNo).second;
}

void PositionBook::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  lists_.clear();
  booked_.clear();
}

std::int64_t PositionBook::ListQty(const std::string& groupKey) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = lists_.find(groupKey);
  std::int64_t total = 0;
  // A lookup by find does not create an empty group for an unknown key, which then counts 0.
  if (found != lists_.end())
    for (const auto& [key, p] : found->second) total += units(p.PositionQty);
  return total;
}

size_t PositionBook::size() {
  std::lock_guard<std::mutex> guard(lock_);
  size_t total = 0;
  for (const auto& [key, list] : lists_) total += list.size();
  return total;
}

}  // namespace gateway
