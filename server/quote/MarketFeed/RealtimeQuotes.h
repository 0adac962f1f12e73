// Real-time quotes of quote source 0: the counted subscriptions per code
// (the server hears only about codes whose need changes, 32 codes to a
// frame), the decoding of quote data (2562, 2563) and depth (2564, 2565)
// into each contract's snapshot with its derived fields, and the pushes to
// the subscribers; the user's self-defined spreads, recomputed from their
// legs' quotes and pushed to the spread's subscribers.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BaseData.h"
#include "CallsInFlight.h"
#include "SelfSpreads.h"
#include "korvane/VornApi.h"

namespace korvane {
class ISettingsStore;
}

namespace marketfeed {

inline constexpr std::uint16_t kCmdSubscribe = 2560;
inline constexpr std::uint16_t kCmdUnsubscribe = 2561;
inline constexpr std::uint16_t kCmdQuoteFull = 2562;
inline constexpr std::uint16_t kCmdQuoteChange = 2563;
inline constexpr std::uint16_t kCmdDepthFull = 2564;
inline constexpr std::uint16_t kCmdDepthChange = 2565;
inline constexpr int kCodesPerFrame = 32;

// Builds the subscribe or unsubscribe packets (header and 51-byte records)
// for the codes, 32 to a packet.
std::vector<std::vector<std::uint8_t>> BuildSubscribePackets(std::uint16_t command,
                                                             const std::vector<std::string>& codes);

class TSpreadTimes;

// The future-time filter of live changes ahead of the bar builder. With its
// switch on (byte 13 of the quote settings record) a change stamped
// (yyyymmddhhmmssmmm, local time) more than an hour after `now` is refused;
// with the switch off, without a store or without a record every change
// passes.
bool AcceptTickTime(std::uint64_t stamp, korvane::ISettingsStore* settings,
                    std::chrono::system_clock::time_point now);
// The same with the plug-in's settings store and the clock.
bool AcceptTickTime(std::uint64_t stamp);

class TQuoteBook {
 public:
  // send: hands one whole packet (header and body) to the quote link;
  // answers the bytes sent, <= 0 on failure.
  using Sender = std::function<int(const std::vector<std::uint8_t>& packet)>;
  TQuoteBook(TBaseStore& store, Sender send);

  // The server's codes against ours (null: the same).
  void SetCodeMaps(const TCodeMaps* maps) { maps_ = maps; }
  // The self-defined spreads' trading times (null: none): legs quoted in
  // different trading periods leave a spread without best quantities and
  // last quantity.
  void SetSpreadTimes(const TSpreadTimes* times) { spreadTimes_ = times; }
  // The subscriber whose OnQuote gets only the changes `accept` passes (the
  // bar builder's, with AcceptTickTime); every other subscriber gets every
  // change, and depth pushes pass. A null subscriber removes the filter.
  void SetTimeFilter(korvane::IVQuoteDataSpi* spi, std::function<bool(std::uint64_t stamp)> accept);

  std::int32_t Subscribe(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi);
  std::int32_t Unsubscribe(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi);
  std::int32_t UnsubscribeAll(korvane::IVQuoteDataSpi* spi);
  // Sends one subscribe list for every code the tables need (after a
  // relogon): subscribed contracts and the underlyings of subscribed options.
  std::int32_t Resubscribe();
  // Empties the contract subscribers (the option tables stay).
  void Clear();
  bool IsCodeNeeded(const std::string& code);

  // Receive thread: the records of a quote or depth packet (count entries in
  // body). Entries that run past the body end stop the walk with a log line
  // through `log`.
  void OnQuoteData(const std::uint8_t* body, std::size_t length, std::uint16_t count);
  void OnDepthData(const std::uint8_t* body, std::size_t length, std::uint16_t count, bool full);
  std::function<void(const std::string&)> log;
  // Test hook: runs when a spread's recompute has read its legs, before it
  // computes and commits.
  std::function<void()> afterLegsRead;

  std::int32_t GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) const;
  std::int32_t GetDepth(const char* key, korvane::TDepth* bid, korvane::TDepth* ask) const;

