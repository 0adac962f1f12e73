#include "ByteQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace servicehost {
namespace {

std::vector<uint8_t> Bytes(size_t n, uint8_t value) { return std::vector<uint8_t>(n, value); }

TEST(ByteQueue, PopHandsOverEverythingQueuedInOrder) {
  ByteQueue q;
  auto a = Bytes(40, 1), b = Bytes(50, 2);
  ASSERT_TRUE(q.Push(a.data(), a.size()));
  ASSERT_TRUE(q.Push(b.data(), b.size()));
  auto [p, n] = q.Pop();
  ASSERT_EQ(n, 90u);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[39], 1);
  EXPECT_EQ(p[40], 2);
}

TEST(ByteQueue, AFullWriteBufferBecomesReadyAndTheSpareTakesOver) {
  ByteQueue q;
  const size_t frame = 0x1FFFF;
  const size_t perBuffer = ByteQueue::kCapacity / frame;  // 7 whole frames fit one buffer
  std::vector<uint8_t> bytes(frame);
  for (size_t i = 0; i < perBuffer + 1; ++i) {
    bytes[0] = static_cast<uint8_t>(i);
    ASSERT_TRUE(q.Push(bytes.data(), frame));
  }
  auto [p, n] = q.Pop();  // the ready buffer first
  EXPECT_EQ(n, perBuffer * frame);
  EXPECT_EQ(p[0], 0);
  auto [p2, n2] = q.Pop();  // then what went to the former spare
  EXPECT_EQ(n2, frame);
  EXPECT_EQ(p2[0], perBuffer);
}

TEST(ByteQueue, AProducerWaitsForRoomUntilTheConsumerPops) {
  ByteQueue q;
  const size_t frame = 0x1FFFF;
  const size_t perBuffer = ByteQueue::kCapacity / frame;
  std::vector<uint8_t> bytes(frame, 9);
  // Fill the write buffer and the spare: the next push has no room.
  for (size_t i = 0; i < 2 * perBuffer; ++i) ASSERT_TRUE(q.Push(bytes.data(), frame));
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    q.Push(bytes.data(), frame);
    pushed = true;
  });
  auto [p, n] = q.Pop();
  EXPECT_EQ(n, perBuffer * frame);
  producer.join();
  EXPECT_TRUE(pushed);
  size_t total = 0;
  while (total < (perBuffer + 1) * frame) total += q.Pop().second;
  EXPECT_EQ(total, (perBuffer + 1) * frame);
}

TEST(ByteQueue, CloseWakesAWaitingConsumer) {
  ByteQueue q;
  std::thread consumer([&] { EXPECT_EQ(q.Pop().first, nullptr); });
  q.Close();
  consumer.join();
  uint8_t b = 0;
  EXPECT_FALSE(q.Push(&b, 1));
}

}  // namespace
}  // namespace servicehost
