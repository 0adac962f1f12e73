// The strategy's stop routine runs once, also when exit_callback calls it
// again or two threads call it together.
#include <gtest/gtest.h>

#include <thread>

#include "StrategyHostRig.h"

namespace korvane::strategyhost {
namespace {

using testing::CountLines;
using testing::EngineRig;

int StateNotices(EngineRig& rig, char state) {
  int n = 0;
  for (const auto& f : rig.ql.FramesOf(StrategyMsg::StrategyStateNotice)) {
    StrategyStateRecord r;
    std::memcpy(&r, f.Body(), sizeof r);
    n += r.State == state;
  }
  return n;
}

// What follows the stop: everything sent before has arrived.
void EndMark(EngineRig& rig) {
  rig.engine.SendBarsDone();
  ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, 20000));
}

TEST(StopOnce, AnExitCallbackThatStopsAgainRunsOnce) {
  EngineRig rig(401);
  ASSERT_TRUE(rig.Start("[K]\nStopOnce\n[exit]\nSendLogRecord U 1 exiting\nStopOnce\n"));
  TriggerRecord t{};
  t.RunPhase = 'C';
  t.TriggerLetter = 'K';
  std::strcpy(t.ContractNo, "ZCE|F|AP|605");
  EXPECT_TRUE(rig.api.OnEvent(t));
  EXPECT_TRUE(rig.engine.Stopped());
  EXPECT_EQ(rig.engine.ControlState(), '3');
  rig.api.OnEvent(t);  // after the stop: nothing more
  EndMark(rig);
  std::string trace = rig.Trace();
  EXPECT_EQ(CountLines(trace, "OnExit"), 1) << trace;
  EXPECT_EQ(CountLines(trace, "StopOnce -> done"), 3) << trace;  // [K] twice, [exit] once
  EXPECT_EQ(StateNotices(rig, '3'), 1);
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::StrategyStateNotice).size(), 1u);
}

TEST(StopOnce, TwoThreadsStoppingTogetherRunItOnce) {
  EngineRig rig(402);
  ASSERT_TRUE(rig.Start("[exit]\nsleep 50\n"));
  std::thread a([&] { rig.engine.StopOnce(); });
  std::thread b([&] { rig.engine.StopOnce(); });
  a.join();
  b.join();
  rig.engine.StopOnce();
  EXPECT_TRUE(rig.engine.Stopped());
  EndMark(rig);
  EXPECT_EQ(CountLines(rig.Trace(), "OnExit"), 1);
  EXPECT_EQ(StateNotices(rig, '3'), 1);
}

TEST(StopOnce, AClosedPipeEndsTheStrategyInStateThree) {
  for (bool engineEnd : {true, false}) {
    SCOPED_TRACE(engineEnd);
    EngineRig rig(engineEnd ? 403 : 404);
    ASSERT_TRUE(rig.Start("[I]\n"));
    EXPECT_FALSE(rig.engine.Stopped());
    if (engineEnd) {
      rig.ql.CloseEngineEnd();
    } else {
      rig.ql.CloseStrategyEnd();
    }
    // The end that notices first closes; the main loop sees the flag.
    rig.engine.RunMainLoop();
    EXPECT_TRUE(rig.engine.Stopped());
    EXPECT_EQ(rig.engine.ControlState(), '3');
  }
}

}  // namespace
}  // namespace korvane::strategyhost
