// SharedServices' spread-order book meeting the order cloud's pushes: the
// head stays as it was sent, an order SharedServices started again without
// comes back whole, and one of this run not yet handed over that had the
// same id moves to the next id; a record handed out is never written again.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ServerOrderBook.h"

namespace standin {
namespace {

korvane::TSpreadOrderRecord Insert751(const char* contract) {
  korvane::TSpreadOrderRecord r{};
  std::snprintf(r.SpreadNo, sizeof r.SpreadNo, "%s", contract);
  return r;
}

korvane::TSpreadOrderRecord Pushed(int32_t id, char state, char list, const char* contract) {
  korvane::TSpreadOrderRecord r = Insert751(contract);
  r.Id = id;
  r.OrderState = r.SubStatus = state;
  r.ListState = list;
  r.Value834 = 1;
  const double trigger = 42;
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + korvane::strategy_order::kAmount, &trigger, 8);
  return r;
}

TEST(SpreadBookAtCloud, PushesChangeTheOrdersTheyNameAndNewIdsStartAboveThem) {
  ServerOrderBook book;
  const auto first = Insert751("SP a2305&a2309");
  ASSERT_EQ(book.InsertSpread(&first), 1u);
  book.Handed(1);
  EXPECT_TRUE(book.NotAtCloud().empty());
  // The cloud's record of the same order: its own fields and tail taken,
  // the head kept (the cloud cut the contract text).
  ASSERT_TRUE(book.FromCloud(Pushed(1, '6', 'E', "SP a2305")));
  EXPECT_TRUE(book.AtCloud(1));
  korvane::TSpreadOrderRecord now{};
  ASSERT_EQ(book.QuerySpread(1, &now), kServerOk);
  EXPECT_STREQ(now.SpreadNo, "SP a2305&a2309");
  EXPECT_EQ(now.OrderState, '6');
  EXPECT_EQ(now.ListState, 'E');
  EXPECT_EQ(now.Value834, 1);
  double trigger;
  std::memcpy(&trigger, reinterpret_cast<const uint8_t*>(&now) + korvane::strategy_order::kAmount, 8);
  EXPECT_EQ(trigger, 42);
  EXPECT_EQ(book.CancelSpread(1), kServerRefused);  // finished at the cloud

  // An order of this run not handed over yet, and the cloud lists another
  // order of that id (from before SharedServices started again).
  const auto local = Insert751("SP m2309&m2401");
  ASSERT_EQ(book.InsertSpread(&local), 2u);
  const void* rows[4] = {};
  ASSERT_EQ(book.SpreadRows(nullptr, rows, 4), 2);
  const void* localRecord = rows[1];
  ASSERT_TRUE(book.FromCloud(Pushed(2, '2', 'A', "SP c2309&c2401")));
  ASSERT_TRUE(book.FromCloud(Pushed(7, '2', 'A', "SP y2309&y2401")));
  ASSERT_EQ(book.QuerySpread(2, &now), kServerOk);
  EXPECT_STREQ(now.SpreadNo, "SP c2309&c2401");
  ASSERT_EQ(book.QuerySpread(3, &now), kServerOk);  // ours, renumbered
  EXPECT_STREQ(now.SpreadNo, "SP m2309&m2401");
  EXPECT_EQ(now.Id, 3);
  ASSERT_EQ(book.SpreadRows(nullptr, rows, 4), 4);
  // The copy handed out before still reads as it was; the list shows the
  // order under its new id.
  EXPECT_STREQ(static_cast<const korvane::TSpreadOrderRecord*>(localRecord)->SpreadNo, "SP m2309&m2401");
  EXPECT_EQ(static_cast<const korvane::TSpreadOrderRecord*>(localRecord)->Id, 2);
  EXPECT_EQ(static_cast<const korvane::TSpreadOrderRecord*>(rows[2])->Id, 3);
  const auto waiting = book.NotAtCloud();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].Id, 3);
  const auto next = Insert751("SP p2309&p2401");
  EXPECT_EQ(book.InsertSpread(&next), 8u);  // above every id the cloud holds
  EXPECT_FALSE(book.FromCloud(Pushed(0, '2', 'A', "x")));
}

// The leg orders the cloud tells are listed with the sign of their leg's
// account, in the order they came, each once (a new link tells them again).
TEST(SpreadBookAtCloud, LegOrdersAreListedWithTheirLegsAccount) {
  ServerOrderBook book;
  auto order = Insert751("SP a2305&a2309");
  std::snprintf(order.Legs[0].Sign, sizeof order.Legs[0].Sign, "SIGN-A");
  std::snprintf(order.Legs[1].Sign, sizeof order.Legs[1].Sign, "SIGN-B");
  ASSERT_EQ(book.InsertSpread(&order), 1u);
  EXPECT_TRUE(book.AddLegOrder(1, 1, "0000000000000000012o"));
  EXPECT_TRUE(book.AddLegOrder(1, 0, "0000000000000000013o"));
  EXPECT_FALSE(book.AddLegOrder(1, 1, "0000000000000000012o"));
  EXPECT_FALSE(book.AddLegOrder(2, 0, "0000000000000000014o"));  // no such order
  EXPECT_FALSE(book.AddLegOrder(1, 4, "0000000000000000015o"));  // no such leg
  const auto legs = book.LegOrders(1);
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[0].number, "0000000000000000012o");
  EXPECT_EQ(legs[0].sign, "SIGN-B");
  EXPECT_EQ(legs[1].number, "0000000000000000013o");
  EXPECT_EQ(legs[1].sign, "SIGN-A");
  EXPECT_TRUE(book.LegOrders(2).empty());
}

// TradeLedger reads the records SpreadRows hands out on its own thread,
// without the book's lock, while the service link's thread takes the
// cloud's pushes: what it reads is always one whole push.
TEST(SpreadBookAtCloud, RecordsHandedOutAreReadWholeWhilePushesComeIn) {
  ServerOrderBook book;
  const auto first = Insert751("SP a2305&a2309");
  ASSERT_EQ(book.InsertSpread(&first), 1u);
  book.Handed(1);
  constexpr int kPushes = 2000;
  std::atomic<bool> done{false};
  std::thread link([&] {
    for (int k = 1; k <= kPushes; ++k) {
      auto r = Pushed(1, k % 2 ? '5' : '2', 'A', "SP a2305");
      r.Value834 = k;
      const double trigger = k;
      std::memcpy(reinterpret_cast<uint8_t*>(&r) + korvane::strategy_order::kAmount, &trigger, 8);
      book.FromCloud(r);
    }
    done = true;
  });
  int torn = 0, reads = 0;
  while (!done || reads == 0) {
    const void* rows[1] = {};
    if (book.SpreadRows(nullptr, rows, 1) != 1) continue;
    korvane::TSpreadOrderRecord seen;
    std::memcpy(&seen, rows[0], sizeof seen);
    double trigger;
    std::memcpy(&trigger, reinterpret_cast<const uint8_t*>(&seen) + korvane::strategy_order::kAmount, 8);
    if (seen.Value834 != 0 && (trigger != seen.Value834 || seen.OrderState != (seen.Value834 % 2 ? '5' : '2'))) ++torn;
    ++reads;
  }
  link.join();
  EXPECT_EQ(torn, 0);
  korvane::TSpreadOrderRecord last{};
  ASSERT_EQ(book.QuerySpread(1, &last), kServerOk);
  EXPECT_EQ(last.Value834, kPushes);
}

}  // namespace
}  // namespace standin
