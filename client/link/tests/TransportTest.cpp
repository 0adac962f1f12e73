// The pipe transport and the server watch: the end of the server process,
// a server that stops reading, and reply pipes that close.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <platform/Process.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::MakeFrame;

class Transport : public ::testing::Test {
 protected:
  void Build(int writeTimeoutMs = 10000) {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(
        TLinkOptions{.clientFolder = install.root, .writeTimeoutMs = writeTimeoutMs});
    link->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events));
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  void Accept(std::uint32_t serverPid, bool registrations = true) {
    server->Send(0, MakeFrame({.id = 0x0002, .recordSize = 4, .recordCount = 1, .body = test::U32(serverPid)}));
    if (!registrations) return;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0006);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }

  test::TempInstall install;
  test::RecordingEventSpi events;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(Transport, EndOfTheServerProcessRaisesServerGoneOnce) {
  std::unique_ptr<platform::Process> fakeHost = platform::Process::Spawn("/bin/sleep", {"60"});
  ASSERT_TRUE(fakeHost);
  Build();
  Accept(static_cast<std::uint32_t>(fakeHost->pid()));
  ASSERT_TRUE(fakeHost->Terminate());
  ASSERT_TRUE(events.WaitFor("event 18"));
  // The stand-in server still reads its pipe, yet the link counts as closed
  // from the moment the event is raised.
  EXPECT_EQ(link->SpreadConfigGet(), -2);
  // The readers stop with the transport; a later report of the same end
  // (the exit notice, a stuck write) raises nothing more.
  link->Core().OnServerGone();
  link->Core().OnTransportStuck();
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"event 18"}));
  EXPECT_NE(test::DataLogText(install.root).find("对方线程退出 " + std::to_string(fakeHost->pid())),
            std::string::npos);
}

TEST_F(Transport, AServerProcessThatIsAlreadyGoneRaisesServerGone) {
  std::unique_ptr<platform::Process> ended = platform::Process::Spawn("/bin/true", {});
  ASSERT_TRUE(ended);
  ASSERT_TRUE(ended->Wait(test::kWaitMs));
  const auto pid = static_cast<std::uint32_t>(ended->pid());
  ended.reset();  // reaped: the id names no process now
  Build();
  // The watch may find the process gone before the registrations are
  // written, and then they fail as every write after it does.
  Accept(pid, false);
  ASSERT_TRUE(events.WaitFor("event 18"));
  EXPECT_EQ(link->SpreadConfigGet(), -2);
  EXPECT_NE(test::DataLogText(install.root).find("对方线程退出 "), std::string::npos);
}

TEST_F(Transport, ServerProcessIdZeroStartsNoWatch) {
  Build();
  Accept(0);
  server->Send(0, MakeFrame({.id = 0x0007}));
  ASSERT_EQ(test::IdOf(server->ReadUntil(0x2001)), 0x2001);
  EXPECT_TRUE(events.Calls().empty());
}

TEST_F(Transport, ClosedReplyPipeClosesTheTransport) {
  Build();
  server->Send(0, {});  // connect reply pipe 0
  server.reset();        // the server's ends close
  ASSERT_TRUE(test::PollUntil([&] { return link->SpreadConfigGet() == -2; }));
  // The reader writes its last lines as it leaves, which may be after the
  // transport is already closed.
  std::string pipeLog;
  EXPECT_TRUE(test::PollUntil([&] {
    pipeLog = test::PipeLogText(install.root);
    return pipeLog.find("线程退出 pipeID:0") != std::string::npos;
  }));
  EXPECT_NE(pipeLog.find("异步读操作失败 管道:0 ErrorID:109"), std::string::npos);
  EXPECT_NE(pipeLog.find("异步请求失败,管道已关闭 "), std::string::npos);
}

// At exit the client logs out and ServiceHost ends: its ends of the reply
// pipes closing then is the session's end, not a failed read.
TEST_F(Transport, ReplyPipesClosingAfterTheLogoutEndTheirReadersQuietly) {
  Build();
  Accept(0);
  link->Core().SendLogout();
  ASSERT_EQ(test::IdOf(server->ReadUntil(0x0003)), 0x0003);
  server.reset();
  std::string pipeLog;
  ASSERT_TRUE(test::PollUntil([&] {
    pipeLog = test::PipeLogText(install.root);
    return pipeLog.find("线程退出 pipeID:0") != std::string::npos;
  }));
  EXPECT_EQ(pipeLog.find("异步读操作失败"), std::string::npos) << pipeLog;
}

TEST_F(Transport, AServerThatStopsReadingIsTreatedAsGone) {
  Build(200);
  std::vector<korvane::TSpreadConfig> rows(174);
  int result = 0;
  for (int i = 0; i < 200 && result == 0; ++i) result = link->SpreadConfigAdd(rows.data(), 174, 0);
  EXPECT_EQ(result, -3);
  ASSERT_TRUE(events.WaitFor("event 18"));
  EXPECT_EQ(link->SpreadConfigGet(), -2);
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"event 18"}));
  EXPECT_NE(test::DataLogText(install.root).find("管理管道写超时"), std::string::npos);
}

TEST_F(Transport, ConcurrentWritesNamingANewPipeCreateOneReader) {
  Build();
  std::vector<std::thread> threads;
  std::atomic<int> written{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (link->Core().Send({.kind = 'T', .id = 0x60A4, .pipe = 6, .recordSize = 1, .recordCount = 0}) == 0) ++written;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(written.load(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x60A4);
  // The one pipe 6 serves frames.
  server->Send(6, MakeFrame({.id = 0x0005}));
  EXPECT_TRUE(events.WaitFor("event 18"));
  EXPECT_EQ(link->SpreadConfigGet(), -2);
  // Every reader leaves one line as it ends; a second reader of pipe 6
  // (made and then replaced, or left running) would leave a second.
  link.reset();
  EXPECT_EQ(test::Occurrences(test::PipeLogText(install.root), "线程退出 pipeID:6\r\n"), 1u);
}

}  // namespace
}  // namespace clientlink
