// ServiceHost as a real process started from a temporary installation, with
// this test as its client over the platform pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <platform/Pipe.h>
#include <platform/Process.h>
#include <platform/Sync.h>

#include "ReplyChannels.h"
#include "TestSupport.h"

namespace servicehost {
namespace {

namespace fs = std::filesystem;
using test::FrameFields;
using test::MakeFrame;

// Upper bound in milliseconds for connecting, for reading and for the process to exit. The waits
// end as soon as the event comes, so a generous value costs time only when a test fails.
constexpr int kWaitMs = 20000;

using test::ReplyPipe;

// The 24-byte access record: product text from offset 0, language at 21 and 22, and the last byte
// set to 1. Language 2052 is 0x0804, stored on a little-endian machine as 04 08.
std::vector<uint8_t> AccessBody(const char* product, uint16_t language) {
  std::vector<uint8_t> body(24, 0);
  std::memcpy(body.data(), product, std::strlen(product));
  std::memcpy(body.data() + 21, &language, 2);
  body[23] = 1;
  return body;
}

// The expected answer header, field by field, as bytes.
std::vector<uint8_t> Expected(char kind, uint16_t id, uint32_t sequence, uint32_t pid, uint32_t channel,
                              uint16_t recordSize, uint16_t recordCount, int32_t error, std::vector<uint8_t> body) {
  return MakeFrame({.kind = kind, .id = id, .sequence = sequence, .pid = pid, .channel = channel,
                    .recordSize = recordSize, .recordCount = recordCount, .errorCode = error, .body = body});
}

// Copies the value in the machine's own byte order, which suits a server running on the same
// machine. It makes the 4-byte record of an access answer: the server's process id, or 0 when the
// access is refused.
std::vector<uint8_t> U32(uint32_t v) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

// Gives every test its own installation and pipe folder, so hosts of different tests cannot meet.
// The test process plays the client: it writes requests to the management pipe and reads answers
// from ReplyPipe objects, whose names are made of the server folder, the client's pid and the
// channel.
class ServiceHostProcess : public ::testing::Test {
 protected:
  // The host is not started here, so that a test can first add plug-ins, settings or environment
  // variables, which have to be in place when the process starts.
  void SetUp() override {
    pipes = test::UsePrivatePipeFolder();
    root = test::MakeTempFolder("install");
    serverFolder = test::InstallServer(root);
    pid = static_cast<uint32_t>(::getpid());
  }
  void TearDown() override {
    // The host may never have been started or may have ended by itself. The wait after Terminate
    // makes sure it is gone before its folders are removed.
    if (host && host->IsRunning()) host->Terminate();
    if (host) host->Wait(kWaitMs);
    test::RemoveTree(root);
    test::RemoveTree(pipes);
  }
  std::unique_ptr<platform::Process> StartHost() {
    std::string error;
    auto process = platform::Process::Spawn(serverFolder + "/ServiceHost", {}, serverFolder, &error);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one. Callers check the pointer instead.
    EXPECT_TRUE(process) << error;
    return process;
  }
  // Starts ServiceHost and connects as its client.
  void StartAndConnect() {
    host = StartHost();
    ASSERT_TRUE(host);
    // The client names the pipe from its own folder plus "\server".
    std::string error;
    // The host was only just spawned and may not have created its pipe yet, hence the long
    // timeout. The name mixes slashes, as root is used unchanged between the backslashes.
    manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
    ASSERT_TRUE(manager) << error;
  }
  void SendFrame(const std::vector<uint8_t>& frame) { ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size())); }
  // A clientPid of 0 stands for this test process; another value speaks for a separate client
  // process.
  std::vector<uint8_t> AccessFrame(uint32_t sequence, uint32_t channel, uint32_t clientPid = 0) {
    return MakeFrame({.kind = 'A', .id = 0x0001, .sequence = sequence, .pid = clientPid ? clientPid : pid,
                      .channel = channel, .recordSize = 24, .recordCount = 1, .body = AccessBody("korvane v9.5", 2052)});
  }
  // Joins every file in the log folder, since each start of the server writes a file of its own.
  // Comparing positions in the result makes sense only while a single host has run.
  std::string ServerLogText() {
    std::string all;
    for (const auto& name : test::ListFolder(serverFolder + "/log/Server")) all += test::ReadFile(serverFolder + "/log/Server/" + name);
    return all;
  }
  // Looks at the log once, without waiting. Call it after something that proves the line was
  // already written, such as the end of the process.
  bool LogHas(const char* text) { return ServerLogText().find(text) != std::string::npos; }
  // Installs plug-in folders: the test's fakes, or what the build staged.
  void InstallPlugins(const std::string& from, std::initializer_list<const char*> names) {
    for (const char* name : names) test::InstallPlugin(serverFolder, from, name);
  }
  void InstallFakes(std::initializer_list<const char*> names) { InstallPlugins(SERVICEHOST_FAKE_PLUGINS, names); }
  // The fakes append what they are asked to this file.
  std::string TraceFile() {
    // Call this before the host is started: the variable is set in the test process and reaches
    // the fakes only by being inherited.
    const std::string path = root + "/trace.txt";
    ::setenv("KORVANE_FAKE_TRACE", path.c_str(), 1);
    return path;
  }
  int HostPid() const { return host->pid(); }
  // Sends SIGSEGV to ServiceHost's main thread. A signal for the whole process
  // goes to any thread, and just after the connect the server is still
  // starting its threads: under ThreadSanitizer a thread that has unblocked
  // signals but not yet entered the runtime dies inside the runtime's own
  // signal handler, before the crash handler runs. The main thread has long
  // been running, and the crash handler serves every thread alike.
  void CrashHost() { ASSERT_EQ(::syscall(SYS_tgkill, HostPid(), HostPid(), SIGSEGV), 0); }

