// Quote-side server plug-ins for ServiceHost's quote tests, one per macro
// FAKE_<Name>: MarketFeed with the base data of FakeQuoteData.h, QuoteHub,
// SettingsStore, PriceWatch, AccessGateway and SharedServices. Each appends
// what it is asked to the file named by KORVANE_FAKE_TRACE and calls its
// callbacks synchronously, on the caller's thread, before it returns (the
// hardest timing for ServiceHost).
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>

#include "FakeQuoteData.h"
#include "QuoteFakeStubs.h"

namespace {

using namespace korvane;
using namespace quotefake;

void Trace(const char* format, ...) {
  const char* path = std::getenv("KORVANE_FAKE_TRACE");
  if (path == nullptr || *path == '\0') return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof(line) - 1, format, args);
  va_end(args);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof(line)) - 2) n = sizeof(line) - 2;
  line[n++] = '\n';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line, static_cast<size_t>(n));
  (void)written;
  ::close(fd);
}

// Blocks until the test has opened and closed the named pipe (a FIFO) that
// KORVANE_FAKE_GATE names.
[[maybe_unused]] void WaitForGate() {
  const char* path = std::getenv("KORVANE_FAKE_GATE");
  if (path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char byte;
  while (::read(fd, &byte, 1) > 0) {
  }
  ::close(fd);
}

// Pages over n keyed entries: from the start (empty key), at the key
// (next false: that entry only) or after it.
template <class KeyOf>
[[maybe_unused]] int Page(int n, const char* from, int max, bool next, KeyOf keyOf, std::vector<int>& out) {
  out.clear();
  int first = 0;
  if (from != nullptr && *from != '\0') {
    first = n;
    for (int i = 0; i < n; ++i) {
      const int c = std::strcmp(keyOf(i).c_str(), from);
      if (c == 0) {
        if (!next) {
          out.push_back(i);
          return 1;
        }
        first = i + 1;
        break;
      }
      if (c > 0) {
        first = next ? i : n;
        break;
      }
    }
  } else if (!next) {
    max = std::min(max, 1);
  }
  for (int i = first; i < n && static_cast<int>(out.size()) < max; ++i) out.push_back(i);
  return static_cast<int>(out.size());
}

// Index paging: from the index, or after it when next is set and it is not 0.
[[maybe_unused]] int IndexStart(int first, bool next) { return next && first != 0 ? first + 1 : first; }

#if defined(FAKE_MarketFeed)
class Feed : public stubs::IVornApiStub {
 public:
  Feed() {
    for (int i = 0; i < kExchangeCount; ++i) {
      exchanges_[i] = TExchange{};
      std::strcpy(exchanges_[i].ExchangeNo, kExchanges[i]);
      std::snprintf(exchanges_[i].Name, sizeof(exchanges_[i].Name), "Exchange %s", kExchanges[i]);
    }
    commodities_.resize(kShfeCommodities);
    for (int i = 0; i < kShfeCommodities; ++i) {
      TCommodity& c = commodities_[i];
      c = TCommodity{};
      c.Exchange = &exchanges_[1];
      std::strcpy(c.Core.CommodityNo, CommodityNo(i).c_str());
      c.Core.CommodityType = 'F';
      std::snprintf(c.Core.Name, sizeof(c.Core.Name), "Commodity %d", i);
      c.Core.TickSize = 0.5;
      c.Core.Precision = 1;
    }
    snapshot_ = TQuoteSnapshot{};
    snapshot_.Fields[0].Set = 1;
    std::memcpy(snapshot_.Fields[0].Value, &kLastPrice, 8);
    bid_.Levels[0] = {kLastPrice - 1, 10};
    ask_.Levels[0] = {kLastPrice + 1, 20};
    contracts_.resize(kContractsOfFirst);
    for (int i = 0; i < kContractsOfFirst; ++i) {
      TContract& c = contracts_[i];
      c = TContract{};
      c.Commodity = &commodities_[0];
      std::strcpy(c.ContractNo, ContractNo(i).c_str());
      if (i != 1) {
        c.Snapshot = &snapshot_;
        c.Bid = &bid_;
        c.Ask = &ask_;
      }
    }
    auto fill = [](std::vector<uint8_t>& table, int n, size_t size, const char* prefix) {
      table.assign(size_t(n) * size, 0);
      for (int i = 0; i < n; ++i) {
        const std::string key = Keyed(prefix, i);
        std::memcpy(table.data() + size_t(i) * size, key.c_str(), std::min(key.size(), size - 1));
      }
    };
    fill(timeTemplates_, kTimeTemplates, 17, "T");
    fill(commodityTemplates_, kCommodityTemplates, 32, "CT");
    fill(tempTemplates_, kTempTemplates, 40, "TT");
    fill(indexed_, kIndexedRecords, 42, "IX");
  }

  std::int32_t RegisterSpi(IVQuoteEventSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(spi);
    return 0;
  }
  std::int32_t UnregisterSpi(IVQuoteEventSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.erase(std::remove(events_.begin(), events_.end(), spi), events_.end());
    return 0;
  }
  std::int32_t RegisterFuncSpi(IVQuoteFuncSpi*) override { return 0; }
  std::int32_t SetCompany(char, const char*, std::uint16_t) override { return 0; }
  std::int32_t SwitchSource(char type, const char* product, std::uint16_t language) override {
    Trace("MarketFeed SwitchSource %d %s %u", type, product, language);
    return 0;
  }
  std::int32_t GetKLineMaxCount() override { return kKLineMax; }
  // Opening raises the link events in the order a real source gives them.
  std::int32_t Open(std::int32_t, std::int32_t) override {
    Trace("MarketFeed Open");
    std::vector<IVQuoteEventSpi*> events;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events = events_;
    }
    for (IVQuoteEventSpi* spi : events) {
      spi->OnConnect('Q');
      spi->OnInitProgress(3);
      spi->OnInitComplete();
      spi->OnDisconnect('H');
    }
    return 0;
  }
  std::int32_t Login(const char* user, const char* password) override {
    Trace("MarketFeed Login %s %s", user, password);
    std::vector<IVQuoteEventSpi*> events;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events = events_;
    }
    for (IVQuoteEventSpi* spi : events) spi->OnLogin(user, *user == '\0' ? 0 : 7, 'Q');
    return 0;
  }
  std::int32_t SetQuoteAddr(const TQuoteAddr* addr) override {
    Trace("MarketFeed SetQuoteAddr %c %s %s %u %s", addr->LinkType, addr->CompanyNo, addr->Ip, addr->Port,
          addr->Password);
    return 0;
  }
  std::int32_t OpenAddr(const TQuoteAddr* addr) override {
    Trace("MarketFeed OpenAddr %c %s %d", addr->LinkType, addr->Ip, addr->ConnectFlag);
    return 0;
  }
  std::int32_t GetQuoteAddr(TQuoteAddr* out) override {
    *out = TQuoteAddr{};
    std::strcpy(out->CompanyNo, "Q1");
    std::strcpy(out->Ip, "127.0.0.1");
    out->Port = 7000;
    return 0;
  }
  std::int32_t GetHisQuoteAddr(TQuoteAddr* out) override {
    GetQuoteAddr(out);
    out->Port = 7001;
    return 0;
  }

  std::int32_t GetExchangeCount() override { return kExchangeCount; }
  std::int32_t GetExchanges(const char* from, const TExchange** out, std::int32_t max, bool next) override {
    const int n = Page(kExchangeCount, from, max, next, [](int i) { return std::string(kExchanges[i]); }, picks_);
    for (int i = 0; i < n; ++i) out[i] = &exchanges_[picks_[i]];
    return n;
  }
  std::int32_t GetCommodityCount(const char* exchange) override {
    return *exchange == '\0' || std::strcmp(exchange, "SHFE") == 0 ? kShfeCommodities : 0;
  }
  std::int32_t GetCommodities(const char* exchange, const char* from, const TCommodity** out, std::int32_t max,
                              bool next) override {
    if (GetCommodityCount(exchange) == 0) return 0;
    const int n = Page(kShfeCommodities, from, max, next, CommodityNo, picks_);
    for (int i = 0; i < n; ++i) out[i] = &commodities_[picks_[i]];
    return n;
  }
  std::int32_t GetContractCount(const char* commodity) override {
    return CommodityNo(0) == commodity ? kContractsOfFirst : 0;
  }
  std::int32_t GetContracts(const char* commodity, const char* from, const TContract** out, std::int32_t max,
                            bool next) override {
    if (*commodity != '\0' && GetContractCount(commodity) == 0) return 0;
    const int n = Page(kContractsOfFirst, from, max, next, ContractNo, picks_);
    if (*commodity == '\0' && !next && (n == 0 || ContractNo(picks_[0]) != from)) return 0;
    for (int i = 0; i < n; ++i) out[i] = &contracts_[picks_[i]];
    return n;
  }
  // The snapshot and depth of a contract that has them (every one but #1).
  // Contract #2 (kMovingContract) moves one step the first time its depth is
  // copied, as if the receive thread published a new quote between a
  // reader's snapshot copy and its depth copy.
  std::int32_t GetSnapshot(const char* key, TQuoteSnapshot* out) override {
    const TContract* c = Known(key);
    if (c == nullptr || out == nullptr || c->Snapshot == nullptr) return 0;
    *out = *c->Snapshot;
    if (c == &contracts_[quotefake::kMovingContract]) {
      const double bid = kLastPrice - 1 + movingStep_.load();
      out->Fields[korvane::kFieldBidPrice].Set = 1;
      std::memcpy(out->Fields[korvane::kFieldBidPrice].Value, &bid, 8);
    }
    return 1;
  }
  std::int32_t GetDepth(const char* key, TDepth* bid, TDepth* ask) override {
    const TContract* c = Known(key);
    if (c == nullptr || bid == nullptr || ask == nullptr || c->Snapshot == nullptr) return 0;
    *bid = *c->Bid;
    *ask = *c->Ask;
    if (c == &contracts_[quotefake::kMovingContract]) {
      if (movingDepthCopies_++ == 0) ++movingStep_;
      bid->Levels[0].Price = kLastPrice - 1 + movingStep_.load();
    }
    return 1;
  }
  const TContract* Known(const char* key) const {
    if (key == nullptr) return nullptr;
    for (const TContract& c : contracts_)
      if (std::strncmp(c.ContractNo, key, sizeof c.ContractNo) == 0) return &c;
    return nullptr;
  }
  std::int32_t GetIndexedRecordCount() override { return kIndexedRecords; }
  std::int32_t GetIndexedRecords(std::int32_t first, const void** out, std::int32_t max, bool next) override {
    int n = 0;
    for (int i = next ? first + 1 : first; i < kIndexedRecords && n < (next ? max : 1); ++i) out[n++] = &indexed_[size_t(i) * 42];
    return n;
  }
  std::int32_t GetTimeTemplateCount() override { return kTimeTemplates; }
  std::int32_t GetTimeTemplates(std::int32_t first, const void** out, std::int32_t max, bool next) override {
    int n = 0;
    for (int i = IndexStart(first, next); i < kTimeTemplates && n < max; ++i) out[n++] = &timeTemplates_[size_t(i) * 17];
    return n;
  }
  std::int32_t GetCommodityTemplateCount() override { return kCommodityTemplates; }
  std::int32_t GetCommodityTemplates(const char* from, const void** out, std::int32_t max, bool next) override {
    const int n = Page(kCommodityTemplates, from, max, next, [](int i) { return Keyed("CT", i); }, picks_);
    for (int i = 0; i < n; ++i) out[i] = &commodityTemplates_[size_t(picks_[i]) * 32];
    return n;
  }
  std::int32_t GetCommodityTempTemplateCount() override { return kTempTemplates; }
  std::int32_t GetCommodityTempTemplates(const char* from, const void** out, std::int32_t max, bool next) override {
    const int n = Page(kTempTemplates, from, max, next, [](int i) { return Keyed("TT", i); }, picks_);
    for (int i = 0; i < n; ++i) out[i] = &tempTemplates_[size_t(picks_[i]) * 40];
    return n;
  }
  std::int32_t GetTextListCount() override { return kTextList; }
  std::int32_t GetTextList(std::uint32_t first, char (*out)[21], std::int32_t max, bool next) override {
    int n = 0;
    for (int i = IndexStart(static_cast<int>(first), next); i < kTextList && n < (next ? max : 1); ++i) {
      std::snprintf(out[n++], 21, "%s", Keyed("R", i).c_str());
    }
    return n;
  }

  std::int32_t SubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi* spi) override {
    int fresh = 0;
    for (int k = 0; k < n; ++k) {
      if (std::strncmp(keys[k], "BENCH|", 6) == 0) {
        PushMany(spi, std::atoi(keys[k] + 6));
        continue;
      }
      Trace("MarketFeed SubscribeQuote %s", keys[k]);
      bool added;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        added = subscribed_.insert(keys[k]).second;
      }
      if (!added) continue;
      ++fresh;
      const TContract* contract = Find(keys[k]);
      if (contract == nullptr) continue;
      std::vector<uint8_t> change(sizeof(TQuoteChange) + kQuoteChangeFields * sizeof(TQuoteChangeItem), 0);
      auto* c = reinterpret_cast<TQuoteChange*>(change.data());
      c->Count = kQuoteChangeFields;
      for (int i = 0; i < kQuoteChangeFields; ++i) c->Items[i].FieldId = static_cast<uint8_t>(10 + i);
      spi->OnQuote(contract, c);
    }
    return fresh;
  }
  std::int32_t UnsubscribeQuote(const char (*keys)[101], std::int32_t n, IVQuoteDataSpi*) override {
    for (int k = 0; k < n; ++k) Trace("MarketFeed UnsubscribeQuote %s", keys[k]);
    return 0;
  }
  std::int32_t UnsubscribeAll(IVQuoteDataSpi*) override {
    Trace("MarketFeed UnsubscribeAll");
    return 0;
  }

  std::int32_t SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count, std::int32_t* id,
                                 IVHisQuoteSpi* spi, std::int32_t) override {
    Trace("MarketFeed SubscribeHisQuote %s %c %d %d", key, kind, slice, count);
    // "THROW|<what>" fails the call with an exception, as a plug-in out of
    // memory would.
    if (std::strcmp(key, "THROW|bad_alloc") == 0) throw std::bad_alloc();
    if (std::strncmp(key, "THROW|", 6) == 0) throw std::runtime_error(key + 6);
    // "SAME|A" requests all get handle 555 and wait; "SAME|FIRE" answers
    // them with one callback.
    if (std::strcmp(key, "SAME|A") == 0) {
      *id = 555;
      return 1;
    }
    if (std::strcmp(key, "SAME|FIRE") == 0) {
      spi->OnHisQuote("SAME|A", kind, 555);
      return 2;
    }
    if (std::strcmp(key, kHeldContract) == 0) {
      // A count of 0 stands for an update of bars already held: MarketFeed
      // reports it through the callback with no request of its own.
      if (count == 0) spi->OnHisQuote(key, kind, 0);
      return 2;
    }
    *id = ++lastId_;
    spi->OnHisQuote(key, kind, *id);  // before the caller knows the id
    return 1;
  }
  std::int32_t UnsubscribeHisQuote(const char* key, IVHisQuoteSpi*) override {
    Trace("MarketFeed UnsubscribeHisQuote %s", key);
    return 0;
  }
  std::int32_t GetHisQuote(const char* key, char, std::int32_t slice, std::int32_t, std::int32_t,
                           CltHisQuoteData* out, std::int32_t max, std::int32_t) override {
    Trace("MarketFeed GetHisQuote %s", key);
    // "LATETHROW|..." subscribes normally and fails when its bars are read
    // (on ServiceHost's history worker, after the callback).
    if (std::strncmp(key, "LATETHROW|", 10) == 0) throw std::runtime_error("bars lost");
    // "SLOW|..." blocks until the test opens the pipe KORVANE_FAKE_GATE names
    // for writing and closes it.
    if (std::strncmp(key, "SLOW|", 5) == 0) WaitForGate();
    const int n = std::min(max, kHistoryBars);
    for (int i = 0; i < n; ++i) {
      out[i] = CltHisQuoteData{};
      out[i].Index = static_cast<uint32_t>(i);
      out[i].Close = slice;
    }
    return n;
  }
  std::int32_t SubscribeTimeLine(const char* key, std::int32_t kind, std::int32_t, std::uint32_t count,
                                 std::int32_t* id, IVHisQuoteSpi* spi) override {
    Trace("MarketFeed SubscribeTimeLine %s %u", key, count);
    *id = ++lastId_;
    spi->OnTimeLine(key, kind, *id);
    return 1;
  }
  // Spread "SPREAD-A" is known with leg quantities 1, 1, 0, 0.
  std::int32_t GetContractDetails(const char* from, void* out, std::int32_t max, bool next, char kind) override {
    if (next || max < 1 || std::strcmp(from, "SPREAD-A") != 0) return 0;
    auto* detail = static_cast<TContractDetail*>(out);
    *detail = TContractDetail{};
    std::strcpy(detail->ContractNo, from);
    detail->LegQty[0] = detail->LegQty[1] = 1;
    return 1;
  }
  std::int32_t GetTimeLine(const char*, char, std::int32_t, std::int32_t, std::int32_t from, std::int32_t,
                           TTimeLinePoint* out, std::int32_t max) override {
    const int n = std::min(max, kTimeLinePoints);
    for (int i = 0; i < n; ++i) {
      out[i] = TTimeLinePoint{};
      out[i].Index = static_cast<uint32_t>(i + from);
    }
    return n;
  }

 private:
  // The benchmark's quote stream: n changes of contract 0, one after another.
  void PushMany(IVQuoteDataSpi* spi, int n) {
    std::vector<uint8_t> change(sizeof(TQuoteChange) + kQuoteChangeFields * sizeof(TQuoteChangeItem), 0);
    auto* c = reinterpret_cast<TQuoteChange*>(change.data());
    c->Count = kQuoteChangeFields;
    for (int i = 0; i < kQuoteChangeFields; ++i) c->Items[i].FieldId = static_cast<uint8_t>(10 + i);
    for (int i = 0; i < n; ++i) spi->OnQuote(&contracts_[0], c);
  }

  const TContract* Find(const char* key) {
    for (const TContract& c : contracts_) {
      if (std::strcmp(c.ContractNo, key) == 0) return &c;
    }
    return nullptr;
  }

  std::mutex mutex_;
  std::vector<IVQuoteEventSpi*> events_;
  std::set<std::string> subscribed_;
  // Scratch list of one page: the dispatchers call the paging getters from
  // several threads at once.
  inline static thread_local std::vector<int> picks_;
  TExchange exchanges_[kExchangeCount];
  std::vector<TCommodity> commodities_;
  std::vector<TContract> contracts_;
  TQuoteSnapshot snapshot_;
  std::atomic<int> movingStep_{0}, movingDepthCopies_{0};
  TDepth bid_{};
  TDepth ask_{};
  std::vector<uint8_t> timeTemplates_, commodityTemplates_, tempTemplates_, indexed_;
  int lastId_ = 100;
};
using Api = Feed;

