// The shared MarketFeed fake loaded as a plug-in: the trace records calls and
// commands raise callbacks on the fake's own thread.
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
#include <korvane/VornApi.h>

#include "FakeMarketFeedControl.h"

namespace {

using namespace korvane;

struct Listener : IVQuoteEventSpi, IVQuoteDataSpi {
  void OnInitComplete() override {
    std::lock_guard<std::mutex> lock(mutex);
    ++inits;
    thread = std::this_thread::get_id();
    changed.notify_all();
  }
  void OnQuote(const TContract* contract, const TQuoteChange* change) override {
    std::lock_guard<std::mutex> lock(mutex);
    last = contract->ContractNo;
    count = change->Count;
    if (change->Count > 0) std::memcpy(&value, change->Items[0].Value, 8);
    ++quotes;
    changed.notify_all();
  }
  template <class Pred>
  bool Wait(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), pred);
  }
  std::mutex mutex;
  std::condition_variable changed;
  int inits = 0, quotes = 0, count = 0;
  double value = 0;
  std::string last;
  std::thread::id thread;
};

TEST(FakeMarketFeed, RecordsCallsAndCallsBackFromItsOwnThread) {
  const auto dir = std::filesystem::temp_directory_path() / ("marketfeed_fake_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("KORVANE_MARKETFEED_FAKE_DIR", dir.c_str(), 1);
  void* lib = ::dlopen(MARKETFEED_FAKE_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(lib, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(lib, "CreatePluginApi"));
  auto freeAll = reinterpret_cast<OnPluginFreeFn>(::dlsym(lib, "OnPluginFree"));
  ASSERT_TRUE(init && create && freeAll);
  ASSERT_EQ(init(nullptr), 0);
  auto* feed = static_cast<IVornApi*>(create(L"9.5.1.1"));
  ASSERT_NE(feed, nullptr);

  Listener listener;
  feed->RegisterSpi(&listener);
  TSelfSpread spread{};
  std::strcpy(spread.Name, "SP1");
  spread.LegCount = 2;
  EXPECT_TRUE(feed->AddSelfSpread(&spread));
  feed->Resubscribe();

  korvane::testing::FakeMarketFeedControl control(dir.string());
  ASSERT_TRUE(control.Send("commodity SHFE|F|CU 0 10"));
  ASSERT_TRUE(control.Send("contract SHFE|F|CU SHFE|F|CU|2301"));
  ASSERT_TRUE(control.Sync());
  const char keys[1][101] = {"SHFE|F|CU|2301"};
  feed->SubscribeQuote(keys, 1, &listener);
  EXPECT_EQ(feed->GetContractCount("SHFE|F|CU"), 1);
  ASSERT_TRUE(control.Send("init"));
  ASSERT_TRUE(control.Send("quote SHFE|F|CU|2301 0=70010"));
  ASSERT_TRUE(listener.Wait([&] { return listener.inits == 1 && listener.quotes == 1; }));
  EXPECT_NE(listener.thread, std::this_thread::get_id());
  EXPECT_EQ(listener.last, "SHFE|F|CU|2301");
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(listener.value, 70010);

  ASSERT_TRUE(control.Sync());
  const auto added = control.Calls("AddSelfSpread");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].substr(0, 20), "AddSelfSpread SP1 2 ");
  EXPECT_EQ(added[0].size(), 20u + 2 * sizeof(TSelfSpread));
  EXPECT_EQ(control.Calls("Resubscribe").size(), 1u);
  EXPECT_EQ(control.Calls("SubscribeQuote"), std::vector<std::string>{"SubscribeQuote SHFE|F|CU|2301"});

  feed->UnregisterSpi(&listener);
  feed->UnsubscribeAll(&listener);
  EXPECT_EQ(freeAll(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
