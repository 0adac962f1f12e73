// The user's self-defined spreads: a spread code (the formula with the legs'
// codes put in) priced from up to four leg contracts. The table and the leg
// index sit behind the self-spread lock. A stored entry never changes its
// definition: a replacement is a new entry that takes over the old one's
// quote. Entries replaced or deleted are kept until the table goes, so a
// snapshot reference handed out with a detail record stays readable.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SpreadFormula.h"
#include "korvane/VornApi.h"

namespace marketfeed {

struct TSelfSpreadEntry {
  // Name, code, legs, quantities, directions, leg count, tick, precision,
  // kind and formula; Snapshot stays null until the first computed quote.
  korvane::TContractDetail detail{};
  std::string legCodes[4];
  // The exchange's listed spread that an "A-B" over two legs stands for
  // (its quotes are watched with the legs and merged in), or empty.
  std::string exchangeCode;
  SpreadTokens postfix;
  // One recompute at a time (the receive thread's and an adding caller's):
  // the legs are read and the result committed under it, so a result from
  // older leg quotes never overwrites one from newer. Taken before the leg
  // reads and quoteMutex, never while calling a subscriber.
  std::mutex recomputeMutex;
  // The derived quote, written by whichever thread recomputes the spread.
  mutable std::mutex quoteMutex;
  korvane::TQuoteSnapshot snapshot{};
  bool quoted = false;

  // A consistent copy of the detail record (Snapshot as it stands).
  korvane::TContractDetail Detail() const;
  // A consistent copy of the quote; false before the first.
  bool CopyQuote(korvane::TQuoteSnapshot* out) const;
};

class TSelfSpreads {
 public:
  // Stores the entry under its code, replacing (and retiring) an entry of
  // the same code: the replacement keeps the old kind and quote. Each leg
  // enters the leg index.
  void Store(std::shared_ptr<TSelfSpreadEntry> entry);
  // Removes the code's entry and its leg-index entries; false when unknown.
  bool Remove(const std::string& code);
  std::shared_ptr<TSelfSpreadEntry> Find(const std::string& code) const;
  // The legs' codes of a spread code (2 to 4), and for a two-leg spread
  // with an exchange alias that listed spread third; false when unknown.
  bool Legs(const std::string& code, std::vector<std::string>* legs) const;
  // Every spread that has the contract as a leg, in code order.
  std::vector<std::shared_ptr<TSelfSpreadEntry>> OfLeg(const std::string& leg) const;
  std::vector<std::shared_ptr<TSelfSpreadEntry>> All() const;
  // The spread an exchange spread code is the alias of, or null.
  std::shared_ptr<TSelfSpreadEntry> OfExchange(const std::string& exchangeCode) const;
  int Count() const;
  // The paging convention over the spreads by code; copies detail records.
  int CopyDetails(const char* fromKey, korvane::TContractDetail* out, int max, bool next) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<TSelfSpreadEntry>> table_;
  std::multimap<std::string, std::string> legIndex_;  // leg code -> spread code
  std::map<std::string, std::string> byExchange_;     // exchange spread code -> spread code
  std::vector<std::shared_ptr<TSelfSpreadEntry>> retired_;
};

}  // namespace marketfeed
