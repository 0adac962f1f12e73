// XOneGateway's commission and margin from the rate cache (filled directly
// here; the rate replies that fill it are the queries' part): the fee split
// between close-today and close rates by the units opened today, a fill
// priced twice, the margins of futures, loaded holdings and options.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestLoader.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "XOneDepthRecord.h"
#include "XOneTrade.h"
#include "korvane/LogApi.h"
#include "korvane/VornApi.h"
#include "xone/Fills.h"

using gateway::copy_field;

namespace {

class RateTrade : public xonetest::DepthRecord<xone::XOneTrade> {
 public:
  ~RateTrade() override { Shutdown(); }
};

// The hub and a log service whose lines the test reads.
class RatesLoader : public ctptest::TestLoader<ctptest::HubOrderData>, public ILogClient {
 public:
  void* CreatePluginApi(const wchar_t* name, const wchar_t* version) override {
    if (std::wstring(name) == L"LogServer") return static_cast<ILogClient*>(this);
    return TestLoader::CreatePluginApi(name, version);
  }
  TLog* OpenLog(const wchar_t*, bool, bool, bool) override { return reinterpret_cast<TLog*>(this); }
  void WriteLog(TLog*, char, int, const char* data, int length) override {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(data, static_cast<size_t>(length));
  }
  std::mutex lock;
  std::vector<std::string> lines;
};

class XOneRates : public ::testing::Test {
 protected:
  void SetUp() override {
    trade_ = std::make_unique<RateTrade>();
    trade_->Init(&loader_);
    commodity_.Core.ContractSize = 10;
    commodity_.Core.CoverMode = 'N';
  }
  korvane::TMatch Fill(const char* id, const char* exchange, const char* code, char direction, char offset,
                       double price, int qty) {
    XOneTradePlatform::CThostFtdcTradeField t{};
    copy_field(t.InvestorID, "10001");
    copy_field(t.ExchangeID, exchange);
    copy_field(t.InstrumentID, code);
    copy_field(t.TradeID, id);
    t.Direction = direction;
    t.OffsetFlag = offset;
    t.HedgeFlag = '1';
    t.Price = price;
    t.Volume = qty;
    copy_field(t.TradeDate, "20230601");
    korvane::TMatch m{};
    xone::fill_to_local(m, t, "xone", nullptr);
    m.Commodity = &commodity_;
    return m;
  }
  gateway::RateEntry Fees() {
    gateway::RateEntry e;
    e.param.OpenFeeRate = 0.0001;
    e.param.OpenFeePerLot = 2;
    e.param.CloseTodayFeeRate = 0.0003;
    e.param.CloseTodayFeePerLot = 0;
    e.param.CloseFeeRate = 0;
    e.param.CloseFeePerLot = 1;
    e.feeSet = true;
    return e;
  }
  RatesLoader loader_;
  korvane::TCommodity commodity_{};
  std::unique_ptr<RateTrade> trade_;
};

TEST_F(XOneRates, FeesByOffsetAndTheUnitsOpenedToday) {
  EXPECT_EQ(xone::XOneTrade::rate_key("10001", "SHFE", "cu2309", 'T'), "10001^SHFE^cu2309^1");
  EXPECT_EQ(xone::XOneTrade::rate_key("10001", "SHFE", "cu2309", 'N'), "10001^SHFE^cu2309^");
  trade_->StoreRates("10001^SHFE^cu2309^1", Fees());
  // Open 3 at 4000, size 10: 3 x (0.0001 x 4000 x 10 + 2).
  EXPECT_DOUBLE_EQ(trade_->get_fee(Fill("1", "SHFE", "cu2309", '0', '0', 4000, 3)), 18);
  EXPECT_DOUBLE_EQ(trade_->get_fee(Fill("2", "SHFE", "cu2309", '0', '0', 4000, 2)), 12);
  // 5 opened today, a close of 8 without close-today distinction: 5 at the
  // close-today rates, 3 at the close rates; priced again it is the same.
  const korvane::TMatch close = Fill("3", "SHFE", "cu2309", '1', '1', 5000, 8);
  const double expected = 5 * (0.0003 * 5000 * 10) + 3 * 1.0;
  EXPECT_DOUBLE_EQ(trade_->get_fee(close), expected);
  EXPECT_DOUBLE_EQ(trade_->get_fee(close), expected) << "the repricing counts the fill once";
  // Everything opened today is closed now: the next close pays close rates.
  EXPECT_DOUBLE_EQ(trade_->get_fee(Fill("4", "SHFE", "cu2309", '1', '1', 5000, 1)), 1.0);
  // With close-today told apart, the offset decides.
  commodity_.Core.CoverMode = 'T';
  EXPECT_DOUBLE_EQ(trade_->get_fee(Fill("5", "SHFE", "cu2309", '1', '3', 5000, 1)), 0.0003 * 5000 * 10);
  EXPECT_DOUBLE_EQ(trade_->get_fee(Fill("6", "SHFE", "cu2309", '1', '1', 5000, 1)), 1.0);
  // No rates, no commodity: 0.
  EXPECT_EQ(trade_->get_fee(Fill("7", "SHFE", "cu2310", '0', '0', 5000, 1)), 0);
  korvane::TMatch orphan = Fill("8", "SHFE", "cu2309", '0', '0', 5000, 1);
  orphan.Commodity = nullptr;
  EXPECT_EQ(trade_->get_fee(orphan), 0);
}

korvane::TPosition Holding(const korvane::TMatch& fill, const korvane::TCommodity* commodity) {
  korvane::TPosition p{};
  std::memcpy(&p, &fill, sizeof(gateway::SingleLeg));
  copy_field(p.UserNo, "10001");
  p.Direct = fill.Direct;
  p.Hedge = fill.Hedge;
  p.OpenPrice = fill.MatchPrice;
  p.PositionQty = fill.MatchQty;
  p.Commodity = commodity;
  return p;
}

TEST_F(XOneRates, MarginsOfFuturesLoadedHoldingsAndOptions) {
  gateway::RateEntry margins;
  margins.param.SpecLongMarginRate = 0.1;
  margins.param.SpecShortMarginRate = 0.12;
  margins.param.SpecLongMarginPerLot = 5;
  margins.specMarginSet = true;
  trade_->StoreRates("10001^SHFE^cu2309^1", margins);
  korvane::TPosition p = Holding(Fill("1", "SHFE", "cu2309", '0', '0', 4000, 2), &commodity_);
  EXPECT_DOUBLE_EQ(trade_->get_desposit(p), (4000 * 10 * 0.1 + 5) * 2);
  p.Direct = 'S';
  EXPECT_DOUBLE_EQ(trade_->get_desposit(p), 4000 * 10 * 0.12 * 2);
  // Loaded and untouched: the broker's margin stays until a fill takes units.
  p.PrePositionQty = 2;
  p.Deposit = 777;
  EXPECT_EQ(trade_->get_desposit(p), 777);
  p.PositionQty = 1;
  EXPECT_DOUBLE_EQ(trade_->get_desposit(p), 4000 * 10 * 0.12 * 1);

  // Options: bought ones need none; a sold one counts its premium and the
  // underlying's margin by its exchange's rule (the key drops the option part).
  korvane::TPosition call = Holding(Fill("2", "SHFE", "cu2309C90000", '0', '0', 50, 1), &commodity_);
  EXPECT_EQ(call.Contract.CommodityType, 'O');
  EXPECT_EQ(trade_->get_desposit(call), 0);
  call.Direct = 'S';
  // Without the underlying's price: 0 and a depth query each time.
  EXPECT_EQ(trade_->get_desposit(call), 0);
  gateway::SingleLeg future{};
  std::memcpy(&future, &call, sizeof future);
  future.CommodityType = 'F';
  std::memset(future.StrikePrice, 0, sizeof future.StrikePrice);
  future.CallOrPutFlag = 'N';
  trade_->set_last_price(xone::LegCode(future), 68000);
  const double premium = 50 * 10 * 1;
  const double j = (68000 * 10 * 0.12) * 1;
  const double outOfMoney = 1 * 10 * (90000 - 68000);
  EXPECT_DOUBLE_EQ(trade_->get_desposit(call), premium + std::max(0.5 * j, j - 0.5 * outOfMoney))
      << "deep out of the money: premium and half the future's margin";
}

// A sold option's margin by its exchange's rule, from the underlying
// future's last price: U the future's price, K the strike, J the future's
// margin, H the amount out of the money.
TEST_F(XOneRates, SoldOptionMarginsByExchange) {
  const double m = 10, r = 0.12, v = 3, premiumPrice = 50;
  const int q = 2;
  struct Case {
    const char* exchange;  // as the API names it
    const char* code;
    const char* key;  // the rate key's contract part
    double u, k;
    bool call;
  } cases[] = {
      {"CZCE", "SR401P6000", "SR401", 6200, 6000, false},      // out of the money
      {"CZCE", "SR401C6000", "SR401", 6200, 6000, true},       // in the money
      {"DCE", "m2309-P-3000", "m2309", 2900, 3000, false},
      {"CFFEX", "IO2306-P-3800", "IO2306", 4000, 3800, false},
      {"CFFEX", "IO2306-C-3800", "IO2306", 3700, 3800, true},
      {"CFFEX", "IO2306-C-3800", "IO2306", 2000, 3800, true},  // far out: half the future's margin
      {"SHFE", "cu2309C70000", "cu2309", 68000, 70000, true},
      {"INE", "sc2309C600", "sc2309", 550, 600, true},          // the premium alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    gateway::RateEntry rates;
    rates.param.SpecShortMarginRate = r;
    rates.param.SpecShortMarginPerLot = v;
    rates.specMarginSet = true;
    trade_->StoreRates(std::string("10001^") + c.exchange + "^" + c.key + "^1", rates);
    korvane::TPosition sold = Holding(Fill("9", c.exchange, c.code, '1', '0', premiumPrice, q), &commodity_);
    ASSERT_EQ(sold.Contract.CommodityType, 'O');
    sold.Direct = 'S';
    gateway::SingleLeg future{};
    std::memcpy(&future, &sold, sizeof future);
    future.CommodityType = 'F';
    std::memset(future.StrikePrice, 0, sizeof future.StrikePrice);
    future.CallOrPutFlag = 'N';
    trade_->set_last_price(xone::LegCode(future), c.u);
    const double premium = premiumPrice * m * q;
    const double j = (c.u * m * r + v) * q;
    const double h = q * m * (c.call ? std::max(c.k - c.u, 0.0) : std::max(c.u - c.k, 0.0));
    const std::string exchange = c.exchange;
    double expected = premium;
    if (exchange == "CZCE" || exchange == "DCE") expected = premium + j - std::min(j, h) / 2;
    if (exchange == "CFFEX")
      expected = c.call ? premium + std::max(j - h, 0.5 * j) : premium + std::max(j - h, 0.5 * (c.k * m * r + v) * q);
    if (exchange == "SHFE") expected = premium + std::max(0.5 * j, j - 0.5 * h);
    EXPECT_DOUBLE_EQ(trade_->get_desposit(sold), expected);
  }
}

TEST_F(XOneRates, AMissingUnderlyingPriceAsksItsDepthAndLogsEachTime) {
  gateway::RateEntry rates;
  rates.param.SpecShortMarginRate = 0.12;
  rates.specMarginSet = true;
  trade_->StoreRates("10001^DCE^m2309^1", rates);
  korvane::TPosition sold = Holding(Fill("9", "DCE", "m2309-P-3000", '1', '0', 50, 1), &commodity_);
  sold.Direct = 'S';
  size_t before;
  {
    std::lock_guard<std::mutex> g(loader_.lock);
    before = loader_.lines.size();
  }
  EXPECT_EQ(trade_->get_desposit(sold), 0);
  EXPECT_EQ(trade_->get_desposit(sold), 0);
  std::vector<std::string> depths;
  ASSERT_TRUE(trade_->WaitDepths(2, &depths));
  EXPECT_EQ(depths, (std::vector<std::string>{"DCE m2309", "DCE m2309"}));
  std::lock_guard<std::mutex> g(loader_.lock);
  int quoteLines = 0;
  for (size_t i = before; i < loader_.lines.size(); ++i)
    quoteLines += loader_.lines[i].find(" quote not exist at ") != std::string::npos &&
                  loader_.lines[i].find("func XOneTrade::get_desposit") != std::string::npos;
  EXPECT_EQ(quoteLines, 2);
}

}  // namespace
