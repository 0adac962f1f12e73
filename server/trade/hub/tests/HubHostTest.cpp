// NativeGateway inside a real ServiceHost, this test as the client on the
// real pipes of a test installation, the shared fake adapter scripted over
// its control socket, the AccessGateway stand-in and LogServer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <platform/Pipe.h>
#include <platform/Process.h>

#include "HubSupport.h"
#include "TestSupport.h"
#include "korvane/RawTradeApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace korvane::hub::hosttest {
namespace {

namespace fs = std::filesystem;
using servicehost::test::HeaderOf;
using servicehost::test::IdOf;
using servicehost::test::MakeFrame;
using servicehost::test::ReplyPipe;

constexpr int kWaitMs = 20000;
constexpr std::uint32_t kAnswers = 1, kNotices = 2;

class HubHost : public ::testing::Test {
 protected:
  void SetUp() override {
    pipes = servicehost::test::UsePrivatePipeFolder();
    root = servicehost::test::MakeTempFolder("hubhost");
    server = servicehost::test::InstallServer(root);
    pid = static_cast<std::uint32_t>(::getpid());
    ::setenv("KORVANE_FAKE_GATEWAY_DIR", root.c_str(), 1);
    auto install = [&](const std::string& from, const char* name) {
      servicehost::test::InstallPlugin(server, from, name);
    };
    for (const char* name : {"TradeLedger", "SettingsStore", "PriceWatch", "SharedServices"})
      install(TRADE_FAKE_PLUGINS, name);
    for (const char* name : {"MarketFeed", "QuoteHub"}) install(SERVICEHOST_FAKE_PLUGINS, name);
    for (const char* name : {"AccessGateway", "LogServer", "NativeGateway"}) install(KORVANE_DIST "/server/plugins", name);
    for (const char* name : {"CtpTestGateway", "DolveGateway"}) install(FAKE_GATEWAYS, name);
    fs::create_directories(server + "/config/AccessGateway");
    std::ofstream(server + "/config/AccessGateway/AccessGateway.pub")
        << "[Access]\nPackages=000105\n"
        << "[Site.1]\nCompanyNo=0001\nSiteAddrNo=S1\nTradeApi=CtpTestGateway\nAddress=127.0.0.1\nPort=41205\nPort2=1\n"
        << "SiteAuth=site-auth\n";
    fs::create_directories(server + "/config/tradeapi");
    for (const char* lang : {"chs", "cht", "enu"}) {
      const std::string file = std::string("tradeapi.errormap.") + lang + ".pub";
      fs::copy_file(std::string(KORVANE_DIST) + "/server/config/tradeapi/" + file, server + "/config/tradeapi/" + file);
    }
    Start();
  }

  void TearDown() override {
    if (control >= 0) ::close(control);
    if (host && host->IsRunning()) host->Terminate();
    if (host) host->Wait(kWaitMs);
    ::unsetenv("KORVANE_FAKE_GATEWAY_DIR");
    servicehost::test::RemoveTree(root);
    servicehost::test::RemoveTree(pipes);
  }

  void Start() {
    answers = std::make_unique<ReplyPipe>(server, pid, kAnswers);
    notices = std::make_unique<ReplyPipe>(server, pid, kNotices);
    std::string error;
    host = platform::Process::Spawn(server + "/ServiceHost", {}, server, &error);
    ASSERT_TRUE(host) << error;
    manager = platform::ConnectPipe("\\\\.\\Pipe\\" + root + "\\server\\KorvaneManagerPipe", kWaitMs, &error);
    ASSERT_TRUE(manager) << error;
    std::vector<std::uint8_t> access(24, 0);
    std::memcpy(access.data(), "korvane v9.5", 12);
    const std::uint16_t language = 1033;
    std::memcpy(access.data() + 21, &language, 2);
    Send(MakeFrame({.kind = 'A', .id = 0x0001, .sequence = 1, .pid = pid, .channel = kAnswers, .recordSize = 24,
                    .recordCount = 1, .body = access}));
    const auto answer = answers->ReadFrame();
    ASSERT_EQ(IdOf(answer), 0x0002);
    std::vector<std::uint8_t> regs = {'T', kNotices, 0, 0, 0};
    Send(MakeFrame({.kind = 'A', .id = 0x0006, .sequence = 2, .pid = pid, .channel = kAnswers, .recordSize = 5,
                    .recordCount = 1, .body = regs}));
    ASSERT_EQ(IdOf(answers->ReadFrame()), 0x0007);
  }

  void Send(const std::vector<std::uint8_t>& frame) { ASSERT_TRUE(manager->WriteAll(frame.data(), frame.size())); }

