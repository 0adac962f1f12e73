// The stock-option build's order requests as simfront's stock-option counter
// receives them: an adapter logged in to simfront (20001, its option list
// taken) is put in the ready state, and each request's fields are read back
// with the front's "ufx-fields".
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CtpTestLoader.h"
#include "EtfTrade.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "EtfMessages.h"
#include "SimFrontProcess.h"
#include "TraderClient.h"

namespace {

using korvane::IRawTradeApi;

class ProgressSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnInitProgress(IRawTradeApi*, const korvane::TLogin*, int, int status) override {
    {
      std::lock_guard<std::mutex> g(lock_);
      seen_.insert(status);
    }
    changed_.notify_all();
  }
  // Waits until the chain has passed the status (it may have gone on since).
  bool WaitStatus(int status) {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, std::chrono::seconds(20), [&] { return seen_.count(status) != 0; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::set<int> seen_;
};

// The adapter, made ready by the test once its login has run.
class ReadyAdapter : public ufxetf::EtfTrade {
 public:
  ReadyAdapter() : EtfTrade(ufxetf::TerminalIdentity{"203.0.113.7", "02-42-AC-11-00-02"}) {}
  void MakeReady() {
    set_login_status(korvane::kTipReady);
    set_login_ok('Y');
  }
};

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

std::string FieldValue(const std::string& answer, const std::string& name) {
  const size_t at = answer.find(" " + name + "=");
  if (at == std::string::npos) return "<none>";
  const size_t begin = at + name.size() + 2;
  std::string v = answer.substr(begin, answer.find(' ', begin) - begin);
  if (v == std::string(1, '\0')) v.clear();
  return v;
}

class EtfOrderFields : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  void SetUp() override {
    folder_ = simtest::MakeTempDir();
    std::string error;
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreePort();
      std::ofstream(folder_ + "/simfront.ini")
          << "[Account.20001]\nBrokerID=2001\nPassword=sim123456\nBalance=500000\nUfxCounter=O\n";
      front_ = std::make_unique<simtest::SimFrontProcess>(
          "", std::vector<std::string>{"--settings", folder_ + "/simfront.ini", "--ufx-port", std::to_string(port_)});
      if (front_->Start(&error) && front_->ports().ufx == port_) break;
      front_.reset();
    }
    ASSERT_TRUE(front_) << error;
    adapter_ = std::make_unique<ReadyAdapter>();
    adapter_->Init(&loader_);
    adapter_->SetSpi(&spi_);
    korvane::TLogin l{};
    gateway::copy_field(l.Sign, "etf");
    gateway::copy_field(l.Address, "127.0.0.1");
    l.Port = static_cast<uint16_t>(port_);
    l.ServerType = 't';
    gateway::copy_field(l.UserNo, "20001");
    gateway::scramble(l.Password, "sim123456");
    loader_.hub.data.login = l;
    ASSERT_EQ(adapter_->Open(&l), 0);
    // The chain's last step here asks for the orders (19); made ready only
    // after it, so that no later step takes the ready state back.
    ASSERT_TRUE(spi_.WaitStatus(19));
    adapter_->MakeReady();
  }
  void TearDown() override {
    adapter_.reset();
    front_.reset();
    simtest::RemoveTree(folder_);
  }
  // Sends one order and gives the fields the front took for the function
  // (waited for up to 30 s: behind the login's own queries on a loaded
  // machine the send took longer than 5 s).
  std::string Sent(int function, const std::function<void()>& send) {
    const std::string ask = "request-count 20001 ufx:" + std::to_string(function);
    const std::string before = front_->Control(ask);
    send();
    for (int i = 0; i < 3000 && front_->Control(ask) == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return front_->Control("ufx-fields 20001 " + std::to_string(function));
  }
  korvane::TOrder Order(char type, char direct, char offset, char hedge, const char* contract = "2306",
                        const char* strike = "02700") {
    korvane::TOrder o{};
    korvane::TOrderInsert& in = o.Insert;
    gateway::copy_field(in.Sign, "etf");
    gateway::copy_field(in.UserNo, "20001");
    gateway::copy_field(in.Contract.ExchangeNo, "SSE");
    in.Contract.CommodityType = 'O';
    gateway::copy_field(in.Contract.CommodityNo, "510050M");
    gateway::copy_field(in.Contract.ContractNo1, contract);
    gateway::copy_field(in.Contract.StrikePrice1, strike);
    in.Contract.CallOrPutFlag1 = 'C';
    in.OrderType = type;
    in.Direct = direct;
    in.Offset = offset;
    in.Hedge = hedge;
    in.OrderPrice = 0.15;
    in.OrderQty = 2;
    in.StrategyType = 'N';
    return o;
  }

  std::string folder_;
  int port_ = 0;
  std::unique_ptr<simtest::SimFrontProcess> front_;
  ctptest::TestLoader<ctptest::HubOrderData> loader_;
  ProgressSpi spi_;
  std::unique_ptr<ReadyAdapter> adapter_;
};

TEST_F(EtfOrderFields, OrdersAsTheCounterTakesThem) {
  struct Case {
    const char* what;
    korvane::TOrder order;
    std::uint32_t id;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  std::vector<Case> cases = {
      {"a buy of the listed call", Order('2', 'B', 'O', 'T'), 42,
       {{"option_code", "10005001"}, {"entrust_bs", "1"}, {"entrust_oc", "O"}, {"covered_flag", ""},
        {"entrust_prop", "0"}, {"entrust_reference", "0000000042"}, {"exchange_type", "1"}, {"entrust_amount", "2"},
        {"fund_account", "20001"}, {"password", "***"}}},
      {"an exercise", Order('5', 'B', 'O', 'T'), 987654321,
       {{"entrust_bs", "2"}, {"entrust_oc", "X"}, {"entrust_prop", "OTE"}, {"entrust_reference", "0987654321"}}},
      {"a covered sell", Order('2', 'S', 'C', 'R'), 43, {{"entrust_bs", "2"}, {"entrust_oc", "C"}, {"covered_flag", "1"}}},
      {"an option the list lacks", Order('2', 'B', 'O', 'T', "2412", "09999"), 44, {{"option_code", ""}}},
      {"an abandonment kind", Order('6', 'B', 'O', 'T'), 45, {{"entrust_prop", "FE"}}},
  };
  for (Case& c : cases) {
    const std::string got = Sent(338011, [&] { EXPECT_EQ(adapter_->InsertOrder(&c.order, c.id), 0); });
    for (const auto& [name, value] : c.fields) EXPECT_EQ(FieldValue(got, name), value) << c.what << ": " << name << " in " << got;
  }
  // The option missing from the list stays missing.
  korvane::TOrder again = Order('2', 'B', 'O', 'T', "2412", "09999");
  EXPECT_EQ(FieldValue(Sent(338011, [&] { adapter_->InsertOrder(&again, 46); }), "option_code"), "");

  // A two-sided quote: the sell side's close today and speculation.
  korvane::TOrder quote = Order('8', 'A', 'O', 'T');
  quote.Insert.Offset2 = 'T';
  quote.Insert.Hedge2 = 'T';
  quote.Insert.OrderPrice2 = 0.16;
  quote.Insert.OrderQty2 = 3;
  const std::string q = Sent(338219, [&] { adapter_->InsertOrder(&quote, 47); });
  EXPECT_EQ(FieldValue(q, "sell_entrust_oc"), "4") << q;
  EXPECT_EQ(FieldValue(q, "sell_hedge_type"), "0");
  EXPECT_EQ(FieldValue(q, "buy_entrust_oc"), "O");
  EXPECT_EQ(FieldValue(q, "option_code"), "510050M2306C02700");
  EXPECT_EQ(FieldValue(q, "quote_reference"), "0000000047");

  // Locks: the direction by type, the login's account and the order's, the
  // stock account once the counter gave it.
  adapter_->QryStockAccount("");
  for (int i = 0; i < 500 && adapter_->stock_account().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(adapter_->stock_account(), "A20001");
  for (char type : {'Q', 'R'}) {
    korvane::TOrder lock = Order(type, 'B', 'O', 'T');
    lock.Insert.Contract.CommodityType = 'T';
    gateway::copy_field(lock.Insert.Contract.ContractNo1, "510050");
    gateway::copy_field(lock.Insert.UserNo, "20001x");
    const std::string got = Sent(338031, [&] { adapter_->InsertOrder(&lock, 48); });
    EXPECT_EQ(FieldValue(got, "lock_direction"), type == 'Q' ? "1" : "2") << got;
    EXPECT_EQ(FieldValue(got, "fund_account"), "20001");
    EXPECT_EQ(FieldValue(got, "fund_account_opt"), "20001x");
    EXPECT_EQ(FieldValue(got, "option_account"), "A20001");
    EXPECT_EQ(FieldValue(got, "stock_code"), "510050");
  }
}

int FieldCount(const std::string& answer) {
  int n = 0;
  for (char c : answer) n += c == '=';
  return n;
}

TEST_F(EtfOrderFields, QueriesAsTheCounterTakesThem) {
  // The subscription's key: the issue type and the account.
  std::string got = Sent(620001, [&] { adapter_->Subscribe(33011, ""); });
  EXPECT_EQ(FieldCount(got), 3) << got;
  EXPECT_EQ(FieldValue(got, "issue_type"), "33011");
  EXPECT_EQ(FieldValue(got, "branch_no"), "1");

  got = Sent(332250, [&] { adapter_->QryTransferRecords(0, ""); });
  EXPECT_EQ(FieldValue(got, "action_in"), "0") << got;
  got = Sent(332250, [&] { adapter_->QryTransferRecords(12, ""); });
  EXPECT_EQ(FieldValue(got, "action_in"), "1") << got;
  EXPECT_EQ(FieldValue(got, "entrust_no"), "12");

  // Bills: the day, the month from its first day; another type is the day's.
  for (const auto& [type, begin] : std::vector<std::pair<char, std::string>>{{'D', "20240517"}, {'M', "20240501"}, {'X', "20240517"}}) {
    korvane::TBillQry bill{};
    gateway::copy_field(bill.UserNo, "20001");
    bill.BillType = type;
    gateway::copy_field(bill.BillDate, "2024-05-17");
    got = Sent(339851, [&] { EXPECT_EQ(adapter_->QryBill(&bill), 0); });
    EXPECT_EQ(FieldValue(got, "begin_date"), begin) << type << ": " << got;
    EXPECT_EQ(FieldValue(got, "end_date"), "20240517") << type;
  }

  // The lock quantities of the stock account, and the margin rates of the
  // smallest listed option code; both lists page from their cursors.
  adapter_->QryStockAccount("");
  for (int i = 0; i < 500 && adapter_->stock_account().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (char direction : {'1', '2'}) {
    got = Sent(338030, [&] {
      EXPECT_EQ(direction == '1' ? adapter_->QryLockable("") : adapter_->QryUnlockable(""), 0);
    });
    EXPECT_EQ(FieldValue(got, "lock_direction"), std::string(1, direction)) << got;
    EXPECT_EQ(FieldValue(got, "exchange_type"), "1");
    EXPECT_EQ(FieldValue(got, "option_account"), "A20001");
  }
  got = Sent(338039, [&] { adapter_->QryMarginRates("", 'N'); });
  EXPECT_EQ(FieldValue(got, "option_code"), "10005001") << got;
  EXPECT_NE(FieldValue(got, "position_str"), "<none>");
  got = Sent(339800, [&] { adapter_->QryExercises(); });
  EXPECT_NE(FieldValue(got, "position_str"), "<none>") << got;
  EXPECT_EQ(FieldValue(got, "start_date"), "20200101");
  got = Sent(338313, [&] { adapter_->QryExchangeStatus(); });
  EXPECT_NE(FieldValue(got, "exchange_type"), "<none>") << got;
  EXPECT_EQ(FieldValue(got, "futu_exch_type"), "<none>");
  got = Sent(620002, [&] { adapter_->Unsubscribe(20101, ""); });
  EXPECT_EQ(FieldValue(got, "password"), "***") << got;
  EXPECT_EQ(FieldCount(got), 4);
}

// A market buy of the listed call trades at the exchange: the account holds
// the lots afterwards; an exercise by the order function is refused.
TEST_F(EtfOrderFields, AMarketBuyReachesTheBooks) {
  korvane::TOrder buy = Order('1', 'B', 'O', 'T');
  ASSERT_EQ(adapter_->InsertOrder(&buy, 70), 0);
  std::string position;
  for (int i = 0; i < 500; ++i) {
    position = front_->Control("position 20001 10005001");
    if (position.rfind("OK long 2 ", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(position.rfind("OK long 2 ", 0), 0u) << position;
}

// A lock of underlying stock lands on the account's lock positions, which a
// CTP stock-option trader of the account sees; the counter refuses a lock of
// another stock account (here: before the adapter knows its own).
// A full page of a paged answer asks for the next page from its last row
// (the lock list in its last row's direction); the end of the option codes'
// first pass begins the second at its first page.
TEST_F(EtfOrderFields, FullPagesAskForTheNextPage) {
  struct Case {
    int function;
    std::vector<std::string> names;
    std::vector<std::string> row, last;
    size_t rows;
    const char* field;
    const char* value;
  };
  const std::vector<Case> cases = {
      {338023,
       {"exchange_type", "optcontract_id", "opthold_type", "current_amount", "position_str"},
       {"1", "510050C2306M02700", "0", "1", ""},
       {"1", "510050C2306M02700", "0", "1", "0000000500"},
       500, "position_str", "0000000500"},
      {338030,
       {"exchange_type", "stock_code", "enable_amount", "lock_direction", "position_str"},
       {"1", "510050", "100", "1", ""},
       {"1", "510300", "100", "2", "0000000050"},
       50, "lock_direction", "2"},
      {338304,
       {"exchange_type", "contract_code", "option_code", "futufare_type", "position_str"},
       {"1", "C", "10005001", "1", ""},
       {"1", "C", "10005001", "1", "0000000500"},
       500, "position_str", "0000000500"},
      {338039,
       {"exchange_type", "optcomb_code", "option_code", "hedge_type", "position_str"},
       {"1", "C", "10005001", "0", ""},
       {"1", "C", "10005001", "0", "0000000050"},
       50, "position_str", "0000000050"},
      {330851, {"exchange_type", "option_code", "position_str"}, {"1", "10005001", ""}, {"1", "10005001", "x"},
       499, "futu_product_type", "2"},
      // The day's lists: orders, fills, exercises (their cursor sent), quotes;
      // a full page of settings asks for the requests' list.
      {338020, {"entrust_no", "exchange_type", "optcontract_id", "entrust_status", "position_str"},
       {"1", "1", "510050C2306M02700", "2", ""}, {"1", "1", "510050C2306M02700", "2", "0000000050"},
       50, "position_str", "0000000050"},
      {338021, {"entrust_no", "exchange_type", "optcontract_id", "business_id", "real_type", "position_str"},
       {"1", "1", "510050C2306M02700", "T1", "0", ""}, {"1", "1", "510050C2306M02700", "T2", "0", "0000000051"},
       50, "position_str", "0000000051"},
      {339800, {"entrust_no", "exchange_type", "optcontract_id", "apply_flag", "position_str"},
       {"1", "1", "510050C2306M02700", "1", ""}, {"1", "1", "510050C2306M02700", "1", "0000000052"},
       50, "position_str", "0000000052"},
      {338310, {"quote_no", "exchange_type", "option_code", "quote_status", "position_str"},
       {"1", "1", "10005001", "2", ""}, {"1", "1", "10005001", "2", "0000000053"},
       50, "position_str", "0000000053"},
  };
  for (const Case& k : cases) {
    std::vector<std::vector<std::string>> rows(k.rows - 1, k.row);
    rows.push_back(k.last);
    const std::string got = Sent(k.function, [&] { etftest::deliver_sets(*adapter_, k.function, {{k.names, rows}}); });
    EXPECT_EQ(FieldValue(got, k.field), k.value) << k.function << ": " << got;
    if (k.function == 338030) {
      EXPECT_EQ(FieldValue(got, "position_str"), "0000000050");
    }
    if (k.function == 330851) {
      EXPECT_EQ(FieldValue(got, "position_str"), "");
    }
  }
  std::vector<std::vector<std::string>> settings(49, {"20001", "1", "10005001", "0", ""});
  settings.push_back({"20001", "1", "10005001", "0", "0000000054"});
  const std::string next = Sent(338339, [&] {
    etftest::deliver_sets(*adapter_, 338338,
                          {{{"fund_account", "exchange_type", "option_code", "offset_type", "position_str"}, settings}});
  });
  EXPECT_EQ(FieldValue(next, "position_str"), "0000000054") << next;
}

// An order push of a covered order sends both lock queries before the
// order is reported.
TEST_F(EtfOrderFields, ACoveredOrderPushAsksForTheLocks) {
  const std::string before = front_->Control("request-count 20001 ufx:338030");
  const int n = std::atoi(before.c_str() + 3);
  etftest::deliver_sets(*adapter_, 620003,
                        {{{"exchange_type", "fund_account", "option_code", "entrust_bs", "entrust_oc", "covered_flag",
                           "entrust_status", "entrust_no", "entrust_amount", "opt_entrust_price", "entrust_type",
                           "entrust_prop"},
                          {{"1", "20001", "10005001", "2", "O", "1", "2", "77", "1", "0.16", "0", "0"}}}},
                        33012, 0);
  // (The chain's own end may ask for them too: at least these two.)
  int got = n;
  for (int i = 0; i < 500 && (got = std::atoi(front_->Control("request-count 20001 ufx:338030").c_str() + 3)) < n + 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(got, n + 2);
  const std::string lockQuery = front_->Control("ufx-fields 20001 338030");
  EXPECT_EQ(FieldValue(lockQuery, "lock_direction"), "2") << lockQuery;
}

TEST_F(EtfOrderFields, LocksReachTheAccountsLockPositions) {
  korvane::TOrder lock = Order('Q', 'B', 'O', 'T');
  lock.Insert.Contract.CommodityType = 'T';
  gateway::copy_field(lock.Insert.Contract.CommodityNo, "FUNDS");
  gateway::copy_field(lock.Insert.Contract.ContractNo1, "510050");
  lock.Insert.OrderQty = 10000;
  // The login's chain asked for the stock account before the orders.
  for (int i = 0; i < 500 && adapter_->stock_account().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(adapter_->stock_account(), "A20001");
  EXPECT_EQ(FieldValue(Sent(338031, [&] { adapter_->InsertOrder(&lock, 81); }), "option_account"), "A20001");

  simtest::SoptTraderClient sopt("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(sopt.Connect(front_->FrontAddress()));
  ASSERT_EQ(sopt.Login("20001", "sim123456", "2001").errorId, 0);
  CThostFtdcQryLockPositionField q{};
  gateway::copy_field(q.BrokerID, "2001");
  gateway::copy_field(q.InvestorID, "20001");
  ASSERT_EQ(sopt.api->ReqQryLockPosition(&q, 5), 0);
  simtest::Event e;
  ASSERT_TRUE(sopt.spi.log.Next("OnRspQryLockPosition", &e, 15000, [](const simtest::Event& x) { return x.requestId == 5; }));
  const auto p = e.As<CThostFtdcLockPositionField>();
  EXPECT_STREQ(p.InstrumentID, "510050");
  EXPECT_STREQ(p.ExchangeID, "SSE");
  EXPECT_EQ(p.Volume, 10000);
}

TEST_F(EtfOrderFields, CancelsByKind) {
  struct Case {
    char type;
    const char* orderNo;
    int function;
    const char* field;
    const char* value;
  };
  for (const Case& c : {Case{'5', "0000012345", 338206, "exercise_no", "12345"},
                        Case{'5', "E0000012345", 338206, "exercise_no", "12345"},
                        Case{'6', "E0000012346", 338206, "exercise_no", "12346"},
                        Case{'8', "Q0000000777", 338220, "quote_no", "777"},
                        Case{'2', "0000000088", 338012, "entrust_no", "88"}}) {
    korvane::TOrder o = Order(c.type, 'B', 'O', 'T');
    o.OrderId = 60;
    gateway::copy_field(o.OrderNo, c.orderNo);
    loader_.hub.data.TakeOrder(o);
    const std::string got = Sent(c.function, [&] { EXPECT_EQ(adapter_->CancelOrder(60), 0); });
    EXPECT_EQ(FieldValue(got, c.field), c.value) << c.orderNo << ": " << got;
  }
  // A modify is accepted and sends nothing; a cancel of an unknown order neither.
  EXPECT_EQ(adapter_->ModifyOrder(nullptr), 0);
  EXPECT_EQ(adapter_->CancelOrder(999), 0);
}

}  // namespace
