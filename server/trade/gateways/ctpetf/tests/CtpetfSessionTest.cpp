// CtpEtfGateway in a temporary installation, logging in to a simfront
// process over a real socket through the stock-option library stand-in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "EtfTestHub.h"
#include "GatewayText.h"
#include "SimFrontProcess.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"
#include "tests/CtpTestPlugin.h"
#include <korvane_test/FileBytes.h>

namespace fs = std::filesystem;
using gateway::copy_field;
using korvane::IRawTradeApi;
using korvane::TLogin;
using korvane::TOrder;

namespace {

using namespace etftest;

using ctptest::Adapter;

// CtpEtfGateway in a temporary installation with its error maps.
struct Plugin : ctptest::Plugin {
  explicit Plugin(TModuleLoaderApi* loader) : ctptest::Plugin("CtpEtfGateway", loader, "ctpetfgateway") {}
  void* handle() const { return install.handle(); }
  std::string ListFile() const { return install.root() + "/server/config/CtpEtfGateway.Etf.pri"; }
};

TLogin option_login(const simtest::SimFrontProcess& sim) {
  TLogin login{};
  copy_field(login.Sign, "etf");
  copy_field(login.Address, "127.0.0.1");
  login.Port = static_cast<uint16_t>(sim.ports().front);
  copy_field(login.BrokerNo, "2001");
  copy_field(login.UserNo, "20001");
  copy_field(login.Password, "sim123456");
  login.UserType = 'p';
  return login;
}

korvane::TOrderInsert option_order(char direct, char offset, double price) {
  korvane::TOrderInsert in{};
  copy_field(in.Sign, "etf");
  copy_field(in.Contract.ExchangeNo, "SSE");
  in.Contract.CommodityType = 'O';
  copy_field(in.Contract.CommodityNo, "510050M");
  copy_field(in.Contract.ContractNo1, "2306");
  copy_field(in.Contract.StrikePrice1, "02700");
  in.Contract.CallOrPutFlag1 = 'C';
  in.Contract.CallOrPutFlag2 = 'N';
  copy_field(in.UserNo, "20001");
  in.OrderType = '2';
  in.ValidType = '0';
  in.Direct = direct;
  in.Offset = offset;
  in.Hedge = 'T';
  in.OrderPrice = price;
  in.OrderQty = 1;
  return in;
}

class CtpetfSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    // The connection watchdog keeps a period of its own: short pacing must
    // not make it give up on a front a busy machine is still connecting.
    setenv("KORVANE_GATEWAY_WATCHDOG_MS", "5000", 1);
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
  }
  ::testing::AssertionResult Control(const std::string& command) {
    std::string answer = sim_.Control(command);
    if (answer.rfind("OK", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simfront answered \"" << answer << "\" to \"" << command << "\"";
  }
  int RequestCount(const std::string& request) {
    std::string answer = sim_.Control("request-count 20001 " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  simtest::SimFrontProcess sim_;
};

// User 20001's session through the plug-in with the hub stand-in: the hub
// holds the login, the recording spi writes what it is given into the hub.
class CtpetfHubSession : public CtpetfSession {
 protected:
  void SetUp() override {
    CtpetfSession::SetUp();
    login = option_login(sim_);
    hub.login = login;
    spi.data = &hub;
  }
  // Opens the login and waits for the end of the chain (26).
  ::testing::AssertionResult OpenReady() {
    if (plugin.handle() == nullptr) return ::testing::AssertionFailure() << "the plug-in did not load";
    if (int code = api->Open(&login); code != 0) return ::testing::AssertionFailure() << "Open gave " << code;
    if (!WaitForStatus(spi, 26)) return ::testing::AssertionFailure() << "the chain never reached 26";
    return ::testing::AssertionSuccess();
  }
  TestLoader loader;
  TestHubData& hub = loader.hub.data;
  Plugin plugin{&loader};
  TLogin login{};
  RecordingSpi spi;
  Adapter api{plugin, spi};  // after spi, so that it is freed first
};

}  // namespace

TEST_F(CtpetfSession, ReadyThroughTheChainWithTheOptionList) {
  TestLoader loader;
  Plugin plugin(&loader);
  ASSERT_NE(plugin.handle(), nullptr) << dlerror();
  ASSERT_NE(plugin.mark, nullptr);
  TLogin login = option_login(sim_);
  loader.hub.data.login = login;
  {
    RecordingSpi spi;
    spi.data = &loader.hub.data;
    Adapter api(plugin, spi);
    ASSERT_EQ(api->Open(&login), 0);
    ASSERT_TRUE(WaitForStatus(spi, 26));
    EXPECT_EQ(spi.Steps(), (std::vector<int>{11, 31, 7, 14, 15, 27, 21, 23, 23, 26}));
    EXPECT_EQ(spi.Count("reported under the data lock"), 0);
    std::map<std::string, int> announced;
    for (const Event& e : spi.All("exchange"))
      if (e.context) ++announced[e.text];
    EXPECT_GT(announced["SSE"], 0);
    EXPECT_GT(announced["SZSE"], 0);
    EXPECT_EQ(RequestCount("ReqQryInvestorPosition"), 0);
    EXPECT_EQ(RequestCount("ReqQryLockPosition"), 1);
    EXPECT_TRUE(fs::exists(fs::path(plugin.ListFile()).parent_path() / "../log/ctpetfgateway/20001_2001"));
    api->Close(4);
  }
  std::string list = korvane_test::ReadFileBytes(plugin.ListFile());
  EXPECT_EQ(list.rfind("2023-06-01\n", 0), 0u) << list;
  EXPECT_NE(list.find("\n510050M2306C02700,10005001\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\n159919M2306C003900,90001001\n"), std::string::npos) << list;

  // A second login of the day leaves the list as it is.
  {
    std::ofstream mark(plugin.ListFile(), std::ios::app);
    mark << "kept\n";
  }
  {
    RecordingSpi spi;
    spi.data = &loader.hub.data;
    Adapter api(plugin, spi);
    loader.hub.data.login.Status = 0;
    ASSERT_EQ(api->Open(&login), 0);
    ASSERT_TRUE(WaitForStatus(spi, 26));
    api->Close(4);
  }
  EXPECT_EQ(korvane_test::ReadFileBytes(plugin.ListFile()), list + "kept\n");

  // The next trading day writes it anew.
  ASSERT_TRUE(sim_.Stop());
  simtest::SimFrontProcess nextDay("", {"--trading-day", "20230602"});
  std::string error;
  ASSERT_TRUE(nextDay.Start(&error)) << error;
  login.Port = static_cast<uint16_t>(nextDay.ports().front);
  {
    RecordingSpi spi;
    spi.data = &loader.hub.data;
    Adapter api(plugin, spi);
    loader.hub.data.login.Status = 0;
    ASSERT_EQ(api->Open(&login), 0);
    ASSERT_TRUE(WaitForStatus(spi, 26));
    api->Close(4);
  }
  list = korvane_test::ReadFileBytes(plugin.ListFile());
  EXPECT_EQ(list.rfind("2023-06-02\n", 0), 0u) << list;
  EXPECT_EQ(list.find("kept"), std::string::npos);
  EXPECT_NE(list.find("\n510050M2306C02700,10005001\n"), std::string::npos);
}

TEST_F(CtpetfSession, LinkFormsAndLoginErrors) {
  if (!sim_.ports().cert.empty()) setenv("SIMFRONT_CA_FILE", sim_.ports().cert.c_str(), 1);
  Plugin plugin(nullptr);
  ASSERT_NE(plugin.handle(), nullptr);
  for (const char* link : {"ssl", "tcp6", "tcp"}) {
    SCOPED_TRACE(link);
    TLogin login = option_login(sim_);
    copy_field(login.SiteText2, link);
    if (std::string(link) == "ssl") login.Port = static_cast<uint16_t>(sim_.ports().tls);
    if (std::string(link) == "tcp6") {
      if (sim_.ports().front6 == 0) continue;  // no IPv6 loopback here
      copy_field(login.Address, "::1");
      login.Port = static_cast<uint16_t>(sim_.ports().front6);
    }
    int before = RequestCount("ReqUserLogin");
    RecordingSpi spi;
    Adapter api(plugin, spi);
    ASSERT_EQ(api->Open(&login), 0);
    Event event;
    ASSERT_TRUE(spi.WaitFor("login", &event));
    EXPECT_EQ(event.code, 0);
    EXPECT_EQ(RequestCount("ReqUserLogin"), before + 1);
    api->Close(4);
  }
  // 140: the broker wants a new password; the login is not usable.
  ASSERT_TRUE(Control("refuse-login 20001 140"));
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = option_login(sim_);
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("error", &event));
  EXPECT_EQ(event.context, 5);
  ASSERT_TRUE(spi.WaitFor("login", &event));
  EXPECT_EQ(event.code, 140);
  EXPECT_EQ(event.context, 'Y');
  EXPECT_EQ(event.text, "N");
  api->Close(4);
}

TEST_F(CtpetfHubSession, ErrorAnswerBeforeReadyNamesTheStep) {
  ASSERT_NE(plugin.handle(), nullptr);
  ASSERT_TRUE(Control("rsp-error-login 20001"));
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("error", &event));
  EXPECT_EQ(event.context, 52);
  EXPECT_EQ(event.code, 1);
  const std::string suffix = ", Step:11";
  ASSERT_GT(event.text.size(), suffix.size());
  EXPECT_EQ(event.text.substr(event.text.size() - suffix.size()), suffix);
  // Nothing is retried: the chain waits at 11 with its one confirmation query.
  EXPECT_EQ(spi.Steps(), std::vector<int>{11});
  EXPECT_EQ(RequestCount("ReqQrySettlementInfoConfirm"), 1);
  api->Close(4);
}

