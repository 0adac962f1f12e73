// MarketFeed for ClientLink's end-to-end tests: holds the base data of
// BaseData.h in MarketFeed's own tables and records (ordered by key, paged
// by the shared paging rule), raises the quote stages when ServiceHost
// opens it, answers the quote login and subscriptions, and pushes quote
// changes when a test writes a command to its control FIFO.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <korvane/ClientLinkRefData.h>
#include <korvane/PluginApi.h>

#include "BaseData.h"
#include "EndToEndFeedStubs.h"
#include "FakeControl.h"

namespace {

using namespace korvane;
using namespace e2efeed;

// MarketFeed hands these out as the records ServiceHost puts on the pipe.
using TCodeRow = TCodePair;

// Zero-fills the field first, so no old bytes remain behind a shorter text, and keeps at most N -
// 1 bytes so that a terminator is left: a 21-byte field holds 20.
template <std::size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Asks the loader which library contains this very function, so the trace file and the control
// pipe lie beside the plug-in whatever the process's working directory is. A path without a slash
// gives the current directory.
std::string Folder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Folder), &info) == 0 || info.dli_fname == nullptr) return ".";
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void Trace(const char* format, ...) {
  static const std::string path = Folder() + "/" + kTraceName;
  static std::mutex mutex;
  char line[512];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the whole text would have had, not what it stored. The buffer
  // takes at most 510 characters here, so n is cut to 510 before the newline is put at that index;
  // a longer line is shortened but still ends properly.
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  n = std::min(n, static_cast<int>(sizeof line) - 2);
  line[n++] = '\n';
  std::lock_guard<std::mutex> lock(mutex);
  // Opening in append mode and writing the line with one call puts it in the file before Trace
  // returns, so a test can read the trace while the plug-in is still running.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!::write(fd, line, static_cast<size_t>(n));
  ::close(fd);
}

// The monotonic clock is shared by the processes of one machine and isn't moved by clock changes,
// so a receiver can subtract this stamp from its own reading to get a delay.
std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

// The paging rule of every keyed getter: no key starts at the first entry;
// a key must exist (else 0) and next steps past it; next false gives one.
template <class Map, class Write>
int PageMap(const Map& map, const char* from, int max, bool next, Write write) {
  if (max <= 0) return 0;
  auto it = map.begin();
  if (from != nullptr && *from != '\0') {
    // The match must be exact. With keys A, B and C, from B gives C when next is set and B when it
    // isn't; from C with next gives 0, which ends a caller's paging loop.
    it = map.find(from);
    if (it == map.end()) return 0;
    if (next) ++it;
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != map.end() && n < limit; ++it) write(n++, it->second);
  return n;
}

// Index paging: index 0 starts at the first record whatever next says,
// another index at that record, or after it when next is set.
template <class Vec, class Write>
int PageIndex(const Vec& records, std::int32_t first, int max, bool next, Write write) {
  if (max <= 0 || first < 0) return 0;
  // With the 252 quote rights and max 200, index 0 gives records 0 to 199, and index 199 with next
  // gives 200 to 251. An index past the end gives 0.
  std::size_t i = first == 0 ? 0 : std::size_t(first) + (next ? 1 : 0);
  const int limit = next ? max : 1;
  int n = 0;
  for (; i < records.size() && n < limit; ++i) write(n++, records[i]);
  return n;
}

// The tables are filled in the constructor and get no new entries afterwards, so the getters read
// them without a lock. What changes later has its own mutex: the event listeners and user name,
// the subscribers and snapshots, and the waiting history requests. Calls arrive from the host,
// while Command runs on the control pipe's thread.
class Feed final : public stubs::IVornApiStub {
 public:
  Feed() { BuildBaseData(); }
  // Command uses the tables and mutexes, so the control pipe is stopped before any member is
  // destroyed.
  ~Feed() { StopControl(); }

  // ---- link and events ----------------------------------------------------
  std::int32_t RegisterSpi(IVQuoteEventSpi* spi) override {
    // The listener is stored by pointer and not owned, so it must unregister before it goes away.
    // Registering it twice doubles its events; UnregisterSpi removes both entries.
    std::lock_guard<std::mutex> lock(eventMutex_);
    events_.push_back(spi);
    return 0;
  }
  std::int32_t UnregisterSpi(IVQuoteEventSpi* spi) override {
    std::lock_guard<std::mutex> lock(eventMutex_);
    events_.erase(std::remove(events_.begin(), events_.end(), spi), events_.end());
    return 0;
  }
  std::int32_t SetCompany(char, const char*, std::uint16_t) override { return 0; }
  std::int32_t SetAccessApi(void*) override { return 1; }
  std::int32_t GetKLineMaxCount() override { return 2000; }

