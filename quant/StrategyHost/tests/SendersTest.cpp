// The records StrategyHost sends, received by QuantLink's end over the real
// pipe pair, and the strategy log lines beside them.
#include <gtest/gtest.h>

#include "StrategyHostRig.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

using testing::LogOf;

using testing::EngineRig;

// A 533 as the end of what a test sent: everything before it has arrived.
void Mark(EngineRig& rig, std::size_t nth) {
  rig.engine.SendStrategyState();
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::StrategyStateNotice, 20000, nth));
}

std::vector<std::uint16_t> IdsAfterStart(EngineRig& rig) {
  std::vector<std::uint16_t> ids;
  for (const auto& f : rig.ql.Frames()) {
    if (f.Head.ProtocolId != StrategyMsg::StrategyStarted &&
        !(f.Head.ProtocolId == StrategyMsg::EZQU_TRD_LogRecordNotice && f.Line.find("InitModule") != std::string::npos))
      ids.push_back(f.Head.ProtocolId);
  }
  return ids;
}

TEST(Senders, BatchModeSendsOnlyErrorLinesAndStateRecords) {
  EngineRig rig(301);
  ASSERT_TRUE(rig.Start("[I]\n"));
  rig.engine.SetBatchMode(true);
  EXPECT_EQ(rig.engine.SendLogRecord('E', "broken"), 0);
  EXPECT_EQ(rig.engine.SendLogRecord('Y', "notice"), -1);
  EXPECT_EQ(rig.engine.SendLogRecord('U', "script", 4), -1);
  rig.engine.SendAlert('I', "alert");
  PlotDefinition d{};
  std::strcpy(d.Name, "MA");
  rig.engine.SendPlotItem(d, StrategyPlotPoint{});
  rig.engine.SendSignalSeries();
  rig.engine.SendTradeMark(TradeMarkBody{});
  rig.engine.SendStrategyBars(std::vector<BarEntry>(3), 0);
  rig.engine.SendStrategyBar(BarEntry{});
  rig.engine.SendBarsDone();
  Mark(rig, 1);
  EXPECT_EQ(IdsAfterStart(rig), (std::vector<std::uint16_t>{StrategyMsg::EZQU_TRD_LogRecordNotice,
                                                            StrategyMsg::StrategyStateNotice}));
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::StrategyStarted).size(), 1u);
  auto logs = rig.ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice);
  EXPECT_EQ(LogOf(logs.back()).Level, 'E');
  // Only the error line reached the strategy log (the start-up line before
  // the batch flag and "broken").
  ASSERT_TRUE(rig.support.WaitLines(2, 20000));
  EXPECT_EQ(rig.support.Lines().back(), "broken");
  rig.engine.QueueLogLine("end");
  ASSERT_TRUE(rig.support.WaitLines(3, 20000));
  EXPECT_EQ(rig.support.Lines().size(), 3u);
}

TEST(Senders, ScriptLinesBelowTheLogLevelReachOnlyTheStrategyLog) {
  EngineRig rig(302);
  ASSERT_TRUE(rig.Start("[I]\n"));
  rig.engine.SetLogLevel(3);
  EXPECT_EQ(rig.engine.SendLogRecord('U', "info line", 2), 0);
  EXPECT_EQ(rig.engine.SendLogRecord('U', "warn line", 3), 0);
  EXPECT_EQ(rig.engine.SendLogRecord('Y', "engine line", 1), 0);  // not a script line: always sent
  Mark(rig, 1);
  std::vector<std::string> texts;
  for (const auto& f : rig.ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice)) texts.push_back(LogOf(f).Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"InitModule Complete!", "warn line", "engine line"}));
  ASSERT_TRUE(rig.support.WaitLines(4, 20000));
  auto lines = rig.support.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"info line", "warn line", "engine line"}));
}

TEST(Senders, LogTextsAreCutAtCharactersAndKeepNoLineFeeds) {
  EngineRig rig(303);
  ASSERT_TRUE(rig.Start("[I]\n"));
  std::string zh;
  for (int i = 0; i < 200; ++i) zh += "\xe4\xb8\xad";  // 600 bytes
  rig.engine.SendLogRecord('Y', "two\nwords");
  rig.engine.SendLogRecord('Y', zh);
  rig.engine.SendAlert('W', zh);
  std::string longText;
  for (int i = 0; i < 1100; ++i) longText += "\xe4\xb8\xad";  // 2,200 GBK bytes
  rig.engine.QueueLogLine(longText);
  Mark(rig, 1);
  auto logs = rig.ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice);
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_STREQ(LogOf(logs[1]).Text, "two words");
  EXPECT_EQ(std::string(LogOf(logs[2]).Text), zh.substr(0, 498));
  EXPECT_EQ(logs[2].Head.Length, 25u + 523u);
  auto alerts = rig.ql.FramesOf(StrategyMsg::AlertNotice);
  ASSERT_EQ(alerts.size(), 1u);
  StrategyAlertRecord a;
  std::memcpy(&a, alerts[0].Body(), sizeof a);
  EXPECT_EQ(a.Kind, 'W');
  EXPECT_EQ(std::string(a.Text), zh.substr(0, 498));
  EXPECT_EQ(std::strlen(a.Time), 19u);
  // The strategy log gets GBK, cut at 2,040 bytes at a character.
  ASSERT_TRUE(rig.support.WaitLines(4, 20000));
  auto lines = rig.support.Lines();
  EXPECT_EQ(lines[1], "two\nwords");
  EXPECT_EQ(lines[2], platform::Utf8ToGbk(zh));
  EXPECT_EQ(lines[3].size(), 2040u);
  EXPECT_EQ(lines[3], platform::Utf8ToGbk(longText).substr(0, 2040));
}

