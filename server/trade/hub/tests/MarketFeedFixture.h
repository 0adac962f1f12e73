// The shared MarketFeed fake, a fresh copy loaded into this process on top
// of any hub fixture and scripted over its control FIFO through `feed`.
#pragma once
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FakeMarketFeedControl.h"
#include "HubFixture.h"

namespace korvane::hub::test {

// Base has to supply root and loader besides SetUp and TearDown; they are reached through this->
// because they depend on the template parameter.
template <class Base>
class WithMarketFeed : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ::setenv("KORVANE_MARKETFEED_FAKE_DIR", this->root.c_str(), 1);
    const std::string path = this->root + "/plugins/MarketFeed/MarketFeed.so";
    std::filesystem::create_directories(this->root + "/plugins/MarketFeed");
    // Loading the same file twice yields one library with one set of globals. A copy under this
    // test's root is a different file, so its statics start fresh.
    std::filesystem::copy_file(MARKETFEED_FAKE_SO, path);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(handle, "OnPluginInit"));
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(handle, "CreatePluginApi"));
    free_ = reinterpret_cast<OnPluginFreeFn>(::dlsym(handle, "OnPluginFree"));
    ASSERT_TRUE(init && create && free_);
    init(&this->loader);
    Services().marketFeed = static_cast<IVornApi*>(create(L"9.5.1.1"));
    feed = std::make_unique<korvane::testing::FakeMarketFeedControl>(this->root);
  }
  void TearDown() override {
    feed.reset();
    // The base goes down while the plugin is still usable, and the plugin is freed after it. free_
    // stays null when SetUp stopped before finding the function.
    Base::TearDown();
    if (free_ != nullptr) free_();
    ::unsetenv("KORVANE_MARKETFEED_FAKE_DIR");
  }

  std::unique_ptr<korvane::testing::FakeMarketFeedControl> feed;
  OnPluginFreeFn free_ = nullptr;
};

}  // namespace korvane::hub::test
