#include "TradeSide.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include <korvane/PluginApi.h>

#include "ServerManager.h"

namespace servicehost {
namespace {

std::mutex gMutex;  // guards gByLog, gCurrent and gFetched
std::map<const ServerLog*, TServerManager*> gByLog;
TServerManager* gCurrent = nullptr;
struct Fetched {
  bool done = false;
  void* api = nullptr;
};
std::map<std::pair<TServerManager*, std::wstring>, Fetched> gFetched;

// The loader the binding loaded (never loads it a second time).
TModuleLoaderMgrApi* LoadedLoader(const TServerManager& manager) {
  const std::string path = manager.programFolder() + "/ServerModuleLoader.so";
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  auto get = reinterpret_cast<GetModuleLoaderFn>(::dlsym(library, "GetModuleLoader"));
  TModuleLoaderMgrApi* loader = get != nullptr ? get() : nullptr;
  ::dlclose(library);  // drops only the reference taken here
  return loader;
}

void* FetchOnce(TServerManager& manager, const wchar_t* name, const wchar_t* version) {
  std::lock_guard<std::mutex> lock(gMutex);
  Fetched& entry = gFetched[{&manager, name}];
  if (!entry.done) {
    if (TModuleLoaderMgrApi* loader = LoadedLoader(manager)) entry.api = loader->CreatePluginApi(name, version);
    entry.done = entry.api != nullptr;
  }
  return entry.api;
}

}  // namespace

void AttachTradeSide(TServerManager& manager) {
  std::lock_guard<std::mutex> lock(gMutex);
  gByLog[&manager.log()] = &manager;
  gCurrent = &manager;
}

TServerManager* TradeSideOf(const ServerLog& log) {
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = gByLog.find(&log);
  return it == gByLog.end() ? nullptr : it->second;
}

TServerManager* CurrentTradeSide() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gCurrent;
}

korvane::ITradeTab* TradeLedgerOf(TServerManager& manager) {
  return static_cast<korvane::ITradeTab*>(FetchOnce(manager, L"TradeLedger", L"9.5.3.1"));
}

korvane::ISettingsStore* SettingsStoreOf(TServerManager& manager) {
  return static_cast<korvane::ISettingsStore*>(FetchOnce(manager, L"SettingsStore", L"9.5.0.1"));
}

}  // namespace servicehost
