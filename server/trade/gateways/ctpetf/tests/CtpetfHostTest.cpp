// CtpEtfGateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway and this plug-in, a simfront process behind the stock-option
// library stand-in, and this test as the client on the real pipes.
#include "GatewayHostFixture.h"

namespace {

using gatewayhost::BodyAs;

class CtpetfHost : public gatewayhost::GatewayHost {};

TEST_F(CtpetfHost, OptionAccountReadiesThroughTheSiteAndTrades) {
  ASSERT_EQ(SendLogin("SimFrontEtf", "20001", "sim123456"), 0);
  // The login states up to ready (8), each a notice of the session.
  korvane::TLoginInfo info{};
  ASSERT_TRUE(AwaitReady(0, &info));
  EXPECT_STREQ(info.TradeApi, "CtpEtfGateway");
  EXPECT_TRUE(gatewayhost::fs::exists(server + "/config/CtpEtfGateway.Etf.pri"));

  // A buy of the SSE call at the resting ask fills.
  korvane::TOrderInsertReq order{};
  std::snprintf(order.UserNo, sizeof order.UserNo, "20001");
  std::memcpy(order.Sign, info.Sign, sizeof order.Sign);
  std::snprintf(order.ContractNo, sizeof order.ContractNo, "SSE|O|510050M|2306C02700");
  order.OrderWay = 'C';
  order.OrderType = '2';
  order.ValidType = '0';
  order.Direct = 'B';
  order.Offset = 'O';
  order.Hedge = 'T';
  order.OrderPrice = 0.16;
  order.OrderQty = 1;
  order.StrategyType = 'N';
  order.ForceClose = 'N';
  const std::int32_t orderId = Insert(order);
  EXPECT_GT(orderId, 0);
  korvane::TOrderData data{};
  const int filled = AwaitOrder(orderId, "6B", 0, &data);
  ASSERT_GE(filled, 0) << "the order did not fill";
  ASSERT_EQ(data.OrderState, '6') << "refused: " << data.ErrorText;
  EXPECT_GE(Await(0x3052, [](const std::vector<std::uint8_t>&) { return true; }), 0);
}

}  // namespace
