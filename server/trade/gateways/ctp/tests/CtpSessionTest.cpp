// The CTP plug-ins in a temporary installation, logging in to a simfront
// process over a real socket through the broker library stand-ins.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CtpHubStubs.h"
#include "CtpTestEvents.h"
#include "CtpTestLoader.h"
#include "CtpTestPlugin.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "SimFrontProcess.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"
#include "korvane/VornApi.h"

namespace fs = std::filesystem;
using korvane::IRawTradeApi;
using korvane::TLogin;
using korvane::TOrder;
using korvane::TPosition;

namespace {

using ctptest::Event;
using ctptest::WaitForStatus;

// The hub's side the adapter reads and writes: beside the login, the data
// lock, the orders and fills (ctptest::HubOrderData), the switches and
// whether base data came from quotes.
class TestHubData : public ctptest::HubOrderData {
 public:
  std::int32_t GetSwitch(int kind) override { return kind >= 0 && kind < 4 ? switches[kind] : 0; }
  bool ContractsReady() override { return contractsReady; }

  // Every fill report counted; the newest version of a fill kept, as the hub
  // keeps it, and the order in which the numbers first came.
  void TakeMatch(const korvane::TMatch& match) {
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      ++matchReports;
      if (matches.count(match.MatchNo) == 0) matchOrder.push_back(match.MatchNo);
      matches[match.MatchNo] = match;  // the newest version, as the hub keeps it
    }
    changed.notify_all();
  }
  // The hub's fills, in arrival order of their numbers (read when rates
  // arrive), and the quote source's commodities of simfront's products.
  void GetMatches(korvane::IDataContainer* out, int, const char*) override {
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (const std::string& number : matchOrder) out->Add(&matches[number]);
  }
  const korvane::TCommodity* GetCommodity(const void* record) override {
    if (record == nullptr) return nullptr;
    korvane::TContractKey key;
    std::memcpy(&key, static_cast<const char*>(record) + 21, sizeof key);
    auto it = commodities.find(std::string(key.ExchangeNo) + " " + key.CommodityNo);
    return it != commodities.end() ? &it->second : nullptr;
  }
  void AddCommodity(const std::string& exchange, const std::string& commodity, double size, char coverMode) {
    korvane::TCommodity& c = commodities[exchange + " " + commodity];
    c.Core.ContractSize = size;
    c.Core.CoverMode = coverMode;
  }
  // Waits until the fill of that number satisfies the check.
  template <class Check>
  bool WaitMatch(Check check, korvane::TMatch* out = nullptr) {
    std::unique_lock<std::recursive_mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(20), [&] {
      for (auto& [number, match] : matches)
        if (check(match)) {
          if (out != nullptr) *out = match;
          return true;
        }
      return false;
    });
  }

  // Waits until an order of that number satisfies the check; its id in *id.
  template <class Check>
  bool WaitOrderNo(const std::string& orderNo, Check check, std::uint32_t* id = nullptr, TOrder* out = nullptr) {
    std::unique_lock<std::recursive_mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(20), [&] {
      for (auto& [key, order] : orders)
        if (orderNo == order.OrderNo && check(order)) {
          if (id != nullptr) *id = key;
          if (out != nullptr) *out = order;
          return true;
        }
      return false;
    });
  }

  // The hub's position total of the copper longs (the broker's margin goes there).
  TPosition* FindPositionTotal(const char*, const korvane::TContractSignKey* contract, char direct, char) override {
    if (contract == nullptr || direct != 'B') return nullptr;
    if (std::strcmp(contract->Key.CommodityNo, "CU") != 0 || std::strcmp(contract->Key.ContractNo1, "2309") != 0)
      return nullptr;
    return &copperTotal;
  }

  // One self-close number per user and login, as the hub keeps it.
  int MakeLocalRef(const char* user, const char* sign, char flag, const char* instrument, char* out21) override {
    if (user == nullptr || sign == nullptr || instrument == nullptr || out21 == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto [it, made] = selfCloseNumbers.try_emplace(std::string(user) + "^" + sign, 0);
    if (made) it->second = static_cast<int>(selfCloseNumbers.size());
    std::snprintf(out21, 21, "%d_%c_%s", it->second, flag, instrument);
    return 0;
  }

  std::map<std::string, int> selfCloseNumbers;
  TPosition copperTotal{};
  std::vector<std::string> matchOrder;
  std::map<std::string, korvane::TCommodity> commodities;
  int matchReports = 0;
  std::int32_t switches[4] = {0, 0, 3, 0};
  bool contractsReady = false;
};

using TestLoader = ctptest::TestLoader<TestHubData>;

// Records what the adapter reports to the hub.
class RecordingSpi : public korvane::stubs::IRawTradeSpiStub, public ctptest::EventLog {
 public:
  void OnConnect(IRawTradeApi*, const TLogin*) override { add({"connect"}); }
  void OnDisconnect(IRawTradeApi*, const TLogin*, int reason) override { add({"disconnect", reason}); }
  void OnLogin(IRawTradeApi*, const TLogin* login, int error) override {
    add({"login", error, 0, std::string(login->TradeDate)});
  }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* error) override {
    add({"error", error->ErrorCode, error->Request});
  }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* notice, int, char) override {
    const std::int32_t length = notice->TextLength;  // packed record
    add({"notice", length, notice->Kind[1], notice->Title});
    const char* body = reinterpret_cast<const char*>(notice) + sizeof(korvane::TNotice);
    add({"notice text", 0, 0, std::string(body, length > 0 ? static_cast<size_t>(length) : 0u)});
  }
  void OnBill(IRawTradeApi*, const korvane::TBillHead* bill, int) override {
    add({"bill", bill->TextLength, bill->BillFlag1,
         std::string(bill->UserNo) + "/" + bill->BillDate + "/" + bill->BillText + "/" + char(bill->BillFlag2)});
  }
  void OnCfmmcToken(IRawTradeApi*, const korvane::TCfmmcToken* token, int, char) override {
    add({"token", token->KeyId, 0, std::string(token->AccountNo) + "/" + token->Token});
  }
  // Combined positions as "<number>|<exchange> <type> <commodity> <first>/<second>", code the quantity.
  void OnCombPosition(IRawTradeApi*, const korvane::TCombPosition* comb, int, char last) override {
    if (comb == nullptr) {
      add({"combinations end", 0, last});
      return;
    }
    const std::int32_t qty = comb->CombQty;  // packed record
    const double amount = comb->CombAmount;
    add({"combination", qty, comb->Direct,
         std::string(comb->CombNo) + "|" + comb->Contract.ExchangeNo + " " + comb->Contract.CommodityType + " " +
             comb->Contract.CommodityNo + " " + comb->Contract.ContractNo1 + "/" + comb->Contract.ContractNo2 + " " +
             comb->Hedge + comb->Hedge2 + " " + std::to_string(static_cast<long long>(amount))});
  }
  // Rate entries as "<commodity><contract><flag>", context whether both margins of a future are there.
  void OnCalcParam(IRawTradeApi*, const korvane::TCalcParam* p, int, char) override {
    const double spec = p->SpecLongMarginRate, hedge = p->HedgeLongMarginRate;  // packed record
    add({"calcparam", p->Complete, spec > 0 && hedge > 0,
         std::string(p->Contract.CommodityNo) + p->Contract.ContractNo1 + p->Contract.CallOrPutFlag1});
  }
  // Enquiry notices as "<commodity><contract><flag><strike>|<enquiry number>".
  void OnEnquiry(IRawTradeApi*, const void* record, int, char) override {
    const auto* notice = static_cast<const korvane::TEnquiryNotice*>(record);
    add({"enquiry", notice->Flag1, notice->Flag2,
         std::string(notice->Contract.CommodityNo) + notice->Contract.ContractNo1 + notice->Contract.CallOrPutFlag1 +
             notice->Contract.StrikePrice1 + "|" + notice->EnquiryNo});
  }
  // Transfers as "<source><direction><state>", code the serial.
  void OnBankTransfer(IRawTradeApi*, const korvane::TBankTransfer* transfer, int, char) override {
    const std::int32_t serial = transfer->TransferSerialNo;  // packed record
    add({"transfer", serial, 0,
         std::string{transfer->TransferSource, transfer->TransferDirect, transfer->TransferState}});
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* state, int, char) override {
    add({"exchange state", state->State, 0, std::string(state->ExchangeNo) + " " + state->CommodityNo});
  }
  void OnBankAccount(IRawTradeApi*, const korvane::TBankAccount* account, int, char) override {
    add({"bank account", 0, 0, std::string(account->BankNo) + "/" + account->BankName});
  }
  void OnInitProgress(IRawTradeApi*, const TLogin*, int error, int step) override {
    if (data != nullptr && data->depth.load() != 0) add({"reported under the data lock"});
    add({"progress", step, error});
  }
  void OnOrder(IRawTradeApi*, const TOrder* order, int error, char) override {
    if (data != nullptr && data->depth.load() != 0) add({"reported under the data lock"});
    add({"order", order->OrderId, error, order->ErrorText});
    if (data != nullptr) data->TakeOrder(*order);
  }
  void OnMoney(IRawTradeApi*, const korvane::TMoney* money, int, char) override {
    add({"money", static_cast<int>(money->Equity), 0, std::string(money->UserNo) + "/" + money->CurrencyNo});
  }
  void OnCurrency(IRawTradeApi*, const korvane::TUserCurrency* currency, int, char) override {
    add({"currency", 0, currency->IsBase, std::string(currency->UserNo) + "/" + currency->CurrencyNo});
  }
  // Positions as "<commodity><contract>|<position number>|<opening fill>", code the quantity, context the direction.
  static std::string position_text(const korvane::TPosition& p) {
    return std::string(p.Contract.CommodityNo) + p.Contract.ContractNo1 + "|" + p.PositionNo + "|" + p.MatchNo;
  }
  void OnHisPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    if (data != nullptr && data->depth.load() != 0) add({"reported under the data lock"});
    add({"hisposition", p->PositionQty, p->Direct, position_text(*p)});
  }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    if (data != nullptr && data->depth.load() != 0) add({"reported under the data lock"});
    if (p == nullptr) {
      add({"position refresh"});
      return;
    }
    add({"position", p->PositionQty, p->Direct, position_text(*p)});
  }
  void OnPositionNotice(IRawTradeApi*, const korvane::TPositionNotice* notice, int, char) override {
    add({"position notice", notice->Kind, 0, notice->PositionNo});
  }
  // Close details as "<opening fill>|<closing fill>", code the units.
  void OnCloseDetail(IRawTradeApi*, const korvane::TCloseDetail* close, int, char) override {
    add({"close", close->Value169, 0, std::string(close->Text88) + "|" + close->Text109});
  }
  void OnMatch(IRawTradeApi*, const korvane::TMatch* match, int, char) override {
    if (data != nullptr && data->depth.load() != 0) add({"reported under the data lock"});
    add({"match", match->MatchQty, match->Direct, match->MatchNo});
    if (data != nullptr) data->TakeMatch(*match);
  }
  void OnCommodity(IRawTradeApi*, const korvane::TTradeCommodity* commodity, int error, char) override {
    add({"commodity", error, 0, commodity->CommodityKey});
  }
  void OnContract(IRawTradeApi*, const korvane::TTradeContract* contract, int error, char last) override {
    add({"contract", error, last, contract != nullptr ? contract->BrokerContractNo : "(none)"});
  }
  void OnExchange(IRawTradeApi*, const korvane::TTradeExchange* exchange, int, char) override {
    add({"exchange", 0, 0, exchange->ExchangeNo});
  }
  void OnChangePsw(IRawTradeApi*, const TLogin* login, int error) override {
    add({"change", error, login->PswState});
  }
  void OnUserInfo(IRawTradeApi*, const korvane::TUserInfo* user, int error, char last) override {
    add({"user", error, last, user->BrokerUserNo});
  }

  TestHubData* data = nullptr;
};

