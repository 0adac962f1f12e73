// The shared SettingsStore fake loaded as a plug-in: changes are traced, and
// scripted announcements reach the listeners from the fake's own thread.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <korvane/PluginApi.h>
#include <korvane/SettingsStoreApi.h>

#include "FakeControl.h"

namespace {

using namespace korvane;

// Receives both kinds of announcement. The callbacks run on other threads than the test body, so
// the fields are written under the mutex and the test takes it before checking them.
struct Listener : IConfigTradeInteract, IConfigListInteract {
  void OnConfigBlock(int type, const void* block) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Only type 5 is copied, because block sizes differ: copying 82 bytes from the 11-byte type 3
    // block would read past its end.
    if (type == 5) std::memcpy(&quote, block, sizeof quote);
    ++blocks;
    thread = std::this_thread::get_id();
    changed.notify_all();
  }
  void OnConfigList(int type) override {
    std::lock_guard<std::mutex> lock(mutex);
    lists.push_back(type);
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  int blocks = 0;
  std::vector<int> lists;
  TBaseQuoteCfg quote{};
  std::thread::id thread;
};

TEST(FakeSettingsStore, TracesChangesAndAnnouncesFromItsOwnThread) {
  // The process id keeps the folders of test runs in parallel processes apart.
  const auto dir = std::filesystem::temp_directory_path() / ("settings_fake_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("KORVANE_SETTINGSSTORE_FAKE_DIR", dir.c_str(), 1);
  void* lib = ::dlopen(SETTINGSSTORE_FAKE_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(lib, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(lib, "CreatePluginApi"));
  auto freeAll = reinterpret_cast<OnPluginFreeFn>(::dlsym(lib, "OnPluginFree"));
  ASSERT_TRUE(init && create && freeAll);
  init(nullptr);
  auto* store = static_cast<ISettingsStore*>(create(L"9.5.0.1"));
  Listener listener;
  // Registration takes void*, so each cast must name the interface that matches the kind. The two
  // bases lie at different addresses within the listener.
  store->RegisterSpi(static_cast<IConfigTradeInteract*>(&listener), kConfigTradeListener);
  store->RegisterSpi(static_cast<IConfigListInteract*>(&listener), kConfigListListener);

  TOverPriceRow row{};
  std::strcpy(row.Key, "IF2301");
  row.Value1 = 4;
  // The stride is the row size, 109 bytes for list type 2; it returns as the last number of the
  // traced call checked below.
  ASSERT_TRUE(store->SetConfigRows(&row, 1, sizeof row, 2));
  TOverPriceRow out{};
  store->GetOverPrice("IF2301", &out);
  // The unary plus promotes a character-sized field to int, so a failure prints a number.
  EXPECT_EQ(+out.Value1, 4);

  korvane::testing::FakePluginControl control(dir.string(), "SettingsStore");
  // Two hex digits make one byte: 96 zeros fill bytes 0 to 47, and "07" lands on byte 48, which is
  // cQuoteReferType.
  ASSERT_TRUE(control.Send("block 5 " + std::string(2 * 48, '0') + "07"));  // byte 48
  ASSERT_TRUE(control.Send("announce"));
  // The announcements come from another thread, so the test synchronises with the fake before it
  // looks at the listener.
  ASSERT_TRUE(control.Sync());
  {
    std::unique_lock<std::mutex> lock(listener.mutex);
    // Six calls in total, as many as there are block types.
    EXPECT_EQ(listener.blocks, 6);
    EXPECT_EQ(+listener.quote.cQuoteReferType, 7);
    EXPECT_NE(listener.thread, std::this_thread::get_id());
    EXPECT_EQ(listener.lists, (std::vector<int>{2, 2}));  // the set, then the announcement
  }
  EXPECT_EQ(control.Calls("SetConfigRows"), std::vector<std::string>{"SetConfigRows 2 1 109"});
  // The listener is a local object, so it is unregistered, again through the matching casts,
  // before the fake is shut down and the listener goes out of scope.
  store->UnregisterSpi(static_cast<IConfigTradeInteract*>(&listener), kConfigTradeListener);
  store->UnregisterSpi(static_cast<IConfigListInteract*>(&listener), kConfigListListener);
  freeAll();
  std::filesystem::remove_all(dir);
}

}  // namespace
