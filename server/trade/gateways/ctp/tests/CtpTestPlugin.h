// A CTP gateway plug-in in a temporary installation for the session tests:
// the plug-in's folder with its stand-ins and the error maps, the plug-in
// loaded and initialised, and an adapter made by it.
#pragma once
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "SimFrontProcess.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"

namespace ctptest {

// server/plugins/<gateway>/ with the plug-in and its stand-ins,
// server/config/tradeapi/ with the error maps named <errorMaps>.errormap.*.pub.
class Installation {
 public:
  Installation(const std::string& gateway, const std::string& errorMaps) : root_(simtest::MakeTempDir()) {
    namespace fs = std::filesystem;
    std::string dist = KORVANE_DIST;
    fs::create_directories(root_ + "/server/plugins");
    fs::copy(dist + "/server/plugins/" + gateway, root_ + "/server/plugins/" + gateway, fs::copy_options::recursive);
    fs::create_directories(root_ + "/server/config/tradeapi");
    for (const char* lang : {"chs", "cht", "enu"}) {
      std::string name = errorMaps + ".errormap." + lang + ".pub";
      fs::copy_file(dist + "/server/config/tradeapi/" + name, root_ + "/server/config/tradeapi/" + name);
    }
    handle_ = dlopen((root_ + "/server/plugins/" + gateway + "/" + gateway + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Installation() {
    // The plug-in stays loaded (it has no unload export); its folder goes.
    simtest::RemoveTree(root_);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;
  void* handle() const { return handle_; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  void* handle_ = nullptr;
};

// The installed plug-in's entry points, loaded in language 1033 and
// initialised with loader.
struct Plugin {
  explicit Plugin(const std::string& gateway, TModuleLoaderApi* loader = nullptr,
                  const std::string& errorMaps = "ctpclassicgateway")
      : install(gateway, errorMaps) {
    if (install.handle() == nullptr) return;
    load = reinterpret_cast<OnPluginLoadFn>(dlsym(install.handle(), "OnPluginLoad"));
    init = reinterpret_cast<OnPluginInitFn>(dlsym(install.handle(), "OnPluginInit"));
    create = reinterpret_cast<CreatePluginApiFn>(dlsym(install.handle(), "CreatePluginApi"));
    release = reinterpret_cast<FreePluginApiFn>(dlsym(install.handle(), "FreePluginApi"));
    mark = dlsym(install.handle(), kRawTradeAdapterMark);
    load(1033);
    init(loader);
  }
  Installation install;
  OnPluginLoadFn load = nullptr;
  OnPluginInitFn init = nullptr;
  CreatePluginApiFn create = nullptr;
  FreePluginApiFn release = nullptr;
  void* mark = nullptr;
};

// An adapter from the plug-in reporting to that spi (declared before it, so
// it outlives the adapter), freed by the plug-in when it goes out of scope;
// none where the plug-in did not load.
class Adapter {
 public:
  Adapter(Plugin& plugin, korvane::IRawTradeSpi& spi)
      : plugin_(plugin),
        api_(plugin.create != nullptr ? static_cast<korvane::IRawTradeApi*>(plugin.create(nullptr)) : nullptr) {
    if (api_ != nullptr) api_->SetSpi(&spi);
  }
  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;
  ~Adapter() { Free(); }
  korvane::IRawTradeApi* operator->() const { return api_; }
  korvane::IRawTradeApi* get() const { return api_; }
  void Free() {
    if (api_ != nullptr) plugin_.release(api_);
    api_ = nullptr;
  }

 private:
  Plugin& plugin_;
  korvane::IRawTradeApi* api_;
};

}  // namespace ctptest