  std::string pipes, root, serverFolder;
  uint32_t pid = 0;
  // Empty until StartAndConnect, which is why TearDown checks it.
  std::unique_ptr<platform::Process> host;
  // The client's end of the management pipe.
  std::unique_ptr<platform::PipeConnection> manager;
};

TEST_F(ServiceHostProcess, AccessIsAnsweredWithTheServerProcessIdAndASecondAccessIsRefused) {
  StartAndConnect();
  // The reply pipe has to exist before the request is sent, since the server connects to it in
  // order to answer.
  ReplyPipe reply(serverFolder, pid, 1);
  SendFrame(AccessFrame(11, 1));
  // No plug-in is installed: the session opens with 950004.
  EXPECT_EQ(reply.ReadFrame(), Expected('A', 0x0002, 11, pid, 1, 4, 1, 950004, U32(HostPid())));
  SendFrame(AccessFrame(12, 1));
  // The refusal carries 0 in place of the process id. It also shows that the first access did open
  // the session in spite of its 950004.
  EXPECT_EQ(reply.ReadFrame(), Expected('A', 0x0002, 12, pid, 1, 4, 1, 950003, U32(0)));
  const std::string log = ServerLogText();
  // The "] " before and the line end after the text make each match a whole message and not a part
  // of a longer one.
  for (const char* line : {"ServiceHost程序启动", "ThreadRunConnect", "客户端接入请求", "服务插件加载", "服务端插件加载失败",
                           "服务交易对象初始化", "客户端重复接入"}) {
    EXPECT_NE(log.find(std::string("] ") + line + "\r\n"), std::string::npos) << line;
  }
  // The success line belongs to error code 0 only, and this session opened with 950004.
  EXPECT_EQ(log.find("客户端接入成功"), std::string::npos);
}

