// KingstarGateway beside CtpV6Gateway on one simfront: a sell of one account
// resting through the CTP adapter and a buy of another account through the
// Kingstar adapter meet at one price; an order the CTP adapter places for
// the Kingstar session's own account reaches it as another session's order,
// which it cancels with that session's reference.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CtpTestPlugin.h"
#include "KstSessionFixture.h"

namespace {

using gateway::copy_field;
using gateway::field_text;

// A logged-in CtpV6Gateway adapter of `user` on that simfront.
class CtpBeside {
 public:
  CtpBeside(const simtest::SimFrontProcess& front, const char* user) : plugin_("CtpV6Gateway", &loader_) {
    spi_.hub = &loader_.hub.data;
    copy_field(login_.Sign, "ctp");
    copy_field(login_.Address, "127.0.0.1");
    login_.Port = static_cast<uint16_t>(front.ports().front);
    copy_field(login_.BrokerNo, "9999");
    copy_field(login_.UserNo, user);
    copy_field(login_.Password, "sim123456");
    copy_field(login_.AuthCode, "0000000000000000");
    copy_field(login_.AppId, "hlxhfqyu_lilhlwv_6.5");
    loader_.hub.data.login = login_;
  }
  ~CtpBeside() {
    if (api_ != nullptr) (*api_)->Close(4);
  }
  ::testing::AssertionResult Open() {
    if (plugin_.install.handle() == nullptr) return ::testing::AssertionFailure() << "no CtpV6Gateway";
    api_ = std::make_unique<ctptest::Adapter>(plugin_, spi_);
    if ((*api_)->Open(&login_) != 0) return ::testing::AssertionFailure() << "Open refused";
    if (!ctptest::WaitForStatus(spi_, 26)) return ::testing::AssertionFailure() << "never ready";
    return ::testing::AssertionSuccess();
  }
  // The hub's order `id` placed through the adapter, once working.
  bool Place(std::uint32_t id, const korvane::TOrderInsert& in) {
    loader_.hub.data.NewOrder(id, in);
    korvane::TOrder order = *loader_.hub.data.GetOrder(id);
    return (*api_)->InsertOrder(&order, id) == 0 &&
           loader_.hub.data.WaitOrder(id, [](const korvane::TOrder& o) { return o.OrderState == '4'; });
  }
  Loader& loader() { return loader_; }

