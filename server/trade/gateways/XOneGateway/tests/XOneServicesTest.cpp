// The adapter's shared services against a hub stand-in that records what it
// is handed: the error report in each language (the installation's error
// maps), the order reply, the open-quantity ledger, the request numbers and
// the own slots that act only while the login is ready.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CtpTestLoader.h"
#include "ModuleLanguage.h"
#include "RawTradeSpiStubs.h"
#include "XOneTrade.h"
#include "korvane/LogApi.h"
#include "platform/Codepage.h"

namespace {

namespace fs = std::filesystem;
using xone::CThostFtdcRspInfoField;

class RecordingSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnError(korvane::IRawTradeApi*, const korvane::TErrorInfo* error) override { errors.push_back(*error); }
  void OnOrder(korvane::IRawTradeApi*, const korvane::TOrder* order, int error, char last) override {
    orders.push_back(*order);
    orderErrors.push_back(error);
    EXPECT_EQ(last, 'Y');
  }
  std::vector<korvane::TErrorInfo> errors;
  std::vector<korvane::TOrder> orders;
  std::vector<int> orderErrors;
};

class LogFake : public ILogClient {
 public:
  TLog* OpenLog(const wchar_t* name, bool, bool, bool) override {
    names.push_back(platform::FromWide(name));
    return reinterpret_cast<TLog*>(this);
  }
  void WriteLog(TLog*, char, int level, const char* data, int length) override {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(std::to_string(level) + " " + std::string(data, static_cast<size_t>(length)));
  }
  std::mutex lock;
  std::vector<std::string> names, lines;
};

// The hub's orders, and the sign each look-up by order number was given.
class SignedHub : public ctptest::HubOrderData {
 public:
  korvane::TOrder* FindOrderByNo(const char* orderNo, const char* sign) override {
    signs.push_back(sign != nullptr ? sign : "(null)");
    return HubOrderData::FindOrderByNo(orderNo, sign);
  }
  std::vector<std::string> signs;
};

class Loader : public TModuleLoaderApi {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t*) override {
    if (std::wstring(name) == L"NativeGateway") return static_cast<korvane::ITradeApi*>(&hub);
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(&log);
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
  ctptest::TestHubApi<SignedHub> hub;
  LogFake log;
};

// An adapter whose login state the test sets.
class TestTrade : public xone::XOneTrade {
 public:
  void SetStatus(int status) { set_login_status(status); }
  void SetUser(const char* sign, const char* user) {
    xone::copy_field(login_.Sign, sign);
    xone::copy_field(login_.UserNo, user);
  }
};

CThostFtdcRspInfoField Info(int error, const char* utf8) {
  CThostFtdcRspInfoField info{};
  info.ErrorID = error;
  xone::copy_field(info.ErrorMsg, utf8);
  return info;
}

// The program folder of a test installation with the error maps.
class XOneServices : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gateway::module_language();
    root_ = (fs::temp_directory_path() / ("xone-services-" + std::to_string(::getpid()))).string();
    fs::create_directories(root_ + "/config/tradeapi");
    for (const char* lang : {"chs", "cht", "enu"}) {
      std::string name = std::string("xonegateway.errormap.") + lang + ".pub";
      fs::copy_file(std::string(XONE_CONFIG_DIR) + "/" + name, root_ + "/config/tradeapi/" + name);
    }
    gateway::set_exe_dir(root_);
  }
  void TearDown() override {
    gateway::set_exe_dir("");
    gateway::set_module_language(saved_);
    fs::remove_all(root_);
  }
  std::unique_ptr<TestTrade> Make(uint16_t language) {
    gateway::set_module_language(language);
    auto trade = std::make_unique<TestTrade>();
    trade->Init(&loader_);
    trade->SetSpi(&spi_);
    trade->SetUser("xone", "10001");
    return trade;
  }
  Loader loader_;
  RecordingSpi spi_;
  std::string root_;
  uint16_t saved_ = 0;
};