using ctptest::Adapter;
using ctptest::Plugin;

TLogin login_for(const simtest::SimFrontProcess& sim, const char* user, bool authenticate) {
  TLogin login{};
  gateway::copy_field(login.Sign, "sim");
  gateway::copy_field(login.Address, "127.0.0.1");
  login.Port = static_cast<uint16_t>(sim.ports().front);
  gateway::copy_field(login.BrokerNo, "9999");
  gateway::copy_field(login.UserNo, user);
  gateway::copy_field(login.Password, "sim123456");
  if (authenticate) {
    gateway::copy_field(login.AuthCode, "0000000000000000");
    gateway::copy_field(login.AppId, "hlxhfqyu_lilhlwv_6.5");
  }
  return login;
}

class CtpSession : public ::testing::TestWithParam<const char*> {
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
  // Sends simfront a control command; its answer must start with that.
  ::testing::AssertionResult Control(const std::string& command, const std::string& expected = "OK") {
    std::string answer = sim_.Control(command);
    if (answer.rfind(expected, 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simfront answered \"" << answer << "\" to \"" << command << "\"";
  }
  // How many requests of that name simfront received from the user.
  int RequestCount(const std::string& user, const std::string& request) {
    std::string answer = sim_.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // Waits until simfront has received that many (requests leave asynchronously).
  bool WaitRequestCount(const std::string& user, const std::string& request, int count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RequestCount(user, request) < count) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return RequestCount(user, request) == count;
  }
  simtest::SimFrontProcess sim_;
};

// User 10001's session through the plug-in with the hub stand-in: the hub
// holds the login, the recording spi writes what it is given into the hub.
class CtpHubSession : public CtpSession {
 protected:
  void SetUp() override {
    CtpSession::SetUp();
    login = login_for(sim_, "10001", false);
    hub.login = login;
    spi.data = &hub;
  }
  // Opens the login and waits for the end of the chain (26).
  ::testing::AssertionResult OpenReady() {
    if (plugin.install.handle() == nullptr) return ::testing::AssertionFailure() << "the plug-in did not load";
    if (int code = api->Open(&login); code != 0) return ::testing::AssertionFailure() << "Open gave " << code;
    if (!WaitForStatus(spi, 26)) return ::testing::AssertionFailure() << "the chain never reached 26";
    return ::testing::AssertionSuccess();
  }
  TestLoader loader;
  TestHubData& hub = loader.hub.data;
  Plugin plugin{GetParam(), &loader};
  TLogin login{};
  RecordingSpi spi;
  Adapter api{plugin, spi};  // after spi, so that it is freed first
};

}  // namespace

TEST_P(CtpSession, LogsInPlainAndAuthenticated) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr) << dlerror();
  ASSERT_NE(plugin.mark, nullptr);
  for (auto [user, authenticate] : {std::pair{"10001", false}, std::pair{"10002", true}}) {
    SCOPED_TRACE(user);
    RecordingSpi spi;
    Adapter api(plugin, spi);
    ASSERT_NE(api.get(), nullptr);
    TLogin login = login_for(sim_, user, authenticate);
    ASSERT_EQ(api->Open(&login), 0);
    Event event;
    ASSERT_TRUE(spi.WaitFor("connect", nullptr));
    ASSERT_TRUE(spi.WaitFor("login", &event));
    EXPECT_EQ(event.code, 0);
    EXPECT_EQ(event.text, "2023-06-01");
    EXPECT_EQ(api->GetLogin()->LoginOk, 'Y');
    // A flow folder per login under the installation's log folder.
    EXPECT_TRUE(fs::exists(plugin.install.root() + "/server/log/ctpgateway/" + user + "_9999"));
    EXPECT_EQ(api->Close(4), 0);
    EXPECT_EQ(spi.Count("disconnect"), 0);  // reason 4 reports nothing
    EXPECT_EQ(api->GetLogin()->Password[0], 0);  // the kept secret is wiped
  }
}

TEST_P(CtpSession, RefusedAuthenticationDisconnectsWith14) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("refuse-auth 10002"));
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = login_for(sim_, "10002", true);
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("error", &event));
  EXPECT_EQ(event.context, 4);
  EXPECT_EQ(event.code, 63);
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 14);
  api->Close(4);
}

TEST_P(CtpSession, DroppedSessionReports2) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = login_for(sim_, "10001", false);
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(spi.WaitFor("login", nullptr));
  ASSERT_TRUE(Control("drop 10001"));
  Event event;
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 2);
  api->Close(1);
}

