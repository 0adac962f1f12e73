#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "OrderEntry.h"

namespace {

// A checked limit order of the given lots on soybean meal, its 80-byte
// extension asking for the server's checks (send flag 0x10).
korvane::TOrderInsert MealOrder(std::uint32_t lots) {
  korvane::TOrderInsert order{};
  std::strcpy(order.Contract.CommodityNo, "M");
  std::strcpy(order.Contract.ContractNo1, "2309");
  order.OrderType = '2';
  order.Direct = 'B';
  order.Offset = 'O';
  order.OrderPrice = 3850;
  order.OrderQty = lots;
  return order;
}

}  // namespace

// The quantity warning is a whole sentence: the click-order window puts its
// own question after it, the trade views show it as it stands.
TEST(SharedServicesOrderEntry, TheQuantityWarningIsAWholeSentence) {
  int placed = 0;
  standin::OrderEntry entry(nullptr, [&](const korvane::TOrderInsert&) { return ++placed; });
  entry.SetWarnQty(5);
  std::uint8_t extra[80] = {};
  extra[4] = 0x10;
  korvane::TOrderInsert six = MealOrder(6);
  const standin::OrderEntry::Outcome asked = entry.Handle(six, extra, 4);
  EXPECT_EQ(asked.code, standin::OrderEntry::kAsk);
  EXPECT_EQ(asked.text, u"委托数量 6 超过提示数量 5。");
  EXPECT_EQ(placed, 0);

  std::uint8_t checked[80] = {};
  checked[4] = 0x10;
  korvane::TOrderInsert five = MealOrder(5);
  const standin::OrderEntry::Outcome quiet = entry.Handle(five, checked, 4);
  EXPECT_EQ(quiet.code, 0);
  EXPECT_TRUE(quiet.text.empty());
  EXPECT_EQ(checked[4] & 0x10, 0) << "the answered check is cleared in the echo";
}
