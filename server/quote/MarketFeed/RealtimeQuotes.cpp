/*
 * Keeps the table of who subscribes to which code, applies received quote and depth packets to the
 * store's entries and calls the subscribers. OnQuoteData decodes an entry into the contract's
 * working copy, derives further fields, publishes the copy and pushes the change, then carries it
 * on to the reversed companion, the exchange spread, self-defined spreads and options that depend
 * on it. mutex_ guards the subscription tables and the time filter, not the quotes: the working
 * copies belong to the receive thread, and other threads read what was published. Packets are sent
 * and subscribers are called without mutex_ held. A server code is requested when its first user
 * appears and released when its last one goes.
 */
#include "RealtimeQuotes.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "FixedText.h"
#include "QuoteFrames.h"
#include "VornSource.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/StageStamps.h"

namespace marketfeed {

using korvane::text::FixedText;
using namespace korvane;

namespace {

// Reads the raw bytes without looking at the Set flag, so the result means something only where
// the caller has tested IsSet or accepts a stale or zero value.
double GetDouble(const TQuoteSnapshot& s, int id) {
  double v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
std::uint64_t GetQty(const TQuoteSnapshot& s, int id) {
  std::uint64_t v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
bool IsSet(const TQuoteSnapshot& s, int id) { return s.Fields[id].Set == 1; }
void SetDouble(TQuoteSnapshot& s, int id, double v) {
  s.Fields[id].Set = 1;
  std::memcpy(s.Fields[id].Value, &v, 8);
}
void SetQty(TQuoteSnapshot& s, int id, std::uint64_t v) {
  s.Fields[id].Set = 1;
  std::memcpy(s.Fields[id].Value, &v, 8);
}
// Clears the flag and leaves the value bytes. Derive counts on that when it brings back a high or
// low that it had hidden before.
void Unset(TQuoteSnapshot& s, int id) { s.Fields[id].Set = 0; }

bool Is(const char* exchange, const char* name) { return std::strcmp(exchange, name) == 0; }

bool IsForeign(const char* exchange) {
  return Is(exchange, "COMEX") || Is(exchange, "NYMEX") || Is(exchange, "CBOT") || Is(exchange, "CBOE");
}

// The strike of an option code: the digits after its option letter.
bool OptionStrike(const TContract& c, bool* call, double* strike) {
  const char* code = c.ContractNo;
  const std::size_t from = std::strlen(c.Commodity->Core.CommodityNo) + 1;
  const std::size_t n = strnlen(code, sizeof c.ContractNo);
  if (from >= n) return false;
  // The search begins one character behind the commodity number, so that its own letters are not
  // taken for the option letter. With commodity AB and code AB2405C3000 it starts at index 3,
  // finds the C at index 6 and reads the strike 3000. A 'P' is looked for when there is no 'C'.
  const char* at = static_cast<const char*>(std::memchr(code + from, 'C', n - from));
  if (at == nullptr) at = static_cast<const char*>(std::memchr(code + from, 'P', n - from));
  if (at == nullptr || at[1] == 0) return false;
  *call = *at == 'C';
  *strike = std::atof(at + 1);
  return true;
}

}  // namespace

// Cuts the codes into packets of at most kCodesPerFrame records of 51 bytes behind the packet
// header; two codes make 56 + 102 = 158 bytes. No codes give no packets. The result has no frame
// head.
std::vector<std::vector<std::uint8_t>> BuildSubscribePackets(std::uint16_t command,
                                                             const std::vector<std::string>& codes) {
  std::vector<std::vector<std::uint8_t>> packets;
  for (std::size_t first = 0; first < codes.size(); first += kCodesPerFrame) {
    const std::size_t n = std::min<std::size_t>(kCodesPerFrame, codes.size() - first);
    std::vector<std::uint8_t> packet(kPacketHeaderSize + 51 * n, 0);
    const TPacketHeader h = MakeHeader(command, 0, 51, static_cast<std::uint16_t>(n));
    std::memcpy(packet.data(), &h, sizeof h);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& code = codes[first + i];
      // At most 50 bytes are copied, so the zeroed 51st ends the code.
      std::memcpy(packet.data() + kPacketHeaderSize + 51 * i, code.data(), std::min<std::size_t>(code.size(), 50));
    }
    packets.push_back(std::move(packet));
  }
  return packets;
}

TQuoteBook::TQuoteBook(TBaseStore& store, Sender send) : store_(store), send_(std::move(send)) {}

// False means that the store has no such contract, and Subscribe then tries the key as a
// self-defined spread. For anything but an option with a known underlying, `underlying` comes back
// empty.
bool TQuoteBook::CodesOf(const std::string& key, std::string* underlying) const {
  const TContract* c = store_.FindContract(key);
  if (c == nullptr) return false;  // spreads of our own are not served yet
  underlying->clear();
  if (c->Commodity->Core.CommodityType == 'O') {
    const TContract* u = store_.UnderlyingOf(c);
    if (u != nullptr) *underlying = u->ContractNo;
  }
  return true;
}

// Tells whether some subscription still uses the code: directly, as an option's underlying,
// through its companion or exchange spread, or as a spread's leg. The caller holds mutex_.
// Subscribing asks before it enters the new subscription and unsubscribing after it has removed
// the old one, as the subscription in hand would otherwise count as a user.
bool TQuoteBook::NeededLocked(const std::string& code) const {
  if (contracts_.count(code)) return true;
  for (const auto& [option, under] : optionUnderlying_)
    if (under == code) return true;
  // A reversed companion and its exchange spread are one server code.
  for (const std::string& pair : {store_.CompanionOf(code), store_.ExchangeSpreadOf(code)})
    if (!pair.empty() && contracts_.count(pair)) return true;
  if (code.find_first_of("-/+") == std::string::npos)
    for (const auto& [spread, sub] : spreadSubs_)
      for (const std::string& leg : sub.legs)
        if (leg == code) return true;
  return false;
}

bool TQuoteBook::IsCodeNeeded(const std::string& code) {
  std::lock_guard<std::mutex> lock(mutex_);
  return NeededLocked(code);
}

void TQuoteBook::Send(std::uint16_t command, const std::set<std::string>& codes) {
  if (codes.empty()) return;
  // Collected in a second set because different local codes can end up as one server code, which
  // is then sent once. The companion is replaced by its exchange spread before the translation
  // into a server code.
  std::set<std::string> server;
  for (std::string code : codes) {
    const std::string listed = store_.ExchangeSpreadOf(code);  // a companion is quoted as its exchange spread
    if (!listed.empty()) code = listed;
    server.insert(maps_ != nullptr ? maps_->ToServerCode(code) : code);
  }
  const std::vector<std::string> list(server.begin(), server.end());
  for (const auto& packet : BuildSubscribePackets(command, list))
    if (send_(packet) <= 0) return;  // the link closes; the tables are sent again after the next logon
}

// Returns how many codes had to be requested, not how many keys were accepted: a second subscriber
// to a code that is already quoted gets 0. Keys that are neither a contract nor a self-defined
// spread are skipped. The request is a set, so a code wanted by several keys of one call appears
// once.
std::int32_t TQuoteBook::Subscribe(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) {
  if (spi == nullptr || keys == nullptr || n <= 0) return 0;
  std::set<std::string> request;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string key = FixedText(keys[i], 101);
    std::string underlying;
    if (!CodesOf(key, &underlying)) {
      // A self-defined spread is quoted through its legs.
      std::vector<std::string> legs;
      if (!spreads_.Legs(key, &legs)) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      // Worked out before the spread is entered below. Once its legs stand in spreadSubs_,
      // NeededLocked would find them there and nothing would be requested.
      std::vector<std::string> wanted;
      for (const std::string& leg : legs)
        if (!NeededLocked(leg)) wanted.push_back(leg);
      SpreadSubscription& sub = spreadSubs_[key];
      // A repeated subscription by the same subscriber changes nothing, and its legs were dealt
      // with the first time.
      if (!sub.spis.insert(spi).second) continue;
      if (sub.legs.empty()) sub.legs = legs;
      request.insert(wanted.begin(), wanted.end());
      continue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Both answers are taken before contracts_ and optionUnderlying_ change, for the same reason
    // as with the legs.
    const bool keyNeeded = NeededLocked(key);
    const bool underNeeded = underlying.empty() || NeededLocked(underlying);
    if (!contracts_[key].insert(spi).second) continue;
    if (!underlying.empty()) {
      // options_ keeps the subscribers of an option apart, so that the link to its underlying can
      // go when the last of them leaves.
      options_[key].insert(spi);
      optionUnderlying_[key] = underlying;
    }
    if (!keyNeeded) request.insert(key);
    if (!underNeeded) request.insert(underlying);
  }
  // Sent after the loop, when no lock is held, so a slow link does not block pushes or other
  // subscribers.
  Send(kCmdSubscribe, request);
  return static_cast<std::int32_t>(request.size());
}

std::int32_t TQuoteBook::Unsubscribe(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) {
  if (spi == nullptr || keys == nullptr || n <= 0) return 0;
  std::set<std::string> release;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::int32_t i = 0; i < n; ++i) {
      const std::string key = FixedText(keys[i], 101);
      auto s = spreadSubs_.find(key);
      if (s != spreadSubs_.end() && s->second.spis.erase(spi) > 0) {
        // A copy, because erasing the entry on the next line destroys the original while the legs
        // are still needed.
        const std::vector<std::string> legs = s->second.legs;
        if (s->second.spis.empty()) spreadSubs_.erase(s);
        for (const std::string& leg : legs)
          if (!NeededLocked(leg)) release.insert(leg);
        continue;
      }
      auto it = contracts_.find(key);
      if (it == contracts_.end() || it->second.erase(spi) == 0) continue;
      if (it->second.empty()) contracts_.erase(it);
      std::string underlying;
      auto o = options_.find(key);
      if (o != options_.end()) {
        o->second.erase(spi);
        // The underlying becomes a candidate for release when the option has lost its last
        // subscriber. It stays quoted if someone subscribes to it directly or another option
        // depends on it.
        if (o->second.empty()) {
          options_.erase(o);
          auto u = optionUnderlying_.find(key);
          if (u != optionUnderlying_.end()) {
            underlying = u->second;
            optionUnderlying_.erase(u);
          }
        }
      }
      // Asked after the removal, so a true answer comes from somebody else's subscription.
      if (!NeededLocked(key)) release.insert(key);
      if (!underlying.empty() && !NeededLocked(underlying)) release.insert(underlying);
    }
  }
  // Waits for pushes that have already picked up this subscriber. The lock has to be free by now:
  // PushTo takes mutex_ again before its calls, so waiting with it held could go on for ever.
  calls_.WaitFor(spi);
  Send(kCmdUnsubscribe, release);
  return static_cast<std::int32_t>(release.size());
}

