#include "FakeClientLink.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "ClientLinkFakeStubs.h"

namespace fakes {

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
    std::lock_guard<std::mutex> guard(lock);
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

  // Reference data. Lists continue after `from` when it is given.
  template <class T, class Key>
  static int Page(const std::vector<T*>& all, const char* from, bool next, T const** out, int max, Key key) {
    if (!out || max <= 0) return 0;
    std::size_t start = 0;
    if (from && *from) {
      auto at = std::find_if(all.begin(), all.end(), [&](T* e) { return key(e) == from; });
      if (!next) {
        if (at == all.end()) return 0;
        out[0] = *at;
        return 1;
      }
      start = at == all.end() ? all.size() : std::size_t(at - all.begin()) + 1;
    }
    int n = 0;
    for (std::size_t i = start; i < all.size() && n < max; ++i) out[n++] = all[i];
    return n;
  }
  static std::string ExchangeCode(const korvane::TExchangeEntry* e) { return e->Info.ExchangeNo; }
  static std::string CommodityCode(const korvane::TCommodityEntry* c) { return c->Core.CommodityNo; }
  static std::string ContractCode(const korvane::TContractEntry* c) { return c->ContractNo; }
  template <class T>
  static std::vector<T*> Raw(const std::vector<std::unique_ptr<T>>& owned) {
    std::vector<T*> raw;
    for (const auto& e : owned) raw.push_back(e.get());
    return raw;
  }
  std::vector<korvane::TCommodityEntry*> CommoditiesOf(const char* exchange) const {
    std::vector<korvane::TCommodityEntry*> list;
    for (const auto& c : commodities)
      if (exchange && c->Exchange && ExchangeCode(c->Exchange) == exchange) list.push_back(c.get());
    return list;
  }
  int GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    return Page(Raw(exchanges), from, next, out, max, ExchangeCode);
  }
  int GetCommodityCount(const char* exchange) override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(CommoditiesOf(exchange).size());
  }
  int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                     bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    return Page(CommoditiesOf(exchange), from, next, out, max, CommodityCode);
  }
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<korvane::TContractEntry*> list;
    for (const auto& c : contracts)
      if (commodity && c->Commodity && CommodityCode(c->Commodity) == commodity) list.push_back(c.get());
    return Page(list, from, next, out, max, ContractCode);
  }
  const korvane::TContractEntry* GetVirtualContract(const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = code ? mains.find(code) : mains.end();
    return found == mains.end() ? nullptr : found->second;
  }
  int GetCommodityTypeMask(const char* commodity) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = commodity ? flags.find(commodity) : flags.end();
    return found == flags.end() ? 0 : found->second;
  }
  int IsOutsideQuoteRights(const char* commodity) override {
    std::lock_guard<std::mutex> guard(lock);
    return commodity && simulated.count(commodity) ? 1 : 0;
  }
  int IsAllExchange() override { return allExchange.load() ? 1 : 0; }
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) override {
    std::lock_guard<std::mutex> guard(lock);
    if (kind != 'S' || !out) return 0;
    const korvane::TSpreadDefEntry* found[1024];
    std::vector<korvane::TSpreadDefEntry*> all = Raw(spreads);
    const int n = Page(all, from, next, found, std::min(max, 1024),
                       [](const korvane::TSpreadDefEntry* s) { return std::string(s->Code); });
    for (int i = 0; i < n; ++i) out[i] = *found[i];
    return n;
  }

  const korvane::TPlateEntry* Find(const char* key) const {
    if (!key) return nullptr;
    for (const auto& p : plates)
      if (std::strncmp(p->Info.Key, key, sizeof(p->Info.Key)) == 0) return p.get();
    return nullptr;
  }

  mutable std::mutex lock;  // guards everything below but allExchange
  std::vector<std::unique_ptr<korvane::TExchangeEntry>> exchanges;
  std::vector<std::unique_ptr<korvane::TCommodityEntry>> commodities;
  std::vector<std::unique_ptr<korvane::TContractEntry>> contracts;
  std::vector<std::unique_ptr<korvane::TSpreadDefEntry>> spreads;
  std::map<std::string, const korvane::TContractEntry*> mains;  // by virtual code
  std::map<std::string, int> flags;
  std::set<std::string> simulated;
  std::atomic<bool> allExchange{false};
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

void FakeClientLink::AddExchange(const std::string& code, const std::string& name) {
  auto e = std::make_unique<korvane::TExchangeEntry>();
  std::memset(&e->Info, 0, sizeof(e->Info));
  std::strncpy(e->Info.ExchangeNo, code.c_str(), sizeof(e->Info.ExchangeNo) - 1);
  std::strncpy(e->Info.ExchangeName, name.c_str(), sizeof(e->Info.ExchangeName) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->exchanges.push_back(std::move(e));
}

void FakeClientLink::AddCommodity(const std::string& code, char type, const std::string& name,
                                  const std::string& firstLeg) {
  auto c = std::make_unique<korvane::TCommodityEntry>();
  std::memset(c.get(), 0, sizeof(*c));
  std::strncpy(c->Core.CommodityNo, code.c_str(), sizeof(c->Core.CommodityNo) - 1);
  c->Core.CommodityType = type;
  std::strncpy(c->Core.Name, name.c_str(), sizeof(c->Core.Name) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  const std::string exchange = code.substr(0, code.find('|'));
  for (const auto& e : api_->exchanges)
    if (exchange == e->Info.ExchangeNo) c->Exchange = e.get();
  for (const auto& leg : api_->commodities)
    if (!firstLeg.empty() && firstLeg == leg->Core.CommodityNo) c->Related[0] = leg.get();
  api_->commodities.push_back(std::move(c));
}

const korvane::TContractEntry* FakeClientLink::AddContract(const std::string& code) {
  auto c = std::make_unique<korvane::TContractEntry>();
  std::memset(c.get(), 0, sizeof(*c));
  std::strncpy(c->ContractNo, code.c_str(), sizeof(c->ContractNo) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  const std::string commodity = code.substr(0, code.rfind('|'));
  for (const auto& k : api_->commodities)
    if (commodity == k->Core.CommodityNo) c->Commodity = k.get();
  api_->contracts.push_back(std::move(c));
  return api_->contracts.back().get();
}

void FakeClientLink::SetMainContract(const std::string& commodity, const std::string& contract) {
  std::lock_guard<std::mutex> guard(api_->lock);
  const std::size_t a = commodity.find('|'), b = commodity.find('|', a + 1);
  const std::string virtualCode = commodity.substr(0, a) + "|Z|" + commodity.substr(b + 1) + "|MAIN";
  for (const auto& c : api_->contracts)
    if (contract == c->ContractNo) api_->mains[virtualCode] = c.get();
}

void FakeClientLink::SetCommodityFlags(const std::string& commodity, int flags) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->flags[commodity] = flags;
}

void FakeClientLink::SetSimulated(const std::string& commodity) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->simulated.insert(commodity);
}

void FakeClientLink::AddSpreadDef(const std::string& code) {
  auto s = std::make_unique<korvane::TSpreadDefEntry>();
  std::memset(s.get(), 0, sizeof(*s));
  std::strncpy(s->Code, code.c_str(), sizeof(s->Code) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->spreads.push_back(std::move(s));
}

void FakeClientLink::SetAllExchange(bool all) { api_->allExchange = all; }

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

void FakeClientLink::PushConfigBlock(std::uint8_t type, const void* block) {
  const std::vector<void*> sinks = Registered(korvane::kSpiConfig);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IConfigSpi*>(s)->OnConfigBlock(type, block);
  });
}

}  // namespace fakes