TEST_F(CtpetfHubSession, OptionTradesLocksAndStatePushes) {
  ASSERT_NE(plugin.handle(), nullptr);

  // Before the login is ready an order is refused at once with -2.
  TOrder early{};
  early.Insert = option_order('B', 'O', 0.16);
  EXPECT_EQ(api->InsertOrder(&early, 40), 0);
  ASSERT_TRUE(hub.WaitOrder(40, [](const TOrder& o) { return o.OrderState == 'B' && o.ErrorCode == -2; }));
  EXPECT_EQ(RequestCount("ReqOrderInsert"), 0);

  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(spi, 26));
  EXPECT_EQ(spi.Count("lock"), 0);  // no locks yet today

  // Bought at the resting ask, sold at the bid: both orders filled.
  TOrder seen{};
  hub.NewOrder(41, option_order('B', 'O', 0.16));
  ASSERT_EQ(api->InsertOrder(&hub.orders[41], 41), 0);
  ASSERT_TRUE(hub.WaitOrder(41, [](const TOrder& o) { return o.OrderState == '6' && o.MatchQty == 1; }, &seen));
  EXPECT_GT(+seen.MatchPrice, 0.1);
  EXPECT_STREQ(seen.Insert.Contract.CommodityNo, "510050M");
  hub.NewOrder(42, option_order('S', 'C', 0.135));  // the day's lower limit: crosses the bid
  ASSERT_EQ(api->InsertOrder(&hub.orders[42], 42), 0);
  ASSERT_TRUE(hub.WaitOrder(42, [](const TOrder& o) { return o.OrderState == '6' && o.MatchQty == 1; }));
  {
    std::unique_lock<std::recursive_mutex> guard(hub.lock);
    ASSERT_TRUE(hub.changed.wait_for(guard, std::chrono::seconds(20), [&] { return hub.matches.size() >= 2; }));
    std::map<char, int> sides;
    for (auto& [no, fill] : hub.matches) {
      ++sides[fill.Direct];
      EXPECT_STREQ(fill.Contract.CommodityNo, "510050M");
      EXPECT_EQ(fill.Offset, fill.Direct == 'B' ? 'O' : 'C');
      const korvane::TOrder* moved = fill.Order;
      EXPECT_NE(moved, nullptr);  // each fill names the order it moved
    }
    EXPECT_EQ(sides['B'], 1);
    EXPECT_EQ(sides['S'], 1);
  }
  // The bought option became a position without margin; the sale closed it.
  ASSERT_TRUE(spi.WaitSince(0, "close", 1));
  std::vector<Event> positions = spi.All("position");
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0].code, 1);
  EXPECT_EQ(positions[0].context, 'B');
  EXPECT_EQ(std::stod(positions[0].text), 0.0);
  EXPECT_EQ(positions[1].code, 0);
  EXPECT_EQ(spi.All("close")[0].code, 1);

  // The client's rate request of the option: every fill of it again as a
  // copy with 1.3 a unit, the hub's fills untouched.
  // The sale is reported twice, the second time with its close profits.
  ASSERT_TRUE(spi.WaitSince(0, "fee", 3));
  for (const Event& e : spi.All("fee")) EXPECT_EQ(e.code, 0) << "no rates known yet: " << e.text;
  const size_t mark = spi.Mark();
  korvane::TCalcParamKey key{};
  copy_field(key.Sign, "etf");
  std::memcpy(&key.Contract, &hub.orders[41].Insert.Contract, sizeof key.Contract);
  copy_field(key.UserNo, "20001");
  ASSERT_EQ(api->QryCalcParam(&key), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "fee", 3));
  std::vector<Event> fees = spi.Since(mark, "fee");
  ASSERT_EQ(fees.size(), 3u);  // both fills, the last one again as the end
  for (const Event& e : fees) EXPECT_EQ(e.code, 1300) << e.text;
  EXPECT_EQ(fees[0].context, 'N');
  EXPECT_EQ(fees[2].context, 'Y');
  EXPECT_EQ(spi.Count("calc param"), 0);  // an option's entry never completes
  EXPECT_EQ(RequestCount("ReqQryOptionInstrCommRate"), 1);
  EXPECT_EQ(RequestCount("ReqQryInstrumentMarginRate"), 0);
  {
    std::lock_guard<std::recursive_mutex> guard(hub.lock);
    for (auto& [no, fill] : hub.matches) EXPECT_EQ(+fill.MatchFee, 0.0);
  }

  // An option-margin query: the trade cost at 0.15 against the funds.
  copy_field(hub.money.UserNo, "20001");
  copy_field(hub.money.CurrencyNo, "CNY");
  hub.money.Available = 500000;
  korvane::TOptionMarginQry margin{};
  std::memcpy(&margin.Contract, &key, sizeof margin.Contract);
  copy_field(margin.UserNo, "20001");
  margin.Hedge = 'T';
  margin.Value = 0.15;
  ASSERT_EQ(api->QryOptionMargin(&margin), 0);
  Event answer;
  ASSERT_TRUE(spi.WaitFor("option margin", &answer));
  EXPECT_EQ(answer.code, 3300);    // fixed 1800 + royalty 1500 above the minimum 900
  EXPECT_EQ(answer.context, 151);  // 500000 / 3300
  EXPECT_EQ(answer.text, "510050M");

  // A lock of the underlying comes back as order 'Q', locked in full.
  korvane::TOrderInsert lock{};
  copy_field(lock.Sign, "etf");
  copy_field(lock.Contract.ExchangeNo, "SSE");
  lock.Contract.CommodityType = 'T';
  copy_field(lock.Contract.CommodityNo, "FUNDS");
  copy_field(lock.Contract.ContractNo1, "510050");
  copy_field(lock.UserNo, "20001");
  lock.OrderType = 'Q';
  lock.OrderQty = 10000;
  hub.NewOrder(43, lock);
  ASSERT_EQ(api->InsertOrder(&hub.orders[43], 43), 0);
  ASSERT_TRUE(hub.WaitOrder(43, [](const TOrder& o) { return o.OrderState == '6'; }, &seen));
  EXPECT_EQ(seen.Insert.OrderType, 'Q');
  EXPECT_EQ(+seen.MatchQty, 10000);

  // An SSE state push carries the local time.
  ASSERT_TRUE(Control("status SSE 510050 2"));
  Event state;
  ASSERT_TRUE(spi.WaitFor("state", &state));
  EXPECT_EQ(state.code, '3');
  EXPECT_EQ(state.text.substr(0, 4), "SSE|");
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16] = {};
  std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  EXPECT_EQ(state.text.substr(4, 10), today);

  // The next login finds the lock position and reports it once.
  api->Close(4);
  hub.login.Status = 0;
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(spi, 26));
  std::vector<Event> locks = spi.All("lock");
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].code, 10000);
  EXPECT_EQ(locks[0].text, "20001");
  api->Close(4);
  hub.login.Status = 0;
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(spi, 26));
  EXPECT_EQ(spi.Count("lock"), 1);
  api->Close(4);
}