std::int32_t TQuoteBook::UnsubscribeAll(IVQuoteDataSpi* spi) {
  if (spi == nullptr) return 0;
  std::set<std::string> release;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Codes are first gathered from the three tables and tested at the end. Tested on the way, an
    // underlying could look needed just because this same subscriber's option had not been removed
    // yet.
    std::vector<std::string> candidates;
    for (auto it = contracts_.begin(); it != contracts_.end();) {
      if (it->second.erase(spi) > 0 && it->second.empty()) {
        candidates.push_back(it->first);
        it = contracts_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = options_.begin(); it != options_.end();) {
      if (it->second.erase(spi) > 0 && it->second.empty()) {
        auto u = optionUnderlying_.find(it->first);
        if (u != optionUnderlying_.end()) {
          candidates.push_back(u->second);
          optionUnderlying_.erase(u);
        }
        it = options_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = spreadSubs_.begin(); it != spreadSubs_.end();) {
      if (it->second.spis.erase(spi) > 0 && it->second.spis.empty()) {
        // The legs are taken over before the entry that owns them is erased.
        candidates.insert(candidates.end(), it->second.legs.begin(), it->second.legs.end());
        it = spreadSubs_.erase(it);
      } else {
        ++it;
      }
    }
    // A code still needed by another subscription (a contract subscriber,
    // an option's underlying) stays quoted.
    for (const std::string& code : candidates)
      if (!NeededLocked(code)) release.insert(code);
  }
  calls_.WaitFor(spi);
  Send(kCmdUnsubscribe, release);
  return static_cast<std::int32_t>(release.size());
}

// Rebuilds the request from the tables, for use after a new logon when the server knows nothing of
// the old subscriptions. The number returned counts local codes, before Send merges those that
// share a server code.
std::int32_t TQuoteBook::Resubscribe() {
  std::set<std::string> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [code, spis] : contracts_) all.insert(code);
    // Without the underlyings an option's derived values froze after a relogon.
    for (const auto& [option, under] : optionUnderlying_) all.insert(under);
    for (const auto& [spread, sub] : spreadSubs_) all.insert(sub.legs.begin(), sub.legs.end());
  }
  Send(kCmdSubscribe, all);
  return static_cast<std::int32_t>(all.size());
}

