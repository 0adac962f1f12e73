/*
 * Builds a contract's prices, depth and position figures into one record per subscribed tag and
 * pushes it on subscription, on a quote and on a position change. Each of these draws a ticket
 * under mutex_, reads the data without that lock and passes the record to Offer, which drops it if
 * a later ticket was already pushed for the tag. Tags on the same contract share one market data
 * subscription, counted in watched_.
 */
#include "ContractDataFeed.h"

#include <cstring>
#include <utility>
#include <vector>

namespace standin {

namespace {

// Fixed-size fields may be full and lack a terminating zero, so the size bounds the search.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

void PutPrice(korvane::TContractPriceSlot& slot, const korvane::TQuoteSnapshot& s, int id) {
  // An unset field leaves Present at 0, so a reader can tell a missing price from a price of 0.
  if (s.Fields[id].Set == 0) return;
  slot.Present = 1;
  std::memcpy(&slot.Value, s.Fields[id].Value, 8);
}

void PutQty(korvane::TContractQtySlot& slot, const korvane::TQuoteSnapshot& s, int id) {
  if (s.Fields[id].Set == 0) return;
  slot.Present = 1;
  std::memcpy(&slot.Value, s.Fields[id].Value, 8);
}

}  // namespace

korvane::TContractData ContractDataFeed::Build(const korvane::TContractDataKey& key,
                                               const korvane::TQuoteSnapshot* s, const korvane::TDepth* bid,
                                               const korvane::TDepth* ask, const PositionFigures& positions) {
  korvane::TContractData d{};
  d.Key = key;
  // Totals and average prices (also in the two amounts ClickTrader reads),
  // the working quantities; the largest quantities and the other figures stay 0.
  d.LongQty = positions.longQty;
  d.LongAvgPrice = positions.longAvg;
  d.LongFigure = positions.longAvg;
  d.ShortQty = positions.shortQty;
  d.ShortAvgPrice = positions.shortAvg;
  d.ShortFigure = positions.shortAvg;
  d.WorkingBuyQty = positions.workingBuy;
  d.WorkingSellQty = positions.workingSell;
  if (s != nullptr) {
    PutPrice(d.LimitUp, *s, 9);
    PutPrice(d.LimitDown, *s, 10);
    PutPrice(d.Last, *s, 4);
    PutQty(d.LastQty, *s, 16);
    PutPrice(d.Bid, *s, 17);
    PutQty(d.BidQty, *s, 18);
    PutPrice(d.Ask, *s, 19);
    PutQty(d.AskQty, *s, 20);
    // Reference prices: pre-settle, pre-close, open, settle.
    const int refs[4] = {1, 2, 3, 5};
    // Field 4 is missing from the list because it went to Last above, so References[3] comes from
    // field 5.
    for (int i = 0; i < 4; ++i) PutPrice(d.References[i], *s, refs[i]);
  }
  for (int i = 0; i < 10; ++i) {
    // A side that is null keeps its ten levels at zero.
    if (bid != nullptr) d.BidDepth[i] = {bid->Levels[i].Price, bid->Levels[i].Qty};
    if (ask != nullptr) d.AskDepth[i] = {ask->Levels[i].Price, ask->Levels[i].Qty};
  }
  return d;
}

korvane::TContractData ContractDataFeed::Current(const korvane::TContractDataKey& key) {
  korvane::IVornApi* feed = feed_ ? feed_() : nullptr;
  const std::string contract = Field(key.ContractNo, sizeof key.ContractNo);
  korvane::TQuoteSnapshot snapshot{};
  korvane::TDepth bid{}, ask{};
  // Without a feed, a contract or a quote the record is still built, with the key and the position
  // figures but no prices. Depth is asked for only once there is a quote.
  const bool hasQuote = feed != nullptr && !contract.empty() && feed->GetSnapshot(contract.c_str(), &snapshot) > 0;
  const bool hasDepth = hasQuote && feed->GetDepth(contract.c_str(), &bid, &ask) > 0;
  return Build(key, hasQuote ? &snapshot : nullptr, hasDepth ? &bid : nullptr, hasDepth ? &ask : nullptr,
               PositionsOf(key));
}

PositionFigures ContractDataFeed::PositionsOf(const korvane::TContractDataKey& key) const {
  if (!positions_ || key.UserNo[0] == '\0' || key.ContractNo[0] == '\0') return {};
  return positions_(key);
}

void ContractDataFeed::Watch(const std::string& contract, bool on) {
  // Lets Subscribe and Unsubscribe call this whether or not a contract has to be started or
  // dropped.
  if (contract.empty()) return;
  korvane::IVornApi* feed = feed_ ? feed_() : nullptr;
  if (feed == nullptr) return;
  char keys[1][101] = {};
  // At most 100 of the 101 zeroed bytes are filled, so the key stays terminated.
  std::memcpy(keys[0], contract.data(), std::min<std::size_t>(contract.size(), 100));
  if (on) feed->SubscribeQuote(keys, 1, this);
  else feed->UnsubscribeQuote(keys, 1, this);
}

void ContractDataFeed::Offer(std::uint64_t ticket, const korvane::TContractData& record) {
  // Held during push_ as well, so that records go out one at a time and in ticket order for each
  // tag. push_ must therefore not call Subscribe, which would take this mutex again on the same
  // thread.
  std::lock_guard<std::mutex> lock(pushMutex_);
  std::uint64_t& last = pushed_[Field(record.Key.Tag, sizeof record.Key.Tag)];
  // If Subscribe drew ticket 7 and a quote drew 8 and was pushed first, the record of 7 is dropped
  // when it arrives.
  if (ticket <= last) return;  // read before the record the tag has: out of date
  last = ticket;
  push_(record);
}

void ContractDataFeed::Subscribe(const korvane::TContractDataKey& key) {
  const std::string tag = Field(key.Tag, sizeof key.Tag);
  const std::string contract = Field(key.ContractNo, sizeof key.ContractNo);
  std::string dropped;
  bool first = false;
  std::uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto old = subs_.find(tag);
    if (old != subs_.end()) {
      const std::string was = Field(old->second.ContractNo, sizeof old->second.ContractNo);
      // Moving a tag gives up its share of the old contract. With two tags on it the count goes
      // from 2 to 1 and the contract stays watched; when the second leaves, it reaches 0 and the
      // contract is dropped. A tag that keeps its contract changes no count.
      if (was != contract && !was.empty() && --watched_[was] == 0) {
        watched_.erase(was);
        dropped = was;
      }
      if (was != contract && !contract.empty()) first = ++watched_[contract] == 1;
    } else if (!contract.empty()) {
      first = ++watched_[contract] == 1;
    }
    subs_[tag] = key;
    // Drawn in the same locked step that stores the key and before any data is read, so a quote
    // that finds the new key gets a later ticket.
    ticket = TicketLocked();
  }
  // MarketFeed is called without our lock: it may call back at once, and a
  // first quote may reach OnQuote while the record below is read.
  Watch(dropped, false);
  Watch(first ? contract : std::string(), true);
  Offer(ticket, Current(key));
}

