#include "FakeClientLink.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "ClientLinkFakeStubs.h"
#include "korvane/QuoteHubApi.h"

namespace fakes {
namespace {

FakeClientLink::PageCall MakeCall(std::string op, std::string key = {}, std::vector<std::string> items = {}) {
  FakeClientLink::PageCall call;
  call.op = std::move(op);
  call.key = std::move(key);
  call.items = std::move(items);
  return call;
}

}  // namespace

class FakeClientLink::Api_ final : public korvane::stubs::IClientLinkStub {
 public:
  int RegisterSpi(int category, void* spi) override {
    std::lock_guard<std::mutex> guard(lock);
    if (category < 0 || category >= korvane::kSpiCategoryCount || !spi) return 0;
    auto& list = spis[category];
    if (std::find(list.begin(), list.end(), spi) != list.end()) return 0;
    list.push_back(spi);
    return 1;
  }
  int UnregisterSpi(int category, void* spi) override {
    // As ClientLink: a removal waits for a push of its category under way.
    std::unique_lock<std::recursive_mutex> pushing(quotePush, std::defer_lock);
    if (category == korvane::kSpiQuoteDataCenter) pushing.lock();
    std::lock_guard<std::mutex> guard(lock);
    if (category == korvane::kSpiQuoteDataCenter) calls.push_back(MakeCall("Unregister2"));
    auto& list = spis[category];
    auto found = std::find(list.begin(), list.end(), spi);
    if (found == list.end()) return 0;
    list.erase(found);
    return 1;
  }
  int GetPlates(int from, const korvane::TPlateEntry** out, int max) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || from < 0) return 0;
    int n = 0;
    for (std::size_t i = std::size_t(from); i < plates.size() && n < max; ++i) out[n++] = plates[i].get();
    return n;
  }
  int GetPlateContractCount(const char* plate) override {
    std::lock_guard<std::mutex> guard(lock);
    const korvane::TPlateEntry* entry = Find(plate);
    return entry ? static_cast<int>(entry->Contracts.size()) : 0;
  }
  int GetPlateContracts(const char* plate, int from, const void** out, int max) override {
    std::lock_guard<std::mutex> guard(lock);
    const korvane::TPlateEntry* entry = Find(plate);
    if (!entry || !out || from < 0) return 0;
    int n = 0;
    for (std::size_t i = std::size_t(from); i < entry->Contracts.size() && n < max; ++i)
      out[n++] = entry->Contracts[i].get();
    return n;
  }

  int GetContractDisplayName(const char* code, char* out101) override { return Text(code, out101, true); }
  int GetContractShortCode(const char* code, char* out101) override { return Text(code, out101, false); }
  int Text(const char* code, char* out, bool name) {
    std::lock_guard<std::mutex> guard(lock);
    auto found = code ? texts.find(code) : texts.end();
    if (found == texts.end() || !out) return 0;
    const std::string& t = name ? found->second.first : found->second.second;
    std::strncpy(out, t.c_str(), 100);
    out[100] = 0;
    return 1;
  }

  // Reference data.
  int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                     bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || max <= 0) return 0;
    const std::string ex = exchange ? exchange : "", key = from ? from : "";
    if (!key.empty() && !next) {
      auto found = commodities.find(key);
      if (found == commodities.end() || (!ex.empty() && key.rfind(ex + "|", 0) != 0)) return 0;
      out[0] = found->second.get();
      return 1;
    }
    int n = 0;
    for (auto it = key.empty() ? commodities.begin() : commodities.upper_bound(key);
         it != commodities.end() && n < max; ++it)
      if (ex.empty() || it->first.rfind(ex + "|", 0) == 0) out[n++] = it->second.get();
    return n;
  }
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || max <= 0) return 0;
    const std::string comm = commodity ? commodity : "", key = from ? from : "";
    if (comm.empty()) {
      auto found = contracts.find(key);
      if (key.empty() || next || found == contracts.end()) return 0;
      out[0] = found->second.get();
      return 1;
    }
    int n = 0;
    for (auto it = key.empty() ? contracts.begin() : contracts.upper_bound(key); it != contracts.end() && n < max;
         ++it)
      if (it->first.rfind(comm + "|", 0) == 0 && std::string(it->second->Commodity->Core.CommodityNo) == comm)
        out[n++] = it->second.get();
    return n;
  }
  const korvane::TContractEntry* GetVirtualContract(const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = code ? virtuals.find(code) : virtuals.end();
    if (found == virtuals.end()) return nullptr;
    auto real = contracts.find(found->second);
    return real == contracts.end() ? nullptr : real->second.get();
  }
  int GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max,
                      bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || max <= 0) return 0;
    const std::string comm = commodity ? commodity : "", key = from ? from : "";
    if (!key.empty() && !next) {
      auto found = series.find(key);
      if (found == series.end()) return 0;
      out[0] = found->second.get();
      return 1;
    }
    int n = 0;
    for (auto it = key.empty() ? series.begin() : series.upper_bound(key); it != series.end() && n < max; ++it)
      if (comm.empty() || std::string(it->second->Commodity->Core.CommodityNo) == comm) out[n++] = it->second.get();
    return n;
  }
  int GetOptionStrikeCount(const char* key) override {
    std::lock_guard<std::mutex> guard(lock);
    return key && series.count(key) ? 1 : 0;
  }
  int IsOutsideQuoteRights(const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    return code && outside.count(code) ? 1 : 0;
  }
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool, char kind) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!from || !out || max <= 0 || kind != 'S' || !spreads.count(from)) return 0;
    std::memset(out, 0, sizeof(*out));
    std::strncpy(out->Code, from, sizeof(out->Code) - 1);
    return 1;
  }
  // Prices with the commodity's precision; no fractions.
  int FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool, bool) override {
    if (!commodity || !out) return 0;
    std::snprintf(out, 21, "%.*f", int(commodity->Core.Precision), price);
    return 1;
  }
  int FormatPrice(double price, std::uint8_t precision, std::uint16_t, char* out, bool, bool) override {
    if (!out) return 0;
    std::snprintf(out, 21, "%.*f", int(precision), price);
    return 1;
  }

  // Pages and subscriptions: recorded.
  static std::string Key(const void* id22) { return std::string(static_cast<const char*>(id22) + 1, strnlen(static_cast<const char*>(id22) + 1, 20)); }
  int CreatePage(const void* id22) override { return Record(MakeCall("CreatePage", Key(id22))); }
  int FreePage(const void* id22) override { return Record(MakeCall("FreePage", Key(id22))); }
  int SetPageFields(const char* key, std::uint32_t n, const void* fields) override {
    FakeClientLink::PageCall c = MakeCall("SetPageFields", key ? key : "");
    const auto* f = static_cast<const std::uint8_t*>(fields);
    if (f) c.fields.assign(f, f + n);
    return Record(std::move(c));
  }
  int SetPageContracts(const char* key, std::uint32_t n, const void* rows106) override {
    FakeClientLink::PageCall c = MakeCall("SetPageContracts", key ? key : "");
    const auto* rows = static_cast<const korvane::TPageRow*>(rows106);
    for (std::uint32_t i = 0; rows && i < n; ++i) {
      c.items.emplace_back(rows[i].ContractNo, strnlen(rows[i].ContractNo, 101));
      c.tags.push_back(static_cast<std::uint32_t>(rows[i].RowTag));
    }
    return Record(std::move(c));
  }
  int SortPage(const char* key, std::uint8_t value, int n, const char* codes) override {
    FakeClientLink::PageCall c = MakeCall("SortPage", key ? key : "");
    c.sortKey = static_cast<char>(value);
    c.items = Codes(codes, n);
    return Record(std::move(c));
  }
  int HubSubscribeQuote(const char* codes, int n) override { return Record(MakeCall("Subscribe", "", Codes(codes, n))); }
  int HubUnsubscribeQuote(const char* codes, int n) override { return Record(MakeCall("Unsubscribe", "", Codes(codes, n))); }
  static std::vector<std::string> Codes(const char* codes, int n) {
    std::vector<std::string> out;
    for (int i = 0; codes && i < n; ++i) out.emplace_back(codes + 101 * i, strnlen(codes + 101 * i, 101));
    return out;
  }
  int Record(FakeClientLink::PageCall call) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(std::move(call));
    return 1;
  }

  const korvane::TPlateEntry* Find(const char* key) const {
    if (!key) return nullptr;
    for (const auto& p : plates)
      if (std::strncmp(p->Info.Key, key, sizeof(p->Info.Key)) == 0) return p.get();
    return nullptr;
  }

  std::recursive_mutex quotePush;  // held while category 2 is called
  mutable std::mutex lock;  // guards everything below
  std::map<std::string, std::unique_ptr<korvane::TCommodityEntry>> commodities;
  std::map<std::string, std::unique_ptr<korvane::TContractEntry>> contracts;
  std::map<std::string, std::unique_ptr<korvane::TSeriesEntry>> series;
  std::map<std::string, std::unique_ptr<korvane::TExchangeEntry>> exchanges;
  std::map<std::string, std::string> virtuals;
  std::set<std::string> outside, spreads;
  std::vector<FakeClientLink::PageCall> calls;
  std::map<int, std::vector<void*>> spis;
  std::vector<std::unique_ptr<korvane::TPlateEntry>> plates;
  std::map<std::string, std::pair<std::string, std::string>> texts;
};