TEST_F(ServiceHostProcess, AccessBindsThePluginsInOrderAndLogoutReleasesThem) {
  // The order of this list has no bearing on the order in which the plug-ins are bound, which the
  // trace below fixes.
  InstallFakes({"MarketFeed", "AccessGateway", "TradeLedger", "QuoteHub", "SharedServices", "SettingsStore",
                "PriceWatch", "NativeGateway"});
  const std::string trace = TraceFile();
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 1);
  SendFrame(AccessFrame(7, 1));
  EXPECT_EQ(reply.ReadFrame(), Expected('A', 0x0002, 7, pid, 1, 4, 1, 0, U32(HostPid())));
  SendFrame(MakeFrame({.kind = 'A', .id = 0x0003, .sequence = 8, .pid = pid, .channel = 1}));
  EXPECT_EQ(test::IdOf(reply.ReadFrame()), 0x0004);
  // Waiting for the exit also completes the trace, whose last lines are written during shut-down.
  ASSERT_TRUE(host->Wait(kWaitMs));
  EXPECT_EQ(host->ExitCode(), 0);
  // The access line is written after the answer is sent: read the log once
  // the process has ended.
  EXPECT_TRUE(LogHas("] 客户端接入成功\r\n"));
  EXPECT_TRUE(LogHas("] 行情插件初始化\r\n"));
  // The whole text is compared, so an extra, missing or moved call fails. SharedServices is
  // created twice, the second time right after NativeGateway, yet freed once: nine CreatePluginApi
  // lines stand against eight OnPluginFree lines. MarketFeed's callbacks are removed before any
  // plug-in is freed, and the freeing goes by name in alphabetical order, not in reverse order of
  // binding.
  EXPECT_EQ(test::ReadFile(trace),
            "MarketFeed CreatePluginApi 9.5.1.1\n"
            "AccessGateway CreatePluginApi 9.x.0.1\n"
            "TradeLedger CreatePluginApi 9.5.3.1\n"
            "QuoteHub CreatePluginApi 9.5.1.1\n"
            "TradeLedger SetResetCallback set\n"
            "TradeLedger SetRowsCallback set\n"
            "QuoteHub SetSpi set\n"
            "SharedServices CreatePluginApi 1.0.0.1\n"
            "SettingsStore CreatePluginApi 9.5.0.1\n"
            "PriceWatch CreatePluginApi 9.x.0.1\n"
            "SharedServices RegisterInteract 1 set\n"
            "SharedServices RegisterInteract 3 set\n"
            "SettingsStore RegisterSpi 0 set\n"
            "SettingsStore RegisterSpi 2 set\n"
            "SettingsStore RegisterSpi 1 set\n"
            "PriceWatch RegisterSpi set\n"
            "MarketFeed SetCompany 1 korvane v9.5 2052\n"
            "MarketFeed SetAccessApi set\n"
            "MarketFeed RegisterSpi set\n"
            "MarketFeed RegisterFuncSpi set\n"
            "MarketFeed GetKLineMaxCount\n"
            "NativeGateway CreatePluginApi 9.x.0.1\n"
            "SharedServices CreatePluginApi 1.0.0.1\n"
            "NativeGateway GetTradeData\n"
            "NativeGateway RegisterSpi set\n"
            // shut-down
            "MarketFeed UnregisterSpi set\n"
            "MarketFeed UnregisterFuncSpi set\n"
            "AccessGateway OnPluginFree\n"
            "MarketFeed OnPluginFree\n"
            "NativeGateway OnPluginFree\n"
            "PriceWatch OnPluginFree\n"
            "QuoteHub OnPluginFree\n"
            "SettingsStore OnPluginFree\n"
            "SharedServices OnPluginFree\n"
            "TradeLedger OnPluginFree\n");
}

TEST_F(ServiceHostProcess, AMissingPluginGives950004AndTheSessionGoesOn) {
  // PriceWatch is the one left out.
  InstallFakes({"MarketFeed", "AccessGateway", "TradeLedger", "QuoteHub", "SharedServices", "SettingsStore",
                "NativeGateway"});
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 1);
  SendFrame(AccessFrame(1, 1));
  EXPECT_EQ(reply.ReadFrame(), Expected('A', 0x0002, 1, pid, 1, 4, 1, 950004, U32(HostPid())));
  // Registers channel 9 for 'Q' from channel 1. The answer still comes on channel 1, because an
  // answer follows its request and not the table, and it shows that the session is served after
  // the 950004.
  SendFrame(MakeFrame({.kind = 'A', .id = 0x0006, .sequence = 2, .pid = pid, .channel = 1, .recordSize = 5,
                       .recordCount = 1, .body = {'Q', 9, 0, 0, 0}}));
  EXPECT_EQ(reply.ReadFrame(), Expected('A', 0x0007, 2, pid, 1, 1, 0, 0, {}));
}

TEST_F(ServiceHostProcess, TheStandInsCompleteTheBinding) {
  InstallFakes({"MarketFeed", "TradeLedger", "QuoteHub", "SettingsStore", "PriceWatch", "NativeGateway"});
  // Two plug-ins come from the build's own output and six are fakes. Error code 0 in the answer
  // means that all eight were found and bound.
  InstallPlugins(std::string(KORVANE_DIST) + "/server/plugins", {"AccessGateway", "SharedServices"});
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 1);
  SendFrame(AccessFrame(1, 1));
  EXPECT_EQ(reply.ReadFrame(), Expected('A', 0x0002, 1, pid, 1, 4, 1, 0, U32(HostPid())));
}