void TQuoteBook::Clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    contracts_.clear();
    spreadSubs_.clear();
  }
  calls_.WaitForAll();
}

// The pointer leads into the table itself, so it may be used only while the caller holds mutex_.
const std::set<IVQuoteDataSpi*>* TQuoteBook::SubscribersLocked(const std::string& code, bool spread) const {
  if (spread) {
    auto it = spreadSubs_.find(code);
    return it == spreadSubs_.end() ? nullptr : &it->second.spis;
  }
  auto it = contracts_.find(code);
  return it == contracts_.end() ? nullptr : &it->second;
}

template <class Call>
void TQuoteBook::PushTo(const std::string& code, bool spread, const Call& call) {
  // The subscribers are called without our lock; one removed in the
  // meantime is skipped, and its removal waits for this pass only when the
  // pass copied it. A subscriber that takes long (a client whose queue is
  // full) thus holds back no other subscriber's subscribe or unsubscribe.
  CallsInFlight::Pass pass(calls_);
  std::vector<IVQuoteDataSpi*> spis;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto* set = SubscribersLocked(code, spread);
    if (set == nullptr) return;
    spis.assign(set->begin(), set->end());
    // Held under the same lock as the copy. A removal that comes later therefore finds the hold
    // and waits, with no gap in which a subscriber is copied but not yet held.
    for (IVQuoteDataSpi* spi : spis) pass.Hold(spi);
  }
  for (IVQuoteDataSpi* spi : spis) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Looked up afresh for each subscriber, since the table may have changed during an earlier
      // call. A removal between this test and the call is covered by the hold.
      const auto* set = SubscribersLocked(code, spread);
      if (set == nullptr || set->count(spi) == 0) continue;
    }
    // An exception from one subscriber is logged and the remaining ones still get the change.
    try {
      call(spi);
    } catch (const std::exception& e) {
      if (log) log(std::string(spread ? "OnSpreadQuote" : "OnQuote") + " failed: " + e.what());
    } catch (...) {
      if (log) log(std::string(spread ? "OnSpreadQuote" : "OnQuote") + " failed");
    }
  }
}

bool AcceptTickTime(std::uint64_t stamp, korvane::ISettingsStore* settings,
                    std::chrono::system_clock::time_point now) {
  std::uint8_t record[82] = {};
  // Without settings, without a readable record, or with byte 13 of it zero, the test is off and
  // any stamp passes.
  if (settings == nullptr || !settings->GetBaseQuoteCfg(record) || record[13] == 0) return true;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The hour is added before the conversion to calendar fields, so it carries over midnight and
  // month ends by itself.
  const std::time_t later = static_cast<std::time_t>(ms / 1000) + 3600;
  std::tm t{};
  if (localtime_r(&later, &t) == nullptr) return true;
  const std::uint64_t limit =
      ((((static_cast<std::uint64_t>(t.tm_year + 1900) * 100 + static_cast<std::uint64_t>(t.tm_mon + 1)) * 100 +
         static_cast<std::uint64_t>(t.tm_mday)) * 100 + static_cast<std::uint64_t>(t.tm_hour)) * 100 +
       static_cast<std::uint64_t>(t.tm_min)) * 100 + static_cast<std::uint64_t>(t.tm_sec);
  // The limit has the digits of a stamp, year first and milliseconds last, so comparing numbers
  // compares times. At 10:00:00.250 local time on 5 January 2024 the latest accepted stamp is
  // 20240105110000250.
  return stamp <= limit * 1000 + static_cast<std::uint64_t>(ms % 1000);
}

bool AcceptTickTime(std::uint64_t stamp) {
  return AcceptTickTime(stamp, SettingsStore(), std::chrono::system_clock::now());
}

// There is one filter, for one subscriber; a new call replaces it, and a null subscriber or an
// empty function removes it. The function is kept behind a shared pointer so that a push in
// progress can finish with the one it took.
void TQuoteBook::SetTimeFilter(IVQuoteDataSpi* spi, std::function<bool(std::uint64_t stamp)> accept) {
  std::lock_guard<std::mutex> lock(mutex_);
  filtered_ = spi;
  accept_ = spi != nullptr && accept ? std::make_shared<const std::function<bool(std::uint64_t)>>(std::move(accept))
                                     : nullptr;
}

void TQuoteBook::Push(const std::string& code, const TContract* contract, const TQuoteChange* change) {
  korvane::stamps::Stamp(korvane::stamps::kFeedDecoded);
  IVQuoteDataSpi* filtered = nullptr;
  std::shared_ptr<const std::function<bool(std::uint64_t)>> accept;
  {
    // Taken once under the lock and then used without it, so the filter function may take its time
    // and the whole pass sees the same filter.
    std::lock_guard<std::mutex> lock(mutex_);
    filtered = filtered_;
    accept = accept_;
  }
  PushTo(code, false, [&](IVQuoteDataSpi* spi) {
    // The filter holds back this one subscriber's call and no one else's. Depth pushes carry no
    // change and hence no stamp, so they pass unfiltered.
    if (spi == filtered && accept && change != nullptr && !(*accept)(change->DateTimeStamp)) return;
    spi->OnQuote(contract, change);
  });
}