void FakeClientLink::SetContractTexts(const std::string& code, const std::string& name, const std::string& shortCode) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->texts[code] = {name, shortCode};
}

FakeClientLink::FakeClientLink() : api_(std::make_unique<Api_>()) {}
FakeClientLink::~FakeClientLink() = default;

korvane::IClientLink* FakeClientLink::Api() { return api_.get(); }

void FakeClientLink::AddPlate(const std::string& key, const std::string& name, const std::string& parent) {
  auto entry = std::make_unique<korvane::TPlateEntry>();
  std::memset(&entry->Info, 0, sizeof(entry->Info));
  std::strncpy(entry->Info.Key, key.c_str(), sizeof(entry->Info.Key) - 1);
  std::strncpy(entry->Info.Name, name.c_str(), sizeof(entry->Info.Name) - 1);
  std::strncpy(entry->Info.ParentKey, parent.c_str(), sizeof(entry->Info.ParentKey) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->plates.push_back(std::move(entry));
}

void FakeClientLink::AddPlateItem(const std::string& plateKey, char kind, const std::string& code) {
  auto item = std::make_unique<korvane::TPlateContract>();
  std::memset(item.get(), 0, sizeof(*item));
  std::strncpy(item->PlateKey, plateKey.c_str(), sizeof(item->PlateKey) - 1);
  item->Kind = kind;
  std::strncpy(item->Code, code.c_str(), sizeof(item->Code) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  for (auto& p : api_->plates)
    if (plateKey == p->Info.Key) p->Contracts.push_back(std::move(item));
}

std::vector<void*> FakeClientLink::Registered(int category) const {
  std::lock_guard<std::mutex> guard(api_->lock);
  auto found = api_->spis.find(category);
  return found == api_->spis.end() ? std::vector<void*>() : found->second;
}

void FakeClientLink::PushFromThread(const std::function<void()>& fn) {
  std::thread pusher(fn);
  pusher.join();
}

void FakeClientLink::PushState(std::uint8_t state) {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientEvent);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IClientEventSpi*>(s)->OnStateChange(state);
  });
}

