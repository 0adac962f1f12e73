// The click panels' contract data (0x6530/0x6533): one subscription per tag
// (a ServiceHost serves one client session), each answered at once and again
// after every quote change of its contract with a TContractData built from
// MarketFeed's snapshot and depth. The records go out through `push`, which
// the stand-in runs on its pump.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <korvane/SharedServicesApi.h>
#include <korvane/VornApi.h>

namespace standin {

class ContractDataFeed : public korvane::IVQuoteDataSpi {
 public:
  using Push = std::function<void(const korvane::TContractData&)>;
  using FeedSource = std::function<korvane::IVornApi*()>;

  ContractDataFeed(FeedSource feed, Push push) : feed_(std::move(feed)), push_(std::move(push)) {}
  // MarketFeed is not called at the end: the stand-in lives to process exit.

  // Replaces the tag's subscription and pushes its record.
  void Subscribe(const korvane::TContractDataKey& key);
  void Unsubscribe(const std::string& tag);
  std::size_t Count() const;

  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;

  // The record of a key from a snapshot and depth (either may be null).
  static korvane::TContractData Build(const korvane::TContractDataKey& key, const korvane::TQuoteSnapshot* snapshot,
                                      const korvane::TDepth* bid, const korvane::TDepth* ask);

 private:
  korvane::TContractData Current(const korvane::TContractDataKey& key);
  void Watch(const std::string& contract, bool on);

  FeedSource feed_;
  Push push_;
  mutable std::mutex mutex_;  // guards subs_ and watched_
  std::map<std::string, korvane::TContractDataKey> subs_;  // by tag
  std::map<std::string, int> watched_;                    // contract -> subscriptions
};

}  // namespace standin