void TQuoteBook::PushSpread(const std::string& code, const TContractDetail* detail, const TQuoteChange* change) {
  // Spread quotes go to the spread table's subscribers and do not pass the time filter.
  PushTo(code, true, [&](IVQuoteDataSpi* spi) { spi->OnSpreadQuote(detail, change); });
}

// Cleans the working copy and computes the dependent fields from the whole snapshot, not just from
// what the last packet brought. The order counts: levels and prices that mean nothing are unset
// first, so that the changes and ratios further down do not use them. The result reaches readers
// when the caller publishes the entry.
void TQuoteBook::Derive(TContractEntry& e, bool lastSeen) {
  TQuoteSnapshot& s = e.work;
  const TCommodity& commodity = *e.contract.Commodity;
  const char* exchange = commodity.Exchange != nullptr ? commodity.Exchange->ExchangeNo : "";
  const char type = commodity.Core.CommodityType;
  const bool spd = Is(exchange, "SPD");
  // Best levels: a zero price without quantity is no level.
  if (spd) {
    // For SPD contracts the quantity alone decides, and a zero price does not unset anything here.
    if (IsSet(s, kFieldBidQty) && GetQty(s, kFieldBidQty) == 0) Unset(s, kFieldBidQty);
    if (IsSet(s, kFieldAskQty) && GetQty(s, kFieldAskQty) == 0) Unset(s, kFieldAskQty);
  } else {
    if (IsSet(s, kFieldBidPrice) && GetDouble(s, kFieldBidPrice) == 0.0 &&
        (!IsSet(s, kFieldBidQty) || GetQty(s, kFieldBidQty) == 0))
      Unset(s, kFieldBidPrice);
    if (IsSet(s, kFieldAskPrice) && GetDouble(s, kFieldAskPrice) == 0.0 &&
        (!IsSet(s, kFieldAskQty) || GetQty(s, kFieldAskQty) == 0))
      Unset(s, kFieldAskPrice);
  }
  // Trade fields.
  const bool traded = IsSet(s, kFieldTotalQty) && GetQty(s, kFieldTotalQty) != 0;
  // A future or option without volume today shows no last, high or low, even if the server sent
  // values for them.
  if (!traded && (type == 'F' || type == 'O')) {
    Unset(s, kFieldLast);
    Unset(s, kFieldHigh);
    Unset(s, kFieldLow);
  } else {
    for (int id : {int(kFieldHigh), int(kFieldLow)})
      if (!IsSet(s, id) && GetDouble(s, id) != 0.0) s.Fields[id].Set = 1;
    // Turnover 3000000 over 100 lots of size 10 gives an average of 3000. `traded` rules out a
    // division by zero. For the three exchanges excluded here the average is not computed and
    // stays as received.
    const double size = commodity.Core.ContractSize;
    if (IsSet(s, kFieldTurnover) && size > 0 && traded && !Is(exchange, "ZCE") && !Is(exchange, "DCE") &&
        !Is(exchange, "TVCI"))
      SetDouble(s, kFieldAveragePrice,
                GetDouble(s, kFieldTurnover) / static_cast<double>(GetQty(s, kFieldTotalQty)) / size);
  }
  // Zero prices are no prices.
  const bool always = !(IsForeign(exchange) || type == 'B' || type == 'S' || type == 'M');
  // Elsewhere than on the foreign exchanges and with types B, S and M a zero price is dropped
  // straight away. For those, zeros are dropped when last and open are both zero; if either has a
  // value, the other zeros are kept as prices.
  if (always || (GetDouble(s, kFieldLast) == 0.0 && GetDouble(s, kFieldOpen) == 0.0)) {
    for (int id : {int(kFieldLast), int(kFieldPreClose), int(kFieldPreSettle), int(kFieldOpen), int(kFieldHigh),
                   int(kFieldLow), int(kFieldClosePrice), int(kFieldSettlePrice)})
      if (IsSet(s, id) && GetDouble(s, id) == 0.0) Unset(s, id);
  }
  // Option values out of range.
  if (IsSet(s, kFieldImpliedVolatility) && GetDouble(s, kFieldImpliedVolatility) > 10000.99999)
    Unset(s, kFieldImpliedVolatility);
  // A delta of exactly 1 or -1 is still accepted. Anything beyond takes fields 32 to 36 away
  // together, since values computed along with a bad delta are not shown either.
  if (IsSet(s, kFieldDelta) && std::fabs(GetDouble(s, kFieldDelta)) > 1)
    for (int id = 32; id <= 36; ++id) Unset(s, id);
  // Change against the reference price.
  const int ref = referenceField_.load(std::memory_order_relaxed);
  // `ref` was loaded once above, so flag and value come from the same field even if another thread
  // switches the reference meanwhile.
  const bool refSet = IsSet(s, ref);
  const double reference = GetDouble(s, ref);
  const bool lastSet = IsSet(s, kFieldLast);
  const double last = GetDouble(s, kFieldLast);
  // SPD spreads get the plain difference and no rate. Without a reference they get neither.
  if (spd && !refSet) {
    Unset(s, kFieldNetChange);
    Unset(s, kFieldChangeRate);
  } else if (spd && lastSet) {
    SetDouble(s, kFieldNetChange, last - reference);
    Unset(s, kFieldChangeRate);
  } else if (refSet && lastSet && std::fabs(last) > 1e-9) {
    SetDouble(s, kFieldNetChange, last - reference);
    // Divided by the magnitude, so the rate has the sign of the change also for negative prices:
    // -95 against -100 is a change of 5 and a rate of 5, not -5.
    if (std::fabs(reference) > 1e-9)
      SetDouble(s, kFieldChangeRate, (last - reference) * 100 / std::fabs(reference));
    else
      Unset(s, kFieldChangeRate);
  } else {
    Unset(s, kFieldNetChange);
    Unset(s, kFieldChangeRate);
  }
  // Amplitude.
  constexpr int kAmplitude = 118;
  if (!spd && IsSet(s, kFieldHigh) && IsSet(s, kFieldLow) && refSet && std::fabs(GetDouble(s, kFieldPreSettle)) > 1e-9)
    SetDouble(s, kAmplitude,
              (GetDouble(s, kFieldHigh) - GetDouble(s, kFieldLow)) * 100 / std::fabs(GetDouble(s, kFieldPreSettle)));
  else
    Unset(s, kAmplitude);
  // Open interest change.
  constexpr int kPositionChangeRatio = 110;
  if (IsSet(s, kFieldPrePositionQty) && IsSet(s, kFieldPositionQty)) {
    const auto pre = static_cast<std::int64_t>(GetQty(s, kFieldPrePositionQty));
    const std::int64_t diff = static_cast<std::int64_t>(GetQty(s, kFieldPositionQty)) - pre;
    // Stored as the bits of a signed number, so readers must take it as signed. From 100 down to
    // 80 the change is -20 and the ratio -20 percent.
    SetQty(s, kFieldPositionChange, static_cast<std::uint64_t>(diff));
    if (pre != 0)
      SetDouble(s, kPositionChangeRatio, static_cast<double>(diff) * 100 / static_cast<double>(pre));
    else
      Unset(s, kPositionChangeRatio);
  } else {
    Unset(s, kFieldPositionChange);
  }
  // Turnover rate.
  if (IsSet(s, kFieldPositionQty) && GetQty(s, kFieldPositionQty) != 0 && IsSet(s, kFieldTotalQty))
    SetDouble(s, kFieldVolumeRatio,
              static_cast<double>(GetQty(s, kFieldTotalQty)) * 100 / static_cast<double>(GetQty(s, kFieldPositionQty)));
  else
    Unset(s, kFieldVolumeRatio);
  // An option's intrinsic and time value against its underlying's last price.
  if (type == 'O') {
    const TContract* under = store_.UnderlyingOf(&e.contract);
    TContractEntry* u = under != nullptr ? store_.FindEntry(under->ContractNo) : nullptr;
    // If the underlying has no quote or last price yet, the option's values are left as they are;
    // UpdateOptionsOf fills them in when that price arrives.
    if (u != nullptr) OptionValues(e, *u);
  }
}