const korvane::TCommodityEntry* FakeClientLink::AddCommodity(const std::string& key, const std::string& gbkName,
                                                            std::uint8_t precision, const std::string& related) {
  std::lock_guard<std::mutex> guard(api_->lock);
  auto& slot = api_->commodities[key];
  if (!slot) {
    slot = std::make_unique<korvane::TCommodityEntry>();
    std::memset(&slot->Core, 0, sizeof(slot->Core));
    slot->Currency = nullptr;
    for (auto& r : slot->Related) r = nullptr;
    slot->ContractCount = slot->SeriesCount = 0;
  }
  const std::string exchange = key.substr(0, key.find('|'));
  auto& ex = api_->exchanges[exchange];
  if (!ex) {
    ex = std::make_unique<korvane::TExchangeEntry>();
    std::memset(&ex->Info, 0, sizeof(ex->Info));
    std::strncpy(ex->Info.ExchangeNo, exchange.c_str(), sizeof(ex->Info.ExchangeNo) - 1);
  }
  slot->Exchange = ex.get();
  std::strncpy(slot->Core.CommodityNo, key.c_str(), sizeof(slot->Core.CommodityNo) - 1);
  const std::size_t bar = key.find('|');
  slot->Core.CommodityType = bar != std::string::npos && bar + 1 < key.size() ? key[bar + 1] : 0;
  std::strncpy(slot->Core.Name, gbkName.c_str(), sizeof(slot->Core.Name) - 1);
  slot->Core.Precision = precision;
  if (!related.empty()) {
    auto found = api_->commodities.find(related);
    slot->Related[0] = found == api_->commodities.end() ? nullptr : found->second.get();
  }
  return slot.get();
}

