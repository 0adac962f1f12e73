// MemQueue: records come out whole and in order across wrap-around, bursts
// grow the ring, and it shrinks only after five under-used pops and 30 s,
// never below 16,384 bytes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MemQueue.h"

using runtime::MemQueue;

namespace {

uint32_t fakeNow = 0;
uint32_t FakeTick() { return fakeNow; }

void Push(MemQueue& q, const std::string& record) {
  char* out = q.BeginPush(static_cast<int>(record.size()));
  ASSERT_NE(out, nullptr);
  std::copy(record.begin(), record.end(), out);
  q.CommitPush();
}

std::string Pop(MemQueue& q) {
  const char* data;
  int n;
  if (!q.Front(&data, &n)) return "<empty>";
  std::string record(data, static_cast<size_t>(n));
  q.Pop();
  return record;
}

}  // namespace

TEST(MemQueue, KeepsRecordsWholeAndInOrderAcrossWrapAndGrowth) {
  MemQueue q(FakeTick);
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(q.capacity(), 0);
  int next = 0, expected = 0;
  // Interleave pushes and pops with varying sizes so the ring wraps, fills
  // and grows while records are held.
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < (round % 7) + 1; ++i) {
      const int n = next++;
      Push(q, std::to_string(n) + std::string(static_cast<size_t>(n % 97), 'x'));
    }
    for (int i = 0; i < (round % 5) + 1 && !q.Empty(); ++i) {
      const int n = expected++;
      ASSERT_EQ(Pop(q), std::to_string(n) + std::string(static_cast<size_t>(n % 97), 'x'));
    }
  }
  while (!q.Empty()) {
    const int n = expected++;
    ASSERT_EQ(Pop(q), std::to_string(n) + std::string(static_cast<size_t>(n % 97), 'x'));
  }
  EXPECT_EQ(expected, next);
  EXPECT_EQ(q.Used(), 0);
}

TEST(MemQueue, FillsExactlyAndGrowsWhenFull) {
  MemQueue q(FakeTick);
  Push(q, std::string(4092, 'a'));  // first push: 4 x 4,096 = 16,384
  EXPECT_EQ(q.capacity(), 16384);
  for (int i = 0; i < 3; ++i) Push(q, std::string(4092, 'b'));
  EXPECT_EQ(q.Used(), 16384);  // full: head == tail, last operation a push
  EXPECT_FALSE(q.Empty());
  Push(q, std::string(100, 'c'));
  EXPECT_GT(q.capacity(), 16384);
  EXPECT_EQ(Pop(q), std::string(4092, 'a'));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Pop(q), std::string(4092, 'b'));
  EXPECT_EQ(Pop(q), std::string(100, 'c'));
  EXPECT_TRUE(q.Empty());
}

TEST(MemQueue, ShrinksAfterFiveIdleRoundsAndThirtySecondsNeverBelowMinimum) {
  fakeNow = 1000;
  MemQueue q(FakeTick);
  for (int i = 0; i < 400; ++i) Push(q, std::string(996, 'x'));  // a burst
  const int grown = q.capacity();
  ASSERT_GT(grown, 400 * 1000 - 1);
  while (!q.Empty()) Pop(q);

  // A trickle: one push and one pop per round, 100-byte records, 200 held.
  for (int i = 0; i < 200; ++i) Push(q, std::string(96, 'k'));
  auto round = [&] {
    Push(q, std::string(96, 'y'));
    Pop(q);
  };
  for (int i = 0; i < 10; ++i) round();  // idle rounds count down, but < 30 s since the growth
  EXPECT_EQ(q.capacity(), grown);
  fakeNow += 30001;
  for (int i = 0; i < 4; ++i) round();  // the countdown stays at 0 until reset
  EXPECT_EQ(q.capacity(), grown);
  // A growth resets the countdown and the tick; five rounds and 30 s later it shrinks.
  for (int i = 0; i < 3000; ++i) Push(q, std::string(996, 'z'));
  while (!q.Empty()) Pop(q);
  for (int i = 0; i < 200; ++i) Push(q, std::string(96, 'k'));
  const int regrown = q.capacity();
  fakeNow += 30001;
  for (int i = 0; i < 5; ++i) round();
  EXPECT_LT(q.capacity(), regrown);
  EXPECT_GT(q.capacity(), MemQueue::kMinCapacity);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Pop(q).size(), 96u);  // nothing lost in the move
}

TEST(MemQueue, RefusesEmptyAndHugeRecords) {
  MemQueue q(FakeTick);
  EXPECT_EQ(q.BeginPush(0), nullptr);
  EXPECT_EQ(q.BeginPush(-5), nullptr);
  EXPECT_EQ(q.BeginPush(0x7FFFFFF0), nullptr);  // 4 x need overflows the capacity type
  EXPECT_TRUE(q.Empty());
}