// With strike 3000, the underlying at 3050 and the option at 70, a call has intrinsic value 50 and
// time value 20, a put 0 and 70. On false nothing in the option was changed. The underlying is
// read from its working copy, which ties this to the receive thread.
bool TQuoteBook::OptionValues(TContractEntry& option, const TContractEntry& underlying) {
  bool call = false;
  double strike = 0;
  if (!underlying.quoted.load(std::memory_order_acquire) || !IsSet(underlying.work, kFieldLast) ||
      !OptionStrike(option.contract, &call, &strike))
    return false;
  TQuoteSnapshot& s = option.work;
  const double price = GetDouble(underlying.work, kFieldLast);
  const double intrinsic = std::max(0.0, call ? price - strike : strike - price);
  SetDouble(s, kFieldIntrinsicValue, intrinsic);
  if (IsSet(s, kFieldLast))
    SetDouble(s, kFieldTimeValue, GetDouble(s, kFieldLast) - intrinsic);
  else
    Unset(s, kFieldTimeValue);
  return true;
}

void TQuoteBook::UpdateOptionsOf(const std::string& code, const TContractEntry& underlying) {
  // The names are copied so that the lock is free again before Push, which takes the same
  // non-recursive mutex.
  std::vector<std::string> options;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [option, under] : optionUnderlying_)
      if (under == code) options.push_back(option);
  }
  for (const std::string& code : options) {
    TContractEntry* o = store_.FindEntry(code);
    if (o == nullptr || !o->quoted.load(std::memory_order_acquire) || !OptionValues(*o, underlying)) continue;
    o->Publish();
    // Packed to the layout of a received change: stamp, item count, items. It can therefore be
    // handed on as a TQuoteChange.
    struct {
      std::uint64_t stamp;
      std::uint8_t count;
      TQuoteChangeItem item;
    } __attribute__((packed)) change{};
    // The option keeps its own last update time; the underlying's tick does not move it.
    change.stamp = GetQty(o->work, kFieldUpdateTime);
    change.count = 1;
    change.item.FieldId = kFieldIntrinsicValue;
    std::memcpy(change.item.Value, o->work.Fields[kFieldIntrinsicValue].Value, 8);
    Push(code, &o->contract, reinterpret_cast<const TQuoteChange*>(&change));
  }
}

