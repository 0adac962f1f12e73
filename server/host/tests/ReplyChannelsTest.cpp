#include "ReplyChannels.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "ServerLog.h"
#include "TestSupport.h"

namespace servicehost {
namespace {

constexpr uint32_t kClientPid = 4242;

class ReplyChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pipes = test::UsePrivatePipeFolder();
    folder = test::MakeTempFolder("reply");
    log = std::make_unique<ServerLog>(folder, this);
  }
  void TearDown() override {
    test::RemoveTree(folder);
    test::RemoveTree(pipes);
  }
  std::unique_ptr<ReplyChannels> MakeChannels(ReplyOptions options) {
    return std::make_unique<ReplyChannels>(*log, folder, kClientPid, options, [this](uint32_t channel, const char* why) {
      gone.set_value(std::to_string(channel) + " " + why);
    });
  }
  // The client's end of a reply pipe, accepted on a thread.
  std::unique_ptr<platform::PipeServer> CreateClientPipe(uint32_t channel) {
    std::string error;
    auto server = platform::PipeServer::Create(ReplyPipeName(folder, kClientPid, channel), 1, &error);
    EXPECT_TRUE(server) << error;
    return server;
  }
  std::vector<uint8_t> Frame(uint16_t id, size_t bodySize) {
    std::vector<uint8_t> body(bodySize, static_cast<uint8_t>(id));
    return test::MakeFrame({.kind = 'T', .id = id, .body = body});
  }
  std::string LogText() { return test::ReadFile(log->path()); }
  size_t LogCount(const std::string& text) {
    const std::string all = LogText();
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  std::string pipes, folder;
  std::unique_ptr<ServerLog> log;
  std::promise<std::string> gone;
};

TEST_F(ReplyChannelsTest, AMissingPipeIsLoggedAndTriedAgainOnTheNextFrame) {
  auto channels = MakeChannels(ReplyOptions{});
  auto frame = Frame(0x3006, 100);
  EXPECT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 7), -1);
  EXPECT_NE(LogText().find("连接客户端管道失败 编号:7"), std::string::npos);
  auto server = CreateClientPipe(7);
  EXPECT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 7), static_cast<int>(frame.size()));
  auto connection = server->Accept();
  ASSERT_TRUE(connection);
  std::vector<uint8_t> got(frame.size());
  ASSERT_TRUE(connection->ReadAll(got.data(), got.size()));
  EXPECT_EQ(got, frame);
}

TEST_F(ReplyChannelsTest, FramesKeepTheirOrderPerChannel) {
  auto server = CreateClientPipe(3);
  auto channels = MakeChannels(ReplyOptions{});
  std::vector<uint8_t> expected;
  for (int i = 0; i < 2000; ++i) {
    auto frame = Frame(static_cast<uint16_t>(i), (i * 37) % 3000);
    expected.insert(expected.end(), frame.begin(), frame.end());
    ASSERT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 3), static_cast<int>(frame.size()));
  }
  auto connection = server->Accept();
  ASSERT_TRUE(connection);
  std::vector<uint8_t> got(expected.size());
  ASSERT_TRUE(connection->ReadAll(got.data(), got.size()));
  EXPECT_EQ(got, expected);
}

TEST_F(ReplyChannelsTest, AStalledClientIsReportedGoneWhileOtherChannelsFlow) {
  ReplyOptions options;
  options.stallMs = 500;
  auto stalled = CreateClientPipe(1);
  auto healthy = CreateClientPipe(2);
  auto channels = MakeChannels(options);
  auto big = Frame(0x3042, 60000);
  // Channel 1's client never reads: its frames wait in the queue and the
  // socket. (On a slow machine the stall may already be reported while
  // these are sent; then the later ones are refused.)
  for (int i = 0; i < 40; ++i) channels->SendSyncEx(big.data(), big.size(), 1);
  auto stalledConnection = stalled->Accept();
  auto small = Frame(0x3006, 700);
  ASSERT_EQ(channels->SendSyncEx(small.data(), small.size(), 2), static_cast<int>(small.size()));
  auto connection = healthy->Accept();
  std::vector<uint8_t> got(small.size());
  ASSERT_TRUE(connection->ReadAll(got.data(), got.size()));
  EXPECT_EQ(got, small);
  EXPECT_EQ(gone.get_future().get(), "1 stalled");
  EXPECT_NE(LogText().find("客户端管道 编号:1 超过 500 毫秒未取走数据"), std::string::npos);
}

