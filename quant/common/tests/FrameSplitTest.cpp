// Cutting received bytes into frames, for both owners: whole frames in
// order, a partial one kept, bad lengths closing the pipe, StrategyHost's
// ProtocolVer check, and frames that hold fewer bytes than their message
// states dropped while the next one is handled.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameBuild.h"
#include "FrameSplit.h"

namespace korvane::quant {
namespace {

// An owner that records what the splitter hands it. `strategyHost` selects
// StrategyHost's rules; its ProtocolVer error is reported as the engine
// does: one 'E' "ProtocolVer Error!" log record and one stop.
class RecordingOwner : public SplitOwner {
 public:
  explicit RecordingOwner(bool strategyHost) : strategyHost_(strategyHost) {}
  bool IsStopping() override { return stopped; }
  bool ChecksProtocolVer() override { return strategyHost_; }
  void OnProtocolVerError() override {
    StrategyLogRecord rec{};
    rec.Level = 'E';
    std::strcpy(rec.Text, "ProtocolVer Error!");
    logRecords.push_back(rec);
    ++stops;
    stopped = true;
  }
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override {
    FrameHead h;
    std::memcpy(&h, frame, sizeof h);
    ids.push_back(h.ProtocolId);
    lengths.push_back(length);
  }
  void OnBadFrame(const FrameHead& head, const char* why) override { dropped.push_back(head.ProtocolId); }

  bool stopped = false;
  int stops = 0;
  std::vector<StrategyLogRecord> logRecords;
  std::vector<std::uint16_t> ids;
  std::vector<std::uint32_t> lengths;
  std::vector<std::uint16_t> dropped;

 private:
  bool strategyHost_;
};

// Frames as QuantLink writes them (ProtocolVer 1) unless a side is given.
std::vector<std::uint8_t> Frame(std::uint16_t id, std::uint16_t fieldSize, std::uint16_t fieldCount,
                                const std::vector<std::uint8_t>& body, FrameSide side = FrameSide::QuantLink) {
  FrameBuilder b(side, 1);
  b.Begin(id, 0, fieldSize, fieldCount);
  b.Append(body.data(), body.size());
  const std::uint8_t* f = b.Finish();
  return std::vector<std::uint8_t>(f, f + b.Length());
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values, size_t padTo = 0) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t v : values) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
  if (out.size() < padTo) out.resize(padTo, 0);
  return out;
}

void Put32(std::vector<std::uint8_t>& v, size_t at, std::uint32_t value) { std::memcpy(v.data() + at, &value, 4); }

class FrameSplitBothOwners : public ::testing::TestWithParam<bool> {};

TEST_P(FrameSplitBothOwners, TwoWholeFramesInOrderAndAThirdKept) {
  RecordingOwner owner(GetParam());
  auto a = Frame(StrategyMsg::ControlCommand, 1, 1, {'R'});
  auto b = Frame(StrategyMsg::ServerState, 23, 1, std::vector<std::uint8_t>(23, 0));
  auto c = Frame(StrategyMsg::SwitchUser, 42, 1, std::vector<std::uint8_t>(42, 0));
  auto bytes = Concat({a, b, std::vector<std::uint8_t>(c.begin(), c.begin() + 30)});
  int used = SplitFrames(bytes.data(), static_cast<int>(bytes.size()), owner);
  EXPECT_EQ(used, static_cast<int>(a.size() + b.size()));
  EXPECT_EQ(owner.ids, (std::vector<std::uint16_t>{16, 48}));
  // Fewer than 25 bytes left: nothing more happens.
  RecordingOwner tail(GetParam());
  EXPECT_EQ(SplitFrames(c.data(), 24, tail), 0);
  EXPECT_TRUE(tail.ids.empty());
}

// A frame whose handler throws is reported as dropped; the frames after it
// in the same read still reach the owner.
TEST_P(FrameSplitBothOwners, AFrameWhoseHandlerThrowsIsDroppedAndTheNextHandled) {
  struct ThrowingOwner : RecordingOwner {
    using RecordingOwner::RecordingOwner;
    void OnFrame(const std::uint8_t* frame, std::uint32_t length) override {
      RecordingOwner::OnFrame(frame, length);
      if (ids.size() == 1) throw std::runtime_error("a broken record");
    }
  } owner(GetParam());
  auto a = Frame(StrategyMsg::ControlCommand, 1, 1, {'R'});
  auto b = Frame(StrategyMsg::ServerState, 23, 1, std::vector<std::uint8_t>(23, 0));
  auto bytes = Concat({a, b});
  EXPECT_EQ(SplitFrames(bytes.data(), static_cast<int>(bytes.size()), owner), static_cast<int>(bytes.size()));
  EXPECT_EQ(owner.ids, (std::vector<std::uint16_t>{16, 48}));
  EXPECT_EQ(owner.dropped, (std::vector<std::uint16_t>{16}));
}

