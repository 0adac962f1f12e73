// The base-data store's entries: the quote state of a contract entry,
// contract insertion and the option series built over the contracts.
#include "BaseData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using namespace korvane;

// The commodity part of a contract code: up to the third '|'; empty when
// the code has fewer parts.
std::string CommodityPartOf(const std::string& code) {
  // Needs a third '|' to be present: "DCE|F|A|2305" gives "DCE|F|A", while "DCE|F|A" itself gives
  // an empty string.
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    at = code.find('|', i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  return code.substr(0, at);
}

// Scales the tick by rising powers of ten until it is whole: 0.25 becomes 2.5, then 25, so the
// answer is 2. A zero tick gives 0.
std::uint8_t TickDecimals(double tick) {
  for (int p = 0; p <= 9; ++p) {
    const double v = std::fabs(tick) * std::pow(10.0, p);
    const double frac = v - std::floor(v);
    // Both sides are tested because a binary product can land just below a whole number as well as
    // just above it.
    if (frac < 1e-10 || 1.0 - frac < 1e-10) return static_cast<std::uint8_t>(p);
  }
  return 9;
}

// The combined tick is the greatest common divisor of the legs' ticks, taken on scaled integers.
// Ticks 0.5 and 0.2 with one decimal each become 5 and 2, whose divisor 1 gives 0.1. operators[i]
// stands before leg i, so operators[0] is not read.
void CombineSpreadTick(const double* ticks, const std::uint8_t* precisions, const char* operators, int legs,
                       double* tick, std::uint8_t* precision) {
  *tick = legs > 0 ? ticks[0] : 0;
  *precision = legs > 0 ? precisions[0] : 0;
  for (int i = 1; i < legs; ++i) {
    if (operators[i] == '/') {
      *precision = 4;
      *tick = 0.0001;
      return;  // no later leg changes it
    }
    *precision = std::max(*precision, precisions[i]);
    // The scale follows the finest precision so far; digits of a tick beyond it are cut off before
    // the divisor is taken.
    const double a = std::pow(10.0, *precision);
    // Whole-number parts, rounded to absorb the binary error of a * tick.
    const auto x = static_cast<long long>(std::floor(a * *tick + 1e-7));
    const auto y = static_cast<long long>(std::floor(a * ticks[i] + 1e-7));
    *tick = static_cast<double>(std::gcd(x, y)) / a;
  }
}

// ---- Quote state -------------------------------------------------------------

void TContractEntry::EnsureQuoted() {
  // A relaxed load is enough because only the receive thread, which also sets the flag, calls
  // this.
  if (quoted.load(std::memory_order_relaxed)) return;
  work = TQuoteSnapshot{};
  work.Fields[kFieldUpdateTime].Set = 1;
  // The block must hold a complete first quote before the contract's pointers lead to it; the
  // release stores below keep that order for a reader that loads them with acquire.
  Publish();
  auto* base = reinterpret_cast<const std::uint8_t*>(published);
  std::atomic_ref<const TQuoteSnapshot*>(contract.Snapshot)
      .store(reinterpret_cast<const TQuoteSnapshot*>(base), std::memory_order_release);
  std::atomic_ref<const TDepth*>(contract.Bid)
      .store(reinterpret_cast<const TDepth*>(base + sizeof(TQuoteSnapshot)), std::memory_order_release);
  std::atomic_ref<const TDepth*>(contract.Ask)
      .store(reinterpret_cast<const TDepth*>(base + sizeof(TQuoteSnapshot) + sizeof(TDepth)),
             std::memory_order_release);
  // Set last, so a thread that sees the flag in CopyQuote also sees the published block.
  quoted.store(true, std::memory_order_release);
}

// Sequence lock, writer side: the number is odd while the words change and even once they are
// whole. The plain load and store of the number rely on there being a single writer.
void TContractEntry::Publish() {
  std::uint64_t words[kWords];
  std::memcpy(words, &work, sizeof work);
  std::memcpy(reinterpret_cast<std::uint8_t*>(words) + sizeof work, &workBid, sizeof workBid);
  std::memcpy(reinterpret_cast<std::uint8_t*>(words) + sizeof work + sizeof workBid, &workAsk, sizeof workAsk);
  const std::uint32_t s = sequence.load(std::memory_order_relaxed);
  sequence.store(s + 1, std::memory_order_relaxed);
  // Keeps the odd number ahead of the word stores, so a reader that picks up a new word cannot
  // still find the old number afterwards.
  std::atomic_thread_fence(std::memory_order_release);
  for (std::size_t i = 0; i < kWords; ++i) std::atomic_ref<std::uint64_t>(published[i]).store(words[i], std::memory_order_relaxed);
  sequence.store(s + 2, std::memory_order_release);
}

// Sequence lock, reader side: copies the words and retries until the number was even and unchanged
// across the copy. If it reads 6 before and 7 or 8 after, the copy may mix two quotes and is
// thrown away. Null outputs are skipped.
bool TContractEntry::CopyQuote(TQuoteSnapshot* snapshot, TDepth* bid, TDepth* ask) const {
  if (!quoted.load(std::memory_order_acquire)) return false;
  std::uint64_t words[kWords];
  for (;;) {
    const std::uint32_t before = sequence.load(std::memory_order_acquire);
    if (before & 1u) {
      std::this_thread::yield();
      continue;
    }
    for (std::size_t i = 0; i < kWords; ++i)
      words[i] = std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t&>(published[i])).load(std::memory_order_relaxed);
    // Orders the word loads before the second look at the number; without it the check could pass
    // on words read later.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence.load(std::memory_order_relaxed) == before) break;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(words);
  if (snapshot != nullptr) std::memcpy(snapshot, bytes, sizeof *snapshot);
  if (bid != nullptr) std::memcpy(bid, bytes + sizeof(TQuoteSnapshot), sizeof *bid);
  if (ask != nullptr) std::memcpy(ask, bytes + sizeof(TQuoteSnapshot) + sizeof(TDepth), sizeof *ask);
  return true;
}

// ---- Contracts ---------------------------------------------------------------

TContractEntry* TBaseStore::InsertContract(const std::string& code) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  return InsertLocked(code);
}

