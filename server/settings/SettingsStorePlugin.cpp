// The SettingsStore plug-in: one static object serving ISettingsStore and,
// registered with MarketFeed, IVQuoteEventSpi; its first OnInitComplete
// announces every setting once. Paths follow the running server program:
// <server>/config for the document and the base data, <server>/../config for
// the installation's package and market-maker settings.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

#include <korvane/LangPackApi.h>
#include <korvane/LogApi.h>
#include <korvane/PluginApi.h>
#include <korvane/SettingsStoreApi.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>
#include <platform/Profile.h>

#include "SettingsModel.h"

namespace settingsstore {
namespace {

using namespace korvane;

// Derives the folder from the path of the running executable, so the working directory plays no
// part: "/opt/s/bin/server" gives "/opt/s/bin". A failed link read gives ".", and the paths built
// from it are then relative.
std::string ProgramFolder() {
  char path[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length n.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string exe(path, static_cast<size_t>(n));
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// Log lines go to the server's log service when it is loaded, else stderr.
class PluginLog {
 public:
  // The first non-null service wins. A null or second service leaves the current one and its
  // channel untouched.
  void Attach(ILogClient* service) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (service == nullptr || service_ != nullptr) return;
    service_ = service;
    channel_ = service->OpenLog(L"SettingsStore", false, false, false);
  }
  // Callable from any thread. The lock stays held during the write, so service_ and channel_ are
  // read as a pair. A service whose OpenLog returned null also leads to stderr.
  void Write(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (service_ != nullptr && channel_ != nullptr) {
      // The service gets its own line ending and an explicit length; the length counts the two
      // ending bytes but no terminating zero.
      const std::string line = text + "\r\n";
      service_->WriteLog(channel_, kLogTagNone, kLogWarn, line.data(), static_cast<int>(line.size()));
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  }

 private:
  std::mutex mutex_;  // guards service_ and channel_
  ILogClient* service_ = nullptr;
  TLog* channel_ = nullptr;
};

// Defined before gStore, whose model logs through it: objects of one source file are constructed
// in order and destroyed in reverse, so the log exists for the whole life of the store.
PluginLog gLog;

// Runs f and turns an exception into a log line plus the value `failed`, so the exception does not
// travel on into the plug-in's caller. R comes from `failed` alone: passing false makes the result
// bool, passing 0 makes it int, and f's result is converted to that type.
template <class F, class R>
R Guarded(const char* what, R failed, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    gLog.Write(std::string("SettingsStore: ") + what + " failed: " + e.what());
  } catch (...) {
    gLog.Write(std::string("SettingsStore: ") + what + " failed");
  }
  return failed;
}

class SettingsStore final : public ISettingsStore, public IVQuoteEventSpi {
 public:
  // The model gets its log sink as a callback. It needs no capture because gLog is a global, and
  // lines logged before Attach go to stderr.
  SettingsStore() : model_([](const std::string& line) { gLog.Write(line); }) {}

  // Connects the services first, then hands the model its paths and flags, then loads. A null
  // loader returns before loader_ is set, so a later call with a real loader still initialises.
  void Init(TModuleLoaderApi* loader) {
    if (loader == nullptr) return;
    {
      // The lock covers only the claim of loader_ and is released before other plug-ins are
      // called. Of two concurrent calls, one sets loader_ and the other returns.
      std::lock_guard<std::mutex> lock(initMutex_);
      if (loader_ != nullptr) return;  // initialised once, by the first loader given
      loader_ = loader;
    }
    // Attached before the other services and before loading, so that lines from those steps can
    // reach the log service.
    gLog.Attach(static_cast<ILogClient*>(loader->CreatePluginApi(kLogServerName, kLogApiVersion)));
    if (auto* lang = static_cast<ILangPack*>(loader->CreatePluginApi(L"ServerLangPack", L"9.3.0.1"))) {
      lang->SetModule(L"SettingsStore");
    }
    if (auto* trade = static_cast<ITradeApi*>(loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1"))) {
      (void)trade->GetTradeData();
    }
    // Each service is optional: when the loader returns null, its step is skipped and
    // initialisation goes on.
    if (auto* feed = static_cast<IVornApi*>(loader->CreatePluginApi(L"MarketFeed", L"9.5.1.1"))) {
      model_.SetQuoteSource(feed);
      feed->RegisterSpi(static_cast<IVQuoteEventSpi*>(this));
    }
    (void)loader->CreatePluginApi(L"AccessGateway", L"9.x.0.1");

    const std::string program = ProgramFolder();
    ModelSetup setup;
    setup.configFolder = program + "/config";
    setup.baseDataFile = program + "/config/BaseData/TalloAccessApi.DeclaredVol.pub";
    const std::string package =
        platform::ProfileGetString(program + "/../config/korvane.Default.pub", "korvane", "package", "000105");
    // The match needs the whole value to be "000185": a longer value such as "0001852" keeps its
    // extra characters in the substring and leaves the flag false.
    setup.package185 = package.substr(0, 20) == "000185";
    setup.marketMaker =
        platform::ProfileGetInt(program + "/../config/korvane.Default.pri", "korvane", "marketmaker", 0) != 0;
    // Setup must come before LoadAll, which works from these settings: package185 selects among
    // the built-in defaults and marketMaker suppresses the declared volumes.
    model_.Setup(std::move(setup));
    model_.LoadAll();
  }

  // ---- ISettingsStore ----------------------------------------------------------
  bool RegisterSpi(void* listener, int kind) override { return model_.RegisterListener(listener, kind); }
  bool UnregisterSpi(void* listener, int kind) override { return model_.UnregisterListener(listener, kind); }
  // The getters map each name to a fixed block type, 0 to 5. `out` is untyped, so the caller must
  // supply a buffer for the whole record of that type, for example 82 bytes for type 5.
  bool GetBaseTradeCfg(void* out) override { return model_.GetBlock(0, out); }
  bool GetFastKeyCfg(void* out) override { return model_.GetBlock(1, out); }
  bool GetRiskControlCfg(void* out) override { return model_.GetBlock(2, out); }
  bool GetMessageTipCfg(void* out) override { return model_.GetBlock(3, out); }
  bool GetAdvancedCfg(void* out) override { return model_.GetBlock(4, out); }
  bool GetBaseQuoteCfg(void* out) override { return model_.GetBlock(5, out); }
  bool SetConfigBlock(const void* block, int type) override {
    // The caller sees false both when the model returns false and when it throws; only the
    // exception adds the log line written by Guarded.
    return Guarded("SetConfigBlock", false, [&] { return model_.SetConfigBlock(block, type); });
  }
  void GetConfigRows(IDataContainer* out, int type) override {
    // The lambda returns a dummy 0 because Guarded needs a value to return; the result is dropped.
    Guarded("GetConfigRows", 0, [&] {
      model_.GetConfigRows(out, type);
      return 0;
    });
  }
  bool SetConfigRows(const void* first, int count, int stride, int type) override {
    return Guarded("SetConfigRows", false, [&] { return model_.SetConfigRows(first, count, stride, type); });
  }
  bool DeleteConfigRows(const void* first, int count, int stride, int type) override {
    return Guarded("DeleteConfigRows", false, [&] { return model_.DeleteConfigRows(first, count, stride, type); });
  }
  void GetDefaultOrderQty(const char* name, void* out) override { model_.GetNamedRow(1, name, out, true); }
  void GetOverPrice(const char* name, void* out) override { model_.GetNamedRow(2, name, out, true); }
  void GetAssistOrder(const char* name, void* out) override { model_.GetNamedRow(3, name, out, true); }
  // List types 1 to 4 are fixed here as in the block getters, but this call passes false as the
  // last argument where the three above pass true.
  void GetStopLoss(const char* name, void* out) override { model_.GetNamedRow(4, name, out, false); }
  int AddSpreads(const void* first, int count, bool save) override {
    return Guarded("AddSpreads", 0, [&] { return model_.AddSpreads(first, count, save); });
  }
  int GetSpreadCount() override { return model_.GetSpreadCount(); }
  int GetSpreads(void* out, int capacity) override { return model_.GetSpreads(out, capacity); }
  bool DeleteSpread(const char* key, bool save) override {
    return Guarded("DeleteSpread", false, [&] { return model_.DeleteSpread(key, save); });
  }
  int GetDeclaredVol(const char* name, void* out) override { return model_.GetDeclaredVol(name, out); }

  // ---- IVQuoteEventSpi ---------------------------------------------------------------
  void OnInitComplete() override {
    // The exchange is atomic, so of several calls, even concurrent ones, one goes on to load. The
    // flag is set before loading, so a load that throws is logged and not repeated by later calls.
    if (initSeen_.exchange(true)) return;
    Guarded("OnInitComplete", 0, [&] {
      model_.LoadAll();
      return 0;
    });
  }

 private:
  SettingsModel model_;
  std::mutex initMutex_;  // guards loader_
  TModuleLoaderApi* loader_ = nullptr;
  std::atomic<bool> initSeen_{false};
};

// Constructed when the library is loaded, without touching any service; that work waits for Init.
SettingsStore gStore;

}  // namespace
}  // namespace settingsstore

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  settingsstore::gStore.Init(loader);
  return 0;
}

// Hands out the same object on each call, whatever name is asked for. The cast matters because the
// result is void*: the object has two bases, and the caller must receive the address of the
// ISettingsStore part.
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::ISettingsStore*>(&settingsstore::gStore);
}

// Nothing to release: the object handed out is static and lives as long as the library.
KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() { return 0; }
