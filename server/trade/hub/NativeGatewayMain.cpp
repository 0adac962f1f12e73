// NativeGateway's plug-in entry points. The first CreatePluginApi makes the
// one Trade object; OnPluginFree shuts it down.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

#include "HubSupport.h"
#include "Trade.h"
#include "korvane/PluginApi.h"
#include "platform/Profile.h"

using namespace korvane;
using namespace korvane::hub;

namespace {

std::mutex gLock;  // guards gTrade
std::unique_ptr<Trade> gTrade;
bool gFreed = false;
Trade* gKept = nullptr;  // Trade after the shut-down, reachable until the process ends

std::uint32_t EnvMs(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  return end != text && v <= 0xFFFFFFFFul ? static_cast<std::uint32_t>(v) : fallback;
}

HubTiming Timing() {
  HubTiming t;
  // Long periods that tests shorten.
  t.store.recycleMinAgeMs = EnvMs("KORVANE_TEST_HUB_RECYCLE_MS", t.store.recycleMinAgeMs);
  t.store.recyclePeriodMs = EnvMs("KORVANE_TEST_HUB_RECYCLE_PERIOD_MS", t.store.recyclePeriodMs);
  t.queryGuardMs = EnvMs("KORVANE_TEST_HUB_QUERY_GUARD_MS", t.queryGuardMs);
  t.hisMatchPauseMs = EnvMs("KORVANE_TEST_HUB_HISMATCH_MS", t.hisMatchPauseMs);
  // How often a cloud session that is not logged in is opened again.
  const int reopen = platform::ProfileGetInt(Services().programFolder + "/config/ServiceHost.Param.pri", "TradeParam",
                                             "CloudReopenMs", static_cast<int>(t.store.cloudReopenMs));
  if (reopen >= 100) t.store.cloudReopenMs = static_cast<std::uint32_t>(reopen);
  return t;
}

Trade* TradeObject() {
  std::lock_guard<std::mutex> lock(gLock);
  if (!gTrade && !gFreed) {
    try {
      gTrade = std::make_unique<Trade>(Timing());
    } catch (...) {
      LogError("the trade hub could not be created");
      return nullptr;
    }
  }
  return gTrade.get();
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  Services().languageId = languageId;
  Services().programFolder = ProgramFolder();
  return languageId;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  HubServices& s = Services();
  if (s.programFolder.empty()) s.programFolder = ProgramFolder();
  s.loader = loader;
  if (loader == nullptr) return 0;
  s.marketFeed = static_cast<IVornApi*>(loader->CreatePluginApi(L"MarketFeed", L"9.5.1.1"));
  s.access = static_cast<IAccessGateway*>(loader->CreatePluginApi(L"AccessGateway", L"9.x.0.1"));
  s.settings = static_cast<ISettingsStore*>(loader->CreatePluginApi(L"SettingsStore", L"9.5.0.1"));
  s.logServer = static_cast<ILogClient*>(loader->CreatePluginApi(kLogServerName, kLogApiVersion));
  if (s.logServer != nullptr) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t date[16];
    std::wcsftime(date, 16, L"%Y-%m-%d", &local);
    wchar_t name[256];
    std::swprintf(name, 256, L"%ls/%ls %08X %ls.bin", L"NativeGateway", date, static_cast<unsigned>(::getpid()), L"9.5");
    s.channel = s.logServer->OpenLog(name, false, false, false);
  }
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<ITradeApi*>(TradeObject());
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  Trade* trade = TradeObject();
  if (trade != nullptr) trade->Shutdown();
  std::lock_guard<std::mutex> lock(gLock);
  gFreed = true;
  // Trade stays allocated: adapters or subscribers may still hold its
  // interfaces until the process ends.
  if (gTrade) gKept = gTrade.release();
  return 0;
}