TEST_P(CtpSession, ManyOpenCloseFreeRounds) {
  // With a hub the initial chain runs, so rounds end in every part of it.
  TestLoader loader;
  Plugin plugin(GetParam(), &loader);
  ASSERT_NE(plugin.install.handle(), nullptr);
  plugin.release(nullptr);  // an empty pointer is nothing
  TLogin login = login_for(sim_, "10001", false);
  loader.hub.data.login = login;
  for (int round = 0; round < 50; ++round) {
    RecordingSpi spi;
    Adapter api(plugin, spi);
    ASSERT_NE(api.get(), nullptr);
    if (round % 2 == 0) api->Open(&login);  // half of them freed while connecting or in the chain
    if (round % 10 == 4) spi.WaitFor("progress", nullptr, 5);
    if (round % 5 == 0) api->Close(4);
  }
}

TEST_P(CtpHubSession, CloseDuringTheChain) {
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(spi, 7));
  EXPECT_EQ(api->Close(1), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 1);
  EXPECT_EQ(api->GetLogin()->Password[0], 0);
  EXPECT_EQ(api->GetLogin()->LoginOk, 'N');
  api.Free();
  std::vector<int> steps = spi.Steps();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), 26), 0);
}

TEST_P(CtpSession, InitialChainRunsToReady) {
  TestLoader loader;
  TestHubData& hub = loader.hub.data;
  Plugin plugin(GetParam(), &loader);
  ASSERT_NE(plugin.install.handle(), nullptr);
  TLogin login = login_for(sim_, "10001", false);
  hub.login = login;
  {
    RecordingSpi spi;
    spi.data = &hub;
    Adapter api(plugin, spi);
    ASSERT_EQ(api->Open(&login), 0);
    ASSERT_TRUE(WaitForStatus(spi, 26));
    // Not confirmed yet: the confirmation goes (31) before the investor (7).
    EXPECT_EQ(spi.Steps(), (std::vector<int>{11, 31, 7, 14, 15, 21, 23, 26}));
    int status = hub.login.Status;  // packed record
    EXPECT_EQ(status, 26);
    EXPECT_EQ(spi.Count("reported under the data lock"), 0);
    EXPECT_GE(hub.locks.load(), 8);
    std::vector<std::string> commodities;
    for (const Event& e : spi.All("commodity")) commodities.push_back(e.text);
    for (const char* key : {"DCE|O|M", "ZCE|O|SR", "CFFEX|O|IO", "SHFE|F|CU"})
      EXPECT_NE(std::find(commodities.begin(), commodities.end(), key), commodities.end()) << key;
    std::vector<Event> contracts = spi.All("contract");
    ASSERT_FALSE(contracts.empty());
    EXPECT_EQ(contracts.back().text, "si2309-C-13000");
    EXPECT_EQ(contracts.back().context, 'Y');
    std::vector<std::string> exchanges;
    for (const Event& e : spi.All("exchange")) exchanges.push_back(e.text);
    EXPECT_EQ(exchanges, (std::vector<std::string>{"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX"}));
    std::vector<Event> users = spi.All("user");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].text, "10001");
    EXPECT_EQ(users[0].context, 'Y');

    // Once ready: a transfer into the account, a token query; no
    // combination query while switch 0 is off.
    korvane::TBankTransferReq transfer{};
    gateway::copy_field(transfer.Account.UserNo, "10001");
    gateway::copy_field(transfer.Account.BankNo, "1");
    gateway::copy_field(transfer.Account.CurrencyNo, "CNY");
    transfer.TransferAmount = 100;
    transfer.TransferDirect = 'X';
    EXPECT_EQ(api->BankTransfer(&transfer), -3);
    transfer.TransferDirect = 'I';
    EXPECT_EQ(api->BankTransfer(&transfer), 0);
    korvane::TUserRequest token{};
    gateway::copy_field(token.InvestorNo, "10001");
    EXPECT_EQ(api->QryCfmmcToken(&token), 0);
    EXPECT_TRUE(WaitRequestCount("10001", "ReqFromBankToFutureByFuture", 1));
    EXPECT_TRUE(WaitRequestCount("10001", "ReqQueryCFMMCTradingAccountToken", 1));
    EXPECT_EQ(RequestCount("10001", "ReqQryInvestorPositionCombineDetail"), 0);
    // Terminal information from the collector beside the plug-in.
    korvane::TSystemInfo system{};
    EXPECT_EQ(api->GetSystemInfo(&system), 0);
    int length = system.Length;  // packed record
    EXPECT_GT(length, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(system.Data), 4), "LNX@");
    api->Close(4);
  }
  // Confirmed now, and the base data comes from the quote side: no
  // confirmation, no products or instruments. The library refuses the
  // investor query once (answers are held back so that the refusal is set
  // before it goes): it goes again after the pause and the chain goes on.
  hub.contractsReady = true;
  hub.login.Status = 0;
  ASSERT_TRUE(Control("delay 300"));
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin stale = login;
  stale.Status = 26;  // a record still showing the earlier session's readiness
  ASSERT_EQ(api->Open(&stale), 0);
  ASSERT_TRUE(WaitForStatus(spi, 11));
  ASSERT_TRUE(Control("req-fail 10001 1", "OK sessio"));
  ASSERT_TRUE(WaitForStatus(spi, 26));
  EXPECT_EQ(spi.Steps(), (std::vector<int>{11, 7, 21, 23, 26}));
  EXPECT_EQ(RequestCount("10001", "ReqQryInvestor"), 2);  // one each login: the refused one never left
  EXPECT_EQ(spi.Count("commodity"), 0);
  EXPECT_EQ(RequestCount("10001", "ReqQryProduct"), 1);
  EXPECT_EQ(RequestCount("10001", "ReqSettlementInfoConfirm"), 1);
  api->Close(4);
}

TEST_P(CtpHubSession, FailedQueryEndsTheChainAt0) {
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("query-error ReqQryInvestor 1"));
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("error", &event));
  EXPECT_EQ(event.context, 11);
  ASSERT_TRUE(WaitForStatus(spi, 0));
  EXPECT_EQ(spi.All("progress").back().context, 1);
  int code = hub.login.ErrorCode, status = hub.login.Status;  // packed record
  EXPECT_EQ(code, 1);
  EXPECT_EQ(status, 0);
  api->Close(4);
}

TEST_P(CtpSession, PasswordChangeAtLogin) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("refuse-login 10001 140"));
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = login_for(sim_, "10001", false);
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("login", &event));
  EXPECT_EQ(event.code, 140);
  EXPECT_EQ(api->GetLogin()->PswChange, 'Y');
  ASSERT_TRUE(Control("clear"));
  // Open with a new password sends only the change, on the open connection.
  gateway::copy_field(login.NewPassword, "sim654321");
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(spi.WaitFor("login", &event));
  EXPECT_EQ(event.code, -3);
  EXPECT_EQ(api->GetLogin()->PswChange, 'N');
  EXPECT_STREQ(api->GetLogin()->Password, "sim654321");
  EXPECT_EQ(api->GetLogin()->NewPassword[0], 0);
  EXPECT_EQ(RequestCount("10001", "ReqUserPasswordUpdate"), 1);
  EXPECT_EQ(RequestCount("10001", "ReqUserLogin") + RequestCount("10001", "ReqUserLoginSM"), 1);
  EXPECT_EQ(spi.Count("connect"), 1);
  api->Close(4);
  api.Free();
  // The new password logs in.
  RecordingSpi again;
  Adapter next(plugin, again);
  gateway::copy_field(login.Password, "sim654321");
  login.NewPassword[0] = 0;
  ASSERT_EQ(next->Open(&login), 0);
  ASSERT_TRUE(again.WaitFor("login", &event));
  EXPECT_EQ(event.code, 0);
  // The fund-account password ('M') is changed without touching the login record.
  TLogin fund = login;
  fund.PswState = 'M';
  gateway::copy_field(fund.NewPassword, "fund123456");
  EXPECT_EQ(next->ChangePsw(&fund), 0);
  ASSERT_TRUE(again.WaitFor("change", &event));
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(event.context, 'M');
  EXPECT_EQ(next->GetLogin()->NewPassword[0], 0);
  EXPECT_EQ(RequestCount("10001", "ReqTradingAccountPasswordUpdate"), 1);
  next->Close(4);
}

TEST_P(CtpSession, FrontThatNeverConnectsReports4096) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("no-connect 60000"));  // far past the watchdog's period
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = login_for(sim_, "10001", false);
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

// The pacing is 100 ms in these tests; a front that greets later than that,
// but within the watchdog's own period, is waited for.
TEST_P(CtpSession, FrontSlowerThanThePacingStillConnects) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("no-connect 1500"));
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = login_for(sim_, "10001", false);
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("login", &event));
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(spi.Count("error"), 0);
  api->Close(4);
}