// A client that takes nothing while its queue is full: the sender waits for
// room, and once nothing moved for the stall time the client is gone (the
// writer's stalled write or the sender's wait, whichever ends first).
TEST_F(ReplyChannelsTest, AQueueThatStaysFullMeansTheClientIsGone) {
  ReplyOptions options;
  options.maxQueueBytes = 4 << 20;
  options.stallMs = 500;
  auto server = CreateClientPipe(5);
  auto channels = MakeChannels(options);
  auto big = Frame(0x3042, 0x1FFFF - 31);
  int result = 0;
  for (int i = 0; i < 200 && result >= 0; ++i) result = channels->SendSyncEx(big.data(), big.size(), 5);
  EXPECT_LT(result, 0);
  const std::string why = gone.get_future().get();
  EXPECT_TRUE(why == "5 stalled" || why == "5 queue full") << why;
  EXPECT_EQ(LogCount("客户端管道 编号:5 发送队列已满，等待客户端取走数据"), 1u) << LogText();
}

// A client that reads more slowly than frames come holds the sender back
// while its queue is full: every frame arrives, in order, and the client is
// never taken for gone.
TEST_F(ReplyChannelsTest, ASlowClientHoldsTheSenderBackAndGetsEveryFrame) {
  ReplyOptions options;
  options.maxQueueBytes = 2 << 20;
  auto server = CreateClientPipe(6);
  auto channels = MakeChannels(options);
  std::vector<uint8_t> expected;
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < 200; ++i) {
    frames.push_back(Frame(static_cast<uint16_t>(i), 60000 + i));
    expected.insert(expected.end(), frames.back().begin(), frames.back().end());
  }
  // The client reads 64 KiB at a time with a pause between reads: about
  // 12 MiB against a 2 MiB queue.
  std::vector<uint8_t> got;
  std::thread reader([&] {
    auto connection = server->Accept();
    if (!connection) return;
    std::vector<uint8_t> piece(65536);
    while (got.size() < expected.size()) {
      const size_t n = std::min(piece.size(), expected.size() - got.size());
      if (!connection->ReadAll(piece.data(), n)) return;
      got.insert(got.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (const auto& frame : frames)
    EXPECT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 6), static_cast<int>(frame.size()));
  reader.join();
  EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size() << " bytes";
  EXPECT_NE(LogText().find("客户端管道 编号:6 发送队列已满，等待客户端取走数据"), std::string::npos) << LogText();
  EXPECT_EQ(LogText().find("客户端视为已退出"), std::string::npos) << LogText();
  EXPECT_EQ(gone.get_future().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
}

TEST_F(ReplyChannelsTest, CloseAllFlushesWhatIsQueuedAndRefusesLaterFrames) {
  auto server = CreateClientPipe(9);
  auto channels = MakeChannels(ReplyOptions{});
  auto frame = Frame(0x0004, 1);
  ASSERT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 9), static_cast<int>(frame.size()));
  auto connection = server->Accept();
  channels->CloseAll();
  std::vector<uint8_t> got(frame.size());
  ASSERT_TRUE(connection->ReadAll(got.data(), got.size()));
  EXPECT_EQ(got, frame);
  EXPECT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 9), -1);
  EXPECT_NE(LogText().find("程序退出中，请求失败"), std::string::npos);
}

