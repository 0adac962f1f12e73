// What the exchange refuses of an order, through the trader stand-ins
// against a running simfront: a limit price beyond the day's upper or lower
// limit and a volume outside the contract's per-order range. A refusal is
// the error answer, the refusal return and the refused order's return, and
// it leaves the book, the frozen funds and the position as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "TraderClient.h"

namespace simtest {
namespace {

constexpr int kPriceOutOfLimit = 91;
constexpr int kVolumeOverMax = 92;
constexpr int kVolumeUnderMin = 93;

std::string TextOf(int error) {
  switch (error) {
    case kPriceOutOfLimit: return "CTP:报单价格超出涨跌停板";
    case kVolumeOverMax: return "CTP:报单数量超过单笔最大下单量";
    case kVolumeUnderMin: return "CTP:报单数量低于单笔最小下单量";
    default: return "";
  }
}

// The tests' fixed list with order volumes of their own: copper up to 10
// lots a market order and 20 a limit order, soybean meal at least 2 and 3;
// the other products keep 1 to 1000.
std::string InstrumentsWithVolumes(const std::string& dir) {
  std::ifstream in(std::string(KORVANE_DIST) + "/config/simfront/instruments-fixed.csv");
  std::stringstream text;
  text << in.rdbuf() << "\nV,SHFE,cu,10,20\nV,DCE,m,50,50,2,3\n";
  std::string path = dir + "/instruments-volumes.csv";
  std::ofstream(path) << text.str();
  return path;
}

// Where a case's limit price lies: at a limit, plus some ticks.
enum class From { Lower, Upper, Market };

struct LimitCase {
  const char* name;
  const char* instrument;
  char direction;
  From from;
  int ticks;  // added to the limit
  int volume;
  int error;  // 0: accepted
};

// simfront on the list above, and 10001 logged in with the settlement confirmed.
class ExchangeLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    front_ = std::make_unique<SimFrontProcess>("", std::vector<std::string>{"--instruments", InstrumentsWithVolumes(dir_)});
    std::string error;
    ASSERT_TRUE(front_->Start(&error)) << error;
    client_ = std::make_unique<TraderClient>("thosttraderapi_ctv6", CTP_TRADER_FACTORY_SYMBOL);
    ASSERT_TRUE(client_->Connect(front_->FrontAddress()));
    login_ = client_->Login("10001").As<CThostFtdcRspUserLoginField>();
    client_->Confirm("10001");
  }
  void TearDown() override {
    client_.reset();
    front_.reset();
    RemoveTree(dir_);
  }
  CThostFtdcDepthMarketDataField DepthOf(const std::string& instrument) {
    CThostFtdcQryDepthMarketDataField q{};
    sim::CopyText(q.InstrumentID, instrument);
    int id = ++client_->requestId;
    EXPECT_EQ(client_->api->ReqQryDepthMarketData(&q, id), 0);
    std::vector<Event> answer;
    EXPECT_TRUE(client_->spi.log.Answer("OnRspQryDepthMarketData", id, &answer));
    return answer.empty() ? CThostFtdcDepthMarketDataField{} : answer[0].As<CThostFtdcDepthMarketDataField>();
  }
  // The word after `key` in a control answer ("OK margin m fee f frozen z ...").
  std::string Word(const std::string& answer, const std::string& key) {
    std::istringstream in(answer);
    for (std::string w; in >> w;)
      if (w == key && in >> w) return w;
    return "?";
  }
  // Expects the three callbacks of a refusal of the order with that ref.
  void ExpectRefused(int ref, const std::string& instrument, int error) {
    char refText[16];
    std::snprintf(refText, sizeof refText, "%012d", ref);
    Event rsp, errRtn, rtn;
    ASSERT_TRUE(client_->spi.log.Next("OnRspOrderInsert", &rsp, 15000, [&](const Event& x) { return x.requestId == ref; }));
    EXPECT_EQ(rsp.errorId, error);
    EXPECT_EQ(rsp.errorMsg, TextOf(error));
    ASSERT_TRUE(client_->spi.log.Next("OnErrRtnOrderInsert", &errRtn, 15000, [&](const Event& x) {
      return std::string(x.As<CThostFtdcInputOrderField>().OrderRef) == refText;
    }));
    EXPECT_EQ(errRtn.errorId, error);
    EXPECT_EQ(errRtn.errorMsg, TextOf(error));
    EXPECT_EQ(std::string(errRtn.As<CThostFtdcInputOrderField>().InstrumentID), instrument);
    ASSERT_TRUE(client_->spi.log.Next("OnRtnOrder", &rtn, 15000, [&](const Event& x) {
      return std::string(x.As<CThostFtdcOrderField>().OrderRef) == refText;
    }));
    auto r = rtn.As<CThostFtdcOrderField>();
    EXPECT_EQ(r.OrderStatus, '4');
    EXPECT_EQ(r.OrderSubmitStatus, '4');
    EXPECT_EQ(std::string(r.StatusMsg), TextOf(error));
    EXPECT_EQ(r.FrontID, login_.FrontID);
    EXPECT_EQ(r.SessionID, login_.SessionID);
  }

