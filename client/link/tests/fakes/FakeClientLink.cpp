#include "FakeClientLink.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>

#include "ClientLinkFakeStubs.h"
#include "korvane/PipeRecords.h"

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

  // ---- Accounts ----
  int GetUsers(const char* user, const char* sign, const void** out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    const std::string u = user != nullptr ? user : "", s = sign != nullptr ? sign : "";
    auto it = users.begin();
    if (!u.empty() && !s.empty()) {
      it = users.find(UserKey(u, s));
      if (it == users.end()) return 0;
      if (next) ++it;
    }
    int n = 0;
    for (; it != users.end() && n < (next ? max : 1); ++it) out[n++] = it->second.back().get();
    return n;
  }
  static std::string UserKey(const std::string& user, const std::string& sign) {
    return user.substr(0, 20) + '\x01' + sign;
  }
  std::uint32_t GetFunctionRights() override {
    std::lock_guard<std::mutex> guard(lock);
    return rights;
  }
  int GetConfigBlock(std::uint8_t type, void* out) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = blocks.find(type);
    if (found == blocks.end() || out == nullptr) return found != blocks.end() ? 1 : 0;
    std::memcpy(out, found->second.data(), found->second.size());
    return 1;
  }
  int GetConfigListCount(std::uint8_t type) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = lists.find(type);
    return found == lists.end() ? 0 : static_cast<int>(found->second.second.size());
  }
  int GetConfigList(std::uint8_t type, void* out, int max) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = lists.find(type);
    if (found == lists.end() || out == nullptr) return 0;
    const std::size_t size = found->second.first;
    int n = 0;
    for (const std::string& row : found->second.second) {
      if (n >= max) break;
      std::memset(static_cast<char*>(out) + n * size, 0, size);
      std::memcpy(static_cast<char*>(out) + n * size, row.data(), std::min(size, row.size()));
      ++n;
    }
    return n;
  }
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0 || from == nullptr || next) return 0;
    auto found = contracts.find(from);
    if (found == contracts.end()) return 0;
    out[0] = found->second.get();
    return 1;
  }
  int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                     bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0 || from == nullptr || next) return 0;
    auto found = commodities.find(from);
    if (found == commodities.end()) return 0;
    out[0] = found->second.get();
    return 1;
  }
  const korvane::TContractEntry* GetVirtualContract(const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = code != nullptr ? virtuals.find(code) : virtuals.end();
    if (found == virtuals.end()) return nullptr;
    auto real = contracts.find(found->second);
    return real == contracts.end() ? nullptr : real->second.get();
  }
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0 || from == nullptr || next) return 0;
    auto found = spreads.find(from);
    if (found == spreads.end()) return 0;
    out[0] = found->second;
    return 1;
  }
  int InsertOrderEx(const void* record437, std::uint32_t* requestId) override {
    std::lock_guard<std::mutex> guard(lock);
    if (record437 == nullptr) return -1;
    const std::uint32_t id = ++lastRequestId;
    orders.push_back({std::string(static_cast<const char*>(record437), 437), id});
    if (requestId != nullptr) *requestId = id;
    return 0;
  }

  const korvane::TPlateEntry* Find(const char* key) const {
    if (!key) return nullptr;
    for (const auto& p : plates)
      if (std::strncmp(p->Info.Key, key, sizeof(p->Info.Key)) == 0) return p.get();
    return nullptr;
  }

  mutable std::mutex lock;  // guards spis, plates, texts and the tables below
  // Every copy published per account; the last one is current.
  std::map<std::string, std::vector<std::unique_ptr<korvane::TUserRecord>>> users;
  std::vector<std::unique_ptr<korvane::TLoginInfo>> logins;
  std::uint32_t rights = 0;
  std::map<std::uint8_t, std::vector<std::uint8_t>> blocks;
  std::map<std::uint8_t, std::pair<std::size_t, std::vector<std::string>>> lists;
  std::map<std::string, std::unique_ptr<korvane::TCommodityEntry>> commodities;
  std::map<std::string, std::unique_ptr<korvane::TContractEntry>> contracts;
  std::map<std::string, std::string> virtuals;
  std::map<std::string, korvane::TSpreadDefEntry> spreads;
  std::uint32_t lastRequestId = 0;
  std::vector<FakeClientLink::SentOrder> orders;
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