TEST_F(ReplyChannelsTest, APipeTheClientClosedIsOpenedAgainWhenItReturns) {
  auto channels = MakeChannels(ReplyOptions{});
  auto frame = Frame(0x3006, 10);
  {
    auto server = CreateClientPipe(4);
    ASSERT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 4), static_cast<int>(frame.size()));
    auto connection = server->Accept();
    std::vector<uint8_t> got(frame.size());
    ASSERT_TRUE(connection->ReadAll(got.data(), got.size()));
  }  // the client closes its end
  auto server = CreateClientPipe(4);
  // Writes into the dead connection fail (logged) until the writer reopens.
  std::unique_ptr<platform::PipeConnection> connection;
  std::atomic<bool> accepted{false};
  std::thread accept([&] {
    connection = server->Accept();
    accepted = true;
  });
  // A send may also answer -1 while the writer finds the old connection dead
  // and reopens: keep sending until the new pipe is taken, within a bound.
  for (int i = 0; !accepted && i < 1000000; ++i) {
    channels->SendSyncEx(frame.data(), frame.size(), 4);
    std::this_thread::yield();
  }
  if (!accepted) server->Close();  // wakes Accept so the test fails instead of hanging
  accept.join();
  ASSERT_TRUE(connection);
  std::vector<uint8_t> got(frame.size());
  ASSERT_TRUE(connection->ReadAll(got.data(), got.size()));
  EXPECT_EQ(got, frame);
}

// A socket file that is bound but not yet listening: connecting to it fails
// until Listen, and its inode stays the same.
class UnreadyPipe {
 public:
  explicit UnreadyPipe(const std::string& pipeName) {
    path_ = platform::PipeSocketPath(pipeName);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path_.c_str(), sizeof(addr.sun_path) - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  ~UnreadyPipe() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  bool bound() const { return bound_; }
  void Listen() { ASSERT_EQ(::listen(fd_, 4), 0); }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

// A channel whose open failed is not tried again within the interval while
// its pipe is unchanged (even though it could now be opened), and the
// failure is logged once however many frames were refused.
TEST_F(ReplyChannelsTest, AFailedOpenIsTriedAgainOnlyAfterTheIntervalAndLoggedOnce) {
  const struct {
    int reopenMs;
    bool sentAfterListen;
  } cases[] = {{60000, false}, {0, true}};
  uint32_t channel = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reopenMs);
    ++channel;
    ReplyOptions options;
    options.reopenMs = c.reopenMs;
    auto channels = MakeChannels(options);
    UnreadyPipe pipe(ReplyPipeName(folder, kClientPid, channel));
    ASSERT_TRUE(pipe.bound());
    auto frame = Frame(0x3006, 10);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(channels->SendSyncEx(frame.data(), frame.size(), channel), -1);
    const std::string failed = "连接客户端管道失败 编号:" + std::to_string(channel);
    EXPECT_EQ(LogCount(failed), 1u);
    pipe.Listen();
    const int sent = channels->SendSyncEx(frame.data(), frame.size(), channel);
    EXPECT_EQ(sent, c.sentAfterListen ? static_cast<int>(frame.size()) : -1);
    EXPECT_EQ(LogCount(failed), 1u);
    channels->CloseAll();
  }
  EXPECT_EQ(LogCount("写管道创建失败"), 2u);
}

// Senders that race CloseAll either get their frame in before it or are
// refused: none opens a writer after the map was emptied.
TEST_F(ReplyChannelsTest, SendersRacingCloseAllLeaveNoWriterBehind) {
  for (int round = 0; round < 10; ++round) {
    auto channels = MakeChannels(ReplyOptions{});
    std::atomic<bool> started{false};
    std::vector<std::thread> senders;
    for (uint32_t t = 0; t < 4; ++t) {
      senders.emplace_back([&, t] {
        auto frame = Frame(0x3006, 10);
        for (int i = 0; i < 200; ++i) {
          channels->SendSyncEx(frame.data(), frame.size(), 100 + t * 1000 + static_cast<uint32_t>(i));
          started = true;
        }
      });
    }
    while (!started) std::this_thread::yield();
    channels->CloseAll();
    const size_t left = channels->WriterCount();
    for (auto& s : senders) s.join();
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(channels->WriterCount(), 0u);
  }
}

