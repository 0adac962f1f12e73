// Start-up and access sequence over real pipes, with the test playing
// ServiceHost: the access request, refusals, the five registrations, the
// first registration answer and the access-data initialisation.
#include <gtest/gtest.h>

#include <korvane/LangPackApi.h>
#include <korvane/LoginDeskApi.h>
#include <korvane/VornApi.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::HeaderOf;
using test::MakeFrame;

// LoginDesk's stored quote account, password masked as LoginDesk keeps it.
class FakeLoginDesk : public korvane::IAuthent {
 public:
  void GetQuoteAccount(void* out203) override {
    auto* r = static_cast<std::uint8_t*>(out203);
    std::memcpy(r, "quser", 5);
    const char* password = "secret9";
    for (int i = 0; password[i]; ++i) r[101 + i] = static_cast<std::uint8_t>(password[i] + korvane::kLoginDeskMask);
    r[202] = 1;
  }
  void CheckAccountStatus() override {}
  void ShowQuoteLogin() override {}
};

class FixedLang : public ILangPack {
 public:
  explicit FixedLang(int id) : id_(id) {}
  bool SetModule(const wchar_t*) override { return true; }
  int GetLangId() override { return id_; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return L""; }
  const wchar_t* GetString(int, int) override { return L""; }
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }

 private:
  int id_;
};

class AccessSequence : public ::testing::Test {
 protected:
  void Build(const char* package = "000105", int mode = 0) {
    test::WriteFile(install.Config() + "/korvane.Default.pub",
                    std::string("[korvane]\r\npackage=") + package + "\r\nmode=" + std::to_string(mode) + "\r\n");
    server = std::make_unique<test::FakeServer>(install.root);
    services.loginDesk.store(&loginDesk);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root, .services = &services});
    link->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events));
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  Bytes StartAndReadAccess() {
    EXPECT_EQ(link->Start(false), 0);
    return server->ReadFrame();
  }
  // Answers the access request and reads the five registrations.
  std::vector<Bytes> Accept(std::uint32_t serverPid = 0) {
    server->Send(0, MakeFrame({.id = 0x0002, .pid = pid(), .recordSize = 4, .recordCount = 1, .body = test::U32(serverPid)}));
    std::vector<Bytes> frames;
    for (int i = 0; i < 5; ++i) frames.push_back(server->ReadFrame());
    return frames;
  }
  void SendToClient(std::uint16_t id, std::int32_t error = 0, Bytes body = {}, std::uint32_t pipe = 0) {
    const auto size = static_cast<std::uint16_t>(body.size());
    server->Send(pipe, MakeFrame({.id = id, .pid = pid(), .recordSize = size, .recordCount = std::uint16_t(size ? 1 : 0),
                                  .error = error, .body = body}));
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(::getpid()); }
  std::string Log() { return test::DataLogText(install.root); }

  test::TempInstall install;
  TPluginServices services;
  FakeLoginDesk loginDesk;
  test::RecordingEventSpi events;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(AccessSequence, AccessRequestCarriesTheVersionTextOfThePackage) {
  struct Case {
    const char* package;
    const char* version;
  };
  for (const Case& c : {Case{"000105", "korvane v9.5"}, Case{"000149", "zquant v9.5"}, Case{"000150", "zquant v9.5"},
                        Case{"0001490", "korvane v9.5"}}) {
    test::TempInstall own;
    install.root.swap(own.root);
    Build(c.package);
    const Bytes frame = StartAndReadAccess();
    Bytes body = test::Text(c.version, 21);
    body.push_back(0x04);  // 2052 without the language service
    body.push_back(0x08);
    body.push_back(0);     // mode
    EXPECT_EQ(frame, MakeFrame({.kind = 'A', .id = 0x0001, .sequence = 1, .pid = pid(), .channel = 0,
                                .recordSize = 24, .recordCount = 1, .body = body}))
        << c.package;
    EXPECT_EQ(frame.size(), 55u);
    TearDown();
    install.root.swap(own.root);
  }
}

TEST_F(AccessSequence, NoServerGivesMinusThreeWithBothLogLines) {
  test::WriteFile(install.Config() + "/korvane.Default.pub", "[korvane]\r\n");
  link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root, .services = &services});
  EXPECT_EQ(link->Start(false), -3);
  EXPECT_NE(Log().find("] 建立管道连接失败，返回\r\n"), std::string::npos);
  EXPECT_NE(test::PipeLogText(install.root).find("] 连接管理管道失败\r\n"), std::string::npos);
  // Nothing is connected: a request waits for the server, written nowhere.
  EXPECT_EQ(link->SpreadConfigGet(), 0);
  EXPECT_EQ(link->Core().HeldRequestCount(), 1u);
  EXPECT_EQ(test::PipeLogText(install.root).find("无效写管道"), std::string::npos);
}

