// Gathering of lists pushed over several frames: per key, cut at the
// capacity, bounded in the number of open series, and the page items with
// their own sub-record copies.
#include <gtest/gtest.h>

#include "HubTestSupport.h"
#include "hub/SeriesGather.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::Items;
using test::ItemTag;

TEST(SeriesGather, FramesOfOneKeyEndInOneSeriesCutAtTheCapacity) {
  TSeriesGather gather(8, 10, 4);
  const Bytes a = Items(6, 8, 0), b = Items(6, 8, 100);
  EXPECT_FALSE(gather.Add("K", 7, -3, a.data(), 6, false));
  auto done = gather.Add("K", 9, 99, b.data(), 6, true);  // flag and value come from the first frame
  ASSERT_TRUE(done);
  EXPECT_EQ(done->key, "K");
  EXPECT_EQ(done->flag, 7);
  EXPECT_EQ(done->value, -3);
  ASSERT_EQ(done->count, 10u);
  ASSERT_EQ(done->items.size(), 80u);
  EXPECT_EQ(ItemTag(done->items, 8, 5), 5u);
  EXPECT_EQ(ItemTag(done->items, 8, 6), 100u);
  EXPECT_EQ(ItemTag(done->items, 8, 9), 103u);
  EXPECT_EQ(gather.OpenCount(), 0u);
}

TEST(SeriesGather, InterleavedKeysKeepTheirOwnItems) {
  TSeriesGather gather(8, 100, 4);
  const Bytes a1 = Items(2, 8, 0), b1 = Items(3, 8, 50), a2 = Items(1, 8, 2);
  EXPECT_FALSE(gather.Add("A", 0, 0, a1.data(), 2, false));
  auto b = gather.Add("B", 0, 0, b1.data(), 3, true);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->count, 3u);
  auto a = gather.Add("A", 0, 0, a2.data(), 1, true);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->count, 3u);
  EXPECT_EQ(ItemTag(a->items, 8, 2), 2u);
}

TEST(SeriesGather, EmptyLastFrameEndsASeriesWithNoItems) {
  TSeriesGather gather(8, 100, 4);
  auto done = gather.Add("", 1, 2, nullptr, 0, true);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->count, 0u);
  EXPECT_TRUE(done->items.empty());
}

TEST(SeriesGather, TheOldestOpenSeriesIsDroppedWhenTooManyAreOpen) {
  std::vector<std::string> evicted;
  TSeriesGather gather(8, 100, 2, [&](const std::string& key) { evicted.push_back(key); });
  const Bytes one = Items(1, 8, 0);
  gather.Add("A", 0, 0, one.data(), 1, false);
  gather.Add("B", 0, 0, one.data(), 1, false);
  gather.Add("C", 0, 0, one.data(), 1, false);
  EXPECT_EQ(evicted, std::vector<std::string>{"A"});
  EXPECT_EQ(gather.OpenCount(), 2u);
  // A starts again from nothing.
  auto a = gather.Add("A", 0, 0, one.data(), 1, true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count, 1u);
  EXPECT_EQ(evicted, (std::vector<std::string>{"A", "B"}));
}

TEST(SeriesGather, DropForgetsTheKey) {
  TSeriesGather gather(8, 100, 4);
  const Bytes one = Items(1, 8, 0);
  gather.Add("A", 0, 0, one.data(), 1, false);
  gather.Drop("A");
  auto a = gather.Add("A", 0, 0, one.data(), 1, true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count, 1u);
}

// A clock the test moves by hand.
struct ManualClock {
  TGatherClock::time_point now{};
  TGatherNow Source() {
    return [this] { return now; };
  }
};