TEST_P(CtpSession, LinkForms) {
  const bool v6 = std::string(GetParam()) == "CtpV6Gateway";
  if (!sim_.ports().cert.empty()) setenv("SIMFRONT_CA_FILE", sim_.ports().cert.c_str(), 1);
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  struct Case {
    const char* name;
    const char* link;
    char serverType;
    bool certAddress;  // with AuthCode set too
    const char* user;
    const char* request;  // the login request simfront must see
    int authentications;  // ReqAuthenticate sent
  };
  const Case cases[] = {
      {"ssl", "ssl", 0, false, "10001", "ReqUserLogin", 0},
      {"tcp6", "tcp6", 0, false, "10001", "ReqUserLogin", 0},
      {"name server", "", 'n', false, "10001", "ReqUserLogin", 0},
      // CtpV6Gateway: the SM form and no authentication; CtpGateway has no
      // certificate server and authenticates with the AuthCode.
      v6 ? Case{"certificate server", "smi", 0, true, "10001", "ReqUserLoginSM", 0}
         : Case{"certificate server", "", 0, true, "10002", "ReqUserLogin", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLogin login = login_for(sim_, c.user, c.certAddress);
    gateway::copy_field(login.SiteText2, c.link);
    login.ServerType = c.serverType;
    std::string link = c.link;
    if (link == "ssl" || link == "smi") login.Port = static_cast<uint16_t>(sim_.ports().tls);
    if (link == "tcp6") {
      if (sim_.ports().front6 == 0) continue;  // no IPv6 loopback here
      gateway::copy_field(login.Address, "::1");
      login.Port = static_cast<uint16_t>(sim_.ports().front6);
    }
    if (c.serverType == 'n') login.Port = static_cast<uint16_t>(sim_.ports().nameServer);
    if (c.certAddress) {
      gateway::copy_field(login.Address3, "127.0.0.1");
      login.Port3 = 1;  // the certificate server is not reached by the stand-in
    }
    int logins = RequestCount(c.user, c.request), auths = RequestCount(c.user, "ReqAuthenticate");
    RecordingSpi spi;
    Adapter api(plugin, spi);
    ASSERT_EQ(api->Open(&login), 0);
    Event event;
    ASSERT_TRUE(spi.WaitFor("login", &event));
    EXPECT_EQ(event.code, 0);
    EXPECT_EQ(RequestCount(c.user, c.request), logins + 1);
    EXPECT_EQ(RequestCount(c.user, "ReqAuthenticate"), auths + c.authentications);
    api->Close(4);
  }
}

TEST_P(CtpSession, CertificateEnrolmentRenewalAndPinReset) {
  const bool v6 = std::string(GetParam()) == "CtpV6Gateway";
  if (!sim_.ports().cert.empty()) setenv("SIMFRONT_CA_FILE", sim_.ports().cert.c_str(), 1);
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  RecordingSpi spi;
  Adapter api(plugin, spi);
  korvane::TCertRequest renew{};
  renew.Operation = 'D';
  if (!v6) {
    EXPECT_EQ(api->CertRequest(&renew), -1);  // CtpGateway has no certificates
    return;
  }
  TLogin login = login_for(sim_, "10001", false);
  gateway::copy_field(login.SiteText2, "smi");
  gateway::copy_field(login.Address3, "127.0.0.1");
  login.Port3 = 1;
  login.Port = static_cast<uint16_t>(sim_.ports().tls);
  gateway::copy_field(login.OpenExtra, "123456");
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("login", &event));
  ASSERT_EQ(event.code, 0);
  // Enrolment on the open connection, then the login again.
  login.PswChange = 'A';
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(spi.WaitFor("login", &event));
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(RequestCount("10001", "ReqUserLoginSM"), 2);
  // Renewal and a PIN reset keep the new PIN (scrambled) and log in again.
  gateway::copy_field(renew.NewPin, "654321");
  EXPECT_EQ(api->CertRequest(&renew), 0);
  ASSERT_TRUE(spi.WaitFor("login", &event));
  korvane::TCertRequest reset{};
  reset.Operation = 'P';
  gateway::copy_field(reset.NewPin, "777777");
  EXPECT_EQ(api->CertRequest(&reset), 0);
  ASSERT_TRUE(spi.WaitFor("login", &event));
  std::string pin(api->GetLogin()->OpenExtra);
  EXPECT_EQ(pin, "777777");
  korvane::TCertRequest unknown{};
  unknown.Operation = 'X';
  EXPECT_EQ(api->CertRequest(&unknown), -1);
  std::ifstream sdkLog(plugin.install.root() + "/server/log/sdk.log");
  std::string text((std::istreambuf_iterator<char>(sdkLog)), std::istreambuf_iterator<char>());
  for (const char* step : {"SMCertSDK_CertEnroll user=10001", "SMCertSDK_CertDelay user=10001",
                           "SMCertSDK_ResetPin user=10001"})
    EXPECT_NE(text.find(step), std::string::npos) << step;
  EXPECT_EQ(text.find("123456"), std::string::npos);  // no PIN in the log
  api->Close(4);
}

// A kit step that fails (making the handle or the enrolment) still frees the
// handle the kit made: every SMCertSDK_New has its SMCertSDK_Free.
TEST_P(CtpSession, FailedCertificateStepsFreeTheKitsHandle) {
  if (std::string(GetParam()) != "CtpV6Gateway") GTEST_SKIP() << "CtpGateway has no certificates";
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  std::filesystem::create_directories(plugin.install.root() + "/server/log");  // where the kit writes its log
  const std::string sdkLog = plugin.install.root() + "/server/log/sdk.log";
  auto count = [&](const std::string& part) {
    std::ifstream in(sdkLog);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  for (const char* step : {"New", "CertEnroll"}) {
    SCOPED_TRACE(step);
    setenv("SIMFRONT_CERT_FAIL", step, 1);
    RecordingSpi spi;
    Adapter api(plugin, spi);
    TLogin login = login_for(sim_, "10001", false);
    gateway::copy_field(login.SiteText2, "smi");
    gateway::copy_field(login.Address3, "127.0.0.1");
    login.Port3 = 1;
    login.Port = static_cast<uint16_t>(sim_.ports().tls);
    gateway::copy_field(login.OpenExtra, "123456");
    login.PswChange = 'A';
    api->Open(&login);
    Event event;
    ASSERT_TRUE(spi.WaitFor("login", &event));
    EXPECT_NE(event.code, 0);
    EXPECT_GE(count("SMCertSDK_New"), 1);
    EXPECT_EQ(count("SMCertSDK_Free"), count("SMCertSDK_New"));
    api->Close(4);
  }
  unsetenv("SIMFRONT_CERT_FAIL");
}

TEST_P(CtpSession, Error4109CountsUpToTheCertificateState) {
  const bool v6 = std::string(GetParam()) == "CtpV6Gateway";
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("refuse-login 10001 4109"));
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = login_for(sim_, "10001", false);
  std::vector<int> codes;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(api->Open(&login), 0);
    Event event;
    ASSERT_TRUE(spi.WaitFor("login", &event));
    codes.push_back(event.code);
  }
  EXPECT_EQ(codes, v6 ? (std::vector<int>{4109, 4109, 953017}) : (std::vector<int>{4109, 4109, 4109}));
  // A successful login starts the count again.
  ASSERT_TRUE(Control("clear"));
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("login", &event));
  EXPECT_EQ(event.code, 0);
  ASSERT_TRUE(Control("refuse-login 10001 4109"));
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(spi.WaitFor("login", &event));
  EXPECT_EQ(event.code, 4109);
  api->Close(4);
}

TEST_P(CtpSession, BrokerLoginMessageShownOnce) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("login-message 10001 Welcome to the simulated broker"));
  RecordingSpi spi;
  Adapter api(plugin, spi);
  TLogin login = login_for(sim_, "10001", false);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(api->Open(&login), 0);
    ASSERT_TRUE(spi.WaitFor("login", nullptr));
  }
  std::vector<Event> notices = spi.All("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "CTP Login");
  api->Close(4);
}

