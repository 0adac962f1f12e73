#include "QuoteSession.h"

#include <dlfcn.h>

#include <cstring>

#include <korvane/PluginApi.h>
#include <korvane/VornApi.h>

#include "ServerManager.h"
#include "ServerMember.h"

namespace servicehost {

namespace {

template <typename T>
T* Fetch(TModuleLoaderMgrApi* loader, const wchar_t* name, const wchar_t* version) {
  return static_cast<T*>(loader->CreatePluginApi(name, version));
}

}  // namespace

const QuotePlugins& QuoteSession::plugins() {
  if (fetched_.load(std::memory_order_acquire)) return plugins_;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fetched_.load() && manager_.member() != nullptr) FetchLocked();
  return plugins_;
}

// The binding keeps its plug-in table to itself, so the quote side asks the
// process's one loader for the same objects by the same names and versions
// once the session is open: a plug-in the binding did not obtain is missing
// here too. The access gateway and SharedServices come from the member.
void QuoteSession::FetchLocked() {
  TServerMember* member = manager_.member();
  plugins_.accessGateway = member->accessApi();
  plugins_.sharedServices = member->sharedApi();
  const std::string path = manager_.programFolder() + "/ServerModuleLoader.so";
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  auto getLoader = library != nullptr ? reinterpret_cast<GetModuleLoaderFn>(::dlsym(library, "GetModuleLoader")) : nullptr;
  TModuleLoaderMgrApi* loader = getLoader != nullptr ? getLoader() : nullptr;
  if (loader != nullptr) {
    plugins_.marketFeed = Fetch<korvane::IVornApi>(loader, L"MarketFeed", L"9.5.1.1");
    plugins_.quoteHub = Fetch<korvane::QuoteHubAPI>(loader, L"QuoteHub", L"9.5.1.1");
    plugins_.settingsStore = Fetch<korvane::ISettingsStore>(loader, L"SettingsStore", L"9.5.0.1");
    plugins_.priceWatch = Fetch<korvane::IPriceAlertApi>(loader, L"PriceWatch", L"9.x.0.1");
  }
  if (library != nullptr) ::dlclose(library);  // the binding's own handle keeps it loaded
  fetched_.store(true, std::memory_order_release);
}

void QuoteSession::StoreAccess(const char* productText21, uint16_t languageId, uint8_t quoteSourceType) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(productText_, productText21, sizeof(productText_));
  productText_[sizeof(productText_) - 1] = '\0';
  languageId_ = languageId;
  quoteSourceType_ = quoteSourceType;
}

void QuoteSession::productText(char out[21]) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(out, productText_, sizeof(productText_));
}

void QuoteSession::SetPackageCode(const char* code11) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(packageCode_, code11, sizeof(packageCode_));
  packageCode_[sizeof(packageCode_) - 1] = '\0';
}

void QuoteSession::StoreQuoteAuth(const char* user21, const char* password21) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(quoteUser_, user21, sizeof(quoteUser_));
  std::memcpy(quotePassword_, password21, sizeof(quotePassword_));
}

uint32_t QuoteSession::capacity() {
  const int64_t known = capacity_.load();
  if (known >= 0) return static_cast<uint32_t>(known);
  RefreshCapacity();
  const int64_t now = capacity_.load();
  return now < 0 ? 0 : static_cast<uint32_t>(now);
}

void QuoteSession::RefreshCapacity() {
  korvane::IVornApi* feed = plugins().marketFeed;
  if (feed == nullptr) return;
  const int32_t value = feed->GetKLineMaxCount();
  capacity_ = value > 0 ? value : 0;
}

}  // namespace servicehost
