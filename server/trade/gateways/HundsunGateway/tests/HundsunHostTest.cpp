// HundsunGateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway, LogServer and this plug-in, a simfront process behind the
// T2 stand-in on its UFX front, and this test as the client on the real
// pipes, through the shipped site SimFrontUfx.
#include "GatewayHostFixture.h"

namespace {

using gatewayhost::BodyAs;
using Frame = std::vector<std::uint8_t>;

class HundsunHost : public gatewayhost::GatewayHost {
 protected:
  korvane::TOrderInsertReq CuOrder(const korvane::TLoginInfo& login, char type, double price) {
    korvane::TOrderInsertReq order{};
    std::snprintf(order.UserNo, sizeof order.UserNo, "10001");
    std::memcpy(order.Sign, login.Sign, sizeof order.Sign);
    std::snprintf(order.ContractNo, sizeof order.ContractNo, "SHFE|F|CU|2309");
    order.OrderWay = 'C';
    order.OrderType = type;
    order.ValidType = type == '1' ? '3' : '0';
    order.Direct = 'B';
    order.Offset = 'O';
    order.Hedge = 'T';
    order.OrderPrice = price;
    order.OrderQty = 1;
    order.StrategyType = 'N';
    order.ForceClose = 'N';
    return order;
  }
};

TEST_F(HundsunHost, FuturesAccountReadiesThroughTheUfxSiteAndTrades) {
  ASSERT_GT(sim->ports().ufx, 0);
  ASSERT_EQ(SendLogin("SimFrontUfx", "10001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  std::vector<int> states;
  ASSERT_TRUE(AwaitReady(0, &login, &states));
  EXPECT_STREQ(login.TradeApi, "HundsunGateway");
  EXPECT_STREQ(login.UserNo, "10001");
  EXPECT_GT(states.size(), 2u);

  // A market buy fills: its order and its fill reach the client.
  std::size_t mark = Mark();
  const std::int32_t bought = Insert(CuOrder(login, '1', 0));
  ASSERT_GT(bought, 0);
  korvane::TOrderData order{};
  ASSERT_GE(AwaitOrder(
                bought, [](const korvane::TOrderData& d) { return d.OrderState == 'B' || d.MatchQty == 1; }, mark,
                &order),
            0)
      << "the market order did not fill";
  ASSERT_EQ(order.OrderState, '6') << order.ErrorText;
  const int fill = Await(
      0x3052, [](const Frame& f) { return std::string(BodyAs<korvane::TMatchData>(f).ContractNo) == "SHFE|F|CU|2309"; },
      mark);
  ASSERT_GE(fill, 0) << "no fill notice";
  const auto match = BodyAs<korvane::TMatchData>(seen[fill]);
  EXPECT_EQ(match.Direct, 'B');
  EXPECT_EQ(match.MatchQty, 1);
  EXPECT_EQ(sim->Control("request-count 10001 ufx:338204"), "OK 1");
}

// 10002 with the client's app id: the site's authentication code runs the
// look-through registration and terminal information before the login.
TEST_F(HundsunHost, LookThroughAccountRegistersItsTerminal) {
  ASSERT_EQ(SendLogin("SimFrontUfx", "10002", "sim123456", "client_korvane_9.5"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));
  EXPECT_STREQ(login.TradeApi, "HundsunGateway");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331480"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331481"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 10002 ufx:331482"), "OK 1");
}

}  // namespace