TEST(Senders, APlotSeriesIsDefinedOnceBeforeItsPoints) {
  EngineRig rig(304);
  ASSERT_TRUE(rig.Start("[I]\n"));
  PlotDefinition d{};
  std::strcpy(d.Name, "MA");
  d.Style = 1;
  StrategyPlotPoint p{};
  p.BarIndex = 1;
  p.Value = 3.5;
  rig.engine.SendPlotItem(d, p);
  p.BarIndex = 2;
  rig.engine.SendPlotItem(d, p);
  d.Style = 7;  // another definition under a known name is not sent
  rig.engine.SendPlotItem(d, p);
  rig.engine.SendSignalSeries();
  Mark(rig, 1);
  EXPECT_EQ(IdsAfterStart(rig),
            (std::vector<std::uint16_t>{StrategyMsg::PlotSeriesNotice, StrategyMsg::PlotPointNotice,
                                        StrategyMsg::PlotPointNotice, StrategyMsg::PlotPointNotice,
                                        StrategyMsg::SignalNotice, StrategyMsg::StrategyStateNotice}));
  auto defs = rig.ql.FramesOf(StrategyMsg::PlotSeriesNotice);
  PlotDefinition got;
  std::memcpy(&got, defs[0].Body(), sizeof got);
  EXPECT_EQ(got.StrategyId, 304u);
  EXPECT_EQ(got.Style, 1);
  auto points = rig.ql.FramesOf(StrategyMsg::PlotPointNotice);
  EXPECT_EQ(points[0].Head.Length, 116u);
  EXPECT_EQ(points[0].Head.FieldSize, 32u);
  PlotPointNoticeBody body;
  std::memcpy(&body, points[1].Body(), sizeof body);
  EXPECT_EQ(body.StrategyId, 304u);
  EXPECT_STREQ(body.Name, "MA");
  EXPECT_EQ(body.PointCount, 1u);
  EXPECT_EQ(body.Point.BarIndex, 2);
  EXPECT_EQ(body.Point.Value, 3.5);
  auto sig = rig.ql.FramesOf(StrategyMsg::SignalNotice);
  std::memcpy(&got, sig[0].Body(), sizeof got);
  EXPECT_STREQ(got.Name, "ZquantSignal");
  EXPECT_STREQ(got.Group, "Zquant");
  EXPECT_EQ(got.Axis, '1');
  EXPECT_EQ(got.Location, '0');
}

TEST(Senders, LongBarRangesGoInFramesOf340ThenBarsDone) {
  EngineRig rig(305);
  ASSERT_TRUE(rig.Start("[I]\n"));
  struct Case {
    std::size_t bars, first;
    std::vector<std::uint32_t> counts;
  };
  const Case cases[] = {{350, 0, {340, 10}}, {700, 20, {340, 340}}, {5, 5, {0}}, {100, 1, {99}}};
  std::size_t marks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bars);
    std::size_t before = rig.ql.Frames().size();
    std::vector<BarEntry> bars(c.bars);
    for (std::size_t i = 0; i < bars.size(); ++i) {
      std::memset(&bars[i], 0, sizeof bars[i]);
      bars[i].Bar.Index = static_cast<std::uint32_t>(i + 1);
    }
    rig.engine.SendStrategyBars(bars, c.first);
    Mark(rig, ++marks);
    auto frames = rig.ql.Frames();
    std::vector<testing::ReceivedFrame> sent(frames.begin() + before, frames.end() - 1);
    ASSERT_EQ(sent.size(), c.counts.size() + 1);
    std::uint32_t nextIndex = static_cast<std::uint32_t>(c.first + 1);
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      EXPECT_EQ(sent[i].Head.ProtocolId, StrategyMsg::StrategyBars);
      EXPECT_EQ(sent[i].Head.Chain, i + 1 < c.counts.size() ? 1 : 0);
      StrategyBarsHead h;
      std::memcpy(&h, sent[i].Body(), sizeof h);
      EXPECT_EQ(h.StrategyId, 305u);
      ASSERT_EQ(h.BarCount, c.counts[i]);
      EXPECT_EQ(sent[i].Head.Length, 25u + 8u + 96u * h.BarCount);
      for (std::uint32_t b = 0; b < h.BarCount; ++b) {
        CltHisQuoteData bar;
        std::memcpy(&bar, sent[i].Body() + 8 + 96 * b, sizeof bar);
        ASSERT_EQ(bar.Index, nextIndex++);
      }
    }
    EXPECT_EQ(sent.back().Head.ProtocolId, StrategyMsg::BarsDone);
  }
}

}  // namespace
}  // namespace korvane::strategyhost