  std::string dir_;
  std::unique_ptr<SimFrontProcess> front_;
  std::unique_ptr<TraderClient> client_;
  CThostFtdcRspUserLoginField login_{};
};

class ExchangeLimitsTest : public ExchangeLimits, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ExchangeLimitsTest, RefusesWhatTheExchangeRefusesAndTakesTheRest) {
  const LimitCase& k = GetParam();
  auto depth = DepthOf(k.instrument);
  ASSERT_GT(depth.UpperLimitPrice, depth.LowerLimitPrice);
  const double tick = std::string(k.instrument) == "cu2309" ? 10 : 1;
  auto o = MakeOrder("10001", k.instrument, k.direction, '0', 0, k.volume, 7);
  if (k.from == From::Market) {
    o.OrderPriceType = '1';
    o.TimeCondition = '1';
  } else {
    o.LimitPrice = (k.from == From::Lower ? depth.LowerLimitPrice : depth.UpperLimitPrice) + k.ticks * tick;
  }
  const std::string funds = front_->Control("funds 10001");
  const std::string position = front_->Control("position 10001 " + std::string(k.instrument));
  ASSERT_EQ(funds.rfind("OK ", 0), 0u) << funds;
  ASSERT_EQ(client_->api->ReqOrderInsert(&o, 7), 0);

