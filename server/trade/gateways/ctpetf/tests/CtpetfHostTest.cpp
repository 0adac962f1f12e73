// CtpEtfGateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway and this plug-in, a simfront process behind the stock-option
// library stand-in, and this test as the client on the real pipes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <platform/Pipe.h>
#include <platform/Process.h>

#include "SimFrontProcess.h"
#include "TestSupport.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace {

namespace fs = std::filesystem;
using servicehost::test::IdOf;
using servicehost::test::MakeFrame;
using servicehost::test::ReplyPipe;

constexpr std::uint32_t kAnswers = 1, kNotices = 2, kOrderAnswers = 4;

class CtpetfHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    pipes = servicehost::test::UsePrivatePipeFolder();
    root = servicehost::test::MakeTempFolder("ctpetfhost");
    server = servicehost::test::InstallServer(root);
    pid = static_cast<std::uint32_t>(::getpid());
    for (const char* name : {"TradeLedger", "SettingsStore", "PriceWatch", "SharedServices"})
      servicehost::test::InstallPlugin(server, TRADE_FAKE_PLUGINS, name);
    for (const char* name : {"MarketFeed", "QuoteHub"})
      servicehost::test::InstallPlugin(server, SERVICEHOST_FAKE_PLUGINS, name);
    for (const char* name : {"AccessGateway", "LogServer", "NativeGateway"})
      servicehost::test::InstallPlugin(server, KORVANE_DIST "/server/plugins", name);
    // The gateway with its broker library stand-ins.
    fs::copy(KORVANE_DIST "/server/plugins/CtpEtfGateway", server + "/plugins/CtpEtfGateway",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(server + "/config/AccessGateway");
    std::ofstream(server + "/config/AccessGateway/AccessGateway.pub")
        << "[Access]\nPackages=000105\n"
        << "[Site.1]\nCompanyNo=SIM\nSiteAddrNo=SimFrontEtf\nTradeApi=CtpEtfGateway\nServerType=0\nUserType=p\n"
        << "Address=127.0.0.1\nPort=" << sim.ports().front << "\nBrokerNo=2001\n";
    fs::create_directories(server + "/config/tradeapi");
    for (const char* prefix : {"tradeapi", "ctpetfgateway"})
      for (const char* lang : {"chs", "cht", "enu"}) {
        const std::string file = std::string(prefix) + ".errormap." + lang + ".pub";
        fs::copy_file(std::string(KORVANE_DIST) + "/server/config/tradeapi/" + file,
                      server + "/config/tradeapi/" + file);
      }
    answers = std::make_unique<ReplyPipe>(server, pid, kAnswers);
    notices = std::make_unique<ReplyPipe>(server, pid, kNotices);
    orderAnswers = std::make_unique<ReplyPipe>(server, pid, kOrderAnswers);
    host = platform::Process::Spawn(server + "/ServiceHost", {}, server, &error);
    ASSERT_TRUE(host) << error;
    manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", 20000, &error);
    ASSERT_TRUE(manager) << error;
    std::vector<std::uint8_t> access(24, 0);
    std::memcpy(access.data(), "korvane v9.5", 12);
    const std::uint16_t language = 1033;
    std::memcpy(access.data() + 21, &language, 2);
    Send(0x0001, 'A', access);
    ASSERT_EQ(IdOf(answers->ReadFrame()), 0x0002);
    Send(0x0006, 'A', {'T', kNotices, 0, 0, 0});
    ASSERT_EQ(IdOf(answers->ReadFrame()), 0x0007);
  }

  void TearDown() override {
    if (host && host->IsRunning()) host->Terminate();
    if (host) host->Wait(20000);
    servicehost::test::RemoveTree(root);
    servicehost::test::RemoveTree(pipes);
  }

  template <class Record>
  void SendRecord(std::uint16_t id, const Record& record) {
    std::vector<std::uint8_t> body(sizeof record);
    std::memcpy(body.data(), &record, sizeof record);
    Send(id, 'T', body, static_cast<std::uint16_t>(sizeof record));
  }
  void Send(std::uint16_t id, char kind, const std::vector<std::uint8_t>& body, std::uint16_t recordSize = 0) {
    const auto frame = MakeFrame({.kind = kind, .id = id, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                                  .recordSize = recordSize != 0 ? recordSize : static_cast<std::uint16_t>(body.size()),
                                  .recordCount = 1, .body = body});
    ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size()));
  }
  // The first frame of that id on the pipe (others skipped); empty on timeout.
  static std::vector<std::uint8_t> Next(ReplyPipe& pipe, std::uint16_t id) {
    for (;;) {
      auto frame = pipe.ReadFrame();
      if (frame.empty() || IdOf(frame) == id) return frame;
    }
  }

  simtest::SimFrontProcess sim;
  std::string pipes, root, server;
  std::uint32_t pid = 0, sequence = 10;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<platform::PipeConnection> manager;
  std::unique_ptr<ReplyPipe> answers, notices, orderAnswers;
};