TEST_F(XOneServices, ErrorReportInEachLanguage) {
  const char* utf8 = "XOne:\xe8\xb5\x84\xe9\x87\x91\xe4\xb8\x8d\xe8\xb6\xb3";  // 资金不足
  struct Case {
    uint16_t language;
    int error;
    const char* message;
    std::string expected;
  } cases[] = {
      {2052, 31, utf8, "XOne:\xd7\xca\xbd\xf0\xb2\xbb\xd7\xe3"},                    // GBK
      {1028, 31, utf8, "XOne:\xb8\xea\xaa\xf7\xa4\xa3\xa8\xac"},                    // Big5, traditional
      {2052, 100017, "", "\xc7\xb0\xd6\xc3\xce\xde\xcf\xec\xd3\xa6"},                // the map's 前置无响应
      {1028, 100017, "", "\xab\x65\xb8\x6d\xb5\x4c\xc5\x54\xc0\xb3"},                // 前置無響應 in Big5
      {1033, 100017, "", "No answer from the front"},
      {1033, -2, "", "Not logged in or the login is not ready"},
      {3082, 100017, "", ""},                                                        // no map: empty
      {3082, 31, utf8, "XOne:\xd7\xca\xbd\xf0\xb2\xbb\xd7\xe3"},                     // the API's text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.error));
    auto trade = Make(c.language);
    spi_.errors.clear();
    CThostFtdcRspInfoField info = Info(c.error, c.message);
    trade->ReportError(&info, 52);
    ASSERT_EQ(spi_.errors.size(), 1u);
    const korvane::TErrorInfo& e = spi_.errors[0];
    EXPECT_STREQ(e.Sign, "xone");
    EXPECT_STREQ(e.UserNo, "10001");
    EXPECT_STREQ(e.Source, "XOneGateway");
    EXPECT_EQ(e.Request, 52);
    EXPECT_EQ(e.ErrorCode, c.error);
    EXPECT_EQ(std::string(e.ErrorText), c.expected);
  }
  auto trade = Make(3082);
  EXPECT_EQ(trade->error_map_path(), root_ + "/");
  // 0, 2049 and a missing record never reach the hub.
  spi_.errors.clear();
  for (int error : {0, 2049}) {
    CThostFtdcRspInfoField info = Info(error, "x");
    trade->ReportError(&info, 52);
  }
  trade->ReportError(nullptr, 52);
  EXPECT_TRUE(spi_.errors.empty());
  // A long message is cut within the record's 200 characters.
  CThostFtdcRspInfoField info{};
  info.ErrorID = 9;
  std::memset(info.ErrorMsg, 'a', sizeof info.ErrorMsg);  // no NUL: read within the field
  trade->ReportError(&info, 52);
  ASSERT_EQ(spi_.errors.size(), 1u);
  EXPECT_EQ(std::string(spi_.errors[0].ErrorText), std::string(81, 'a'));
}

TEST_F(XOneServices, OrderReply) {
  auto trade = Make(2052);
  auto& hub = loader_.hub.data;
  // An unknown order: one log line, nothing raised.
  CThostFtdcRspInfoField refused = Info(31, "XOne:\xe8\xb5\x84\xe9\x87\x91\xe4\xb8\x8d\xe8\xb6\xb3");
  trade->on_rsp_order(&refused, 42, false, '4');
  EXPECT_TRUE(spi_.orders.empty());
  {
    std::lock_guard<std::mutex> g(loader_.log.lock);
    ASSERT_FALSE(loader_.log.lines.empty());
    EXPECT_EQ(loader_.log.lines.back().rfind("3 order not exist, orderid: 00000042 at xone_trade(", 0), 0u)
        << loader_.log.lines.back();
    EXPECT_NE(loader_.log.lines.back().find("func XOneTrade::on_rsp_order"), std::string::npos);
  }
  korvane::TOrderInsert insert{};
  xone::copy_field(insert.Sign, "xone");
  hub.NewOrder(42, insert);
  // A refused request: state 'B', the inserting user, the converted text; no error report.
  const int locksBefore = hub.locks;
  trade->on_rsp_order(&refused, 42, false, '4');
  ASSERT_EQ(spi_.orders.size(), 1u);
  EXPECT_GT(hub.locks, locksBefore);
  EXPECT_EQ(hub.depth, 0);
  EXPECT_EQ(spi_.orders[0].OrderState, 'B');
  EXPECT_EQ(spi_.orderErrors[0], 31);
  EXPECT_STREQ(spi_.orders[0].OperNo, "10001");
  EXPECT_STREQ(spi_.orders[0].ErrorText, "XOne:\xd7\xca\xbd\xf0\xb2\xbb\xd7\xe3");
  EXPECT_EQ(hub.orders[42].OrderState, 'B');  // the hub's own record
  EXPECT_TRUE(spi_.errors.empty());
  // An accepted request takes the state given.
  CThostFtdcRspInfoField ok = Info(0, "");
  trade->on_rsp_order(&ok, 42, false, '4');
  EXPECT_EQ(spi_.orders.back().OrderState, '4');
  EXPECT_EQ(spi_.orderErrors.back(), 0);
  // A refused response: first the error report (52), then the order with the updating user.
  trade->on_rsp_order(&refused, 42, true, '4');
  ASSERT_EQ(spi_.errors.size(), 1u);
  EXPECT_EQ(spi_.errors[0].Request, 52);
  EXPECT_STREQ(spi_.orders.back().UpdateNo, "10001");
  EXPECT_EQ(spi_.orders.back().OrderState, '4');  // a response leaves the state
  // Without a record the error is 0.
  trade->on_rsp_order(nullptr, 42, false, '5');
  EXPECT_EQ(spi_.orderErrors.back(), 0);
  EXPECT_EQ(spi_.orders.back().OrderState, '5');
}

