// The session handlers and the shared frame builders of TServerManager, in
// this process, with the test as the client on real reply pipes.
#include "ServerManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "ReplyChannels.h"
#include "ServerMember.h"
#include "TestSupport.h"

namespace servicehost {
namespace {

using test::MakeFrame;

class ServerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pipes = test::UsePrivatePipeFolder();
    folder = test::MakeTempFolder("manager");
    pid = static_cast<uint32_t>(::getpid());
    manager = std::make_unique<TServerManager>(folder);
  }
  void TearDown() override {
    // The manager goes before its folder, because its log file lives in there.
    manager.reset();
    test::RemoveTree(folder);
    test::RemoveTree(pipes);
  }
  // An access body is one 24-byte record: the product text from offset 0, padded with zeros, and
  // the language in bytes 21 and 22. The text must stay below 21 bytes or the language overwrites
  // its end; "korvane v9.5" takes 12.
  std::vector<uint8_t> Access(const char* product, uint16_t language, uint32_t channel = 1) {
    std::vector<uint8_t> body(24, 0);
    std::memcpy(body.data(), product, std::strlen(product));
    std::memcpy(body.data() + 21, &language, 2);
    return MakeFrame({.kind = 'A', .id = 1, .pid = pid, .channel = channel, .recordSize = 24, .recordCount = 1,
                      .body = body});
  }
  // Builds one 5-byte record per pair, the letter followed by the channel with its lowest byte
  // first, so {'X', 99} becomes 'X' 63 00 00 00 in hex. The handler is called directly on this
  // thread, so the channel table can be checked as soon as this returns.
  void Register(std::initializer_list<std::pair<char, uint32_t>> regs) {
    std::vector<uint8_t> body;
    for (auto [letter, channel] : regs) {
      body.push_back(static_cast<uint8_t>(letter));
      for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(channel >> (8 * i)));
    }
    manager->OnRegisterPipeReq(MakeFrame({.kind = 'A', .id = 6, .pid = pid, .channel = 1, .recordSize = 5,
                                          .recordCount = static_cast<uint16_t>(regs.size()), .body = body})
                                   .data());
  }
  // Opens the session; the access answer goes to channel 1.
  std::unique_ptr<platform::PipeConnection> OpenSession() {
    // The pipe has to exist before the access request is handled, since the answer is sent from
    // inside that call. The 35 bytes read afterwards are the 31-byte header and a 4-byte body;
    // taking them here leaves the connection at the start of whatever frame a test causes next.
    auto server = platform::PipeServer::Create(ReplyPipeName(folder, pid, 1), 1);
    manager->OnAccessReq(Access("korvane v9.5", 2052).data());
    auto connection = server->Accept();
    std::vector<uint8_t> answer(35);
    EXPECT_TRUE(connection->ReadAll(answer.data(), answer.size()));
    return connection;
  }
  // Reads the header first to learn the size of the rest. Length counts the header too, so a frame
  // of Length 35 has 4 bytes left to read and one of 31 has none. A connection that ends early
  // gives an empty vector, which no real frame equals.
  std::vector<uint8_t> ReadFrame(platform::PipeConnection& connection) {
    std::vector<uint8_t> frame(31);
    if (!connection.ReadAll(frame.data(), 31)) return {};
    frame.resize(test::HeaderOf(frame).Length);
    if (frame.size() > 31 && !connection.ReadAll(frame.data() + 31, frame.size() - 31)) return {};
    return frame;
  }
  // Passing no request makes BuildFrameHeader pick the channel from the registration table by id,
  // so the table can be probed without sending anything.
  uint32_t NotificationChannel(uint16_t id) {
    uint8_t frame[31] = {};
    manager->BuildFrameHeader(frame, nullptr, 'T', id, 1, 0, 31);
    return test::HeaderOf(frame).Channel;
  }

  std::string pipes, folder;
  uint32_t pid = 0;
  std::unique_ptr<TServerManager> manager;
};

TEST_F(ServerManagerTest, RegistrationFillsTheChannelTableAndItsDefaults) {
  // 'X' is a letter without a meaning here: it must neither disturb the letters beside it nor make
  // channel 99 turn up for an id checked below.
  Register({{'Q', 2}, {'T', 3}, {'X', 99}});
  EXPECT_EQ(NotificationChannel(0x5000), 2u);  // charts follow the quote channel
  EXPECT_EQ(NotificationChannel(0x4006), 3u);  // tables follow the trade channel
  Register({{'R', 9}, {'U', 8}, {'A', 7}});
  Register({{'T', 4}, {'H', 5}});  // a later 'T' or 'Q' keeps the 'R' and 'U' set before
  // The cases sit on both sides of each border. Two borders fall after a round number: 0x1000
  // still gives 0 while 0x1001 gives the 'H' channel 5, and 0x2000 still gives 5 while 0x2001
  // gives the 'A' channel 7. From 0x6000 up the 'T' channel 4 is used again.
  struct Case {
    uint16_t id;
    uint32_t channel;
  } cases[] = {{0x0100, 0}, {0x1000, 0}, {0x1001, 5}, {0x2000, 5}, {0x2001, 7}, {0x2FFF, 7}, {0x3000, 4},
               {0x3FFF, 4}, {0x4000, 9}, {0x4FFF, 9}, {0x5000, 8}, {0x5FFF, 8}, {0x6000, 4}, {0xFFFF, 4}};
  for (const Case& c : cases) EXPECT_EQ(NotificationChannel(c.id), c.channel) << std::hex << c.id;
}

