// XOneTrade's session against a simfront process over real sockets through
// the X-One library stand-in: the chain to ready, the failures of its steps,
// the connection timeout, authentication and login answers, the broker's
// messages and notices, the front addresses; and the query pool and the
// timer with the queries recorded instead of sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CtpTestEvents.h"
#include "CtpTestLoader.h"
#include "GatewayText.h"
#include "GatewaySecrets.h"
#include "ModuleLanguage.h"
#include "RawTradeSpiStubs.h"
#include "SimFrontProcess.h"
#include "XOneTrade.h"
#include "korvane/VornApi.h"

namespace fs = std::filesystem;
using ctptest::Event;
using korvane::IRawTradeApi;
using korvane::TLogin;

namespace {

// The hub's data with the holdings and fills reported to it (listed as the
// hub lists them) and copper's commodity record (size 5).
class SessionHub : public ctptest::HubOrderData {
 public:
  // The contract size of 5 enters the money amounts the tests check. A lot of copper filled at
  // 69500 costs 69500 * 5 * 0.10 = 34750 in margin and 0.00005 * 69500 * 5 = 17.375 in fee, so
  // changing the size breaks the pricing test at the end.
  SessionHub() {
    copper.Core.ContractSize = 5;
    copper.Core.CoverMode = 'T';
  }
  // The selecting arguments are ignored: the whole map is handed out, in the order of the fill
  // numbers that key it. OnMatch of RecordingSpi fills that map, so a fill reported twice under
  // one number is listed once, with its latest values.
  void GetMatches(korvane::IDataContainer* out, int, const char*) override {
    for (const auto& [no, m] : matches) out->Add(&m);
  }
  void GetPositions(korvane::IDataContainer* out, const char*) override {
    for (const auto& [no, p] : positions) out->Add(&p);
  }
  // The record is read as a leg key whatever type the caller had, and just its commodity number
  // matters. Copper answers with the record above and any other commodity with null, so a test on
  // another product gets no contract size from this hub.
  const korvane::TCommodity* GetCommodity(const void* record) override {
    const auto* key = static_cast<const korvane::TLegSignKey*>(record);
    return std::string(gateway::field_text(key->Key.CommodityNo)) == "CU" ? &copper : nullptr;
  }
  std::map<std::string, korvane::TPosition> positions;
  korvane::TCommodity copper{};
};

// Turns each callback into an event of kind, code, context and text, which the tests then wait for
// and compare. What goes into code and context differs by kind, so read the matching callback
// before checking either. When data is set, orders, fills and holdings are also stored in the hub,
// as the adapter reads them back from there.
class RecordingSpi : public korvane::stubs::IRawTradeSpiStub, public ctptest::EventLog {
 public:
  void Note(Event e) { add(std::move(e)); }
  void OnConnect(IRawTradeApi*, const TLogin*) override { add({"connect"}); }
  void OnDisconnect(IRawTradeApi*, const TLogin*, int reason) override { add({"disconnect", reason}); }
  void OnLogin(IRawTradeApi*, const TLogin* login, int error) override {
    add({"login", error, login->PswChange, std::string(login->ErrorText)});
  }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* error) override {
    add({"error", error->ErrorCode, error->Request, error->ErrorText});
  }
  // The step goes into code and the error into context, the reverse of the callback's argument
  // order. Statuses relies on this when it collects the codes as the path of the chain.
  void OnInitProgress(IRawTradeApi*, const TLogin*, int error, int step) override {
    add({"progress", step, error});
  }
  void OnExchange(IRawTradeApi*, const korvane::TTradeExchange* exchange, int, char) override {
    add({"exchange", 0, 0, exchange->ExchangeNo});
  }
  // The event is recorded before the hub's order is updated, so a thread woken by an "order" event
  // can be ahead of the stored order. Tests that need the stored state use WaitOrder, which looks
  // at the order itself.
  void OnOrder(IRawTradeApi*, const korvane::TOrder* order, int error, char) override {
    add({"order", order->OrderId, error, std::string(1, order->OrderState) + "|" + order->ErrorText});
    if (data != nullptr) data->TakeOrder(*order);
  }
  void OnEnquiry(IRawTradeApi*, const void* record, int error, char) override {
    const auto* notice = static_cast<const korvane::TEnquiryNotice*>(record);
    add({"enquiry", error, notice->Flag1,
         std::string(gateway::field_text(notice->Contract.ExchangeNo)) + "|" +
             std::string(gateway::field_text(notice->Contract.CommodityNo)) + "|" +
             std::string(gateway::field_text(notice->Contract.ContractNo1)) + "|" +
             std::string(1, notice->Contract.CallOrPutFlag1) + "|" +
             std::string(gateway::field_text(notice->Contract.StrikePrice1)) + "|" + notice->Flag2});
  }
  // A fill can be reported more than once: first unpriced, then again when its rates are known.
  // The extra "fee" event is added for a non-zero fee, so waiting for "fee" means waiting for the
  // priced report, while "match" is already satisfied by the first one.
  void OnMatch(IRawTradeApi*, const korvane::TMatch* match, int, char) override {
    if (match->MatchFee != 0) add({"fee", 0, 0, std::to_string(match->MatchFee)});
    add({"match", match->MatchQty, 0, std::string(match->SystemNo) + "|" + match->OrderNo + "|" + match->MatchNo});
    if (data != nullptr) {
      std::lock_guard<std::recursive_mutex> guard(data->lock);
      data->matches[match->MatchNo] = *match;  // the hub keeps its fills by number
    }
  }
  // The holding is stored by its number, so a repeated report replaces the earlier one. The text
  // reads contract, opening fill and margin, as in "CU2309|fill|34750.000000"; the margin stands
  // last so that HoldingOf can cut it off and compare reports made before and after pricing.
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    if (data != nullptr) {
      std::lock_guard<std::recursive_mutex> guard(data->lock);
      data->positions[p->PositionNo] = *p;
    }
    if (p->Deposit != 0) add({"margin", p->PositionQty, 0, std::to_string(p->Deposit)});
    add({"position", p->PositionQty, p->Direct, std::string(p->Contract.CommodityNo) + p->Contract.ContractNo1 + "|" +
                                                    p->MatchNo + "|" + std::to_string(p->Deposit)});
  }
  // Holdings from before today arrive here and are not put into the hub's map. The context carries
  // the day-start quantity, which lets a test compare it with the current quantity in code.
  void OnHisPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    add({"loaded", p->PositionQty, p->PrePositionQty, std::string(p->Contract.CommodityNo) + p->Contract.ContractNo1 + "|" +
                                                    p->MatchNo + "|" + std::to_string(p->Deposit)});
  }
  // The cast drops the decimals of the equity, so the code serves as a rough figure; the tests
  // check the text with user and currency.
  void OnMoney(IRawTradeApi*, const korvane::TMoney* money, int, char) override {
    add({"money", static_cast<int>(money->Equity), 0, std::string(money->UserNo) + "/" + money->CurrencyNo});
  }
  void OnCurrency(IRawTradeApi*, const korvane::TUserCurrency* currency, int, char) override {
    add({"currency", 0, currency->IsBase, std::string(currency->Sign) + "/" + currency->UserNo});
  }
  void OnBankTransfer(IRawTradeApi*, const korvane::TBankTransfer* t, int error, char) override {
    // A null record still leaves an event, with the error in code where a real transfer has its
    // serial number. Without this branch the next line would read through the null pointer.
    if (t == nullptr) return add({"transfer", error, 0, "none"});
    add({"transfer", t->TransferSerialNo, t->TransferState,
         std::string(1, t->TransferSource) + t->TransferDirect + "|" + std::to_string(t->TransferAmount)});
  }
  void OnBankAccount(IRawTradeApi*, const korvane::TBankAccount* a, int, char) override {
    add({"bank account", 0, 0, std::string(a->BankNo) + "/" + a->BankName});
  }
  void OnBankBalance(IRawTradeApi*, const korvane::TBankBalance* b, int error, char) override {
    add({"bank balance", static_cast<int>(b->BankBalance), error, b->BankAccount});
  }
  // The statement's text lies directly behind the head in the same block, so bill + 1 points at
  // its first byte. TextLength bounds the copy, which therefore does not depend on a closing zero.
  void OnBill(IRawTradeApi*, const korvane::TBillHead* bill, int) override {
    add({"bill", bill->TextLength, bill->BillFlag1,
         std::string(bill->UserNo) + "/" + bill->BillDate + "/" +
             std::string(reinterpret_cast<const char*>(bill + 1), static_cast<size_t>(bill->TextLength))});
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* state, int, char last) override {
    add({"exchange state", state->State, last, std::string(state->ExchangeNo) + " " + state->CommodityNo});
  }
  void OnCfmmcToken(IRawTradeApi*, const korvane::TCfmmcToken* token, int error, char) override {
    add({"token", token->KeyId, error, std::string(token->AccountNo) + "/" + token->Token});
  }
  // A null record marks the end of a list of combinations and gets a kind of its own. A test can
  // therefore wait for the end mark first and then count the combinations without racing the rest
  // of the list.
  void OnCombPosition(IRawTradeApi*, const korvane::TCombPosition* comb, int, char last) override {
    if (comb == nullptr) return add({"combinations end", 0, last});
    add({"combination", comb->CombQty, comb->Direct, std::string(comb->CombNo) + "|" + comb->Contract.CommodityNo});
  }
  void OnChangePsw(IRawTradeApi*, const TLogin* login, int error) override {
    add({"password", error, login->PswState});
  }
  // Null for the recorders that tests create locally, which then just record events. Make sets it
  // on the fixture's recorder, and from then on reports also change the hub's orders, fills and
  // holdings.
  SessionHub* data = nullptr;
  void OnNotice(IRawTradeApi*, const korvane::TNotice* notice, int, char) override {
    // As with a bill, the body follows the fixed part of the record and its length is given there.
    // The title and body are joined with a bar, giving texts such as "XOne Msg|margin&call".
    const std::int32_t length = notice->TextLength;
    const char* body = reinterpret_cast<const char*>(notice) + sizeof(korvane::TNotice);
    add({"notice", notice->Kind[1], 0, std::string(notice->Title) + "|" + std::string(body, static_cast<size_t>(length))});
  }
};

using Loader = ctptest::TestLoader<SessionHub>;

// The adapter with its trace hook recorded among the hub's events.
class TracedTrade : public xone::XOneTrade {
 public:
  ~TracedTrade() override { Shutdown(); }  // no callback reaches a half-destroyed adapter
  // The event is recorded before the hook runs, so whatever the hook sets off comes later in the
  // log than the trace itself. The replay test depends on that order. Both members may stay unset.
  void Trace(int kind, const void* record) override {
    if (log != nullptr) log->Note({"trace", kind});
    if (onTrace) onTrace(kind, record);
  }
  // The follow-up queries as the pool runs them, then sent as ever.
  int QryContractBank() override {
    if (log != nullptr) log->Note({"query", 1});
    return XOneTrade::QryContractBank();
  }
  // The numbers recorded by these three overrides, 1, 2 and 12, are the kinds under which the pool
  // takes the same queries, so the log can be compared directly with a list of follow-up kinds.
  int QryAccountRegister() override {
    if (log != nullptr) log->Note({"query", 2});
    return XOneTrade::QryAccountRegister();
  }
  int QryNotice() override {
    if (log != nullptr) log->Note({"query", 12});
    return XOneTrade::QryNotice();
  }
  RecordingSpi* log = nullptr;
  std::function<void(int kind, const void* record)> onTrace;  // set before Open
};