#elif defined(FAKE_QuoteHub)
class Api : public stubs::QuoteHubAPIStub {
 public:
  void SetSpi(QuoteHubSPI* spi) override { spi_ = spi; }
  // Key "ROWS<n>" pushes n grid rows at once.
  void CreatePage(char kind, const char* key) override {
    Trace("QuoteHub CreatePage %c %s", kind, key);
    if (std::strncmp(key, "ROWS", 4) == 0 && spi_ != nullptr) {
      const int n = std::atoi(key + 4);
      std::vector<TSortRow> rows(std::max(n, 1));
      for (int i = 0; i < n; ++i) std::snprintf(rows[i].ContractNo, 101, "%s", ContractNo(i).c_str());
      spi_->OnGridRows(key, rows.data(), n);
    }
    if (std::strcmp(key, "KLINE0") == 0 && spi_ != nullptr) spi_->OnKLine(key, 3, true, nullptr, 0);
    if (std::strncmp(key, "TICKS", 5) == 0 && spi_ != nullptr) {
      const int n = std::atoi(key + 5);
      std::vector<uint8_t> ticks(size_t(std::max(n, 1)) * kDealTickSize, 0);
      for (int i = 0; i < n; ++i) std::memcpy(ticks.data() + size_t(i) * kDealTickSize, &i, 4);
      spi_->OnDealTicks(key, ticks.data(), n, true, 2, -5);
    }
  }
  void SetPageContracts(const char* key, const TPageRow* rows, std::int32_t count) override {
    Trace("QuoteHub SetPageContracts %s %d %s", key, count, count > 0 ? rows[count - 1].ContractNo : "");
  }
  void SubscribeQuote(const char (*contracts)[101], std::int32_t count) override {
    Trace("QuoteHub SubscribeQuote %d %s", count, count > 0 ? contracts[count - 1] : "");
  }
  // Fills the rows x columns cells it is given with (row, column) tags.
  void RefreshPage(const char* key, TGridCell* out, std::int32_t rows, std::int32_t columns) override {
    Trace("QuoteHub RefreshPage %s %d %d", key, rows, columns);
    if (rows < 1 || rows > 64 || columns < 1 || columns > 64) return;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        TGridCell& cell = out[r * columns + c];
        cell = TGridCell{};
        cell.Bytes[0] = static_cast<std::uint8_t>(r + 1);
        cell.Bytes[1] = static_cast<std::uint8_t>(c + 1);
      }
    }
  }
  std::int32_t GetHisQuoteFrom(const char* key, std::int64_t start, std::int64_t bound) override {
    Trace("QuoteHub GetHisQuoteFrom %s %lld %lld", key, static_cast<long long>(start), static_cast<long long>(bound));
    return std::strcmp(key, "NOPAGE") == 0 ? -1 : 7200;
  }
  bool SubscribeTimeLine(const char* contract, std::int32_t a, std::int32_t, std::int32_t, std::int32_t,
                         const char* key) override {
    Trace("QuoteHub SubscribeTimeLine %s %s %d", contract, key, a);
    return std::strcmp(contract, "FAIL") != 0;
  }
  bool AddKLineSeries(const char* contract, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                      std::int32_t e, const char* key) override {
    Trace("QuoteHub AddKLineSeries %s %d %d %d %d %d %s", contract, a, b, c, d, e, key);
    return true;
  }
  void SortPage(const char* key, const char (*contracts)[101], std::int32_t count, char field) override {
    Trace("QuoteHub SortPage %s %d %c %s", key, count, field,
          count > 0 ? contracts[count - 1] : "");
  }

 private:
  QuoteHubSPI* spi_ = nullptr;
};