korvane::TOrderInsert cu_order(char type, char direct, double price, int qty) {
  korvane::TOrderInsert order{};
  gateway::copy_field(order.Sign, "sim");
  gateway::copy_field(order.Contract.ExchangeNo, "SHFE");
  order.Contract.CommodityType = 'F';
  gateway::copy_field(order.Contract.CommodityNo, "CU");
  gateway::copy_field(order.Contract.ContractNo1, "2309");
  order.Contract.CallOrPutFlag1 = 'N';
  order.Contract.CallOrPutFlag2 = 'N';
  gateway::copy_field(order.UserNo, "10001");
  order.OrderType = type;
  order.ValidType = type == '1' ? '3' : '0';
  order.Direct = direct;
  order.Offset = 'O';
  order.Hedge = 'T';
  order.OrderPrice = price;
  order.OrderQty = qty;
  order.StrategyType = 'N';
  return order;
}

TEST_P(CtpHubSession, OrdersFillsCancelsAndRefusals) {
  ASSERT_NE(plugin.install.handle(), nullptr);
  hub.AddCommodity("SHFE", "CU", 5, 'T');

  // Before the login is ready an order is refused at once with -2.
  TOrder early{};
  early.Insert = cu_order('2', 'B', 68000, 1);
  EXPECT_EQ(api->InsertOrder(&early, 40), 0);
  TOrder seen{};
  ASSERT_TRUE(hub.WaitOrder(40, [](const TOrder& o) { return o.OrderState == 'B'; }, &seen));
  EXPECT_EQ(seen.ErrorCode, -2);
  EXPECT_EQ(RequestCount("10001", "ReqOrderInsert"), 0);

  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(spi, 26));

  // A market buy fills: the order found by its id (own session) ends '6'
  // with the fill's price and quantity, and the fill names its order.
  hub.NewOrder(41, cu_order('1', 'B', 0, 1));
  ASSERT_EQ(api->InsertOrder(&hub.orders[41], 41), 0);
  ASSERT_TRUE(hub.WaitOrder(41, [](const TOrder& o) { return o.OrderState == '6' && o.MatchQty == 1; }, &seen));
  EXPECT_EQ(std::string(seen.OrderNo).back(), 'o');
  EXPECT_EQ(std::strlen(seen.OrderNo), 20u);
  EXPECT_GT(seen.MatchPrice, 0);
  EXPECT_EQ(seen.WorkingQty, 0);
  {
    // The fill is reported after the order it moved.
    std::unique_lock<std::recursive_mutex> guard(hub.lock);
    ASSERT_TRUE(hub.changed.wait_for(guard, std::chrono::seconds(20), [&] { return !hub.matches.empty(); }));
    ASSERT_EQ(hub.matches.size(), 1u);
    const korvane::TMatch& fill = hub.matches.begin()->second;
    EXPECT_STREQ(fill.OrderNo, seen.OrderNo);
    EXPECT_EQ(fill.Direct, 'B');
    EXPECT_EQ(fill.Offset, 'O');
    EXPECT_EQ(fill.MatchPrice, seen.MatchPrice);
    EXPECT_STREQ(fill.Contract.ExchangeNo, "SHFE");
    EXPECT_STREQ(fill.Contract.ContractNo1, "2309");
  }
  // The fill asks for the instrument's commission rate and is priced again
  // on its answer: price x 5 (copper's multiplier) x 0.00005 for its one lot.
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentCommissionRate", 1));
  korvane::TMatch priced{};
  EXPECT_TRUE(hub.WaitMatch([](const korvane::TMatch& m) { return m.MatchFee > 0; }, &priced));
  EXPECT_NEAR(priced.MatchFee, priced.MatchPrice * 5 * 0.00005, 1e-9);
  Event money;
  ASSERT_TRUE(spi.WaitFor("money", &money));
  EXPECT_EQ(money.text, "10001/CNY");

  // A resting buy far below the market (at the day's lower limit): modified
  // to a new price, then cancelled.
  hub.NewOrder(42, cu_order('2', 'B', 61200, 1));
  ASSERT_EQ(api->InsertOrder(&hub.orders[42], 42), 0);
  ASSERT_TRUE(hub.WaitOrder(42, [](const TOrder& o) { return o.OrderState == '4'; }, &seen));
  EXPECT_EQ(seen.WorkingQty, 1);  // queued: the whole lot still works
  korvane::TOrderModify modify{};
  modify.Insert = cu_order('2', 'B', 61300, 1);
  modify.OrderId = 42;
  ASSERT_EQ(api->ModifyOrder(&modify), 0);
  ASSERT_TRUE(hub.WaitOrder(42, [](const TOrder& o) { return o.Insert.OrderPrice == 61300; }));
  ASSERT_EQ(api->CancelOrder(42), 0);
  ASSERT_TRUE(hub.WaitOrder(42, [](const TOrder& o) { return o.OrderState == '9'; }, &seen));
  EXPECT_EQ(seen.MatchQty, 0);
  EXPECT_EQ(seen.WorkingQty, 0);  // cancelled: nothing works any more
  modify.OrderId = 77;  // no such order
  EXPECT_EQ(api->ModifyOrder(&modify), -1);
  EXPECT_EQ(api->CancelOrder(77), 0);

  // Too large for the account: refused with the broker's code and text, and
  // the refused order's own return keeps it refused.
  hub.NewOrder(43, cu_order('2', 'B', 68000, 900));
  ASSERT_EQ(api->InsertOrder(&hub.orders[43], 43), 0);
  ASSERT_TRUE(hub.WaitOrder(43, [](const TOrder& o) { return o.OrderState == 'B' && o.SystemNo[0] + o.LocalNo[0] != 0; },
                            &seen));
  EXPECT_EQ(seen.ErrorCode, 31);
  EXPECT_NE(seen.ErrorText[0], 0);
  EXPECT_EQ(spi.Count("reported under the data lock"), 0);
  api->Close(4);
  api.Free();

  // A new session gets the day's returns again before its chain ends: they
  // are reported after step 26, in arrival order, and the known fill does
  // not move order 41 a second time.
  int fillsBefore = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(hub.lock);
    fillsBefore = hub.matchReports;
  }
  hub.login.Status = 0;
  RecordingSpi again;
  again.data = &hub;
  Adapter next(plugin, again);
  ASSERT_EQ(next->Open(&login), 0);
  EXPECT_TRUE(WaitForStatus(again, 26));
  EXPECT_TRUE(hub.WaitOrder(42, [](const TOrder& o) { return o.OrderState == '9'; }));
  {
    std::unique_lock<std::recursive_mutex> guard(hub.lock);
    EXPECT_TRUE(hub.changed.wait_for(guard, std::chrono::seconds(20), [&] { return hub.matchReports > fillsBefore; }));
    EXPECT_EQ(hub.orders[41].MatchQty, 1);
    EXPECT_EQ(hub.matches.size(), 1u);
  }
  // Order reports in report order: none before the ready report.
  std::vector<int> ids;
  bool ready = false;
  for (const Event& e : again.Everything()) {
    if (e.kind == "progress" && e.code == 26) ready = true;
    if (e.kind == "order") {
      EXPECT_TRUE(ready) << "order " << e.code << " reported before step 26";
      ids.push_back(e.code);
    }
  }
  EXPECT_GE(ids.size(), 3u);
  if (!ids.empty()) {
    EXPECT_EQ(ids.front(), 41);  // arrival order: the filled order's return came first
  }
  EXPECT_EQ(again.Count("reported under the data lock"), 0);
  next->Close(4);
}

// An order request of any contract: exchange, commodity type and number,
// contract, strike and option flag of the first leg, contract of the second.
korvane::TOrderInsert order_of(const char* exchange, char commodityType, const char* commodity, const char* contract,
                               const char* strike, char flag, const char* contract2, char orderType) {
  korvane::TOrderInsert order = cu_order(orderType, 'B', 0, 1);
  gateway::copy_field(order.Contract.ExchangeNo, exchange);
  order.Contract.CommodityType = commodityType;
  gateway::copy_field(order.Contract.CommodityNo, commodity);
  gateway::copy_field(order.Contract.ContractNo1, contract);
  gateway::copy_field(order.Contract.StrikePrice1, strike);
  order.Contract.CallOrPutFlag1 = flag;
  gateway::copy_field(order.Contract.ContractNo2, contract2);
  order.ValidType = '0';
  return order;
}