  // Opening connects both links: the quote link's base data is ready (10),
  // then the history link's templates (13).
  std::int32_t Open(std::int32_t, std::int32_t) override {
    Trace("Open");
    // The control pipe is started before any stage is raised, so a test that has seen the ready
    // state can go on to send commands.
    StartControl();
    for (IVQuoteEventSpi* spi : Events()) {
      spi->OnConnect('Q');
      spi->OnInitProgress(3);
      spi->OnInitComplete();
      spi->OnConnect('H');
      spi->OnInitProgress(13);
    }
    return 0;
  }
  std::int32_t Login(const char* user, const char* password) override {
    Trace("Login %s %s", user, password);
    {
      // The name is stored before OnLogin is raised, so a listener that asks for the quote address
      // from inside that callback already gets the new user. The lock is released first because
      // Address takes it too. No password is refused.
      std::lock_guard<std::mutex> lock(eventMutex_);
      Put(user_, user);
    }
    for (IVQuoteEventSpi* spi : Events()) spi->OnLogin(user, 0, 'Q');
    return 0;
  }
  std::int32_t GetQuoteAddr(TQuoteAddr* out) override { return Address(out, 'Q', 7100); }
  std::int32_t GetHisQuoteAddr(TQuoteAddr* out) override { return Address(out, 'H', 7101); }

