// UfxEtfGateway in a test installation (its folder with the T2 wrapper and
// the terminal-information kit, the error maps), a hub fake and a log fake as
// the loader gives them, against simfront's UFX front as the stock-option
// counter: the login chain to the option contracts, the look-through steps
// with the build's fixed app id, the broker's messages to a look-through
// session, and the close that the adapter reports itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CtpTestEvents.h"
#include "CtpTestLoader.h"
#include "CtpTestPlugin.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "SimFrontProcess.h"
#include "TraderClient.h"
#include "korvane/LogApi.h"

namespace {

using korvane::IRawTradeApi;
using korvane::TLogin;

// The adapter's own slots after Init.
class EtfSlots : public korvane::IRawTradeApi {
 public:
  virtual int ReqTerminalInfo() = 0;                             // 62
  virtual int QryTransferRecords(int, const char*) = 0;          // 63
  virtual int QryRemarks() = 0;                                  // 64
  virtual int QryExchangeStatus() = 0;                           // 65
  virtual int QryExchangeTime() = 0;                             // 66
  virtual int Subscribe(int issueType, const char* text) = 0;    // 67
  virtual int Unsubscribe(int issueType, const char* text) = 0;  // 68
};

std::string FieldValue(const std::string& answer, const std::string& name) {
  const size_t at = answer.find(" " + name + "=");
  if (at == std::string::npos) return "<none>";
  const size_t begin = at + name.size() + 2;
  return answer.substr(begin, answer.find(' ', begin) - begin);
}

ctptest::HubOrderData& TheHub();

class EtfSpi : public korvane::stubs::IRawTradeSpiStub, public ctptest::EventLog {
 public:
  void OnLogin(IRawTradeApi*, const TLogin* login, int error) override {
    add({"login", error, 0, std::string(login->ErrorText)});
  }
  void OnInitProgress(IRawTradeApi*, const TLogin*, int error, int status) override {
    add({"progress", status, error});
  }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* e) override {
    add({"error", e->ErrorCode, e->Request, e->ErrorText});
  }
  void OnDisconnect(IRawTradeApi*, const TLogin*, int reason) override { add({"disconnect", reason}); }
  void OnChangePsw(IRawTradeApi*, const TLogin*, int error) override { add({"changepsw", error}); }
  void OnBankAccount(IRawTradeApi*, const korvane::TBankAccount* a, int error, char) override {
    add({"bankaccount", error, 0, std::string(a->UserNo) + "|" + a->BankNo + "|" + a->CurrencyNo});
  }
  void OnUserInfo(IRawTradeApi*, const korvane::TUserInfo* info, int, char) override {
    add({"userinfo", 0, 0, std::string(info->ShortName) + "|" + info->Phone});
  }
  void OnExchange(IRawTradeApi*, const korvane::TTradeExchange* e, int, char) override {
    add({"exchange", 0, 0, e->ExchangeNo});
  }
  void OnOrder(IRawTradeApi*, const korvane::TOrder* o, int error, char) override {
    TheHub().TakeOrder(*o);
    add({"order", o->OrderId, error, std::string(o->OrderNo) + "|" + std::string(1, o->OrderState)});
  }
  void OnMatch(IRawTradeApi*, const korvane::TMatch* m, int, char) override {
    {
      std::lock_guard<std::recursive_mutex> g(TheHub().lock);
      TheHub().matches[m->MatchNo] = *m;
    }
    add({"match", m->MatchQty, 0, std::string(m->MatchNo) + "|" + m->SystemNo + "|" + m->OrderNo});
  }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override { Keep(&positions, *p); }
  void OnHisPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override { Keep(&queried, *p); }
  void OnLockPosition(IRawTradeApi*, const void* record, int, char) override {
    korvane::TEvent88Record r;
    std::memcpy(&r, record, sizeof r);
    Keep(&locks, r);
  }
  template <class T>
  std::vector<T> Kept(const std::vector<T>& from) {
    std::lock_guard<std::mutex> g(keptLock_);
    return from;
  }
  std::vector<korvane::TPosition> positions, queried;
  std::vector<korvane::TEvent88Record> locks;
  void OnNotice(IRawTradeApi*, const korvane::TNotice* n, int, char) override {
    const std::int32_t length = n->TextLength;
    const char* body = reinterpret_cast<const char*>(n) + sizeof(korvane::TNotice);
    add({"notice", n->Kind[0] * 256 + n->Kind[1], 0,
         std::string(n->BrokerNo) + "|" + std::string(body, length > 0 ? static_cast<size_t>(length) : 0u)});
  }

 private:
  template <class T>
  void Keep(std::vector<T>* to, const T& v) {
    std::lock_guard<std::mutex> g(keptLock_);
    to->push_back(v);
  }
  std::mutex keptLock_;
};