TEST_P(CtpHubSession, QuotesExercisesEnquiriesSelfClosesAndCombinations) {
  ASSERT_TRUE(OpenReady());
  TOrder seen{};

  // Quote 41: the bid side in the first fields, the ask side in the second;
  // then cancelled.
  korvane::TOrderInsert quote = cu_order('8', 'B', 67000, 1);
  quote.OrderPrice2 = 69000;
  quote.OrderQty2 = 2;
  quote.Offset2 = 'C';
  quote.Hedge2 = 'T';
  hub.NewOrder(41, quote);
  ASSERT_EQ(api->InsertOrder(&hub.orders[41], 41), 0);
  ASSERT_TRUE(hub.WaitOrder(41, [](const TOrder& o) { return o.OrderState == '4'; }, &seen));
  EXPECT_EQ(seen.Insert.OrderType, '8');
  EXPECT_EQ(seen.Insert.Direct, 'A');
  EXPECT_EQ(seen.Insert.OrderPrice, 67000);
  EXPECT_EQ(seen.Insert.OrderQty, 1);
  EXPECT_EQ(seen.Insert.OrderPrice2, 69000);
  EXPECT_EQ(seen.Insert.OrderQty2, 2);
  EXPECT_EQ(seen.Insert.Offset2, 'C');
  EXPECT_EQ(std::string(seen.OrderNo).back(), 'f');
  EXPECT_EQ(seen.WorkingQty, 3);
  ASSERT_EQ(api->CancelOrder(41), 0);
  ASSERT_TRUE(hub.WaitOrder(41, [](const TOrder& o) { return o.OrderState == '9'; }, &seen));
  EXPECT_EQ(seen.WorkingQty, 0);

  // A DCE abandonment goes as an exercise of nothing and comes back as type
  // '6' with quantity 0; it can be cancelled.
  hub.NewOrder(44, order_of("DCE", 'O', "M", "2309", "3000", 'C', "", '6'));
  hub.orders[44].Insert.OrderQty = 2;
  ASSERT_EQ(api->InsertOrder(&hub.orders[44], 44), 0);
  ASSERT_TRUE(hub.WaitOrder(44, [](const TOrder& o) { return o.OrderState == 'E'; }, &seen));
  EXPECT_EQ(seen.Insert.OrderType, '6');
  EXPECT_EQ(seen.Insert.OrderQty, 0);
  EXPECT_EQ(std::string(seen.OrderNo).back(), 'e');
  ASSERT_EQ(api->CancelOrder(44), 0);
  ASSERT_TRUE(hub.WaitOrder(44, [](const TOrder& o) { return o.OrderState == '9'; }));

  // An enquiry is sent and stands at '3' at once; the exchange's enquiry
  // comes back as a notice.
  hub.NewOrder(45, order_of("SHFE", 'O', "CU", "2309", "60000", 'C', "", '7'));
  ASSERT_EQ(api->InsertOrder(&hub.orders[45], 45), 0);
  ASSERT_TRUE(hub.WaitOrder(45, [](const TOrder& o) { return o.OrderState == '3'; }));
  Event enquiry;
  ASSERT_TRUE(spi.WaitFor("enquiry", &enquiry));
  EXPECT_EQ(enquiry.text.substr(0, enquiry.text.find('|')), "CU2309C60000");
  EXPECT_EQ(enquiry.code, 'A');
  EXPECT_EQ(enquiry.context, 'P');

  // An enquiry of a contract the exchange does not list is refused with the
  // broker's code.
  hub.NewOrder(48, order_of("SHFE", 'O', "CU", "2399", "60000", 'C', "", '7'));
  ASSERT_EQ(api->InsertOrder(&hub.orders[48], 48), 0);
  ASSERT_TRUE(hub.WaitOrder(48, [](const TOrder& o) { return o.OrderState == 'B'; }, &seen));
  EXPECT_EQ(seen.ErrorCode, 16);
  EXPECT_NE(seen.ErrorText[0], 0);

  // A self-close: the hub holds no order for it until its return, which
  // comes under the hub's self-close number; noticed, and cancelled with the
  // broker's references.
  TOrder selfClose{};
  selfClose.Insert = order_of("DCE", 'O', "M", "2309", "3000", 'C', "", 'F');
  selfClose.OrderId = 46;
  ASSERT_EQ(api->InsertOrder(&selfClose, 46), 0);
  std::uint32_t selfCloseId = 0;
  ASSERT_TRUE(hub.WaitOrderNo("1_1_m2309-C-3000", [](const TOrder& o) { return o.OrderState == 'E'; }, &selfCloseId,
                              &seen));
  EXPECT_EQ(seen.Insert.OrderType, 'F');
  EXPECT_EQ(seen.Insert.OrderQty, 1);
  Event notice;
  ASSERT_TRUE(spi.WaitFor("notice", &notice));
  EXPECT_EQ(notice.text, "Self Close");
  ASSERT_EQ(api->CancelOrder(selfCloseId), 0);
  ASSERT_TRUE(hub.WaitOrderNo("1_1_m2309-C-3000", [](const TOrder& o) { return o.OrderState == '9'; }));

  // A combination is accepted ('3') and asks for the combined positions and
  // each leg's position.
  hub.switches[0] = 1;  // the hub follows combined positions
  const int combQueries = RequestCount("10001", "ReqQryInvestorPositionCombineDetail");
  const int positionQueries = RequestCount("10001", "ReqQryInvestorPosition");
  hub.NewOrder(47, order_of("DCE", 'm', "A", "2305", "", 'N', "2309", 'C'));
  ASSERT_EQ(api->InsertOrder(&hub.orders[47], 47), 0);
  ASSERT_TRUE(hub.WaitOrder(47, [](const TOrder& o) { return o.OrderState == '3'; }, &seen));
  EXPECT_EQ(seen.Insert.OrderType, 'C');
  EXPECT_EQ(std::string(seen.OrderNo).front(), 'C');
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInvestorPositionCombineDetail", combQueries + 1));
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInvestorPosition", positionQueries + 2));

  // A transfer into the account, then the day's transfers: bank serial
  // 202001 as started here ('F'), into the account ('I'), done ('S').
  korvane::TBankTransferReq transfer{};
  gateway::copy_field(transfer.Account.UserNo, "10001");
  gateway::copy_field(transfer.Account.BankNo, "1");
  gateway::copy_field(transfer.Account.CurrencyNo, "CNY");
  gateway::copy_field(transfer.Account.FundPassword, "sim123456");  // the login password: no fund password set
  gateway::copy_field(transfer.Account.BankPassword, "sim123456");
  transfer.TransferDirect = 'I';
  transfer.TransferAmount = 1000;
  ASSERT_EQ(api->BankTransfer(&transfer), 0);
  ASSERT_TRUE(spi.WaitFor("transfer", nullptr));
  const size_t beforeSerials = spi.Mark();
  korvane::THisQry history{};
  gateway::copy_field(history.UserNo, "10001");
  ASSERT_EQ(api->QryBankTransfer(&history), 0);
  ASSERT_TRUE(spi.WaitSince(beforeSerials, "transfer", 1));
  EXPECT_EQ(spi.Since(beforeSerials, "transfer").front().text, "FIS");

  // The exchange's state push: continuous trading is '3'.
  ASSERT_TRUE(Control("status SHFE cu 2"));
  Event state;
  ASSERT_TRUE(spi.WaitFor("exchange state", &state));
  EXPECT_EQ(state.code, '3');
  EXPECT_EQ(state.text, "SHFE CU");
  EXPECT_EQ(spi.Count("reported under the data lock"), 0);

  // Another terminal's order (a second plug-in with a hub of its own): it
  // reaches this hub as a new order numbered by the broker's sequence.
  TestLoader otherLoader;
  Plugin other(GetParam(), &otherLoader);
  ASSERT_NE(other.install.handle(), nullptr);
  otherLoader.hub.data.login = login;
  RecordingSpi otherSpi;
  otherSpi.data = &otherLoader.hub.data;
  Adapter second(other, otherSpi);
  ASSERT_EQ(second->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(otherSpi, 26));
  otherLoader.hub.data.NewOrder(90, cu_order('2', 'B', 61200, 1));
  ASSERT_EQ(second->InsertOrder(&otherLoader.hub.data.orders[90], 90), 0);
  ASSERT_TRUE(otherLoader.hub.data.WaitOrder(90, [](const TOrder& o) { return o.OrderState == '4'; }, &seen));
  const std::string foreignNo = seen.OrderNo;
  EXPECT_EQ(foreignNo.size(), 20u);
  EXPECT_EQ(foreignNo.back(), 'o');
  std::uint32_t foreignId = 0;
  ASSERT_TRUE(hub.WaitOrderNo(foreignNo, [](const TOrder& o) { return o.OrderState == '4'; }, &foreignId, &seen));
  EXPECT_GE(foreignId, 1000u);  // not one of this hub's own orders
  EXPECT_EQ(seen.Insert.OrderPrice, 61200);
  second->Close(4);
  api->Close(4);
}