// The caller holds mutex_ exclusively. The companion insertion calls this method again rather than
// InsertContract, which would lock the same non-recursive mutex twice.
TContractEntry* TBaseStore::InsertLocked(const std::string& code) {
  if (code.empty() || code.size() > 100) return nullptr;
  auto found = contracts_.find(code);
  if (found != contracts_.end()) return found->second.get();
  const std::string commodity = CommodityPartOf(code);
  // Refuses a code with nothing after the commodity: "DCE|F|A|" has 8 characters and a commodity
  // part of 7.
  if (commodity.empty() || commodity.size() + 1 >= code.size()) return nullptr;
  auto c = commodities_.find(commodity);
  if (c == commodities_.end()) return nullptr;
  auto entry = std::make_unique<TContractEntry>();
  entry->contract.Commodity = &c->second->commodity;
  CopyFixedText(entry->contract.ContractNo, sizeof entry->contract.ContractNo, code);
  ++c->second->commodity.ContractCount;
  // The entry is on the heap and owned by the map, so the pointer survives the recursive insertion
  // below.
  TContractEntry* stored = contracts_.emplace(code, std::move(entry)).first->second.get();
  // A calendar spread EXCH|S|COMM|M1|M2 with a companion: SPD|S|..|M2|M1;
  // a spread of two commodities in one month EXCH|M|A&B|M: SPD|M|..|M.
  auto companion = companionCommodity_.find(commodity);
  if (companion != companionCommodity_.end()) {
    const std::string months = code.substr(commodity.size() + 1);
    const std::size_t bar = months.find('|');
    // A single month is kept as it is and two months are exchanged; a text ending in its first '|'
    // gets no companion.
    if (bar == std::string::npos || bar + 1 < months.size()) {
      const std::string reversed =
          bar == std::string::npos
              ? companion->second + "|" + months
              : companion->second + "|" + months.substr(bar + 1) + "|" + months.substr(0, bar);
      // The two links are entered only when the companion contract exists, so neither map names a
      // contract that is not stored.
      if (InsertLocked(reversed) != nullptr) {
        companionOf_[code] = reversed;
        exchangeOf_[reversed] = code;
      }
    }
  }
  return stored;
}

// The caller holds mutex_, shared or exclusive.
const TCommodityEntry* TBaseStore::CommodityLocked(const std::string& code) const {
  auto it = commodities_.find(code);
  return it == commodities_.end() ? nullptr : it->second.get();
}