TEST_F(ServiceHostProcess, AClientThatStopsReadingIsTreatedAsGone) {
  ::setenv("KORVANE_REPLY_STALL_MS", "300", 1);
  // The stall time set above is read from the environment of the new process, so it has to be set
  // before this call.
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 1);
  // This pipe exists, so the server can open it, but nothing reads from it. Channel 1 is read as
  // usual, so only channel 5 can be the cause of the exit.
  ReplyPipe stalled(serverFolder, pid, 5);
  SendFrame(AccessFrame(1, 1));
  ASSERT_FALSE(reply.ReadFrame().empty());
  // Every unknown id is answered on channel 5, whose pipe is never read.
  std::vector<uint8_t> burst;
  // An answer to an unknown id is a bare 31-byte header, so 20000 of them make about 620,000
  // bytes, enough to fill the unread pipe and stall the server's writes.
  for (int i = 0; i < 20000; ++i) {
    auto f = MakeFrame({.kind = 'T', .id = 0x1FFF, .sequence = static_cast<uint32_t>(i), .pid = pid, .channel = 5});
    burst.insert(burst.end(), f.begin(), f.end());
  }
  // The server may stop reading once it has given up on this client.
  manager->WriteAll(burst.data(), burst.size(), kWaitMs);
  ASSERT_TRUE(host->Wait(kWaitMs));
  // Giving up on a client counts as a regular end, not as a crash.
  EXPECT_EQ(host->ExitCode(), 0);
  EXPECT_TRUE(LogHas("] 客户端管道 编号:5 超过 300 毫秒未取走数据，客户端视为已退出\r\n"));
  EXPECT_TRUE(LogHas("] 客户端管道无响应，视为对方线程退出\r\n"));
}

TEST_F(ServiceHostProcess, FramesBeforeAccessGetNoAnswer) {
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 2);
  // Registration and an unknown id before the access are skipped silently;
  // the access answer is the first frame the client sees.
  SendFrame(MakeFrame({.kind = 'A', .id = 0x0006, .pid = pid, .channel = 2, .recordSize = 5, .recordCount = 1,
                       .body = {'T', 2, 0, 0, 0}}));
  SendFrame(MakeFrame({.kind = 'T', .id = 0x3004, .pid = pid, .channel = 2}));
  // Had either frame before this one been answered, that answer would be read first below, with
  // the id 0x0007 or 0x3005 in place of 0x0002.
  SendFrame(AccessFrame(1, 2));
  EXPECT_EQ(test::IdOf(reply.ReadFrame()), 0x0002);
}

TEST_F(ServiceHostProcess, RegistrationUnknownIdsAndLettersAreAnsweredByteForByte) {
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 3);
  SendFrame(AccessFrame(1, 3));
  ASSERT_EQ(test::IdOf(reply.ReadFrame()), 0x0002);
  // Several frames in one write.
  std::vector<uint8_t> batch;
  // The reader has to find the frame borders by Length, as one read may bring all three. The
  // registration includes the unknown letter 'X' and is still answered without an error.
  for (const auto& f : {MakeFrame({.kind = 'A', .id = 0x0006, .sequence = 5, .pid = pid, .channel = 3, .recordSize = 5,
                                   .recordCount = 2, .body = {'T', 7, 0, 0, 0, 'X', 8, 0, 0, 0}}),
                        MakeFrame({.kind = 'T', .id = 0x1FFF, .sequence = 6, .pid = pid, .channel = 3}),
                        MakeFrame({.kind = 'R', .id = 0x4000, .sequence = 7, .pid = pid, .channel = 3,
                                   .body = {1, 2, 3}})}) {
    batch.insert(batch.end(), f.begin(), f.end());
  }
  SendFrame(batch);
  // The letter 'R' is answered by the reader itself, the others by their
  // dispatchers: the three answers may come in any order.
  std::vector<std::vector<uint8_t>> answers;
  for (int i = 0; i < 3; ++i) answers.push_back(reply.ReadFrame());
  // Sorting by id makes the comparison independent of arrival: 0x0007, then 0x2000, then 0x4001.
  // The second is 0x1FFF plus one, so the increment carries through the whole id.
  std::sort(answers.begin(), answers.end(), [](const auto& a, const auto& b) { return test::IdOf(a) < test::IdOf(b); });
  EXPECT_EQ(answers[0], Expected('A', 0x0007, 5, pid, 3, 1, 0, 0, {}));
  EXPECT_EQ(answers[1], Expected('T', 0x2000, 6, pid, 3, 0, 0, 950001, {}));
  EXPECT_EQ(answers[2], Expected('R', 0x4001, 7, pid, 3, 0, 0, 950001, {}));
  const std::string log = ServerLogText();
  EXPECT_NE(log.find("] 注册交易通知管道\r\n"), std::string::npos);
  // 8191 is 0x1FFF in decimal.
  EXPECT_NE(log.find("] 未处理的协议 8191\r\n"), std::string::npos);
}

