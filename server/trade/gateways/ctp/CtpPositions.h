// The CTP adapter's own position book. The broker reports positions once,
// as details at login, and afterwards only fills: the book loads the details
// of earlier days, opens a position for every opening fill and consumes
// positions for every closing fill, first in, first out, each list in the
// byte order of its entry keys. Every change is handed back for the caller
// to report to the hub (positions, notices, close details).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CtpContract.h"
#include "GatewayPositions.h"
#include "ctp/CtpTraderApi.h"
#include "korvane/RawTradeApi.h"
#include "korvane/TradeApi.h"

namespace ctp {

// List keys: on SHFE/INE the loaded positions ('C') and today's ('T') stay
// apart; ZCE keeps no hedge in the key.
std::string position_list_key(const korvane::TPosition& position);
std::string fill_list_key(const korvane::TMatch& fill);
// Entry keys: loaded positions ("0...") close before today's ("1..."), on
// ZCE ordinary before spread legs before hedge positions.
std::string position_entry_key(const korvane::TPosition& position);
std::string fill_entry_key(const korvane::TMatch& fill, bool spreadOrder);

// The hub position of a position detail of an earlier day; false (p left
// untouched) for a detail opened on the current trading day, whose position
// the fills rebuild. multiplier gives the commodity's multiplier of the
// contract filled in p (1.0 when unknown).
bool position_from_detail(const CThostFtdcInvestorPositionDetailField& detail, const char* sign,
                          InstrumentExchangeMap* exchanges, int sequence,
                          const std::function<double(const korvane::TPosition&)>& multiplier,
                          korvane::TPosition& p);

// The funds answer's account currency as the hub keeps it.
korvane::TUserCurrency currency_of(const korvane::TMoney& money);

// What arrived since the login answer, so that a delivery seen again after
// a new login request takes over its earlier identity. Under each key the
// entries stay in arrival order, each used or free; a login request frees
// them all, a login answer forgets them.
template <class Record>
class DeliveryMemory {
 public:
  // A free entry under the key is used again: carry moves what the new
  // delivery brings into the stored record, which then replaces record
  // (true). Without a free entry the record is kept as a new used entry
  // (false) and *sequence gives its place among all entries (from 1).
  bool Take(const std::string& key, Record& record, const std::function<void(Record& stored, const Record&)>& carry,
            int* sequence = nullptr) {
    std::lock_guard<std::mutex> guard(lock_);
    auto& list = entries_[key];
    for (auto& [used, stored] : list) {
      if (used) continue;
      // One delivery takes one earlier delivery, so that a fill delivered
      // twice before is recognised twice after.
      used = true;
      carry(stored, record);
      record = stored;
      return true;
    }
    ++count_;
    if (sequence != nullptr) *sequence = count_;
    list.emplace_back(true, record);
    return false;
  }
  void FreeAll() {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& [key, list] : entries_)
      for (auto& entry : list) entry.first = false;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    count_ = 0;
  }
  size_t size() {
    std::lock_guard<std::mutex> guard(lock_);
    size_t n = 0;
    for (const auto& [key, list] : entries_) n += list.size();
    return n;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::vector<std::pair<bool, Record>>> entries_;
  int count_ = 0;
};

// Keys of the two memories: the fill's exchange number, exchange, direction
// and quantity; the detail's open date and trade id with the position's
// exchange, direction and quantity.
std::string fill_memory_key(const korvane::TMatch& fill);
std::string position_memory_key(const CThostFtdcInvestorPositionDetailField& detail,
                                const korvane::TPosition& position);

// Whether a closing fill touches a leg of one of the user's combined positions.
bool fill_hits_combination(const korvane::TMatch& fill, const std::vector<korvane::TCombPosition>& combinations);

// CTP's book: its keys, the close number's tails of 8 characters ending 3
// before the end, the margin scaled by what is left.
class PositionBook : public gateway::PositionBook {
 public:
  PositionBook();
  using gateway::PositionBook::OpenFromFill;
  // The new position of an opening fill, numbered by position_no and priced
  // from the fill.
  bool OpenFromFill(const korvane::TMatch& fill, bool spreadOrder,
                    const std::function<double(const korvane::TPosition&)>& margin, korvane::TPosition* out);
};

}  // namespace ctp
