// Rates every broker gateway shares: the hub's rate record with the flags
// that say which of its parts hold broker rates, the margin of a holding and
// the commission of a fill from them, and the units opened today that the
// close-today commission needs.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "korvane/TradeApi.h"

namespace gateway {

struct RateEntry {
  korvane::TCalcParam param{};
  bool feeSet = false;
  bool specMarginSet = false;
  bool hedgeMarginSet = false;
  bool arbMarginSet = false;
};

// The last settlement price of a broker code, when known.
using SettleLookup = std::function<bool(const std::string& legCode, double* price)>;

// The margin of a position from its rates (0 for a bought option or without
// rates; a sold option counts its premium and the underlying's margin by
// its exchange's rule). mult is the commodity's multiplier.
double position_margin(const korvane::TPosition& position, const korvane::TCalcParam& rates, double mult,
                       const SettleLookup& settle);
// The commission of a fill: todayUnits are the units opened today in the
// position direction before this fill, closeTodayMode the commodity's.
double fill_fee(const korvane::TMatch& fill, const korvane::TCalcParam& rates, double mult, std::uint32_t todayUnits,
                char closeTodayMode);

// Units opened today per contract, position direction and hedge (ZCE: no
// hedge). A fill moves it once, when first seen; every later pricing of the
// same fill gets the count that fill saw. Close-today mode 'T' leaves it alone.
// A broker's own key may leave fills out: an empty key books nothing and
// counts 0.
class TodayVolumeBook {
 public:
  using KeyOf = std::function<std::string(const korvane::TMatch&)>;
  TodayVolumeBook() = default;
  explicit TodayVolumeBook(KeyOf key) : key_(std::move(key)) {}
  std::uint32_t Take(const korvane::TMatch& fill, char closeTodayMode);
  // The count a fill saw, or for a fill not taken the current count; moves nothing.
  std::uint32_t Peek(const korvane::TMatch& fill);
  void Clear();
  std::uint32_t Units(const std::string& key);
  static std::string key_of(const korvane::TMatch& fill);

 private:
  std::string KeyFor(const korvane::TMatch& fill) const { return key_ ? key_(fill) : key_of(fill); }

  KeyOf key_;
  std::mutex lock_;
  std::map<std::string, std::uint32_t> units_;
  std::map<std::string, std::uint32_t> seen_;  // fill number -> the count it saw
};

}  // namespace gateway
