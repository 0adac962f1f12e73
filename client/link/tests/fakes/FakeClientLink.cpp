#include "FakeClientLink.h"

#include <algorithm>
#include <cstring>
#include <map>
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

  const korvane::TPlateEntry* Find(const char* key) const {
    if (!key) return nullptr;
    for (const auto& p : plates)
      if (std::strncmp(p->Info.Key, key, sizeof(p->Info.Key)) == 0) return p.get();
    return nullptr;
  }

  mutable std::mutex lock;  // guards spis, plates and texts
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

}  // namespace fakes