void TQuoteBook::OnQuoteData(const std::uint8_t* body, std::size_t length, std::uint16_t count) {
  // The changes are scaled in our own copy, which the subscribers read.
  std::vector<std::uint8_t> data(body, body + length);
  korvane::stamps::Stamp(korvane::stamps::kFeedPacket, count);
  std::size_t at = 0;
  for (std::uint16_t r = 0; r < count; ++r) {
    if (at + 1 > data.size()) {
      if (log) log("quote entry past the packet end ignored");
      return;
    }
    // An entry is a length byte, the code, an 8-byte stamp, an item count and items of 9 bytes, a
    // field id and its value. With a 6-byte code and 2 items, head is 7 and next is 7 + 9 + 18 =
    // 34.
    const std::size_t l = data[at];
    const std::size_t head = at + 1 + l;
    if (head + 9 > data.size()) {
      if (log) log("quote entry past the packet end ignored");
      return;
    }
    const std::size_t n = data[head + 8];
    const std::size_t next = head + 9 + 9 * n;
    // Lengths are tested before the bytes behind them are read. A bad entry ends the packet,
    // because the start of the next one cannot be known; entries handled before it keep their
    // effect.
    if (next > data.size()) {
      if (log) log("quote entry past the packet end ignored");
      return;
    }
    std::string code(reinterpret_cast<const char*>(data.data() + at + 1),
                     strnlen(reinterpret_cast<const char*>(data.data() + at + 1), std::min<std::size_t>(l, 100)));
    double factor = 1.0;
    if (maps_ != nullptr) code = maps_->ToLocalCode(code, &factor);
    // Moved on before the lookup, so that skipping an unknown code does not read the same entry
    // again.
    at = next;
    TContractEntry* e = store_.FindEntry(code);
    if (e == nullptr) continue;
    e->EnsureQuoted();
    std::uint8_t* change = data.data() + head;
    std::uint64_t stamp;
    std::memcpy(&stamp, change, 8);
    SetQty(e->work, kFieldUpdateTime, stamp);
    bool lastSeen = false;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t* item = change + 9 + 9 * i;
      const int id = item[0];
      // Fields from 53 up and the intrinsic value are not taken over from the server, which
      // protects the ones computed here, such as 104 to 110 and 118. They still stand in the
      // change that the subscribers get.
      if (id >= 53 || id == kFieldIntrinsicValue) continue;
      if (factor != 1.0 && QuoteFieldKind(id) == kKindPrice) {
        double v;
        std::memcpy(&v, item + 1, 8);
        // Scaled inside our copy, so the store and the pushed change show the same price: with a
        // factor of 0.01, 12345 becomes 123.45 in both.
        v *= factor;
        std::memcpy(item + 1, &v, 8);
      }
      // The best level is kept twice, as snapshot fields and as level 0 of the depth, and both
      // must move together.
      if (id == kFieldBidPrice) std::memcpy(&e->workBid.Levels[0].Price, item + 1, 8);
      if (id == kFieldBidQty) std::memcpy(&e->workBid.Levels[0].Qty, item + 1, 8);
      if (id == kFieldAskPrice) std::memcpy(&e->workAsk.Levels[0].Price, item + 1, 8);
      if (id == kFieldAskQty) std::memcpy(&e->workAsk.Levels[0].Qty, item + 1, 8);
      e->work.Fields[id].Set = 1;
      std::memcpy(e->work.Fields[id].Value, item + 1, 8);
      lastSeen = lastSeen || id == kFieldLast;
    }
    const TExchange* exchange = e->contract.Commodity->Exchange;
    // Has to come before Derive, which unsets the zero quantities this can produce.
    if (exchange != nullptr && std::strcmp(exchange->ExchangeNo, "SPD") == 0) UpdateSpdQuantities(*e);
    Derive(*e, lastSeen);
    // Published before the push, so a subscriber that reads the snapshot from its callback finds
    // this change in it.
    e->Publish();
    Push(code, &e->contract, reinterpret_cast<const TQuoteChange*>(change));
    // Works on the item bytes after scaling, so the companion needs no factor of its own.
    UpdateReversedCompanion(code, change);
    MirrorExchangeSpread(code, stamp);
    // The previous best prices, for the next push.
    std::memcpy(&e->work.Fields[104], &e->work.Fields[kFieldBidPrice], sizeof(TQuoteField));
    // Both copies are made after Publish, so the snapshot that went out with this change still
    // shows the best prices before it.
    std::memcpy(&e->work.Fields[105], &e->work.Fields[kFieldAskPrice], sizeof(TQuoteField));
    UpdateSelfSpreads(code, e->contract.Commodity->Core.CommodityType);
    // The options on this contract follow its last price.
    if (lastSeen && e->contract.Commodity->Core.CommodityType != 'O') UpdateOptionsOf(code, *e);
  }
}

void TQuoteBook::UpdateSpdQuantities(TContractEntry& spread) {
  TContractDetail d{};
  // The limit of four matches the arrays below.
  if (!store_.SpreadDefinition(spread.contract.ContractNo, &d) || d.LegCount < 2 || d.LegCount > 4) return;
  bool single = true;
  for (std::uint64_t j = 0; j < d.LegCount; ++j) single = single && d.LegQty[j] <= 1;
  // When no leg trades more than one lot, the quantities from the server stand.
  if (single) return;
  // The traded legs in order; a rate leg (no lots of its own) only prices
  // the spread, its book limits nothing.
  std::uint64_t bid[4] = {}, ask[4] = {}, lots[4] = {};
  std::uint64_t legCount = 0;
  for (std::uint64_t j = 0; j < d.LegCount; ++j) {
    if (d.LegQty[j] == 0) continue;
    if (d.Legs[j] == nullptr) return;
    const TContractEntry* leg = store_.FindEntry(d.Legs[j]->ContractNo);
    // A leg that is missing or not yet quoted leaves the received quantities untouched instead of
    // giving half a result.
    if (leg == nullptr || !leg->quoted.load(std::memory_order_acquire)) return;
    // The receive thread owns the legs' working copies.
    const std::uint64_t at = legCount++;
    if (leg->work.Fields[kFieldBidQty].Set == 1) std::memcpy(&bid[at], leg->work.Fields[kFieldBidQty].Value, 8);
    if (leg->work.Fields[kFieldAskQty].Set == 1) std::memcpy(&ask[at], leg->work.Fields[kFieldAskQty].Value, 8);
    lots[at] = d.LegQty[j];
  }
  // From here on the count covers the traded legs, which were packed to the front of the arrays.
  d.LegCount = legCount;
  // Legs folded pairwise: buying the spread sells the next leg's ask side.
  bool bidSet = false, askSet = false;
  std::uint64_t b = 0, a = 0;
  for (std::uint64_t j = 0; j + 1 < d.LegCount; ++j) {
    const std::uint64_t frontBid = j == 0 ? bid[0] / lots[0] : b, frontAsk = j == 0 ? ask[0] / lots[0] : a;
    const bool frontBidOk = j == 0 ? bid[0] != 0 : bidSet, frontAskOk = j == 0 ? ask[0] != 0 : askSet;
    bidSet = ask[j + 1] != 0 && frontBidOk;
    // With lots 1 and 2, a first leg of bid 10 and ask 8 and a second of bid 30 and ask 12, the
    // bid side is min(10, 12 / 2) = 6 and the ask side min(8, 30 / 2) = 8. Whole-number division
    // counts complete spreads, so a quantity below the leg's lots gives 0 with the flag set, which
    // Derive then clears.
    b = bidSet ? std::min(frontBid, ask[j + 1] / lots[j + 1]) : 0;
    askSet = bid[j + 1] != 0 && frontAskOk;
    a = askSet ? std::min(frontAsk, bid[j + 1] / lots[j + 1]) : 0;
  }
  spread.work.Fields[kFieldBidQty].Set = bidSet ? 1 : 0;
  std::memcpy(spread.work.Fields[kFieldBidQty].Value, &b, 8);
  spread.work.Fields[kFieldAskQty].Set = askSet ? 1 : 0;
  std::memcpy(spread.work.Fields[kFieldAskQty].Value, &a, 8);
  // Level 0 of the depth repeats the best quantities and has to follow them.
  spread.workBid.Levels[0].Qty = b;
  spread.workAsk.Levels[0].Qty = a;
}