#elif defined(FAKE_SettingsStore)
class Api : public stubs::ISettingsStoreStub {
 public:
  Api() {
    for (int t = 0; t < 6; ++t) blocks_[t].assign(kConfigBlockSize[t], 0);
    for (int t = 0; t < 7; ++t) {
      rows_[t].assign(size_t(kListRows) * kConfigRowSize[t], 0);
      for (int i = 0; i < kListRows; ++i) {
        std::snprintf(reinterpret_cast<char*>(rows_[t].data() + size_t(i) * kConfigRowSize[t]), 21, "%s",
                      Keyed("R", i).c_str());
      }
    }
    spreads_.assign(size_t(kSpreads) * kSpreadConfigSize, 0);
    for (int i = 0; i < kSpreads; ++i) {
      std::snprintf(reinterpret_cast<char*>(spreads_.data() + size_t(i) * kSpreadConfigSize), 101, "%s",
                    Keyed("SP", i).c_str());
    }
  }
  bool RegisterSpi(void*, int) override { return true; }
  bool GetBaseTradeCfg(void* out) override { return Get(0, out); }
  bool GetFastKeyCfg(void* out) override { return Get(1, out); }
  bool GetRiskControlCfg(void* out) override { return Get(2, out); }
  bool GetMessageTipCfg(void* out) override { return Get(3, out); }
  bool GetAdvancedCfg(void* out) override { return Get(4, out); }
  bool GetBaseQuoteCfg(void* out) override { return Get(5, out); }
  bool SetConfigBlock(const void* block, int type) override {
    Trace("SettingsStore SetConfigBlock %d", type);
    if (type < 0 || type > 5) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(blocks_[type].data(), block, blocks_[type].size());
    return true;
  }
  void GetConfigRows(IDataContainer* out, int type) override {
    if (type < 0 || type > 6) return;
    for (int i = 0; i < kListRows; ++i) out->Add(rows_[type].data() + size_t(i) * kConfigRowSize[type]);
  }
  bool SetConfigRows(const void* first, int count, int stride, int type) override {
    Trace("SettingsStore SetConfigRows %d %d %d %s", type, count, stride,
          count > 0 ? static_cast<const char*>(first) + size_t(count - 1) * stride : "");
    return true;
  }
  bool DeleteConfigRows(const void* first, int count, int stride, int type) override {
    Trace("SettingsStore DeleteConfigRows %d %d %d %s", type, count, stride,
          count > 0 ? static_cast<const char*>(first) + size_t(count - 1) * stride : "");
    return true;
  }
  int AddSpreads(const void* first, int count, bool save) override {
    Trace("SettingsStore AddSpreads %d %d %s", count, save ? 1 : 0, static_cast<const char*>(first));
    return count;
  }
  int GetSpreadCount() override { return kSpreads; }
  int GetSpreads(void* out, int capacity) override {
    const int n = std::min(capacity, kSpreads);
    std::memcpy(out, spreads_.data(), size_t(n) * kSpreadConfigSize);
    return n;
  }
  bool DeleteSpread(const char* key, bool save) override {
    Trace("SettingsStore DeleteSpread %s %d", key, save ? 1 : 0);
    return std::strncmp(key, "SP", 2) == 0;
  }

