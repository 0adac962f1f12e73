// UfxEtfGateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway, LogServer and this plug-in, a simfront process behind the
// T2 stand-in on its UFX front (the stock-option counter), and this test as
// the client on the real pipes, through the shipped site SimFrontUfxEtf.
#include "GatewayHostFixture.h"

namespace {

using gatewayhost::BodyAs;
using Frame = std::vector<std::uint8_t>;

class UfxEtfHost : public gatewayhost::GatewayHost {};

TEST_F(UfxEtfHost, OptionAccountReadiesThroughTheUfxSiteAndTrades) {
  ASSERT_GT(sim->ports().ufx, 0);
  ASSERT_EQ(SendLogin("SimFrontUfxEtf", "20001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  std::vector<int> states;
  ASSERT_TRUE(AwaitReady(0, &login, &states));
  EXPECT_STREQ(login.TradeApi, "UfxEtfGateway");
  EXPECT_STREQ(login.UserNo, "20001");
  EXPECT_EQ(sim->Control("request-count 20001 ufx:338020"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 20001 ufx:338021"), "OK 1");

  // A market buy of the SSE call fills: its order and its fill reach the client.
  korvane::TOrderInsertReq order{};
  std::snprintf(order.UserNo, sizeof order.UserNo, "20001");
  std::memcpy(order.Sign, login.Sign, sizeof order.Sign);
  std::snprintf(order.ContractNo, sizeof order.ContractNo, "SSE|O|510050M|2306C02700");
  order.OrderWay = 'C';
  order.OrderType = '1';
  order.ValidType = '3';
  order.Direct = 'B';
  order.Offset = 'O';
  order.Hedge = 'T';
  order.OrderQty = 1;
  order.StrategyType = 'N';
  order.ForceClose = 'N';
  const std::size_t mark = Mark();
  const std::int32_t bought = Insert(order);
  ASSERT_GT(bought, 0);
  korvane::TOrderData data{};
  ASSERT_GE(AwaitOrder(
                bought, [](const korvane::TOrderData& d) { return d.OrderState == 'B' || d.MatchQty == 1; }, mark,
                &data),
            0)
      << "the market order did not fill";
  ASSERT_EQ(data.OrderState, '6') << data.ErrorText;
  const int fill = Await(
      0x3052, [](const Frame& f) { return std::string(BodyAs<korvane::TMatchData>(f).ContractNo) == "SSE|O|510050M|2306C02700"; },
      mark);
  ASSERT_GE(fill, 0) << "no fill notice";
  const auto match = BodyAs<korvane::TMatchData>(seen[fill]);
  EXPECT_EQ(match.Direct, 'B');
  EXPECT_EQ(match.MatchQty, 1);
  const std::string fields = sim->Control("ufx-fields 20001 338011");
  EXPECT_NE(fields.find(" option_code=10005001"), std::string::npos) << fields;
}

}  // namespace