class LogFake : public ILogClient {
 public:
  TLog* OpenLog(const wchar_t*, bool, bool, bool) override { return reinterpret_cast<TLog*>(this); }
  void WriteLog(TLog*, char, int, const char*, int) override {}
};

class Loader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    if (std::wstring(name) == L"NativeGateway") return static_cast<korvane::ITradeApi*>(&hub);
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(&log);
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  ctptest::TestHubApi<ctptest::HubOrderData> hub;
  LogFake log;
};

Loader& TheLoader() {
  static Loader loader;
  return loader;
}
ctptest::HubOrderData& TheHub() { return TheLoader().hub.data; }
ctptest::Plugin& ThePlugin() {
  static ctptest::Plugin plugin("UfxEtfGateway", &TheLoader(), "hundsungateway");
  return plugin;
}

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class EtfSession : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = simtest::MakeTempDir();
    std::string error;
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreePort();
      std::ofstream(folder_ + "/simfront.ini")
          << "[T2]\nSites=127.0.0.1:" << port_ << "\n"
          << "[Account.20001]\nBrokerID=2001\nPassword=sim123456\nName=Sim Option Trader\nBalance=500000\n"
          << "UfxCounter=O\nMobile=\nTelephone=0571-1234\n"
          << "History1=10005001,1,3,0.1500,-1,R\nHistory2=10005002,0,2,0.0400,-1\n"
          << "[Account.20002]\nBrokerID=2001\nPassword=sim123456\nBalance=500000\nUfxCounter=O\n"
          << "AuthCode=0000000000000000\nAppID=hlxhfqyu_lilhlwv_6.5\n"
          << "[Account.20003]\nBrokerID=2001\nPassword=sim123456\nBalance=500000\nUfxCounter=O\n"
          << "AuthCode=0000000000000000\nAppID=client_korvane_9.5\n"
          << "[Account.20004]\nBrokerID=2001\nPassword=sim123456\nBalance=500000\n";
      std::vector<std::string> args = {"--settings", folder_ + "/simfront.ini", "--ufx-port", std::to_string(port_)};
      // A market that stands still: prices move only when a test sets them.
      if (stillMarket_) args.insert(args.end(), {"--tick-ms", "86400000"});
      front_ = std::make_unique<simtest::SimFrontProcess>("", args);
      if (front_->Start(&error) && front_->ports().ufx == port_) break;
      if (error.empty()) error = "the UFX front could not listen on " + std::to_string(port_);
      front_.reset();
    }
    ASSERT_TRUE(front_) << error;
    ASSERT_NE(ThePlugin().create, nullptr) << "UfxEtfGateway did not load";
  }
  void TearDown() override {
    ::unsetenv("SIM_T2_SEND_FAULTS");
    front_.reset();
    simtest::RemoveTree(folder_);
  }
  TLogin Login(const char* user, char serverType = 't') {
    TLogin l{};
    gateway::copy_field(l.Sign, "etf");
    gateway::copy_field(l.Address, "127.0.0.1");
    l.Port = static_cast<uint16_t>(port_);
    l.ServerType = serverType;
    gateway::copy_field(l.UserNo, user);
    gateway::scramble(l.Password, "sim123456");
    gateway::copy_field(l.SiteAuth, "f_1_2_5");
    gateway::copy_field(l.AuthCode, "0000000000000000");
    l.OpenCount = 1;
    TheLoader().hub.data.login = l;
    return l;
  }
  // Waits until the front has counted n requests of the function.
  bool AwaitCount(const std::string& user, int function, int n) {
    const std::string want = "OK " + std::to_string(n);
    const std::string ask = "request-count " + user + " ufx:" + std::to_string(function);
    for (int i = 0; i < 1000; ++i) {
      if (front_->Control(ask) == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string folder_;
  int port_ = 0;
  bool stillMarket_ = false;
  std::unique_ptr<simtest::SimFrontProcess> front_;
};

// 20001 has no look-through registration: the plain login, the settlement
// confirmation the counter asks for, the client information, the option
// contracts (28) and then the positions (21).
TEST_F(EtfSession, AnOptionAccountRunsToTheOptionContracts) {
  EtfSpi spi;
  {
    ctptest::Adapter adapter(ThePlugin(), spi);
    TLogin l = Login("20001");
    ASSERT_EQ(adapter->Open(&l), 0);
    ASSERT_TRUE(ctptest::WaitForStatus(spi, 21)) << ::testing::PrintToString(spi.Steps());
    // The chain goes on to the orders once the positions are in.
    const std::vector<int> steps = spi.Steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 4), (std::vector<int>{11, 7, 28, 21}));
    EXPECT_EQ(front_->Control("request-count 20001 ufx:338000"), "OK 1");
    ASSERT_TRUE(AwaitCount("20001", 338023, 1));
    EXPECT_EQ(front_->Control("request-count 20001 ufx:331480"), "OK 1");
    EXPECT_EQ(front_->Control("request-count 20001 ufx:331481"), "OK 0");
    EXPECT_EQ(front_->Control("request-count 20001 ufx:339808"), "OK 1");
    ASSERT_EQ(spi.All("login").size(), 1u);
    EXPECT_EQ(spi.All("login")[0].code, 0);
    // The contact without a mobile number gives the telephone; every
    // exchange of the fixed list, the stock exchanges last.
    ASSERT_EQ(spi.All("userinfo").size(), 1u);
    EXPECT_NE(spi.All("userinfo")[0].text.find("|0571-1234"), std::string::npos) << spi.All("userinfo")[0].text;
    std::vector<std::string> exchanges;
    for (const auto& e : spi.All("exchange")) exchanges.push_back(e.text);
    EXPECT_EQ(exchanges, (std::vector<std::string>{"ZCE", "DCE", "SHFE", "INE", "CFFEX", "SSE", "SZSE"}));

    // The requests as the counter took them: the operator branch first in
    // the login, the 13-wide password, the station text of the terminal.
    const std::string login = front_->Control("ufx-fields 20001 331100");
    EXPECT_EQ(login.find(" op_branch_no="), login.find(" "));
    EXPECT_EQ(FieldValue(login, "op_entrust_way"), "5");
    EXPECT_EQ(login.find("sim123456"), std::string::npos);
    const std::string contracts = front_->Control("ufx-fields 20001 338000");
    EXPECT_EQ(FieldValue(contracts, "request_num"), "50") << contracts;
    EXPECT_NE(FieldValue(contracts, "op_station"), "<none>");

    // The adapter's own close reports the loss once, by the user.
    const size_t mark = spi.Mark();
    EXPECT_EQ(adapter->Close(0), 0);
    ASSERT_TRUE(spi.WaitSince(mark, "disconnect", 1));
    EXPECT_EQ(spi.Since(mark, "disconnect")[0].code, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(spi.Since(mark, "disconnect").size(), 1u);
  }

  // A second login the same day: the counter says the settlement is
  // confirmed, so the chain goes to the client information at once.
  EtfSpi again;
  ctptest::Adapter adapter(ThePlugin(), again);
  TLogin l = Login("20001");
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(again, 21)) << ::testing::PrintToString(again.Steps());
  const std::vector<int> steps = again.Steps();
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 3), (std::vector<int>{7, 28, 21}));
  EXPECT_EQ(front_->Control("request-count 20001 ufx:339808"), "OK 1");
}