 private:
  Loader loader_;
  RecordingSpi spi_;
  ctptest::Plugin plugin_;
  TLogin login_{};
  std::unique_ptr<ctptest::Adapter> api_;
};

// A one-lot limit order on SR401.
korvane::TOrderInsert SugarOrder(const char* sign, const char* user, char direct, double price) {
  korvane::TOrderInsert in{};
  copy_field(in.Sign, sign);
  copy_field(in.Contract.ExchangeNo, "ZCE");
  in.Contract.CommodityType = 'F';
  copy_field(in.Contract.CommodityNo, "SR");
  copy_field(in.Contract.ContractNo1, "401");
  in.Contract.CallOrPutFlag1 = 'N';
  in.Contract.CallOrPutFlag2 = 'N';
  copy_field(in.UserNo, user);
  in.OrderType = '2';
  in.ValidType = '0';
  in.Direct = direct;
  in.Offset = 'O';
  in.Hedge = 'T';
  in.OrderPrice = price;
  in.OrderQty = 1;
  in.StrategyType = 'N';
  return in;
}

TEST_F(KstSession, AnOrderOfTheAccountPlacedThroughCtpIsAnotherSessionsAndCancelledWithItsReference) {
  ASSERT_TRUE(sim_.Control("price SR401 6000 5990 6010").rfind("OK", 0) == 0);
  TLogin kst = LoginFor("10001");
  auto& trade = Make(kst);
  ASSERT_EQ(trade.Open(&kst), 0);
  ASSERT_TRUE(WaitReady());
  CtpBeside ctp(sim_, "10001");
  ASSERT_TRUE(ctp.Open());
  ASSERT_TRUE(ctp.Place(7, SugarOrder("ctp", "10001", 'B', 5900)));
  // The stand-in hub numbers the order it was told of 1000.
  korvane::TOrder seen;
  ASSERT_TRUE(loader_.hub.data.WaitOrder(1000, [](const korvane::TOrder& o) { return o.OrderState == '4'; }, &seen));
  EXPECT_NE(field_text(seen.OrderNo), "");
  ASSERT_EQ(trade.CancelOrder(1000), 0);
  // simfront cancels it: the CTP adapter's order and the Kingstar hub's both end.
  EXPECT_TRUE(loader_.hub.data.WaitOrder(1000, [](const korvane::TOrder& o) { return o.OrderState == '9'; }));
  EXPECT_TRUE(ctp.loader().hub.data.WaitOrder(7, [](const korvane::TOrder& o) { return o.OrderState == '9'; }));
  EXPECT_EQ(loader_.hub.data.GetOrder(1001), nullptr) << "one hub order for it";
  trade.Close(4);
}

TEST_F(KstSession, ACtpSellAndAKingstarBuyFillAtOnePrice) {
  ::setenv("KORVANE_GATEWAY_WATCHDOG_MS", "5000", 1);
  // A market that stands still: its own liquidity would fill the buy first
  // once the price walk moves the ask below the resting sell.
  simtest::SimFrontProcess still("", {"--tick-ms", "86400000"});
  std::string error;
  ASSERT_TRUE(still.Start(&error)) << error;
  TLogin kst = LoginFor("10001");
  kst.Port = static_cast<uint16_t>(still.ports().kingstar);
  auto& trade = Make(kst);
  ASSERT_EQ(trade.Open(&kst), 0);
  ASSERT_TRUE(WaitReady());

  Loader ctpLoader;
  RecordingSpi ctpSpi;
  ctpSpi.hub = &ctpLoader.hub.data;
  ctptest::Plugin plugin("CtpV6Gateway", &ctpLoader);
  ASSERT_NE(plugin.install.handle(), nullptr);
  TLogin ctp{};
  copy_field(ctp.Sign, "ctp");
  copy_field(ctp.Address, "127.0.0.1");
  ctp.Port = static_cast<uint16_t>(still.ports().front);
  copy_field(ctp.BrokerNo, "9999");
  copy_field(ctp.UserNo, "10002");
  copy_field(ctp.Password, "sim123456");
  copy_field(ctp.AuthCode, "0000000000000000");
  copy_field(ctp.AppId, "hlxhfqyu_lilhlwv_6.5");
  ctpLoader.hub.data.login = ctp;
  ctptest::Adapter api(plugin, ctpSpi);
  ASSERT_EQ(api->Open(&ctp), 0);
  ASSERT_TRUE(ctptest::WaitForStatus(ctpSpi, 26)) << [&] {
    std::string seen;
    for (const Event& e : ctpSpi.Everything()) seen += e.kind + " " + std::to_string(e.code) + "/" + std::to_string(e.context) + " " + e.text + "; ";
    return seen;
  }();

  ASSERT_EQ(still.Control("price SR401 6000 5990 6010").rfind("OK", 0), 0u);
  korvane::TOrderInsert sell{};
  copy_field(sell.Sign, "ctp");
  copy_field(sell.Contract.ExchangeNo, "ZCE");
  sell.Contract.CommodityType = 'F';
  copy_field(sell.Contract.CommodityNo, "SR");
  copy_field(sell.Contract.ContractNo1, "401");
  sell.Contract.CallOrPutFlag1 = 'N';
  sell.Contract.CallOrPutFlag2 = 'N';
  copy_field(sell.UserNo, "10002");
  sell.OrderType = '2';
  sell.ValidType = '0';
  sell.Direct = 'S';
  sell.Offset = 'O';
  sell.Hedge = 'T';
  sell.OrderPrice = 6003;
  sell.OrderQty = 1;
  sell.StrategyType = 'N';
  ctpLoader.hub.data.NewOrder(7, sell);
  korvane::TOrder resting = *ctpLoader.hub.data.GetOrder(7);
  ASSERT_EQ(api->InsertOrder(&resting, 7), 0);
  ASSERT_TRUE(ctpLoader.hub.data.WaitOrder(7, [](const korvane::TOrder& o) { return o.OrderState == '4'; }));

  korvane::TOrderInsert buy = sell;
  copy_field(buy.Sign, "kst");
  copy_field(buy.UserNo, "10001");
  buy.Direct = 'B';
  buy.OrderPrice = 6005;
  loader_.hub.data.NewOrder(42, buy);
  korvane::TOrder order = *loader_.hub.data.GetOrder(42);
  ASSERT_EQ(trade.InsertOrder(&order, 42), 0);
  korvane::TOrder bought, sold;
  ASSERT_TRUE(loader_.hub.data.WaitOrder(42, [](const korvane::TOrder& o) { return o.MatchQty == 1; }, &bought));
  ASSERT_TRUE(ctpLoader.hub.data.WaitOrder(7, [](const korvane::TOrder& o) { return o.MatchQty == 1; }, &sold));
  EXPECT_DOUBLE_EQ(bought.MatchPrice, 6003);  // the resting order's price
  EXPECT_DOUBLE_EQ(sold.MatchPrice, 6003);
  api->Close(4);
}

}  // namespace
