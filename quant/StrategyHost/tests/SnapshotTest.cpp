// Quote snapshots in the test host process: the first of a contract stored
// only, the later ones delivered by their changed fields, the implied quotes
// merged into the depth, long change lists cut, bad frames dropped.
#include <gtest/gtest.h>

#include "StrategyHostRig.h"
#include "TimeText.h"

namespace korvane::strategyhost {
namespace {

using testing::ConfigOf;
using testing::Contract;
using testing::HostRig;
using testing::TraceLines;

constexpr int kQuoteWait = 30000;
constexpr const char* kQuoteCu = "SHFE|F|CU|2309";
// Friday 2024-01-05 21:30, in the night session.
constexpr std::uint64_t kFridayNight = 20240105213000000ULL;

void SetDouble(TQuoteField& f, double v) {
  f.Set = 1;
  std::memcpy(f.Value, &v, 8);
}

void SetU64(TQuoteField& f, std::uint64_t v) {
  f.Set = 1;
  std::memcpy(f.Value, &v, 8);
}

// Bids 100, 99, ... 91 with quantities 1 ... 10; asks 101 ... 110 likewise;
// last price 100.
TContractQuoteHead Quote() {
  TContractQuoteHead q;
  std::memset(&q, 0, sizeof q);
  std::strcpy(q.ContractNo, kQuoteCu);
  for (int i = 0; i < 10; ++i) {
    q.BidDepth.Levels[i] = TDepthLevel{100.0 - i, static_cast<std::uint64_t>(i + 1)};
    q.AskDepth.Levels[i] = TDepthLevel{101.0 + i, static_cast<std::uint64_t>(i + 1)};
  }
  SetDouble(q.Snapshot.Fields[kFieldLast], 100.0);
  SetU64(q.Snapshot.Fields[kFieldUpdateTime], kFridayNight);
  return q;
}

TContractQuoteHead WithImpliedBid(double price, std::uint64_t qty) {
  TContractQuoteHead q = Quote();
  SetDouble(q.Snapshot.Fields[21], price);
  SetU64(q.Snapshot.Fields[22], qty);
  return q;
}

std::string Depth(const std::vector<std::pair<double, int>>& bid, const std::vector<std::pair<double, int>>& ask) {
  std::string s = "bid";
  for (auto [p, q] : bid) s += quant::FormatString(" %g:%d", p, q);
  s += " ask";
  for (auto [p, q] : ask) s += quant::FormatString(" %g:%d", p, q);
  return s;
}

std::vector<std::pair<double, int>> Levels(double best, double step) {
  std::vector<std::pair<double, int>> v;
  for (int i = 0; i < 10; ++i) v.emplace_back(best + step * i, i + 1);
  return v;
}

StrategyConfig QuoteConfig(std::uint32_t triggerWay) {
  StrategyConfig c = ConfigOf({}, triggerWay);
  c.SubContCount = 1;
  std::strcpy(c.SubContNo[0], kQuoteCu);
  return c;
}

TEST(StrategyHostSnapshot, QuotesReachTheScriptMergedAndCut) {
  HostRig rig(1400);
  const std::string read = std::string("GetQuoteSnapshot ") + kQuoteCu + "\nGetLastPrice " + kQuoteCu + "\n";
  ASSERT_TRUE(rig.Start("[S]\n" + read + "[D]\n" + read));
  ASSERT_TRUE(rig.ql.SendConfig(QuoteConfig(kTriggerSnapshot | kTriggerSnapshotUnchanged)));
  // A night session opening on the next trading day, and the day session.
  ASSERT_TRUE(rig.ql.SendContracts(
      {Contract(kQuoteCu, 1.0, {{210000000, '0', 23000000, '1'}, {90000000, '1', 150000000, '1'}})}));
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kQuoteWait, 1));  // the history-over record

  // The first of the contract is stored only.
  TContractQuoteHead first = Quote();
  SetDouble(first.Snapshot.Fields[kFieldLast], 90.0);
  first.ChangeCount = 1;
  ASSERT_TRUE(rig.ql.SendSnapshot(first, {4}));
  ASSERT_TRUE(rig.Sync());
  EXPECT_TRUE(TraceLines(rig.Trace(), "OnEvent ").empty());