TEST_F(ServerManagerTest, AnAnswerCopiesTheRequestsSequenceProcessAndChannel) {
  // As a notification, 0x3000 would go to this channel 3. The answer must carry the request's 6
  // instead, which shows that a request takes precedence over the table.
  Register({{'T', 3}});
  auto request = MakeFrame({.kind = 'T', .id = 0x2FFF, .sequence = 77, .pid = 1234, .channel = 6});
  uint8_t frame[40] = {};
  // Two records of 4 bytes after the 31-byte header make the length 39. The caller passes this
  // total, and it is stored as given.
  manager->BuildFrameHeader(frame, request.data(), 'T', 0x3000, 2, 4, 39);
  const auto h = test::HeaderOf(frame);
  // Packed fields are copied out before comparing (no reference to them).
  EXPECT_EQ(uint32_t{h.Sequence}, 77u);
  EXPECT_EQ(uint32_t{h.ClientProcessId}, 1234u);
  EXPECT_EQ(uint32_t{h.Channel}, 6u);
  EXPECT_EQ(uint32_t{h.Length}, 39u);
  EXPECT_EQ(h.Magic, '#');
  EXPECT_EQ(uint16_t{h.Version}, 1);
}

TEST_F(ServerManagerTest, BeforeTheAccessNothingIsSent) {
  uint8_t frame[31] = {};
  manager->BuildFrameHeader(frame, nullptr, 'A', 0x2001, 0, 0, 31);
  // The failure is reported twice: as -1 to the caller and as a line in the log.
  EXPECT_EQ(manager->Send(frame, 31, 1), -1);
  EXPECT_NE(test::ReadFile(manager->log().path()).find("] SendSyncEx fail\r\n"), std::string::npos);
}

// The first request must stay unanswered. Had it been answered, that frame would be the first on
// the pipe and the comparison with the answer to 0x5A00 would fail, so no waiting for silence is
// needed. An answer's id is the request's plus one, and the result travels as a 4-byte record in
// the body.
TEST_F(ServerManagerTest, AnswerResultSkipsTheIdsThatTakeNoAnswer) {
  auto client = OpenSession();
  manager->AnswerResult(MakeFrame({.kind = 'Q', .id = 0x5000, .pid = pid, .channel = 1}).data(), 5);
  manager->AnswerResult(MakeFrame({.kind = 'Q', .id = 0x5A00, .sequence = 4, .pid = pid, .channel = 1}).data(), -7);
  int32_t value = -7;
  std::vector<uint8_t> body(4);
  std::memcpy(body.data(), &value, 4);
  EXPECT_EQ(ReadFrame(*client), MakeFrame({.kind = 'Q', .id = 0x5A01, .sequence = 4, .pid = pid, .channel = 1,
                                           .recordSize = 4, .recordCount = 1, .body = body}));
}

TEST_F(ServerManagerTest, SendFrameSetsLengthAndMoreFollows) {
  auto client = OpenSession();
  // Room for the header, 10 bytes ahead of the records, and 3 records of 20 bytes: 101 in all.
  std::vector<uint8_t> frame(31 + 10 + 3 * 20, 0);
  manager->BuildFrameHeader(frame.data(), nullptr, 'H', 0x1202, 3, 20, 0);
  auto h = test::HeaderOf(frame);
  // No channel was registered by this test, so the header is pointed at channel 1, where the
  // client listens. The header is packed, hence the copy out and back instead of a cast.
  h.Channel = 1;
  std::memcpy(frame.data(), &h, sizeof(h));
  // 41 is where the records begin. The header was built with length 0, so SendFrame has to work
  // out 41 + 3 * 20 = 101 itself from the record count and size. Passing false for the second
  // argument is what sets MoreFollows to 1.
  EXPECT_EQ(manager->SendFrame(frame.data(), false, 41), static_cast<int>(frame.size()));
  const auto sent = ReadFrame(*client);
  ASSERT_EQ(sent.size(), frame.size());
  EXPECT_EQ(uint32_t{test::HeaderOf(sent).Length}, 101u);
  EXPECT_EQ(test::HeaderOf(sent).MoreFollows, 1);
}