TEST_F(AccessSequence, RefusalsRaiseOnlyTheirEvent) {
  struct Case {
    std::int32_t error;
    const char* event;
  };
  Build();
  ASSERT_FALSE(StartAndReadAccess().empty());
  for (const Case& c : {Case{950003, "event 15"}, Case{950002, "event 17"}, Case{950099, "event 16"}}) {
    SendToClient(0x0002, c.error, test::U32(0));
    EXPECT_TRUE(events.WaitFor(c.event)) << c.error;
    // A second Start sends the access request again on the open transport;
    // no registration came in between.
    EXPECT_EQ(link->Start(false), 0);
    const Bytes again = server->ReadFrame();
    EXPECT_EQ(test::IdOf(again), 0x0001);
  }
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"event 15", "event 17", "event 16"}));
  EXPECT_NE(test::PipeLogText(install.root).find("] 重复启动\r\n"), std::string::npos);
}

TEST_F(AccessSequence, AcceptanceRegistersFivePipesWithOneSequence) {
  Build();
  const Bytes access = StartAndReadAccess();
  const std::vector<Bytes> regs = Accept();
  const char letters[] = {'A', 'Q', 'T', 'R', 'U'};
  const std::uint32_t pipes[] = {1, 2, 4, 7, 8};
  const std::uint32_t sequence = test::SequenceOf(regs[0]);
  EXPECT_NE(sequence, test::SequenceOf(access));
  for (int i = 0; i < 5; ++i) {
    Bytes body{static_cast<std::uint8_t>(letters[i])};
    const Bytes pipe = test::U32(pipes[i]);
    body.insert(body.end(), pipe.begin(), pipe.end());
    EXPECT_EQ(regs[i], MakeFrame({.kind = 'A', .id = 0x0006, .sequence = sequence, .pid = pid(),
                                  .channel = static_cast<std::uint32_t>(i), .recordSize = 5, .recordCount = 1,
                                  .body = body}))
        << i;
  }
  // Every reply pipe the client will name exists before the answers come.
  for (std::uint32_t p : {1u, 2u, 3u, 4u, 5u, 7u, 8u}) EXPECT_TRUE(server->Send(p, {})) << p;
  const std::string log = Log();
  EXPECT_NE(log.find("] 前端登录应答\r\n"), std::string::npos);
  for (std::uint32_t p : pipes) EXPECT_NE(log.find("注册服务管道 编号:" + std::to_string(p)), std::string::npos);
}

// A saved workspace opens its views before Start: their table opens and
// set-ups reach the server after the registrations, in the order asked,
// with the numbers they were given, and a request made once connected
// waits behind them; nothing is written to a pipe that is not there.
TEST_F(AccessSequence, RequestsMadeBeforeStartFollowTheRegistrationsInOrder) {
  Build();
  Bytes open(32, 0);
  std::memcpy(open.data(), "tv4c27_8", 8);
  Bytes row(105, 0);
  std::memcpy(row.data(), "SHFE", 4);
  EXPECT_EQ(link->OpenTable(open.data()), 0);
  EXPECT_EQ(link->SetTableConfig("tv4c27_8", 1, row.data()), 0);
  EXPECT_EQ(link->SpreadConfigGet(), 0);
  const Bytes access = StartAndReadAccess();
  EXPECT_EQ(link->PriceAlertQry(), 0);  // connected, yet behind the kept frames
  EXPECT_TRUE(server->NothingWithin(200));
  Accept();
  std::vector<std::uint16_t> ids;
  std::vector<std::uint32_t> sequences;
  for (int i = 0; i < 4; ++i) {
    const Bytes frame = server->ReadFrame();
    ids.push_back(test::IdOf(frame));
    sequences.push_back(test::SequenceOf(frame));
  }
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x4000, 0x4002, 0x60A4, 0x5A04}));
  EXPECT_EQ(sequences, (std::vector<std::uint32_t>{1, 2, 3, 5}));
  EXPECT_EQ(test::SequenceOf(access), 4u);
  // Released: the next request goes at once.
  EXPECT_EQ(link->SpreadConfigGet(), 0);
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x60A4);
  EXPECT_EQ(link->Core().HeldRequestCount(), 0u);
  EXPECT_EQ(test::PipeLogText(install.root).find("无效写管道"), std::string::npos);
  EXPECT_NE(Log().find("发送接入前的请求 4 个"), std::string::npos);
}

// The client ends before it ever reached the server: no logout is written.
TEST_F(AccessSequence, LogoutWithoutAServerSendsNothing) {
  Build();
  link->Core().SendLogout();
  EXPECT_EQ(test::PipeLogText(install.root).find("无效写管道"), std::string::npos);
  EXPECT_NE(Log().find("服务端未接入,不发送登出请求"), std::string::npos);
  EXPECT_EQ(link->Core().HeldRequestCount(), 0u);
}

