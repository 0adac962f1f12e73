// KstTrade's threads against each other on simfront: the chain on the kit's
// callback thread against the timer and the query worker, the hub's Close in
// the middle of the chain, and a password change while the login is sent.
#include <gtest/gtest.h>

#include <atomic>
#include <string_view>
#include <thread>

#include "KstSessionFixture.h"

namespace {

TEST_F(KstSession, ChainAgainstTheTimerAndCloseMidChain) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  // Closes at every step of the chain, then one login through to ready and
  // the money refresh of the timer running beside it.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const size_t mark = spi_.Mark();
    ASSERT_EQ(trade.Open(&login), 0);
    ASSERT_TRUE(spi_.WaitSince(mark, "progress", static_cast<size_t>(round % 4 + 1))) << [&] {
      std::string seen;
      for (const Event& e : spi_.Since(mark, "progress")) seen += std::to_string(e.code) + " ";
      for (const Event& e : spi_.Since(mark, "login")) seen += "login " + std::to_string(e.code) + " ";
      return seen;
    }();
    EXPECT_EQ(trade.Close(round % 2 == 0 ? 4 : 1), 0);
  }
  loader_.hub.data.login.Status = 0;
  const size_t mark = spi_.Mark();
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(spi_.WaitSince(mark, "money", 2));
  EXPECT_EQ(trade.Close(1), 0);
}

TEST_F(KstSession, PasswordChangeAgainstTheLogin) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  TLogin change = login;
  gateway::scramble(change.NewPassword, "sim123456");  // the same password again
  change.PswState = 'T';
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    while (!stop) trade.ChangePsw(&change);
  });
  for (int i = 0; i < 3; ++i) {
    const size_t mark = spi_.Mark();
    trade.SendLogin();
    ASSERT_TRUE(spi_.WaitSince(mark, "login", 1));
  }
  stop = true;
  changer.join();
  EXPECT_EQ(trade.Close(4), 0);
}

}  // namespace

namespace {

using gateway::copy_field;

TEST_F(KstSession, PushesAgainstTheReplay) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  // Pushes from another thread while the login runs to ready and replays
  // what was held: every one reaches the hub, once.
  constexpr int kPushes = 300;
  ASSERT_EQ(trade.Open(&login), 0);
  Event connected;
  ASSERT_TRUE(spi_.WaitFor("connect", &connected));  // the session's pushes come after this
  std::thread pusher([&] {
    for (int i = 0; i < kPushes; ++i) {
      KingstarAPI::CThostFtdcOrderField r = ForeignOrder("L" + std::to_string(i), '3');
      trade.OnRtnOrder(&r);
    }
  });
  pusher.join();
  ASSERT_TRUE(WaitReady());
  ASSERT_TRUE(spi_.WaitSince(0, "order", kPushes));
  EXPECT_EQ(spi_.Count("order"), kPushes);
  EXPECT_EQ(loader_.hub.data.orders.size(), static_cast<size_t>(kPushes));
}

TEST_F(KstSession, PushesAgainstHubCancelsAndBills) {
  TLogin login = LoginFor("10001");
  auto& trade = Make(login);
  ASSERT_EQ(trade.Open(&login), 0);
  ASSERT_TRUE(WaitReady());
  // The hub's order 60 is another session's: its pushes find it by number
  // while the hub's threads cancel it and ask for bills.
  korvane::TOrderInsert insert{};
  copy_field(insert.Contract.ExchangeNo, "ZCE");
  insert.OrderType = '2';
  loader_.hub.data.NewOrder(60, insert);
  {
    std::lock_guard<std::recursive_mutex> guard(loader_.hub.data.lock);
    copy_field(loader_.hub.data.orders[60].OrderNo, "F60");
  }
  constexpr int kRounds = 200, kBills = 5;
  KingstarAPI::CThostFtdcOrderField first = ForeignOrder("F60", '3');
  trade.OnRtnOrder(&first);  // from here its cancels carry that session's reference
  // Once it reached the hub's order: pushes that come while the held ones of
  // the login are still being replayed join that replay, after the ready
  // state the test waited for.
  ASSERT_TRUE(loader_.hub.data.WaitOrder(
      60, [](const korvane::TOrder& o) { return std::string_view(o.Insert.UserNo) == "10001"; }));
  std::thread pusher([&] {
    for (int i = 0; i < kRounds; ++i) {
      KingstarAPI::CThostFtdcOrderField r = ForeignOrder("F60", i % 2 == 0 ? '3' : '1');
      trade.OnRtnOrder(&r);
    }
  });
  std::thread canceller([&] {
    for (int i = 0; i < kRounds / 10; ++i) trade.CancelOrder(60);
  });
  korvane::TBillQry bill{};
  copy_field(bill.UserNo, "10001");
  bill.BillType = 'D';
  copy_field(bill.BillDate, "2023-06-01");
  for (int i = 0; i < kBills; ++i) EXPECT_EQ(trade.QryBill(&bill), 0);
  pusher.join();
  canceller.join();
  ASSERT_TRUE(spi_.WaitSince(0, "bill", kBills));
  for (const Event& e : spi_.All("bill")) EXPECT_EQ(e.code, 'D');
  // Every cancel went out with the other session's reference.
  ASSERT_TRUE(WaitRequestCount("10001", "ReqOrderAction", kRounds / 10));
  const std::string sent = sim_.Control("kingstar-fields 10001 ReqOrderAction");
  EXPECT_NE(sent.find("FrontID=99"), std::string::npos) << sent;
  EXPECT_EQ(trade.Close(4), 0);
}

}  // namespace
