// The market-data stand-ins against simfront: depth records for the
// subscribed contracts only, in the layouts the quote source reads, agreeing
// with fill prices; the 6.3 build's callback table and record; reconnection.
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <string>
#include <tuple>

#include "TraderClient.h"
#include "ctp/CtpMdApi.h"

namespace simtest {
namespace {

using MdFactory = CThostFtdcMdApi* (*)(const char*, bool, bool);

// Each callback becomes a log entry under the callback's own name, which is how a test waits for
// it. Depth pushes answer no request, so they are logged without response info, with request id 0
// and as last.
class RecordingMdSpi : public CThostFtdcMdSpi {
 public:
  EventLog log;
  void OnFrontConnected() override { log.AddPlain("OnFrontConnected", 0); }
  void OnFrontDisconnected(int reason) override { log.AddPlain("OnFrontDisconnected", reason); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspUserLogin", r, i, id, last);
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspSubMarketData", r, i, id, last);
  }
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* d) override { log.Add("OnRtnDepthMarketData", d, nullptr, 0, true); }
};

// A class of its own because this build calls a different callback table and passes a shorter
// depth record. It does not override OnFrontDisconnected, so a dropped link leaves no entry in
// this log.
class RecordingMdSpi63 : public CThostFtdcMdSpi63 {
 public:
  EventLog log;
  void OnFrontConnected() override { log.AddPlain("OnFrontConnected", 0); }
  void OnRspUserLogin(CThostFtdcRspUserLoginField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspUserLogin", r, i, id, last);
  }
  void OnRspSubMarketData(CThostFtdcSpecificInstrumentField* r, CThostFtdcRspInfoField* i, int id, bool last) override {
    log.Add("OnRspSubMarketData", r, i, id, last);
  }
  // Taking the 63 struct here makes the logged record that struct's size, which the build 6.3 test
  // checks before it reads any field.
  void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField63* d) override { log.Add("OnRtnDepthMarketData", d, nullptr, 0, true); }
};

// One market-data session for the length of a scope, usable with either callback table. The
// constructor only starts the connection; the caller still has to wait for OnFrontConnected, which
// LoginAndSubscribe does first.
template <class Spi>
struct MdClient {
  MdClient(const std::string& library, const std::string& address) : flow(MakeTempDir()) {
    std::string error;
    auto factory = reinterpret_cast<MdFactory>(LoadStandIn(library, CTP_MD_FACTORY_SYMBOL, &error));
    EXPECT_NE(factory, nullptr) << error;
    api = factory(flow.c_str(), false, false);
    // The 6.3 caller hands its own callback table through the same slot.
    api->RegisterSpi(reinterpret_cast<CThostFtdcMdSpi*>(&spi));
    // RegisterFront takes a writable char*, so the const address is copied into a local string.
    std::string a = address;
    api->RegisterFront(a.data());
    // Init comes last because it starts the connection: the callbacks and the address must be
    // registered by then, or the first OnFrontConnected could be missed.
    api->Init();
  }
  // The order matters. Callbacks are detached before the release because spi is destroyed right
  // after this body, and the flow directory goes last, once the api that was given it has been
  // released.
  ~MdClient() {
    api->RegisterSpi(nullptr);
    api->Release();
    RemoveTree(flow);
  }
  // Runs the whole opening sequence and returns false at the first step that fails or is not
  // answered. The ids come by value because the api wants writable char pointers, which point into
  // these strings. One answer is awaited per id, but its errorId is not looked at: true means
  // every id was answered, not that each was accepted.
  bool LoginAndSubscribe(std::vector<std::string> ids) {
    if (!spi.log.Next("OnFrontConnected", nullptr)) return false;
    CThostFtdcReqUserLoginField r{};
    sim::CopyText(r.BrokerID, "9999");
    sim::CopyText(r.UserID, "md");
    if (api->ReqUserLogin(&r, 1) != 0) return false;
    Event e;
    if (!spi.log.Next("OnRspUserLogin", &e) || e.errorId != 0) return false;
    std::vector<char*> p;
    for (auto& id : ids) p.push_back(id.data());
    if (api->SubscribeMarketData(p.data(), static_cast<int>(p.size())) != 0) return false;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (!spi.log.Next("OnRspSubMarketData", &e)) return false;
    }
    return true;
  }
  std::string flow;
  CThostFtdcMdApi* api = nullptr;
  Spi spi;
};

class MarketDataTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a front that
  // did not start.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(front.Start(&error)) << error;
  }
  // gtest builds a new fixture for each test, so every test gets its own process with default
  // settings. Tests that need a long tick start a second front beside it.
  SimFrontProcess front;
};

TEST_F(MarketDataTest, SubscribedContractsOnly) {
  MdClient<RecordingMdSpi> md("thostmduserapi_se", front.FrontAddress());
  ASSERT_TRUE(md.LoginAndSubscribe({"cu2309", "SP a2305&a2309"}));
  std::set<std::string> seen;
  // Comparing the set after 40 pushes catches both a contract nobody subscribed to and a
  // subscribed one that stays silent, provided each of the two moves at least once in that span.
  for (int i = 0; i < 40; ++i) {
    Event e;
    ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &e));
    auto d = e.As<CThostFtdcDepthMarketDataField>();
    seen.insert(d.InstrumentID);
    EXPECT_STREQ(d.TradingDay, "20230601");
    // DBL_MAX is how CTP marks a price that does not exist yet; during the trading day there is
    // neither a close nor a settlement.
    EXPECT_EQ(d.ClosePrice, DBL_MAX);
    EXPECT_EQ(d.SettlementPrice, DBL_MAX);
    EXPECT_LT(d.BidPrice1, d.AskPrice1);
    EXPECT_GT(d.BidVolume1, 0);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"cu2309", "SP a2305&a2309"}));

}

TEST(MarketDataClock, TheUpdateTimeIsTheClocksTimeOfDayWithLeadingZeros) {
  // Started at 09:03:05: a push of the first minute says 09:03:0s or
  // 09:03:ss, each part two digits and in that order.
  SimFrontProcess front("", {"--start-time", "20230601090305"});
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  MdClient<RecordingMdSpi> md("thostmduserapi_se", front.FrontAddress());
  ASSERT_TRUE(md.LoginAndSubscribe({"cu2309"}));
  Event e;
  ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &e));
  auto d = e.As<CThostFtdcDepthMarketDataField>();
  const std::string at = d.UpdateTime;
  ASSERT_EQ(at.size(), 8u) << at;
  // The clock starts at 09:03:05, so the first push has 55 seconds to arrive before the minute
  // changes and this prefix no longer holds.
  EXPECT_EQ(at.substr(0, 6), "09:03:") << at;
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(at[6])) && std::isdigit(static_cast<unsigned char>(at[7]))) << at;
  // Comparing as text works only because both sides are two digits: "07" and "12" sort after "05",
  // while an unpadded "7" would not have passed the size check.
  EXPECT_GE(at.substr(6), "05") << at;
  EXPECT_GE(d.UpdateMillisec, 0);
  EXPECT_LT(d.UpdateMillisec, 1000);
}

