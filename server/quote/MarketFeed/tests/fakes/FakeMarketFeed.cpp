// The shared MarketFeed fake: a server plug-in named MarketFeed serving
// IVornApi for the tests of every module that needs a quote source.
//
// README
//   Folder: the trace and the control FIFO live in $KORVANE_MARKETFEED_FAKE_DIR,
//   or in the plug-in's own folder when that is unset:
//     MarketFeed.trace    one line per call received, appended in call order
//                         ("Name arg ...": the calls that call Trace() below)
//     MarketFeed.control  a FIFO; the test writes one command per line
//   Commands (run in order on the fake's own control thread, which makes every
//   callback to subscribers; the subscriber lock is held during callbacks, as
//   the real source holds it):
//     init | connect L | disconnect L | progress N | login USER ERROR L
//                              events to every IVQuoteEventSpi registered
//     commodity NO [PRECISION [TICK [NAME]]]  hold a commodity ("EXCH|F|CODE";
//                                       its name is NO unless given)
//     legs SPREAD LEG1 [LEG2]           the leg commodities of a held spread
//     commodity-set NO KEY=VALUE ...    fields of a held commodity: size=
//                                       (ContractSize), cover= (CoverMode
//                                       letter), currency=, denominator=,
//                                       strike= (StrikeMultiplier), mode=
//                                       (CommodityMode letter)
//     contract COMMODITY NO             hold a contract of a held commodity
//     quote NO FIELD=VALUE ... [t=STAMP]
//                                       set snapshot fields and push OnQuote to
//                                       the contract's subscribers; quantity
//                                       fields (2, 11, 12, 16, 18, 20, ...) are
//                                       stored as u64, the others as doubles;
//                                       VALUEi stores the integer as u64 in any
//                                       field; STAMP (yyyyMMddHHmmssmmm) is the
//                                       change's time stamp and field 125
//     ready 0|1                         the answer of IsReady
//     source N                          the answer of GetSourceType (0 at first)
//     company0101 0|1                   the answer of IsCompany0101 (0 at start)
//     ack TOKEN                         writes "ack TOKEN" to the trace once
//                                       every command before it has run
//     crossfire NO|-                    from now on each subscribe, unsubscribe
//                                       and sort call first has the callback
//                                       thread push a quote of NO (holding the
//                                       lock) and waits for it ('-': off)
//     bars KEY KIND COUNT FIRST STEP [CLOSE [CLOSESTEP]]
//                                       hold COUNT history bars of KEY and kind
//                                       KIND, oldest first stamped FIRST, FIRST +
//                                       STEP ... (stamps as plain numbers), their
//                                       closes CLOSE, CLOSE + CLOSESTEP ...
//                                       (Index and TradeDate at 0 and 4 are the
//                                       bar's place and 20240301); COUNT 0 drops them
//     hisanswer held|later|early|refuse the answer of SubscribeHisQuoteFrom: 2
//                                       (held), 1 and OnHisQuote only on
//                                       "hisquote" (later), 1 with OnHisQuote
//                                       made by the callback thread, holding the
//                                       lock, before the call returns (early:
//                                       the answer comes before the caller has
//                                       its id), 0 (refuse); "later" at first
//     hisquote                          OnHisQuote(key, kind, id) of every open
//                                       SubscribeHisQuoteFrom request, to its spi
//   History: GetHisQuoteFrom copies the held bars newest first, passing over
//   those stamped after a non-zero bound and ending at one stamped before a
//   non-zero start; UnsubscribeHisQuote drops the key's open requests.
//   Quote reads (exchanges, commodities, contracts, snapshots) take only a
//   short data lock, never the callback lock, so they may be made from
//   inside a callback or under a caller's lock.
//   More commands:
//     crossfirekind KIND|-              the crossfire also reports OnHisQuote(NO,
//                                       KIND) to NO's open history requests
//     strike SERIES PRICE CALL PUT      append a strike to an option series
//                                       (CALL/PUT: held contracts, '-' none)
//     bar NO KIND k=v ...               append the newest bar of kind KIND of
//                                       contract NO to those of "bars": i index,
//                                       d trade date, t stamp, q total qty,
//                                       p position qty, c close, v tick volume
//                                       and w interest change (the two i32 of
//                                       Qty), a and b the ask- and bid-side
//                                       counters (u64 at 80 and 88)
//     stock NO                          a detail record of kind 'S' for the held
//                                       contract NO (GetContractDetails)
//     stockquote NO FIELD=VALUE ...     as quote, pushed as OnSpreadQuote with
//                                       NO's detail record
//     session KEY BEGIN END             append a session of KEY (any key text):
//                                       a pair of u16 minutes of the day
//     history NO KIND                   OnHisQuote(NO, KIND, 0) once to each
//                                       subscriber with an open request of NO
//                                       (KIND 0: kind 0)
//   GetHisQuote copies held bars newest first, passing over `first` ones;
//   SubscribeHisQuote opens a request and answers 2 when bars of that kind
//   are held, else 1. These, RequestHisData and ClearReplay take the
//   callback lock like the subscribe calls (crossfire applies), as the real
//   source's history store does.
//     depth NO bid|ask LEVEL PRICE QTY   sets level LEVEL (1-10) of a side of NO's
//                                       book, read by GetDepth (a held contract's
//                                       book is empty until then)
//     implied NO BIDLEVEL ASKLEVEL|-    GetImpliedDepth of NO answers true with
//                                       the book and these level numbers (0: none)
//                                       as the levels carrying implied orders
//                                       ('-': answers false again); its four
//                                       positions are the bid's price and
//                                       quantity level, then the ask's, so this
//                                       form gives each side's level to both
//     implied NO BP BQ AP AQ            the four positions one by one
//     best NO FIELD VALUE FLAG|-        GetDepthField of NO for FIELD (17-20)
//                                       answers true with VALUE (a price for
//                                       17 and 19, a quantity for 18 and 20)
//                                       and FLAG as its flag byte ('-': false
//                                       again, as before any "best")
//     unquoted NO                       GetSnapshot of the held contract NO
//                                       answers 0 until its next quote, as the
//                                       real source's before a contract's first
//     onread NO KIND N CMD[;CMD...]      once the Nth GetHisQuote of NO and KIND
//                                       from now on (not one made inside a
//                                       callback) has copied its bars, the
//                                       callback thread runs the commands
//                                       before the call returns: what reaches
//                                       MarketFeed while a caller reads
//   CountHisQuoteEx counts the held bars of the key and kind stamped at or
//   before a non-zero bound (at most 50,000), taking the callback lock like
//   the other history calls.
//   Sort: RequestSort answers 1 and has the callback thread call OnSortRsp on
//   every registered IVQuoteFuncSpi, holding the lock, before it returns (the
//   answer comes before the caller has its id); rows are the keys ordered by
//   the snapshot value of the field, highest first.
//   A caller that holds a lock of its own across these calls, which the
//   callback needs, stalls the callback: after 5 s the fake gives up waiting
//   (and for its own lock), traces "error stalled ..." and answers 0, so a
//   bounded test fails instead of hanging.
//   FakeMarketFeedControl.h drives it from a test (Send, Sync, Calls, WaitFor);
//   the trace and FIFO plumbing is server/common/testing/FakeControl.h.
// Growing it: add a command in Command() and trace new calls with Trace();
// keep one fake for every module's tests.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <korvane/PluginApi.h>