 private:
  bool Get(int type, void* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(out, blocks_[type].data(), blocks_[type].size());
    return true;
  }
  std::mutex mutex_;
  std::vector<uint8_t> blocks_[6];
  std::vector<uint8_t> rows_[7];
  std::vector<uint8_t> spreads_;
};

#elif defined(FAKE_PriceWatch)
class Api : public stubs::IPriceAlertApiStub {
 public:
  bool RegisterSpi(IPriceAlertSpi*) override { return true; }
  std::uint8_t AddAlert(const void* alert) override {
    Trace("PriceWatch AddAlert %s", static_cast<const char*>(alert));
    return std::strcmp(static_cast<const char*>(alert), "BAD") == 0 ? 0 : 1;
  }
  std::uint8_t DeleteAlert(const char* key) override {
    Trace("PriceWatch DeleteAlert %s", key);
    return std::strcmp(key, "NOPE") == 0 ? 0 : 1;
  }
  std::int32_t GetAlertCount() override { return kAlerts; }
  std::int32_t GetAlerts(std::uint32_t index, void* out, std::int32_t max, std::uint8_t skip) override {
    int n = 0;
    auto* bytes = static_cast<uint8_t*>(out);
    for (int i = IndexStart(static_cast<int>(index), skip != 0); i < kAlerts && n < max; ++i, ++n) {
      std::snprintf(reinterpret_cast<char*>(bytes + size_t(n) * kPriceAlertSize), 101, "%s", Keyed("A", i).c_str());
    }
    return n;
  }
};