void ContractDataFeed::Unsubscribe(const std::string& tag) {
  std::string dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = subs_.find(tag);
    if (found == subs_.end()) return;
    // Copied before the erase, which invalidates `found`.
    const std::string was = Field(found->second.ContractNo, sizeof found->second.ContractNo);
    subs_.erase(found);
    if (!was.empty() && --watched_[was] == 0) {
      watched_.erase(was);
      dropped = was;
    }
  }
  Watch(dropped, false);
}

std::size_t ContractDataFeed::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return subs_.size();
}

void ContractDataFeed::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange*) {
  if (contract == nullptr) return;
  const std::string code = Field(contract->ContractNo, sizeof contract->ContractNo);
  // The keys are copied so that mutex_ is free while positions are looked up and records are
  // pushed.
  std::vector<std::pair<korvane::TContractDataKey, std::uint64_t>> keys;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [tag, key] : subs_)
      if (Field(key.ContractNo, sizeof key.ContractNo) == code) keys.emplace_back(key, TicketLocked());
  }
  // Uses the quote and depth that came with the call instead of asking the feed again.
  for (const auto& [key, ticket] : keys)
    Offer(ticket, Build(key, contract->Snapshot, contract->Bid, contract->Ask, PositionsOf(key)));
}

void ContractDataFeed::OnPositionChange(const std::string& user, const std::string& contract) {
  std::vector<std::pair<korvane::TContractDataKey, std::uint64_t>> keys;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [tag, key] : subs_)
      if (Field(key.UserNo, sizeof key.UserNo) == user && Field(key.ContractNo, sizeof key.ContractNo) == contract)
        keys.emplace_back(key, TicketLocked());
  }
  // A position change brings no prices, so Current reads the latest ones from the feed for each
  // matching tag.
  for (const auto& [key, ticket] : keys) Offer(ticket, Current(key));
}

}  // namespace standin
