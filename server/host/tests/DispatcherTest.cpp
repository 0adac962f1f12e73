#include "Dispatcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "TestSupport.h"

namespace servicehost {
namespace {

using test::MakeFrame;

class FakeHost : public IDispatchHost {
 public:
  std::atomic<bool> quit{false};
  std::atomic<bool> session{false};
  std::atomic<bool> quoteHub{false};
  std::mutex mutex;  // guards the two lists
  std::condition_variable changed;
  std::vector<uint16_t> handled;
  std::vector<uint16_t> unhandled;
  std::vector<std::pair<uint16_t, std::string>> failed;
  void Record(std::vector<uint16_t>& list, uint16_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    list.push_back(id);
    changed.notify_all();
  }
  bool QuitRequested() const override { return quit; }
  bool SessionOpen() const override { return session; }
  bool QuoteHubBound() const override { return quoteHub; }
  void OnUnhandledProtocol(const uint8_t* frame) override {
    Record(unhandled, test::IdOf(frame));
  }
  void OnHandlerFailed(int, uint16_t id, const char* what) override {
    std::lock_guard<std::mutex> lock(mutex);
    failed.emplace_back(id, what);
  }
};

class DispatcherTest : public ::testing::Test {
 protected:
  void Handle(int queue, uint16_t id) {
    table.Register(queue, id, [this, id](const uint8_t* frame) {
      EXPECT_EQ(test::IdOf(frame), id);
      host.Record(host.handled, id);
    });
  }
  // Runs the dispatcher of `queue` over the frames, then closes the queue.
  void Dispatch(int queue, std::initializer_list<std::pair<char, uint16_t>> frames) {
    ByteQueue q;
    for (auto [kind, id] : frames) {
      auto f = MakeFrame({.kind = kind, .id = id, .body = {1, 2, 3}});
      q.Push(f.data(), f.size());
    }
    std::thread t([&] { RunDispatcher(queue, q, table, host); });
    {
      std::unique_lock<std::mutex> lock(host.mutex);
      host.changed.wait(lock, [&] { return host.handled.size() + host.unhandled.size() >= expected; });
    }
    q.Close();
    t.join();
  }
  HandlerTable table;
  FakeHost host;
  size_t expected = 0;
};

TEST_F(DispatcherTest, BeforeAccessOnlyTheAccessRequestIsHandled) {
  Handle(kAccessQueue, 0x0001);
  Handle(kAccessQueue, 0x0003);
  expected = 1;
  Dispatch(kAccessQueue, {{'A', 0x0003}, {'A', 0x2001}, {'A', 0x0001}});
  EXPECT_EQ(host.handled, std::vector<uint16_t>{0x0001});
  EXPECT_TRUE(host.unhandled.empty());  // skipped frames get no answer
}

TEST_F(DispatcherTest, HandlesInArrivalOrderAndReportsUnknownIds) {
  host.session = true;
  Handle(kTradeQueue, 0x3004);
  Handle(kTradeQueue, 0x3010);
  expected = 4;
  Dispatch(kTradeQueue, {{'T', 0x3010}, {'T', 0x1FFF}, {'T', 0x3004}, {'T', 0x3010}});
  EXPECT_EQ(host.handled, (std::vector<uint16_t>{0x3010, 0x3004, 0x3010}));
  EXPECT_EQ(host.unhandled, std::vector<uint16_t>{0x1FFF});
}

TEST_F(DispatcherTest, SkipsQuoteHubRequestsWhileQuoteHubIsMissing) {
  host.session = true;
  Handle(kQuoteQueue, 0x5000);
  Handle(kQuoteQueue, 0x5A00);
  expected = 2;
  Dispatch(kQuoteQueue, {{'Q', 0x5000}, {'Q', 0x5308}, {'Q', 0x5A00}, {'Q', 0x5A02}});
  EXPECT_EQ(host.handled, std::vector<uint16_t>{0x5A00});
  EXPECT_EQ(host.unhandled, std::vector<uint16_t>{0x5A02});
}

TEST_F(DispatcherTest, TheUnservedTableRequestGetsNoAnswer) {
  host.session = true;
  Handle(kTradeQueue, 0x4200);
  expected = 1;
  Dispatch(kTradeQueue, {{'T', 0x4220}, {'T', 0x4200}});
  EXPECT_EQ(host.handled, std::vector<uint16_t>{0x4200});
  EXPECT_TRUE(host.unhandled.empty());
}

TEST_F(DispatcherTest, AHandlerThatThrowsCostsItsFrameAndTheNextFramesAreHandled) {
  host.session = true;
  int calls = 0;
  table.Register(kTradeQueue, 0x3004, [&](const uint8_t*) {
    if (++calls == 1) throw std::bad_alloc();
    if (calls == 2) throw 7;  // not even a std::exception
    host.Record(host.handled, 0x3004);
  });
  Handle(kTradeQueue, 0x3010);
  expected = 3;
  Dispatch(kTradeQueue, {{'T', 0x3004}, {'T', 0x3010}, {'T', 0x3004}, {'T', 0x3004}, {'T', 0x1FFF}});
  EXPECT_EQ(host.handled, (std::vector<uint16_t>{0x3010, 0x3004}));
  EXPECT_EQ(host.unhandled, std::vector<uint16_t>{0x1FFF});
  ASSERT_EQ(host.failed.size(), 2u);
  EXPECT_EQ(host.failed[0].first, 0x3004);
  EXPECT_EQ(host.failed[0].second, "std::bad_alloc");
  EXPECT_EQ(host.failed[1].second, "unknown exception");
}

// Stop reports whether every thread ended within its bound: a dispatcher
// that kept waiting on its idle queue makes it false.
TEST(DispatcherSet, StopEndsIdleDispatchers) {
  HandlerTable table;
  FakeHost host;
  DispatcherSet set(table, host);
  set.Start();
  EXPECT_EQ(set.RunningThreads(), kQueueCount);
  EXPECT_TRUE(set.Stop());
  EXPECT_EQ(set.RunningThreads(), 0);
}

}  // namespace
}  // namespace servicehost