  // Self-defined spreads. Add: false for an empty formula, a bad leg count,
  // a code that names a contract, a leg code of fewer than three fields or a
  // missing leg of a commodity with contracts; true without storing when a
  // leg's commodity has no contracts yet. A stored spread is computed from
  // its legs' quotes at once. Subscribing the spread's code subscribes its
  // legs; its subscribers get OnSpreadQuote with a copy of the detail record
  // whose Snapshot points at a copy of the quote.
  bool AddSelfSpread(const korvane::TSelfSpread* def);
  bool DeleteSelfSpread(const char* code);
  const TSelfSpreads& Spreads() const { return spreads_; }

  // The reference price of the change fields by the quote settings' type:
  // 1 the previous close, 2 the opening price, other values the previous
  // settlement price. Applies to the quotes decoded from then on.
  void SetReferType(std::uint8_t referType);
  int ReferenceField() const { return referenceField_.load(std::memory_order_relaxed); }

 private:
  // The codes to quote for a subscribed key: the key itself, and for an
  // option its underlying (empty when none).
  bool CodesOf(const std::string& key, std::string* underlying) const;
  bool NeededLocked(const std::string& code) const;
  void Send(std::uint16_t command, const std::set<std::string>& codes);
  void Push(const std::string& code, const korvane::TContract* contract, const korvane::TQuoteChange* change);
  void PushSpread(const std::string& code, const korvane::TContractDetail* detail, const korvane::TQuoteChange* change);
  template <class Call>
  void PushTo(const std::string& code, bool spread, const Call& call);
  const std::set<korvane::IVQuoteDataSpi*>* SubscribersLocked(const std::string& code, bool spread) const;
  // Recomputes the spreads that have the contract as a leg.
  void UpdateSelfSpreads(const std::string& leg, char legCommodityType);
  // A spread aliased to a listed exchange spread takes that book's better
  // levels (the whole book when the two cross).
  void MergeExchangeBook(const TSelfSpreadEntry& spread, korvane::TQuoteSnapshot& s) const;
  // viaAlias: the update came from the spread's exchange alias.
  void RecomputeSpread(TSelfSpreadEntry& spread, char legCommodityType, bool viaAlias = false);
  void Derive(TContractEntry& e, bool lastSeen);
  // Receive thread: an exchange spread's change, legs reversed, to its
  // companion ("SPD") contract: bid and ask, high and low, the limits
  // exchanged; prices negated ('-') or inverted ('/').
  void UpdateReversedCompanion(const std::string& code, const std::uint8_t* change);
  // Receive thread: an "SPD" spread's best quantities from its legs' books
  // (each leg's quantity divided by its lot count, the smaller side taken),
  // unless every leg counts one lot: then the server's figures stand.
  void UpdateSpdQuantities(TContractEntry& spread);
  // Receive thread: the best level and total book quantities of a listed
  // spread copied, as its exchange fields, into the "SPD" spread paired
  // with it (either being the contract just updated); the copied fields
  // pushed to the "SPD" spread's subscribers.
  void MirrorExchangeSpread(const std::string& code, std::uint64_t stamp);
  // An option's intrinsic and time value from its underlying's last price
  // (receive thread, working copies); false when it has none.
  bool OptionValues(TContractEntry& option, const TContractEntry& underlying);
  // Receive thread: re-derives and pushes the subscribed options whose
  // underlying's last price changed.
  void UpdateOptionsOf(const std::string& code, const TContractEntry& underlying);

  TBaseStore& store_;
  Sender send_;
  const TCodeMaps* maps_ = nullptr;
  const TSpreadTimes* spreadTimes_ = nullptr;
  mutable std::mutex mutex_;  // the subscription tables
  korvane::IVQuoteDataSpi* filtered_ = nullptr;  // under mutex_
  std::shared_ptr<const std::function<bool(std::uint64_t)>> accept_;
  // The subscribers being called now, by the receive thread or by the
  // thread of an AddSelfSpread that pushes the new spread's first quote: a
  // removal waits for the passes holding the subscriber it removes.
  CallsInFlight calls_;
  std::map<std::string, std::set<korvane::IVQuoteDataSpi*>> contracts_;
  std::map<std::string, std::set<korvane::IVQuoteDataSpi*>> options_;
  std::map<std::string, std::string> optionUnderlying_;
  struct SpreadSubscription {
    std::set<korvane::IVQuoteDataSpi*> spis;
    std::vector<std::string> legs;
  };
  std::map<std::string, SpreadSubscription> spreadSubs_;  // by spread code
  TSelfSpreads spreads_;
  std::atomic<int> referenceField_{korvane::kFieldPreSettle};
};

}  // namespace marketfeed
