// The main loop's timer triggers and position flush, with the tick times
// given and the strategy queue read directly.
#include <gtest/gtest.h>

#include "StrategyHostRig.h"

namespace korvane::strategyhost {
namespace {

using testing::RecordingSupport;

constexpr std::uint32_t kTickMark = 99;

struct LoopRig {
  LoopRig() : api(&engine), engine(api, support) {}
  // One tick; a mark with the tick's number follows whatever it pushed.
  void Tick(const std::tm& t) {
    ticker.Tick(engine, t);
    std::uint32_t n = ++ticks;
    engine.StrategyQueue().Push(kTickMark, &n, sizeof n);
  }
  // The ticks (1-based) at which a record of `kind` was pushed.
  std::vector<std::uint32_t> Fired(std::uint32_t kind) {
    std::vector<std::uint32_t> out;
    quant::EventQueue::Batch b = engine.StrategyQueue().Take();
    bool pending = false;
    quant::EventQueue::ForEach(b, [&](std::uint32_t k, const std::uint8_t* p, std::size_t) {
      if (k == kind) pending = true;
      if (k == kTickMark) {
        std::uint32_t n;
        std::memcpy(&n, p, 4);
        if (pending) out.push_back(n);
        pending = false;
      }
    });
    return out;
  }
  RecordingSupport support;
  ScriptedStrategyApi api;
  CStrategy engine;
  MainLoopTicker ticker;
  std::uint32_t ticks = 0;
};

std::tm At(int day, int h, int m, int s) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

TEST(MainLoop, PeriodicTriggerCountsTicksOfTheInterval) {
  struct Case {
    std::int32_t interval;
    int ticks;
    std::vector<std::uint32_t> fired;
  };
  const Case cases[] = {
      {250, 10, {2, 4, 6, 8, 10}},
      {50, 10, {}},
      {100, 3, {1, 2, 3}},
      {0, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    LoopRig rig;
    rig.engine.SetTriggers(kTriggerPeriod, c.interval, nullptr, 0);
    for (int i = 0; i < c.ticks; ++i) rig.Tick(At(1, 10, 0, 0));
    EXPECT_EQ(rig.Fired(kEventPeriod), c.fired);
  }
  // Without the periodic bit nothing fires.
  LoopRig off;
  off.engine.SetTriggers(kTriggerBars, 100, nullptr, 0);
  for (int i = 0; i < 5; ++i) off.Tick(At(1, 10, 0, 0));
  EXPECT_TRUE(off.Fired(kEventPeriod).empty());
}

TEST(MainLoop, AChangedIntervalCountsAfresh) {
  LoopRig rig;
  rig.engine.SetTriggers(kTriggerPeriod, 250, nullptr, 0);
  for (int i = 0; i < 3; ++i) rig.Tick(At(1, 10, 0, 0));  // fires at 2; one tick of the next count gone
  rig.engine.SetTriggers(kTriggerPeriod, 1500, nullptr, 0);
  for (int i = 0; i < 30; ++i) rig.Tick(At(1, 10, 0, 0));
  // The change at tick 4 starts 15 ticks afresh: 18 and 33.
  EXPECT_EQ(rig.Fired(kEventPeriod), (std::vector<std::uint32_t>{2, 18, 33}));
}

TEST(MainLoop, SetTimesFireOncePerOccurrence) {
  LoopRig rig;
  const std::uint32_t times[] = {93000, 93000, 101500};
  rig.engine.SetTriggers(kTriggerSetTimes, 0, times, 2);  // the third entry is past TimeCount
  rig.Tick(At(1, 9, 29, 59));  // 1
  rig.Tick(At(1, 9, 30, 0));   // 2: fires
  rig.Tick(At(1, 9, 30, 0));   // 3: same second, the twin entry too: nothing
  rig.Tick(At(1, 9, 30, 1));   // 4
  rig.Tick(At(1, 10, 15, 0));  // 5: not counted
  rig.Tick(At(2, 9, 30, 0));   // 6: the next day fires again
  rig.Tick(At(2, 9, 30, 0));   // 7
  EXPECT_EQ(rig.Fired(kEventSetTime), (std::vector<std::uint32_t>{2, 6}));
}

TEST(MainLoop, PositionsFlushEveryFifthTick) {
  LoopRig rig;
  for (int i = 0; i < 4; ++i) rig.ticker.Tick(rig.engine, At(1, 10, 0, 0));
  EXPECT_EQ(rig.engine.PositionFlushes(), 0);
  rig.ticker.Tick(rig.engine, At(1, 10, 0, 0));
  EXPECT_EQ(rig.engine.PositionFlushes(), 1);
  for (int i = 0; i < 10; ++i) rig.ticker.Tick(rig.engine, At(1, 10, 0, 0));
  EXPECT_EQ(rig.engine.PositionFlushes(), 3);
}

}  // namespace
}  // namespace korvane::strategyhost