// The stock-option counter's bank side for 20001 once logged in: a transfer
// in that moves the funds and asks for its record, the balance refused
// while the bank follow-up runs, and a trade password change kept for the
// later requests.
TEST_F(EtfSession, ATransferAndAPasswordChangeAtTheCounter) {
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20001");
  ASSERT_EQ(adapter->Open(&l), 0);
  // Ready: the bank accounts' answer has asked for the transfer records once.
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());
  ASSERT_TRUE(AwaitCount("20001", 332250, 1));
  ctptest::Event e;
  // The account's bank, as simfront keeps it, reached the hub on the way.
  ASSERT_TRUE(spi.WaitFor("bankaccount", &e));
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.text, "20001|1|CNY");

  korvane::TBankTransferReq t{};
  gateway::copy_field(t.Account.Sign, "etf");
  gateway::copy_field(t.Account.UserNo, "20001");
  gateway::copy_field(t.Account.BankNo, "1");
  gateway::copy_field(t.Account.CurrencyNo, "CNY");
  gateway::copy_field(t.Account.FundPassword, "sim123456");
  gateway::copy_field(t.Account.BankPassword, "sim123456");
  t.TransferDirect = 'I';
  t.TransferAmount = 1000;
  const double before = front_->SettledBalance("20001");
  ASSERT_GT(before, 0) << front_->Control("funds 20001");
  ASSERT_EQ(adapter->QryBankBalance(&t.Account), 0);
  ASSERT_TRUE(AwaitCount("20001", 332253, 1));
  ASSERT_EQ(adapter->BankTransfer(&t), 0);
  // The answer asks for its record; the balance waits for the follow-up
  // the balance answer started (the timer counts it down once ready).
  ASSERT_TRUE(AwaitCount("20001", 332250, 2));
  const std::string records = front_->Control("ufx-fields 20001 332250");
  EXPECT_EQ(FieldValue(records, "action_in"), "1") << records;
  EXPECT_EQ(FieldValue(records, "entrust_no"), "2") << records;  // the balance's record was the first
  EXPECT_EQ(adapter->QryBankBalance(&t.Account), -1);
  EXPECT_EQ(front_->Control("request-count 20001 ufx:332253"), "OK 1");
  EXPECT_NEAR(front_->SettledBalance("20001"), before + 1000, 1e-6);
  const std::string sent = front_->Control("ufx-fields 20001 332200");
  EXPECT_EQ(FieldValue(sent, "transfer_direction"), "1") << sent;
  EXPECT_EQ(FieldValue(sent, "fund_password"), "***") << sent;
  EXPECT_NE(FieldValue(sent, "op_station"), "") << sent;
  EXPECT_EQ(sent.find("sim123456"), std::string::npos);

  TLogin change = l;
  change.PswState = 'T';
  gateway::scramble(change.NewPassword, "trade888");
  ASSERT_EQ(adapter->ChangePsw(&change), 0);
  ASSERT_TRUE(spi.WaitFor("changepsw", &e));
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(FieldValue(front_->Control("ufx-fields 20001 331101"), "password_type"), "2");
  EXPECT_EQ(gateway::unscramble(adapter->GetLogin()->Password), "trade888");
}

