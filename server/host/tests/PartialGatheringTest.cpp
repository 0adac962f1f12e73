// Gathering of requests that span several frames: complete requests come
// out whole, and what a client never finishes is dropped (and logged) by
// count, by size and by age.
#include "PartialGathering.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"

namespace servicehost {
namespace {

using Gathering = PartialGathering<int>;
using Clock = Gathering::Clock;

class PartialGatheringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::MakeTempFolder("gathering");
    log = std::make_unique<ServerLog>(folder, this);
  }
  void TearDown() override { test::RemoveTree(folder); }
  std::string LogText() { return test::ReadFile(log->path()); }

  std::string folder;
  std::unique_ptr<ServerLog> log;
  Gathering gathering{"test parts", 2, 5, std::chrono::seconds(60)};
  Clock::time_point t0 = Clock::now();
};

TEST_F(PartialGatheringTest, FramesOfOneSequenceComeOutWholeOnTheLastAndInterleavedSequencesStayApart) {
  EXPECT_EQ(gathering.Add(*log, 7, {9}, false, t0), std::vector<int>{9});  // a single frame
  EXPECT_FALSE(gathering.Add(*log, 1, {1, 2}, true, t0));
  EXPECT_FALSE(gathering.Add(*log, 2, {10}, true, t0));
  EXPECT_FALSE(gathering.Add(*log, 1, {3}, true, t0));
  EXPECT_EQ(gathering.Add(*log, 2, {11}, false, t0), (std::vector<int>{10, 11}));
  EXPECT_EQ(gathering.Add(*log, 1, {4}, false, t0), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(gathering.OpenCount(), 0u);
  EXPECT_EQ(LogText(), "");
}

TEST_F(PartialGatheringTest, UnfinishedRequestsAreDroppedByCountSizeAndAge) {
  const struct {
    const char* name;
    int step;  // what the third request does
    const char* logged;
  } cases[] = {
      {"count", 0, "未完成的请求过多"},
      {"size", 1, "超过上限"},
      {"age", 2, "久未收到后续帧"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gathering g{"test parts", 2, 5, std::chrono::seconds(60)};
    EXPECT_FALSE(g.Add(*log, 1, {1}, true, t0));
    EXPECT_FALSE(g.Add(*log, 2, {2}, true, t0 + std::chrono::seconds(1)));
    if (c.step == 0) {
      EXPECT_FALSE(g.Add(*log, 3, {3}, true, t0 + std::chrono::seconds(2)));
      EXPECT_EQ(g.OpenCount(), 2u);
      // Sequence 1 waited longest and is gone: its last frame starts afresh.
      EXPECT_EQ(g.Add(*log, 1, {4}, false, t0 + std::chrono::seconds(3)), std::vector<int>{4});
    } else if (c.step == 1) {
      EXPECT_FALSE(g.Add(*log, 1, {5, 6, 7, 8, 9}, true, t0));
      EXPECT_EQ(g.OpenCount(), 1u);
      EXPECT_EQ(g.Add(*log, 1, {4}, false, t0), std::vector<int>{4});
    } else {
      EXPECT_FALSE(g.Add(*log, 3, {3}, true, t0 + std::chrono::seconds(61)));
      EXPECT_EQ(g.OpenCount(), 2u);  // 1 expired, 2 and 3 open
      EXPECT_EQ(g.Add(*log, 1, {4}, false, t0 + std::chrono::seconds(61)), std::vector<int>{4});
    }
    EXPECT_NE(LogText().find(c.logged), std::string::npos);
  }
}

}  // namespace
}  // namespace servicehost