TEST_P(FrameSplitBothOwners, ListEndsAndEmptyPrefixedBodies) {
  RecordingOwner owner(GetParam());
  auto listEnd = Frame(StrategyMsg::ContractData, 707, 0, {});
  auto emptyBars = Frame(StrategyMsg::BarHistory, 96, 0, std::vector<std::uint8_t>(106, 0));
  // StrategyBars with no bar: the 8-byte prefix alone, Length 33.
  auto noBars = Frame(StrategyMsg::StrategyBars, 96, 1, U32s({7, 0}), FrameSide::QuantLink);
  ASSERT_EQ(listEnd.size(), 25u);
  ASSERT_EQ(emptyBars.size(), 131u);
  ASSERT_EQ(noBars.size(), 33u);
  auto bytes = Concat({listEnd, emptyBars, noBars});
  EXPECT_EQ(SplitFrames(bytes.data(), static_cast<int>(bytes.size()), owner), static_cast<int>(bytes.size()));
  EXPECT_EQ(owner.ids, (std::vector<std::uint16_t>{32, 514, 523}));
  EXPECT_TRUE(owner.dropped.empty());
}

TEST_P(FrameSplitBothOwners, LengthOutsideTheFrameRangeClosesThePipe) {
  for (std::uint32_t length : {0u, 24u, 40000u}) {
    RecordingOwner owner(GetParam());
    auto f = Frame(StrategyMsg::ControlCommand, 1, 1, {'R'});
    std::memcpy(f.data() + offsetof(FrameHead, Length), &length, 4);
    f.resize(60, 0);
    EXPECT_EQ(SplitFrames(f.data(), static_cast<int>(f.size()), owner), -2) << "Length " << length;
    EXPECT_TRUE(owner.ids.empty());
  }
}

TEST_P(FrameSplitBothOwners, ShortFramesDroppedAndTheNextHandled) {
  RecordingOwner owner(GetParam());
  // A 514 announcing 3 bars that holds 2.
  auto bars = Frame(StrategyMsg::BarHistory, 96, 3, std::vector<std::uint8_t>(106 + 2 * 96, 0));
  // A 1059 of 100 bytes (its record is 5,680).
  auto result = Frame(StrategyMsg::BacktestResult, 5680, 1, std::vector<std::uint8_t>(75, 0));
  // A log record whose FieldSize is not the message's: read as 523 bytes it
  // would run past the frame.
  auto wrongSize = Frame(StrategyMsg::EZQU_TRD_LogRecordNotice, 10, 1, std::vector<std::uint8_t>(10, 0));
  // A snapshot whose body states more changed fields than it carries.
  std::vector<std::uint8_t> quote(1577 + 2, 0);
  std::uint32_t changes = 5;
  std::memcpy(quote.data() + 1573, &changes, 4);
  auto snapshot = Frame(StrategyMsg::SnapshotPush, 1, 1, quote);
  // A plot point stating 2 points with one present, a trade mark stating 3.
  auto point = Frame(StrategyMsg::PlotPointNotice, 32, 1, U32s({1}, 91));
  Put32(point, 25 + 55, 2);
  auto mark = Frame(StrategyMsg::TradeMark, 123, 1, U32s({1}, 182));
  Put32(mark, 25 + 55, 3);
  auto good = Frame(StrategyMsg::ControlCommand, 1, 1, {'S'});
  auto bytes = Concat({bars, result, wrongSize, snapshot, point, mark, good});
  EXPECT_EQ(SplitFrames(bytes.data(), static_cast<int>(bytes.size()), owner), static_cast<int>(bytes.size()));
  EXPECT_EQ(owner.dropped, (std::vector<std::uint16_t>{514, 1059, 1024, 259, 526, 530}));
  EXPECT_EQ(owner.ids, (std::vector<std::uint16_t>{16}));
}

TEST_P(FrameSplitBothOwners, WholeBodiesOfPrefixedMessagesPass) {
  RecordingOwner owner(GetParam());
  std::vector<std::uint8_t> quote(1577 + 3, 0);
  std::uint32_t changes = 3;
  std::memcpy(quote.data() + 1573, &changes, 4);
  auto snapshot = Frame(StrategyMsg::SnapshotAnswer, 1, 1, quote);
  EXPECT_EQ(snapshot.size(), 1605u);  // 1,602 + n
  auto bars = Frame(StrategyMsg::BarPush, 96, 2, std::vector<std::uint8_t>(106 + 2 * 96, 0));
  auto point = Frame(StrategyMsg::PlotPointNotice, 32, 1, U32s({1}, 91));
  Put32(point, 25 + 55, 1);
  auto one = Frame(StrategyMsg::StrategyBar, 96, 1, U32s({1, 1}, 104));
  auto bytes = Concat({snapshot, bars, point, one});
  EXPECT_EQ(SplitFrames(bytes.data(), static_cast<int>(bytes.size()), owner), static_cast<int>(bytes.size()));
  EXPECT_EQ(owner.ids, (std::vector<std::uint16_t>{258, 515, 526, 524}));
  EXPECT_TRUE(owner.dropped.empty());
}