TEST_F(CtpetfHost, OptionAccountReadiesThroughTheSiteAndTrades) {
  korvane::TTradeLoginReq login{};
  std::snprintf(login.CompanyNo, sizeof login.CompanyNo, "SIM");
  std::snprintf(login.SiteAddrNo, sizeof login.SiteAddrNo, "SimFrontEtf");
  std::snprintf(login.UserNo, sizeof login.UserNo, "20001");
  const std::string password = "sim123456";
  for (std::size_t i = 0; i < password.size(); ++i) login.Password[i] = static_cast<char>(password[i] + 128);
  login.LoginFlag = 'N';
  SendRecord(0x3000, login);
  auto opened = Next(*answers, 0x3001);
  ASSERT_FALSE(opened.empty());
  std::int32_t result = -1;
  std::memcpy(&result, opened.data() + 31 + 21, sizeof result);
  ASSERT_EQ(result, 0);

  // The login states up to ready (8), each a notice of the session.
  korvane::TLoginInfo info{};
  for (;;) {
    auto state = Next(*notices, 0x3006);
    ASSERT_GE(state.size(), 31 + sizeof info) << "no ready state";
    std::memcpy(&info, state.data() + 31, sizeof info);
    std::int32_t error = 0;
    std::memcpy(&error, state.data() + 31 + 209, sizeof error);
    ASSERT_EQ(error, 0) << reinterpret_cast<const char*>(state.data() + 31 + 213);
    if (info.LoginState == 8) break;
  }
  EXPECT_STREQ(info.TradeApi, "CtpEtfGateway");
  EXPECT_TRUE(fs::exists(server + "/config/CtpEtfGateway.Etf.pri"));

  // A buy of the SSE call at the resting ask fills.
  korvane::TOrderInsertReq order{};
  std::snprintf(order.UserNo, sizeof order.UserNo, "20001");
  std::memcpy(order.Sign, info.Sign, sizeof order.Sign);
  std::snprintf(order.ContractNo, sizeof order.ContractNo, "SSE|O|510050M|2306C02700");
  order.OrderWay = 'C';
  order.OrderType = '2';
  order.ValidType = '0';
  order.Direct = 'B';
  order.Offset = 'O';
  order.Hedge = 'T';
  order.OrderPrice = 0.16;
  order.OrderQty = 1;
  order.StrategyType = 'N';
  order.ForceClose = 'N';
  SendRecord(0x3032, order);
  auto sent = Next(*orderAnswers, 0x3033);
  ASSERT_GE(sent.size(), 31u + 4u);
  std::int32_t orderId = 0;
  std::memcpy(&orderId, sent.data() + 31, sizeof orderId);
  EXPECT_GT(orderId, 0);
  for (;;) {
    auto row = Next(*notices, 0x3042);
    ASSERT_GE(row.size(), 31 + sizeof(korvane::TOrderData)) << "the order did not fill";
    korvane::TOrderData data;
    std::memcpy(&data, row.data() + 31, sizeof data);
    if (data.OrderState == '6') break;
    ASSERT_NE(data.OrderState, 'B') << "refused";
  }
  auto fill = Next(*notices, 0x3052);
  EXPECT_FALSE(fill.empty());
}

}  // namespace