#include "FakeControl.h"
#include "MarketFeedFakeStubs.h"

namespace {

using namespace korvane;

template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string Bounded(const char* text, std::size_t max) {
  if (text == nullptr) return "(null)";
  return std::string(text, strnlen(text, max));
}

std::string Folder() { return korvane::testing::FakeFolder("KORVANE_MARKETFEED_FAKE_DIR", reinterpret_cast<void*>(&Folder)); }

void Trace(const std::string& text) {
  static korvane::testing::FakeTrace trace;
  static std::once_flag opened;
  std::call_once(opened, [] { trace.Open(Folder() + "/MarketFeed.trace"); });
  trace.Write(text);
}

std::string Hex(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) out += kDigits[p[i] >> 4], out += kDigits[p[i] & 15];
  return out;
}

// Quantity fields hold u64 values in a snapshot (the others doubles).
bool IsQuantity(int field) {
  switch (field) {
    case 2: case 11: case 12: case 16: case 18: case 20: case 22: case 24: case 25: case 26:
    case 107: case 109: case 114:
      return true;
    default:
      return false;
  }
}

// No key starts at the first entry; a key must exist (else 0) and next steps
// past it; next false gives that one entry.
template <class Map, class Out, class Get>
std::int32_t Page(const Map& map, const char* from, Out* out, std::int32_t max, bool next, Get get) {
  auto it = map.begin();
  if (from != nullptr && *from != '\0') {
    it = map.find(Bounded(from, 101));
    if (it == map.end()) return 0;
    if (next) ++it;
  }
  const std::int32_t limit = next ? max : std::min<std::int32_t>(max, 1);
  std::int32_t n = 0;
  for (; it != map.end() && n < limit; ++it) out[n++] = get(it->second);
  return n;
}

class Feed : public stubs::IVornApiStub {
 public:
  ~Feed() { StopControl(); }

  // ---- calls received ------------------------------------------------------
  std::int32_t RegisterSpi(IVQuoteEventSpi* spi) override {
    Trace("RegisterSpi");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (std::find(events_.begin(), events_.end(), spi) == events_.end()) events_.push_back(spi);
    return 0;
  }
  std::int32_t UnregisterSpi(IVQuoteEventSpi* spi) override {
    Trace("UnregisterSpi");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    events_.erase(std::remove(events_.begin(), events_.end(), spi), events_.end());
    return 0;
  }
  std::int32_t RegisterFuncSpi(IVQuoteFuncSpi* spi) override {
    Trace("RegisterFuncSpi");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    funcs_.insert(spi);
    return 0;
  }
  std::int32_t UnregisterFuncSpi(IVQuoteFuncSpi* spi) override {
    Trace("UnregisterFuncSpi");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    funcs_.erase(spi);
    return 0;
  }