korvane::TOrderInsert Order(const char* exchange, char type, char direct, char offset, char hedge, int qty) {
  korvane::TOrderInsert r{};
  xone::copy_field(r.Sign, "xone");
  xone::copy_field(r.Contract.ExchangeNo, exchange);
  r.Contract.CommodityType = type;
  xone::copy_field(r.Contract.CommodityNo, "SR");
  xone::copy_field(r.Contract.ContractNo1, "405");
  r.Contract.CallOrPutFlag1 = type == 'O' ? 'C' : 'N';
  if (type == 'O') xone::copy_field(r.Contract.StrikePrice1, "6000");
  r.Contract.CallOrPutFlag2 = 'N';
  r.Direct = direct;
  r.Offset = offset;
  r.Hedge = hedge;
  r.OrderQty = qty;
  return r;
}

TEST_F(XOneServices, OpenQuantityLedger) {
  auto trade = Make(2052);
  struct Step {
    korvane::TOrderInsert record;
    char mode;
    int found;
  } steps[] = {
      {Order("SHFE", 'F', 'B', 'O', 'T', 3), 'N', 0},
      {Order("SHFE", 'F', 'B', 'O', 'T', 2), 'N', 3},
      {Order("SHFE", 'F', 'S', 'C', 'T', 1), 'T', 5},   // a sell closes the buy side; 'T' only reads
      {Order("SHFE", 'F', 'S', 'C', 'T', 9), 'N', 5},   // more than open: 0, never negative
      {Order("SHFE", 'F', 'S', 'T', 'T', 1), 'N', 0},   // a close-today too
      {Order("SHFE", 'F', 'B', 'O', 'S', 4), 'N', 0},   // another hedge is another key off ZCE
      {Order("ZCE", 'F', 'S', 'O', 'T', 2), 'N', 0},
      {Order("ZCE", 'F', 'S', 'O', 'S', 1), 'N', 2},    // ZCE keys carry no hedge
      {Order("ZCE", 'F', 'B', 'C', 'B', 1), 'N', 3},
      {Order("ZCE", 'F', 'S', 'O', 'T', 0), 'T', 2},
      {Order("ZCE", 'O', 'B', 'O', 'T', 7), 'N', 0},    // an option: 0 and nothing stored
      {Order("ZCE", 'O', 'B', 'O', 'T', 7), 'N', 0},
  };
  int n = 0;
  for (const Step& s : steps) EXPECT_EQ(trade->OpenQty(s.record, s.mode), s.found) << "step " << n++;
}

TEST_F(XOneServices, RequestNumbersAreNeverTakenTwice) {
  auto trade = Make(2052);
  constexpr int kThreads = 4, kEach = 5000;
  std::vector<std::vector<int32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) taken[t].push_back(trade->NextRequestId());
    });
  for (auto& th : threads) th.join();
  std::set<int32_t> all;
  for (auto& list : taken) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(*all.begin(), 0);
  EXPECT_EQ(*all.rbegin(), kThreads * kEach - 1);
}

TEST_F(XOneServices, OwnSlotsActOnlyWhileReady) {
  auto trade = Make(2052);
  auto& hub = loader_.hub.data;
  CThostFtdcRspInfoField refused = Info(16, "XOne:x");
  trade->OnReadyError(nullptr, &refused);
  trade->OnReadyError2(nullptr, &refused);
  EXPECT_TRUE(spi_.errors.empty());
  // A request for quote of the hub and its reply.
  korvane::TOrderInsert insert = Order("ZCE", 'F', 'B', 'O', 'T', 1);
  insert.OrderType = '7';
  xone::copy_field(insert.UserNo, "10001");
  hub.NewOrder(7, insert);
  XOneTradePlatform::CThostFtdcOrderField reply{};
  xone::copy_field(reply.OrderRef, "000000000007");
  xone::copy_field(reply.InstrumentID, "SR405");
  xone::copy_field(reply.InvestorID, "10001");
  CThostFtdcRspInfoField ok = Info(0, "");
  trade->OnForQuoteReply(&reply, &ok);
  EXPECT_TRUE(spi_.orders.empty());  // not ready
  trade->SetStatus(korvane::kTipReady);
  trade->OnReadyError(nullptr, &refused);
  trade->OnReadyError2(nullptr, &refused);
  trade->OnReadyError2(nullptr, nullptr);
  EXPECT_EQ(spi_.errors.size(), 2u);
  trade->OnForQuoteReply(&reply, &ok);
  ASSERT_EQ(spi_.orders.size(), 1u);
  EXPECT_EQ(spi_.orders[0].OrderState, '1');
  // Another instrument or investor is not that order's reply.
  xone::copy_field(reply.InstrumentID, "SR409");
  trade->OnForQuoteReply(&reply, &ok);
  xone::copy_field(reply.InstrumentID, "SR405");
  xone::copy_field(reply.InvestorID, "10002");
  trade->OnForQuoteReply(&reply, &ok);
  EXPECT_EQ(spi_.orders.size(), 1u);
  trade->Trace(5, &reply);  // an empty hook
}