TEST_P(CtpHubSession, DroppedAndRestartedFrontsReplayTheDay) {
  ASSERT_TRUE(OpenReady());

  // Order 41 fills and opens today's copper long.
  hub.NewOrder(41, cu_order('1', 'B', 0, 1));
  ASSERT_EQ(api->InsertOrder(&hub.orders[41], 41), 0);
  ASSERT_TRUE(hub.WaitOrder(41, [](const TOrder& o) { return o.OrderState == '6' && o.MatchQty == 1; }));
  Event opened;
  ASSERT_TRUE(spi.WaitFor("position", &opened));
  EXPECT_EQ(opened.code, 1);
  EXPECT_EQ(opened.context, 'B');
  auto fills_known = [&] {
    std::lock_guard<std::recursive_mutex> guard(hub.lock);
    return std::make_pair(hub.matches.size(), hub.matchReports);
  };
  const size_t fills = fills_known().first;
  ASSERT_EQ(fills, 1u);

  // The session is dropped; Open again: the day's return of order 41, replayed
  // after the new login is ready, brings its state back, and its known fill
  // does not move it a second time.
  ASSERT_TRUE(Control("drop 10001"));
  Event dropped;
  ASSERT_TRUE(spi.WaitFor("disconnect", &dropped));
  EXPECT_EQ(dropped.code, 2);
  {
    std::lock_guard<std::recursive_mutex> guard(hub.lock);
    hub.orders[41].OrderState = '4';  // what the hub would not know of yet
  }
  hub.login.Status = 0;
  int reportsBefore = fills_known().second;
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(spi, 26));
  TOrder seen{};
  ASSERT_TRUE(hub.WaitOrder(41, [](const TOrder& o) { return o.OrderState == '6'; }, &seen));
  EXPECT_EQ(seen.MatchQty, 1);
  {
    std::unique_lock<std::recursive_mutex> guard(hub.lock);
    EXPECT_TRUE(
        hub.changed.wait_for(guard, std::chrono::seconds(20), [&] { return hub.matchReports > reportsBefore; }));
    EXPECT_EQ(hub.orders[41].MatchQty, 1);
    EXPECT_EQ(hub.matches.size(), fills);
  }
  api->Close(4);

  // simfront restarts on its day's flow: a new login rebuilds today's long
  // from the replayed fill (same position number), and the known fill still
  // leaves order 41 at one lot.
  ASSERT_TRUE(sim_.Stop());
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  login.Port = static_cast<uint16_t>(sim_.ports().front);
  hub.login = login;
  reportsBefore = fills_known().second;
  const size_t mark = spi.Mark();
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(WaitForStatus(spi, 26));
  // Earlier days' positions come from the details; today's from the fill.
  std::vector<Event> rebuilt;
  for (int round = 0; round < 20; ++round) {
    rebuilt.clear();
    for (const Event& e : spi.Since(mark, "position"))
      if (e.text == opened.text) rebuilt.push_back(e);
    if (!rebuilt.empty()) break;
    spi.WaitSince(spi.Mark(), "position", 1, 1);
  }
  ASSERT_EQ(rebuilt.size(), 1u);
  EXPECT_EQ(rebuilt.front().code, 1);
  EXPECT_EQ(rebuilt.front().context, 'B');
  {
    std::unique_lock<std::recursive_mutex> guard(hub.lock);
    EXPECT_TRUE(
        hub.changed.wait_for(guard, std::chrono::seconds(20), [&] { return hub.matchReports > reportsBefore; }));
    EXPECT_EQ(hub.orders[41].MatchQty, 1);
    EXPECT_EQ(hub.orders[41].OrderState, '6');
    EXPECT_EQ(hub.matches.size(), fills);
  }
  EXPECT_EQ(spi.Count("reported under the data lock"), 0);
  api->Close(4);
}