// CloseAll waits for a channel whose client reads nothing; meanwhile a
// sender on another channel is refused at once instead of waiting for the
// drain.
TEST_F(ReplyChannelsTest, ACloseAllDrainingAStalledChannelDoesNotHoldUpOtherSenders) {
  ReplyOptions options;
  options.drainMs = 30000;
  auto stalled = CreateClientPipe(1);
  auto healthy = CreateClientPipe(2);
  auto channels = MakeChannels(options);
  auto big = Frame(0x3042, 60000);
  size_t queued = 0;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(channels->SendSyncEx(big.data(), big.size(), 1), static_cast<int>(big.size()));
    queued += big.size();
  }
  auto small = Frame(0x3006, 10);
  ASSERT_EQ(channels->SendSyncEx(small.data(), small.size(), 2), static_cast<int>(small.size()));
  // Channel 2's client reads everything until its pipe is closed.
  std::thread reader([&] {
    auto connection = healthy->Accept();
    uint8_t buffer[4096];
    while (connection && connection->Read(buffer, sizeof(buffer)) > 0) {
    }
  });
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    channels->CloseAll();
    closed = true;
  });
  // Sends on channel 2 go through until CloseAll has begun, then are refused.
  while (channels->SendSyncEx(small.data(), small.size(), 2) != -1) std::this_thread::yield();
  EXPECT_FALSE(closed.load());
  // Reading channel 1 ends the drain.
  auto connection = stalled->Accept();
  ASSERT_TRUE(connection);
  std::vector<uint8_t> got(queued);
  EXPECT_TRUE(connection->ReadAll(got.data(), got.size()));
  closer.join();
  reader.join();
  EXPECT_TRUE(closed.load());
}

// A sender on a thread that other subscribers share (FullQueue::kHold) is
// not held back by a client that reads nothing: its frames go past the
// bound, up to the hold bound. A sender of the client's own (kWait) on the
// same channel waits until the client reads. The client gets every frame,
// in the order they were queued, and is never taken for gone.
TEST_F(ReplyChannelsTest, ASenderThatMustNotWaitQueuesPastTheBoundAndEveryFrameArrivesInOrder) {
  ReplyOptions options;
  options.maxQueueBytes = 1 << 20;
  options.holdBytes = 8 << 20;
  options.stallMs = 60000;  // a sender held back wrongly fails with -3 (or hangs), it never passes
  auto server = CreateClientPipe(8);
  auto channels = MakeChannels(options);
  std::vector<uint8_t> expected;
  uint16_t id = 0;
  // About 3 MiB while the client takes nothing.
  for (size_t queued = 0; queued < (size_t{3} << 20);) {
    auto frame = Frame(id++, 60000);
    expected.insert(expected.end(), frame.begin(), frame.end());
    ASSERT_EQ(channels->SendSyncEx(frame.data(), frame.size(), 8, FullQueue::kHold), static_cast<int>(frame.size()));
    queued += frame.size();
  }
  EXPECT_NE(LogText().find("客户端管道 编号:8 发送队列已满，等待客户端取走数据"), std::string::npos) << LogText();
  // The client's own sender waits for the client; its frame comes after
  // those queued before it.
  auto last = Frame(id++, 5000);
  expected.insert(expected.end(), last.begin(), last.end());
  std::atomic<bool> sent{false};
  std::thread waiting([&] {
    EXPECT_EQ(channels->SendSyncEx(last.data(), last.size(), 8), static_cast<int>(last.size()));
    sent = true;
  });
  auto connection = server->Accept();
  ASSERT_TRUE(connection);
  std::vector<uint8_t> got(expected.size());
  EXPECT_TRUE(connection->ReadAll(got.data(), got.size()));
  waiting.join();
  EXPECT_TRUE(sent.load());
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(LogText().find("客户端视为已退出"), std::string::npos) << LogText();
  EXPECT_EQ(gone.get_future().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
}

}  // namespace
}  // namespace servicehost