TEST_F(XOneServices, LoggingLevelsAndAMissingLogService) {
  auto trade = Make(2052);
  EXPECT_FALSE(trade->LogIf(false, "never %d", 1));
  EXPECT_TRUE(trade->LogIf(true, "login info not exist, %s %s at %s(%d): func %s", "10001", "xone", "xone_trade", 7,
                           "XOneTrade::trade_init"));
  trade->LogText("plain");
  {
    std::lock_guard<std::mutex> g(loader_.log.lock);
    ASSERT_EQ(loader_.log.lines.size(), 2u);
    EXPECT_EQ(loader_.log.lines[0], "3 login info not exist, 10001 xone at xone_trade(7): func XOneTrade::trade_init");
    EXPECT_EQ(loader_.log.lines[1], "1 plain");
    ASSERT_EQ(loader_.log.names.size(), 1u);
  }
  // Without a loader nothing is logged and nothing is raised without a hub.
  TestTrade bare;
  EXPECT_TRUE(bare.LogIf(true, "x"));
  bare.LogText("y");
  CThostFtdcRspInfoField info = Info(31, "x");
  bare.ReportError(&info, 52);
  bare.on_rsp_order(&info, 1, false, '4');
}

TEST_F(XOneServices, FindHubOrderBySessionOrBySystemKey) {
  auto trade = Make(2052);
  auto& hub = loader_.hub.data;
  korvane::TOrderInsert insert{};
  hub.NewOrder(42, insert);
  hub.NewOrder(77, insert);
  xone::copy_field(hub.orders[77].OrderNo, "000000000017T01o");
  XOneTradePlatform::CThostFtdcOrderField r{};
  r.FrontID = 1;
  r.SessionID = 4096;
  xone::copy_field(r.OrderRef, "000000000042");
  xone::copy_field(r.OrderLocalID, "      17");
  xone::copy_field(r.TraderID, "T01");
  auto find = [&] {
    return trade->FindHubOrder(r, xone::field_text(r.OrderRef), xone::field_text(r.OrderLocalID),
                               xone::field_text(r.TraderID), 'o');
  };
  // Another session's order: by "%012ld%s%c" and the login's sign.
  EXPECT_EQ(find(), &hub.orders[77]);
  ASSERT_EQ(hub.signs.size(), 1u);
  EXPECT_EQ(hub.signs[0], "xone");
  // An own session's: by the reference, whatever its local or system number.
  trade->AddOwnSession(1, 4096);
  EXPECT_EQ(find(), &hub.orders[42]);
  xone::copy_field(r.OrderLocalID, "99");
  xone::copy_field(r.OrderSysID, "elsewhere");
  EXPECT_EQ(find(), &hub.orders[42]);
  EXPECT_EQ(hub.signs.size(), 1u);
  xone::copy_field(r.OrderRef, "000000000043");
  EXPECT_EQ(find(), nullptr);
  // The session keys go with the session caches.
  trade->ClearSessionCaches();
  xone::copy_field(r.OrderLocalID, "17");
  EXPECT_EQ(find(), &hub.orders[77]);
}

// Virtual slot of a member function (the Itanium ABI's pointer-to-member:
// 1 + the slot's byte offset in the table).
template <class F>
size_t SlotOf(F f) {
  std::ptrdiff_t raw;
  static_assert(sizeof f >= sizeof raw);
  std::memcpy(&raw, &f, sizeof raw);
  return static_cast<size_t>(raw - 1) / sizeof(void*);
}

TEST(XOneSlots, OwnSlotsFollowTheBase) {
  const size_t init = SlotOf(&korvane::IRawTradeApi::Init);
  // The 60 operations, the destructor (two entries in this ABI), Init.
  EXPECT_EQ(SlotOf(&korvane::IRawTradeApi::Request49), 59u);
  EXPECT_EQ(init, 62u);
  EXPECT_EQ(SlotOf(&xone::XOneTrade::OnForQuoteReply), init + 1);
  EXPECT_EQ(SlotOf(&xone::XOneTrade::OnReadyError), init + 2);
  EXPECT_EQ(SlotOf(&xone::XOneTrade::OnReadyError2), init + 3);
  EXPECT_EQ(SlotOf(&xone::XOneTrade::Trace), init + 4);
}

}  // namespace