// The product text decides the format flag and the language decides the code page, independently:
// v8.5 differs from v9.5 only in the flag, and of the three languages only 1028 gives 950, while
// 1033 gets 936 just as 2052 does.
TEST(ServerManagerAccess, ProductTextAndLanguageSetTheClientFormatAndCodePage) {
  struct Case {
    const char* product;
    uint16_t language;
    uint8_t newFormat;
    unsigned codePage;
  } cases[] = {{"korvane v9.5", 2052, 1, 936}, {"korvane v8.5", 2052, 0, 936},
               {"korvane v9.5", 1033, 1, 936}, {"korvane v9.5", 1028, 1, 950}};
  const std::string pipes = test::UsePrivatePipeFolder();
  for (const Case& c : cases) {
    const std::string folder = test::MakeTempFolder("access");
    {
      // The inner block ends the manager before its folder is removed.
      TServerManager manager(folder);
      std::vector<uint8_t> body(24, 0);
      std::memcpy(body.data(), c.product, std::strlen(c.product));
      std::memcpy(body.data() + 21, &c.language, 2);
      manager.OnAccessReq(MakeFrame({.kind = 'A', .id = 1, .pid = static_cast<uint32_t>(::getpid()), .channel = 1,
                                     .recordSize = 24, .recordCount = 1, .body = body})
                              .data());
      EXPECT_EQ(manager.newClientFormat(), c.newFormat) << c.product;
      EXPECT_EQ(manager.clientCodePage(), c.codePage) << c.language;
      EXPECT_EQ(manager.RegisteredClient(), static_cast<uint32_t>(::getpid()));
      // Without ServerModuleLoader the loader is missing and the session opens with 950004.
      const std::string log = test::ReadFile(manager.log().path());
      EXPECT_NE(log.find("] 插件管理器加载失败\r\n"), std::string::npos);
      EXPECT_NE(log.find("] 服务端插件加载失败\r\n"), std::string::npos);
      EXPECT_TRUE(manager.SessionOpen());
    }
    test::RemoveTree(folder);
  }
  test::RemoveTree(pipes);
}

TEST(ServerManagerAccess, AnAccessWithoutRecordsIsIgnored) {
  const std::string pipes = test::UsePrivatePipeFolder();
  const std::string folder = test::MakeTempFolder("access");
  {
    TServerManager manager(folder);
    // With no record there is no product or language to read, so the request must leave no trace:
    // neither an open session nor the sender's pid 99.
    manager.OnAccessReq(MakeFrame({.kind = 'A', .id = 1, .pid = 99, .channel = 1}).data());
    EXPECT_FALSE(manager.SessionOpen());
    EXPECT_EQ(manager.RegisteredClient(), 0u);
  }
  test::RemoveTree(folder);
  test::RemoveTree(pipes);
}

}  // namespace
}  // namespace servicehost

namespace servicehost {
namespace {

// The management pipe's reader with the manager behind it, the test as the
// client: a client that logs out and then closes its end ends the session
// as every exit does, which is no failed read; a client that closes without
// a word is one.
class ManagementPipeEnd : public ::testing::Test {
 protected:
  // The order matters: the private pipe folder comes before any pipe is made, and the management
  // pipe exists before the threads that serve it start and before the client connects.
  void SetUp() override {
    pipes = test::UsePrivatePipeFolder();
    folder = test::MakeTempFolder("pipe-end");
    manager = std::make_unique<TServerManager>(folder);
    ASSERT_TRUE(manager->CreateManagerPipe());
    manager->StartThreads();
    client = platform::ConnectPipe(manager->ManagerPipeName(), 2000);
    ASSERT_TRUE(client);
  }
  void TearDown() override {
    client.reset();
    manager.reset();
    test::RemoveTree(folder);
    test::RemoveTree(pipes);
  }
  std::string Log() const { return test::ReadFile(manager->log().path()); }

  std::string pipes, folder;
  std::unique_ptr<TServerManager> manager;
  std::unique_ptr<platform::PipeConnection> client;
};

TEST_F(ManagementPipeEnd, ClosingAfterTheLogoutIsNoFailedRead) {
  // No access came before this logout, so it has to be noted even without an open session.
  const auto logout = test::MakeFrame({.kind = 'A', .id = 3, .pid = static_cast<uint32_t>(::getpid()),
                                       .recordSize = 1, .recordCount = 1, .body = {0}});
  ASSERT_TRUE(client->WriteAll(logout.data(), logout.size()));
  // The reader has read the logout.
  for (int i = 0; i < 2000 && !manager->ClientLoggedOut(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above is bounded at 2000 rounds of 5 ms, about 10 seconds; this turns a timeout into
  // a failure of its own.
  ASSERT_TRUE(manager->ClientLoggedOut());
  client.reset();
  // The reader has seen the end, or is woken by the stop and joined here.
  manager->StopThreads();
  // A missing line proves something only once the reader can write no more, which is why the
  // threads are stopped before the log is read.
  EXPECT_EQ(Log().find("异步读操作失败"), std::string::npos) << Log();
}

TEST_F(ManagementPipeEnd, ClosingWithoutALogoutIsAFailedRead) {
  client.reset();
  std::string log;
  // The expected line is itself the signal to stop waiting, so the log is read again each round
  // until it appears or the rounds run out. The threads need not be stopped first, as they must be
  // when a line is expected to be absent.
  for (int i = 0; i < 2000 && log.find("异步读操作失败 ErrorID:109") == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    log = Log();
  }
  EXPECT_NE(log.find("异步读操作失败 ErrorID:109"), std::string::npos) << log;
}

}  // namespace
}  // namespace servicehost