// An X-One client of its own through the stand-in: logs in and places one
// order that crosses the book (a fill on the day's flow).
class RawClient : public XOneTradePlatform::CThostFtdcTraderSpi {
 public:
  // What the client sends once logged in; by default a buy that crosses the book.
  using Requests = std::function<void(XOneTradePlatform::CThostFtdcTraderApi*)>;
  RawClient(const std::string& flow, int port, Requests requests = {})
      : api_(XOneTradePlatform::CThostFtdcTraderApi::CreateFtdcTraderApi(flow.c_str())),
        requests_(std::move(requests)) {
    // The callbacks are registered and the front address set before Init, because Init starts the
    // connection and OnFrontConnected can come on the library's thread straight away. By then the
    // constructor's body is running, so every member those callbacks use is already built.
    api_->RegisterSpi(this);
    std::string front = "tcp://127.0.0.1:" + std::to_string(port);
    api_->RegisterFront(front.data());
    api_->Init();
  }
  // Runs before the members are destroyed, so the library's object is released while the lock and
  // condition variable that OnRtnTrade uses still exist.
  ~RawClient() override { api_->Release(); }
  // Logs in as 10001, the investor the adapter under test uses as well. That shared investor is
  // why this client's orders and fills also show up in the adapter's session.
  void OnFrontConnected() override {
    XOneTradePlatform::CThostFtdcReqUserLoginField login{};
    gateway::copy_field(login.BrokerID, "9999");
    gateway::copy_field(login.UserID, "10001");
    gateway::copy_field(login.Password, "sim123456");
    api_->ReqUserLogin(&login, 1);
  }
  // Runs on the library's thread once the login is answered. A given request list replaces the
  // default order completely, so WaitFill is meant for a client built without one.
  void OnRspUserLogin(XOneTradePlatform::CThostFtdcRspUserLoginField*, XOneTradePlatform::CThostFtdcRspInfoField*,
                      int, bool) override {
    if (requests_) {
      requests_(api_);
      return;
    }
    XOneTradePlatform::CThostFtdcInputOrderField o{};
    gateway::copy_field(o.BrokerID, "9999");
    gateway::copy_field(o.InvestorID, "10001");
    gateway::copy_field(o.UserID, "10001");
    gateway::copy_field(o.InstrumentID, "cu2309");
    gateway::copy_field(o.OrderRef, "000000000071");
    // In the library's codes this is a limit order to buy and open one lot for speculation, good
    // for the day, filled at any volume and without a trigger condition. The limit of 69500 makes
    // it trade at once instead of resting in the book.
    o.OrderPriceType = '2';
    o.Direction = '0';
    o.CombOffsetFlag[0] = '0';
    o.CombHedgeFlag[0] = '1';
    o.LimitPrice = 69500;  // crosses the book
    o.VolumeTotalOriginal = 1;
    o.TimeCondition = '3';
    o.VolumeCondition = '1';
    o.MinVolume = 1;
    o.ContingentCondition = '1';
    o.ForceCloseReason = '0';
    api_->ReqOrderInsert(&o, 71);
  }
  // Any fill pushed to the session counts, whichever order it belongs to. The push arrives on the
  // library's thread while the test waits on its own, hence the lock around the flag.
  void OnRtnTrade(XOneTradePlatform::CThostFtdcTradeField*) override {
    std::lock_guard<std::mutex> guard(lock_);
    filled_ = true;
    cv_.notify_all();
  }
  bool WaitFill() {
    std::unique_lock<std::mutex> guard(lock_);
    // The condition is tested before sleeping, so a fill that came before the call is not lost.
    // After 20 seconds without one the result is false and the caller's assertion ends the test.
    return cv_.wait_for(guard, std::chrono::seconds(20), [&] { return filled_; });
  }

 private:
  XOneTradePlatform::CThostFtdcTraderApi* api_;
  Requests requests_;
  std::mutex lock_;
  std::condition_variable cv_;
  bool filled_ = false;
};

std::vector<int> Statuses(RecordingSpi& spi) {
  std::vector<int> out;
  for (const Event& e : spi.All("progress")) out.push_back(e.code);
  return out;
}

// A holding event's contract and fill number (its margin left out); the
// events of distinct fills or holdings, the first of each.
std::string HoldingOf(const std::string& text) { return text.substr(0, text.rfind('|')); }
// Events count as the same when their texts agree up to the last bar. For a holding that drops the
// margin, so "CU2309|7|0.000000" and "CU2309|7|34750.000000" give one entry. For a fill it drops
// the match number and compares system and order numbers.
std::vector<Event> Distinct(const std::vector<Event>& events) {
  std::vector<Event> out;
  for (const Event& e : events)
    if (std::none_of(out.begin(), out.end(), [&](const Event& o) { return HoldingOf(o.text) == HoldingOf(e.text); }))
      out.push_back(e);
  return out;
}

// A program folder with the error maps; simfront on its own ports.
class XOneSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // A generous limit, so that a slow machine does not trip the connection timeout by accident.
    // Tests about the timeout set a shorter one before they make their adapter. The variable
    // belongs to the process, so it is set again for each test of this fixture.
    setenv("KORVANE_GATEWAY_WATCHDOG_MS", "5000", 1);
    root_ = simtest::MakeTempDir();
    fs::create_directories(root_ + "/config/tradeapi");
    for (const char* lang : {"chs", "cht", "enu"}) {
      std::string name = std::string("xonegateway.errormap.") + lang + ".pub";
      fs::copy_file(std::string(XONE_CONFIG_DIR) + "/" + name, root_ + "/config/tradeapi/" + name);
    }
    // The program folder and the language are settings of the whole process, so they are in place
    // before an adapter exists. 1033 is the system's id for US English, which the texts expected
    // in these tests are written in.
    gateway::set_exe_dir(root_);
    gateway::set_module_language(1033);
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
  }
  void TearDown() override {
    // The adapter goes first, while simfront, the recorder, the hub and the log folder are all
    // still there for its shutdown. Removing the folder earlier would pull the flow files from
    // under a live session.
    trade_.reset();
    gateway::set_exe_dir("");
    simtest::RemoveTree(root_);
  }
  // Starts from a zeroed record, so whatever is not set here stays empty, including the
  // authentication code. The password is stored scrambled, the other fields as plain text. The
  // port is read from simfront at the time of the call, so build a new login after simfront
  // restarts.
  TLogin LoginFor(const char* user) {
    TLogin login{};
    gateway::copy_field(login.Sign, "xone");
    gateway::copy_field(login.Address, "127.0.0.1");
    login.Port = static_cast<uint16_t>(sim_.ports().xone);
    gateway::copy_field(login.BrokerNo, "9999");
    gateway::copy_field(login.UserNo, user);
    gateway::scramble(login.Password, "sim123456");
    return login;
  }
  // Connects a new adapter to the fixture's hub and recorder but does not open it. A reference
  // returned by an earlier call is dead afterwards, because the assignment destroys the previous
  // adapter. The recorder keeps its old events, which is why tests with several sessions take a
  // mark first.
  TracedTrade& Make(const TLogin& login) {
    loader_.hub.data.login = login;
    trade_ = std::make_unique<TracedTrade>();
    trade_->log = &spi_;
    spi_.data = &loader_.hub.data;
    trade_->Init(&loader_);
    trade_->SetSpi(&spi_);
    return *trade_;
  }
  ::testing::AssertionResult Control(const std::string& command) {
    std::string answer = sim_.Control(command);
    if (answer.rfind("OK", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simfront answered \"" << answer << "\" to \"" << command << "\"";
  }
  // Parses answers such as "OK 3" into 3. Any other answer gives -1, which is below every count a
  // test waits for, so WaitRequestCount goes on polling instead of taking a failed question for
  // success.
  int RequestCount(const std::string& user, const std::string& request) {
    std::string answer = sim_.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // Polls simfront every 20 ms for at most 20 seconds. The count is read before the clock, so a
  // request that has already arrived succeeds without sleeping. Tests pass an earlier count plus
  // the number expected, as requests from the login chain are included in the total.
  bool WaitRequestCount(const std::string& user, const std::string& request, int atLeast) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RequestCount(user, request) < atLeast) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // 26 is the last step of the login chain. The tests send orders and queries after it, since an
  // order before it is answered by the adapter itself with -2.
  bool WaitReady() { return ctptest::WaitForStatus(spi_, 26); }
  // Looking up an id the hub does not have would add an empty order under it, so NewOrder comes
  // first in every test that uses this.
  korvane::TOrder* trade_data_order(std::uint32_t id) {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    return &loader_.hub.data.orders[id];
  }

  std::string root_;
  simtest::SimFrontProcess sim_;
  Loader loader_;
  RecordingSpi spi_;
  std::unique_ptr<TracedTrade> trade_;  // freed before the spi and the hub
};

// Follows one login from the first step to the steady state: the chain's steps in order, the
// exchanges and the login reported on the way, then the work the timer starts after ready.
TEST_F(XOneSession, TheChainReachesReadyThenTheFollowUpsAndFundsFlow) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // The first login of the day confirms the settlement (31).
  EXPECT_EQ(Statuses(spi_), (std::vector<int>{11, 31, 7, 19, 21, 22, 23, 26}));
  for (const Event& e : spi_.All("progress")) EXPECT_EQ(e.context, 0);
  EXPECT_EQ(loader_.hub.data.login.Status, 26);
  std::vector<std::string> exchanges;
  for (const Event& e : spi_.All("exchange")) exchanges.push_back(e.text);
  EXPECT_EQ(exchanges, (std::vector<std::string>{"ZCE", "DCE", "SHFE", "INE", "CFFEX"}));
  ASSERT_EQ(spi_.Count("login"), 1);
  EXPECT_EQ(spi_.All("login")[0].code, 0);
  EXPECT_EQ(trade.GetLogin()->LoginOk, 'Y');
  EXPECT_STREQ(trade.GetLogin()->TradeDate, "2023-06-01");
  // The success text is never a notice.
  EXPECT_EQ(spi_.Count("notice"), 0);
  // The follow-ups one a tick, in order, then funds on every tick.
  ASSERT_TRUE(WaitRequestCount("10001", "ReqQryNotice", 1));
  std::vector<int> followups;
  for (const Event& e : spi_.All("query")) followups.push_back(e.code);
  EXPECT_EQ(followups, (std::vector<int>{1, 2, 12}));
  EXPECT_EQ(RequestCount("10001", "ReqQryContractBank"), 1);
  EXPECT_EQ(RequestCount("10001", "ReqQryAccountregister"), 1);
  // The funds query repeats without end while the queue is empty. Taking the count now and waiting
  // for three more proves repetition, which a fixed total would not, as the chain may have asked
  // for funds before.
  const int funds = RequestCount("10001", "ReqQryTradingAccount");
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryTradingAccount", funds + 3));
  // The flow files under the program folder, named by user and broker.
  EXPECT_TRUE(fs::exists(root_ + "/log")) << "no flow folder";
  EXPECT_EQ(trade.Close(4), 0);
  EXPECT_EQ(spi_.Count("disconnect"), 0);  // reason 4 reports nothing
}

// Uses the same day and the same simfront as a first login, so the settlement is already
// confirmed. The expected path is that of the first login without step 31.
TEST_F(XOneSession, ASecondLoginOfTheDaySkipsTheConfirmation) {
  {
    TracedTrade& first = Make(LoginFor("10001"));
    ASSERT_EQ(first.Open(&loader_.hub.data.login), 0);
    ASSERT_TRUE(WaitReady());
    first.Close(4);
  }
  RecordingSpi again;
  trade_ = std::make_unique<TracedTrade>();
  trade_->Init(&loader_);
  trade_->SetSpi(&again);
  // The first session left its status in the hub's shared login record. It is set back so that the
  // new adapter starts from a record that does not already say 26.
  loader_.hub.data.login.Status = 0;
  ASSERT_EQ(trade_->Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(again, 26));
  EXPECT_EQ(Statuses(again), (std::vector<int>{11, 7, 19, 21, 22, 23, 26}));
  // The recorder is a local variable and would be destroyed before TearDown releases the adapter.
  // Releasing the adapter here keeps it from calling a recorder that no longer exists.
  trade_.reset();
}