void FakeClientLink::PushConfigBlock(std::uint8_t type, const void* block) {
  const std::vector<void*> sinks = Registered(korvane::kSpiConfig);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IConfigSpi*>(s)->OnConfigBlock(type, block);
  });
}

void FakeClientLink::SetUser(const std::string& user, const std::string& sign, bool loggedIn) {
  auto login = std::make_unique<korvane::TLoginInfo>();
  std::memset(login.get(), 0, sizeof(*login));
  std::strncpy(login->UserNo, user.c_str(), sizeof(login->UserNo) - 1);
  std::strncpy(login->Sign, sign.c_str(), sizeof(login->Sign) - 1);
  reinterpret_cast<std::uint8_t*>(login.get())[202] = loggedIn ? 1 : 0;  // the logged-in flag
  auto record = std::make_unique<korvane::TUserRecord>();
  std::memset(record.get(), 0, sizeof(*record));
  std::strncpy(record->User, user.c_str(), sizeof(record->User) - 1);
  std::strncpy(record->Sign, sign.c_str(), sizeof(record->Sign) - 1);
  std::strncpy(record->Name, user.c_str(), sizeof(record->Name) - 1);
  record->Login = login.get();
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->logins.push_back(std::move(login));
  api_->users[Api_::UserKey(user, sign)].push_back(std::move(record));
}

void FakeClientLink::SetFunctionRights(std::uint32_t rights) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->rights = rights;
}

void FakeClientLink::SetConfigBlock(std::uint8_t type, const void* block, std::size_t size) {
  std::lock_guard<std::mutex> guard(api_->lock);
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  api_->blocks[type].assign(bytes, bytes + size);
}

void FakeClientLink::SetConfigList(std::uint8_t type, std::size_t recordSize, const std::vector<std::string>& records) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->lists[type] = {recordSize, records};
}

void FakeClientLink::AddContract(const std::string& code, char commodityType) {
  const size_t last = code.rfind('|');
  const std::string key = code.substr(0, last);
  std::lock_guard<std::mutex> guard(api_->lock);
  auto& commodity = api_->commodities[key];
  if (!commodity) {
    commodity = std::make_unique<korvane::TCommodityEntry>();
    commodity->Currency = nullptr;
    commodity->Exchange = nullptr;
    std::memset(commodity->Related, 0, sizeof(commodity->Related));
    std::memset(&commodity->Core, 0, sizeof(commodity->Core));
    std::strncpy(commodity->Core.CommodityNo, key.c_str(), sizeof(commodity->Core.CommodityNo) - 1);
    commodity->Core.CommodityType = commodityType;
    commodity->ContractCount = 0;
    commodity->SeriesCount = 0;
  }
  auto contract = std::make_unique<korvane::TContractEntry>();
  contract->Commodity = commodity.get();
  std::memset(contract->ContractNo, 0, sizeof(contract->ContractNo));
  std::strncpy(contract->ContractNo, code.c_str(), sizeof(contract->ContractNo) - 1);
  api_->contracts[code] = std::move(contract);
}

void FakeClientLink::SetVirtualContract(const std::string& code, const std::string& realCode) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->virtuals[code] = realCode;
}

void FakeClientLink::AddSpreadDef(const std::string& code, const std::string& leg1, const std::string& leg2,
                                  const std::string& formula) {
  std::lock_guard<std::mutex> guard(api_->lock);
  korvane::TSpreadDefEntry def;
  std::memset(&def, 0, sizeof(def));
  std::strncpy(def.Code, code.c_str(), sizeof(def.Code) - 1);
  std::strncpy(def.Formula, formula.c_str(), sizeof(def.Formula) - 1);
  auto a = api_->contracts.find(leg1), b = api_->contracts.find(leg2);
  def.Legs[0] = a == api_->contracts.end() ? nullptr : a->second.get();
  def.Legs[1] = b == api_->contracts.end() ? nullptr : b->second.get();
  def.LegCount = 2;
  api_->spreads[code] = def;
}

std::vector<FakeClientLink::SentOrder> FakeClientLink::SentOrders() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->orders;
}

void FakeClientLink::PushUserInfoUpdate() {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientTrade);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IClientTradeSpi*>(s)->OnUserInfoUpdate();
  });
}

void FakeClientLink::PushLoginState() {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientTrade);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IClientTradeSpi*>(s)->OnLoginStateNotice(nullptr);
  });
}

}  // namespace fakes