// 20001 holds a covered short of 3 calls and a long of 2 puts on 510050
// from an earlier day: the option positions reach the hub as positions and
// as the query's copies with the counter's margins (none for the long),
// the covered short locks 30000 shares of the fund, and the chain goes on
// to the orders (19).
TEST_F(EtfSession, TheOptionPositionsAndTheirLocksReachTheHub) {
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20001");
  ASSERT_EQ(adapter->Open(&l), 0);
  // The chain's end: what the positions gave stands.
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());
  EXPECT_EQ(spi.Steps(), (std::vector<int>{11, 7, 28, 21, 19, 20, 23, 26}));
  const std::vector<korvane::TPosition> positions = spi.Kept(spi.positions), queried = spi.Kept(spi.queried);
  ASSERT_EQ(positions.size(), 2u);
  ASSERT_EQ(queried.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_STREQ(positions[i].PositionNo, queried[i].PositionNo);
  const korvane::TPosition* call = nullptr;
  const korvane::TPosition* put = nullptr;
  for (const korvane::TPosition& p : positions) (p.Contract.CallOrPutFlag1 == 'C' ? call : put) = &p;
  ASSERT_NE(call, nullptr);
  ASSERT_NE(put, nullptr);
  EXPECT_EQ(call->Direct, 'S');
  EXPECT_EQ(call->Hedge, 'R');
  EXPECT_EQ(call->PositionQty, 3);
  EXPECT_DOUBLE_EQ(call->OpenPrice, 0.15);
  EXPECT_GT(call->Deposit, 0.0);
  EXPECT_DOUBLE_EQ(call->Deposit2, call->Deposit);
  EXPECT_STREQ(call->Contract.CommodityNo, "510050M");
  // The previous settlement of the option list (338000) prices the position
  // (the hub fake has no commodity: size 1).
  EXPECT_GT(call->PreSettlePrice, 0.0);
  EXPECT_DOUBLE_EQ(call->ProfitCalcPrice, call->PreSettlePrice);
  EXPECT_DOUBLE_EQ(call->FloatProfitTrade, (call->PreSettlePrice - 0.15) * 3 * -1.0);
  EXPECT_EQ(put->Direct, 'B');
  EXPECT_EQ(put->Hedge, 'T');
  EXPECT_EQ(put->PositionQty, 2);
  EXPECT_DOUBLE_EQ(put->Deposit, 0.0);
  // One underlying's lock record, told again with each lock list.
  const std::vector<korvane::TEvent88Record> locks = spi.Kept(spi.locks);
  ASSERT_FALSE(locks.empty());
  for (const korvane::TEvent88Record& lock : locks) {
    EXPECT_STREQ(lock.Key.Sign, "etf");
    EXPECT_STREQ(lock.UserNo, "20001");
    EXPECT_STREQ(lock.Key.Key.ContractNo1, "510050");
    EXPECT_EQ(lock.Values[korvane::kCoveredQty], 30000);
  }
  // The positions asked once, then the orders.
  EXPECT_EQ(front_->Control("request-count 20001 ufx:338023"), "OK 1");
  ASSERT_TRUE(AwaitCount("20001", 338020, 1));
}

// On the AR path the site list comes first; the adapter probes the sites,
// closes the AR link and logs in at the chosen site.
TEST_F(EtfSession, TheArPathLogsInAtTheProbedSite) {
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20001", 'n');
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 28)) << ::testing::PrintToString(spi.Steps());
  EXPECT_TRUE(spi.All("error").empty()) << spi.All("error")[0].text;
  EXPECT_EQ(front_->Control("request-count 20001 ufx:331100"), "OK 1");
}