// simfront answers the investor query with error 90. The chain must stop there and tell the hub,
// both as progress and as an error.
TEST_F(XOneSession, AFailedStepEndsTheChainWithItsError) {
  ASSERT_TRUE(Control("query-error ReqQryInvestor 90"));
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  Event event;
  // Steps that went well carry 0 in context and are passed over. The loop stops at the first
  // progress with an error, or when no further event comes, in which case the checks below fail on
  // the last good event.
  while (spi_.WaitFor("progress", &event))
    if (event.context != 0) break;
  EXPECT_EQ(event.context, 90);
  // A failed step is reported with step 0 instead of the step reached, and the hub's login status
  // falls back to 0 with it. The text of the failure arrives separately, as the error event
  // checked below.
  EXPECT_EQ(event.code, 0);
  EXPECT_EQ(loader_.hub.data.login.Status, 0);
  // The investor query's error is reported with its event code.
  bool reported = false;
  for (const Event& e : spi_.All("error")) reported = reported || (e.code == 90 && e.context == 11);
  EXPECT_TRUE(reported);
}

// Two codes with opposite outcomes. 3034 still counts as a login: the hub gets 0, no password
// change is demanded and the chain goes on to ready. 140 is a refusal: the hub gets 2080 with the
// change flag 'Y', and LoginOk stays 'N'.
TEST_F(XOneSession, LoginAnswers) {
  struct Case {
    const char* control;
    int onLogin;
    char mustChange;
    bool ready;
  } cases[] = {
      {"xone-login-code 10001 3034", 0, 'N', true},
      {"refuse-login 10001 140", 2080, 'Y', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // Removes the answer set by the previous case, since both cases use the same user on the same
    // simfront.
    ASSERT_TRUE(Control("clear"));
    ASSERT_TRUE(Control(c.control));
    // Declared before the adapter, so it is destroyed after it and can still take the events of
    // the adapter's shutdown.
    RecordingSpi spi;
    auto trade = std::make_unique<TracedTrade>();
    loader_.hub.data.login = LoginFor("10001");
    trade->Init(&loader_);
    trade->SetSpi(&spi);
    ASSERT_EQ(trade->Open(&loader_.hub.data.login), 0);
    Event login;
    ASSERT_TRUE(spi.WaitFor("login", &login));
    EXPECT_EQ(login.code, c.onLogin);
    EXPECT_EQ(login.context, c.mustChange);
    if (c.ready) EXPECT_TRUE(ctptest::WaitForStatus(spi, 26));
    else EXPECT_EQ(trade->GetLogin()->LoginOk, 'N');
    trade->Close(4);
  }
}

TEST_F(XOneSession, RefusedAuthenticationThenADropReports100017) {
  ASSERT_TRUE(Control("refuse-auth 10001 63"));
  TLogin login = LoginFor("10001");
  gateway::copy_field(login.AuthCode, "0000000000000000");
  TracedTrade& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi_.WaitFor("login", &event));
  // The refusal of the authentication reaches the hub through the login callback, with the
  // broker's code unchanged, though no login request was answered.
  EXPECT_EQ(event.code, 63);
  ASSERT_TRUE(Control("drop *"));  // the session has no user before its login
  ASSERT_TRUE(spi_.WaitFor("disconnect", &event));
  // The code of a dropped connection depends on how far the session got. Here it never reached
  // ready and the drop gives 100017; the same drop after ready gives 3, as the next test shows.
  EXPECT_EQ(event.code, 100017);
  trade.Close(4);
}

// A connection is reported lost once. The drop gives reason 3, and the Close that follows must not
// add a second report.
TEST_F(XOneSession, ADroppedSessionReports3AndACloseWith4NothingMore) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(Control("drop 10001"));
  Event event;
  ASSERT_TRUE(spi_.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 3);
  EXPECT_EQ(trade.Close(4), 0);
  EXPECT_EQ(spi_.Count("disconnect"), 1);
}

TEST_F(XOneSession, ASilentFrontIsRetriedOnceThenReported) {
  // Replaces the 5000 set by SetUp, and has to come before the adapter is opened. With 300 ms both
  // connection attempts run out while simfront is still holding its answer back.
  setenv("KORVANE_GATEWAY_WATCHDOG_MS", "300", 1);
  ASSERT_TRUE(Control("no-connect 4000"));
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  // The retry's connection stays up: once the front lets it in, the chain runs.
  ASSERT_TRUE(WaitReady());
  std::vector<int> disconnects;
  for (const Event& e : spi_.All("disconnect")) disconnects.push_back(e.code);
  // One report for the first attempt and one for the retry, and no third although the front stays
  // silent for longer. After the second the adapter leaves the connection up, which is why ready
  // can still be reached.
  EXPECT_EQ(disconnects, (std::vector<int>{100017, 100017}));
  int timeouts = 0;
  for (const Event& e : spi_.All("error")) {
    if (e.code != 100017) continue;
    ++timeouts;
    EXPECT_EQ(e.context, 3);
    EXPECT_EQ(e.text, "No answer from the front");
  }
  EXPECT_EQ(timeouts, 2);
  // Both timeouts happened before any connect event. The single one belongs to the late answer of
  // the front.
  EXPECT_EQ(spi_.Count("connect"), 1);
  EXPECT_EQ(trade.GetLogin()->ErrorCode, 0);  // the login's answer came after
  trade.Close(4);
}

// The broker sends its login message on every login. The same adapter goes through three logins
// and must pass the message on once, so what it remembers has to outlive Close and Open.
TEST_F(XOneSession, TheLoginMessageIsShownOnceOverReconnections) {
  ASSERT_TRUE(Control("login-message 10001 Please check the margin call"));
  TracedTrade& trade = Make(LoginFor("10001"));
  for (int round = 0; round < 3; ++round) {
    // The mark makes the wait below count logins of the current round. Without it the second and
    // third rounds would be satisfied by the login of the first and would close too early.
    size_t mark = spi_.Mark();
    loader_.hub.data.login.Status = 0;
    ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
    ASSERT_TRUE(spi_.WaitSince(mark, "login", 1));
    trade.Close(4);
  }
  std::vector<Event> notices = spi_.All("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, 'U');
  EXPECT_EQ(notices[0].text, "XOne Login|Please check the margin call");
}

TEST_F(XOneSession, AnErrorBeforeReadyNamesItsStep) {
  ASSERT_TRUE(Control("rsp-error-login 10001 77"));
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  Event event;
  ASSERT_TRUE(spi_.WaitFor("error", &event));
  // The code names the request that failed and the text the step of the chain at that moment. 11
  // is the first step in the path of a login, so the failure is placed right after the connection.
  EXPECT_EQ(event.context, 52);
  EXPECT_NE(event.text.find(", Step:11"), std::string::npos) << event.text;
  trade.Close(4);
}

TEST_F(XOneSession, TradingNoticesAreCleanedAndAMarkupOnlyOneIsDropped) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // The notice with nothing but markup is sent first and the readable one second. When the second
  // has arrived, the first has had its turn, so a final count of one shows that it was dropped and
  // not merely late.
  ASSERT_TRUE(Control("notice <p></p>"));
  ASSERT_TRUE(Control("notice <p>margin&amp;call</p>"));
  Event notice;
  ASSERT_TRUE(spi_.WaitFor("notice", &notice));
  EXPECT_EQ(notice.code, 'I');
  EXPECT_EQ(notice.text, "XOne Msg|margin&call");
  trade.Close(4);
  EXPECT_EQ(spi_.Count("notice"), 1);
}

// With server type 'n' the address and port are those of a name server, which in turn tells the
// library where the front is. Reaching ready shows that the detour works; the log read afterwards
// shows what the adapter registered.
TEST_F(XOneSession, TheNameServerGivesTheFront) {
  TLogin login = LoginFor("10001");
  login.ServerType = 'n';
  login.Port = static_cast<uint16_t>(sim_.ports().xoneNameServer);
  TracedTrade& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  EXPECT_TRUE(WaitReady());
  trade.Close(4);
  // The library's log names the registrations in their order: the user in
  // login modes '0' then '1', the name server, and no front.
  std::ifstream file(root_ + "/log/xonegateway10001_9999.log");
  ASSERT_TRUE(file.good());
  // The number 12 is the length of " registered " with both its spaces, so each entry starts at
  // the first word of what was registered. Lines without that word are passed over.
  std::vector<std::string> registered;
  for (std::string line; std::getline(file, line);)
    if (auto at = line.find(" registered "); at != std::string::npos) registered.push_back(line.substr(at + 12));
  // The next check builds a range of three entries from the start, which would run past the end of
  // a shorter list.
  ASSERT_GE(registered.size(), 3u);
  const std::string server = "name server tcp://127.0.0.1:" + std::to_string(sim_.ports().xoneNameServer);
  EXPECT_EQ(std::vector<std::string>(registered.begin(), registered.begin() + 3),
            (std::vector<std::string>{"name-server user 9999/10001 mode 0", "name-server user 9999/10001 mode 1",
                                      server}));
  // Looks at every registration and not just the first three, because a front registered later
  // would also bypass the name server.
  for (const std::string& entry : registered) EXPECT_NE(entry.rfind("front ", 0), 0u) << entry;
}

