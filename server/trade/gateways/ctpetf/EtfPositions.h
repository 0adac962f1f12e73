// The stock-option adapter's own position book: positions loaded from the
// broker's position details at login, opened by opening fills and consumed
// by closing fills, with the close details and position notices each change
// brings; and the two memories that give a fill or a position detail
// delivered again in one login its earlier identity.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "EtfContract.h"
#include "korvane/RawTradeApi.h"
#include "korvane/TradeApi.h"

namespace ctpetf {

// What a change of the book reports, in order.
struct BookReport {
  enum Kind { kHisPosition, kPosition, kNotice, kClose } kind;
  korvane::TPosition position{};
  korvane::TCloseDetail close{};
};

std::string position_list_key(const korvane::TPosition& p);
std::string fill_list_key(const korvane::TMatch& m);
std::string position_entry_key(const korvane::TPosition& p);
std::string fill_entry_key(const korvane::TMatch& m, bool orderHasSecondLeg);

class PositionBook {
 public:
  // A loaded position: history, position and its notice.
  std::vector<BookReport> AddLoaded(const korvane::TPosition& p);
  // A position opened by a fill, under the fill's list and entry keys.
  std::vector<BookReport> AddOpened(const korvane::TPosition& p, const korvane::TMatch& m, bool orderHasSecondLeg);
  // Consumes the positions a closing fill closes, first entries first; writes
  // the fill's two cover profits (unless no list matches).
  std::vector<BookReport> Close(korvane::TMatch& m, double settlePrice, double multiplier);
  void Clear() { lists_.clear(); }
  size_t PositionCount() const;

 private:
  std::map<std::string, std::map<std::string, korvane::TPosition>> lists_;
};

// A position from a broker position detail of an earlier day; false (p
// untouched) for one opened today, which the fills bring.
bool position_from_detail(const CThostFtdcInvestorPositionDetailField& d, korvane::TPosition& p,
                          EtfContracts& contracts, std::string_view sign, int counter, double multiplier);
// A position opened by fill m (its number from option_position_no).
void position_from_fill(const korvane::TMatch& m, korvane::TPosition& p, std::string_view brokerInstrument,
                        bool orderHasSecondLeg);

// Records delivered in this login by key, each with a used flag. A delivery
// under a key with free entries takes over their identity (the last free one
// wins); others are remembered as used. Take returns true when the record
// was given an earlier identity.
template <class Record>
class RecordMemory {
 public:
  template <class KeepNew>
  bool Take(const std::string& key, Record& record, KeepNew keepNew) {
    auto& list = entries_[key];
    bool taken = false;
    for (auto& [used, stored] : list) {
      if (used) continue;
      used = true;
      keepNew(record, stored);
      record = stored;
      taken = true;
    }
    if (!taken) list.emplace_back(true, record);
    return taken;
  }
  void MarkFree() {
    for (auto& [key, list] : entries_)
      for (auto& entry : list) entry.first = false;
  }
  void Clear() { entries_.clear(); }

 private:
  std::map<std::string, std::vector<std::pair<bool, Record>>> entries_;
};

}  // namespace ctpetf
