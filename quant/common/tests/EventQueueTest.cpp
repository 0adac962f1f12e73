// The three-buffer event queue: order kept across buffers, the spare taking
// the overflow, and a producer that waits only when every buffer is full.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "EventQueue.h"

namespace korvane::quant {
namespace {

std::vector<std::uint32_t> Kinds(const EventQueue::Batch& batch) {
  std::vector<std::uint32_t> kinds;
  EventQueue::ForEach(batch, [&](std::uint32_t kind, const std::uint8_t*, std::size_t) { kinds.push_back(kind); });
  return kinds;
}

TEST(EventQueue, RecordsComeOutInPushOrderWithTheirPayloads) {
  EventQueue q(256);
  const char* texts[] = {"a", "bc", "def"};
  for (std::uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(q.Push(10 + i, texts[i], std::strlen(texts[i]) + 1));
  EventQueue::Batch batch = q.Take();
  std::vector<std::string> seen;
  EventQueue::ForEach(batch, [&](std::uint32_t kind, const std::uint8_t* p, std::size_t n) {
    seen.push_back(std::to_string(kind) + ":" + std::string(reinterpret_cast<const char*>(p), n - 1));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"10:a", "11:bc", "12:def"}));
  // A whole record pushed as it stands.
  std::uint8_t rec[10] = {};
  EventRecordHead h{8, 10};
  std::memcpy(rec, &h, sizeof h);
  std::uint32_t interval = 250;
  std::memcpy(rec + 6, &interval, 4);
  ASSERT_TRUE(q.Push(rec, sizeof rec));
  EXPECT_EQ(Kinds(q.Take()), (std::vector<std::uint32_t>{8}));
  // Malformed and oversized records are refused.
  h.Length = 9;
  std::memcpy(rec, &h, sizeof h);
  EXPECT_FALSE(q.Push(rec, sizeof rec));
  std::vector<std::uint8_t> big(300, 0);
  EXPECT_FALSE(q.Push(1, big.data(), big.size()));
}

TEST(EventQueue, APushThatDoesNotFitGoesToTheSpareInOrder) {
  // 3 records of 16 bytes fit a 50-byte buffer; the fourth opens the spare.
  EventQueue q(50);
  std::uint8_t payload[10] = {};
  for (std::uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(q.Push(i, payload, sizeof payload));
  std::vector<std::uint32_t> all;
  for (int takes = 0; all.size() < 5 && takes < 5; ++takes) {
    auto kinds = Kinds(q.Take());
    all.insert(all.end(), kinds.begin(), kinds.end());
  }
  EXPECT_EQ(all, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
}

TEST(EventQueue, ThreeFullBuffersMakeThePusherWait) {
  EventQueue q(32);  // two 16-byte records per buffer
  std::uint8_t payload[10] = {};
  ASSERT_TRUE(q.Push(1, payload, sizeof payload));
  ASSERT_TRUE(q.Push(2, payload, sizeof payload));
  // The consumer holds the first buffer and does not come back yet.
  EXPECT_EQ(Kinds(q.Take()), (std::vector<std::uint32_t>{1, 2}));
  for (std::uint32_t k = 3; k <= 6; ++k) ASSERT_TRUE(q.Push(k, payload, sizeof payload));
  // Current and full are full; the spare is the consumer's: the next push waits.
  std::atomic<bool> pushed{false};
  auto pusher = std::async(std::launch::async, [&] {
    bool ok = q.Push(7, payload, sizeof payload);
    pushed = true;
    return ok;
  });
  EXPECT_EQ(pusher.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_FALSE(pushed.load());
  // A take hands the full buffer over and frees the consumer's for the pusher.
  EXPECT_EQ(Kinds(q.Take()), (std::vector<std::uint32_t>{3, 4}));
  EXPECT_TRUE(pusher.get());
  EXPECT_EQ(Kinds(q.Take()), (std::vector<std::uint32_t>{5, 6}));
  EXPECT_EQ(Kinds(q.Take()), (std::vector<std::uint32_t>{7}));
}

TEST(EventQueue, CloseEndsTheConsumersWait) {
  EventQueue q(64);
  auto consumer = std::async(std::launch::async, [&] { return q.Take().size; });
  EXPECT_EQ(consumer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  q.Close();
  EXPECT_EQ(consumer.get(), 0u);
  std::uint8_t b = 0;
  EXPECT_FALSE(q.Push(1, &b, 1));
}

TEST(EventQueue, ProducersOnSeveralThreadsKeepEachOnesOrder) {
  auto q = EventQueue::Create(1);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->capacity(), 1024u * 1024u - 23u);
  constexpr int kThreads = 4, kEach = 20000;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&q, t] {
      for (std::uint32_t i = 0; i < kEach; ++i) q->Push(static_cast<std::uint32_t>(t), &i, sizeof i);
    });
  }
  std::vector<std::uint32_t> next(kThreads, 0);
  int seen = 0;
  while (seen < kThreads * kEach) {
    EventQueue::ForEach(q->Take(), [&](std::uint32_t kind, const std::uint8_t* p, std::size_t n) {
      ASSERT_EQ(n, 4u);
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      ASSERT_EQ(v, next[kind]) << "thread " << kind;
      ++next[kind];
      ++seen;
    });
  }
  for (std::thread& p : producers) p.join();
}

}  // namespace
}  // namespace korvane::quant