TEST_F(XOneSession, AHubCloseInTheMiddleOfTheChain) {
  // The chain on the callback thread, the pool's worker and the timer, and
  // the hub's Close between them (the race detector's case).
  TracedTrade& trade = Make(LoginFor("10001"));
  // One adapter is opened and closed four times, each time at a later point of the chain. Status
  // 11 stops it near the start, 7 and 21 while queries are under way, and 26 when the timer's work
  // begins.
  for (int status : {11, 7, 21, 26}) {
    SCOPED_TRACE(status);
    size_t mark = spi_.Mark();
    loader_.hub.data.login.Status = 0;
    ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
    Event event;
    bool reached = false;
    while (!reached && spi_.WaitSince(mark, "progress", 1)) {
      // Tests for "at least" because the chain runs on while this thread wakes up. The adapter may
      // already be at a later step than the one the round asks for, and 31 counts as past 11 or 7
      // as well.
      for (const Event& e : spi_.Since(mark, "progress")) reached = reached || e.code >= status;
      if (!reached) mark = spi_.Mark();
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(trade.Close(1), 0);
    EXPECT_EQ(trade.GetLogin()->LoginOk, 'N');
  }
  // Each close after a connection reported it once.
  EXPECT_EQ(spi_.Count("disconnect"), 4);
}

// Ends sessions at many different moments and checks no values: it passes if nothing crashes or
// hangs. Round 0 closes right after Open with reason 4, round 3 waits for a first step and closes
// with 1, and round 7 waits for ready and leaves the closing to the destructor.
TEST_F(XOneSession, ManyOpenCloseRounds) {
  TLogin login = LoginFor("10001");
  for (int round = 0; round < 50; ++round) {
    RecordingSpi spi;
    auto trade = std::make_unique<TracedTrade>();
    loader_.hub.data.login = login;
    trade->Init(&loader_);
    trade->SetSpi(&spi);
    trade->Open(&login);
    if (round % 10 == 3) spi.WaitFor("progress", nullptr, 5);
    if (round % 10 == 7) ctptest::WaitForStatus(spi, 26);
    if (round % 3 == 0) trade->Close(round % 2 == 0 ? 4 : 1);
  }
}

// The front replays the day's orders and fills as soon as a session is in, before the chain has
// loaded the data needed to process them. The adapter holds them back and works through them
// between step 23 and ready, and a push arriving meanwhile has to queue behind them.
TEST_F(XOneSession, PushesBeforeReadyAreReplayedAfterTheChainAndBeforeReady) {
  {
    // The day's fill: the adapter confirms the day, then a client of its own
    // crosses the book.
    TracedTrade& first = Make(LoginFor("10001"));
    ASSERT_EQ(first.Open(&loader_.hub.data.login), 0);
    ASSERT_TRUE(WaitReady());
    // Places the order that leaves an order record and a fill on the day's flow. Waiting for the
    // fill matters, as the second adapter must find both when it logs in.
    RawClient client(root_ + "/raw", sim_.ports().xone);
    ASSERT_TRUE(client.WaitFill());
    first.Close(4);
  }
  // Taken before the second adapter exists, so the increase checked at the end comes from the
  // replayed fill.
  const int commissions = RequestCount("10001", "ReqQryInstrumentCommissionRate");
  RecordingSpi second;
  trade_ = std::make_unique<TracedTrade>();
  trade_->log = &second;
  // While the first pushed order is replayed, another thread delivers a
  // push of its own: it waits for the replay and is processed after it.
  std::thread during;
  // Joins the helper thread when the scope is left, also when an assertion returns early.
  // Destroying a thread object that is still joinable would terminate the whole test program. It
  // is declared after the thread and is therefore destroyed before it.
  struct Joined {
    std::thread& thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } joined{during};
  std::atomic<bool> injected{false};
  trade_->onTrace = [&](int kind, const void* record) {
    // Trace kind 2 is an order push. The kind is tested first so that other traces do not use up
    // the flag, and the exchange lets exactly one order through even if the hook is entered again.
    if (kind != 2 || injected.exchange(true)) return;
    // The thread goes on after the hook has returned, so it needs a copy of its own instead of the
    // pointer to the adapter's record. The new local id makes it another order, and the message
    // makes it easy to find in the log.
    auto late = *static_cast<const XOneTradePlatform::CThostFtdcOrderField*>(record);
    gateway::copy_field(late.OrderLocalID, "990001");
    gateway::copy_field(late.StatusMsg, "during the replay");
    // The hook waits until the helper thread is running, but not until its push is done. That push
    // waits for the replay, and the replay is standing in this hook, so waiting for the end would
    // block both for good.
    std::promise<void> started;
    std::future<void> running = started.get_future();
    // The lambda is mutable because OnRtnOrder takes a pointer to a record it may change, and a
    // captured copy is constant otherwise.
    during = std::thread([this, late, &started]() mutable {
      started.set_value();
      trade_->OnRtnOrder(&late);
    });
    running.wait();
  };
  trade_->Init(&loader_);
  trade_->SetSpi(&second);
  loader_.hub.data.login.Status = 0;
  ASSERT_EQ(trade_->Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(second, 26));
  ASSERT_TRUE(injected.load());
  // The late push can finish after ready. Joining first makes sure its order event is in the log
  // before the log is copied.
  if (during.joinable()) during.join();
  // The late push after every replayed one (the fill, last in the backlog), once.
  const std::vector<Event> everything = second.Everything();
  auto lateAt = std::find_if(everything.begin(), everything.end(), [](const Event& e) {
    return e.kind == "order" && e.text.find("during the replay") != std::string::npos;
  });
  ASSERT_NE(lateAt, everything.end());
  auto fillAt = std::find_if(everything.begin(), everything.end(),
                             [](const Event& e) { return e.kind == "trace" && e.code == 3; });
  ASSERT_NE(fillAt, everything.end());
  // Both positions are taken in one copy of the log, so they can be compared directly. The fill is
  // the last item held back, so an order after it came after the whole replay.
  EXPECT_GT(lateAt - everything.begin(), fillAt - everything.begin());
  EXPECT_EQ(std::count_if(everything.begin(), everything.end(),
                          [](const Event& e) {
                            return e.kind == "order" && e.text.find("during the replay") != std::string::npos;
                          }),
            1);
  // In arrival order between the chain's last reply (23) and ready (26):
  // the order's pushes (trace 2) and its fill (trace 3); the late push may
  // come after ready.
  std::vector<std::string> seen;
  // Collects the events from step 23 on and stops at ready. Traces are taken at any point, so one
  // that came before step 23 would become the first entry and fail the check on the front of the
  // list.
  for (const Event& e : everything) {
    if (e.kind == "progress" && e.code >= 23) seen.push_back("progress " + std::to_string(e.code));
    if (e.kind == "trace") seen.push_back("trace " + std::to_string(e.code));
    if (e.kind == "progress" && e.code == 26) break;
  }
  // The smallest correct list has four entries: step 23, an order trace, a fill trace and step 26.
  // The size is asserted because the range below cuts off the first and last entry.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.front(), "progress 23");
  EXPECT_EQ(seen.back(), "progress 26");
  std::vector<std::string> replayed(seen.begin() + 1, seen.end() - 1);
  EXPECT_NE(std::find(replayed.begin(), replayed.end(), "trace 2"), replayed.end());
  EXPECT_NE(std::find(replayed.begin(), replayed.end(), "trace 3"), replayed.end());
  EXPECT_LT(std::find(replayed.begin(), replayed.end(), "trace 2") - replayed.begin(),
            std::find(replayed.begin(), replayed.end(), "trace 3") - replayed.begin());
  // No step of the chain may stand between 23 and 26, so every entry in the middle must be a
  // trace.
  for (const std::string& entry : replayed) EXPECT_EQ(entry.rfind("trace ", 0), 0u) << entry;
  // The fill's rates were asked when it came (hedge 'T' and 'B' each kept
  // apart by the flag), not after ready; the replay queued no funds
  // follow-up (only the three of ready wait).
  EXPECT_GE(RequestCount("10001", "ReqQryInstrumentCommissionRate"), commissions + 1);
  EXPECT_LE(trade_->FollowUpCount(), 3u);
  // The hook in the adapter refers to local variables of this test, so the adapter is released
  // while they still exist.
  trade_.reset();
}

// The investor 10001 and the contract of a request of the raw client.
template <class Request>
void Address(Request& r, const char* instrument, const char* exchange) {
  gateway::copy_field(r.BrokerID, "9999");
  gateway::copy_field(r.InvestorID, "10001");
  gateway::copy_field(r.UserID, "10001");
  gateway::copy_field(r.InstrumentID, instrument);
  gateway::copy_field(r.ExchangeID, exchange);
}

// Another session of the same investor quotes an option, combines two
// contracts and asks for a quote: the quote and the combination reach the
// hub as orders of their kinds, the answer to the request as an enquiry.
TEST_F(XOneSession, AnotherSessionsQuoteCombinationAndEnquiryReachTheHub) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  const size_t mark = spi_.Mark();
  // The requests leave from the client's login answer, on the library's thread and in this order.
  // Their references 81, 82 and 83 differ, so the three can be told apart.
  RawClient client(root_ + "/raw", sim_.ports().xone, [](XOneTradePlatform::CThostFtdcTraderApi* api) {
    XOneTradePlatform::CThostFtdcInputQuoteField quote{};
    Address(quote, "cu2309C60000", "SHFE");
    gateway::copy_field(quote.QuoteRef, "000000000081");
    // The two sides get different prices and volumes, 8000 for 1 lot and 8100 for 2, so that
    // mixing up bid and ask in the hub's order would show in the checks below.
    quote.BidPrice = 8000;
    quote.BidVolume = 1;
    quote.BidOffsetFlag = '0';
    quote.BidHedgeFlag = '1';
    quote.AskPrice = 8100;
    quote.AskVolume = 2;
    quote.AskOffsetFlag = '0';
    quote.AskHedgeFlag = '1';
    api->ReqQuoteInsert(&quote, 81);
    XOneTradePlatform::CThostFtdcInputCombActionField comb{};
    Address(comb, "SP a2305&a2309", "DCE");
    gateway::copy_field(comb.CombActionRef, "000000000082");
    comb.Direction = '0';
    comb.Volume = 1;
    comb.HedgeFlag = '1';
    api->ReqCombActionInsert(&comb, 82);
    XOneTradePlatform::CThostFtdcInputForQuoteField ask{};
    Address(ask, "cu2309C60000", "SHFE");
    gateway::copy_field(ask.ForQuoteRef, "000000000083");
    api->ReqForQuoteInsert(&ask, 83);
  });
  ASSERT_TRUE(spi_.WaitSince(mark, "order", 2));
  ASSERT_TRUE(spi_.WaitSince(mark, "enquiry", 1));
  std::vector<Event> enquiries = spi_.Since(mark, "enquiry");
  EXPECT_EQ(enquiries[0].context, 'A');
  EXPECT_EQ(enquiries[0].text, "SHFE|CU|2309|C|60000|P");
  const korvane::TOrder* quote = nullptr;
  const korvane::TOrder* comb = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    // These orders were not created by this hub, so their ids are not known beforehand. The search
    // goes by what marks them: order type '8' for the quote and an order number starting with 'C'
    // for the combination.
    for (const auto& [id, order] : loader_.hub.data.orders) {
      if (order.Insert.OrderType == '8') quote = &order;
      if (order.OrderNo[0] == 'C') comb = &order;
    }
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->Insert.Direct, 'A');
    EXPECT_EQ(quote->Insert.OrderPrice, 8000);
    EXPECT_EQ(quote->Insert.OrderQty2, 2);
    EXPECT_EQ(quote->Insert.OrderWay, 'E');
    EXPECT_EQ(quote->OrderState, '4');
    // The last letter of an order number tells the kind of request behind it. The tests see 'o'
    // for plain orders, 'f' for quotes, 'e' for exercises, 'a' for the DCE abandonment and 'p' for
    // self-closes. Combinations are different: they start with 'C' and have 20 characters.
    EXPECT_EQ(std::string(quote->OrderNo).back(), 'f');
    ASSERT_NE(comb, nullptr);
    EXPECT_EQ(comb->OrderState, '3');
    EXPECT_EQ(comb->Insert.OrderWay, 'E');
    EXPECT_EQ(comb->OrderNo[0], 'C');
    EXPECT_EQ(std::strlen(comb->OrderNo), 20u);
  }
  // A combination asks for the combination details again.
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInvestorPositionCombineDetail", 1));
  // The hub takes the quote back through this adapter.
  std::uint32_t quoteId;
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    quoteId = static_cast<std::uint32_t>(quote->OrderId);
  }
  const size_t cancelMark = spi_.Mark();
  ASSERT_EQ(trade.CancelOrder(quoteId), 0);
  bool cancelled = false;
  // Other order reports may arrive before the cancellation. Each turn waits for one event more
  // than the last and then searches all events since the mark for this id in state '9'. It ends
  // when that is found or when no further event comes.
  for (size_t seen = 1; !cancelled && spi_.WaitSince(cancelMark, "order", seen); ++seen)
    for (const Event& e : spi_.Since(cancelMark, "order"))
      cancelled = cancelled || (e.code == static_cast<int>(quoteId) && e.text.rfind("9|", 0) == 0);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(RequestCount("10001", "ReqQuoteAction"), 1);
  trade.Close(4);
}

// A rate depends on investor, contract and hedge, and the adapter remembers what it has asked.
// Repeating a question returns 0 like the first time but sends nothing.
TEST_F(XOneSession, CommissionQueriesByHedgeAndKindOnce) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // The chain and its follow-ups may already have asked for rates, so the checks work with
  // differences from these counts.
  const int futures = RequestCount("10001", "ReqQryInstrumentCommissionRate");
  const int options = RequestCount("10001", "ReqQryOptionInstrCommRate");
  // No hedge given: speculation, then hedging.
  EXPECT_EQ(trade.QryCommission("10001", "SHFE", "cu2310", 'N', 0), 0);
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentCommissionRate", futures + 2));
  // The contract name decides the request: cu2310C70000 is an option and goes out as the option
  // query, while cu2310 went out as the one for futures.
  EXPECT_EQ(trade.QryCommission("10001", "SHFE", "cu2310C70000", 'T', 0), 0);
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryOptionInstrCommRate", options + 1));
  // A key already asked: nothing more leaves.
  EXPECT_EQ(trade.QryCommission("10001", "SHFE", "cu2310", 'T', 0), 0);
  EXPECT_EQ(trade.QryCommission("10001", "SHFE", "cu2310C70000", 'T', 0), 0);
  // An empty contract is accepted with 0 and likewise leads to no request, as the unchanged total
  // at the end shows.
  EXPECT_EQ(trade.QryCommission("10001", "SHFE", "", 'T', 0), 0);
  const int margins = RequestCount("10001", "ReqQryInstrumentMarginRate");
  EXPECT_EQ(trade.QryMargin("10001", "SHFE", "cu2310", 'N', 0), 0);
  EXPECT_TRUE(WaitRequestCount("10001", "ReqQryInstrumentMarginRate", margins + 2));
  trade.Close(4);
  // Counted at the very end, after margin queries requested later have arrived, so that a repeated
  // commission query would have had time to show up. The futures total is up by two, one for each
  // hedge.
  EXPECT_EQ(RequestCount("10001", "ReqQryInstrumentCommissionRate"), futures + 2);
  EXPECT_EQ(RequestCount("10001", "ReqQryOptionInstrCommRate"), options + 1);
}

