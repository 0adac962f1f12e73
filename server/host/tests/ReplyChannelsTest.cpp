#include "ReplyChannels.h"

#include <gtest/gtest.h>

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

TEST_F(ReplyChannelsTest, AFullQueueMeansTheClientIsGone) {
  ReplyOptions options;
  options.maxQueueBytes = 4 << 20;
  auto server = CreateClientPipe(5);
  auto channels = MakeChannels(options);
  auto big = Frame(0x3042, 0x1FFFF - 31);
  int result = 0;
  for (int i = 0; i < 200 && result >= 0; ++i) result = channels->SendSyncEx(big.data(), big.size(), 5);
  EXPECT_EQ(result, -3);
  EXPECT_EQ(gone.get_future().get(), "5 queue full");
  EXPECT_NE(LogText().find("客户端管道发送队列已满 编号:5"), std::string::npos);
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

}  // namespace
}  // namespace servicehost