INSTANTIATE_TEST_SUITE_P(Owners, FrameSplitBothOwners, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "StrategyHost" : "QuantLink"; });

TEST(FrameSplitProtocolVer, ZeroStopsStrategyHostOnceAndQuantLinkTakesIt) {
  auto f = Frame(StrategyMsg::StrategyStarted, 1, 1, {0}, FrameSide::StrategyHost);
  auto g = Frame(StrategyMsg::StrategyStarted, 1, 1, {0}, FrameSide::StrategyHost);
  auto bytes = Concat({f, g});
  RecordingOwner host(true);
  EXPECT_EQ(SplitFrames(bytes.data(), static_cast<int>(bytes.size()), host), -1);
  EXPECT_EQ(host.stops, 1);
  ASSERT_EQ(host.logRecords.size(), 1u);
  EXPECT_EQ(host.logRecords[0].Level, 'E');
  EXPECT_STREQ(host.logRecords[0].Text, "ProtocolVer Error!");
  EXPECT_TRUE(host.ids.empty());

  RecordingOwner link(false);
  EXPECT_EQ(SplitFrames(bytes.data(), static_cast<int>(bytes.size()), link), static_cast<int>(bytes.size()));
  EXPECT_EQ(link.ids, (std::vector<std::uint16_t>{1, 1}));
  EXPECT_EQ(link.stops, 0);
}

TEST(FrameSplitStopping, AStoppingOwnerUsesNothingMore) {
  RecordingOwner owner(true);
  owner.stopped = true;
  auto f = Frame(StrategyMsg::ControlCommand, 1, 1, {'R'});
  EXPECT_EQ(SplitFrames(f.data(), static_cast<int>(f.size()), owner), 0);
  EXPECT_TRUE(owner.ids.empty());
}

TEST(FrameListCutting, ChainOnAllButTheLastFrameOfTheList) {
  FrameBuilder b(FrameSide::QuantLink, 1);
  std::vector<ContractRecord> recs(65);
  struct Sent {
    std::uint16_t count;
    std::uint8_t chain;
  };
  std::vector<Sent> sent;
  auto sink = [&](const std::uint8_t* f, std::uint32_t len) {
    FrameHead h;
    std::memcpy(&h, f, sizeof h);
    EXPECT_EQ(len, 25u + static_cast<std::uint32_t>(h.FieldSize) * h.FieldCount);
    EXPECT_EQ(CheckFrame(f, len), nullptr);
    sent.push_back({h.FieldCount, h.Chain});
    return true;
  };
  EXPECT_EQ(SendRecordList(b, StrategyMsg::ContractData, 0, recs.data(), 707, 65, 30, true, true, sink), 3);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].count, 30);
  EXPECT_EQ(sent[0].chain, 1);
  EXPECT_EQ(sent[1].chain, 1);
  EXPECT_EQ(sent[2].count, 5);
  EXPECT_EQ(sent[2].chain, 0);
  // A call that does not end the list keeps Chain 1 on its last frame; an
  // empty last call sends one list end.
  sent.clear();
  SendRecordList(b, StrategyMsg::ContractData, 0, recs.data(), 707, 10, 30, false, true, sink);
  SendRecordList(b, StrategyMsg::ContractData, 0, nullptr, 707, 0, 30, true, true, sink);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].chain, 1);
  EXPECT_EQ(sent[1].count, 0);
  EXPECT_EQ(sent[1].chain, 0);
  // A list of records so large that the asked count would pass 32,767 bytes
  // is cut smaller.
  sent.clear();
  std::vector<LiveOrderRecord> orders(100);
  SendRecordList(b, StrategyMsg::OrderPush, 0, orders.data(), 534, 100, 100, true, false, sink);
  for (const Sent& s : sent) EXPECT_LE(25u + 534u * s.count, 32767u);
  // A record that can never fit a frame sends nothing.
  std::vector<std::uint8_t> huge(40000);
  EXPECT_EQ(SendRecordList(b, StrategyMsg::OrderPush, 0, huge.data(), 40000, 1, 1, true, true, sink), -1);
}

}  // namespace
}  // namespace korvane::quant