// Runs for either contract of a pair, but the copy goes one way: the SPD contract receives the
// other one's best levels and total quantities. A tick on the SPD side thus picks up what the
// other side last had.
void TQuoteBook::MirrorExchangeSpread(const std::string& code, std::uint64_t stamp) {
  const std::string pair = store_.SpdPairOf(code);
  if (pair.empty()) return;
  TContractEntry* self = store_.FindEntry(code);
  TContractEntry* other = store_.FindEntry(pair);
  if (self == nullptr || other == nullptr || self->contract.Commodity == nullptr) return;
  const bool selfIsSpd = self->contract.Commodity->Exchange != nullptr &&
                         std::strcmp(self->contract.Commodity->Exchange->ExchangeNo, "SPD") == 0;
  TContractEntry* target = selfIsSpd ? self : other;
  const TContractEntry* source = selfIsSpd ? other : self;
  // Until both sides have been quoted there is nothing to copy from or into.
  if (!target->quoted.load(std::memory_order_acquire) || !source->quoted.load(std::memory_order_acquire)) return;
  // Exchange bid, bid quantity, ask, ask quantity; total bid and ask quantities.
  static const int kCopies[][2] = {{106, kFieldBidPrice}, {107, kFieldBidQty}, {108, kFieldAskPrice},
                                   {109, kFieldAskQty},   {25, 25},           {26, 26}};
  // Built like a received change: 8 bytes of stamp, the item count in byte 8, then 9 bytes per
  // item. Two changed fields make 27 bytes.
  std::vector<std::uint8_t> change(9, 0);
  std::memcpy(change.data(), &stamp, 8);
  for (const auto& c : kCopies) {
    TQuoteField& to = target->work.Fields[c[0]];
    const TQuoteField& from = source->work.Fields[c[1]];
    // Unchanged fields are left out, and when none remains nothing is published or pushed.
    if (std::memcmp(to.Value, from.Value, 8) == 0 && to.Set == from.Set) continue;
    to = from;
    const std::size_t at = change.size();
    change.resize(at + 9);
    change[at] = static_cast<std::uint8_t>(c[0]);
    std::memcpy(change.data() + at + 1, from.Value, 8);
    ++change[8];
  }
  if (change[8] == 0) return;
  target->Publish();
  Push(target->contract.ContractNo, &target->contract, reinterpret_cast<const TQuoteChange*>(change.data()));
}

void TQuoteBook::UpdateReversedCompanion(const std::string& code, const std::uint8_t* change) {
  const std::string companion = store_.CompanionOf(code);
  if (companion.empty()) return;
  TContractEntry* c = store_.FindEntry(companion);
  if (c == nullptr) return;
  c->EnsureQuoted();
  const std::size_t n = change[8];
  // Ids and values are rewritten below, so this works on a copy and leaves the original code's
  // change as its subscribers got it.
  std::vector<std::uint8_t> copy(change, change + 9 + 9 * n);
  std::uint64_t stamp;
  std::memcpy(&stamp, copy.data(), 8);
  SetQty(c->work, kFieldUpdateTime, stamp);
  const char op = c->contract.Commodity->Core.LegOperators[1];
  bool lastSeen = false;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* item = copy.data() + 9 + 9 * i;
    int id = item[0];
    if (id >= 128) continue;
    // Negating or inverting turns the order of prices round, so paired fields trade places: under
    // '-' a lower price of 3 and an upper one of 5 become -5 and -3.
    static const int kPairs[][2] = {{5, 6}, {9, 10}, {17, 19}, {18, 20}, {39, 40}, {43, 44}, {47, 48}};
    for (const auto& p : kPairs) {
      if (id == p[0]) {
        id = p[1];
        // Leaving the loop is essential, as the second test would otherwise swap the id straight
        // back.
        break;
      }
      if (id == p[1]) {
        id = p[0];
        break;
      }
    }
    item[0] = static_cast<std::uint8_t>(id);
    // These fields change places but keep their values. Both ids of a pair are listed, so it makes
    // no difference that the test comes after the swap.
    const bool keep = id == 39 || id == 40 || id == 43 || id == 44 || id == 47 || id == 48;
    if (QuoteFieldKind(id) == kKindPrice && !keep) {
      double v;
      std::memcpy(&v, item + 1, 8);
      if (op == '-') v = -v;
      else if (op == '/' && v != 0) v = 1 / v;
      std::memcpy(item + 1, &v, 8);
    }
    if (id >= 53 || id == kFieldIntrinsicValue) continue;
    if (id == kFieldBidPrice) std::memcpy(&c->workBid.Levels[0].Price, item + 1, 8);
    if (id == kFieldBidQty) std::memcpy(&c->workBid.Levels[0].Qty, item + 1, 8);
    if (id == kFieldAskPrice) std::memcpy(&c->workAsk.Levels[0].Price, item + 1, 8);
    if (id == kFieldAskQty) std::memcpy(&c->workAsk.Levels[0].Qty, item + 1, 8);
    c->work.Fields[id].Set = 1;
    std::memcpy(c->work.Fields[id].Value, item + 1, 8);
    lastSeen = lastSeen || id == kFieldLast;
  }
  // The same order as for a received quote: derive, publish, then push under the companion's own
  // code.
  Derive(*c, lastSeen);
  c->Publish();
  Push(companion, &c->contract, reinterpret_cast<const TQuoteChange*>(copy.data()));
}