const korvane::TContractEntry* FakeClientLink::AddContract(const std::string& code) {
  const std::size_t third = code.find('|', code.find('|', code.find('|') + 1) + 1);
  const std::string commodity = code.substr(0, third);
  const korvane::TCommodityEntry* comm = nullptr;
  {
    std::lock_guard<std::mutex> guard(api_->lock);
    auto found = api_->commodities.find(commodity);
    if (found != api_->commodities.end()) comm = found->second.get();
  }
  if (!comm) comm = AddCommodity(commodity, commodity);
  std::lock_guard<std::mutex> guard(api_->lock);
  auto& slot = api_->contracts[code];
  if (!slot) slot = std::make_unique<korvane::TContractEntry>();
  std::memset(slot->ContractNo, 0, sizeof(slot->ContractNo));
  std::strncpy(slot->ContractNo, code.c_str(), 100);
  slot->Commodity = const_cast<korvane::TCommodityEntry*>(comm);
  return slot.get();
}

void FakeClientLink::SetVirtual(const std::string& virtualKey, const std::string& realCode) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->virtuals[virtualKey] = realCode;
}

const korvane::TSeriesEntry* FakeClientLink::AddSeries(const std::string& seriesKey, const std::string& commodityKey) {
  const korvane::TCommodityEntry* comm = AddCommodity(commodityKey, commodityKey);
  std::lock_guard<std::mutex> guard(api_->lock);
  auto& slot = api_->series[seriesKey];
  if (!slot) slot = std::make_unique<korvane::TSeriesEntry>();
  slot->Commodity = const_cast<korvane::TCommodityEntry*>(comm);
  slot->Underlying = nullptr;
  std::memset(slot->SeriesNo, 0, sizeof(slot->SeriesNo));
  std::strncpy(slot->SeriesNo, seriesKey.c_str(), sizeof(slot->SeriesNo) - 1);
  return slot.get();
}

void FakeClientLink::SetOutsideQuoteRights(const std::string& commodityKey) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->outside.insert(commodityKey);
}

void FakeClientLink::AddSpreadDef(const std::string& code) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->spreads.insert(code);
}

std::vector<FakeClientLink::PageCall> FakeClientLink::PageCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

void FakeClientLink::ClearPageCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->calls.clear();
}

void FakeClientLink::PushGridCells(const std::string& key, const void* cells, std::uint32_t count, bool redraw) {
  PushFromThread([&] {
    std::lock_guard<std::recursive_mutex> pushing(api_->quotePush);
    for (void* s : Registered(korvane::kSpiQuoteDataCenter))
      static_cast<korvane::IQuoteDataCenterSpi*>(s)->OnGridCells(key.c_str(), cells, count, redraw);
  });
}

void FakeClientLink::PushGridRows(const std::string& key, const void* rows, std::uint32_t count) {
  PushFromThread([&] {
    std::lock_guard<std::recursive_mutex> pushing(api_->quotePush);
    for (void* s : Registered(korvane::kSpiQuoteDataCenter))
      static_cast<korvane::IQuoteDataCenterSpi*>(s)->OnGridRows(key.c_str(), rows, count);
  });
}

void FakeClientLink::PushConfigBlock(std::uint8_t type, const void* block) {
  const std::vector<void*> sinks = Registered(korvane::kSpiConfig);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IConfigSpi*>(s)->OnConfigBlock(type, block);
  });
}

}  // namespace fakes