// With an authentication code the look-through steps run before the login;
// the counter checks the build's fixed app id where the account names one.
TEST_F(EtfSession, LookThroughStepsRunWithTheFixedAppId) {
  struct Case {
    const char* user;
    bool accepted;
  };
  for (const Case& c : {Case{"20002", true}, Case{"20003", false}}) {
    SCOPED_TRACE(c.user);
    EtfSpi spi;
    ctptest::Adapter adapter(ThePlugin(), spi);
    TLogin l = Login(c.user);
    ASSERT_EQ(adapter->Open(&l), 0);
    ctptest::Event login;
    ASSERT_TRUE(spi.WaitFor("login", &login));
    EXPECT_EQ(front_->Control(std::string("request-count ") + c.user + " ufx:331481"), "OK 1");
    const std::string auth = front_->Control(std::string("ufx-fields ") + c.user + " 331481");
    EXPECT_EQ(FieldValue(auth, "app_id"), "hlxhfqyu_lilhlwv_6.5") << auth;
    if (c.accepted) {
      EXPECT_EQ(login.code, 0);
      EXPECT_EQ(front_->Control(std::string("request-count ") + c.user + " ufx:331482"), "OK 1");
      ASSERT_TRUE(ctptest::WaitForStatus(spi, 28));
    } else {
      EXPECT_NE(login.code, 0);
      // The failed step reaches the hub as the login's result and as an
      // error record of the login event (5); no client login follows.
      ASSERT_FALSE(spi.All("error").empty());
      EXPECT_EQ(spi.All("error")[0].context, 5);
      EXPECT_EQ(front_->Control(std::string("request-count ") + c.user + " ufx:331100"), "OK 0");
    }
  }
}

// The counter's messages go to look-through sessions as issue type 32; the
// adapter reports them as the broker's notices.
TEST_F(EtfSession, TheCountersMessageReachesALookThroughSession) {
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20002");
  ASSERT_EQ(adapter->Open(&l), 0);
  // The chain subscribes the order, fill and message pushes on its way to
  // the orders (19) and, once ready, the exchange states after their
  // clocks; one more subscription of the messages follows them.
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26));
  ASSERT_TRUE(AwaitCount("20002", 620001, 4));
  auto* slots = reinterpret_cast<EtfSlots*>(adapter.get());
  ASSERT_EQ(slots->Subscribe(32, ""), 0);
  ASSERT_TRUE(AwaitCount("20002", 620001, 5));
  const std::string key = front_->Control("ufx-fields 20002 620001");
  EXPECT_EQ(FieldValue(key, "issue_type"), "32");
  EXPECT_EQ(FieldValue(key, "fund_account"), "20002");
  EXPECT_EQ(FieldValue(key, "password"), "<none>");
  const size_t mark = spi.Mark();
  ASSERT_EQ(front_->Control("notice exercise day reminder"), "OK");
  ASSERT_TRUE(spi.WaitSince(mark, "notice", 1));
  const ctptest::Event notice = spi.Since(mark, "notice")[0];
  EXPECT_EQ(notice.code, 'T' * 256 + 'I');
  EXPECT_EQ(notice.text, "Hundsun|exercise day reminder");
}

// ---- trading on the stock-option counter ------------------------------------------

korvane::TOrder OptionOrder(char type, char direct, char offset, char hedge, char callPut, double price, int qty) {
  korvane::TOrder o{};
  korvane::TOrderInsert& in = o.Insert;
  gateway::copy_field(in.Sign, "etf");
  gateway::copy_field(in.UserNo, "20001");
  gateway::copy_field(in.Contract.ExchangeNo, "SSE");
  in.Contract.CommodityType = 'O';
  gateway::copy_field(in.Contract.CommodityNo, "510050M");
  gateway::copy_field(in.Contract.ContractNo1, "2306");
  gateway::copy_field(in.Contract.StrikePrice1, "02700");
  in.Contract.CallOrPutFlag1 = callPut;
  in.OrderType = type;
  in.OrderWay = 'C';
  in.ValidType = '0';
  in.Direct = direct;
  in.Offset = offset;
  in.Hedge = hedge;
  in.OrderPrice = price;
  in.OrderQty = qty;
  in.StrategyType = 'N';
  return o;
}