// The pool and the timer with the queries recorded (no front): the ticks
// are stepped by hand.
// Orders through the adapter on simfront's X-One front: the request as the
// front decoded it, the order pushes back into the hub's order with their
// states, a modification and a cancellation, and refusals.
korvane::TOrderInsert CopperOrder(double price, int qty) {
  korvane::TOrderInsert in{};
  gateway::copy_field(in.Sign, "xone");
  gateway::copy_field(in.Contract.ExchangeNo, "SHFE");
  in.Contract.CommodityType = 'F';
  gateway::copy_field(in.Contract.CommodityNo, "CU");
  gateway::copy_field(in.Contract.ContractNo1, "2309");
  in.Contract.CallOrPutFlag1 = 'N';
  in.Contract.CallOrPutFlag2 = 'N';
  gateway::copy_field(in.UserNo, "10001");
  in.OrderType = '2';
  in.OrderWay = 'U';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'B';
  in.Offset = 'O';
  in.Hedge = 'T';
  in.OrderPrice = price;
  in.OrderQty = qty;
  in.TriggerMode = 'N';
  in.TriggerCondition = 'N';
  in.StrategyType = 'N';
  return in;
}

// An option of copper for the quote and request-for-quote orders.
korvane::TOrderInsert CopperOptionOrder(char type) {
  korvane::TOrderInsert in = CopperOrder(8000, 1);
  in.Contract.CommodityType = 'O';
  gateway::copy_field(in.Contract.StrikePrice1, "60000");
  in.Contract.CallOrPutFlag1 = 'C';
  in.OrderType = type;
  in.Direct = 'A';
  in.OrderPrice2 = 8100;
  in.OrderQty2 = 2;
  in.Offset2 = 'O';
  in.Hedge2 = 'T';
  return in;
}

// A quote of the terminal rests at the front as its own hub order; a
// request for quote is accepted at once and its answer comes as an enquiry.
TEST_F(XOneSession, AQuoteRestsAndARequestForQuoteIsAnswered) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // The hub must know the order before it is handed to the adapter, since the answers are stored
  // under this id.
  loader_.hub.data.NewOrder(131, CopperOptionOrder('8'));
  ASSERT_EQ(trade.InsertOrder(trade_data_order(131), 131), 0);
  korvane::TOrder quote{};
  ASSERT_TRUE(loader_.hub.data.WaitOrder(131, [](const korvane::TOrder& o) { return o.OrderState == '4'; }, &quote));
  EXPECT_EQ(quote.Insert.OrderType, '8');
  EXPECT_EQ(quote.Insert.OrderPrice, 8000);
  EXPECT_EQ(quote.Insert.OrderPrice2, 8100);
  EXPECT_EQ(quote.Insert.OrderQty2, 2);
  EXPECT_EQ(std::string(quote.OrderNo).back(), 'f');
  // Taken back through the quote's own action.
  ASSERT_EQ(trade.CancelOrder(131), 0);
  ASSERT_TRUE(loader_.hub.data.WaitOrder(131, [](const korvane::TOrder& o) { return o.OrderState == '9'; }, &quote));

  const size_t mark = spi_.Mark();
  loader_.hub.data.NewOrder(132, CopperOptionOrder('7'));
  ASSERT_EQ(trade.InsertOrder(trade_data_order(132), 132), 0);
  // Read directly after the call, without waiting, so the state '3' has to be set before
  // InsertOrder returns. The quote above needed a wait because its state comes from the front.
  EXPECT_EQ(trade_data_order(132)->OrderState, '3');
  ASSERT_TRUE(spi_.WaitSince(mark, "enquiry", 1));
  EXPECT_EQ(spi_.Since(mark, "enquiry")[0].text, "SHFE|CU|2309|C|60000|P");
  EXPECT_EQ(RequestCount("10001", "ReqForQuoteInsert"), 1);
  trade.Close(4);
}

// The option requests of the terminal reach the front with their kinds and
// come back as hub orders of those kinds: an exercise on SHFE, an
// abandonment on DCE (the cancellation of automatic exercise), both taken
// back again, a DCE combination and a self-close.
TEST_F(XOneSession, ExerciseAbandonCombinationAndSelfCloseReachTheFront) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  auto shown = [this](const char* request) { return sim_.Control(std::string("xone-fields 10001 ") + request); };
  // Each part starts with a space so that " Direction=0 " does not match inside CombDirection=0,
  // and most end with one so that Volume=2 does not match Volume=20. ExchangeID has no closing
  // space because the answer may end there.
  auto expectShown = [](const std::string& fields, std::initializer_list<const char*> parts) {
    for (const char* part : parts) EXPECT_NE(fields.find(part), std::string::npos) << part << " in " << fields;
  };

  korvane::TOrderInsert exercise = CopperOptionOrder('5');
  exercise.Direct = 'N';
  exercise.Offset = 'C';
  exercise.OrderQty = 2;
  loader_.hub.data.NewOrder(141, exercise);
  ASSERT_EQ(trade.InsertOrder(trade_data_order(141), 141), 0);
  korvane::TOrder done{};
  // A local number is given by the front's side, so a non-empty one shows that the request was
  // returned and not just sent. The order's type and number are meaningful from that moment.
  ASSERT_TRUE(loader_.hub.data.WaitOrder(141, [](const korvane::TOrder& o) { return o.LocalNo[0] != 0; }, &done));
  EXPECT_EQ(done.Insert.OrderType, '5');
  EXPECT_EQ(done.Insert.OrderQty, 2);
  EXPECT_EQ(std::string(done.OrderNo).back(), 'e');
  // The reference is the hub's order id padded to 12 digits: 141 becomes 000000000141. That makes
  // it possible to match the front's view of a request with the order that caused it.
  expectShown(shown("ReqExecOrderInsert"), {" InstrumentID=cu2309C60000 ", " ExecOrderRef=000000000141 ",
                                            " Volume=2 ", " OffsetFlag=4 ", " ActionType=1 ", " ExchangeID=SHFE"});

  // An abandonment elsewhere is an exercise request with the abandon
  // action, which the front's return carries back.
  korvane::TOrderInsert giveUp = exercise;
  giveUp.OrderType = '6';
  loader_.hub.data.NewOrder(145, giveUp);
  ASSERT_EQ(trade.InsertOrder(trade_data_order(145), 145), 0);
  ASSERT_TRUE(loader_.hub.data.WaitOrder(145, [](const korvane::TOrder& o) { return o.LocalNo[0] != 0; }, &done));
  EXPECT_EQ(done.Insert.OrderType, '6');
  EXPECT_EQ(std::string(done.OrderNo).back(), 'e');
  expectShown(shown("ReqExecOrderInsert"), {" ExecOrderRef=000000000145 ", " Volume=2 ", " ActionType=2 "});

  korvane::TOrderInsert abandon = exercise;
  gateway::copy_field(abandon.Contract.ExchangeNo, "DCE");
  gateway::copy_field(abandon.Contract.CommodityNo, "M");
  gateway::copy_field(abandon.Contract.StrikePrice1, "3000");
  abandon.OrderType = '6';
  abandon.OrderQty = 1;
  loader_.hub.data.NewOrder(142, abandon);
  ASSERT_EQ(trade.InsertOrder(trade_data_order(142), 142), 0);
  ASSERT_TRUE(loader_.hub.data.WaitOrder(142, [](const korvane::TOrder& o) { return o.LocalNo[0] != 0; }, &done))
      << loader_.hub.data.orders[142].OrderState << " " << loader_.hub.data.orders[142].ErrorText;
  EXPECT_EQ(done.Insert.OrderType, '6');
  EXPECT_EQ(std::string(done.OrderNo), xone::OrderSystemKey(done.LocalNo, done.TraderNo, 'a'));
  expectShown(shown("ReqCancelAutoExecOptionInsert"),
              {" InstrumentID=m2309-C-3000 ", " Volume=1 ", " ActionType=2 ", " ExchangeID=DCE"});
  // The exercise 141 and the abandonment 145 both used this request. The total stays at two, which
  // shows that the DCE abandonment took the other way.
  EXPECT_EQ(RequestCount("10001", "ReqExecOrderInsert"), 2);
  // Each taken back through its own action: the exercise by the exercise
  // action, the DCE abandonment by the cancellation of automatic exercise.
  for (std::uint32_t id : {141u, 142u}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(trade.CancelOrder(id), 0);
    EXPECT_TRUE(loader_.hub.data.WaitOrder(id, [](const korvane::TOrder& o) { return o.OrderState == '9'; }))
        << loader_.hub.data.orders[id].OrderState << " " << loader_.hub.data.orders[id].ErrorText;
  }
  // Two cancellations were made but just one exercise action arrived, the one for 141. A second
  // would mean that the DCE request had been taken back with the wrong action.
  EXPECT_EQ(RequestCount("10001", "ReqExecOrderAction"), 1);

  // Commodity A with the contracts 2305 and 2309 becomes the single name "SP a2305&a2309" at the
  // front. The price is 0, as the checks on a combination concern its legs, direction and hedge.
  korvane::TOrderInsert comb = CopperOrder(0, 1);
  gateway::copy_field(comb.Contract.ExchangeNo, "DCE");
  comb.Contract.CommodityType = 'm';
  gateway::copy_field(comb.Contract.CommodityNo, "A");
  gateway::copy_field(comb.Contract.ContractNo1, "2305");
  gateway::copy_field(comb.Contract.ContractNo2, "2309");
  comb.OrderType = 'C';
  comb.Hedge2 = 'T';
  loader_.hub.data.NewOrder(143, comb);
  ASSERT_EQ(trade.InsertOrder(trade_data_order(143), 143), 0);
  ASSERT_TRUE(loader_.hub.data.WaitOrder(143, [](const korvane::TOrder& o) { return o.OrderNo[0] == 'C'; }, &done));
  EXPECT_EQ(done.Insert.OrderType, 'C');
  EXPECT_EQ(done.OrderState, '3');
  EXPECT_EQ(std::strlen(done.OrderNo), 20u);
  expectShown(shown("ReqCombActionInsert"), {" InstrumentID=SP a2305&a2309 ", " CombActionRef=000000000143 ",
                                             " Direction=0 ", " CombDirection=0 ", " HedgeFlag=1 "});

  korvane::TOrderInsert selfClose = CopperOptionOrder('F');
  selfClose.Direct = 'N';
  selfClose.OrderQty = 3;
  loader_.hub.data.NewOrder(144, selfClose);
  ASSERT_EQ(trade.InsertOrder(trade_data_order(144), 144), 0);
  bool reported = false;
  // The search covers all orders of the hub instead of waiting on 144, since what is checked is
  // that an order of this kind appears. The inner braces release the hub's lock before the wait,
  // so that callbacks that need the lock can get in and deliver it.
  for (int round = 0; round < 40 && !reported; ++round) {
    {
      std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
      for (const auto& [id, order] : loader_.hub.data.orders)
        if (order.Insert.OrderType == 'F' && std::string(order.OrderNo).back() == 'p') reported = true;
    }
    if (!reported) spi_.WaitSince(spi_.Mark(), "order", 1, 1);
  }
  EXPECT_TRUE(reported) << "the self-close comes back as a hub order";
  expectShown(shown("ReqOptionSelfCloseInsert"), {" InstrumentID=cu2309C60000 ", " OptionSelfCloseRef=000000000144 ",
                                                  " Volume=3 ", " OptSelfCloseFlag=1 ", " ExchangeID=SHFE"});
  trade.Close(4);
}