#elif defined(FAKE_AccessGateway)
class Api : public stubs::IAccessGatewayStub {
 public:
  std::int32_t InitAccess(std::uint16_t language, const char* code) override {
    Trace("AccessGateway InitAccess %u %s", language, code);
    return std::strcmp(code, "FAIL") == 0 ? 5 : 0;
  }
  std::int32_t SetQuoteLogin(const TQuoteAddr* addr) override {
    Trace("AccessGateway SetQuoteLogin %s %u", addr->Ip, addr->Port);
    return 0;
  }
  bool IsAccessReady() override { return true; }
};

#elif defined(FAKE_SharedServices)
class Api : public stubs::ISharedServicesStub {
 public:
  bool RegisterInteract(void*, int) override { return true; }
  std::int32_t ConditionOrderInsert(const TOrderInsert*, TServerResult* out, TVecInt* ids, const void*) override {
    out->Code = 0;
    ids->Add(7);
    ids->Add(9);
    return 0;
  }
  std::uint8_t ConditionOrderDelete(const std::set<std::int32_t>* ids, const void*) override {
    std::string list;
    for (int id : *ids) list += " " + std::to_string(id);
    Trace("SharedServices ConditionOrderDelete%s", list.c_str());
    return 1;
  }
  std::int32_t SpreadConfigChanged(const void* definition) override {
    Trace("SharedServices SpreadConfigChanged %s", static_cast<const char*>(definition));
    return 0;
  }
  std::int32_t QuickOperation(std::uint32_t operation, const char* userNo, const char* contractNo) override {
    Trace("SharedServices QuickOperation %u %s %s", operation, userNo, contractNo);
    return 0;
  }
  std::int32_t Op6241(const void* record, bool last) override {
    Trace("SharedServices Op6241 %s %d", static_cast<const char*>(record), last ? 1 : 0);
    return 0;
  }
  // The contracts as the n 101-byte items after `contracts`, joined by ','.
  std::int32_t Op6540(const char* user, const char* sign, const char* contracts, std::int32_t n) override {
    std::string list;
    for (std::int32_t i = 0; i < n; ++i) list += (i > 0 ? "," : "") + std::string(contracts + 101 * i);
    Trace("SharedServices Op6540 %s %s %d %s", user, sign, n, list.c_str());
    return 0;
  }
};
#else
#error "FAKE_<Name> selects the plug-in"
#endif

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return &gApi;
}

KORVANE_EXPORT void FreePluginApi(void*) {}