class EtfTrading : public EtfSession {
 protected:
  void SetUp() override {
    stillMarket_ = true;
    EtfSession::SetUp();
    if (HasFatalFailure()) return;
    {
      std::lock_guard<std::recursive_mutex> g(TheHub().lock);
      TheHub().orders.clear();
      TheHub().matches.clear();
    }
    // The call and the put stand at these books until a test moves them.
    ASSERT_EQ(front_->Control("price 10005001 0.1500 0.1490 0.1510"), "OK");
    ASSERT_EQ(front_->Control("price 10005002 0.0400 0.0390 0.0410"), "OK");
  }
  // Files the order in the hub under its id and sends it.
  void Send(ctptest::Adapter& adapter, std::uint32_t id, korvane::TOrder order) {
    order.OrderId = static_cast<std::int32_t>(id);
    TheHub().NewOrder(id, order.Insert);
    ASSERT_EQ(adapter->InsertOrder(&order, id), 0);
  }
  bool AwaitOrder(std::uint32_t id, char state, korvane::TOrder* out = nullptr) {
    return TheHub().WaitOrder(id, [&](const korvane::TOrder& o) { return o.OrderState == state; }, out);
  }
  std::string Field(int function, const std::string& name) {
    return FieldValue(front_->Control("ufx-fields 20001 " + std::to_string(function)), name);
  }
  int Count(int function) {
    const std::string c = front_->Control("request-count 20001 ufx:" + std::to_string(function));
    return c.rfind("OK ", 0) == 0 ? std::atoi(c.c_str() + 3) : -1;
  }
};