TEST_F(XOneSession, AnOrderAtTheAskTradesAndReturnsItsStates) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  loader_.hub.data.NewOrder(101, CopperOrder(69500, 1));
  ASSERT_EQ(trade.InsertOrder(trade_data_order(101), 101), 0);
  korvane::TOrder done{};
  ASSERT_TRUE(loader_.hub.data.WaitOrder(101, [](const korvane::TOrder& o) { return o.OrderState == '6'; }, &done));
  // The local id as 12 digits, the trader, 'o' (within 20 characters).
  EXPECT_EQ(std::string(done.OrderNo), xone::OrderSystemKey(done.LocalNo, done.TraderNo, 'o'));
  // The first character that is not a digit stands at index 12, so the local number takes exactly
  // the first 12 places and the trader follows.
  EXPECT_EQ(std::string(done.OrderNo).find_first_not_of("0123456789"), 12u);
  EXPECT_EQ(std::string(done.SystemNo).empty(), false);
  EXPECT_EQ(done.Insert.OrderWay, 'E');
  EXPECT_EQ(done.Insert.OrderQty, 1);
  EXPECT_EQ(std::string(done.InsertDateTime).substr(4, 1), "-");
  const std::string fields = sim_.Control("xone-fields 10001 ReqOrderInsert");
  for (const char* part : {" InstrumentID=cu2309 ", " OrderRef=000000000101 ", " Direction=0 ", " OrderPriceType=2 ",
                           " ExchangeID=SHFE"})
    EXPECT_NE(fields.find(part), std::string::npos) << part << " in " << fields;
}

TEST_F(XOneSession, AFillComesBackWithItsOrderAndOpensAHolding) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // The earlier holdings of 10001 come with their margins and day-start quantities.
  std::vector<Event> loaded = spi_.All("loaded");
  ASSERT_FALSE(loaded.empty());
  for (const Event& e : loaded) {
    EXPECT_GT(e.code, 0) << e.text;
    // For holdings from earlier days the day-start quantity equals the current one, as nothing has
    // been closed yet today.
    EXPECT_EQ(e.context, e.code) << e.text;
  }
  // The funds after ready, with their currency.
  Event money;
  ASSERT_TRUE(spi_.WaitFor("money", &money));
  EXPECT_EQ(money.text, "10001/CNY");
  ASSERT_GE(spi_.Count("currency"), 1);
  EXPECT_EQ(spi_.All("currency")[0].text, "xone/CNY");

  const size_t mark = spi_.Mark();
  loader_.hub.data.NewOrder(111, CopperOrder(69500, 1));
  ASSERT_EQ(trade.InsertOrder(trade_data_order(111), 111), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "match", 1));
  ASSERT_TRUE(spi_.WaitSince(mark, "position", 1));
  korvane::TOrder done{};
  ASSERT_TRUE(loader_.hub.data.WaitOrder(111, [](const korvane::TOrder& o) { return o.MatchQty == 1; }, &done));
  // One fill and one holding (reported again as their rates come).
  const std::vector<Event> fills = Distinct(spi_.Since(mark, "match"));
  ASSERT_EQ(fills.size(), 1u);
  // The three parts are the trade's system number, the order number and the match number. The last
  // one is what the new holding must name as its opening fill.
  const std::vector<std::string> parts = xone::Split(fills[0].text, '|');
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_FALSE(xone::Trim(parts[0]).empty()) << "simfront's trade id";
  EXPECT_EQ(parts[1], std::string(done.OrderNo));
  EXPECT_EQ(done.MatchPrice > 0, true);
  const std::vector<Event> opened = Distinct(spi_.Since(mark, "position"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].code, 1);
  EXPECT_EQ(opened[0].context, 'B');
  EXPECT_EQ(opened[0].text.substr(0, 6), "CU2309");
  EXPECT_EQ(xone::Split(opened[0].text, '|')[1], parts[2]) << "the holding names its opening fill";

  // simfront restarts on its day's flow: the new login loads the earlier
  // holdings again and the replayed fill rebuilds today's, once; the order
  // keeps its one lot.
  const size_t book = trade.BookSize();
  // The adapter's book holds the loaded holdings plus the one just opened. The same number is
  // expected after the restart.
  ASSERT_EQ(book, loaded.size() + 1);
  trade.Close(4);
  ASSERT_TRUE(sim_.Stop());
  std::string error;
  ASSERT_TRUE(sim_.Start(&error)) << error;
  // Built again after the restart because LoginFor reads the port from simfront, and the restarted
  // process may be listening on another one.
  TLogin again = LoginFor("10001");
  loader_.hub.data.login = again;
  const size_t restart = spi_.Mark();
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(spi_, 26));
  bool rebuilt = false;
  // Today's holding comes from the replayed fill and can arrive after ready. Each round looks
  // through all reports since the restart and otherwise waits briefly for another, for at most 40
  // rounds.
  for (int round = 0; round < 40 && !rebuilt; ++round) {
    for (const Event& e : spi_.Since(restart, "position"))
      if (HoldingOf(e.text) == HoldingOf(opened[0].text)) rebuilt = true;
    if (!rebuilt) spi_.WaitSince(spi_.Mark(), "position", 1, 1);
  }
  ASSERT_TRUE(rebuilt) << "today's holding from the replayed fill";
  // An unchanged book size shows that the replay rebuilt the holding without adding it twice to
  // those loaded from the query.
  EXPECT_EQ(trade.BookSize(), book);
  EXPECT_EQ(spi_.Since(restart, "loaded").size(), loaded.size());
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    // The order was already filled with one lot before the restart. Adding the replayed fill again
    // would make it two.
    EXPECT_EQ(loader_.hub.data.orders[111].MatchQty, 1);
  }
}

TEST_F(XOneSession, ARestingOrderIsModifiedThenCancelled) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // 65000 is far enough below the market for the order to rest, which a modification and a
  // cancellation both need. The later price of 65010 rests as well.
  loader_.hub.data.NewOrder(102, CopperOrder(65000, 2));
  ASSERT_EQ(trade.InsertOrder(trade_data_order(102), 102), 0);
  ASSERT_TRUE(loader_.hub.data.WaitOrder(102, [](const korvane::TOrder& o) { return o.OrderState == '4'; }))
      << loader_.hub.data.orders[102].OrderState << " " << loader_.hub.data.orders[102].ErrorText;
  korvane::TOrderModify modify{};
  // A modification carries a whole order, not just the changed field, and names its target through
  // OrderId. Quantity and contract are therefore repeated unchanged.
  modify.Insert = CopperOrder(65010, 2);
  modify.OrderId = 102;
  ASSERT_EQ(trade.ModifyOrder(&modify), 0);
  ASSERT_TRUE(loader_.hub.data.WaitOrder(102, [](const korvane::TOrder& o) { return o.Insert.OrderPrice == 65010; }));
  ASSERT_EQ(trade.CancelOrder(102), 0);
  korvane::TOrder done{};
  ASSERT_TRUE(loader_.hub.data.WaitOrder(102, [](const korvane::TOrder& o) { return o.OrderState == '9'; }, &done))
      << loader_.hub.data.orders[102].OrderState << " " << loader_.hub.data.orders[102].ErrorText << " "
      << sim_.Control("xone-fields 10001 ReqOrderAction");
  EXPECT_EQ(done.WorkingQty, 2);  // it still worked before the cancellation
  EXPECT_EQ(std::string(done.UpdateNo), "10001");
  // Unknown orders: a modification logs and fails, a cancellation sends nothing.
  const int actions = RequestCount("10001", "ReqOrderAction");
  modify.OrderId = 999;
  EXPECT_EQ(trade.ModifyOrder(&modify), -1);
  EXPECT_EQ(trade.CancelOrder(999), 0);
  EXPECT_EQ(RequestCount("10001", "ReqOrderAction"), actions);
}

// Three refusals in three places: before the session is ready, for an exchange that is not served,
// and by the front itself. InsertOrder returns 0 each time, so the hub learns of a refusal through
// the order callback and not from the return value.
TEST_F(XOneSession, RefusedOrders) {
  TracedTrade& trade = Make(LoginFor("10001"));
  // Not ready: answered here with -2 and the map's text.
  loader_.hub.data.NewOrder(103, CopperOrder(69500, 1));
  ASSERT_EQ(trade.InsertOrder(trade_data_order(103), 103), 0);
  ASSERT_EQ(spi_.Count("order"), 1);
  EXPECT_EQ(spi_.All("order")[0].code, 103);
  EXPECT_EQ(spi_.All("order")[0].context, -2);
  // The recorded text is the order state, a bar and the error text. The first character is
  // therefore the state 'B', and the message starts at index 2.
  EXPECT_EQ(spi_.All("order")[0].text.substr(0, 1), "B");
  EXPECT_EQ(spi_.All("order")[0].text.substr(2), trade.ErrorMapText(-2));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // An exchange X-One does not serve: -1, nothing sent.
  korvane::TOrderInsert gold = CopperOrder(400, 1);
  gateway::copy_field(gold.Contract.ExchangeNo, "SGE");
  loader_.hub.data.NewOrder(104, gold);
  ASSERT_EQ(trade.InsertOrder(trade_data_order(104), 104), 0);
  ASSERT_EQ(spi_.All("order").back().code, 104);  // answered before the call returns
  EXPECT_EQ(spi_.All("order").back().context, -1);
  EXPECT_EQ(spi_.All("order").back().text.substr(2), trade.ErrorMapText(-1));
  // Zero also covers the order sent before ready: neither of the two was kept back and sent later.
  EXPECT_EQ(RequestCount("10001", "ReqOrderInsert"), 0);
  // An unknown contract: the front refuses it, its UTF-8 text in the page.
  korvane::TOrderInsert unknown = CopperOrder(100, 1);
  gateway::copy_field(unknown.Contract.ContractNo1, "0101");
  loader_.hub.data.NewOrder(105, unknown);
  ASSERT_EQ(trade.InsertOrder(trade_data_order(105), 105), 0);
  korvane::TOrder refused{};
  ASSERT_TRUE(loader_.hub.data.WaitOrder(105, [](const korvane::TOrder& o) { return o.OrderState == 'B'; }, &refused));
  EXPECT_NE(refused.ErrorCode, 0);
  EXPECT_NE(std::string(refused.ErrorText), "");
}

// Replaces each query with a note of its kind and arguments, so the pool and timer can be tested
// without a front. Commission notes read "11 cu2309T" and margin notes "10 10001 CZCE SR4011",
// with the hedge flag joined to the contract.
class PoolTrade : public xone::XOneTrade {
 public:
  ~PoolTrade() override { Shutdown(); }
  // Sets by hand the two values a real login would leave behind, which is what the timer and the
  // retries look at.
  void Ready(bool ready) {
    set_login_status(ready ? 26 : 0);
    set_login_ok(ready ? 'Y' : 'N');
  }
  int QryFunds() override { return Note(9); }
  int QryContractBank() override { return Note(1); }
  int QryAccountRegister() override { return Note(2); }
  int QryNotice() override { return Note(12); }
  int QryCommission(const char*, const char*, const char* contract, char flag, int) override {
    return Note(11, std::string(contract) + flag);
  }
  int QryMargin(const char* name, const char* data, const char* contract, char flag, int) override {
    return Note(10, std::string(name) + " " + data + " " + contract + flag);
  }
  int QryInvestor() override {
    Note(0);
    // The log-out comes before the adapter's own query runs. The third refusal therefore already
    // finds the session ended and queues no fourth attempt.
    if (++investorCalls == 3) Ready(false);  // the session ends: the retries end
    return XOneTrade::QryInvestor();  // refused: the API object is not running
  }
  int Note(int kind, const std::string& text = {}) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(std::to_string(kind) + (text.empty() ? "" : " " + text));
    cv.notify_all();
    return 0;
  }
  bool WaitCalls(size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    return cv.wait_for(guard, std::chrono::seconds(20), [&] { return calls.size() >= count; });
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> guard(lock);
    return calls;
  }
  std::atomic<int> investorCalls{0};
  std::mutex lock;
  std::condition_variable cv;
  std::vector<std::string> calls;
};

class XOnePool : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = simtest::MakeTempDir();
    gateway::set_exe_dir(root_);
    trade_.Init(&loader_);
    trade_.SetSpi(&spi_);
  }
  void TearDown() override {
    gateway::set_exe_dir("");
    simtest::RemoveTree(root_);
  }
  // Stands in for the timer thread. A tick passes work to the pool's worker and returns, so the
  // tests wait for the calls before they compare them.
  void Tick(int n) {
    for (int i = 0; i < n; ++i) trade_.OnTimer(&stepped_);
  }
  std::string root_;
  Loader loader_;
  RecordingSpi spi_;
  gateway::BaseSleepThread stepped_{nullptr, 0};  // never started: the test is the clock
  // Declared last and therefore destroyed first, while the recorder, the hub and the stepped timer
  // it was given still exist.
  PoolTrade trade_;
};

