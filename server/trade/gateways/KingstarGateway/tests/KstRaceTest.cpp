// KstTrade's threads against each other on simfront: the chain on the kit's
// callback thread against the timer and the query worker, the hub's Close in
// the middle of the chain, and a password change while the login is sent.
#include <gtest/gtest.h>

#include <atomic>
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