  // 0x3000: open through the access service's site; the answer's result.
  int Open(const char* user) {
    TTradeLoginReq req{};
    std::snprintf(req.CompanyNo, sizeof req.CompanyNo, "0001");
    std::snprintf(req.SiteAddrNo, sizeof req.SiteAddrNo, "S1");
    std::snprintf(req.UserNo, sizeof req.UserNo, "%s", user);
    const std::string password = "pw-123";
    for (std::size_t i = 0; i < password.size(); ++i) req.Password[i] = static_cast<char>(password[i] + 128);
    req.LoginFlag = 'N';
    std::vector<std::uint8_t> body(sizeof req);
    std::memcpy(body.data(), &req, sizeof req);
    Send(MakeFrame({.kind = 'T', .id = 0x3000, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                    .recordSize = static_cast<std::uint16_t>(sizeof req), .recordCount = 1, .body = body}));
    for (;;) {
      const auto frame = answers->ReadFrame();
      if (frame.empty()) return -999;
      if (IdOf(frame) != 0x3001) continue;
      std::int32_t result = 0;
      std::memcpy(&result, frame.data() + 31 + 21, 4);
      return result;
    }
  }

  // One command to the fake adapter plug-in over its control socket.
  std::string Cmd(const std::string& line) {
    if (control < 0) {
      const std::string path = root + "/CtpTestGateway.sock";
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      while (control < 0 && std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
          control = fd;
        } else {
          ::close(fd);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      if (control < 0) return "no control socket";
    }
    const std::string out = line + "\n";
    if (::write(control, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return "write failed";
    std::string reply;
    char c;
    while (reply.size() < 3 || reply.compare(reply.size() - 3, 3, "\n.\n") != 0) {
      if (::read(control, &c, 1) != 1) return reply;
      reply += c;
    }
    return reply.substr(0, reply.size() - 3);
  }

  // The next login-state notice (0x3006) on the trade channel.
  std::vector<std::uint8_t> NextLoginState() {
    for (;;) {
      auto frame = notices->ReadFrame();
      if (frame.empty() || IdOf(frame) == 0x3006) return frame;
    }
  }

  std::string pipes, root, server;
  std::uint32_t pid = 0, sequence = 10;
  int control = -1;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<platform::PipeConnection> manager;
  std::unique_ptr<ReplyPipe> answers, notices;
};

TEST_F(HubHost, OpenReachesTheAdapterAndItsLoginReachesTheClient) {
  ASSERT_EQ(Open("u1"), 0);
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  const std::string trace = Cmd("trace");
  EXPECT_NE(trace.find("#1 Open u1 " + sign + " api=CtpTestGateway pass=pw-123"), std::string::npos) << trace;
  EXPECT_EQ(Open("u1"), kHubPending);  // a second open within the guard
  EXPECT_EQ(Cmd("login 1 0"), "ok");
  const auto state = NextLoginState();
  ASSERT_FALSE(state.empty());
  const std::int32_t error = HeaderOf(state).ErrorCode;
  EXPECT_EQ(error, 0);
}

// The broker refuses the password: the adapter's login answer carries its
// code and text, and the client's login-state notice must too, with the
// login not logged in.
TEST_F(HubHost, ARefusedLoginReachesTheClientWithTheBrokersCodeAndText) {
  ASSERT_EQ(Open("u1"), 0);
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  ASSERT_EQ(Cmd("connect 1"), "ok");
  const auto connected = NextLoginState();
  ASSERT_FALSE(connected.empty());
  EXPECT_EQ(connected[31 + 115], 0);
  TLogin refused{};
  std::snprintf(refused.UserNo, sizeof refused.UserNo, "u1");
  std::snprintf(refused.Sign, sizeof refused.Sign, "%s", sign.c_str());
  std::snprintf(refused.TradeApi, sizeof refused.TradeApi, "CtpTestGateway");
  refused.LoginOk = 'N';
  refused.ErrorCode = 3;
  std::snprintf(refused.ErrorText, sizeof refused.ErrorText, "CTP:invalid login");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&refused);
  std::string hex;
  for (std::size_t i = 0; i < sizeof refused; ++i) hex += FormatText("%02x", bytes[i]);
  ASSERT_EQ(Cmd("raw 1 5 " + std::to_string(sizeof refused) + " Y 3 " + hex), "ok");
  const auto state = NextLoginState();
  ASSERT_GE(state.size(), 31 + sizeof(TLoginInfo));
  TLoginInfo info;
  std::memcpy(&info, state.data() + 31, sizeof info);
  EXPECT_EQ(std::string(info.UserNo), "u1");
  EXPECT_EQ(info.LoginState, 2);
  EXPECT_EQ(info.IsLoginOk, 0);
  std::int32_t error = 0;
  std::memcpy(&error, state.data() + 31 + 209, sizeof error);
  EXPECT_EQ(error, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.data() + 31 + 213)), "CTP:invalid login");
  // The fake adapter's own answer form (no text) gives the same code.
  ASSERT_EQ(Cmd("login 1 3"), "ok");
  const auto again = NextLoginState();
  ASSERT_GE(again.size(), 31 + sizeof(TLoginInfo));
  std::memcpy(&error, again.data() + 31 + 209, sizeof error);
  EXPECT_EQ(error, 3);
  EXPECT_EQ(again[31 + 115], 2);
}

TEST_F(HubHost, MalformedEventsLeaveTheHubServing) {
  ASSERT_EQ(Open("u1"), 0);
  for (int code = 0; code < 256; ++code) {
    for (int size : {0, 1, 64, 1653}) {
      std::string hex;
      for (int i = 0; i < size; ++i) hex += FormatText("%02x", (code * 31 + i * 7) & 0xFF);
      if (code == 25 || code == 36) hex.clear();  // text lengths have their own cases
      ASSERT_EQ(Cmd("raw 1 " + std::to_string(code) + " " + std::to_string(size) + " Y 0 " + hex), "ok");
      ASSERT_EQ(Cmd("rawnull 1 " + std::to_string(code) + " " + std::to_string(size) + " N 1"), "ok");
    }
  }
  EXPECT_EQ(Cmd("login 1 0"), "ok");
  EXPECT_FALSE(NextLoginState().empty());
  EXPECT_TRUE(host->IsRunning());
}

// ---- lists through the real ServiceHost ----

class HubLists : public HubHost {
 protected:
  template <class T>
  std::string Raw(int code, const T& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    std::string hex;
    for (std::size_t i = 0; i < sizeof record; ++i) hex += FormatText("%02x", bytes[i]);
    return Cmd("raw 1 " + std::to_string(code) + " " + std::to_string(sizeof record) + " Y 0 " + hex);
  }
  // A list request and the records of every answer frame up to the last.
  template <class Req>
  std::vector<std::vector<std::uint8_t>> Query(std::uint16_t id, const Req& req) {
    std::vector<std::uint8_t> body(sizeof req);
    std::memcpy(body.data(), &req, sizeof req);
    Send(MakeFrame({.kind = 'T', .id = id, .sequence = ++sequence, .pid = pid, .channel = kAnswers,
                    .recordSize = static_cast<std::uint16_t>(sizeof req), .recordCount = 1, .body = body}));
    std::vector<std::vector<std::uint8_t>> records;
    for (;;) {
      const auto frame = answers->ReadFrame();
      if (frame.empty()) return records;
      if (IdOf(frame) != id + 1) continue;
      const TFrameHeader h = HeaderOf(frame);
      for (std::uint16_t i = 0; i < h.RecordCount; ++i) {
        const std::size_t at = sizeof(TFrameHeader) + static_cast<std::size_t>(i) * h.RecordSize;
        if (at + h.RecordSize > frame.size()) break;
        records.emplace_back(frame.begin() + static_cast<long>(at), frame.begin() + static_cast<long>(at + h.RecordSize));
      }
      if (h.MoreFollows == 0) return records;
    }
  }
  template <class T>
  static T As(const std::vector<std::uint8_t>& bytes) {
    T out{};
    std::memcpy(&out, bytes.data(), std::min(bytes.size(), sizeof out));
    return out;
  }
};

TEST_F(HubLists, PositionFundsAndCurrencyListsCarryTheHubsDerivedValues) {
  ASSERT_EQ(Open("u1"), 0);
  ASSERT_EQ(Cmd("login 1 0"), "ok");
  ASSERT_EQ(Cmd("progress 1 26"), "ok");
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  TLegKey leg{};
  std::snprintf(leg.ExchangeNo, sizeof leg.ExchangeNo, "DCE");
  leg.CommodityType = 'F';
  std::snprintf(leg.CommodityNo, sizeof leg.CommodityNo, "m");
  std::snprintf(leg.ContractNo1, sizeof leg.ContractNo1, "2409");
  leg.CallOrPutFlag1 = 'N';
  for (const char* no : {"P1", "P2"}) {
    TPosition p{};
    std::snprintf(p.Sign, sizeof p.Sign, "%s", sign.c_str());
    p.Contract = leg;
    std::snprintf(p.PositionNo, sizeof p.PositionNo, "%s", no);
    std::snprintf(p.UserNo, sizeof p.UserNo, "u1");
    p.Direct = 'B';
    p.Hedge = 'T';
    p.OpenPrice = 100;
    p.PositionQty = 2;
    p.PositionType = 'D';
    ASSERT_EQ(Raw(31, p), "ok");
  }
  for (const char* currency : {"CNY", "USD"}) {
    TUserCurrency c{};
    std::snprintf(c.Sign, sizeof c.Sign, "%s", sign.c_str());
    std::snprintf(c.UserNo, sizeof c.UserNo, "u1");
    std::snprintf(c.CurrencyNo, sizeof c.CurrencyNo, "%s", currency);
    ASSERT_EQ(Raw(18, c), "ok");
  }
  TMoney money{};
  std::snprintf(money.Sign, sizeof money.Sign, "%s", sign.c_str());
  std::snprintf(money.UserNo, sizeof money.UserNo, "u1");
  std::snprintf(money.CurrencyNo, sizeof money.CurrencyNo, "CNY");
  money.Deposit = 50;  // equity 0
  ASSERT_EQ(Raw(35, money), "ok");

  struct Case {
    char kind;
    std::size_t rows;
    std::int32_t qty;  // of each row
  } cases[] = {{'D', 2, 2}, {'S', 1, 4}, {'T', 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TPositionQryReq req{};
    std::snprintf(req.Query.UserNo, sizeof req.Query.UserNo, "u1");
    std::snprintf(req.Query.Sign, sizeof req.Query.Sign, "%s", sign.c_str());
    req.PositionKind = c.kind;
    const auto rows = Query(0x3060, req);
    ASSERT_EQ(rows.size(), c.rows);
    for (const auto& row : rows) {
      const std::int32_t qty = As<TPositionData>(row).PositionQty;  // packed: by value
      EXPECT_EQ(qty, c.qty);
    }
    if (c.kind == 'T') {
      const std::int32_t closable = As<TPositionData>(rows[0]).PositionNumber2;
      EXPECT_EQ(closable, 4);  // nothing working against it
    }
  }
  TMoneyQryReq funds{};
  std::snprintf(funds.UserNo, sizeof funds.UserNo, "u1");
  std::snprintf(funds.Sign, sizeof funds.Sign, "%s", sign.c_str());
  std::snprintf(funds.Currency, sizeof funds.Currency, "CNY");
  const auto moneyRows = Query(0x3020, funds);
  ASSERT_EQ(moneyRows.size(), 1u);
  const double riskRate = As<TMoneyData>(moneyRows[0]).RiskRate;  // packed: by value
  EXPECT_EQ(riskRate, 1.7976931348623157e308);

  TTradeQryReq currencies{};
  std::snprintf(currencies.UserNo, sizeof currencies.UserNo, "%s", sign.c_str());  // the login's sign
  const auto currencyRows = Query(0x3160, currencies);
  ASSERT_EQ(currencyRows.size(), 2u);
  std::set<std::string> seen;
  for (const auto& row : currencyRows) seen.insert(FieldText(As<TCurrencyRow>(row).Currency, 21).data());
  EXPECT_EQ(seen, (std::set<std::string>{"CNY", "USD"}));
}

// Funds the adapter reports reach the client as 0x3022 pushes carrying what
// the hub derived (the risk rate, the net profit), one push per report.
TEST_F(HubLists, FundsPushesCarryTheHubsDerivedValues) {
  ASSERT_EQ(Open("u1"), 0);
  ASSERT_EQ(Cmd("login 1 0"), "ok");
  ASSERT_EQ(Cmd("progress 1 26"), "ok");
  const std::string sign = SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway").substr(0, 20);
  struct Case {
    double deposit, frozen, equity;
    double riskRate;
  } cases[] = {{300, 100, 1000, 0.4}, {500, 0, 1000, 0.5}, {50, 0, 0, 1.7976931348623157e308}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deposit);
    TMoney money{};
    std::snprintf(money.Sign, sizeof money.Sign, "%s", sign.c_str());
    std::snprintf(money.UserNo, sizeof money.UserNo, "u1");
    std::snprintf(money.CurrencyNo, sizeof money.CurrencyNo, "USD");
    money.Deposit = c.deposit;
    money.FrozenDeposit = c.frozen;
    money.Equity = c.equity;
    money.CoverProfit = 20;
    money.Fee = 5;
    ASSERT_EQ(Raw(35, money), "ok");
    std::vector<std::uint8_t> frame;
    for (;;) {
      frame = notices->ReadFrame();
      if (frame.empty() || IdOf(frame) == 0x3022) break;
    }
    ASSERT_FALSE(frame.empty()) << "no funds push";
    ASSERT_GE(frame.size(), sizeof(TFrameHeader) + sizeof(TMoneyData));
    const TMoneyData pushed = As<TMoneyData>(std::vector<std::uint8_t>(frame.begin() + sizeof(TFrameHeader), frame.end()));
    const double riskRate = pushed.RiskRate, netProfit = pushed.NetProfit, equity = pushed.Equity;  // packed: by value
    EXPECT_EQ(riskRate, c.riskRate);
    EXPECT_DOUBLE_EQ(netProfit, 15);
    EXPECT_DOUBLE_EQ(equity, c.equity);
    EXPECT_EQ(FieldText(pushed.UserNo, sizeof pushed.UserNo), "u1");
  }
}

}  // namespace
}  // namespace korvane::hub::hosttest