// Works in steps for each option commodity: collect candidate underlyings, pair calls with puts by
// series and strike, choose each series' underlying, then store the series and strikes. It reads
// only stored contracts, so these must be loaded first.
void TBaseStore::BuildOptions() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (auto& [code, entry] : commodities_) {
    TCommodity& c = entry->commodity;
    if (c.Core.CommodityType != 'O') continue;
    const char kind = c.Core.UnderlyingKind;
    std::vector<const TContract*> candidates;
    if (kind == 'S' || kind == 'I') {
      auto u = contracts_.find(entry->underlyingCode);
      if (u != contracts_.end()) {
        c.Related[0] = &u->second->contract;
        candidates.push_back(&u->second->contract);
      }
    } else {
      // A link that is already set is kept; only a missing one is derived from the file code.
      if (c.Related[0] == nullptr) {
        // The futures commodity of the same name: type letter 'F'.
        std::string f = entry->fileCode;
        const std::size_t bar = f.find('|');
        if (bar != std::string::npos && bar + 1 < f.size()) f[bar + 1] = 'F';
        auto it = byFileCode_.find(f);
        if (it != byFileCode_.end()) c.Related[0] = &it->second->commodity;
      }
      // Skipped before the insertion into optionCommodities_, so a commodity without its futures
      // is not listed there, whereas one with a link but no candidates is.
      if (c.Related[0] == nullptr) continue;
      const std::string prefix = std::string(static_cast<const TCommodity*>(c.Related[0])->Core.CommodityNo) + "|";
      // Keys are sorted, so those sharing a prefix are adjacent. The closing '|' keeps "DCE|F|A"
      // from taking in "DCE|F|AB", and the candidates come out in ascending code order, which the
      // choice of underlying below depends on.
      for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        candidates.push_back(&it->second->contract);
    }
    optionCommodities_.insert(code);
    if (candidates.empty()) continue;
    // Contracts of the option commodity, grouped into series by the text
    // before their option letter.
    const std::string prefix = code + "|";
    struct Pair {
      const TContract* call = nullptr;
      const TContract* put = nullptr;
    };
    std::map<std::string, std::map<std::string, Pair>> found;
    for (auto it = contracts_.lower_bound(prefix); it != contracts_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
      const std::string& k = it->first;
      // The search starts after the prefix so that a 'C' or 'P' in the commodity code is not taken
      // for the option letter.
      std::size_t at = k.find('C', prefix.size());
      if (at == std::string::npos) at = k.find('P', prefix.size());
      if (at == std::string::npos) continue;
      // "DCE|O|M|2305C3000" and "DCE|O|M|2305P3000" meet in series "DCE|O|M|2305" under strike
      // "3000", filling the two halves of one pair.
      Pair& p = found[k.substr(0, at)][k.substr(at + 1, 10)];
      (k[at] == 'C' ? p.call : p.put) = &it->second->contract;
    }
    for (auto& [seriesNo, strikes] : found) {
      if (seriesNo.size() > 50) continue;
      const TContract* underlying = nullptr;
      if (kind == 'S' || kind == 'I') {
        if (candidates.size() == 1) underlying = candidates[0];
      } else {
        const std::string part = seriesNo.substr(prefix.size());
        const std::size_t under = std::strlen(static_cast<const TCommodity*>(c.Related[0])->Core.CommodityNo) + 1;
        for (const TContract* u : candidates) {
          const std::string upart = std::string(u->ContractNo).substr(under);
          // Takes the first futures month not before the series' month, comparing only as many
          // characters as the futures month has. With months 2305 and 2307, series 2306 gets 2307;
          // a series later than all of them gets none and is skipped.
          if (part.substr(0, upart.size()) <= upart) {
            underlying = u;
            break;
          }
        }
      }
      if (underlying == nullptr) continue;
      auto& s = series_[seriesNo];
      // A series that already exists keeps its fields and is counted once; it can only gain
      // strikes.
      if (!s) {
        s = std::make_unique<TSeriesEntry>();
        s->series.Commodity = &c;
        s->series.Underlying = underlying;
        CopyFixedText(s->series.SeriesNo, sizeof s->series.SeriesNo, seriesNo);
        s->series.ExpiryDate = 20501208;
        ++c.SeriesCount;
      }
      for (auto& [text, p] : strikes) {
        if (p.call == nullptr || p.put == nullptr) continue;  // both or none
        const double value = std::atof(text.c_str());
        // Strikes are keyed by number, so "3000" and "3000.0" are one strike and the first text
        // stays. It also puts 9000 before 10000, which text order would not.
        if (s->strikes.count(value)) continue;
        auto strike = std::make_unique<TStrike>();
        *strike = TStrike{};
        CopyFixedText(strike->StrikePrice, sizeof strike->StrikePrice, text);
        strike->Call = p.call;
        strike->Put = p.put;
        underlyingOf_[p.call] = underlying;
        underlyingOf_[p.put] = underlying;
        s->strikes.emplace(value, std::move(strike));
      }
    }
  }
  // The lists are rebuilt from the maps in ascending strike value; they borrow the pointers, and
  // the maps keep ownership.
  for (auto& [no, s] : series_) {
    s->strikeList.clear();
    for (auto& [v, strike] : s->strikes) s->strikeList.push_back(strike.get());
  }
}

}  // namespace marketfeed