TEST_F(XOnePool, IdleReadyTicksAskFundsEachTime) {
  trade_.Ready(true);
  Tick(5);
  ASSERT_TRUE(trade_.WaitCalls(5));
  EXPECT_EQ(trade_.Calls(), (std::vector<std::string>(5, "9")));
}

// With work waiting, funds are not asked on every tick but still get their turn. Of 21 ticks the
// first 20 serve follow-ups and the last asks for funds, so 25 - 20 = 5 entries remain.
TEST_F(XOnePool, QueuedWorkIsServedOneATickWithFundsEvery21) {
  trade_.Ready(true);
  for (int i = 0; i < 25; ++i) {
    xone::XOneTrade::FollowUp entry;
    entry.kind = i % 2 == 0 ? 1 : 2;  // never merged
    trade_.queue_followup(entry);
  }
  EXPECT_EQ(trade_.FollowUpCount(), 25u);
  Tick(21);
  ASSERT_TRUE(trade_.WaitCalls(21));
  std::vector<std::string> calls = trade_.Calls();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(calls[i], i % 2 == 0 ? "1" : "2") << i;
  EXPECT_EQ(calls[20], "9");
  EXPECT_EQ(trade_.FollowUpCount(), 5u);
}

// A contract's rates are asked once per investor: margin and commission for
// speculation and hedge.
TEST_F(XOnePool, CalcParamsAreAskedOncePerContractAndInvestor) {
  EXPECT_EQ(trade_.QryCalcParam(nullptr), -1);
  korvane::TCalcParamKey key{};
  gateway::copy_field(key.Sign, "xone");
  gateway::copy_field(key.Contract.ExchangeNo, "ZCE");
  key.Contract.CommodityType = 'F';
  gateway::copy_field(key.Contract.CommodityNo, "SR");
  gateway::copy_field(key.Contract.ContractNo1, "401");
  key.Contract.CallOrPutFlag1 = 'N';
  gateway::copy_field(key.UserNo, "10001");
  // ZCE is passed on as CZCE, and SR with 401 becomes SR401. The last character of each note is
  // the hedge flag: "SR4011" is contract SR401 with flag '1', and "SR4013" the same contract with
  // '3'.
  ASSERT_EQ(trade_.QryCalcParam(&key), 0);
  ASSERT_TRUE(trade_.WaitCalls(4));
  EXPECT_EQ(trade_.Calls(), (std::vector<std::string>{"10 10001 CZCE SR4011", "11 SR4011", "10 10001 CZCE SR4013",
                                                      "11 SR4013"}));
  EXPECT_EQ(trade_.QryCalcParam(&key), 0);
  gateway::copy_field(key.UserNo, "10002");
  ASSERT_EQ(trade_.QryCalcParam(&key), 0);
  ASSERT_TRUE(trade_.WaitCalls(8));
  // One worker serves in order: had the repeat queued, its queries would come here.
  const std::vector<std::string> calls = trade_.Calls();
  // The margin notes name the investor while the commission notes do not, so positions 4 and 6 are
  // the ones that show whose rates were asked.
  EXPECT_EQ(calls[4], "10 10002 CZCE SR4011");
  EXPECT_EQ(calls[6], "10 10002 CZCE SR4013");
}

// Two waiting entries are merged when their kind, texts and flag agree. The second fee entry and
// the second funds entry vanish, while the fee with hedge 'B' stays, so five calls leave three
// entries.
TEST_F(XOnePool, FollowUpsOfOneKeyWaitOnce) {
  xone::XOneTrade::FollowUp fee;
  fee.kind = 11;
  fee.text2 = "10001";
  fee.text3 = "cu2309";
  fee.flag = 'T';
  trade_.queue_followup(fee);
  trade_.queue_followup(fee);
  xone::XOneTrade::FollowUp hedge = fee;
  hedge.flag = 'B';
  trade_.queue_followup(hedge);
  xone::XOneTrade::FollowUp funds;
  funds.kind = 9;
  funds.text1 = "10001";
  trade_.queue_followup(funds);
  trade_.queue_followup(funds);
  EXPECT_EQ(trade_.FollowUpCount(), 3u);
  // Entries can be queued before the session is ready; they wait and are then served in the order
  // in which they came.
  trade_.Ready(true);
  Tick(3);
  ASSERT_TRUE(trade_.WaitCalls(3));
  EXPECT_EQ(trade_.Calls(), (std::vector<std::string>{"11 cu2309T", "11 cu2309B", "9"}));
}

TEST_F(XOnePool, ARefusedInvestorQueryIsQueuedAgainWhileLoggedIn) {
  trade_.Reset(0);  // an API object that is not running: it refuses every request
  trade_.Ready(true);
  trade_.AddQueryTask(99);  // an unknown kind runs nothing
  trade_.AddQueryTask(0);
  ASSERT_TRUE(trade_.WaitCalls(3));
  // Logged out at the third try: no fourth.
  trade_.AddQueryTask(12);
  ASSERT_TRUE(trade_.WaitCalls(4));
  EXPECT_EQ(trade_.Calls(), (std::vector<std::string>{"0", "0", "0", "12"}));
}

// Every send refused (an API object that is not running): the kinds that
// retry come back at once while the session is logged in, the others not.
class RetryTrade : public xone::XOneTrade {
 public:
  ~RetryTrade() override { Shutdown(); }
  void LoggedIn(bool in) {
    set_login_status(in ? 26 : 0);
    set_login_ok(in ? 'Y' : 'N');
  }
  // Each call is counted after the adapter's own operation, so a retry it
  // queued waits before any task queued once the count is seen.
  int QryInvestor() override { return Count(0, XOneTrade::QryInvestor()); }
  int QryPositionDetail(const char* c) override { return Count(8, XOneTrade::QryPositionDetail(c)); }
  int QryNotice() override { return Count(12, XOneTrade::QryNotice()); }
  int QryDepthQuote(const char* e, const char* c) override { return Count(16, XOneTrade::QryDepthQuote(e, c)); }
  int QryCombPositionDetail(const char* a) override { return Count(19, XOneTrade::QryCombPositionDetail(a)); }
  int QryContractBank() override { return Count(1, XOneTrade::QryContractBank()); }
  int QryCommission(const char* n, const char* d, const char* c, char f, int r) override {
    return Count(11, XOneTrade::QryCommission(n, d, c, f, r));
  }
  int QryAccountRegister() override { return Count(2, 0); }  // the marker: never refused
  // The third call of a kind logs the session out: a kind that retries is
  // called once more (queued before the log-out) and then no more.
  int Count(int kind, int result) {
    std::lock_guard<std::mutex> guard(lock);
    // The third call has queued its retry before the log-out, so a fourth still runs, finds the
    // session logged out and stops there. That gives the 4 in the table of cases; PoolTrade logs
    // out before the query and stops at 3.
    if (++calls[kind] == 3) LoggedIn(false);
    cv.notify_all();
    return result;
  }
  int CallsOf(int kind) {
    std::lock_guard<std::mutex> guard(lock);
    return calls[kind];
  }
  bool WaitCalls(int kind, int count) {
    std::unique_lock<std::mutex> guard(lock);
    return cv.wait_for(guard, std::chrono::seconds(20), [&] { return calls[kind] >= count; });
  }
  std::mutex lock;
  std::condition_variable cv;
  std::map<int, int> calls;
};

TEST(XOneRetry, RefusedSendsOfTheRetryingKindsComeBackWhileLoggedIn) {
  const std::string root = simtest::MakeTempDir();
  gateway::set_exe_dir(root);
  struct Case {
    int kind;
    const char* text;
    int number;  // the retry argument of kind 11
    // The calls expected for one task: 4 for a kind that retries until the log-out, 1 for a kind
    // that gives up at once. Kind 11 does either, depending on its retry argument.
    int calls;
  } cases[] = {{0, "", -1, 4}, {8, "", -1, 4}, {12, "", -1, 4}, {16, "cu2309", -1, 4}, {19, "", -1, 4},
               {11, "cu2309", 1, 4}, {11, "cu2309", 0, 1}, {1, "", -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " retry " + std::to_string(c.number));
    // A new adapter for each case, because the counts and the log-out of the previous case would
    // otherwise carry over. The loader is declared first so that it outlives the adapter.
    Loader loader;
    RetryTrade trade;
    trade.Init(&loader);
    trade.Reset(0);  // an API object that is not running: it refuses every request
    trade.LoggedIn(true);
    trade.AddQueryTask(c.kind, "SHFE", "10001", c.text, 'T', c.number);
    ASSERT_TRUE(trade.WaitCalls(c.kind, c.calls));
    // Whatever those calls queued runs before the marker.
    trade.AddQueryTask(2);
    ASSERT_TRUE(trade.WaitCalls(2, 1));
    // The wait above proves "at least"; this comparison after the marker proves that no further
    // call followed.
    EXPECT_EQ(trade.CallsOf(c.kind), c.calls);
  }
  gateway::set_exe_dir("");
  simtest::RemoveTree(root);
}

TEST_F(XOnePool, AFrontThatNeverAnswersIsRetriedOnceThenTheTicksStop) {
  // Has to be set before Open. It shortens the wait for the two attempts to well under the limit
  // of the wait below.
  setenv("KORVANE_GATEWAY_WATCHDOG_MS", "300", 1);
  TLogin login{};
  gateway::copy_field(login.Address, "127.0.0.1");
  login.Port = 1;  // nothing listens there
  gateway::copy_field(login.UserNo, "10001");
  loader_.hub.data.login = login;
  ASSERT_EQ(trade_.Open(&login), 0);
  ASSERT_TRUE(spi_.WaitSince(0, "disconnect", 2));
  for (const Event& e : spi_.All("disconnect")) EXPECT_EQ(e.code, 100017);
  // The login keeps the timeout as its error because no login answer ever came. When the front
  // does answer late, the error is 0 again, as in the session test with the silent front.
  EXPECT_EQ(trade_.GetLogin()->ErrorCode, 100017);
  // No third report: the ticks stopped with the second. Closing now reports
  // nothing either (the front never connected).
  trade_.Close(1);
  EXPECT_EQ(spi_.Count("disconnect"), 2);
}

// The flow-file prefix stays in the program's log folder whatever the
// login's user and broker hold.
class FlowTrade : public xone::XOneTrade {
 public:
  void Use(const TLogin& login) { store_login(login); }
};

TEST(XOneFlowPrefix, UserAndBrokerAreFileNames) {
  gateway::set_exe_dir("/opt/korvane/server");
  struct Case {
    const char* user;
    const char* broker;
  } cases[] = {{"10001", "9999"}, {"../../etc/x", "9999"}, {"10001", "a/b"}, {"..", ".."}};
  for (const Case& c : cases) {
    TLogin login{};
    gateway::copy_field(login.UserNo, c.user);
    gateway::copy_field(login.BrokerNo, c.broker);
    FlowTrade trade;
    trade.Use(login);
    const std::string prefix = trade.FlowPrefix();
    SCOPED_TRACE(prefix);
    EXPECT_EQ(prefix.rfind("/opt/korvane/server/log/xonegateway", 0), 0u);
    // The search starts just behind the log folder, so no further slash means that the rest is one
    // file name. For the user "../../etc/x" or the broker "a/b" the prefix must still end in that
    // folder.
    EXPECT_EQ(prefix.find('/', std::string("/opt/korvane/server/log/").size()), std::string::npos);
  }
  {
    TLogin login{};
    gateway::copy_field(login.UserNo, "10001");
    gateway::copy_field(login.BrokerNo, "9999");
    FlowTrade trade;
    trade.Use(login);
    EXPECT_EQ(trade.FlowPrefix(), "/opt/korvane/server/log/xonegateway10001_9999");
  }
  // Puts the process-wide program folder back, so that later tests do not inherit this path.
  gateway::set_exe_dir("");
}