  if (k.error == 0) {
    // Taken: the exchange's return comes, no error answer.
    Event e;
    ASSERT_TRUE(client_->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) {
      char st = x.As<CThostFtdcOrderField>().OrderStatus;
      return st == '3' || st == '0' || st == '5' || st == '4';
    }));
    EXPECT_NE(e.As<CThostFtdcOrderField>().OrderStatus, '4') << e.As<CThostFtdcOrderField>().StatusMsg;
    EXPECT_EQ(client_->spi.log.Count("OnRspOrderInsert"), 0);
    return;
  }
  ExpectRefused(7, k.instrument, k.error);
  // Nothing of it reached the book: nothing frozen, nothing filled (an
  // order beyond the far limit would have crossed the book at once), and
  // there is no working order to cancel.
  EXPECT_EQ(Word(front_->Control("funds 10001"), "frozen"), Word(funds, "frozen"));
  // The position's lots and margin (its profit moves with the market).
  const std::string after = front_->Control("position 10001 " + std::string(k.instrument));
  EXPECT_EQ(Word(after, "long"), Word(position, "long")) << after;
  EXPECT_EQ(Word(after, "margin"), Word(position, "margin")) << after;
  EXPECT_EQ(client_->spi.log.Count("OnRtnTrade"), 0);
  CThostFtdcInputOrderActionField a{};
  sim::CopyText(a.BrokerID, "9999");
  sim::CopyText(a.InvestorID, "10001");
  sim::CopyText(a.OrderRef, o.OrderRef);
  a.FrontID = login_.FrontID;
  a.SessionID = login_.SessionID;
  a.ActionFlag = '0';
  ASSERT_EQ(client_->api->ReqOrderAction(&a, 8), 0);
  Event cancel;
  ASSERT_TRUE(client_->spi.log.Next("OnRspOrderAction", &cancel));
  EXPECT_NE(cancel.errorId, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ExchangeLimitsTest,
    ::testing::Values(
        // The day's limits of copper.
        LimitCase{"BuyInsideTheBandRests", "cu2309", '0', From::Lower, 1, 1, 0},
        LimitCase{"BuyAtTheLowerLimitRests", "cu2309", '0', From::Lower, 0, 1, 0},
        LimitCase{"SellAtTheUpperLimitRests", "cu2309", '1', From::Upper, 0, 1, 0},
        LimitCase{"BuyAtTheUpperLimitFills", "cu2309", '0', From::Upper, 0, 1, 0},
        LimitCase{"SellAtTheLowerLimitFills", "cu2309", '1', From::Lower, 0, 1, 0},
        LimitCase{"BuyATickBelowTheLowerLimit", "cu2309", '0', From::Lower, -1, 1, kPriceOutOfLimit},
        LimitCase{"BuyATickAboveTheUpperLimit", "cu2309", '0', From::Upper, 1, 1, kPriceOutOfLimit},
        LimitCase{"SellATickBelowTheLowerLimit", "cu2309", '1', From::Lower, -1, 1, kPriceOutOfLimit},
        LimitCase{"SellATickAboveTheUpperLimit", "cu2309", '1', From::Upper, 1, 1, kPriceOutOfLimit},
        // Copper's per-order maximums: 20 a limit order, 10 a market order.
        LimitCase{"LimitAtTheMaximum", "cu2309", '0', From::Lower, 0, 20, 0},
        LimitCase{"LimitOverTheMaximum", "cu2309", '0', From::Lower, 0, 21, kVolumeOverMax},
        LimitCase{"MarketAtTheMaximum", "cu2309", '0', From::Market, 0, 10, 0},
        LimitCase{"MarketOverTheMaximum", "cu2309", '0', From::Market, 0, 11, kVolumeOverMax},
        // Rebar keeps 1000: over it the volume is refused before the funds are looked at.
        LimitCase{"DefaultMaximumBeforeFunds", "rb2310", '0', From::Lower, 0, 1001, kVolumeOverMax},
        // Soybean meal's minimums: 3 a limit order, 2 a market order.
        LimitCase{"LimitUnderTheMinimum", "m2309", '0', From::Lower, 0, 2, kVolumeUnderMin},
        LimitCase{"LimitAtTheMinimum", "m2309", '0', From::Lower, 0, 3, 0},
        LimitCase{"MarketUnderTheMinimum", "m2309", '0', From::Market, 0, 1, kVolumeUnderMin},
        LimitCase{"MarketAtTheMinimum", "m2309", '0', From::Market, 0, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A modify is held to the same limits: beyond the band or over the
// maximum it is refused and the order keeps working at its price.
TEST_F(ExchangeLimits, ModifyBeyondTheLimitsIsRefusedAndTheOrderWorksOn) {
  auto depth = DepthOf("cu2309");
  auto o = MakeOrder("10001", "cu2309", '0', '0', depth.LowerLimitPrice, 2, 11);
  ASSERT_EQ(client_->api->ReqOrderInsert(&o, 11), 0);
  Event e;
  ASSERT_TRUE(client_->spi.log.Next("OnRtnOrder", &e, 15000, [](const Event& x) { return x.As<CThostFtdcOrderField>().OrderStatus == '3'; }));
  auto resting = e.As<CThostFtdcOrderField>();
  const std::string frozen = Word(front_->Control("funds 10001"), "frozen");

  CThostFtdcInputOrderActionField a{};
  sim::CopyText(a.BrokerID, "9999");
  sim::CopyText(a.InvestorID, "10001");
  sim::CopyText(a.ExchangeID, resting.ExchangeID);
  sim::CopyText(a.OrderSysID, resting.OrderSysID);
  a.ActionFlag = '3';
  struct Modify {
    double price;
    int volume;
    int error;
  } modifies[] = {{depth.LowerLimitPrice - 10, 0, kPriceOutOfLimit},
                  {depth.UpperLimitPrice + 10, 0, kPriceOutOfLimit},
                  {depth.LowerLimitPrice + 10, 21, kVolumeOverMax}};
  int id = 20;
  for (const Modify& m : modifies) {
    a.LimitPrice = m.price;
    a.VolumeChange = m.volume;
    ASSERT_EQ(client_->api->ReqOrderAction(&a, ++id), 0);
    ASSERT_TRUE(client_->spi.log.Next("OnRspOrderAction", &e));
    EXPECT_EQ(e.requestId, id);
    EXPECT_EQ(e.errorId, m.error) << m.price;
    EXPECT_EQ(e.errorMsg, TextOf(m.error));
    ASSERT_TRUE(client_->spi.log.Next("OnErrRtnOrderAction", &e));
    EXPECT_EQ(e.errorId, m.error);
  }
  EXPECT_EQ(Word(front_->Control("funds 10001"), "frozen"), frozen);
  EXPECT_EQ(client_->spi.log.Count("OnRtnTrade"), 0);  // the one above the upper limit never crossed

  // Inside the limits the modify is taken, and the order still works.
  a.LimitPrice = depth.LowerLimitPrice + 10;
  a.VolumeChange = 20;
  ASSERT_EQ(client_->api->ReqOrderAction(&a, ++id), 0);
  ASSERT_TRUE(client_->spi.log.Next("OnRspOrderAction", &e));
  EXPECT_EQ(e.errorId, 0) << e.errorMsg;
  ASSERT_TRUE(client_->spi.log.Next("OnRtnOrder", &e, 15000, [&](const Event& x) {
    auto r = x.As<CThostFtdcOrderField>();
    return r.BrokerOrderSeq == resting.BrokerOrderSeq && r.LimitPrice == depth.LowerLimitPrice + 10;
  }));
  EXPECT_EQ(e.As<CThostFtdcOrderField>().VolumeTotal, 20);
}

// The stock-option front reaches the same exchange and refuses the same way.
TEST(ExchangeLimitsOptionFront, OptionBeyondItsLimitIsRefused) {
  SimFrontProcess front;
  std::string error;
  ASSERT_TRUE(front.Start(&error)) << error;
  SoptTraderClient c("thosttraderapi_etf", CTP_SOPT_TRADER_FACTORY_SYMBOL);
  ASSERT_TRUE(c.Connect(front.FrontAddress()));
  ASSERT_EQ(c.Login("20001", "sim123456", "2001").errorId, 0);
  c.Confirm("20001", "2001");
  CThostFtdcQryDepthMarketDataField q{};
  sim::CopyText(q.InstrumentID, "10005001");
  ASSERT_EQ(c.api->ReqQryDepthMarketData(&q, 1), 0);
  std::vector<Event> answer;
  ASSERT_TRUE(c.spi.log.Answer("OnRspQryDepthMarketData", 1, &answer));
  ASSERT_FALSE(answer.empty());
  auto depth = answer[0].As<CThostFtdcDepthMarketDataField>();
  auto o = MakeOrder("20001", "10005001", '0', '0', depth.UpperLimitPrice + 0.0001, 1, 3);
  sim::CopyText(o.BrokerID, "2001");
  ASSERT_EQ(c.api->ReqOrderInsert(&o, 3), 0);
  Event rsp, errRtn, rtn;
  ASSERT_TRUE(c.spi.log.Next("OnRspOrderInsert", &rsp));
  EXPECT_EQ(rsp.errorId, kPriceOutOfLimit);
  EXPECT_EQ(rsp.errorMsg, TextOf(kPriceOutOfLimit));
  ASSERT_TRUE(c.spi.log.Next("OnErrRtnOrderInsert", &errRtn));
  EXPECT_EQ(errRtn.errorId, kPriceOutOfLimit);
  ASSERT_TRUE(c.spi.log.Next("OnRtnOrder", &rtn));
  EXPECT_EQ(rtn.As<CThostFtdcOrderField>().OrderStatus, '4');
  EXPECT_EQ(c.spi.log.Count("OnRtnTrade"), 0);
  EXPECT_EQ(front.Control("fills 20001"), "OK 0") << "a refused order trades nothing";
  // At the limit it is taken (and buys the resting ask).
  o.LimitPrice = depth.UpperLimitPrice;
  sim::CopyText(o.OrderRef, "000000000004");
  ASSERT_EQ(c.api->ReqOrderInsert(&o, 4), 0);
  ASSERT_TRUE(c.spi.log.Next("OnRtnTrade", &rtn));
  EXPECT_LE(rtn.As<CThostFtdcTradeField>().Price, depth.UpperLimitPrice);
  // The control port counts the account's trade of the day, and none of another's.
  EXPECT_EQ(front.Control("fills 20001"), "OK 1");
  EXPECT_EQ(front.Control("fills 10001"), "OK 0");
  EXPECT_EQ(front.Control("fills"), "ERR fills <user>");
}

}  // namespace
}  // namespace simtest
