// Drives the shared MarketFeed fake from a test: commands go to its control
// FIFO and the calls it received are read back from its trace (FakeControl.h).
// The folder is the fake's: KORVANE_MARKETFEED_FAKE_DIR, or its plug-in folder.
#pragma once
#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include <korvane/PluginApi.h>
#include <korvane/VornApi.h>

#include "FakeControl.h"

namespace korvane::testing {

class FakeMarketFeedControl : public FakePluginControl {
 public:
  explicit FakeMarketFeedControl(std::string folder) : FakePluginControl(std::move(folder), "MarketFeed") {}
};

// The fake loaded into this process from `library` with its control folder
// `folder`: initialised and asked for its interface. `free` ends it.
struct LoadedMarketFeed {
  void* handle = nullptr;
  IVornApi* api = nullptr;
  OnPluginFreeFn free = nullptr;
};

inline bool LoadMarketFeedFake(const std::string& library, const std::string& folder, TModuleLoaderApi* loader,
                               LoadedMarketFeed* out, std::string* error) {
  ::setenv("KORVANE_MARKETFEED_FAKE_DIR", folder.c_str(), 1);
  out->handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (out->handle == nullptr) {
    *error = ::dlerror();
    return false;
  }
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(out->handle, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(out->handle, "CreatePluginApi"));
  out->free = reinterpret_cast<OnPluginFreeFn>(::dlsym(out->handle, "OnPluginFree"));
  if (init == nullptr || create == nullptr || out->free == nullptr) {
    *error = "the fake lacks its plug-in exports";
    return false;
  }
  if (init(loader) != 0) {
    *error = "OnPluginInit failed";
    return false;
  }
  out->api = static_cast<IVornApi*>(create(L"9.5.1.1"));
  if (out->api == nullptr) *error = "CreatePluginApi gave no interface";
  return out->api != nullptr;
}

}  // namespace korvane::testing