TEST(SeriesGather, ASeriesIdlePastTheLimitIsDroppedAndItsKeyStartsAfresh) {
  ManualClock clock;
  std::vector<std::string> dropped;
  TSeriesGather gather(8, 100, 4, [&](const std::string& key) { dropped.push_back(key); },
                       std::chrono::seconds(30), clock.Source());
  const Bytes one = Items(1, 8, 0), two = Items(1, 8, 1);
  gather.Add("A", 1, 1, one.data(), 1, false);
  gather.Add("B", 0, 0, one.data(), 1, false);
  // Within the limit a series goes on, and each frame restarts its wait.
  clock.now += std::chrono::seconds(20);
  gather.Add("B", 0, 0, one.data(), 1, false);
  clock.now += std::chrono::seconds(20);
  EXPECT_TRUE(dropped.empty());
  // A's last frame was 40 s ago: a new frame of A begins a new series.
  auto a = gather.Add("A", 2, 2, two.data(), 1, true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count, 1u);
  EXPECT_EQ(a->flag, 2);
  EXPECT_EQ(ItemTag(a->items, 8, 0), 1u);
  EXPECT_EQ(dropped, std::vector<std::string>{"A"});
  // Any frame ages out the others too.
  clock.now += std::chrono::seconds(31);
  gather.Add("C", 0, 0, one.data(), 1, false);
  EXPECT_EQ(dropped, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(gather.OpenCount(), 1u);
}

TEST(SeriesGather, DropSaysWhetherASeriesWasOpen) {
  TSeriesGather gather(8, 100, 4);
  const Bytes one = Items(1, 8, 0);
  gather.Add("A", 0, 0, one.data(), 1, false);
  EXPECT_TRUE(gather.Drop("A"));
  EXPECT_FALSE(gather.Drop("A"));
  EXPECT_EQ(gather.OpenCount(), 0u);
}

Bytes Item(char first, std::uint32_t subs) {
  Bytes item(169, 0);
  item[0] = static_cast<std::uint8_t>(first);
  std::memcpy(item.data() + 165, &subs, 4);
  return item;
}

TEST(PageItemGather, SlotsCarryTheirOwnSubRecordCopies) {
  TPageItemGather gather(1000, 2);
  Bytes subs(2 * 29, 'x');
  const Bytes i1 = Item('a', 2), i2 = Item('b', 0);
  EXPECT_FALSE(gather.Add("P", i1.data(), subs.data(), 2, false));
  subs.assign(subs.size(), 'y');  // the frame buffer is reused
  auto done = gather.Add("P", i2.data(), nullptr, 0, true);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->slots.size(), 2u);
  EXPECT_EQ(done->ReportedCount(), 2u);
  const void* first = done->slots[0].SubRecords;  // packed: read by value
  const void* second = done->slots[1].SubRecords;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<const std::uint8_t*>(first)[57], 'x');
  EXPECT_EQ(second, nullptr);
}

TEST(PageItemGather, ALoneEmptyItemCountsAsNoneAndSlotsStopAtTheCapacity) {
  TPageItemGather gather(3, 2);
  const Bytes empty = Item('\0', 0);
  auto done = gather.Add("P", empty.data(), nullptr, 0, true);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->ReportedCount(), 0u);

  const Bytes item = Item('a', 0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(gather.Add("Q", item.data(), nullptr, 0, false));
  done = gather.Add("Q", item.data(), nullptr, 0, true);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->ReportedCount(), 3u);
}

TEST(PageItemGather, IdleItemsAreDroppedToo) {
  ManualClock clock;
  std::vector<std::string> dropped;
  TPageItemGather gather(1000, 2, [&](const std::string& key) { dropped.push_back(key); },
                         std::chrono::seconds(30), clock.Source());
  const Bytes item = Item('a', 0);
  gather.Add("P", item.data(), nullptr, 0, false);
  clock.now += std::chrono::seconds(31);
  auto done = gather.Add("P", item.data(), nullptr, 0, true);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->slots.size(), 1u);
  EXPECT_EQ(dropped, std::vector<std::string>{"P"});
}

}  // namespace
}  // namespace clientlink