  // ---- base data --------------------------------------------------------------
  std::int32_t GetExchangeCount() override {
    Trace("GetExchangeCount");
    return static_cast<std::int32_t>(exchanges_.size());
  }
  std::int32_t GetExchanges(const char* from, const TExchange** out, std::int32_t max, bool next) override {
    return PageMap(exchanges_, from, max, next, [&](int i, const Exchange& e) { out[i] = &e.record; });
  }
  std::int32_t GetCommodityCount(const char* exchange) override {
    // A null or empty exchange stands for all of them; an unknown one counts 0.
    if (exchange == nullptr || *exchange == '\0') return static_cast<std::int32_t>(commodities_.size());
    const auto e = exchanges_.find(exchange);
    return e == exchanges_.end() ? 0 : static_cast<std::int32_t>(e->second.commodities.size());
  }
  std::int32_t GetCommodities(const char* exchange, const char* from, const TCommodity** out, std::int32_t max,
                              bool next) override {
    // The overall table holds the commodities themselves and an exchange's table holds pointers to
    // them. Both paths end in this writer, so a caller gets the same addresses either way.
    auto write = [&](int i, const TCommodity* c) { out[i] = c; };
    if (exchange == nullptr || *exchange == '\0') {
      return PageMap(commodities_, from, max, next, [&](int i, const TCommodity& c) { write(i, &c); });
    }
    const auto e = exchanges_.find(exchange);
    return e == exchanges_.end() ? 0 : PageMap(e->second.commodities, from, max, next, write);
  }
  std::int32_t GetContractCount(const char* commodity) override {
    if (commodity == nullptr || *commodity == '\0') return static_cast<std::int32_t>(contracts_.size());
    // The count was kept up by AddContract under the owning commodity, so the spread contract
    // counts for SPD|S|SR although its code begins with ZCE|F|SR.
    const auto c = contractCounts_.find(commodity);
    return c == contractCounts_.end() ? 0 : c->second;
  }
  std::int32_t GetContracts(const char* commodityNo, const char* from, const TContract** out, std::int32_t max,
                            bool next) override {
    if (max <= 0) return 0;
    const TCommodity* commodity = nullptr;
    if (commodityNo != nullptr && *commodityNo != '\0') {
      // An unknown commodity leaves the pointer null, and the walk below then covers all
      // contracts, as it does for an empty commodity.
      const auto c = commodities_.find(commodityNo);
      if (c != commodities_.end()) commodity = &c->second;
    }
    // A contract of the SPD exchange is named by its legs, not by its commodity:
    // ZCE|F|SR|605-ZCE|F|SR|609 belongs to SPD|S|SR. A search by the commodity's prefix would miss
    // it, so these contracts are paged from a table of their own.
    if (commodity != nullptr && std::strcmp(commodity->Exchange->ExchangeNo, "SPD") == 0) {
      const auto s = spreadContracts_.find(commodity->Core.CommodityNo);
      if (s == spreadContracts_.end()) return 0;
      return PageMap(s->second, from, max, next, [&](int i, const TContract* c) { out[i] = c; });
    }
    auto it = contracts_.begin();
    if (from != nullptr && *from != '\0') {
      it = contracts_.find(from);
      if (it == contracts_.end()) return 0;
      if (next) ++it;
    } else if (commodity != nullptr) {
      // The closing bar makes the search start at this commodity's own codes. Without it, a longer
      // commodity code with the same beginning could come first, as the bar sorts after the
      // letters.
      it = contracts_.lower_bound(std::string(commodity->Core.CommodityNo) + "|");
    }
    const int limit = next ? max : 1;
    int n = 0;
    for (; it != contracts_.end() && n < limit; ++it) {
      const TContract& c = it->second.record;
      // Contracts of another type can lie between those of one commodity. For ZCE|F|SR the order
      // is 605, then the spread 605-ZCE|F|SR|609, then 609: the spread has type S, so it is
      // skipped and 609 is still reached. A different commodity of the same type means the range
      // is over; copper's walk ends at ZCE|F|AP|605.
      if (commodity != nullptr && c.Commodity != commodity) {
        if (c.Commodity->Core.CommodityType != commodity->Core.CommodityType) continue;
        break;
      }
      out[n++] = &c;
    }
    return n;
  }
  std::int32_t GetCurrencyCount() override { return static_cast<std::int32_t>(currencies_.size()); }
  std::int32_t GetCurrencies(const char* from, TCurrency* out, std::int32_t max, bool next) override {
    // Currencies, names, virtual contracts and strike texts are copied into the caller's array,
    // unlike exchanges, commodities, contracts and series, for which the caller receives pointers
    // into the tables.
    return PageMap(currencies_, from, max, next, [&](int i, const TCurrency& c) { out[i] = c; });
  }
  std::int32_t GetContractNameCount() override { return static_cast<std::int32_t>(names_.size()); }
  std::int32_t GetContractNames(const char* from, void* out, std::int32_t max, bool next) override {
    return PageMap(names_, from, max, next,
                   [&](int i, const TCodeRow& r) { static_cast<TCodeRow*>(out)[i] = r; });
  }
  std::int32_t GetVirtualContractCount() override { return static_cast<std::int32_t>(virtuals_.size()); }
  std::int32_t GetVirtualContracts(const char* from, TVirtualContract* out, std::int32_t max, bool next) override {
    return PageMap(virtuals_, from, max, next, [&](int i, const TVirtualContract& v) { out[i] = v; });
  }
  std::int32_t GetContractTagCount() override { return static_cast<std::int32_t>(strikeTexts_.size()); }
  std::int32_t GetContractTags(const char* from, void* out, std::int32_t max, bool next) override {
    return PageMap(strikeTexts_, from, max, next,
                   [&](int i, const TStrikeTextRow& r) { static_cast<TStrikeTextRow*>(out)[i] = r; });
  }
  std::int32_t GetOptionSeriesCount(const char* commodity) override {
    if (commodity == nullptr || *commodity == '\0') return static_cast<std::int32_t>(series_.size());
    // Compares the commodity's full code, so ZCE|O|SR counts both sugar series, while a known
    // commodity without options gives 0.
    return static_cast<std::int32_t>(std::count_if(series_.begin(), series_.end(), [&](const auto& s) {
      return std::strcmp(s.second.Commodity->Core.CommodityNo, commodity) == 0;
    }));
  }
  std::int32_t GetOptionSeries(const char* commodity, const char* from, const TOptionSeries** out, std::int32_t max,
                               bool next) override {
    if (commodity == nullptr || *commodity == '\0') {
      return PageMap(series_, from, max, next, [&](int i, const TOptionSeries& s) { out[i] = &s; });
    }
    if (max <= 0 || commodities_.count(commodity) == 0) return 0;
    auto it = series_.lower_bound(std::string(commodity) + "|");
    if (from != nullptr && *from != '\0') {
      it = series_.find(from);
      if (it == series_.end()) return 0;
      if (next) ++it;
    }
    const int limit = next ? max : 1;
    int n = 0;
    for (; it != series_.end() && n < limit; ++it) {
      // Series codes begin with their commodity's code and nothing else sorts between them, so the
      // first foreign series ends the page; no skipping as in GetContracts is needed.
      if (std::strcmp(it->second.Commodity->Core.CommodityNo, commodity) != 0) break;
      out[n++] = &it->second;
    }
    return n;
  }

  // The codes of the user's quote rights: index 0 starts at the first text
  // whatever next says, another index at that text, or after it with next.
  std::int32_t GetTextListCount() override { return static_cast<std::int32_t>(rights_.size()); }
  std::int32_t GetTextList(std::uint32_t first, char (*out)[21], std::int32_t max, bool next) override {
    // The index is capped before it becomes signed, so a huge value can't turn negative. It then
    // lies past the last right and gives 0.
    return PageIndex(rights_, static_cast<std::int32_t>(std::min<std::uint32_t>(first, 1u << 30)), max, next,
                     [&](int i, const std::string& text) { Put(out[i], text); });
  }