TEST_F(ServiceHostProcess, AFrameSplitAcrossWritesIsServedWhenComplete) {
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 4);
  // Pieces cut inside the header and inside the body; each piece is given
  // time to be read on its own.
  auto sendInPieces = [&](const std::vector<uint8_t>& frame, std::initializer_list<size_t> cuts) {
    size_t from = 0;
    // The cuts are offsets from the start of the frame and have to ascend; the remainder is sent
    // after the loop.
    for (size_t to : cuts) {
      ASSERT_TRUE(manager->WriteAll(frame.data() + from, to - from));
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      from = to;
    }
    ASSERT_TRUE(manager->WriteAll(frame.data() + from, frame.size() - from));
  };
  // The access frame has 31 + 24 = 55 bytes, so it goes out in pieces of 7, 33, 10 and 5: the
  // first ends inside the header, the next two inside the body.
  sendInPieces(AccessFrame(21, 4), {7, 40, 50});
  EXPECT_EQ(test::SequenceOf(reply.ReadFrame()), 21u);
  // A frame of only 31 bytes, sent as 1, 29 and 1. It also shows that nothing of the previous
  // frame was left over in the reader's buffer.
  sendInPieces(MakeFrame({.kind = 'Q', .id = 0x10FE, .sequence = 22, .pid = pid, .channel = 4}), {1, 30});
  EXPECT_EQ(reply.ReadFrame(), Expected('Q', 0x10FF, 22, pid, 4, 0, 0, 950001, {}));
}

TEST_F(ServiceHostProcess, LogoutEndsTheProcess) {
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 1);
  SendFrame(AccessFrame(1, 1));
  ASSERT_FALSE(reply.ReadFrame().empty());
  SendFrame(MakeFrame({.kind = 'A', .id = 0x0003, .sequence = 2, .pid = pid, .channel = 1}));
  // The logout is answered before the process ends, with one record of a single zero byte.
  EXPECT_EQ(reply.ReadFrame(), Expected('A', 0x0004, 2, pid, 1, 1, 1, 0, {0}));
  ASSERT_TRUE(host->Wait(kWaitMs));
  EXPECT_EQ(host->ExitCode(), 0);
  const std::string log = ServerLogText();
  const size_t asked = log.find("] 对方线程请求退出\r\n");
  const size_t release = log.find("] 退出释放插件\r\n");
  const size_t done = log.find("] 退出释放插件结束\r\n");
  // npos is the largest size_t, so a missing release line would pass the comparison with asked but
  // then fail the one with done. That is why only asked and done are checked for npos.
  EXPECT_NE(asked, std::string::npos);
  EXPECT_LT(asked, release);
  EXPECT_NE(done, std::string::npos);
  EXPECT_LT(release, done);
}

TEST_F(ServiceHostProcess, TheClientsDeathEndsTheProcess) {
  // The client is a separate process: its id is the one the frames carry.
  auto client = platform::Process::Spawn("/bin/sleep", {"600"});
  ASSERT_TRUE(client);
  // Ends the sleeping process even when an ASSERT leaves the test early. It is declared after
  // client and so destroyed before it, which keeps the reference valid.
  struct EndAtExit {
    platform::Process& process;
    ~EndAtExit() { process.Terminate(); }
  } endAtExit{*client};
  const uint32_t clientPid = static_cast<uint32_t>(client->pid());
  StartAndConnect();
  // The reply pipe is named after the sleeping process, since the server builds the name from the
  // pid in the access frame.
  ReplyPipe reply(serverFolder, clientPid, 1);
  SendFrame(AccessFrame(1, 1, clientPid));
  ASSERT_EQ(test::PidOf(reply.ReadFrame()), clientPid);
  // The management pipe stays open in this process, so the server cannot learn of the death from a
  // closed pipe; it has to notice that the process itself is gone.
  client->Terminate();
  ASSERT_TRUE(host->Wait(kWaitMs));
  EXPECT_EQ(host->ExitCode(), 0);
  EXPECT_TRUE(LogHas("] 对方线程退出,未收到登出请求\r\n"));
}