void TQuoteBook::OnDepthData(const std::uint8_t* body, std::size_t length, std::uint16_t count, bool full) {
  std::size_t at = 0;
  for (std::uint16_t r = 0; r < count; ++r) {
    if (at + 1 > length) break;
    const std::size_t l = body[at];
    const std::size_t head = at + 1 + l;  // 8 unused bytes, u16 item bytes, u8 items
    if (head + 11 > length) {
      if (log) log("depth entry past the packet end ignored");
      return;
    }
    std::uint16_t itemBytes;
    std::memcpy(&itemBytes, body + head + 8, 2);
    const std::size_t items = body[head + 10];
    // The byte count, not the number of items, leads to the next entry, so odd items cannot throw
    // the walk off. With a 6-byte code and 20 item bytes, head is 7 and next is 7 + 11 + 20 = 38.
    const std::size_t next = head + 11 + itemBytes;
    if (next > length) {
      if (log) log("depth entry past the packet end ignored");
      return;
    }
    std::string code(reinterpret_cast<const char*>(body + at + 1),
                     strnlen(reinterpret_cast<const char*>(body + at + 1), std::min<std::size_t>(l, 100)));
    double factor = 1.0;
    if (maps_ != nullptr) code = maps_->ToLocalCode(code, &factor);
    const std::uint8_t* item = body + head + 11;
    const std::uint8_t* end = body + next;
    at = next;
    TContractEntry* e = store_.FindEntry(code);
    // Depth that arrives before the contract's first quote is dropped.
    if (e == nullptr || !e->quoted.load(std::memory_order_acquire)) continue;
    if (full) {
      // A full book starts from empty levels 1 to 9. Level 0 stays, because OnQuoteData fills it
      // from the best prices.
      for (int k = 1; k < 10; ++k) e->workBid.Levels[k] = e->workAsk.Levels[k] = TDepthLevel{};
    }
    for (std::size_t i = 0; i < items && item + 2 <= end; ++i) {
      // The low half of the first byte is the operation and the high half the side: 0x11 replaces
      // on the ask side, 0x02 deletes on the bid side.
      const int op = item[0] & 0x0F;
      TDepth& side = (item[0] & 0xF0) != 0 ? e->workAsk : e->workBid;
      const int level = item[1];
      // Insert and replace carry quantity and price, 2 + 8 + 8 bytes; the other operations are
      // just the two leading bytes.
      const std::size_t size = op <= 1 ? 18 : 2;
      // A cut item ends this entry's items, while those before it are still published.
      if (item + size > end) break;
      TDepthLevel value{};
      if (op <= 1) {
        std::memcpy(&value.Qty, item + 2, 8);
        std::memcpy(&value.Price, item + 10, 8);
        value.Price *= factor;
      }
      item += size;
      // Tested after `item` has moved on, so a level beyond the ten is ignored without upsetting
      // the items behind it.
      if (level >= 10) continue;
      switch (op) {
        case 0:  // insert
          // Goes from the deepest level up, so nothing is overwritten before it was moved: an
          // insert at 2 moves 3 to 4 and 2 to 3. What stood at level 9 drops out, and empty levels
          // are not moved.
          for (int k = 8; k >= level; --k)
            if (side.Levels[k].Qty != 0) side.Levels[k + 1] = side.Levels[k];
          side.Levels[level] = value;
          break;
        case 1:  // replace
          side.Levels[level] = value;
          break;
        case 2:  // delete: the deeper levels move up
          side.Levels[level].Qty = 0;
          // Stops at the first empty level, and quantity 0 is what marks one. Deleting level 1 of
          // three filled ones moves 2 to 1 and 3 to 2 and empties 3.
          for (int k = level; k + 1 < 10 && side.Levels[k + 1].Qty != 0; ++k) {
            side.Levels[k] = side.Levels[k + 1];
            side.Levels[k + 1].Qty = 0;
          }
          break;
        default:  // clear
          for (int k = 1; k < 10; ++k) side.Levels[k] = TDepthLevel{};
          break;
      }
    }
    e->Publish();
    // No change is passed for depth, so a subscriber must expect null there and read the levels
    // with GetDepth.
    Push(code, &e->contract, nullptr);
  }
}

std::int32_t TQuoteBook::GetSnapshot(const char* key, TQuoteSnapshot* out) const {
  if (key == nullptr || out == nullptr) return 0;
  const std::string code = FixedText(key, 101);
  const TContractEntry* e = store_.FindEntry(code);
  // A key that is no contract may be a self-defined spread, which keeps its own quote. The result
  // is 0 when neither has one.
  if (e == nullptr) {
    const auto spread = spreads_.Find(code);
    return spread != nullptr && spread->CopyQuote(out) ? 1 : 0;
  }
  return e->CopyQuote(out, nullptr, nullptr) ? 1 : 0;
}

std::int32_t TQuoteBook::GetDepth(const char* key, TDepth* bid, TDepth* ask) const {
  if (key == nullptr || bid == nullptr || ask == nullptr) return 0;
  const TContractEntry* e = store_.FindEntry(FixedText(key, 101));
  // Covers contracts alone; a self-defined spread has no depth here and gives 0.
  return e != nullptr && e->CopyQuote(nullptr, bid, ask) ? 1 : 0;
}

}  // namespace marketfeed