TEST_F(CtpetfSession, FrontThatNeverConnectsReports4096) {
  Plugin plugin(nullptr);
  ASSERT_NE(plugin.handle(), nullptr);
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = option_login(sim_);
  login.Port = 1;  // nothing listens there
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("error", &event));
  EXPECT_EQ(event.code, 4096);
  EXPECT_EQ(event.context, 3);
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 4096);
  EXPECT_EQ(spi.Count("connect"), 0);
  api->Close(4);
}

TEST_F(CtpetfHubSession, BankTransfersBalancesAndQuoteRequests) {
  ASSERT_TRUE(OpenReady());

  korvane::TBankTransferReq transfer{};
  copy_field(transfer.Account.UserNo, "20001");
  copy_field(transfer.Account.BankNo, "1");
  copy_field(transfer.Account.BankAccount, "6222000000000000");
  copy_field(transfer.Account.CurrencyNo, "CNY");
  copy_field(transfer.Account.FundPassword, "sim123456");
  copy_field(transfer.Account.BankPassword, "sim123456");
  transfer.TransferDirect = 'X';
  transfer.TransferAmount = 1000;
  EXPECT_EQ(api->BankTransfer(&transfer), -3);  // neither in nor out

  // Into the account: the front's return, begun by the client ('F').
  transfer.TransferDirect = 'I';
  ASSERT_EQ(api->BankTransfer(&transfer), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("transfer", &event));
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(event.text, "FI 20001 1000");
  // Out beyond the funds: the refusal with the front's error, and its record.
  transfer.TransferDirect = 'O';
  transfer.TransferAmount = 1e11;
  ASSERT_EQ(api->BankTransfer(&transfer), 0);
  ASSERT_TRUE(spi.WaitFor("transfer", &event));
  EXPECT_NE(event.code, 0);
  EXPECT_EQ(event.text, "FO 20001 100000000000");
  std::vector<Event> errors = spi.All("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].context, 15);

  // The bank balance: the answer first, then the amount in the push.
  ASSERT_EQ(api->QryBankBalance(&transfer.Account), 0);
  ASSERT_TRUE(spi.WaitSince(0, "balance", 2));
  std::vector<Event> balances = spi.All("balance");
  EXPECT_EQ(balances[0].code, 0);
  EXPECT_EQ(balances[0].text, "20001/1/0.000000");
  EXPECT_EQ(balances[1].context, 'Y');
  EXPECT_EQ(balances[1].text, "20001/1/1000000.000000");

  // The day's transfers again from the list: the one that went through.
  const size_t mark = spi.Mark();
  korvane::THisQry history{};
  ASSERT_EQ(api->QryBankTransfer(&history), 0);
  ASSERT_TRUE(spi.WaitSince(mark, "transfer", 1));
  std::vector<Event> listed = spi.Since(mark, "transfer");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, "FI 20001 1000");
  EXPECT_EQ(listed[0].context, 'Y');

  // A request for quotes: the order answered as sent ('3'), and the market's
  // notice of it reported with the option and its time.
  korvane::TOrderInsert ask = option_order('B', 'O', 0);
  ask.OrderType = '7';
  hub.NewOrder(61, ask);
  ASSERT_EQ(api->InsertOrder(&hub.orders[61], 61), 0);
  ASSERT_TRUE(hub.WaitOrder(61, [](const TOrder& o) { return o.OrderState == '3'; }));
  ASSERT_TRUE(spi.WaitFor("enquiry", &event));
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(event.context, 'Y');
  EXPECT_EQ(event.text.rfind("etf|SSE|O|510050M|2306|C02700|", 0), 0u) << event.text;
  EXPECT_NE(event.text.find("|AP|20230601 "), std::string::npos) << event.text;
  api->Close(4);
}