  struct Step {
    const char* name;
    TContractQuoteHead quote;
    std::vector<std::uint8_t> changed;
    char letter;
    std::string depth;  // as the script reads it afterwards
  };
  auto bids = Levels(100, -1);
  auto asks = Levels(101, 1);
  std::vector<std::uint8_t> many(140);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint8_t>(i);
  std::vector<Step> steps;
  {
    // Between levels 3 and 4: level 4, the old tenth level lost.
    auto b = bids;
    b.insert(b.begin() + 3, {97.5, 7});
    b.pop_back();
    steps.push_back({"between levels", WithImpliedBid(97.5, 7), {4}, 'S', Depth(b, asks)});
  }
  {
    // Within a tenth of a tick of level 2 (bid) and on ask level 1.
    TContractQuoteHead q = WithImpliedBid(99.05, 3);
    SetDouble(q.Snapshot.Fields[23], 101.0);
    SetU64(q.Snapshot.Fields[24], 4);
    auto b = bids;
    b[1].second += 3;
    auto a = asks;
    a[0].second += 4;
    steps.push_back({"the same level", q, {4, 21}, 'S', Depth(b, a)});
  }
  steps.push_back({"all ten better", WithImpliedBid(50, 9), {4}, 'S', Depth(bids, asks)});
  {
    TContractQuoteHead q = WithImpliedBid(97.5, 0);  // a zero quantity merges nothing
    steps.push_back({"140 changed ids", q, many, 'S', Depth(bids, asks) + " changed=128 lastid=127"});
  }
  steps.push_back({"no change", Quote(), {}, 'D', Depth(bids, asks) + " changed=0"});

  std::size_t done = 1;
  for (Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.quote.ChangeCount = static_cast<std::uint32_t>(s.changed.size());
    ASSERT_TRUE(rig.ql.SendSnapshot(s.quote, s.changed));
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kQuoteWait, ++done));
    std::string trace = rig.Trace();
    auto events = TraceLines(trace, std::string("OnEvent C ") + s.letter + " ");
    ASSERT_FALSE(events.empty());
    // The trading date of Friday night is Monday's.
    EXPECT_NE(events.back().find(std::string(kQuoteCu) + " - 0 20240108 20240105213000000 data changed="),
              std::string::npos)
        << events.back();
    auto reads = TraceLines(trace, "GetQuoteSnapshot -> ");
    ASSERT_FALSE(reads.empty());
    std::string want = "GetQuoteSnapshot -> " + s.depth;
    if (s.depth.find("changed=") == std::string::npos)
      want += " changed=" + std::to_string(s.changed.size()) + " lastid=" + std::to_string(s.changed.back());
    EXPECT_EQ(reads.back(), want);
    EXPECT_EQ(TraceLines(trace, "GetLastPrice -> ").back(), "GetLastPrice -> 100");
  }

  // A change count past the frame's bytes (byte by byte: ten announced at
  // 1,573, five present): dropped whole.
  TContractQuoteHead bad = Quote();
  bad.ChangeCount = 10;
  std::vector<std::uint8_t> frame(25 + sizeof bad + 5, 0);
  const std::uint16_t ver = kQuantLinkProtocolVer, id = StrategyMsg::SnapshotPush, one = 1;
  const std::uint32_t length = static_cast<std::uint32_t>(frame.size()), pid = static_cast<std::uint32_t>(getpid());
  std::memcpy(&frame[0], &ver, 2);
  std::memcpy(&frame[2], &id, 2);
  std::memcpy(&frame[8], &pid, 4);
  std::memcpy(&frame[13], &length, 4);
  std::memcpy(&frame[17], &one, 2);
  std::memcpy(&frame[19], &one, 2);
  std::memcpy(&frame[25], &bad, sizeof bad);
  const std::uint32_t ten = 10;
  ASSERT_EQ(std::memcmp(&frame[25 + 1573], &ten, 4), 0);
  ASSERT_TRUE(rig.ql.SendRaw(frame.data(), frame.size()));
  ASSERT_TRUE(rig.Sync());
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BarsDone).size(), done);
  EXPECT_EQ(TraceLines(rig.Trace(), "OnEvent C ").size(), steps.size());
}

TEST(StrategyHostSnapshot, AnUnchangedQuoteNeedsItsOwnTrigger) {
  for (std::uint32_t way : {kTriggerSnapshot, kTriggerSnapshotUnchanged}) {
    SCOPED_TRACE(way);
    HostRig rig(1410 + way);
    ASSERT_TRUE(rig.Start("[I]\n"));
    ASSERT_TRUE(rig.ql.SendConfig(QuoteConfig(way)));
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kQuoteWait, 1));
    TContractQuoteHead q = Quote();
    ASSERT_TRUE(rig.ql.SendSnapshot(q, {}));  // stored
    ASSERT_TRUE(rig.ql.SendSnapshot(q, {}));  // unchanged
    q.ChangeCount = 1;
    ASSERT_TRUE(rig.ql.SendSnapshot(q, {4}));  // changed
    const std::size_t events = 1;              // the one its trigger asks for
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kQuoteWait, 1 + events));
    ASSERT_TRUE(rig.Sync());
    EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BarsDone).size(), 1 + events);
    auto all = TraceLines(rig.Trace(), "OnEvent C ");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].substr(0, 11), way == kTriggerSnapshot ? "OnEvent C S" : "OnEvent C D");
  }
}

}  // namespace
}  // namespace korvane::strategyhost