TEST_F(MarketDataTest, LastPriceOfTheFillPushIsTheFillPrice) {
  // Without the walk moving (a very long tick), the push after a fill
  // carries the fill's price and volume.
  SimFrontProcess slow("", {"--tick-ms", "600000"});
  std::string error;
  ASSERT_TRUE(slow.Start(&error)) << error;
  ASSERT_EQ(slow.Control("tick"), "OK");  // lay out the simulated liquidity once
  MdClient<RecordingMdSpi> md("thostmduserapi_se", slow.FrontAddress());
  ASSERT_TRUE(md.LoginAndSubscribe({"m2309"}));
  Event first;
  ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &first));
  auto before = first.As<CThostFtdcDepthMarketDataField>();
  TraderClient c("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(slow.FrontAddress()));
  ASSERT_EQ(c.Login("10001").errorId, 0);
  c.Confirm("10001");
  // Two lots bought at the best ask must fill at that price, add 2 to Volume and take 2 from
  // AskVolume1. The exact differences rely on the ten-minute tick: no walk step comes between the
  // two pushes.
  auto o = MakeOrder("10001", "m2309", '0', '0', before.AskPrice1, 2, 1);
  ASSERT_EQ(c.api->ReqOrderInsert(&o, 1), 0);
  Event t;
  ASSERT_TRUE(c.spi.log.Next("OnRtnTrade", &t));
  EXPECT_DOUBLE_EQ(t.As<CThostFtdcTradeField>().Price, before.AskPrice1);
  Event e;
  ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &e));
  auto after = e.As<CThostFtdcDepthMarketDataField>();
  EXPECT_DOUBLE_EQ(after.LastPrice, before.AskPrice1);
  EXPECT_EQ(after.Volume, before.Volume + 2);
  EXPECT_EQ(after.AskVolume1, before.AskVolume1 - 2);
}

TEST_F(MarketDataTest, APriceStepTradesItsLotsAtTheLastAndOnlyThen) {
  // The walk left alone: each push follows one control step.
  SimFrontProcess slow("", {"--tick-ms", "600000"});
  std::string error;
  ASSERT_TRUE(slow.Start(&error)) << error;
  MdClient<RecordingMdSpi> md("thostmduserapi_se", slow.FrontAddress());
  ASSERT_TRUE(md.LoginAndSubscribe({"rb2310"}));
  Event first;
  ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &first));
  // Volume is cumulative, so the expected values count from this first push. Taking it here also
  // leaves the next push to be the one of the first step.
  const int volume = first.As<CThostFtdcDepthMarketDataField>().Volume;
  // A command gives last, bid, ask and, optionally, lots. With 3 lots the volume rises by 3;
  // without lots, or with 0, the price moves and the volume stays at +3; the final 1 makes it +4.
  const struct {
    const char* command;
    double last, bid, ask;
    int volume;
  } steps[] = {{"price rb2310 3705 3704 3706 3", 3705, 3704, 3706, volume + 3},
               {"price rb2310 3703 3702 3704", 3703, 3702, 3704, volume + 3},
               {"price rb2310 3701 3700 3702 0", 3701, 3700, 3702, volume + 3},
               {"price rb2310 3699 3698 3700 1", 3699, 3698, 3700, volume + 4}};
  for (const auto& step : steps) {
    ASSERT_EQ(slow.Control(step.command), "OK") << step.command;
    Event e;
    ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &e)) << step.command;
    const auto d = e.As<CThostFtdcDepthMarketDataField>();
    EXPECT_DOUBLE_EQ(d.LastPrice, step.last) << step.command;
    EXPECT_DOUBLE_EQ(d.BidPrice1, step.bid) << step.command;
    EXPECT_DOUBLE_EQ(d.AskPrice1, step.ask) << step.command;
    EXPECT_EQ(d.Volume, step.volume) << step.command;
  }
  // The prices repeat the last accepted step, so only the negative lot count can be the reason for
  // the refusal.
  EXPECT_EQ(slow.Control("price rb2310 3699 3698 3700 -1").rfind("ERR price", 0), 0u);
}