TEST_F(ServiceHostProcess, ASecondServiceHostInTheSameFolderExitsWithCodeZero) {
  StartAndConnect();
  auto second = StartHost();
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->Wait(kWaitMs));
  // Finding the folder already served is no error for the second process: it leaves quietly with
  // code 0.
  EXPECT_EQ(second->ExitCode(), 0);
  // The first still serves its client.
  ReplyPipe reply(serverFolder, pid, 1);
  SendFrame(AccessFrame(1, 1));
  EXPECT_EQ(test::IdOf(reply.ReadFrame()), 0x0002);
}

TEST_F(ServiceHostProcess, FramesOfASecondProcessEndTheReader) {
  StartAndConnect();
  ReplyPipe reply(serverFolder, pid, 1);
  SendFrame(AccessFrame(1, 1));
  ASSERT_FALSE(reply.ReadFrame().empty());
  // Same connection, but a different pid in the header: this alone makes the server see a second
  // client.
  SendFrame(MakeFrame({.kind = 'A', .id = 0x0006, .pid = pid + 1, .channel = 1}));
  // The server stops reading and closes its end of the management pipe.
  ASSERT_TRUE(manager->WaitReadable(kWaitMs));
  uint8_t byte;
  // Readable with nothing to read means that the other end was closed; a result above 0 would be
  // data.
  EXPECT_LE(manager->Read(&byte, 1), 0);
  // The log is checked without a further wait, so both lines have to be written before the server
  // closes the pipe.
  EXPECT_TRUE(LogHas("] 多个终端接入，管理管道退出\r\n"));
  EXPECT_TRUE(LogHas("] OnRecvData failed!!!\r\n"));
  EXPECT_TRUE(host->IsRunning());  // the client watch still runs
}

TEST_F(ServiceHostProcess, ALengthInsideTheHeaderIsASizeFault) {
  StartAndConnect();
  auto frame = AccessFrame(1, 1);
  const uint32_t length = 30;
  // Length is the 4-byte field after the one-byte Magic. The value 30 is one less than the header
  // alone, so no frame can have it.
  std::memcpy(frame.data() + 1, &length, 4);
  SendFrame(frame);
  ASSERT_TRUE(manager->WaitReadable(kWaitMs));
  uint8_t byte;
  EXPECT_LE(manager->Read(&byte, 1), 0);
  EXPECT_TRUE(LogHas("] 数据大小异常，管理管道退出\r\n"));
}

TEST_F(ServiceHostProcess, ACrashWithDumpsOnKeepsOneDump) {
  // The temporary stream is closed at the end of the statement, so the setting is on disk before
  // the host starts. The same goes for the old dump below.
  std::ofstream(root + "/config/korvane.Default.pri") << "[korvane]\r\ndmp=1\r\n";
  fs::create_directories(serverFolder + "/dmp");
  std::ofstream(serverFolder + "/dmp/20000101000000ServiceHost.dmp") << "old";
  StartAndConnect();
  CrashHost();
  ASSERT_TRUE(host->Wait(kWaitMs));
  // A death by signal is reported as 128 plus the signal number, 139 for SIGSEGV on Linux.
  EXPECT_EQ(host->ExitCode(), 128 + SIGSEGV);
  auto dumps = test::ListFolder(serverFolder + "/dmp");
  // The earlier dump has to make way for the new one, so exactly one file is left and its name is
  // not the old one.
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(dumps[0], "20000101000000ServiceHost.dmp");
  // The name starts with a 14-digit time that the test cannot predict, so only its length is
  // compared.
  EXPECT_EQ(dumps[0].size(), std::strlen("20000101000000ServiceHost.dmp"));
}

TEST_F(ServiceHostProcess, WithoutTheDumpSwitchNoDumpIsWritten) {
  StartAndConnect();
  CrashHost();
  ASSERT_TRUE(host->Wait(kWaitMs));
  // Not even the folder is created when the switch is absent.
  EXPECT_FALSE(fs::exists(serverFolder + "/dmp"));
}

}  // namespace
}  // namespace servicehost