TEST_P(CtpHubSession, PositionsAndFundsFromTheBroker) {
  ASSERT_TRUE(OpenReady());

  // The account's positions of earlier days, each as an earlier-day
  // position, a position and its notice, before the funds step (23).
  std::vector<Event> history = spi.All("hisposition");
  ASSERT_EQ(history.size(), 2u);
  std::map<std::string, Event> byContract;
  for (const Event& e : history) byContract[e.text.substr(0, e.text.find('|'))] = e;
  ASSERT_EQ(byContract.count("CU2309"), 1u);
  ASSERT_EQ(byContract.count("M2309"), 1u);
  EXPECT_EQ(byContract["CU2309"].code, 2);
  EXPECT_EQ(byContract["CU2309"].context, 'B');
  EXPECT_EQ(byContract["M2309"].code, 5);
  EXPECT_EQ(byContract["M2309"].context, 'S');
  EXPECT_EQ(spi.Count("position"), 2);
  EXPECT_EQ(spi.Count("position notice"), 2);
  bool fundsStep = false, positionAfterFunds = false;
  for (const Event& e : spi.Everything()) {
    if (e.kind == "progress" && e.code == 23) fundsStep = true;
    if (e.kind == "hisposition" && fundsStep) positionAfterFunds = true;
  }
  EXPECT_FALSE(positionAfterFunds);
  // The funds: the account's currency, then the funds of the 2,000,000 account.
  Event money, currency;
  ASSERT_TRUE(spi.WaitFor("currency", &currency));
  EXPECT_EQ(currency.text, "10001/CNY");
  EXPECT_EQ(currency.context, 'N');
  ASSERT_TRUE(spi.WaitFor("money", &money));
  EXPECT_EQ(money.text, "10001/CNY");
  EXPECT_GT(money.code, 1900000);
  // (after the step-23 funds) Once ready, the broker's position totals: the copper long's margin goes
  // into the hub's total (written under the data lock), then a refresh.
  ASSERT_TRUE(spi.WaitFor("position refresh", nullptr));
  {
    std::lock_guard<std::recursive_mutex> guard(hub.lock);
    const double margin = hub.copperTotal.Deposit;
    EXPECT_GT(margin, 0);
  }
  // The hub asking for funds sends a funds query.
  int asked = RequestCount("10001", "ReqQryTradingAccount");
  korvane::TUserRequest request{};
  gateway::copy_field(request.InvestorNo, "10001");
  EXPECT_EQ(api->QryMoney(&request), 0);
  // (the timer's own funds refresh may add more)
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (RequestCount("10001", "ReqQryTradingAccount") <= asked && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GT(RequestCount("10001", "ReqQryTradingAccount"), asked);
  ASSERT_TRUE(spi.WaitFor("money", &money));

  // A market buy opens today's position; a close-today sell of it closes
  // that one; a close sell of 1 takes from the earlier day's copper.
  hub.NewOrder(51, cu_order('1', 'B', 0, 1));
  ASSERT_EQ(api->InsertOrder(&hub.orders[51], 51), 0);
  ASSERT_TRUE(hub.WaitOrder(51, [](const TOrder& o) { return o.OrderState == '6'; }));
  Event opened;
  ASSERT_TRUE(spi.WaitFor("position", &opened));
  while (opened.text.rfind("CU2309", 0) != 0 || opened.code != 1) ASSERT_TRUE(spi.WaitFor("position", &opened));
  EXPECT_EQ(opened.context, 'B');
  EXPECT_EQ(spi.Count("hisposition"), 2);  // today's position is no earlier-day one
  std::string openFill = opened.text.substr(opened.text.rfind('|') + 1);
  {
    std::lock_guard<std::recursive_mutex> guard(hub.lock);
    EXPECT_EQ(hub.matches.count(openFill), 1u);
  }

  korvane::TOrderInsert closeToday = cu_order('1', 'S', 0, 1);
  closeToday.Offset = 'T';
  hub.NewOrder(52, closeToday);
  ASSERT_EQ(api->InsertOrder(&hub.orders[52], 52), 0);
  ASSERT_TRUE(hub.WaitOrder(52, [](const TOrder& o) { return o.OrderState == '6'; }));
  Event close;
  ASSERT_TRUE(spi.WaitFor("close", &close));
  EXPECT_EQ(close.code, 1);
  EXPECT_EQ(close.text.substr(0, close.text.find('|')), openFill);

  korvane::TOrderInsert closeOld = cu_order('1', 'S', 0, 1);
  closeOld.Offset = 'C';
  hub.NewOrder(53, closeOld);
  ASSERT_EQ(api->InsertOrder(&hub.orders[53], 53), 0);
  ASSERT_TRUE(hub.WaitOrder(53, [](const TOrder& o) { return o.OrderState == '6'; }));
  ASSERT_TRUE(spi.WaitFor("close", &close));
  EXPECT_EQ(close.code, 1);
  const std::string historyCopper = byContract["CU2309"].text;
  EXPECT_EQ(close.text.substr(0, close.text.find('|')), historyCopper.substr(historyCopper.rfind('|') + 1));
  // The earlier day's copper now holds 1 under its own number.
  std::string copperNo = historyCopper.substr(0, historyCopper.rfind('|'));
  bool left1 = false;
  for (const Event& e : spi.All("position"))
    if (e.text.rfind(copperNo, 0) == 0 && e.code == 1) left1 = true;
  EXPECT_TRUE(left1);
  EXPECT_EQ(spi.Count("reported under the data lock"), 0);
  api->Close(4);
}

TEST_P(CtpHubSession, NoticesBillsTokenAndBankAccounts) {
  ASSERT_TRUE(OpenReady());

  // After readiness: the broker's two-page notice as one text, the trading
  // notice, and the linked bank account under its bank's name.
  // (asked in this order: banks, bank accounts, notices, trading notices)
  Event event;
  ASSERT_TRUE(spi.WaitFor("bank account", &event));
  EXPECT_EQ(event.text, "1/Simulated Bank");
  std::map<std::string, std::string> notices;
  while (notices.size() < 2 && spi.WaitFor("notice", &event)) {
    Event body;
    ASSERT_TRUE(spi.WaitFor("notice text", &body));
    EXPECT_EQ(event.context, 'I');
    EXPECT_EQ(static_cast<size_t>(event.code), body.text.size());
    notices[event.text] = body.text;
  }
  ASSERT_EQ(notices.count("CTP Msg"), 1u);
  EXPECT_NE(notices["CTP Msg"].find("simulated liquidity. Prices follow"), std::string::npos);  // both pages
  EXPECT_EQ(notices["CTP Msg"].find("<p>"), std::string::npos);
  EXPECT_EQ(spi.Count("notice"), 2);
  ASSERT_EQ(notices.count("CTP Trade Msg"), 1u);
  // A pushed trading notice.
  ASSERT_TRUE(Control("notice <b>market closes early</b>"));
  ASSERT_TRUE(spi.WaitFor("notice", &event));
  EXPECT_EQ(event.text, "CTP Msg");
  ASSERT_TRUE(spi.WaitFor("notice text", &event));
  EXPECT_EQ(event.text, "market closes early");

  // Two equal bills asked at once go once; a monthly bill keeps its kind and date.
  korvane::TBillQry bill{};
  gateway::copy_field(bill.UserNo, "10001");
  bill.BillType = 'M';
  gateway::copy_field(bill.BillDate, "2024-01");
  bill.Flag = 'T';
  EXPECT_EQ(api->QryBill(&bill), 0);
  EXPECT_EQ(api->QryBill(&bill), 0);
  ASSERT_TRUE(spi.WaitFor("bill", &event));
  EXPECT_EQ(event.context, 'M');
  EXPECT_EQ(event.text, "10001/2024-01/sim/T");  // the format asked for comes back
  EXPECT_GT(event.code, 0);
  EXPECT_EQ(RequestCount("10001", "ReqQrySettlementInfo"), 1);
  // A daily bill whose first send the API refuses is sent again and answered.
  ASSERT_TRUE(Control("req-fail 10001 1", "OK sessio"));
  bill.BillType = 'D';
  gateway::copy_field(bill.BillDate, "2024-01-05");
  EXPECT_EQ(api->QryBill(&bill), 0);
  ASSERT_TRUE(spi.WaitFor("bill", &event));
  EXPECT_EQ(event.context, 'D');
  EXPECT_EQ(event.text, "10001/2024-01-05/sim/T");
  EXPECT_EQ(RequestCount("10001", "ReqQrySettlementInfo"), 2);  // the refused send never left

  // The account's combined positions (CombN= of simfront's settings), asked by the hub.
  EXPECT_EQ(api->Request45(), 0);
  ASSERT_TRUE(spi.WaitFor("combinations end", &event));
  EXPECT_EQ(event.context, 'Y');
  std::vector<Event> combinations = spi.All("combination");
  ASSERT_EQ(combinations.size(), 1u);
  EXPECT_EQ(combinations[0].code, 2);
  EXPECT_EQ(combinations[0].context, 'B');
  // Margin of the first leg: 5200 x 10 x 2 x the product's ratio (0.08).
  EXPECT_EQ(combinations[0].text, "^10001^C1^|DCE m A 2305/2309 TT 8320");

  // The token this adapter asked for.
  korvane::TUserRequest token{};
  gateway::copy_field(token.InvestorNo, "10001");
  EXPECT_EQ(api->QryCfmmcToken(&token), 0);
  ASSERT_TRUE(spi.WaitFor("token", &event));
  EXPECT_EQ(event.text.rfind("10001/SIMTOKEN", 0), 0u);
  EXPECT_EQ(event.code, 1);
  EXPECT_EQ(spi.Count("token"), 1);
  api->Close(4);
}

TEST_P(CtpHubSession, ErrorInsteadOfTheFirstAnswerEndsTheAttempt) {
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_TRUE(Control("rsp-error-login 10001 90"));
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("error", &event));
  EXPECT_EQ(event.code, 90);
  EXPECT_EQ(event.context, 52);
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 2);
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 4096);
  api->Close(4);
}

TEST_P(CtpHubSession, CalculationParametersOfAFutureAndAnOption) {
  hub.switches[2] = 1000;  // no funds refresh in between
  ASSERT_TRUE(OpenReady());
  auto ask = [&](const char* exchange, char type, const char* commodity, const char* month, const char* strike,
                 char flag) {
    korvane::TCalcParamKey key{};
    gateway::copy_field(key.Sign, "sim");
    gateway::copy_field(key.Contract.ExchangeNo, exchange);
    key.Contract.CommodityType = type;
    gateway::copy_field(key.Contract.CommodityNo, commodity);
    gateway::copy_field(key.Contract.ContractNo1, month);
    gateway::copy_field(key.Contract.StrikePrice1, strike);
    key.Contract.CallOrPutFlag1 = flag;
    gateway::copy_field(key.UserNo, "10001");
    return api->QryCalcParam(&key);
  };
  // The option's margins are its future's; the option reports on its
  // commission alone, the future once, after its commission and both margins.
  EXPECT_EQ(ask("INE", 'O', "SC", "2309", "560", 'C'), 0);
  EXPECT_EQ(ask("SHFE", 'F', "AU", "2312", "", 'N'), 0);
  std::map<std::string, std::vector<Event>> reports;
  Event event;
  while ((reports["SC2309C"].empty() || reports["AU2312N"].empty()) && spi.WaitFor("calcparam", &event))
    reports[event.text].push_back(event);
  ASSERT_EQ(reports["SC2309C"].size(), 1u);
  ASSERT_EQ(reports["AU2312N"].size(), 1u);
  EXPECT_EQ(reports["AU2312N"][0].context, 1);
  EXPECT_EQ(reports["AU2312N"][0].code, 1);  // complete
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryOptionInstrCommRate", 1));
  // Margins of sc2309 and au2312 (both hedges each) beside the two of the
  // account's earlier positions (cu2309, m2309); none of the option itself.
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentMarginRate", 6));
  EXPECT_EQ(RequestCount("10001", "ReqQryOptionInstrTradeCost"), 0);
  int futureReports = 0;
  for (const Event& e : spi.All("calcparam")) futureReports += e.text == "AU2312N";
  EXPECT_EQ(futureReports, 1);
  api->Close(4);
}

INSTANTIATE_TEST_SUITE_P(Builds, CtpSession, ::testing::Values("CtpGateway", "CtpV6Gateway"));
INSTANTIATE_TEST_SUITE_P(Builds, CtpHubSession, ::testing::Values("CtpGateway", "CtpV6Gateway"));