// The link type is taken from SiteText2 and the port from the argument, not from the login. An
// IPv6 host is put in brackets, since its own colons would run into the port. An empty or
// unrecognised type falls back to tcp.
TEST(XOneFrontAddress, LinkTypes) {
  struct Case {
    const char* link;
    const char* host;
    uint16_t port;
    const char* expected;
  } cases[] = {
      {"tcp6", "fe80::1", 1234, "tcp6://[fe80::1]:1234"},
      {"tcp6", "fe80::1", 5678, "tcp6://[fe80::1]:5678"},
      {"ssl", "front.example", 41215, "ssl://front.example:41215"},
      {"SSL", "front.example", 41215, "tcp://front.example:41215"},  // exact comparison
      {"", "127.0.0.1", 41215, "tcp://127.0.0.1:41215"},
  };
  for (const Case& c : cases) {
    TLogin login{};
    gateway::copy_field(login.SiteText2, c.link);
    gateway::copy_field(login.Address, c.host);
    EXPECT_EQ(TracedTrade::FrontAddress(login, c.port), c.expected) << c.link;
  }
}


// A number of simfront's "funds" answer ("... balance 1000 ...").
double FundsField(const std::string& answer, const std::string& name) {
  const size_t at = answer.find(" " + name + " ");
  return at == std::string::npos ? -1 : std::atof(answer.c_str() + at + name.size() + 2);
}

TEST_F(XOneSession, AccountServicesBankTransfersAndStatesThroughTheFront) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  // After ready the contract banks, then the registrations under their names;
  // the login's combination and its end mark came with the chain.
  Event event;
  ASSERT_TRUE(spi_.WaitFor("bank account", &event));
  EXPECT_EQ(event.text, "1/Simulated Bank");
  // The end mark is awaited before the combinations are counted, so the count of one is final.
  ASSERT_TRUE(spi_.WaitSince(0, "combinations end", 1));
  EXPECT_EQ(spi_.All("combinations end")[0].context, 'Y');
  std::vector<Event> combinations = spi_.All("combination");
  ASSERT_EQ(combinations.size(), 1u);
  EXPECT_EQ(combinations[0].text.rfind("^10001^C1^|", 0), 0u) << combinations[0].text;
  EXPECT_EQ(combinations[0].code, 2);
  EXPECT_EQ(combinations[0].context, 'B');
  // Asked again by the hub: the same one combination, then the end mark.
  size_t mark = spi_.Mark();
  ASSERT_EQ(trade.Request45(), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "combinations end", 1));
  ASSERT_EQ(spi_.Since(mark, "combination").size(), 1u);
  EXPECT_EQ(spi_.Since(mark, "combination")[0].text, combinations[0].text);

  // A transfer in of 1,000: the answer 'R', then the push 'S'; the balance moves.
  // The balance without the holdings' floating profit (prices walk).
  auto booked = [&] {
    const std::string funds = sim_.Control("funds 10001");
    return FundsField(funds, "balance") - FundsField(funds + " ", "profit");
  };
  const double before = booked();
  korvane::TBankTransferReq transfer{};
  gateway::copy_field(transfer.Account.UserNo, "10001");
  gateway::copy_field(transfer.Account.BankNo, "1");
  gateway::copy_field(transfer.Account.CurrencyNo, "CNY");
  gateway::scramble(transfer.Account.FundPassword, "sim123456");  // the login password: no fund password set
  gateway::scramble(transfer.Account.BankPassword, "sim123456");
  transfer.TransferDirect = 'I';
  transfer.TransferAmount = 1000;
  mark = spi_.Mark();
  ASSERT_EQ(trade.BankTransfer(&transfer), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "transfer", 2));
  std::vector<Event> transfers = spi_.Since(mark, "transfer");
  EXPECT_EQ(transfers[0].context, 'R');
  EXPECT_EQ(transfers[1].context, 'S');
  // The first letter is the side that started the transfer and the second its direction: "FI" for
  // this one and "BI" for the bank's own below. The amount has six decimals because std::to_string
  // writes it.
  EXPECT_EQ(transfers[1].text, "FI|1000.000000");
  EXPECT_NEAR(booked(), before + 1000, 1e-6);
  // The bank's own transfer; without the broker's serials made-up ones.
  mark = spi_.Mark();
  ASSERT_TRUE(Control("bank-push 10001 in 500"));
  ASSERT_TRUE(spi_.WaitSince(mark, "transfer", 1));
  EXPECT_EQ(spi_.Since(mark, "transfer")[0].text, "BI|500.000000");
  ASSERT_TRUE(Control("xone-serial-zero on"));
  mark = spi_.Mark();
  ASSERT_TRUE(Control("bank-push 10001 in 200"));
  ASSERT_TRUE(spi_.WaitSince(mark, "transfer", 1));
  // With the broker's serial at zero the adapter supplies a number of its own, from 1000000000
  // upwards, so the transfer still has a key.
  EXPECT_GE(spi_.Since(mark, "transfer")[0].code, 1000000000);
  // The day's serials.
  mark = spi_.Mark();
  korvane::THisQry history{};
  ASSERT_EQ(trade.QryBankTransfer(&history), 0);
  // The three are the transfers made above: 1000 from the terminal, then 500 and 200 from the
  // bank.
  ASSERT_TRUE(spi_.WaitSince(mark, "transfer", 3));
  EXPECT_EQ(spi_.Since(mark, "transfer")[0].context, 'S');
  // The bank balance push.
  korvane::TBankBalanceReq balance = transfer.Account;
  mark = spi_.Mark();
  ASSERT_EQ(trade.QryBankBalance(&balance), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "bank balance", 2));
  bool amount = false;
  // Two reports follow the request and they need not both carry a figure, so one positive amount
  // is enough.
  for (const Event& e : spi_.Since(mark, "bank balance")) amount = amount || e.code > 0;
  EXPECT_TRUE(amount) << "BankUseAmount of the push";

  // The day's statement as one bill.
  korvane::TBillQry bill{};
  gateway::copy_field(bill.UserNo, "10001");
  bill.BillType = 'D';
  gateway::copy_field(bill.BillDate, "2023-06-01");
  mark = spi_.Mark();
  ASSERT_EQ(trade.QryBill(&bill), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "bill", 1));
  const Event statement = spi_.Since(mark, "bill")[0];
  EXPECT_EQ(statement.context, 'D');
  EXPECT_EQ(statement.text.rfind("10001/2023-06-01/simfront settlement statement", 0), 0u) << statement.text;

  // The exchange's state, live and replayed.
  mark = spi_.Mark();
  ASSERT_TRUE(Control("status SHFE cu 2"));
  ASSERT_TRUE(spi_.WaitSince(mark, "exchange state", 1));
  // The code is the hub's own state: simfront's 2 arrives as '3', and its commodity "cu" as "CU".
  EXPECT_EQ(spi_.Since(mark, "exchange state")[0].code, '3');
  EXPECT_EQ(spi_.Since(mark, "exchange state")[0].text, "SHFE CU");
  // The replay: every state pushed since the login, the last with 'Y'.
  const std::vector<Event> live = spi_.All("exchange state");
  mark = spi_.Mark();
  ASSERT_EQ(trade.QryExchangeState(), 0);
  // Read without waiting, so the replay has to be delivered inside the call. The states come from
  // what the adapter has stored and not from a new answer of the front.
  const std::vector<Event> replayed = spi_.Since(mark, "exchange state");
  ASSERT_EQ(replayed.size(), live.size());
  EXPECT_EQ(replayed.back().text, "SHFE CU");
  EXPECT_EQ(replayed.back().context, 'Y');
  // The last-entry mark stands on the final state alone, so the first one has 'N' unless it is
  // also the last.
  EXPECT_EQ(replayed.front().context, live.size() > 1 ? 'N' : 'Y');

  // The CFMMC token.
  korvane::TUserRequest token{};
  gateway::copy_field(token.InvestorNo, "10001");
  ASSERT_EQ(trade.QryCfmmcToken(&token), 0);
  ASSERT_TRUE(spi_.WaitFor("token", &event));
  EXPECT_EQ(event.text.rfind("10001/SIMTOKEN", 0), 0u) << event.text;

  // A trading-password change, then a login with the new password.
  TLogin change = loader_.hub.data.login;
  change.PswState = 'T';
  gateway::scramble(change.NewPassword, "new654321");
  mark = spi_.Mark();
  ASSERT_EQ(trade.ChangePsw(&change), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "password", 1));
  EXPECT_EQ(spi_.Since(mark, "password")[0].code, 0);
  EXPECT_EQ(loader_.hub.data.login.Status, 26) << "still ready";
  trade.Close(4);
  trade_.reset();
  TLogin again = LoginFor("10001");
  gateway::scramble(again.Password, "new654321");
  TracedTrade& next = Make(again);
  ASSERT_EQ(next.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  next.Close(4);

  // No password in simfront's decoded requests.
  for (const char* request : {"ReqFromBankToFutureByFuture", "ReqUserPasswordUpdate", "ReqQueryBankAccountMoneyByFuture"}) {
    const std::string shown = sim_.Control(std::string("xone-fields 10001 ") + request);
    // Checked first because an error answer would not contain the passwords either, and the search
    // below would then pass without proving anything.
    EXPECT_EQ(shown.rfind("OK ", 0), 0u) << shown;
    for (const char* secret : {"sim123456", "new654321"})
      EXPECT_EQ(shown.find(secret), std::string::npos) << request;
  }
}

// Compares the adapter's own fee and margin with simfront's books. Both start from the actual fill
// price, so the test holds at whatever price the order trades.
TEST_F(XOneSession, AFillAndItsHoldingArePricedWhenTheirRatesArrive) {
  TracedTrade& trade = Make(LoginFor("10001"));
  ASSERT_EQ(trade.Open(&loader_.hub.data.login), 0);
  ASSERT_TRUE(WaitReady());
  const std::string start = sim_.Control("funds 10001");
  const std::string held = sim_.Control("position 10001 cu2309");
  const size_t mark = spi_.Mark();
  loader_.hub.data.NewOrder(121, CopperOrder(69500, 1));
  ASSERT_EQ(trade.InsertOrder(trade_data_order(121), 121), 0);
  ASSERT_TRUE(loader_.hub.data.WaitOrder(121, [](const korvane::TOrder& o) { return o.MatchQty == 1; }));
  // These events appear once the amounts are not zero, so the waits last until the rates have come
  // and both fill and holding have been priced.
  ASSERT_TRUE(spi_.WaitSince(mark, "fee", 1));
  ASSERT_TRUE(spi_.WaitSince(mark, "margin", 1));
  double price = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    // Finds the fill of this order by its number, since fills of other orders may be in the hub as
    // well. The price is needed outside the lock and is therefore copied.
    for (const auto& [no, m] : loader_.hub.data.matches)
      if (std::string(m.OrderNo) == loader_.hub.data.orders[121].OrderNo) price = m.MatchPrice;
  }
  ASSERT_GT(price, 0);
  const double fee = std::atof(spi_.Since(mark, "fee")[0].text.c_str());
  // The fee is a share of the turnover, price times size times rate. At 69500 that is 69500 * 5 *
  // 0.00005 = 17.375.
  EXPECT_NEAR(fee, 0.00005 * price * 5, 1e-6);
  // Takes the latest report, as the margin may be reported several times after the order. At 69500
  // the expected amount is 69500 * 5 * 0.10 = 34750.
  const double margin = std::atof(spi_.Since(mark, "margin").back().text.c_str());
  EXPECT_NEAR(margin, price * 5 * 0.10, 1e-6);
  const std::string after = sim_.Control("funds 10001");
  EXPECT_NEAR(FundsField(after, "fee") - FundsField(start, "fee"), fee, 1e-6) << start << " / " << after;
  // The investor may already hold this contract, so the margin from before the order is subtracted
  // and the increase compared.
  const double heldMargin = FundsField(held + " ", "margin");
  EXPECT_NEAR(FundsField(sim_.Control("position 10001 cu2309") + " ", "margin") - heldMargin, margin, 1e-6);
  trade.Close(4);
}

}  // namespace
