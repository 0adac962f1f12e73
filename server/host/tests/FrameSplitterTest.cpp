#include "FrameSplitter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "FrameRouting.h"
#include "TestSupport.h"

namespace servicehost {
namespace {

using test::FrameFields;
using test::MakeFrame;

struct Taken {
  int queue;  // -1: unknown letter
  uint16_t id;
  uint32_t length;
};

class RecordingSink : public IFrameSink {
 public:
  uint32_t client = 0;
  std::vector<Taken> taken;
  uint32_t RegisteredClient() const override { return client; }
  void OnFrame(int queue, const uint8_t* frame, uint32_t length) override {
    taken.push_back({queue, test::IdOf(frame), length});
  }
  void OnUnknownKind(const uint8_t* frame, uint32_t length) override {
    taken.push_back({-1, test::IdOf(frame), length});
  }
};

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FrameSplitter, RoutesEveryLetterAndIdToItsQueue) {
  struct Case {
    char kind;
    uint16_t id;
    int queue;
  } cases[] = {
      {'A', 0x0001, kAccessQueue},     {'A', 0x2087, kAccessQueue},      {'Q', 0x1201, kFastQuoteQueue},
      {'H', 0x1211, kFastQuoteQueue},  {'Q', 0x0101, kFastQuoteQueue},   {'H', 0x1204, kQuoteQueue},
      {'Q', 0x5A00, kQuoteQueue},      {'T', 0x30F0, kOrderEntryQueue},  {'T', 0x3000, kOrderEntryQueue},
      {'T', 0x3004, kTradeQueue},      {'T', 0x4220, kTradeQueue},       {'T', 0x5FFF, kTradeQueue},
      {'T', 0x6000, kSettingsQueue},   {'T', 0x6806, kSettingsQueue},    {'R', 0x4000, -1},
      {'U', 0x5000, -1},               {'X', 0x0001, -1},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    auto frame = MakeFrame({.kind = c.kind, .id = c.id});
    EXPECT_EQ(SplitFrames(frame.data(), frame.size(), sink), 31) << c.kind << " " << c.id;
    ASSERT_EQ(sink.taken.size(), 1u);
    EXPECT_EQ(sink.taken[0].queue, c.queue) << c.kind << " " << std::hex << c.id;
  }
}

TEST(FrameSplitter, RefusesBadHeaders) {
  struct Case {
    const char* what;
    uint8_t magic;
    uint32_t length;
    int result;
  } cases[] = {
      {"no magic", 'X', 31, kSplitBadMagic},
      {"length 0", '#', 0, kSplitBadLength},
      {"length 1", '#', 1, kSplitBadLength},
      {"length 30", '#', 30, kSplitBadLength},
      {"length 0x20000", '#', 0x20000, kSplitBadLength},
      {"length 0xFFFFFFFF", '#', 0xFFFFFFFFu, kSplitBadLength},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    auto frame = MakeFrame({.kind = 'A', .id = 1});
    frame[0] = c.magic;
    std::memcpy(frame.data() + 1, &c.length, 4);
    EXPECT_EQ(SplitFrames(frame.data(), frame.size(), sink), c.result) << c.what;
    EXPECT_TRUE(sink.taken.empty()) << c.what;
  }
}

TEST(FrameSplitter, AcceptsTheSmallestAndLargestFrames) {
  RecordingSink sink;
  auto small = MakeFrame({.kind = 'A', .id = 3});
  auto large = MakeFrame({.kind = 'T', .id = 0x3000, .body = std::vector<uint8_t>(0x1FFFF - 31, 7)});
  auto both = Concat({small, large});
  EXPECT_EQ(SplitFrames(both.data(), both.size(), sink), static_cast<int>(31 + 0x1FFFF));
  ASSERT_EQ(sink.taken.size(), 2u);
  EXPECT_EQ(sink.taken[1].length, 0x1FFFFu);
}

TEST(FrameSplitter, KeepsAnIncompleteFrameUntilTheRestArrives) {
  auto first = MakeFrame({.kind = 'A', .id = 1, .body = std::vector<uint8_t>(24, 1)});
  auto second = MakeFrame({.kind = 'Q', .id = 0x1201, .body = std::vector<uint8_t>(10, 2)});
  auto all = Concat({first, second});
  RecordingSink sink;
  // Fewer bytes than a header, then a header without its body: nothing consumed.
  EXPECT_EQ(SplitFrames(all.data(), 20, sink), 0);
  EXPECT_EQ(SplitFrames(all.data(), 40, sink), 0);
  EXPECT_TRUE(sink.taken.empty());
  // The first frame whole and part of the second: only the first is taken.
  EXPECT_EQ(SplitFrames(all.data(), first.size() + 35, sink), static_cast<int>(first.size()));
  ASSERT_EQ(sink.taken.size(), 1u);
  // The rest arrives.
  EXPECT_EQ(SplitFrames(all.data() + first.size(), second.size(), sink), static_cast<int>(second.size()));
  ASSERT_EQ(sink.taken.size(), 2u);
  EXPECT_EQ(sink.taken[1].queue, kFastQuoteQueue);
}

TEST(FrameSplitter, TakesSeveralFramesInOneCall) {
  auto all = Concat({MakeFrame({.kind = 'A', .id = 1}), MakeFrame({.kind = 'T', .id = 0x3004}),
                     MakeFrame({.kind = 'R', .id = 0x4000}), MakeFrame({.kind = 'T', .id = 0x6100})});
  RecordingSink sink;
  EXPECT_EQ(SplitFrames(all.data(), all.size(), sink), static_cast<int>(all.size()));
  ASSERT_EQ(sink.taken.size(), 4u);
  EXPECT_EQ(sink.taken[2].queue, -1);
  EXPECT_EQ(sink.taken[3].queue, kSettingsQueue);
}

TEST(FrameSplitter, StopsAtAFrameOfASecondClient) {
  auto all = Concat({MakeFrame({.kind = 'A', .id = 3, .pid = 100}), MakeFrame({.kind = 'A', .id = 3, .pid = 200})});
  RecordingSink sink;
  sink.client = 100;
  EXPECT_EQ(SplitFrames(all.data(), all.size(), sink), kSplitSecondClient);
  ASSERT_EQ(sink.taken.size(), 1u);  // the first was queued
  // Before a client is registered any process id passes.
  RecordingSink open;
  EXPECT_EQ(SplitFrames(all.data(), all.size(), open), static_cast<int>(all.size()));
}

TEST(FrameSplitter, ABadHeaderAfterGoodFramesStillStopsTheReader) {
  auto bad = MakeFrame({.kind = 'A', .id = 1, .length = 5});
  auto all = Concat({MakeFrame({.kind = 'A', .id = 1}), bad});
  RecordingSink sink;
  EXPECT_EQ(SplitFrames(all.data(), all.size(), sink), kSplitBadLength);
}

}  // namespace
}  // namespace servicehost