TEST_F(AccessSequence, FirstRegistrationAnswerPushesLoginDeskAccountAndInitialisesOnce) {
  Build();
  StartAndReadAccess();
  Accept();
  SendToClient(0x0007, 0, {}, 0);
  const Bytes init = server->ReadUntil(0x2001);
  EXPECT_EQ(init, MakeFrame({.kind = 'A', .id = 0x2001, .sequence = test::SequenceOf(init), .pid = pid(),
                             .channel = 1, .recordSize = 11, .recordCount = 1, .body = test::Text("000105", 11)}));
  // A later answer only logs; the next frame is the one the initialisation
  // answer asks for.
  SendToClient(0x0007, 0, {}, 1);
  SendToClient(0x2002, 0, test::U32(0), 1);
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x2011);
  const std::string log = Log();
  EXPECT_NE(log.find("] 推送认证账号quser\r\n"), std::string::npos);
  EXPECT_EQ(log.find("secret9"), std::string::npos);
  std::size_t answers = 0;
  for (std::size_t at = 0; (at = log.find("] 注册服务管道应答\r\n", at)) != std::string::npos; ++at) ++answers;
  EXPECT_EQ(answers, 2u);
}

TEST_F(AccessSequence, ModeOneSendsNoInitialisationByItself) {
  Build("000105", 1);
  const Bytes access = StartAndReadAccess();
  EXPECT_EQ(access[31 + 23], 1);
  Accept();
  SendToClient(0x0007);
  SendToClient(0x2002, 0, test::U32(0));
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x2011);
  EXPECT_EQ(Log().find("推送认证账号"), std::string::npos);
}

TEST_F(AccessSequence, InitialisationAnswerAsksForTheMissingAccessItemsInOrder) {
  Build();
  StartAndReadAccess();
  Accept();
  link->Core().SetAccessItemDone(TAccessItem::Plates);
  SendToClient(0x2002, 1, test::U32(5));  // a failed answer only logs
  SendToClient(0x2002, 0, test::U32(0));
  std::vector<std::uint16_t> ids;
  for (int i = 0; i < 7; ++i) {
    const Bytes frame = server->ReadFrame();
    ids.push_back(test::IdOf(frame));
    EXPECT_EQ(frame, MakeFrame({.kind = 'A', .id = test::IdOf(frame), .sequence = test::SequenceOf(frame), .pid = pid(), .channel = 1,
                                .recordSize = 1, .recordCount = 1, .body = Bytes{0}}));
  }
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{0x2011, 0x2035, 0x2031, 0x2045, 0x2051, 0x2085, 0x2061}));
  const std::string log = Log();
  const char* lines[] = {"接入初始化失败!", "接入初始化成功!", "请求包信息!", "请求行情地址!", "请求版块合约!",
                         "请求交易地址!", "请求公司信息!", "请求配置开关!"};
  std::size_t at = 0;
  for (const char* line : lines) {
    at = log.find(std::string("] ") + line + "\r\n", at);
    EXPECT_NE(at, std::string::npos) << line;
  }
  EXPECT_EQ(log.find("请求版块信息!"), std::string::npos);
}

TEST_F(AccessSequence, StartWithTrueRepeatsTheInitialisationAndReturnsTheWriteResult) {
  Build();
  StartAndReadAccess();
  EXPECT_EQ(link->Start(true), 0);
  EXPECT_EQ(test::IdOf(server->ReadFrame()), 0x2001);
  // Without an open transport the failure is returned, not hidden.
  test::TempInstall other;
  TDataManagerApi idle(TLinkOptions{.clientFolder = other.root, .services = &services});
  EXPECT_EQ(idle.Start(true), -1);
}

}  // namespace
}  // namespace clientlink

namespace clientlink {
namespace {

TEST_F(AccessSequence, LogoutIsOneZeroByteOnPipeZero) {
  Build();
  StartAndReadAccess();
  link->Core().SendLogout();
  const Bytes frame = server->ReadFrame();
  EXPECT_EQ(frame, MakeFrame({.kind = 'A', .id = 0x0003, .sequence = 2, .pid = pid(), .channel = 0, .recordSize = 1,
                              .recordCount = 1, .body = Bytes{0}}));
  EXPECT_EQ(frame.size(), 32u);
}

TEST_F(AccessSequence, LanguageOfTheAccessRequestAndTheEnglishMonthNames) {
  struct Case {
    int id;
    int mode;
    const char* january;
  };
  for (const Case& c : {Case{1033, 2, " JAN"}, Case{1028, 1, ""}, Case{2052, 0, ""}}) {
    test::TempInstall own;
    install.root.swap(own.root);
    FixedLang lang(c.id);
    services.lang.store(&lang);
    Build();
    const Bytes access = StartAndReadAccess();
    std::uint16_t id;
    std::memcpy(&id, access.data() + 31 + 21, 2);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(link->Core().LanguageMode(), c.mode);
    EXPECT_EQ(link->Core().MonthName("01"), c.january);
    EXPECT_EQ(link->Core().MonthName("12"), c.mode == 2 ? " DEC" : "");
    TearDown();
    services.lang.store(nullptr);
    install.root.swap(own.root);
  }
}

}  // namespace
}  // namespace clientlink
