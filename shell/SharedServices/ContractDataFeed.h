// The click panels' contract data (0x6530/0x6533): one subscription per tag
// (a ServiceHost serves one client session), each answered at once, again
// after every quote change of its contract and after every position change
// of its user in that contract, with a TContractData built from MarketFeed's
// snapshot and depth and, with a user, the hub's long and short totals and
// working order quantities. The
// records go out through `push`, which the stand-in runs on its pump.
// Records are built on several threads (the subscriber's, MarketFeed's, the
// pump's); a tag never gets a record read from the feed before the one it
// was last pushed: the first quote of a contract just subscribed may come
// while its subscription's own record is being read without it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <korvane/SharedServicesApi.h>
#include <korvane/VornApi.h>

namespace standin {

// A user's position totals in one contract (zero without a position).
struct PositionFigures {
  std::uint32_t longQty = 0, shortQty = 0;
  double longAvg = 0, shortAvg = 0;
  // The quantities still working in the user's buy and sell orders.
  std::uint32_t workingBuy = 0, workingSell = 0;
};

class ContractDataFeed : public korvane::IVQuoteDataSpi {
 public:
  using Push = std::function<void(const korvane::TContractData&)>;
  using FeedSource = std::function<korvane::IVornApi*()>;
  // The key's user's totals in its contract; not called for a key without a user.
  using PositionSource = std::function<PositionFigures(const korvane::TContractDataKey&)>;

  ContractDataFeed(FeedSource feed, PositionSource positions, Push push)
      : feed_(std::move(feed)), positions_(std::move(positions)), push_(std::move(push)) {}
  // MarketFeed is not called at the end: the stand-in lives to process exit.

  // Replaces the tag's subscription and pushes its record.
  void Subscribe(const korvane::TContractDataKey& key);
  void Unsubscribe(const std::string& tag);
  std::size_t Count() const;

  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  // A position or order of `user` in `contract` changed: its subscriptions are pushed again.
  void OnPositionChange(const std::string& user, const std::string& contract);

  // The record of a key from a snapshot and depth (either may be null) and the user's positions.
  static korvane::TContractData Build(const korvane::TContractDataKey& key, const korvane::TQuoteSnapshot* snapshot,
                                      const korvane::TDepth* bid, const korvane::TDepth* ask,
                                      const PositionFigures& positions = {});

 private:
  korvane::TContractData Current(const korvane::TContractDataKey& key);
  void Watch(const std::string& contract, bool on);
  PositionFigures PositionsOf(const korvane::TContractDataKey& key) const;
  // A ticket taken before a record's figures are read: it orders the records.
  std::uint64_t TicketLocked() { return ++tickets_; }
  // Pushes the record unless the tag was pushed one of a later ticket.
  void Offer(std::uint64_t ticket, const korvane::TContractData& record);

  FeedSource feed_;
  PositionSource positions_;
  Push push_;
  mutable std::mutex mutex_;  // guards subs_, watched_ and tickets_
  std::map<std::string, korvane::TContractDataKey> subs_;  // by tag
  std::map<std::string, int> watched_;                    // contract -> subscriptions
  std::uint64_t tickets_ = 0;
  std::mutex pushMutex_;  // guards pushed_ and keeps each tag's pushes in ticket order
  std::map<std::string, std::uint64_t> pushed_;  // tag -> ticket of its last record pushed (a few tags a session)
};

}  // namespace standin