  // ---- trading-time templates ---------------------------------------------------
  std::int32_t GetTimeTemplateCount() override { return static_cast<std::int32_t>(timeTemplates_.size()); }
  std::int32_t GetTimeTemplates(std::int32_t first, const void** out, std::int32_t max, bool next) override {
    return PageIndex(timeTemplates_, first, max, next, [&](int i, const TTimeTemplateRecord& r) { out[i] = &r; });
  }
  std::int32_t GetCommodityTemplateCount() override { return static_cast<std::int32_t>(commodityTemplates_.size()); }
  std::int32_t GetCommodityTemplates(const char* from, const void** out, std::int32_t max, bool next) override {
    return PageMap(commodityTemplates_, from, max, next, [&](int i, const TCommodityTimeRecord& r) { out[i] = &r; });
  }
  std::int32_t GetCommodityTempTemplateCount() override { return static_cast<std::int32_t>(tempTemplates_.size()); }
  std::int32_t GetCommodityTempTemplates(const char* from, const void** out, std::int32_t max, bool next) override {
    return PageMap(tempTemplates_, from, max, next, [&](int i, const TCommodityTempTimeRecord& r) { out[i] = &r; });
  }

  // ---- real-time quotes ---------------------------------------------------------
  // A contract that holds a snapshot is answered with it at once; one that
  // holds none yet (kQuietContract) counts as newly subscribed at the quote
  // server, and its first quote comes as a push.
  std::int32_t SubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) override {
    // Push holds the same lock for a whole command, so a subscription made during a burst waits
    // until the burst has been delivered.
    std::lock_guard<std::mutex> lock(quoteMutex_);
    std::int32_t fresh = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      // A key may fill its field without a terminator, so at most 100 of the 101 bytes are read.
      const std::string code(keys[k], strnlen(keys[k], 100));
      Trace("SubscribeQuote %s", code.c_str());
      const auto c = contracts_.find(code);
      if (c == contracts_.end()) continue;
      // A set keeps one entry per listener, so subscribing twice to a contract doesn't double its
      // pushes. Unknown codes are traced but neither stored nor counted.
      subscribers_[code].insert(spi);
      if (c->second.record.Snapshot == nullptr) ++fresh;
    }
    return fresh;
  }
  // Copies under the lock the pushes write under, as MarketFeed copies
  // under its sequence lock.
  std::int32_t GetSnapshot(const char* key, TQuoteSnapshot* out) override {
    std::lock_guard<std::mutex> lock(quoteMutex_);
    const auto c = key != nullptr ? contracts_.find(std::string(key, strnlen(key, 100))) : contracts_.end();
    if (c == contracts_.end() || out == nullptr || c->second.record.Snapshot == nullptr) return 0;
    *out = c->second.snapshot;
    return 1;
  }
  std::int32_t GetDepth(const char* key, TDepth* bid, TDepth* ask) override {
    std::lock_guard<std::mutex> lock(quoteMutex_);
    const auto c = key != nullptr ? contracts_.find(std::string(key, strnlen(key, 100))) : contracts_.end();
    // Both sides must be given, and a contract without a snapshot has no depth to show either. The
    // levels are those AddContract set; quote commands change the snapshot alone.
    if (c == contracts_.end() || bid == nullptr || ask == nullptr || c->second.record.Snapshot == nullptr) return 0;
    *bid = c->second.bid;
    *ask = c->second.ask;
    return 1;
  }
  std::int32_t UnsubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) override {
    std::lock_guard<std::mutex> lock(quoteMutex_);
    for (std::int32_t k = 0; k < n; ++k) {
      const std::string code(keys[k], strnlen(keys[k], 100));
      Trace("UnsubscribeQuote %s", code.c_str());
      const auto it = subscribers_.find(code);
      // The set may become empty and stay in the map; Push then changes the snapshot and calls
      // nobody. Taking off a listener that isn't there has no effect.
      if (it != subscribers_.end()) it->second.erase(spi);
    }
    return 0;
  }
  std::int32_t UnsubscribeAll(IVQuoteDataSpi* spi) override {
    std::lock_guard<std::mutex> lock(quoteMutex_);
    Trace("UnsubscribeAll");
    for (auto& [code, spis] : subscribers_) spis.erase(spi);
    return 0;
  }

  // ---- history bars -------------------------------------------------------------
  // Sugar 605's bars are held already (read at once); any other contract's
  // are fetched: the answer waits for a "history <code>" command.
  std::int32_t SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                 std::int32_t* requestId, IVHisQuoteSpi* spi, std::int32_t) override {
    Trace("SubscribeHisQuote %s %c %d %d", key, kind, slice, count);
    // The result tells the caller what to expect: 0 for an unknown contract, 2 for bars that can
    // be read at once, 1 for a fetch that OnHisQuote will answer. The request number is written
    // just in the last case.
    if (contracts_.count(key) == 0) return 0;
    if (std::strcmp(key, kHeldHistory) == 0) return 2;
    std::lock_guard<std::mutex> lock(historyMutex_);
    *requestId = ++lastRequestId_;
    // One request waits per contract; a later one for the same code takes its place. The first
    // number given out is 501.
    fetching_[key] = Fetch{spi, kind, *requestId};
    return 1;
  }
  std::int32_t UnsubscribeHisQuote(const char* key, IVHisQuoteSpi*) override {
    Trace("UnsubscribeHisQuote %s", key);
    return 0;
  }
  std::int32_t GetHisQuote(const char* key, char, std::int32_t slice, std::int32_t, std::int32_t,
                           CltHisQuoteData* out, std::int32_t max, std::int32_t) override {
    if (contracts_.count(key) == 0) return 0;
    // The bars are made up on each call and don't depend on an earlier fetch. With max 3 the
    // closes are 5100, 5101 and 5102, and Qty repeats the requested slice so that a reader can
    // tell which slice was asked for.
    const int n = std::min(max, kHistoryBars);
    for (int i = 0; i < n; ++i) {
      out[i] = CltHisQuoteData{};
      out[i].Index = static_cast<std::uint32_t>(i);
      out[i].TradeDate = 20260310;
      out[i].Close = kFirstClose + i;
      out[i].Qty = static_cast<std::uint64_t>(slice);
    }
    return n;
  }

  // Called on the control thread.
  void Command(const std::string& line) {
    // Words are split at blanks, which works because contract codes contain none. A verb that
    // isn't known is ignored.
    std::istringstream in(line);
    std::string verb, code;
    in >> verb >> code;
    if (verb == "quote") {
      double price = 0;
      in >> price;
      Push(code, 1, [&](TQuoteSnapshot& s, int) { SetField(s, kFieldLastPrice, price); });
    } else if (verb == "history") {
      // The request is copied and removed under the lock, but answered after it is released, so a
      // listener may ask for more history from inside OnHisQuote without blocking on itself.
      // Removal also means that a repeated command doesn't answer the same request twice.
      Fetch fetch{};
      {
        std::lock_guard<std::mutex> lock(historyMutex_);
        const auto it = fetching_.find(code);
        if (it == fetching_.end()) return;
        fetch = it->second;
        fetching_.erase(it);
      }
      fetch.spi->OnHisQuote(code.c_str(), fetch.kind, fetch.requestId);
    } else if (verb == "stage") {
      // "stage <n>": 11 loses the quote link, 10 brings it back ready,
      // any other number is reported as it stands.
      const int stage = std::atoi(code.c_str());
      // Losing and regaining the link leaves the tables and subscriptions as they are. Stage 10
      // raises connect and then complete, without the progress call that Open makes in between.
      for (IVQuoteEventSpi* spi : Events()) {
        if (stage == 11) {
          spi->OnDisconnect('Q');
        } else if (stage == 10) {
          spi->OnConnect('Q');
          spi->OnInitComplete();
        } else {
          spi->OnInitProgress(stage);
        }
      }
    } else if (verb == "burst") {
      long n = 0;
      in >> n;
      // The count is held between 0 and 10,000,000, which also fits the int index handed to the
      // change. Change i sets the price to 1000 + i, so a receiver can spot a gap or a wrong
      // order, and the stamp is taken anew for each change just before delivery.
      Push(code, std::clamp<long>(n, 0, 10000000), [](TQuoteSnapshot& s, int i) {
        SetField(s, kFieldLastPrice, 1000.0 + i);
        SetField(s, kFieldStamp, MonotonicNs());
      });
    }
  }

 private:
  struct Exchange {
    TExchange record{};
    std::map<std::string, const TCommodity*> commodities;
  };
  // The record points at the snapshot and depths beside it in the same object, so a Contract must
  // not be copied or moved once AddContract has set it up; the copy would point into the old one.
  struct Contract {
    TContract record{};
    TQuoteSnapshot snapshot{};
    TDepth bid{};
    TDepth ask{};
  };

  // T must be eight bytes wide, such as the double price or the 64-bit stamp, because eight bytes
  // are copied whatever the type. Passing an int would read past it.
  template <class T>
  static void SetField(TQuoteSnapshot& s, int id, T value) {
    s.Fields[id].Set = 1;
    std::memcpy(s.Fields[id].Value, &value, 8);
  }

  // Applies `change` n times to the contract's snapshot and hands each
  // change to its subscribers (under the subscriber lock, as MarketFeed does).
  template <class Change>
  void Push(const std::string& code, long n, Change change) {
    // Listeners are called with this lock held, and the mutex isn't recursive: an OnQuote that
    // called SubscribeQuote, UnsubscribeQuote, GetSnapshot or GetDepth on the same thread would
    // deadlock.
    std::lock_guard<std::mutex> lock(quoteMutex_);
    const auto c = contracts_.find(code);
    if (c == contracts_.end()) return;
    // TQuoteChange ends in a list of items, so raw bytes give it room for the two used here.
    std::uint8_t bytes[sizeof(TQuoteChange) + 2 * sizeof(TQuoteChangeItem)] = {};
    auto* items = reinterpret_cast<TQuoteChange*>(bytes);
    // The list names price and stamp for both commands. After a plain quote the stamp field still
    // holds what an earlier burst left there, or is unset.
    items->Count = 2;
    items->Items[0].FieldId = kFieldLastPrice;
    items->Items[1].FieldId = kFieldStamp;
    const auto subs = subscribers_.find(code);
    // This gives the quiet contract its snapshot, so from its first quote on GetSnapshot answers
    // and a new subscription no longer counts as fresh.
    c->second.record.Snapshot = &c->second.snapshot;
    for (long i = 0; i < n; ++i) {
      // The snapshot is changed before the listeners are called, since the change list carries
      // field numbers and the values are read through the record. Without subscribers the change
      // is still kept for later readers.
      change(c->second.snapshot, static_cast<int>(i));
      if (subs == subscribers_.end()) continue;
      for (IVQuoteDataSpi* spi : subs->second) spi->OnQuote(&c->second.record, items);
    }
  }

  // Returns a copy so that listeners are called without the lock and may register, unregister or
  // ask for an address from inside a callback.
  std::vector<IVQuoteEventSpi*> Events() {
    std::lock_guard<std::mutex> lock(eventMutex_);
    return events_;
  }

  std::int32_t Address(TQuoteAddr* out, char link, std::uint16_t port) {
    *out = TQuoteAddr{};
    Put(out->CompanyNo, "0303");
    out->LinkType = link;
    Put(out->Ip, "127.0.0.1");
    out->Port = port;
    // The address carries the name from the latest login, and an empty one before the first.
    std::lock_guard<std::mutex> lock(eventMutex_);
    std::memcpy(out->User, user_, sizeof out->User);
    return 0;
  }

  // ---- the control FIFO ----------------------------------------------------------
  void StartControl() {
    control_.Start(Folder() + "/" + kControlName, [this](const std::string& line) { Command(line); });
  }
  void StopControl() { control_.Stop(); }

  // ---- the base data -------------------------------------------------------------
  void AddExchange(const char* no, const char* name) {
    Exchange& e = exchanges_[no];
    Put(e.record.ExchangeNo, no);
    Put(e.record.Name, name);
  }

  // The currency and the exchange must already be in their tables, as at() throws otherwise. A
  // code may be added just once, because the exchange's commodity count goes up on each call.
  TCommodity& AddCommodity(const char* code, const char* name, const char* exchange, double numerator,
                           std::uint16_t denominator, std::uint8_t precision) {
    TCommodity& c = commodities_[code];
    c = TCommodity{};
    c.Currency = &currencies_.at("CNY");
    Exchange& e = exchanges_.at(exchange);
    c.Exchange = &e.record;
    e.commodities[code] = &c;
    ++e.record.CommodityCount;
    Put(c.Core.CommodityNo, code);
    const char* bar = std::strchr(code, '|');
    // The type is the letter behind the first bar, so ZCE|O|SR gives O. GetContracts relies on it
    // to tell interleaved contracts apart.
    c.Core.CommodityType = bar != nullptr ? bar[1] : 'N';
    Put(c.Core.Name, name);
    c.Core.PriceTickNumerator = numerator;
    c.Core.Denominator = denominator;
    c.Core.TickSize = numerator / denominator;
    c.Core.Precision = precision;
    c.Core.StrikeMultiplier = 1.0f;
    c.Core.ContractSize = 10;
    c.Core.CoverMode = 'N';
    c.Core.OptionStyle = 'N';
    c.Core.UnderlyingKind = 'N';
    Put(c.Core.CurrencyNo, "CNY");
    Put(c.TradeCommodityText, code);
    return c;
  }

  TContract& AddContract(const std::string& code, const char* commodity) {
    Contract& c = contracts_[code];
    const TCommodity& owner = commodities_.at(commodity);
    c.record.Commodity = &owner;
    Put(c.record.ContractNo, code);
    // The new entry is already in the table when its size is read, so the first contract starts at
    // 1001, the second at 1002, and so on in the order of adding.
    SetField(c.snapshot, kFieldLastPrice, 1000.0 + static_cast<double>(contracts_.size()));
    c.bid.Levels[0] = {999.0, 5};
    c.ask.Levels[0] = {1001.0, 7};
    c.record.Snapshot = &c.snapshot;
    c.record.Bid = &c.bid;
    c.record.Ask = &c.ask;
    ++contractCounts_[commodity];
    if (std::strcmp(owner.Exchange->ExchangeNo, "SPD") == 0) spreadContracts_[commodity][code] = &c.record;
    return c.record;
  }

  // Both the sugar option commodity and the underlying contract must have been added before, since
  // the series keeps pointers to them.
  void AddSeries(const char* code, const char* underlying, std::uint32_t expiry, std::int16_t days) {
    TOptionSeries& s = series_[code];
    s.Commodity = &commodities_.at("ZCE|O|SR");
    s.Underlying = &contracts_.at(underlying).record;
    Put(s.SeriesNo, code);
    s.ExpiryDate = expiry;
    s.ExpiryDays = static_cast<std::uint16_t>(days);
  }

  // Rows are served in the order they are added, so a template's rows must be added together and
  // in session order.
  void AddSegment(const char* no, std::uint32_t time, char kind, char day) {
    TTimeTemplateRecord r{};
    Put(r.TemplateNo, no);
    r.Time = time;
    r.Kind = kind;
    r.Day = day;
    timeTemplates_.push_back(r);
  }

  void BuildBaseData() {
    // The order of the steps below matters: currency and exchanges, then commodities, contracts
    // and series, since each stage looks up records of the ones before it.
    TCurrency& cny = currencies_["CNY"];
    Put(cny.CurrencyNo, "CNY");
    cny.ExchangeRate = 1.0;

    AddExchange("DCE", "大连商品交易所");
    AddExchange("SHFE", "上海期货交易所");
    AddExchange("SPD", "套利");
    AddExchange("ZCE", "郑州商品交易所");

    AddCommodity("DCE|F|M", "豆粕", "DCE", 1, 1, 0);
    AddCommodity("SHFE|F|CU", "铜", "SHFE", 10, 1, 0);
    AddCommodity("ZCE|F|AP", "苹果", "ZCE", 1, 1, 0);
    // The references to sugar and option stay good while further commodities are added, because a
    // map doesn't move its entries.
    TCommodity& sugar = AddCommodity("ZCE|F|SR", kSugarName, "ZCE", 1, 1, 0);
    TCommodity& option = AddCommodity("ZCE|O|SR", kSugarOptionName, "ZCE", 0.5, 1, 1);
    option.Core.UnderlyingKind = 'F';
    option.Core.OptionStyle = 'A';
    option.Related[0] = &sugar;
    AddCommodity("ZCE|S|SR", "白糖跨期", "ZCE", 1, 1, 0);
    // The exchange spread commodity: two legs, the second sold.
    TCommodity& spread = AddCommodity("SPD|S|SR", "白糖价差", "SPD", 1, 1, 0);
    // The leg data is written by byte offset, so it depends on the exact layout of the core
    // record: the four ratios fill bytes 248 to 279 and the four quantities 280 to 311. A change
    // to that record must be carried over here.
    auto* core = reinterpret_cast<std::uint8_t*>(&spread.Core);
    core[245] = '-';
    const double ratios[4] = {1, 1, 1, 1};
    const std::uint64_t quantities[4] = {1, 1, 1, 1};
    std::memcpy(core + 248, ratios, sizeof ratios);
    std::memcpy(core + 280, quantities, sizeof quantities);
    spread.Core.CoverMode = 'T';
    spread.Related[0] = &sugar;
    spread.Related[1] = &sugar;

    // The total must match kContractCount: 620 copper contracts, one DCE|F|M, one ZCE|F|AP, two
    // sugar futures, five options and two spreads make 631.
    for (int i = 0; i < kCopperContracts; ++i) AddContract(CopperContract(i), "SHFE|F|CU");
    // Just the pointer is cleared. The snapshot object remains in the table, ready for Push to
    // attach it.
    AddContract(kQuietContract, "DCE|F|M").Snapshot = nullptr;
    AddContract("ZCE|F|AP|605", "ZCE|F|AP");
    AddContract("ZCE|F|SR|605", "ZCE|F|SR");
    AddContract("ZCE|F|SR|609", "ZCE|F|SR");
    for (const char* o : {"ZCE|O|SR|605C5000", "ZCE|O|SR|605P5000", "ZCE|O|SR|605C5100", "ZCE|O|SR|605P5100",
                          "ZCE|O|SR|609C5200"}) {
      AddContract(o, "ZCE|O|SR");
      TStrikeTextRow& row = strikeTexts_[o];
      Put(row.ContractNo, o);
      // Drops the series code and the call or put letter: ZCE|O|SR|605C5000 loses 13 characters
      // and leaves 5000. The 609 code works too because both series codes have the same length.
      Put(row.StrikeText, std::string(o).substr(std::strlen(kSeries605) + 1));
    }
    AddContract(kListedSpread, "ZCE|S|SR");
    AddContract(kSpreadCode, "SPD|S|SR");

    AddSeries(kSeries605, "ZCE|F|SR|605", kExpiry605, kDays605);
    AddSeries(kSeries609, "ZCE|F|SR|609", kExpiry609, kDays609);

    TCodeRow& name = names_[kNamedContract];
    Put(name.Code, kNamedContract);
    Put(name.Value, kContractName);
    TVirtualContract& main = virtuals_[kMainCode];
    Put(main.VirtualNo, kMainCode);
    Put(main.RealNo, "ZCE|F|SR|605");

    rights_ = {"DCE|F|M", "ZCE|F|SR"};
    for (int i = 0; i < kExtraRights; ++i) rights_.push_back(ExtraRight(i));

    // Times are written as hours, minutes, seconds and milliseconds, so 90000000 is 09:00 and
    // 101500000 is 10:15. T1 gives 75 + 60 = 135 minutes and T2 gives 120 + 150 = 270, which must
    // agree with kT1Minutes and kT2Minutes.
    AddSegment("T1", 90000000, '3', '0');
    AddSegment("T1", 101500000, '4', '0');
    AddSegment("T1", 103000000, '3', '0');
    AddSegment("T1", 113000000, '5', '0');
    AddSegment("T2", 210000000, '3', '0');
    AddSegment("T2", 230000000, '5', '0');
    AddSegment("T2", 90000000, '3', '1');
    AddSegment("T2", 113000000, '5', '1');
    // Copper, the options and the spread commodities get no template, so a lookup by one of their
    // codes finds nothing.
    const std::pair<const char*, const char*> relations[] = {{"ZCE|F|SR", "T2"}, {"DCE|F|M", "T2"}, {"ZCE|F|AP", "T1"}};
    for (const auto& [code, no] : relations) {
      TCommodityTimeRecord& r = commodityTemplates_[code];
      Put(r.CommodityNo, code);
      Put(r.TemplateNo, no);
    }
    TCommodityTempTimeRecord& temp = tempTemplates_["ZCE|F|AP"];
    Put(temp.CommodityNo, "ZCE|F|AP");
    Put(temp.TemplateNo, "T2");
    temp.FirstDate = kTempFirst;
    temp.LastDate = kTempLast;
  }

  // Tables, ordered by key (byte order); std::map keeps every record in
  // place, so the pointers handed out stay valid.
  std::map<std::string, TCurrency> currencies_;
  std::map<std::string, Exchange> exchanges_;
  // GetContracts compares commodities by address, so there must be one object per code, and it
  // must stay where it is.
  std::map<std::string, TCommodity> commodities_;
  std::map<std::string, Contract> contracts_;
  std::map<std::string, int> contractCounts_;
  std::map<std::string, std::map<std::string, const TContract*>> spreadContracts_;
  std::map<std::string, TOptionSeries> series_;
  std::map<std::string, TStrikeTextRow> strikeTexts_;
  std::map<std::string, TCodeRow> names_;
  std::map<std::string, TVirtualContract> virtuals_;
  std::vector<std::string> rights_;
  // A deque doesn't move its elements when one is appended, so the row pointers from
  // GetTimeTemplates would survive further additions; a vector's might not.
  std::deque<TTimeTemplateRecord> timeTemplates_;
  std::map<std::string, TCommodityTimeRecord> commodityTemplates_;
  std::map<std::string, TCommodityTempTimeRecord> tempTemplates_;

  std::mutex eventMutex_;  // guards events_ and user_
  std::vector<IVQuoteEventSpi*> events_;
  char user_[21] = {};

  std::mutex quoteMutex_;  // guards subscribers_ and the snapshots while pushing
  std::map<std::string, std::set<IVQuoteDataSpi*>> subscribers_;

  struct Fetch {
    IVHisQuoteSpi* spi;
    char kind;
    std::int32_t requestId;
  };
  std::mutex historyMutex_;  // guards fetching_ and lastRequestId_
  std::map<std::string, Fetch> fetching_;
  std::int32_t lastRequestId_ = 500;

  korvane::testing::FakeControlFifo control_;  // runs Command on its own thread
};

// Built when the library is loaded, so the base data is complete before CreatePluginApi can be
// called.
Feed gFeed;

}  // namespace

// The cast to the interface comes first because a void pointer loses the type: the host must get
// the address of the IVornApi part, which needn't be that of the whole object. Repeated calls
// return the same feed.
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<IVornApi*>(&gFeed); }

// The feed is a static object and not allocated per call, so there is nothing to release here; its
// destructor stops the control pipe.
KORVANE_EXPORT void FreePluginApi(void*) {}
