// UfxEtfGateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway, LogServer and this plug-in, a simfront process behind the
// T2 stand-in on its UFX front (the stock-option counter), and this test as
// the client on the real pipes, through the shipped site SimFrontUfxEtf.
#include <ctime>
#include <thread>

#include "GatewayHostFixture.h"

namespace {

using gatewayhost::BodyAs;
using Frame = std::vector<std::uint8_t>;

class UfxEtfHost : public gatewayhost::GatewayHost {
 protected:
  // An order of 20001 as the client sends it.
  static korvane::TOrderInsertReq OptionReq(const korvane::TLoginInfo& login, const char* contract, char type,
                                            char direct, char offset, char hedge, double price, int qty) {
    korvane::TOrderInsertReq order{};
    std::snprintf(order.UserNo, sizeof order.UserNo, "20001");
    std::memcpy(order.Sign, login.Sign, sizeof order.Sign);
    std::snprintf(order.ContractNo, sizeof order.ContractNo, "%s", contract);
    order.OrderWay = 'C';
    order.OrderType = type;
    order.ValidType = type == '1' ? '3' : '0';
    order.Direct = direct;
    order.Offset = offset;
    order.Hedge = hedge;
    order.OrderPrice = price;
    order.OrderQty = qty;
    order.StrategyType = 'N';
    order.ForceClose = 'N';
    return order;
  }
  int Count(int function) {
    const std::string c = sim->Control("request-count 20001 ufx:" + std::to_string(function));
    return c.rfind("OK ", 0) == 0 ? std::atoi(c.c_str() + 3) : -1;
  }
  // Waits for simfront to have counted at least `n` requests of the function.
  bool AwaitCount(int function, int n) {
    for (int i = 0; i < 2000; ++i) {
      if (Count(function) >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Cancel(std::int32_t orderId) {
    std::vector<std::uint8_t> id(sizeof orderId);
    std::memcpy(id.data(), &orderId, sizeof orderId);
    Send(0x3036, 'T', id);
  }
  static std::string FieldOf(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return "<none>";
    const std::size_t from = at + key.size();
    return line.substr(from, line.find(' ', from) - from);
  }
};

constexpr const char* kCall = "SSE|O|510050M|2306C02700";

TEST_F(UfxEtfHost, OptionAccountReadiesThroughTheUfxSiteAndTrades) {
  ASSERT_GT(sim->ports().ufx, 0);
  const std::time_t started = std::time(nullptr);
  ASSERT_EQ(SendLogin("SimFrontUfxEtf", "20001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  std::vector<int> states;
  ASSERT_TRUE(AwaitReady(0, &login, &states));
  EXPECT_STREQ(login.TradeApi, "UfxEtfGateway");
  EXPECT_STREQ(login.UserNo, "20001");
  EXPECT_EQ(sim->Control("request-count 20001 ufx:338020"), "OK 1");
  EXPECT_EQ(sim->Control("request-count 20001 ufx:338021"), "OK 1");

  // A market buy of the SSE call fills: its order and its fill reach the client.
  const korvane::TOrderInsertReq order = OptionReq(login, kCall, '1', 'B', 'O', 'T', 0, 1);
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

  // The two stock exchanges' states, stamped at this machine's clock (the
  // counter's own clock runs on its simulated day).
  for (const char* exchange : {"SSE", "SZSE"}) ASSERT_NO_FATAL_FAILURE(ExpectStateStampedSince(exchange, started));
}

// Locks, covered sells and exercises from the client: a lock of the fund's
// shares (338031) fills and asks for both lock lists again; a covered sell rests
// after both lock queries; an exercise of the held call goes out as "OTE",
// comes back as its "E" number, and its cancel carries that number.
TEST_F(UfxEtfHost, LockCoveredSellAndExerciseThroughTheServer) {
  ASSERT_EQ(SendLogin("SimFrontUfxEtf", "20001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));
  ASSERT_EQ(sim->Control("price 10005001 0.1500 0.1490 0.1510"), "OK");

  std::size_t mark = Mark();
  // Well above the ask: simfront's walk may have moved it before the order
  // arrives, and a buy that rests would never fill here.
  const std::int32_t bought = Insert(OptionReq(login, kCall, '2', 'B', 'O', 'T', 0.1590, 1));
  ASSERT_GT(bought, 0);
  korvane::TOrderData data{};
  ASSERT_GE(AwaitOrder(bought, [](const korvane::TOrderData& d) { return d.OrderState == 'B' || d.MatchQty == 1; },
                       mark, &data),
            0);
  ASSERT_EQ(data.OrderState, '6') << data.ErrorText;

  int locks = Count(338030);
  mark = Mark();
  const std::int32_t lock = Insert(OptionReq(login, "SSE|T|FUNDS|510050", 'Q', 'B', 'N', 'N', 0, 10000));
  ASSERT_GT(lock, 0);
  ASSERT_GE(AwaitOrder(lock, "6B", mark, &data), 0) << "the lock was not answered";
  ASSERT_EQ(data.OrderState, '6') << data.ErrorText;
  const std::string locked = sim->Control("ufx-fields 20001 338031");
  EXPECT_EQ(FieldOf(locked, "stock_code"), "510050") << locked;
  EXPECT_EQ(FieldOf(locked, "lock_direction"), "1") << locked;
  EXPECT_TRUE(AwaitCount(338030, locks + 2));

  locks = Count(338030);
  mark = Mark();
  const std::int32_t covered = Insert(OptionReq(login, kCall, '2', 'S', 'O', 'R', 0.1600, 1));
  ASSERT_GT(covered, 0);
  ASSERT_GE(AwaitOrder(covered, "4B", mark, &data), 0) << "the covered sell was not queued";
  ASSERT_EQ(data.OrderState, '4') << data.ErrorText;
  const std::string sell = sim->Control("ufx-fields 20001 338011");
  EXPECT_EQ(FieldOf(sell, "covered_flag"), "1") << sell;
  EXPECT_TRUE(AwaitCount(338030, locks + 2));
  mark = Mark();
  Cancel(covered);
  ASSERT_GE(AwaitOrder(covered, "9", mark, &data), 0) << "the covered sell was not withdrawn";

  mark = Mark();
  const std::int32_t exercise = Insert(OptionReq(login, kCall, '5', 'B', 'C', 'T', 0, 1));
  ASSERT_GT(exercise, 0);
  ASSERT_GE(AwaitOrder(exercise, [](const korvane::TOrderData& d) { return d.OrderNo[0] == 'E' || d.OrderState == 'B'; },
                       mark, &data),
            0)
      << "the exercise got no number";
  ASSERT_EQ(data.OrderNo[0], 'E') << data.ErrorText;
  EXPECT_EQ(FieldOf(sim->Control("ufx-fields 20001 338011"), "entrust_prop"), "OTE");
  mark = Mark();
  Cancel(exercise);
  ASSERT_GE(AwaitOrder(exercise, "9", mark, &data), 0) << "the exercise was not cancelled";
  EXPECT_EQ(FieldOf(sim->Control("ufx-fields 20001 338206"), "exercise_no"), std::to_string(std::atoi(data.OrderNo + 1)));
}

}  // namespace