// A listed spread is named by its InstrumentID with its blank.
TEST_F(MarketDataTest, APriceStepNamesASpreadByItsTwoWords) {
  SimFrontProcess slow("", {"--tick-ms", "600000"});
  std::string error;
  ASSERT_TRUE(slow.Start(&error)) << error;
  MdClient<RecordingMdSpi> md("thostmduserapi_se", slow.FrontAddress());
  ASSERT_TRUE(md.LoginAndSubscribe({"SP a2305&a2309"}));
  Event first;
  ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &first));
  for (const auto& [command, last, bid, ask] :
       {std::tuple{"price SP a2305&a2309 104 103 105", 104.0, 103.0, 105.0},
        std::tuple{"price SP a2305&a2309 96 95 97", 96.0, 95.0, 97.0}}) {
    ASSERT_EQ(slow.Control(command), "OK") << command;
    Event e;
    ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &e)) << command;
    const auto d = e.As<CThostFtdcDepthMarketDataField>();
    EXPECT_STREQ(d.InstrumentID, "SP a2305&a2309");
    EXPECT_DOUBLE_EQ(d.LastPrice, last) << command;
    EXPECT_DOUBLE_EQ(d.BidPrice1, bid) << command;
    EXPECT_DOUBLE_EQ(d.AskPrice1, ask) << command;
  }
  // A single price after the name is a valid form, so it is the unlisted second leg that gets this
  // refused. The next command stops after the first word of a spread's name.
  EXPECT_EQ(slow.Control("price SP a2305&a2312 104").rfind("ERR price", 0), 0u);
  EXPECT_EQ(slow.Control("price SP").rfind("ERR price", 0), 0u);
}

TEST_F(MarketDataTest, Build63CallsItsOwnTableWithTheShortRecord) {
  MdClient<RecordingMdSpi63> md("thostmduserapi_se_63", front.FrontAddress());
  ASSERT_TRUE(md.LoginAndSubscribe({"IO2306-C-3800"}));
  Event e;
  ASSERT_TRUE(md.spi.log.Next("OnRtnDepthMarketData", &e));
  // Fatal on purpose: with another size, the raw offset and the cast below would read the wrong
  // bytes.
  ASSERT_EQ(e.record.size(), sizeof(CThostFtdcDepthMarketDataField63));
  // Reads the id from the raw bytes, independently of the struct. The trading day before it takes
  // eight digits and a terminator, bytes 0 to 8, so the id starts at byte 9.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.record.data() + 9)), "IO2306-C-3800");
  auto d = e.As<CThostFtdcDepthMarketDataField63>();
  EXPECT_GT(d.LastPrice, 0);
  EXPECT_EQ(d.ClosePrice, DBL_MAX);
  EXPECT_STREQ(d.ActionDay, "20230601");
}

TEST_F(MarketDataTest, ReconnectsByItselfAndConnectsAgain) {
  MdClient<RecordingMdSpi> md("thostmduserapi_se", front.FrontAddress());
  ASSERT_TRUE(md.LoginAndSubscribe({"cu2309"}));
  // The count of 1 shows that this client's link was the only one open on the front.
  ASSERT_EQ(front.Control("drop *"), "OK dropped 1");
  Event e;
  ASSERT_TRUE(md.spi.log.Next("OnFrontDisconnected", &e));
  // LoginAndSubscribe already took the first OnFrontConnected, so this one can only come from the
  // library reconnecting without another Init.
  EXPECT_TRUE(md.spi.log.Next("OnFrontConnected", nullptr));
}

TEST_F(MarketDataTest, UnknownContractIsRefused) {
  MdClient<RecordingMdSpi> md("thostmduserapi_se", front.FrontAddress());
  // The steps are done by hand because the test needs the errorId of the subscription answer,
  // which LoginAndSubscribe does not hand out.
  ASSERT_TRUE(md.spi.log.Next("OnFrontConnected", nullptr));
  CThostFtdcReqUserLoginField r{};
  ASSERT_EQ(md.api->ReqUserLogin(&r, 1), 0);
  ASSERT_TRUE(md.spi.log.Next("OnRspUserLogin", nullptr));
  char id[] = "zz0000";
  char* ids[] = {id};
  ASSERT_EQ(md.api->SubscribeMarketData(ids, 1), 0);
  Event e;
  ASSERT_TRUE(md.spi.log.Next("OnRspSubMarketData", &e));
  EXPECT_EQ(e.errorId, 16);
  // Proving that nothing arrives uses up the full wait whenever the test passes, hence the short
  // 300 ms.
  EXPECT_FALSE(md.spi.log.Next("OnRtnDepthMarketData", nullptr, 300));
}

}  // namespace
}  // namespace simtest
