// The position book a broker gateway keeps when its broker reports positions
// once (the details at login) and afterwards only fills: loaded positions,
// a position for every opening fill, and positions consumed for every
// closing fill, first in, first out, each group in the byte order of its
// entry keys. Every change is handed back for the caller to report. What the
// brokers' books differ in (the keys, the close number's tails, the margin
// after a close) are the book's rules.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "korvane/RawTradeApi.h"
#include "korvane/TradeApi.h"

namespace gateway {

class PositionBook {
 public:
  struct Rules {
    // Group keys: the positions one fill may close stand in one group.
    std::function<std::string(const korvane::TPosition&)> positionGroup;
    std::function<std::string(const korvane::TMatch&)> fillGroup;
    // Entry keys: the closing order within a group.
    std::function<std::string(const korvane::TPosition&)> positionEntry;
    std::function<std::string(const korvane::TMatch&, bool spreadOrder)> fillEntry;
    // The part of a fill number that goes into a close number.
    std::function<std::string(const std::string& matchNo)> closeTail;
    // The margin of a position after a close took units from it; unset: the
    // margin scaled by the units left.
    std::function<double(const korvane::TPosition&)> marginAfterClose;
  };
  // One change to report: the position after it, and for a close the close detail.
  struct Change {
    korvane::TPosition position{};
    bool closed = false;
    korvane::TCloseDetail close{};
  };

  explicit PositionBook(Rules rules) : rules_(std::move(rules)) {}

  // Enters a loaded position (an entry of the same key is replaced).
  void AddLoaded(const korvane::TPosition& position);
  // The new position of an opening fill (nothing for any other offset):
  // number positionNo, combination flag of spreadOrder, the given previous
  // settle price; margin prices it (its margin and exchange margin).
  bool OpenFromFill(const korvane::TMatch& fill, bool spreadOrder, const std::string& positionNo,
                    double preSettlePrice, const std::function<double(const korvane::TPosition&)>& margin,
                    korvane::TPosition* out);
  // Consumes positions for a closing fill, writes the fill's two close
  // profits and gives the positions touched. A fill without a matching group
  // changes nothing; units beyond the group are dropped.
  std::vector<Change> CloseByFill(korvane::TMatch& fill, double settlePrice, double multiplier);
  // True the first time a fill number is seen since the book was cleared
  // (for brokers that deliver a fill again within one login).
  bool FirstBooking(const std::string& matchNo);
  void Clear();
  // Units held in the group of that key (for checks).
  std::int64_t ListQty(const std::string& groupKey);
  size_t size();

 private:
  Rules rules_;
  std::mutex lock_;
  std::map<std::string, std::map<std::string, korvane::TPosition>> lists_;
  std::set<std::string> booked_;
};

}  // namespace gateway