// 20001 on its first login of the day: the settlement confirmation, the
// client information, the option list, the positions, the day's orders and
// fills, the funds, ready; then orders of each kind trade on the counter's
// books, and a CTP stock-option trader of the same account sees the fills.
TEST_F(EtfTrading, AnOptionAccountReadiesAndTrades) {
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20001");
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());
  EXPECT_EQ(spi.Steps(), (std::vector<int>{11, 7, 28, 21, 19, 20, 23, 26}));
  EXPECT_EQ(Count(338020), 1);
  EXPECT_EQ(Count(338021), 1);

  simtest::SoptTraderClient sopt("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(sopt.Connect(front_->FrontAddress()));
  ASSERT_EQ(sopt.Login("20001", "sim123456", "2001").errorId, 0);

  // A call bought at the ask: accepted, filled, one fill, a new position.
  const size_t mark = spi.Mark();
  Send(adapter, 42, OptionOrder('2', 'B', 'O', 'T', 'C', 0.1510, 1));
  korvane::TOrder bought{};
  ASSERT_TRUE(TheHub().WaitOrder(42, [](const korvane::TOrder& o) { return o.MatchQty == 1; }, &bought));
  EXPECT_EQ(bought.OrderState, '6');
  EXPECT_EQ(bought.MatchQty, 1);
  EXPECT_EQ(std::string(bought.OrderNo).size(), 10u);
  ASSERT_TRUE(spi.WaitSince(mark, "match", 1));
  const ctptest::Event fill = spi.Since(mark, "match")[0];
  EXPECT_EQ(fill.code, 1);
  const std::string tradeId = fill.text.substr(fill.text.find('|') + 1, fill.text.rfind('|') - fill.text.find('|') - 1);
  EXPECT_EQ(fill.text.substr(0, fill.text.find('|')), tradeId + "B");
  EXPECT_EQ(fill.text.substr(fill.text.rfind('|') + 1), bought.OrderNo);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(spi.Since(mark, "match").size(), 1u);
  bool opened = false;
  for (const korvane::TPosition& p : spi.Kept(spi.positions))
    opened = opened || (p.Direct == 'B' && p.Contract.CallOrPutFlag1 == 'C' && p.PositionQty == 1);
  EXPECT_TRUE(opened);
  // The CTP trader of the account got the same trade.
  simtest::Event rtn;
  ASSERT_TRUE(sopt.spi.log.Next("OnRtnTrade", &rtn, 15000));
  EXPECT_EQ(std::string(rtn.As<CThostFtdcTradeField>().TradeID), tradeId);
  EXPECT_DOUBLE_EQ(bought.MatchPrice, rtn.As<CThostFtdcTradeField>().Price);
  EXPECT_LE(bought.MatchPrice, 0.1510);

  // A resting buy withdrawn: '9'.
  Send(adapter, 43, OptionOrder('2', 'B', 'O', 'T', 'C', 0.1450, 1));
  ASSERT_TRUE(AwaitOrder(43, '4')) << TheHub().orders[43].OrderState << " " << TheHub().orders[43].ErrorText << " "
                                   << TheHub().orders[43].OrderNo << " " << ::testing::PrintToString(spi.Since(mark, "order").size());
  ASSERT_EQ(adapter->CancelOrder(43), 0);
  ASSERT_TRUE(AwaitOrder(43, '9'));
  EXPECT_EQ(Field(338012, "entrust_no"), std::to_string(std::atoi(TheHub().orders[43].OrderNo)));

  // A lock of 10000 shares of the fund: its order fills, the lock lists
  // are asked again.
  int locks = Count(338030);
  korvane::TOrder lock = OptionOrder('Q', 'B', 'N', 'N', 'N', 0, 10000);
  lock.Insert.Contract.CommodityType = 'T';
  gateway::copy_field(lock.Insert.Contract.CommodityNo, "FUNDS");
  gateway::copy_field(lock.Insert.Contract.ContractNo1, "510050");
  gateway::copy_field(lock.Insert.Contract.StrikePrice1, "");
  Send(adapter, 44, lock);
  ASSERT_TRUE(AwaitOrder(44, '6')) << TheHub().orders[44].OrderState << " " << TheHub().orders[44].ErrorText << " "
                                   << TheHub().orders[44].OrderNo;
  for (int i = 0; i < 500 && Count(338030) < locks + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(Count(338030), locks + 2);

  // A covered sell: both lock queries before its report, and a lock record.
  locks = Count(338030);
  const size_t lockMark = spi.Kept(spi.locks).size();
  Send(adapter, 45, OptionOrder('2', 'S', 'O', 'R', 'C', 0.1600, 1));
  ASSERT_TRUE(AwaitOrder(45, '4')) << TheHub().orders[45].OrderState << " " << TheHub().orders[45].ErrorText;
  for (int i = 0; i < 500 && Count(338030) < locks + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(Count(338030), locks + 2);
  for (int i = 0; i < 500 && spi.Kept(spi.locks).size() <= lockMark; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(spi.Kept(spi.locks).size(), lockMark);

  // An exercise of a held call goes out as "OTE"; its push finds the order
  // by its reference and numbers it "E..."; its cancel carries that number.
  Send(adapter, 46, OptionOrder('5', 'B', 'C', 'T', 'C', 0, 1));
  korvane::TOrder exercise{};
  ASSERT_TRUE(TheHub().WaitOrder(46, [](const korvane::TOrder& o) { return o.OrderNo[0] == 'E'; }, &exercise));
  EXPECT_EQ(Field(338011, "entrust_prop"), "OTE");
  EXPECT_EQ(exercise.OrderState, 'E');
  ASSERT_EQ(adapter->CancelOrder(46), 0);
  ASSERT_TRUE(AwaitOrder(46, '9'));
  EXPECT_EQ(Field(338206, "exercise_no"), std::to_string(std::atoi(exercise.OrderNo + 1)));
}

// A resting sell placed through the adapter fills against the buy of a
// second account, sent by a CTP stock-option trader, on a market that
// stands still.
TEST_F(EtfTrading, ARestingSellFillsAgainstAnotherAccountsCtpBuy) {
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20001");
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());
  // One of the two puts held, offered inside the spread.
  Send(adapter, 50, OptionOrder('2', 'S', 'C', 'T', 'P', 0.0405, 1));
  ASSERT_TRUE(AwaitOrder(50, '4'));
  EXPECT_EQ(front_->Control("last 10005002").rfind("OK 0.04 ", 0), 0u) << front_->Control("last 10005002");

  simtest::SoptTraderClient buyer("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(buyer.Connect(front_->FrontAddress()));
  ASSERT_EQ(buyer.Login("20004", "sim123456", "2001").errorId, 0);
  buyer.Confirm("20004", "2001");
  CThostFtdcInputOrderField o{};
  sim::CopyText(o.BrokerID, "2001");
  sim::CopyText(o.InvestorID, "20004");
  sim::CopyText(o.UserID, "20004");
  sim::CopyText(o.InstrumentID, "10005002");
  sim::CopyText(o.OrderRef, "1");
  o.Direction = '0';
  o.CombOffsetFlag[0] = '0';
  o.CombHedgeFlag[0] = '1';
  o.OrderPriceType = '2';
  o.LimitPrice = 0.0405;
  o.VolumeTotalOriginal = 1;
  o.TimeCondition = '3';
  o.VolumeCondition = '1';
  o.MinVolume = 1;
  o.ContingentCondition = '1';
  o.ForceCloseReason = '0';
  const size_t mark = spi.Mark();
  ASSERT_EQ(buyer.api->ReqOrderInsert(&o, 1), 0);
  korvane::TOrder sold{};
  ASSERT_TRUE(TheHub().WaitOrder(50, [](const korvane::TOrder& o) { return o.MatchQty == 1; }, &sold));
  EXPECT_EQ(sold.OrderState, '6');
  EXPECT_EQ(sold.MatchQty, 1);
  EXPECT_DOUBLE_EQ(sold.MatchPrice, 0.0405);
  ASSERT_TRUE(spi.WaitSince(mark, "match", 1));
  simtest::Event trade;
  ASSERT_TRUE(buyer.spi.log.Next("OnRtnTrade", &trade, 15000));
  EXPECT_DOUBLE_EQ(trade.As<CThostFtdcTradeField>().Price, 0.0405);
  EXPECT_EQ(front_->Control("last 10005002").rfind("OK 0.0405 1", 0), 0u);
}

// An offset setting and a two-sided quote placed through the adapter come
// back from the counter as its pushes: the setting under its "Z" number in
// state 'E', then '9' once cancelled; the quote under its "Q" number queued,
// then '9' once cancelled.
TEST_F(EtfTrading, OffsetSettingsAndQuotesFollowTheCountersPushes) {
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20001");
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());

  korvane::TOrder setting = OptionOrder('F', 'N', 'N', 'T', 'P', 0, 2);
  Send(adapter, 60, setting);
  korvane::TOrder o{};
  ASSERT_TRUE(TheHub().WaitOrder(60, [](const korvane::TOrder& r) { return r.OrderNo[0] == 'Z' && r.OrderState == 'E'; }, &o))
      << TheHub().orders[60].OrderState << " " << TheHub().orders[60].ErrorText;
  const std::string number = o.OrderNo;
  EXPECT_EQ(number, "Z0000000001");  // the session's first setting
  EXPECT_EQ(Field(338225, "offset_type"), "0");
  EXPECT_EQ(o.Insert.OrderType, 'F');
  EXPECT_EQ(o.Insert.OrderQty, 2);
  EXPECT_EQ(o.Insert.Contract.CallOrPutFlag1, 'P');
  EXPECT_EQ(Count(338225), 1);
  ASSERT_EQ(adapter->CancelOrder(60), 0);
  ASSERT_TRUE(AwaitOrder(60, '9', &o)) << TheHub().orders[60].OrderState;
  EXPECT_EQ(std::string(o.OrderNo), number);
  // The broker's text comes with the push only.
  ASSERT_TRUE(TheHub().WaitOrder(60, [](const korvane::TOrder& r) { return r.ErrorText[0] != '\0'; }, &o));
  EXPECT_EQ(o.OrderState, '9');
  EXPECT_EQ(Count(338226), 1);

  korvane::TOrder quote = OptionOrder('8', 'A', 'O', 'T', 'C', 0.1400, 3);
  quote.Insert.Offset2 = 'O';
  quote.Insert.Hedge2 = 'T';
  quote.Insert.OrderPrice2 = 0.1600;
  quote.Insert.OrderQty2 = 3;
  Send(adapter, 61, quote);
  ASSERT_TRUE(TheHub().WaitOrder(61, [](const korvane::TOrder& r) { return r.OrderNo[0] == 'Q' && r.OrderState == '4'; }, &o))
      << TheHub().orders[61].OrderState << " " << TheHub().orders[61].OrderNo << " " << TheHub().orders[61].ErrorText;
  EXPECT_EQ(std::string(o.OrderNo).size(), 11u);
  EXPECT_EQ(o.Insert.Offset, 'O');
  EXPECT_EQ(o.Insert.Offset2, 'O');
  EXPECT_EQ(o.Insert.OrderQty, 3);
  ASSERT_EQ(adapter->CancelOrder(61), 0);
  ASSERT_TRUE(AwaitOrder(61, '9', &o)) << TheHub().orders[61].OrderState;
  EXPECT_EQ(Field(338220, "quote_no"), std::to_string(std::atoi(o.OrderNo + 1)));
}

}  // namespace

// A send the T2 library refuses (a negative handle): the option order is
// refused at once with that code and never reaches the counter; the next
// one goes out.
TEST_F(EtfTrading, ASendTheLibraryRefusesReportsItsCode) {
  ::setenv("SIM_T2_SEND_FAULTS", "338011/-5", 1);
  EtfSpi spi;
  ctptest::Adapter adapter(ThePlugin(), spi);
  TLogin l = Login("20001");
  ASSERT_EQ(adapter->Open(&l), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(spi, 26)) << ::testing::PrintToString(spi.Steps());
  Send(adapter, 70, OptionOrder('2', 'B', 'O', 'T', 'C', 0.1400, 1));
  korvane::TOrder o{};
  ASSERT_TRUE(AwaitOrder(70, 'B', &o));
  EXPECT_EQ(o.ErrorCode, -5);
  EXPECT_NE(o.ErrorText[0], '\0');
  EXPECT_EQ(Count(338011), 0);
  Send(adapter, 71, OptionOrder('2', 'B', 'O', 'T', 'C', 0.1400, 1));
  ASSERT_TRUE(TheHub().WaitOrder(71, [](const korvane::TOrder& r) { return r.OrderNo[0] != '\0'; }, &o));
  EXPECT_EQ(o.ErrorCode, 0);
  EXPECT_EQ(Count(338011), 1);
}
