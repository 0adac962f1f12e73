// CtpV6Gateway end to end: a real ServiceHost with the real NativeGateway,
// AccessGateway, LogServer and the futures plug-in, simfront behind the
// library stand-in, the shipped site, and this test as the client on the
// real pipes: the login to ready, a fill with its position and funds, a
// cancel, a refusal, the front's loss and a new login.
#include <map>
#include <set>
#include <tuple>

#include "GatewayHostFixture.h"

namespace {

using gatewayhost::BodyAs;
using Frame = std::vector<std::uint8_t>;

class CtpV6Host : public gatewayhost::GatewayHost {
 protected:
  korvane::TOrderInsertReq CuOrder(const korvane::TLoginInfo& login, char type, char direct, double price,
                                   int qty) {
    korvane::TOrderInsertReq order{};
    std::snprintf(order.UserNo, sizeof order.UserNo, "10001");
    std::memcpy(order.Sign, login.Sign, sizeof order.Sign);
    std::snprintf(order.ContractNo, sizeof order.ContractNo, "SHFE|F|CU|2309");
    order.OrderWay = 'C';
    order.OrderType = type;
    order.ValidType = type == '1' ? '3' : '0';
    order.Direct = direct;
    order.Offset = 'O';
    order.Hedge = 'T';
    order.OrderPrice = price;
    order.OrderQty = qty;
    order.StrategyType = 'N';
    order.ForceClose = 'N';
    return order;
  }
  // The positions of the total notices ('T') from `from` on: the last
  // quantity per contract and side.
  std::map<std::pair<std::string, char>, int> Totals(std::size_t from) {
    std::map<std::pair<std::string, char>, int> totals;
    for (std::size_t i = from; i < seen.size(); ++i) {
      if (gatewayhost::IdOf(seen[i]) != 0x3062) continue;
      const auto p = BodyAs<korvane::TPositionData>(seen[i]);
      if (p.PositionType == 'T') totals[{p.ContractNo, p.Direct}] = p.PositionQty;
    }
    return totals;
  }
};

TEST_F(CtpV6Host, FuturesAccountTradesThroughTheShippedSite) {
  // 10001 through the shipped site: every login state up to ready (step 26).
  ASSERT_EQ(SendLogin("SimFront", "10001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  std::vector<int> states;
  ASSERT_TRUE(AwaitReady(0, &login, &states));
  EXPECT_STREQ(login.TradeApi, "CtpV6Gateway");
  EXPECT_STREQ(login.UserNo, "10001");
  EXPECT_GT(states.size(), 2u);

  // A market buy fills: its order, the fill, the position and the funds.
  std::size_t mark = Mark();
  const std::int32_t bought = Insert(CuOrder(login, '1', 'B', 0, 1));
  ASSERT_GT(bought, 0);
  korvane::TOrderData order{};
  // Its return ('6') comes before the fill that moves its quantity.
  ASSERT_GE(AwaitOrder(
                bought, [](const korvane::TOrderData& d) { return d.OrderState == 'B' || d.MatchQty == 1; }, mark,
                &order),
            0)
      << "the market order did not fill";
  ASSERT_EQ(order.OrderState, '6') << order.ErrorText;
  EXPECT_GT(+order.MatchPrice, 0.0);
  const int fill = Await(
      0x3052, [](const Frame& f) { return std::string(BodyAs<korvane::TMatchData>(f).ContractNo) == "SHFE|F|CU|2309"; },
      mark);
  ASSERT_GE(fill, 0) << "no fill notice";
  const auto match = BodyAs<korvane::TMatchData>(seen[fill]);
  EXPECT_EQ(match.Direct, 'B');
  EXPECT_EQ(match.MatchQty, 1);
  EXPECT_STREQ(match.UserNo, "10001");
  const int position = Await(
      0x3062,
      [](const Frame& f) {
        const auto p = BodyAs<korvane::TPositionData>(f);
        return std::string(p.ContractNo) == "SHFE|F|CU|2309" && p.Direct == 'B';
      },
      mark);
  EXPECT_GE(position, 0) << "no position notice";
  const int funds = Await(
      0x3022, [](const Frame& f) { return std::string(BodyAs<korvane::TMoneyData>(f).UserNo) == "10001"; }, mark);
  ASSERT_GE(funds, 0) << "no funds notice";
  EXPECT_STREQ(BodyAs<korvane::TMoneyData>(seen[funds]).CurrencyNo, "CNY");

  // A resting buy far below the market (at the day's lower limit), cancelled.
  mark = Mark();
  const std::int32_t resting = Insert(CuOrder(login, '2', 'B', 61200, 1));
  ASSERT_GT(resting, 0);
  ASSERT_GE(AwaitOrder(resting, "4", mark, &order), 0) << "the resting order was not queued";
  EXPECT_EQ(order.WorkingQty, 1);
  std::vector<std::uint8_t> id(4);
  std::memcpy(id.data(), &resting, sizeof resting);
  Send(0x3036, 'T', id);
  ASSERT_GE(AwaitOrder(resting, "9", mark, &order), 0) << "not cancelled";
  EXPECT_EQ(order.MatchQty, 0);
  EXPECT_EQ(order.WorkingQty, 0);

  // Too large for the account: refused with the broker's code and text.
  mark = Mark();
  const std::int32_t refused = Insert(CuOrder(login, '2', 'B', 68000, 900));
  ASSERT_GT(refused, 0);
  ASSERT_GE(AwaitOrder(refused, "B", mark, &order), 0) << "not refused";
  EXPECT_EQ(order.ErrorCode, 31);
  const std::string insufficientFunds = "CTP:\xe8\xb5\x84\xe9\x87\x91\xe4\xb8\x8d\xe8\xb6\xb3";  // UTF-8 on the pipe
  EXPECT_EQ(order.ErrorText, insufficientFunds);

  // The positions as they stand, then the front goes away: the client is
  // told of the disconnection with reason 2.
  const auto before = Totals(0);
  ASSERT_FALSE(before.empty());
  const int port = sim->ports().front;
  const std::string dataDir = sim->dataDir();
  sim->KeepDataDir();
  leftovers.push_back(dataDir);
  mark = Mark();
  ASSERT_TRUE(sim->Stop());
  const int lost = Await(
      0x3006, [](const Frame& f) { return BodyAs<korvane::TLoginInfo>(f).LoginState == gatewayhost::kDisconnectedState; },
      mark);
  ASSERT_GE(lost, 0) << "no disconnection notice";
  EXPECT_EQ(gatewayhost::StateError(seen[lost]), 2);

  // The front back on its port and its day's data; a new login finds the
  // same positions.
  sim = std::make_unique<simtest::SimFrontProcess>(dataDir, std::vector<std::string>{"--port", std::to_string(port)});
  std::string error;
  ASSERT_TRUE(sim->Start(&error)) << error;
  mark = Mark();
  ASSERT_EQ(SendLogin("SimFront", "10001", "sim123456"), 0);
  ASSERT_TRUE(AwaitReady(mark, &login));
  // The day's fills come again after ready and rebuild today's part.
  const auto cu = before.at({"SHFE|F|CU|2309", 'B'});
  Await(
      0x3062,
      [&](const Frame& f) {
        const auto p = BodyAs<korvane::TPositionData>(f);
        return p.PositionType == 'T' && std::string(p.ContractNo) == "SHFE|F|CU|2309" && p.Direct == 'B' &&
               p.PositionQty == cu;
      },
      mark);
  EXPECT_EQ(Totals(mark), before);
}

// The closable quantity of a long through the real hub, whatever the
// gateway writes as the order's working quantity: a resting close of one lot
// takes it off, its cancel gives it back, and a close that fills takes it off
// with the position.
TEST_F(CtpV6Host, ClosableQuantityFollowsARestingCloseItsCancelAndAFill) {
  ASSERT_EQ(SendLogin("SimFront", "10001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));
  auto total = [&](std::size_t from, const std::function<bool(const korvane::TPositionData&)>& check,
                   korvane::TPositionData* out = nullptr) {
    const int at = Await(
        0x3062,
        [&](const Frame& f) {
          const auto p = BodyAs<korvane::TPositionData>(f);
          return p.PositionType == 'T' && std::string(p.ContractNo) == "SHFE|F|CU|2309" && p.Direct == 'B' && check(p);
        },
        from);
    if (at >= 0 && out != nullptr) *out = BodyAs<korvane::TPositionData>(seen[at]);
    return at >= 0;
  };
  // Two lots bought today: nothing works against them.
  std::size_t mark = Mark();
  const std::int32_t bought = Insert(CuOrder(login, '1', 'B', 0, 2));
  ASSERT_GT(bought, 0);
  ASSERT_GE(AwaitOrder(bought, [](const korvane::TOrderData& d) { return d.MatchQty == 2; }, mark), 0);
  korvane::TPositionData held{};
  ASSERT_TRUE(total(
      mark, [](const korvane::TPositionData& p) { return p.PositionQty >= 2 && p.PositionNumber2 == p.PositionQty; },
      &held));
  const int qty = held.PositionQty;

  auto close = [&](char type, double price) {
    korvane::TOrderInsertReq order = CuOrder(login, type, 'S', price, 1);
    order.Offset = 'T';  // today's lots
    return Insert(order);
  };
  mark = Mark();
  const std::int32_t resting = close('2', 74700);  // within the band, far above the market
  ASSERT_GT(resting, 0);
  ASSERT_GE(AwaitOrder(resting, "4", mark), 0) << "the close did not rest";
  EXPECT_TRUE(total(mark, [&](const korvane::TPositionData& p) {
    return p.PositionQty == qty && p.PositionNumber2 == qty - 1;
  })) << "a resting close of one lot leaves " << qty - 1 << " to close";

  mark = Mark();
  std::vector<std::uint8_t> id(4);
  std::memcpy(id.data(), &resting, sizeof resting);
  Send(0x3036, 'T', id);
  ASSERT_GE(AwaitOrder(resting, "9", mark), 0) << "not cancelled";
  EXPECT_TRUE(total(mark, [&](const korvane::TPositionData& p) {
    return p.PositionQty == qty && p.PositionNumber2 == qty;
  })) << "the cancel gives the lot back";

  mark = Mark();
  const std::int32_t sold = close('1', 0);
  ASSERT_GT(sold, 0);
  ASSERT_GE(AwaitOrder(sold, [](const korvane::TOrderData& d) { return d.MatchQty == 1; }, mark), 0);
  EXPECT_TRUE(total(mark, [&](const korvane::TPositionData& p) {
    return p.PositionQty == qty - 1 && p.PositionNumber2 == qty - 1;
  })) << "the filled close leaves " << qty - 1;
}

// A trading-password change of 10001 on simfront, then a new login with it:
// the session's record (which the client's password dialog checks the
// current password against) holds the new password. Changed back at the end.
TEST_F(CtpV6Host, APasswordChangeReachesTheSessionRecordOfTheNextLogin) {
  auto ready = [&](const std::string& password, korvane::TLoginInfo* login) {
    const std::size_t mark = Mark();
    if (SendLogin("SimFront", "10001", password) != 0) return ::testing::AssertionFailure() << "open refused";
    return AwaitReady(mark, login);
  };
  auto change = [&](const korvane::TLoginInfo& login, const std::string& from, const std::string& to) {
    korvane::TChangePswReq req{};
    std::snprintf(req.UserNo, sizeof req.UserNo, "10001");
    std::memcpy(req.Sign, login.Sign, sizeof req.Sign);
    for (std::size_t i = 0; i < from.size() && i + 1 < sizeof req.OldPassword; ++i)
      req.OldPassword[i] = static_cast<char>(from[i] + 128);
    for (std::size_t i = 0; i < to.size() && i + 1 < sizeof req.NewPassword; ++i)
      req.NewPassword[i] = static_cast<char>(to[i] + 128);
    req.PasswordType = 'T';
    const std::size_t mark = Mark();
    SendRecord(0x3090, req);
    const int at = Await(0x3091, [](const Frame&) { return true; }, mark);
    return at < 0 ? -1000 : BodyAs<korvane::TChangePswRsp>(seen[at]).Error;
  };
  auto logout = [&](const korvane::TLoginInfo& login) {
    korvane::TUserSignReq req{};
    std::snprintf(req.UserNo, sizeof req.UserNo, "10001");
    std::memcpy(req.Sign, login.Sign, sizeof req.Sign);
    const std::size_t mark = Mark();
    SendRecord(0x3002, req);
    return Await(
               0x3006, [](const Frame& f) { return BodyAs<korvane::TLoginInfo>(f).LoginState != gatewayhost::kReadyState; },
               mark) >= 0;
  };
  korvane::TLoginInfo login{};
  ASSERT_TRUE(ready("sim123456", &login));
  ASSERT_EQ(change(login, "sim123456", "sim654321"), 0);
  ASSERT_TRUE(logout(login));
  ASSERT_TRUE(ready("sim654321", &login));
  EXPECT_STREQ(login.Password, "sim654321");
  EXPECT_EQ(change(login, "sim654321", "sim123456"), 0);  // back as it was
}

// simfront's market stands still (no steps): its liquidity stays where the
// first layout put it, the soybean spread's book around its base price 100
// (bids 95 to 99, asks 101 to 105), so that two orders of ours can meet at
// 100 and a part of one stays working.
class CtpV6StillHost : public CtpV6Host {
 protected:
  CtpV6StillHost() { simArgs = {"--tick-ms", "3600000"}; }

  korvane::TOrderInsertReq SpreadOrder(const korvane::TLoginInfo& login, char direct, double price, int qty) {
    korvane::TOrderInsertReq order = CuOrder(login, '2', direct, price, qty);
    std::snprintf(order.ContractNo, sizeof order.ContractNo, "DCE|S|A|2305|2309");
    return order;
  }
  // The index of the first ready state from `from` on (-1 after the wait).
  int ReadyAt(std::size_t from) {
    return Await(
        0x3006, [](const Frame& f) { return BodyAs<korvane::TLoginInfo>(f).LoginState == gatewayhost::kReadyState; },
        from);
  }
  // Reads on until fill notices of `count` different numbers have come from
  // `from` on.
  bool AwaitFills(std::size_t from, std::size_t count) {
    std::set<std::string> numbers;
    return Await(
               0x3052,
               [&](const Frame& f) {
                 numbers.insert(BodyAs<korvane::TMatchData>(f).MatchNo);
                 return numbers.size() >= count;
               },
               from) >= 0;
  }
  // The newest notice of each order from `from` on, by order number.
  std::map<std::string, korvane::TOrderData> Latest(std::size_t from) {
    std::map<std::string, korvane::TOrderData> latest;
    for (std::size_t i = from; i < seen.size(); ++i)
      if (gatewayhost::IdOf(seen[i]) == 0x3042) {
        const auto order = BodyAs<korvane::TOrderData>(seen[i]);
        latest[order.OrderNo] = order;
      }
    return latest;
  }
};

// A plain order and two spread orders that meet (the buy of two lots half
// filled and still working), then the front drops the session and later
// restarts on its day's flow: after each new login the broker replays the
// day's orders and fills, the real hub has dropped its fills and set the
// filled quantities back to 0, and every order counts its fills once: one
// lot each, the spread buy not two.
TEST_F(CtpV6StillHost, DroppedAndRestartedFrontsReplayTheDay) {
  ASSERT_EQ(SendLogin("SimFront", "10001", "sim123456"), 0);
  korvane::TLoginInfo login{};
  ASSERT_TRUE(AwaitReady(0, &login));

  std::size_t mark = Mark();
  const std::int32_t plain = Insert(CuOrder(login, '1', 'B', 0, 1));
  ASSERT_GT(plain, 0);
  ASSERT_GE(AwaitOrder(plain, [](const korvane::TOrderData& d) { return d.MatchQty == 1; }, mark), 0);
  const std::int32_t sold = Insert(SpreadOrder(login, 'S', 100, 1));
  ASSERT_GT(sold, 0);
  ASSERT_GE(AwaitOrder(sold, "4", mark), 0) << "the spread sell did not rest";
  const std::int32_t bought = Insert(SpreadOrder(login, 'B', 100, 2));
  ASSERT_GT(bought, 0);
  korvane::TOrderData order{};
  for (std::int32_t id : {sold, bought}) {
    SCOPED_TRACE(id);
    ASSERT_GE(AwaitOrder(id, [](const korvane::TOrderData& d) { return d.MatchQty == 1; }, mark, &order), 0);
    EXPECT_DOUBLE_EQ(+order.MatchPrice, 100.0);  // the legs' prices apart by the spread's
  }
  // One fill of the plain order, two legs of each spread order.
  ASSERT_TRUE(AwaitFills(mark, 5));
  std::map<std::int32_t, std::string> numbers;
  for (const auto& [number, data] : Latest(mark)) numbers[data.OrderId] = number;
  ASSERT_EQ(numbers.size(), 3u);
  const std::map<std::string, int> once = {{numbers[plain], 1}, {numbers[sold], 1}, {numbers[bought], 1}};
  auto filled = [&](std::size_t from) {
    std::map<std::string, int> quantities;
    for (const auto& [number, data] : Latest(from))
      if (once.count(number) != 0) quantities[number] = data.MatchQty;
    return quantities;
  };

  // The front drops the session; the client logs in again.
  mark = Mark();
  ASSERT_EQ(sim->Control("drop 10001").rfind("OK", 0), 0u);
  const int lost = Await(
      0x3006, [](const Frame& f) { return BodyAs<korvane::TLoginInfo>(f).LoginState == gatewayhost::kDisconnectedState; },
      mark);
  ASSERT_GE(lost, 0) << "no disconnection notice";
  mark = Mark();
  ASSERT_EQ(SendLogin("SimFront", "10001", "sim123456"), 0);
  ASSERT_TRUE(AwaitReady(mark, &login));
  int ready = ReadyAt(mark);
  ASSERT_GE(ready, 0);
  ASSERT_TRUE(AwaitFills(static_cast<std::size_t>(ready), 5)) << "the day's fills were not replayed";
  EXPECT_EQ(filled(static_cast<std::size_t>(ready)), once);
  const auto afterDrop = Latest(static_cast<std::size_t>(ready));
  ASSERT_EQ(afterDrop.count(numbers[bought]), 1u);
  const char state = afterDrop.at(numbers[bought]).OrderState;
  EXPECT_EQ(std::string("69ABFI").find(state), std::string::npos) << "the spread buy's second lot still works: " << state;

  // simfront restarts on its day's flow; a new login.
  const int port = sim->ports().front;
  const std::string dataDir = sim->dataDir();
  sim->KeepDataDir();
  leftovers.push_back(dataDir);
  mark = Mark();
  ASSERT_TRUE(sim->Stop());
  ASSERT_GE(Await(
                0x3006,
                [](const Frame& f) { return BodyAs<korvane::TLoginInfo>(f).LoginState == gatewayhost::kDisconnectedState; },
                mark),
            0);
  sim = std::make_unique<simtest::SimFrontProcess>(
      dataDir, std::vector<std::string>{"--port", std::to_string(port), "--tick-ms", "3600000"});
  std::string error;
  ASSERT_TRUE(sim->Start(&error)) << error;
  mark = Mark();
  ASSERT_EQ(SendLogin("SimFront", "10001", "sim123456"), 0);
  ASSERT_TRUE(AwaitReady(mark, &login));
  ready = ReadyAt(mark);
  ASSERT_GE(ready, 0);
  ASSERT_TRUE(AwaitFills(static_cast<std::size_t>(ready), 5)) << "the day's fills were not replayed";
  EXPECT_EQ(filled(static_cast<std::size_t>(ready)), once);
}

}  // namespace