  std::int32_t RequestSort(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId) override {
    Trace("RequestSort " + std::to_string(n) + " " + std::to_string(int(field)));
    std::int32_t id = 0;
    {
      std::unique_lock<std::recursive_mutex> lock = Enter("RequestSort");
      if (!lock.owns_lock()) return 0;
      id = ++lastSortId_;
      std::vector<std::pair<double, std::string>> picked;
      for (std::int32_t i = 0; keys != nullptr && i < n; ++i) {
        const std::string key = Bounded(keys[i], 101);
        double value = 0;
        if (auto it = contracts_.find(key); it != contracts_.end() && std::uint8_t(field) < kQuoteFieldCount)
          std::memcpy(&value, it->second.snapshot.Fields[std::uint8_t(field)].Value, 8);
        picked.emplace_back(-value, key);
      }
      std::stable_sort(picked.begin(), picked.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<TSortRow>& rows = sorts_[id];
      for (const auto& [value, key] : picked) {
        TSortRow row{};
        Put(row.ContractNo, key);
        const double v = -value;
        std::memcpy(row.Value, &v, 8);
        rows.push_back(row);
      }
    }
    if (!OnWorker([this, id] {
          for (IVQuoteFuncSpi* spi : std::set(funcs_)) spi->OnSortRsp(id);
        })) {
      Trace("error stalled OnSortRsp " + std::to_string(id));
    }
    if (requestId != nullptr) *requestId = id;
    return 1;
  }
  std::int32_t GetSortCount(std::int32_t id) override {
    std::unique_lock<std::recursive_mutex> lock = Enter("GetSortCount");
    if (!lock.owns_lock()) return 0;
    const auto it = sorts_.find(id);
    return it == sorts_.end() ? 0 : std::int32_t(it->second.size());
  }
  std::int32_t GetSortRows(std::int32_t id, const char* from, TSortRow* out, std::int32_t max) override {
    Trace("GetSortRows " + std::to_string(id) + " " + Bounded(from, 101) + " " + std::to_string(max));
    std::unique_lock<std::recursive_mutex> lock = Enter("GetSortRows");
    if (!lock.owns_lock()) return 0;
    const auto it = sorts_.find(id);
    if (it == sorts_.end() || out == nullptr) return 0;
    std::size_t i = 0;
    if (from != nullptr && *from != '\0') {
      while (i < it->second.size() && Bounded(it->second[i].ContractNo, 101) != Bounded(from, 101)) ++i;
      if (i < it->second.size()) ++i;
    }
    std::int32_t n = 0;
    for (; i < it->second.size() && n < max; ++i) out[n++] = it->second[i];
    return n;
  }
  std::int32_t Open(std::int32_t a, std::int32_t b) override {
    Trace("Open " + std::to_string(a) + " " + std::to_string(b));
    return 0;
  }
  std::int32_t Login(const char* user, const char*) override {  // the password is never traced
    Trace("Login " + Bounded(user, 21));
    return 0;
  }
  bool IsReady() override { return ready_; }
  char GetSourceType() override { return static_cast<char>(sourceType_.load()); }
  bool IsCompany0101() override { return company0101_; }
  // The trade side's base data (TTradeCommodity, TTradeContract: key texts at 0).
  std::int32_t AddCommodity(const void* commodity) override {
    Trace("AddCommodity " + (commodity != nullptr ? Bounded(static_cast<const char*>(commodity), 21) : "-"));
    return 0;
  }
  std::int32_t SaveContract(const void* contract, bool last) override {
    Trace("SaveContract " + (contract != nullptr ? Bounded(static_cast<const char*>(contract), 101) : "-") +
          (last ? " last" : ""));
    return 0;
  }
  std::int32_t SetCompany(char type, const char* company, std::uint16_t language) override {
    Trace("SetCompany " + std::to_string(type) + " " + Bounded(company, 21) + " " + std::to_string(language));
    return 0;
  }
  std::int32_t SwitchSource(char type, const char* company, std::uint16_t language) override {
    Trace("SwitchSource " + std::to_string(type) + " " + Bounded(company, 21) + " " + std::to_string(language));
    return 0;
  }
  std::int32_t Stop() override { Trace("Stop"); return 0; }
  std::int32_t Resubscribe() override { Trace("Resubscribe"); return 0; }
  bool AddSelfSpread(const TSelfSpread* spread) override {
    if (spread == nullptr) return false;
    Trace("AddSelfSpread " + Bounded(spread->Name, sizeof spread->Name) + " " + std::to_string(spread->LegCount) +
          " " + Hex(spread, sizeof *spread));
    return true;
  }
  bool DeleteSelfSpread(const char* key) override {
    Trace("DeleteSelfSpread " + Bounded(key, 101));
    return true;
  }

  std::int32_t SubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) override {
    std::string line = "SubscribeQuote";
    std::unique_lock<std::recursive_mutex> lock = Enter("SubscribeQuote");
    if (!lock.owns_lock()) return 0;
    for (std::int32_t i = 0; keys != nullptr && i < n; ++i) {
      const std::string key = Bounded(keys[i], 101);
      line += " " + key;
      subscribers_[key].insert(spi);
    }
    Trace(line);
    return n;
  }
  std::int32_t UnsubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) override {
    std::string line = "UnsubscribeQuote";
    std::unique_lock<std::recursive_mutex> lock = Enter("UnsubscribeQuote");
    if (!lock.owns_lock()) return 0;
    for (std::int32_t i = 0; keys != nullptr && i < n; ++i) {
      const std::string key = Bounded(keys[i], 101);
      line += " " + key;
      if (auto it = subscribers_.find(key); it != subscribers_.end()) it->second.erase(spi);
    }
    Trace(line);
    return n;
  }
  std::int32_t UnsubscribeAll(IVQuoteDataSpi* spi) override {
    Trace("UnsubscribeAll");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& entry : subscribers_) entry.second.erase(spi);
    return 0;
  }

  // ---- history (SubscribeHisQuoteFrom, GetHisQuoteFrom, UnsubscribeHisQuote) ----
  std::int32_t SubscribeHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::int32_t* requestId,
                                     IVHisQuoteSpi* spi, std::int32_t flag) override {
    Trace("SubscribeHisQuoteFrom " + Bounded(key, 101) + " " + std::string(1, kind) + " " + std::to_string(start) +
          " " + std::to_string(flag));
    std::int32_t id = 0;
    std::string answer;
    {
      std::unique_lock<std::recursive_mutex> lock = Enter("SubscribeHisQuoteFrom");
      if (!lock.owns_lock()) return 0;
      answer = hisAnswer_;
      if (answer == "refuse") return 0;
      id = ++lastHisId_;
      if (answer != "held") hisRequests_[id] = {Bounded(key, 101), kind, spi};
    }
    if (answer == "early") {
      if (!OnWorker([this, id] { DeliverHisQuote(id); })) Trace("error stalled OnHisQuote " + std::to_string(id));
    }
    if (requestId != nullptr) *requestId = id;
    return answer == "held" ? 2 : 1;
  }
  std::int32_t UnsubscribeHisQuote(const char* key, IVHisQuoteSpi* spi) override {
    Trace("UnsubscribeHisQuote " + Bounded(key, 101));
    std::unique_lock<std::recursive_mutex> lock = Enter("UnsubscribeHisQuote");
    if (!lock.owns_lock()) return 0;
    for (auto it = hisRequests_.begin(); it != hisRequests_.end();)
      it = it->second.key == Bounded(key, 101) && it->second.spi == spi ? hisRequests_.erase(it) : std::next(it);
    return 1;
  }
  std::int32_t GetHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t bound,
                               std::int32_t slice, std::int32_t a, CltHisQuoteData* out, std::int32_t max,
                               std::int32_t flag) override {
    Trace("GetHisQuoteFrom " + Bounded(key, 101) + " " + std::string(1, kind) + " " + std::to_string(start) + " " +
          std::to_string(bound) + " " + std::to_string(slice) + " " + std::to_string(max));
    std::unique_lock<std::recursive_mutex> lock = Enter("GetHisQuoteFrom");
    if (!lock.owns_lock() || out == nullptr) return 0;
    const auto it = bars_.find(Bounded(key, 101) + "^" + std::string(1, kind));
    if (it == bars_.end()) return 0;
    std::int32_t n = 0;
    for (auto bar = it->second.rbegin(); bar != it->second.rend() && n < max; ++bar) {
      if (bound != 0 && bar->DateTimeStamp > bound) continue;
      if (start != 0 && bar->DateTimeStamp < start) break;
      out[n++] = *bar;
    }
    return n;
  }

  // ---- held base data ----------------------------------------------------------
  std::int32_t GetExchangeCount() override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return std::int32_t(exchanges_.size());
  }
  std::int32_t GetExchanges(const char* from, const TExchange** out, std::int32_t max, bool next) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return Page(exchanges_, from, out, max, next, [](const TExchange& e) { return &e; });
  }
  std::int32_t GetCommodityCount(const char* exchange) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return std::int32_t(std::count_if(commodities_.begin(), commodities_.end(), [&](const auto& c) {
      return exchange == nullptr || *exchange == '\0' || Bounded(exchange, 11) == c.second.Exchange->ExchangeNo;
    }));
  }
  std::int32_t GetCommodities(const char* exchange, const char* from, const TCommodity** out, std::int32_t max,
                              bool next) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    std::map<std::string, const TCommodity*> picked;
    for (const auto& [no, c] : commodities_)
      if (exchange == nullptr || *exchange == '\0' || Bounded(exchange, 11) == c.Exchange->ExchangeNo) picked[no] = &c;
    return Page(picked, from, out, max, next, [](const TCommodity* c) { return c; });
  }
  std::int32_t GetContractCount(const char* commodity) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return std::int32_t(std::count_if(contracts_.begin(), contracts_.end(), [&](const auto& c) {
      return commodity == nullptr || *commodity == '\0' || Bounded(commodity, 21) == c.second.record.Commodity->Core.CommodityNo;
    }));
  }
  std::int32_t GetContracts(const char* commodity, const char* from, const TContract** out, std::int32_t max,
                            bool next) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    std::map<std::string, const TContract*> picked;
    for (const auto& [no, c] : contracts_)
      if (commodity == nullptr || *commodity == '\0' || Bounded(commodity, 21) == c.record.Commodity->Core.CommodityNo)
        picked[no] = &c.record;
    return Page(picked, from, out, max, next, [](const TContract* c) { return c; });
  }
  bool IsContractValid(const char* key) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    return key != nullptr && contracts_.count(Bounded(key, 101)) != 0;
  }
  std::int32_t GetSnapshot(const char* key, TQuoteSnapshot* out) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    const auto it = key != nullptr ? contracts_.find(Bounded(key, 101)) : contracts_.end();
    if (it == contracts_.end() || out == nullptr || it->second.unquoted) return 0;
    *out = it->second.snapshot;
    return 1;
  }
  // A known contract's book: empty on both sides until "depth" sets levels.
  std::int32_t GetDepth(const char* key, TDepth* bid, TDepth* ask) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    const std::string no = key != nullptr ? Bounded(key, 101) : std::string();
    if (key == nullptr || contracts_.count(no) == 0 || bid == nullptr || ask == nullptr) return 0;
    const auto it = depths_.find(no);
    *bid = it != depths_.end() ? it->second.bid : TDepth{};
    *ask = it != depths_.end() ? it->second.ask : TDepth{};
    return 1;
  }
  bool GetDepthField(const TContract* contract, std::int32_t field, TQuoteField* out) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (contract == nullptr || out == nullptr) return false;
    for (const auto& [no, c] : contracts_) {
      if (&c.record != contract) continue;
      const auto it = best_.find({no, field});
      if (it == best_.end()) return false;
      *out = it->second;
      return true;
    }
    return false;
  }
  bool GetImpliedDepth(const TContract* contract, TDepth* bid, TDepth* ask, std::uint8_t* out2) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (contract == nullptr || bid == nullptr || ask == nullptr) return false;
    for (const auto& [no, c] : contracts_) {
      if (&c.record != contract) continue;
      const auto it = depths_.find(no);
      if (it == depths_.end() || !it->second.implied) return false;
      *bid = it->second.bid;
      *ask = it->second.ask;
      if (out2 != nullptr) std::memcpy(out2, it->second.levels, 4);
      return true;
    }
    return false;
  }

  std::int32_t GetContractDetails(const char* from, void* out, std::int32_t max, bool, char kind) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    if (kind != 'S' || from == nullptr || out == nullptr || max < 1) return 0;
    const auto it = details_.find(Bounded(from, 101));
    if (it == details_.end()) return 0;
    std::memcpy(out, &it->second, sizeof it->second);
    return 1;
  }
  std::int32_t GetSessionCount(const char* key) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    const auto it = key != nullptr ? sessions_.find(Bounded(key, 101)) : sessions_.end();
    return it == sessions_.end() ? 0 : std::int32_t(it->second.size());
  }
  const std::uint16_t* GetSession(const char* key, std::int32_t index) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    const auto it = key != nullptr ? sessions_.find(Bounded(key, 101)) : sessions_.end();
    if (it == sessions_.end() || index < 0 || std::size_t(index) >= it->second.size()) return nullptr;
    return it->second[std::size_t(index)].data();  // the deque keeps it in place
  }
  std::int32_t SubscribeHisQuoteEx(const char* key, char kind, std::uint64_t from, std::int32_t a, std::int32_t b,
                                   std::int32_t* requestId, IVHisQuoteSpi* spi) override {
    Trace("SubscribeHisQuoteEx " + Bounded(key, 101) + " " + std::string(1, kind) + " " + std::to_string(from) + " " +
          std::to_string(a) + " " + std::to_string(b));
    std::unique_lock<std::recursive_mutex> lock = Enter("SubscribeHisQuoteEx");
    if (!lock.owns_lock() || key == nullptr) return 0;
    const std::int32_t id = ++lastHisId_;
    hisRequests_[id] = {Bounded(key, 101), kind, spi};
    if (requestId != nullptr) *requestId = id;
    return HasBars(key, kind) ? 2 : 1;
  }
  std::int32_t GetStrikeCount(const char* series) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    const auto it = series != nullptr ? strikes_.find(Bounded(series, 51)) : strikes_.end();
    return it == strikes_.end() ? 0 : std::int32_t(it->second.size());
  }
  std::int32_t GetStrikes(const char* series, std::int32_t first, const TStrike** out, std::int32_t max) override {
    std::lock_guard<std::mutex> lock(dataMutex_);
    const auto it = series != nullptr ? strikes_.find(Bounded(series, 51)) : strikes_.end();
    if (it == strikes_.end() || out == nullptr || first < 0) return 0;
    std::int32_t n = 0;
    for (std::size_t i = std::size_t(first); i < it->second.size() && n < max; ++i) out[n++] = it->second[i].get();
    return n;
  }
  std::int32_t GetHisQuote(const char* key, char kind, std::int32_t, std::int32_t, std::int32_t first,
                           CltHisQuoteData* out, std::int32_t max, std::int32_t) override {
    Trace("GetHisQuote " + Bounded(key, 101) + " " + std::string(1, kind) + " " + std::to_string(first) + " " +
          std::to_string(max));
    std::unique_lock<std::recursive_mutex> lock = Enter("GetHisQuote");
    if (!lock.owns_lock() || key == nullptr || out == nullptr || max < 1 || first < 0) return 0;
    const auto it = bars_.find(Bounded(key, 101) + "^" + std::string(1, kind));
    if (it == bars_.end()) return 0;
    const auto& list = it->second;
    std::int32_t n = 0;
    for (std::size_t i = std::size_t(first); i < list.size() && n < max; ++i) out[n++] = list[list.size() - 1 - i];
    if (std::this_thread::get_id() != workerId_ && onRead_.series == it->first && --onRead_.count == 0) {
      const std::string commands = onRead_.commands;
      onRead_ = {};
      lock.unlock();
      if (!OnWorker([this, commands] {
            std::istringstream list(commands);
            for (std::string line; std::getline(list, line, ';');) Command(line);
          }))
        Trace("error stalled onread commands");
    }
    return n;
  }
  std::int32_t CountHisQuoteEx(const char* key, char kind, std::int32_t a, std::uint64_t bound) override {
    Trace("CountHisQuoteEx " + Bounded(key, 101) + " " + std::string(1, kind) + " " + std::to_string(a) + " " +
          std::to_string(bound));
    std::unique_lock<std::recursive_mutex> lock = Enter("CountHisQuoteEx");
    if (!lock.owns_lock() || key == nullptr) return 0;
    const auto it = bars_.find(Bounded(key, 101) + "^" + std::string(1, kind));
    if (it == bars_.end()) return 0;
    const auto n = std::count_if(it->second.begin(), it->second.end(),
                                 [&](const CltHisQuoteData& bar) { return bound == 0 || bar.DateTimeStamp <= bound; });
    return static_cast<std::int32_t>(std::min<std::ptrdiff_t>(n, 50000));
  }
  std::int32_t SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                 std::int32_t* requestId, IVHisQuoteSpi* spi, std::int32_t flag) override {
    Trace("SubscribeHisQuote " + Bounded(key, 101) + " " + std::string(1, kind) + " " + std::to_string(slice) + " " +
          std::to_string(count) + " " + std::to_string(flag));
    std::unique_lock<std::recursive_mutex> lock = Enter("SubscribeHisQuote");
    if (!lock.owns_lock() || key == nullptr) return 0;
    const std::int32_t id = ++lastHisId_;
    hisRequests_[id] = {Bounded(key, 101), kind, spi};
    if (requestId != nullptr) *requestId = id;
    return HasBars(key, kind) ? 2 : 1;
  }
  std::int32_t RequestHisData(const char* legs, std::int32_t value, std::int32_t* out) override {
    Trace("RequestHisData " + Bounded(legs, 101) + " " + std::to_string(value));
    std::unique_lock<std::recursive_mutex> lock = Enter("RequestHisData");
    if (!lock.owns_lock()) return 0;
    if (out != nullptr) *out = ++lastHisId_;
    return 1;
  }
  std::int32_t ClearReplay() override {
    Trace("ClearReplay");
    std::unique_lock<std::recursive_mutex> lock = Enter("ClearReplay");
    return lock.owns_lock() ? 1 : 0;
  }

  // ---- the control FIFO ----------------------------------------------------------
  void StartControl() {
    control_.Start(Folder() + "/MarketFeed.control", [this](const std::string& line) {
      try {
        Command(line);
      } catch (const std::exception& e) {
        Trace(std::string("error ") + e.what() + " in: " + line);
      }
    });
  }
  void StopControl() { control_.Stop(); }

 private:
  struct Contract {
    TContract record{};
    TQuoteSnapshot snapshot{};
    bool unquoted = false;  // "unquoted": no snapshot until the next quote
  };

  void Command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    workerId_ = std::this_thread::get_id();
    if (verb == "init") {
      for (IVQuoteEventSpi* spi : std::vector(events_)) spi->OnInitComplete();
    } else if (verb == "connect" || verb == "disconnect") {
      char link = 'Q';
      in >> link;
      for (IVQuoteEventSpi* spi : std::vector(events_)) verb == "connect" ? spi->OnConnect(link) : spi->OnDisconnect(link);
    } else if (verb == "progress") {
      std::int32_t stage = 0;
      in >> stage;
      for (IVQuoteEventSpi* spi : std::vector(events_)) spi->OnInitProgress(stage);
    } else if (verb == "login") {
      std::string user;
      std::int32_t error = 0;
      char link = 'Q';
      in >> user >> error >> link;
      for (IVQuoteEventSpi* spi : std::vector(events_)) spi->OnLogin(user.c_str(), error, link);
    } else if (verb == "commodity") {
      std::string no, name;
      int precision = 0;
      double tick = 1;
      in >> no >> precision >> tick >> name;
      AddCommodity(no, precision, tick, name.empty() ? no : name);
    } else if (verb == "legs") {
      std::string no, first, second;
      in >> no >> first >> second;
      std::lock_guard<std::mutex> data(dataMutex_);
      if (commodities_.count(no) == 0) return;
      TCommodity& c = commodities_[no];
      c.Related[0] = commodities_.count(first) != 0 ? &commodities_[first] : nullptr;
      c.Related[1] = commodities_.count(second) != 0 ? &commodities_[second] : nullptr;
    } else if (verb == "commodity-set") {
      std::string no;
      in >> no;
      std::lock_guard<std::mutex> data(dataMutex_);
      const auto it = commodities_.find(no);
      if (it == commodities_.end()) {
        Trace("error no commodity " + no);
        return;
      }
      TCommodityCore& core = it->second.Core;
      for (std::string pair; in >> pair;) {
        const auto eq = pair.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        if (key == "size") core.ContractSize = std::stod(value);
        else if (key == "cover") core.CoverMode = value.empty() ? 'N' : value[0];
        else if (key == "currency") Put(core.CurrencyNo, value);
        else if (key == "denominator") core.Denominator = static_cast<std::uint16_t>(std::stoi(value));
        else if (key == "strike") core.StrikeMultiplier = std::stof(value);
        else if (key == "mode") core.CommodityMode = value.empty() ? '\0' : value[0];
        else Trace("error unknown commodity field " + key);
      }
    } else if (verb == "contract") {
      std::string commodity, no;
      in >> commodity >> no;
      AddContract(commodity, no);
    } else if (verb == "quote") {
      std::string no;
      in >> no;
      PushQuote(no, in);
    } else if (verb == "crossfirekind") {
      std::string kind;
      in >> kind;
      crossfireKind_ = kind.empty() || kind == "-" ? '\0' : kind[0];
    } else if (verb == "strike") {
      std::string series, price, call, put;
      in >> series >> price >> call >> put;
      std::lock_guard<std::mutex> data(dataMutex_);
      auto strike = std::make_unique<TStrike>();
      Put(strike->StrikePrice, price);
      strike->Call = contracts_.count(call) != 0 ? &contracts_[call].record : nullptr;
      strike->Put = contracts_.count(put) != 0 ? &contracts_[put].record : nullptr;
      strikes_[series].push_back(std::move(strike));
    } else if (verb == "bar") {
      std::string no, kind;
      in >> no >> kind;
      CltHisQuoteData bar{};
      std::int32_t volume = 0, interest = 0;
      std::uint64_t ask = 0, bid = 0;
      for (std::string pair; in >> pair;) {
        if (pair.size() < 3 || pair[1] != '=') continue;
        const std::string v = pair.substr(2);
        switch (pair[0]) {
          case 'i': bar.Index = std::uint32_t(std::stoul(v)); break;
          case 'd': bar.TradeDate = std::uint32_t(std::stoul(v)); break;
          case 't': bar.DateTimeStamp = std::stoull(v); break;
          case 'q': bar.TotalQty = std::stoull(v); break;
          case 'p': bar.PositionQty = std::stoull(v); break;
          case 'c': bar.Close = std::stod(v); break;
          case 'v': volume = std::stoi(v); break;
          case 'w': interest = std::stoi(v); break;
          case 'a': ask = std::stoull(v); break;
          case 'b': bid = std::stoull(v); break;
          default: break;
        }
      }
      std::memcpy(reinterpret_cast<char*>(&bar.Qty), &volume, 4);
      std::memcpy(reinterpret_cast<char*>(&bar.Qty) + 4, &interest, 4);
      std::memcpy(bar.Reserved80, &ask, 8);
      std::memcpy(bar.Reserved80 + 8, &bid, 8);
      if (!kind.empty()) bars_[no + "^" + kind.substr(0, 1)].push_back(bar);
    } else if (verb == "session") {
      std::string key;
      unsigned begin = 0, end = 0;
      in >> key >> begin >> end;
      std::lock_guard<std::mutex> data(dataMutex_);
      sessions_[key].push_back({std::uint16_t(begin), std::uint16_t(end)});
    } else if (verb == "stock") {
      std::string no;
      in >> no;
      std::lock_guard<std::mutex> data(dataMutex_);
      const auto it = contracts_.find(no);
      if (it == contracts_.end()) return;
      TContractDetail& detail = details_[no];
      detail = TContractDetail{};
      Put(detail.Name, no);
      Put(detail.ContractNo, no);
      detail.Snapshot = &it->second.snapshot;
      detail.Kind = 'N';
    } else if (verb == "depth") {
      std::string no, side;
      int level = 0;
      double price = 0;
      std::uint64_t qty = 0;
      in >> no >> side >> level >> price >> qty;
      if (level < 1 || level > 10) return;
      std::lock_guard<std::mutex> data(dataMutex_);
      Book& book = depths_[no];
      (side == "bid" ? book.bid : book.ask).Levels[level - 1] = TDepthLevel{price, qty};
    } else if (verb == "implied") {
      std::string no, bid;
      int ask = 0;
      in >> no >> bid >> ask;
      int more[2] = {};
      const bool four = static_cast<bool>(in >> more[0] >> more[1]);
      std::lock_guard<std::mutex> data(dataMutex_);
      Book& book = depths_[no];
      book.implied = bid != "-";
      const int given[4] = {std::atoi(bid.c_str()), four ? ask : std::atoi(bid.c_str()), four ? more[0] : ask,
                            four ? more[1] : ask};
      for (int i = 0; i < 4; ++i) book.levels[i] = static_cast<std::uint8_t>(book.implied ? given[i] : 0);
    } else if (verb == "best") {
      std::string no, value, flag;
      int field = 0;
      in >> no >> field >> value >> flag;
      std::lock_guard<std::mutex> data(dataMutex_);
      if (value == "-" || field < 17 || field > 20) {
        best_.erase({no, field});
      } else {
        TQuoteField f{};
        f.Set = static_cast<std::uint8_t>(std::atoi(flag.c_str()));
        if (field == 17 || field == 19) {
          const double price = std::atof(value.c_str());
          std::memcpy(f.Value, &price, 8);
        } else {
          const std::uint64_t qty = std::strtoull(value.c_str(), nullptr, 10);
          std::memcpy(f.Value, &qty, 8);
        }
        best_[{no, field}] = f;
      }
    } else if (verb == "stockquote") {
      std::string no;
      in >> no;
      PushQuote(no, in, true);
    } else if (verb == "history") {
      std::string no, kind;
      in >> no >> kind;
      HistoryCallback(no, kind.empty() || kind == "0" ? '\0' : kind[0]);
    } else if (verb == "source") {
      int value = 0;
      in >> value;
      sourceType_ = value;
    } else if (verb == "ready") {
      int value = 1;
      in >> value;
      ready_ = value != 0;
    } else if (verb == "company0101") {
      int value = 1;
      in >> value;
      company0101_ = value != 0;
    } else if (verb == "job") {  // posted by OnWorker
      std::int32_t id = 0;
      in >> id;
      RunJob(id);
    } else if (verb == "unquoted") {
      std::string no;
      in >> no;
      std::lock_guard<std::mutex> data(dataMutex_);
      const auto it = contracts_.find(no);
      if (it != contracts_.end()) it->second.unquoted = true;
    } else if (verb == "onread") {
      std::string no, kind;
      in >> no >> kind >> onRead_.count;
      std::getline(in >> std::ws, onRead_.commands);
      onRead_.series = no + "^" + kind.substr(0, 1);
    } else if (verb == "crossfire") {
      std::string no;
      in >> no;
      crossfire_ = no == "-" ? std::string() : no;
    } else if (verb == "bars") {
      std::string key;
      char kind = 'M';
      std::int64_t count = 0;
      std::uint64_t first = 0, step = 1;
      double close = 100, closeStep = 1;
      in >> key >> kind >> count >> first >> step >> close >> closeStep;
      std::vector<CltHisQuoteData>& bars = bars_[key + "^" + std::string(1, kind)];
      bars.assign(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), CltHisQuoteData{});
      for (std::size_t i = 0; i < bars.size(); ++i) {
        bars[i].Index = std::uint32_t(i);
        bars[i].TradeDate = 20240301;
        bars[i].DateTimeStamp = first + i * step;
        bars[i].Close = bars[i].Open = bars[i].High = bars[i].Low = close + double(i) * closeStep;
        bars[i].Qty = 1;
      }
    } else if (verb == "hisanswer") {
      in >> hisAnswer_;
    } else if (verb == "hisquote") {
      std::vector<std::int32_t> ids;
      for (const auto& entry : hisRequests_) ids.push_back(entry.first);
      for (std::int32_t id : ids) DeliverHisQuote(id);
    } else if (verb == "ack") {
      std::string token;
      in >> token;
      Trace("ack " + token);
    } else if (!verb.empty()) {
      Trace("error unknown command: " + line);
    }
  }

  void AddCommodity(const std::string& no, int precision, double tick, const std::string& name) {
    std::lock_guard<std::mutex> data(dataMutex_);
    const std::string exchangeNo = no.substr(0, no.find('|'));
    TExchange& exchange = exchanges_[exchangeNo];
    Put(exchange.ExchangeNo, exchangeNo);
    Put(exchange.Name, exchangeNo);
    if (commodities_.count(no) == 0) ++exchange.CommodityCount;
    TCommodity& c = commodities_[no];
    c = TCommodity{};
    c.Exchange = &exchange;
    Put(c.Core.CommodityNo, no);
    const auto bar = no.find('|');
    c.Core.CommodityType = bar != std::string::npos && bar + 1 < no.size() ? no[bar + 1] : 'F';
    Put(c.Core.Name, name);
    c.Core.TickSize = tick;
    c.Core.PriceTickNumerator = tick;
    c.Core.Denominator = 1;
    c.Core.Precision = std::uint8_t(precision);
    c.Core.CoverMode = 'N';
    c.Core.OptionStyle = 'N';
    c.Core.UnderlyingKind = 'N';
    Put(c.TradeCommodityText, no);
  }

  void AddContract(const std::string& commodity, const std::string& no) {
    std::lock_guard<std::mutex> data(dataMutex_);
    const auto owner = commodities_.find(commodity);
    if (owner == commodities_.end()) {
      Trace("error no commodity " + commodity);
      return;
    }
    Contract& c = contracts_[no];
    c.record.Commodity = &owner->second;
    Put(c.record.ContractNo, no);
    c.record.Snapshot = &c.snapshot;
  }

  void PushQuote(const std::string& no, std::istringstream& in, bool stock = false) {
    const auto it = contracts_.find(no);
    if (it == contracts_.end()) {
      Trace("error no contract " + no);
      return;
    }
    struct Field {
      int id;
      double value;
      bool integer;  // given as VALUEi: stored as the u64 it names
      std::int64_t whole;
    };
    std::vector<Field> fields;
    std::uint64_t stamp = 0;
    for (std::string pair; in >> pair;) {
      const auto eq = pair.find('=');
      if (eq == std::string::npos) continue;
      if (pair.compare(0, eq, "t") == 0) {
        stamp = std::stoull(pair.substr(eq + 1));
        continue;
      }
      const int id = std::stoi(pair.substr(0, eq));
      if (id < 0 || id >= kQuoteFieldCount) continue;
      const std::string value = pair.substr(eq + 1);
      if (!value.empty() && value.back() == 'i') {
        fields.push_back({id, 0, true, std::stoll(value.substr(0, value.size() - 1))});
      } else {
        fields.push_back({id, std::stod(value), false, 0});
      }
    }
    std::vector<unsigned char> bytes(sizeof(std::uint64_t) + 1 + fields.size() * sizeof(TQuoteChangeItem));
    std::memcpy(bytes.data(), &stamp, 8);
    bytes[8] = std::uint8_t(fields.size());
    std::unique_lock<std::mutex> data(dataMutex_);
    it->second.unquoted = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      TQuoteField& field = it->second.snapshot.Fields[fields[i].id];
      field.Set = 1;
      unsigned char value[8];
      if (fields[i].integer) {
        std::memcpy(value, &fields[i].whole, 8);
      } else if (IsQuantity(fields[i].id)) {
        const auto qty = static_cast<std::uint64_t>(fields[i].value);
        std::memcpy(value, &qty, 8);
      } else {
        std::memcpy(value, &fields[i].value, 8);
      }
      std::memcpy(field.Value, value, 8);
      TQuoteChangeItem item{std::uint8_t(fields[i].id), {}};
      std::memcpy(item.Value, value, 8);
      std::memcpy(bytes.data() + 9 + i * sizeof item, &item, sizeof item);
    }
    if (stamp != 0) {
      it->second.snapshot.Fields[kFieldUpdateTime].Set = 1;
      std::memcpy(it->second.snapshot.Fields[kFieldUpdateTime].Value, &stamp, 8);
    }
    data.unlock();
    const auto* change = reinterpret_cast<const TQuoteChange*>(bytes.data());
    const auto subs = subscribers_.find(no);
    if (subs == subscribers_.end()) return;
    const auto detail = stock ? details_.find(no) : details_.end();
    for (IVQuoteDataSpi* spi : std::set(subs->second)) {
      if (detail != details_.end()) spi->OnSpreadQuote(&detail->second, change);
      else spi->OnQuote(&it->second.record, change);
    }
  }

  bool HasBars(const char* key, char kind) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto it = bars_.find(Bounded(key, 101) + "^" + std::string(1, kind));
    return it != bars_.end() && !it->second.empty();
  }
  // OnHisQuote(no, kind) once to each subscriber with an open request of no;
  // on the callback thread, holding the lock.
  void HistoryCallback(const std::string& no, char kind) {
    std::set<IVHisQuoteSpi*> spis;
    for (const auto& entry : hisRequests_)
      if (entry.second.key == no && entry.second.spi != nullptr) spis.insert(entry.second.spi);
    for (IVHisQuoteSpi* spi : spis) spi->OnHisQuote(no.c_str(), kind, 0);
  }

  // The lock of a subscribe, unsubscribe or sort call, entered after the
  // crossfire quote (if any) has been delivered; bounded, see the README.
  std::unique_lock<std::recursive_mutex> Enter(const char* op) {
    std::string crossfire;
    char kind = 0;
    {
      // Read without waiting on a stalled callback: this wait stays bounded.
      std::unique_lock<std::recursive_mutex> peek(mutex_, std::defer_lock);
      const auto until = std::chrono::steady_clock::now() + kStall;
      while (!peek.try_lock()) {
        if (std::chrono::steady_clock::now() >= until) {
          Trace(std::string("error stalled lock in ") + op);
          return std::unique_lock<std::recursive_mutex>(mutex_, std::defer_lock);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      crossfire = crossfire_;
      kind = crossfireKind_;
    }
    if (!crossfire.empty() && std::this_thread::get_id() != workerId_) {
      if (!OnWorker([this, crossfire, kind] {
            std::istringstream none;
            PushQuote(crossfire, none);
            if (kind != 0) HistoryCallback(crossfire, kind);
          })) {
        Trace(std::string("error stalled crossfire quote in ") + op);
      }
    }
    // Polled rather than a timed mutex: the sanitizers' leak check breaks on
    // a timed lock in a loaded plug-in.
    std::unique_lock<std::recursive_mutex> lock(mutex_, std::defer_lock);
    const auto deadline = std::chrono::steady_clock::now() + kStall;
    while (!lock.try_lock()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        Trace(std::string("error stalled lock in ") + op);
        return lock;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return lock;
  }

  // Runs fn on the control thread (the one that makes every callback),
  // holding the lock; false when it has not returned within kStall (it still
  // runs to its end later). The job goes through the control FIFO so that it
  // takes its turn among the test's commands.
  bool OnWorker(std::function<void()> fn) {
    auto done = std::make_shared<bool>(false);
    std::int32_t id = 0;
    {
      std::lock_guard<std::mutex> lock(workMutex_);
      id = ++lastJob_;
      jobs_[id] = [this, fn = std::move(fn), done] {
        fn();
        std::lock_guard<std::mutex> lock(workMutex_);
        *done = true;
        workDone_.notify_all();
      };
    }
    const std::string line = "job " + std::to_string(id) + "\n";
    const int fd = ::open((Folder() + "/MarketFeed.control").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      if (fd >= 0) ::close(fd);
      Trace("error job " + std::to_string(id) + " not posted");
      return false;
    }
    ::close(fd);
    std::unique_lock<std::mutex> lock(workMutex_);
    return workDone_.wait_for(lock, kStall, [&] { return *done; });
  }
  void RunJob(std::int32_t id) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> lock(workMutex_);
      const auto it = jobs_.find(id);
      if (it == jobs_.end()) return;
      job = std::move(it->second);
      jobs_.erase(it);
    }
    job();
  }

  // OnHisQuote of one open history request; on the callback thread, holding the lock.
  void DeliverHisQuote(std::int32_t id) {
    const auto it = hisRequests_.find(id);
    if (it == hisRequests_.end()) return;
    const HisRequest request = it->second;
    Trace("OnHisQuote " + request.key + " " + std::string(1, request.kind) + " " + std::to_string(id));
    if (request.spi != nullptr) request.spi->OnHisQuote(request.key.c_str(), request.kind, id);
  }

  static constexpr std::chrono::seconds kStall{5};

  // One lock over the tables and subscribers, held while calling back (as the
  // real source does); recursive so that a subscriber may call us back.
  std::recursive_mutex mutex_;
  // The tables and snapshots for the quote reads (GetContracts, GetSnapshot
  // ...), which, as the real source's, never wait for a callback to return;
  // taken inside mutex_, never the other way round.
  std::mutex dataMutex_;
  struct Book {
    TDepth bid{}, ask{};
    bool implied = false;
    // Levels (from 1) with implied orders: bid price, bid quantity, ask
    // price, ask quantity.
    std::uint8_t levels[4] = {};
  };
  std::map<std::string, Book> depths_;  // under dataMutex_
  std::map<std::pair<std::string, int>, TQuoteField> best_;  // "best": by contract and field, under dataMutex_
  std::set<IVQuoteFuncSpi*> funcs_;
  std::map<std::int32_t, std::vector<TSortRow>> sorts_;
  std::int32_t lastSortId_ = 0;
  std::string crossfire_;
  char crossfireKind_ = 0;  // under mutex_
  struct OnRead {
    std::string series;  // "NO^KIND"
    int count = 0;
    std::string commands;
  } onRead_;  // under mutex_
  std::mutex workMutex_;
  std::condition_variable workDone_;
  std::map<std::int32_t, std::function<void()>> jobs_;
  std::int32_t lastJob_ = 0;
  std::atomic<std::thread::id> workerId_{};
  std::vector<IVQuoteEventSpi*> events_;
  // History, under mutex_.
  struct HisRequest {
    std::string key;
    char kind = 0;
    IVHisQuoteSpi* spi = nullptr;
  };
  std::map<std::string, std::vector<CltHisQuoteData>> bars_;  // "key^kind", oldest first
  std::map<std::int32_t, HisRequest> hisRequests_;
  std::int32_t lastHisId_ = 0;
  std::string hisAnswer_ = "later";
  std::map<std::string, std::set<IVQuoteDataSpi*>> subscribers_;
  std::map<std::string, TExchange> exchanges_;
  std::map<std::string, TCommodity> commodities_;
  std::map<std::string, Contract> contracts_;
  std::map<std::string, std::vector<std::unique_ptr<TStrike>>> strikes_;  // by series
  std::map<std::string, TContractDetail> details_;  // kind 'S', by contract
  std::map<std::string, std::deque<std::array<std::uint16_t, 2>>> sessions_;  // by key
  std::atomic<bool> ready_{true};
  std::atomic<int> sourceType_{0};
  std::atomic<bool> company0101_{false};

  korvane::testing::FakeControlFifo control_;
};

Feed gFeed;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) {
  gFeed.StartControl();
  return 0;
}
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<IVornApi*>(&gFeed); }
KORVANE_EXPORT void FreePluginApi(void*) {}
KORVANE_EXPORT int OnPluginFree() {
  gFeed.StopControl();
  return 0;
}
