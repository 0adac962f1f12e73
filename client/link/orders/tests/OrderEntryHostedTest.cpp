// Order entry and trade queries end to end: ClientLink against a real
// ServiceHost process whose NativeGateway is a small fake trade hub. An
// insert comes back as its 0x3033 answer (and the queued order's push);
// modify and cancel have no answer handler and are seen through the order
// pushes; the queries come back as list answers.
#include <gtest/gtest.h>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>

#include "DataManager.h"
#include "HostedLink.h"
#include "TradeRecorder.h"

namespace clientlink {
namespace {

template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

korvane::TOrderInsertReq Order(double price, std::int32_t qty) {
  korvane::TOrderInsertReq o{};
  Put(o.UserNo, "U000");
  Put(o.Sign, "S000");
  Put(o.ContractNo, "ZCE|F|AP|605");
  o.OrderType = '2';
  o.ValidType = '0';
  o.Direct = 'B';
  o.Offset = 'O';
  o.Hedge = 'T';
  o.OrderPrice = price;
  o.OrderQty = qty;
  return o;
}

korvane::TOrderData OrderOf(const test::TradeCall& call) {
  korvane::TOrderData data{};
  EXPECT_EQ(call.records.size(), sizeof data);
  if (call.records.size() == sizeof data) std::memcpy(&data, call.records.data(), sizeof data);
  return data;
}

class OrderEntryHosted : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(hosted.Connect(&why)) << why;
    link.RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(&calls));
    link.RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(&calls));
  }
  // Sends a request and waits for the call that starts with `until`.
  std::vector<test::TradeCall> Await(const std::string& until) {
    EXPECT_TRUE(calls.WaitFor(until)) << hosted.DataLog();
    auto c = calls.Calls();
    calls.Clear();
    return c;
  }

  test::TradeRecorder calls;  // before the link: its readers call it until they stop
  test::HostedLink hosted{SERVICEHOST_FAKE_PLUGINS, {{"NativeGateway", ORDERS_FAKE_NATIVE_GATEWAY}}};
  TDataManagerApi& link = hosted.Link();
};

TEST_F(OrderEntryHosted, InsertIsAnsweredWithTheNewOrderId) {
  const korvane::TOrderInsertReq order = Order(7890, 3);
  std::uint32_t requestId = 0;
  ASSERT_EQ(link.InsertOrder(&order, &requestId), 0);
  const auto c = Await("insert");
  // The hub reports the queued order before the call returns its id.
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].what, "order 1 seq 0 last 0");
  EXPECT_EQ(c[1].what, "insert 1001 seq " + std::to_string(requestId) + " error 0");
  const korvane::TOrderData pushed = OrderOf(c[0]);
  EXPECT_EQ(+pushed.OrderId, 1001);
  EXPECT_EQ(+pushed.OrderState, '4');
  EXPECT_STREQ(pushed.Insert.UserNo, "U000");
  EXPECT_STREQ(pushed.Insert.ContractNo, "ZCE|F|AP|605");
  EXPECT_EQ(+pushed.Insert.Direct, 'B');
  EXPECT_EQ(+pushed.Insert.OrderPrice, 7890);
  EXPECT_EQ(+pushed.Insert.OrderQty, 3);

  // A second order gets the next id.
  ASSERT_EQ(link.InsertOrder(&order, &requestId), 0);
  EXPECT_EQ(Await("insert").back().what, "insert 1002 seq " + std::to_string(requestId) + " error 0");
}

TEST_F(OrderEntryHosted, ModifyAndCancelShowInTheOrderPushes) {
  const korvane::TOrderInsertReq order = Order(7890, 3);
  ASSERT_EQ(link.InsertOrder(&order, nullptr), 0);
  Await("insert");

  korvane::TOrderModifyReq modify{};
  modify.Insert = Order(7900, 5);
  modify.OrderId = 1001;
  std::uint32_t requestId = 0;
  ASSERT_EQ(link.ModifyOrder(&modify, &requestId), 0);
  auto c = Await("order");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].what, "order 1 seq 0 last 0");
  korvane::TOrderData pushed = OrderOf(c[0]);
  EXPECT_EQ(+pushed.OrderId, 1001);
  EXPECT_EQ(+pushed.OrderState, '6');
  EXPECT_EQ(+pushed.Insert.OrderPrice, 7900);
  EXPECT_EQ(+pushed.Insert.OrderQty, 5);

  ASSERT_EQ(link.CancelOrder(1001, &requestId), 0);
  c = Await("order");
  ASSERT_EQ(c.size(), 1u);
  pushed = OrderOf(c[0]);
  EXPECT_EQ(+pushed.OrderId, 1001);
  EXPECT_EQ(+pushed.OrderState, '9');
  EXPECT_EQ(+pushed.WorkingQty, 0);

  // Cancelling again changes nothing: no push; the order list that follows
  // is the next thing the subscriber hears, and it shows the order cancelled.
  ASSERT_EQ(link.CancelOrder(1001, nullptr), 0);
  ASSERT_EQ(link.QryOrder("U000", "S000", "", &requestId), 0);
  c = Await("order");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].what, "order 1 seq " + std::to_string(requestId) + " last 1");
  EXPECT_EQ(OrderOf(c[0]).OrderState, '9');
}

TEST_F(OrderEntryHosted, TradeQueriesComeBackAsListAnswers) {
  std::uint32_t id = 0;
  ASSERT_EQ(link.QryMatch("U000", "S000", "ZCE|F|AP|605", &id), 0);
  auto c = Await("match");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].what, "match 1 seq " + std::to_string(id) + " last 1");
  korvane::TMatchData match{};
  std::memcpy(&match, c[0].records.data(), sizeof match);
  EXPECT_STREQ(match.MatchNo, "M1");
  EXPECT_EQ(+match.MatchQty, 2);

  // Another user's query keeps nothing: an empty last answer.
  ASSERT_EQ(link.QryMatch("U999", "S000", "", &id), 0);
  c = Await("match");
  EXPECT_EQ(c[0].what, "match 0 seq " + std::to_string(id) + " last 1");
  EXPECT_TRUE(c[0].nullRecords);

  ASSERT_EQ(link.QryPosition("U000", "S000", "ZCE|F|AP|605", &id), 0);
  c = Await("position");
  EXPECT_EQ(c[0].what, "position 1 seq " + std::to_string(id) + " last 1");

  ASSERT_EQ(link.QryMoney("U000", "S000", ""), 0);
  c = Await("money");
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].what, "cmoney");
  EXPECT_EQ(c[1].what.substr(0, 8), "money 1 ");
  EXPECT_EQ(c[1].what.substr(c[1].what.size() - 6), "last 1");

  ASSERT_EQ(link.QryCalcParam("U000", "S000", "ZCE|F|AP|605", &id), 0);
  c = Await("calc");
  EXPECT_EQ(c[0].what, "calc 1 seq " + std::to_string(id) + " last 1");
  ASSERT_EQ(link.QryCalcParam("U000", "S000", "ZCE|F|SR|605", &id), 0);
  c = Await("calc");
  EXPECT_EQ(c[0].what, "calc 0 seq " + std::to_string(id) + " last 1");
  EXPECT_TRUE(c[0].nullRecords);

  ASSERT_EQ(link.QryExchangeState("S000", &id), 0);
  c = Await("state");
  EXPECT_EQ(c[0].what, "state 0 seq " + std::to_string(id) + " last 1");
}

}  // namespace
}  // namespace clientlink
