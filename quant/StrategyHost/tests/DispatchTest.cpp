// The test host process answering QuantLink's configuration and control
// commands: the configuration as initialize leaves it, the strategy thread
// started once, the control states, the script's own stop requests and the
// overload rule of the strategy queue.
#include <gtest/gtest.h>

#include "StrategyHostRig.h"

namespace korvane::strategyhost {
namespace {

using testing::ConfigOf;
using testing::CountLines;
using testing::HostRig;
using testing::Slot;
using testing::States;
using testing::TraceLines;

// Upper bound in milliseconds for each wait that uses it. It is generous because a wait that
// succeeds returns early, so only a failing test spends the full 30 seconds.
constexpr int kConfigWait = 30000;

// A strategy of one snapshot contract: no series to wait for.
StrategyConfig QuoteOnly(std::uint32_t triggerWay) {
  // An empty slot list leaves the host without a series, so the single snapshot contract is what
  // makes the configuration acceptable: with neither, the answer carries ErrorCode 1. A triggerWay
  // of 0 asks for no events at all, which suits tests that just need a strategy in phase 'C'.
  StrategyConfig c = ConfigOf({}, triggerWay);
  c.SubContCount = 1;
  std::strcpy(c.SubContNo[0], "SHFE|F|CU|2309");
  return c;
}

// Reads the first answer and does not wait for one, so callers wait for ConfigAnswer beforehand.
// Without an answer the result is all zero, which looks the same as an answer with no series:
// ContCount 0 and an empty ContractNo.
StrategyConfig ConfigAnswerOf(HostRig& rig) {
  auto answers = rig.ql.FramesOf(StrategyMsg::ConfigAnswer);
  StrategyConfig c;
  std::memset(&c, 0, sizeof c);
  if (!answers.empty()) std::memcpy(&c, answers[0].Body(), sizeof c);
  return c;
}

TEST(StrategyHostConfig, InitializeShapesTheSeriesAndTheAnswer) {
  struct Case {
    const char* name;
    StrategyConfig config;
    std::string init;
    std::uint32_t error;
    std::uint32_t contCount;
    const char* firstContract;
    const char* notice;  // a log line the configuration gives, or null
  };
  // Two configured slots against one series set by the script: with ReplaceCont 'Y' the script's
  // series takes the place of both, so the answer counts 1 and not 3.
  StrategyConfig replace = ConfigOf({Slot("ZCE|F|AP|605", 'M', 1), Slot("ZCE|F|AP|610", 'M', 5)});
  replace.ReplaceCont = 'Y';
  std::string fiftyOne;
  // Contracts 2401 to 2451, one more than the limit. The answer keeps 50 of them, starting with
  // 2401, and the refused one shows up as the log notice.
  for (int i = 0; i < 51; ++i) fiftyOne += "SetBarInterval DCE|F|M|" + std::to_string(2401 + i) + " M 1\n";
  const Case cases[] = {
      {"no series and no snapshot contract", ConfigOf({}), "", 1, 0, "", nullptr},
      {"ReplaceCont Y", replace, "SetBarInterval SHFE|F|CU|2309 M 1\n", 0, 1, "SHFE|F|CU|2309", nullptr},
      {"a repeated key", ConfigOf({Slot("SHFE|F|CU|2309", 'M', 1)}), "SetBarInterval SHFE|F|CU|2309 M 1\n", 0, 1,
       "SHFE|F|CU|2309",
       "E [] Contract SHFE|F|CU|2309^M^1 is subscribed repeatedly. We will Take the first one as the "
       "subscribed-to contract."},
      {"the 51st series", ConfigOf({}), fiftyOne, 0, 50, "DCE|F|M|2401",
       "SetBarInterval has reached the contract limit: 50!"},
  };
  std::uint32_t id = 1200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostRig rig(++id);
    // The [I] lines run in initialize and the [hisover] lines once the history is over. A case
    // that has series gets no bars here, so it stays before the history and writes just the first
    // dump.
    ASSERT_TRUE(rig.Start("[I]\n" + c.init + "dump\n[hisover]\ndump\n"));
    ASSERT_TRUE(rig.ql.SendConfig(c.config));
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::ConfigAnswer, kConfigWait));
    StrategyConfig answer = ConfigAnswerOf(rig);
    EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::ConfigAnswer)[0].Head.ErrorCode, c.error);
    EXPECT_EQ(answer.ContCount, c.contCount);
    EXPECT_STREQ(answer.ContValue[0].ContractNo, c.firstContract);
    if (c.contCount > 0) {
      EXPECT_EQ(answer.ContValue[0].IsTrigger, 1);
    }
    if (c.notice) {
      // "<level> [<time>] <text>": the level letter and the text.
      std::string text(c.notice);
      // A notice is expected at level 'Y' unless it starts with "E [] ", whose five characters are
      // cut off. The real line has a time between the brackets, so the prefix could not be
      // searched for as it stands: "E [] Contract ..." becomes level 'E' and the text "Contract
      // ...".
      char level = 'Y';
      if (text.rfind("E [] ", 0) == 0) {
        level = 'E';
        text = text.substr(5);
      }
      EXPECT_TRUE(rig.ql.WaitForLine(text, kConfigWait));
      EXPECT_EQ(rig.ql.CountLines(text), 1u);
      for (const auto& f : rig.ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice)) {
        if (f.Line.find(text) != std::string::npos) {
          EXPECT_EQ(testing::LogOf(f).Level, level);
        }
      }
    }
    if (c.contCount == 0) {
      // Nothing to wait for: the strategy thread (started in every case)
      // goes straight to the real-time stage.
      ASSERT_TRUE(rig.ql.WaitForLine("Enter the real-time stage!", kConfigWait));
      ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kConfigWait));
      EXPECT_EQ(CountLines(rig.Trace(), "OnHisOver"), 1);
    }
    // The answer alone does not prove that the script sees the same series. The dump from
    // initialize does: one series, and the script's contract as the default in place of the
    // configured first slot.
    if (std::string(c.name) == "ReplaceCont Y") {
      auto dumps = TraceLines(rig.Trace(), "dump -> ");
      ASSERT_FALSE(dumps.empty());
      EXPECT_NE(dumps[0].find("cont=1 "), std::string::npos) << dumps[0];
      EXPECT_NE(dumps[0].find("default=SHFE|F|CU|2309 "), std::string::npos) << dumps[0];
    }
  }
}

TEST(StrategyHostConfig, ASecondConfigurationChangesNothing) {
  HostRig rig(1210);
  ASSERT_TRUE(rig.Start("[I]\nSetBarInterval SHFE|F|CU|2309 M 1\n[exit]\ndump\n"));
  // One series comes from the configuration and one from the script, which gives the ContCount of
  // 2 checked below.
  ASSERT_TRUE(rig.ql.SendConfig(ConfigOf({Slot("SHFE|F|AL|2309", 'M', 1)})));
  // Deliberately unlike the first: it has no series, so taking it over would show in a second
  // answer or in a strategy that no longer waits and enters real time.
  StrategyConfig second = QuoteOnly(0);
  ASSERT_TRUE(rig.ql.SendConfig(second));
  ASSERT_TRUE(rig.ql.WaitForLine("A repeated strategy configuration was ignored!", kConfigWait));
  // The checks below are about things that must not happen. Sync lets the host work through what
  // was sent before they are counted.
  ASSERT_TRUE(rig.Sync());
  EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::ConfigAnswer).size(), 1u);
  EXPECT_EQ(ConfigAnswerOf(rig).ContCount, 2u);
  // initialize ran once; the strategy still waits for its two series.
  std::string trace = rig.Trace();
  EXPECT_EQ(CountLines(trace, "Run"), 1) << trace;
  EXPECT_EQ(CountLines(trace, "SetBarInterval -> true"), 1) << trace;
  EXPECT_EQ(rig.ql.CountLines("Enter the real-time stage!"), 0u);
}

TEST(StrategyHostControl, EachLetterSetsItsStateAndIsAnswered) {
  HostRig rig(1220);
  ASSERT_TRUE(rig.Start("[exit]\nSendLogRecord U 1 exit ran\n"));
  ASSERT_TRUE(rig.ql.SendConfig(QuoteOnly(0)));
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kConfigWait));
  struct Step {
    char letter;
    char state;
  };
  // 'X' has no state of its own and is answered with the current one: '2' after 'P', '0' after
  // 'R'. It stands in the list twice to show both.
  const Step steps[] = {{'S', '1'}, {'R', '0'}, {'P', '2'}, {'X', '2'}, {'R', '0'}, {'X', '0'}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.letter);
    // WaitFor counts frames from the start of the run, so each step waits for one more than there
    // were before it. The same count then shows that a letter gives exactly one notice.
    std::size_t before = States(rig.ql).size();
    ASSERT_TRUE(rig.ql.SendControl(s.letter));
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::StrategyStateNotice, kConfigWait, before + 1));
    auto states = States(rig.ql);
    EXPECT_EQ(states.size(), before + 1);
    EXPECT_EQ(states.back().State, s.state);
    EXPECT_EQ(states.back().Phase, 'C');
    EXPECT_EQ(states.back().StrategyId, 1220u);
  }
  // 'P' ran exit_callback before its state.
  EXPECT_EQ(rig.ql.CountLines("exit ran"), 1u);
  EXPECT_EQ(CountLines(rig.Trace(), "OnExit"), 1);
  std::size_t before = States(rig.ql).size();
  ASSERT_TRUE(rig.ql.SendControl('A'));
  EXPECT_EQ(rig.ql.WaitExit(kConfigWait), 0);
  // Every frame it wrote has been read.
  ASSERT_TRUE(rig.ql.WaitEngineEndClosed(kConfigWait));
  auto states = States(rig.ql);
  ASSERT_EQ(states.size(), before + 1);
  EXPECT_EQ(states.back().State, '3');
  // Still 1: 'P' has already run exit_callback, and the 'R' after it does not make the final stop
  // run it again.
  EXPECT_EQ(CountLines(rig.Trace(), "OnExit"), 1);
}

TEST(StrategyHostControl, PauseWhoseExitCallbackStopsEndsInStateThree) {
  HostRig rig(1221);
  // The script's stop comes from inside the exit_callback that 'P' runs, so the stop begins while
  // the pause is still being carried out.
  ASSERT_TRUE(rig.Start("[exit]\nStopOnce\n"));
  ASSERT_TRUE(rig.ql.SendConfig(QuoteOnly(0)));
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kConfigWait));
  std::size_t before = States(rig.ql).size();
  ASSERT_TRUE(rig.ql.SendControl('P'));
  EXPECT_EQ(rig.ql.WaitExit(kConfigWait), 0);
  // Every frame it wrote has been read.
  ASSERT_TRUE(rig.ql.WaitEngineEndClosed(kConfigWait));
  auto states = States(rig.ql);
  // The number of notices is left open, but there must be at least one and none may be '2': the
  // pause must not report its own state over the stop.
  ASSERT_GT(states.size(), before);
  for (std::size_t i = before; i < states.size(); ++i) EXPECT_EQ(states[i].State, '3') << i;
  // exit_callback from 'P', then once more from the stop it started; no third.
  EXPECT_EQ(CountLines(rig.Trace(), "OnExit"), 2) << rig.Trace();
}

TEST(StrategyHostControl, UnloadAndReloadAskQuantLinkAndEndTheProcess) {
  for (const char* op : {"unload", "reload"}) {
    SCOPED_TRACE(op);
    const bool unload = std::string(op) == "unload";
    HostRig rig(unload ? 1230 : 1231);
    // The dump stands after the request in the same handler, so it shows the state the script sees
    // while the request is under way. The [exit] line proves that exit_callback still runs.
    ASSERT_TRUE(rig.Start(std::string("[S]\n") + op + "\ndump\n[exit]\nSendLogRecord U 1 exit ran\n"));
    // Without the snapshot trigger the [S] lines would not run and no request would be sent.
    ASSERT_TRUE(rig.ql.SendConfig(QuoteOnly(kTriggerSnapshot)));
    ASSERT_TRUE(rig.ql.SendContracts({testing::Contract("SHFE|F|CU|2309", 10)}));
    ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kConfigWait));
    TContractQuoteHead q;
    std::memset(&q, 0, sizeof q);
    std::strcpy(q.ContractNo, "SHFE|F|CU|2309");
    q.ChangeCount = 1;
    ASSERT_TRUE(rig.ql.SendSnapshot(q, {4}));  // stored only
    ASSERT_TRUE(rig.ql.SendSnapshot(q, {4}));
    const std::uint16_t id = unload ? StrategyMsg::UnloadRequest : StrategyMsg::ReloadRequest;
    ASSERT_TRUE(rig.ql.WaitFor(id, kConfigWait));
    // Counted once the request has arrived, so that any notice sent between it and the end of the
    // process would raise the number.
    std::size_t states = States(rig.ql).size();
    EXPECT_EQ(rig.ql.WaitExit(kConfigWait), 0);
    // Every frame it wrote has been read.
    ASSERT_TRUE(rig.ql.WaitEngineEndClosed(kConfigWait));
    auto frame = rig.ql.FramesOf(id)[0];
    // 25 bytes of head and one byte of body, which is zero.
    EXPECT_EQ(frame.Head.Length, 26u);
    EXPECT_EQ(frame.Head.FieldSize, 1u);
    EXPECT_EQ(frame.Bytes.back(), 0);
    EXPECT_TRUE(rig.ql.WaitForLine(unload ? "User sends unload straetgy instructions!"
                                          : "User sends reload straetgy instructions!",
                                   kConfigWait));
    EXPECT_EQ(rig.ql.CountLines("exit ran"), 1u);
    // No state notice of its own; the dump after it shows '2'.
    EXPECT_EQ(States(rig.ql).size(), states);
    auto dumps = TraceLines(rig.Trace(), "dump -> ");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("state=2 phase=C"), std::string::npos) << dumps[0];
  }
}

// The strategy thread takes the queue a buffer at a time: one of exactly
// 3,900,000 bytes is handled, one byte more ends the strategy.
TEST(StrategyHostControl, ABufferAboveTheOverloadBoundEndsTheStrategy) {
  // With extra 0 the fill is 3,899,994 bytes and the history-over record brings it to exactly
  // 3,900,000, which passes. With extra 1 the total is 3,900,001.
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    HostRig rig(1240 + extra);
    // The history-over record (6 bytes) completes the buffer.
    ASSERT_TRUE(rig.Start("[I]\nfillqueue " + std::to_string(3900000 - 6 + extra) + "\n"));
    ASSERT_TRUE(rig.ql.SendConfig(QuoteOnly(0)));
    if (extra == 0) {
      ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kConfigWait));
      auto fills = TraceLines(rig.Trace(), "fillqueue -> ");
      ASSERT_EQ(fills.size(), 1u);
      // "fillqueue -> " is 13 characters long and the number of records follows it. The added one
      // is the history-over record, which gets its BarsDone too.
      std::size_t records = std::stoul(fills[0].substr(13)) + 1;
      ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kConfigWait, records));
      ASSERT_TRUE(rig.Sync());
      EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BarsDone).size(), records);
      EXPECT_EQ(rig.ql.CountLines("too slow"), 0u);
    } else {
      EXPECT_EQ(rig.ql.WaitExit(kConfigWait), 0);
      // Every frame it wrote has been read.
      ASSERT_TRUE(rig.ql.WaitEngineEndClosed(kConfigWait));
      EXPECT_EQ(rig.ql.CountLines(
                    "The strategy execution is too slow to handle pending events. Please optimize the logic."),
                1u);
      // The buffer is dropped as a whole: no record from it is acknowledged, and hisover_callback
      // does not run although its record was in there.
      EXPECT_EQ(rig.ql.FramesOf(StrategyMsg::BarsDone).size(), 0u);
      ASSERT_FALSE(States(rig.ql).empty());
      EXPECT_EQ(States(rig.ql).back().State, '3');
      EXPECT_EQ(CountLines(rig.Trace(), "OnHisOver"), 0);
    }
  }
}

TEST(StrategyHostControl, AScriptThatCannotKeepUpWithSnapshotsIsStopped) {
  HostRig rig(1250);
  const std::string flag = rig.FlagPath("go");
  // The first [S] event holds the script until the flag file appears, so the test decides when the
  // queue is taken up again.
  ASSERT_TRUE(
      rig.Start("[S]\nonce\nwaitfile " + flag + "\nsleep 1000\n[exit]\nSendLogRecord U 1 exit ran\n"));
  ASSERT_TRUE(rig.ql.SendConfig(QuoteOnly(kTriggerSnapshot)));
  ASSERT_TRUE(rig.ql.WaitForLine("phase=C", kConfigWait));
  TContractQuoteHead q;
  std::memset(&q, 0, sizeof q);
  std::strcpy(q.ContractNo, "SHFE|F|CU|2309");
  q.ChangeCount = 1;
  // The first stored, the second taken up by the script alone.
  ASSERT_TRUE(rig.ql.SendSnapshot(q, {4}));
  ASSERT_TRUE(rig.ql.SendSnapshot(q, {4}));
  // The script must be inside its handler before the flood starts. Otherwise part of the flood
  // could be taken up earlier, and the number of events it has seen would no longer be certain.
  ASSERT_TRUE(rig.WaitTrace("OnEvent C S", kConfigWait)) << rig.Trace();
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(rig.ql.SendSnapshot(q, {4}));
  // Every snapshot is queued before the script takes up its first.
  ASSERT_TRUE(rig.Sync(60000));
  rig.Raise("go");
  EXPECT_EQ(rig.ql.WaitExit(60000), 0);
  // Every frame it wrote has been read.
  ASSERT_TRUE(rig.ql.WaitEngineEndClosed(60000));
  EXPECT_EQ(rig.ql.CountLines("The strategy execution is too slow"), 1u);
  EXPECT_EQ(rig.ql.CountLines("exit ran"), 1u);
  EXPECT_EQ(States(rig.ql).back().State, '3');
  // The overloaded buffer reached the script with none of its events.
  EXPECT_EQ(TraceLines(rig.Trace(), "OnEvent C S").size(), 1u);
}

TEST(StrategyHostEvents, UnderlyingChangesAndPeriodsReachTheScriptByTheirTriggers) {
  // The first round, with no triggers, is the counter-check: it gets the same record and the same
  // period as the second, and the script must see neither.
  for (std::uint32_t way : {0u, kTriggerUnderlying | kTriggerPeriod}) {
    SCOPED_TRACE(way);
    HostRig rig(1260 + (way ? 1 : 0));
    ASSERT_TRUE(rig.Start("[C]\nonce\n"));
    StrategyConfig c = QuoteOnly(way);
    // Set in both rounds, so that silence in the first comes from the missing trigger and not from
    // a missing period.
    c.TimeInterVal = 200;
    ASSERT_TRUE(rig.ql.SendConfig(c));
    // The history-over record is done, so the change below arrives in the real-time stage.
    ASSERT_TRUE(rig.ql.WaitFor(StrategyMsg::BarsDone, kConfigWait, 1));
    UnderlyingChangeRecord r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.ContractNo, "SHFE|Z|CU|MAIN");
    std::strcpy(r.OriginCont, "SHFE|F|CU|2308");
    std::strcpy(r.NewCont, "SHFE|F|CU|2309");
    ASSERT_TRUE(rig.ql.SendMessage(StrategyMsg::UnderlyingChange, &r, sizeof r, sizeof r, 1));
    ASSERT_TRUE(rig.Sync());
    if (way) {
      ASSERT_TRUE(rig.WaitTrace("OnEvent C U", kConfigWait));
      ASSERT_TRUE(rig.WaitTrace("OnEvent C C", kConfigWait));
      // The contract field is empty, hence the two spaces, the kind is '-', and slice, date and
      // stamp are 0: the contracts travel in the event's data.
      EXPECT_NE(rig.Trace().find("OnEvent C U  - 0 0 0 data"), std::string::npos) << rig.Trace();
    } else {
      // Ending the process first makes the trace final, so an event that came late would still be
      // found.
      ASSERT_TRUE(rig.ql.SendControl('A'));
      EXPECT_EQ(rig.ql.WaitExit(kConfigWait), 0);
      // Every frame it wrote has been read.
      ASSERT_TRUE(rig.ql.WaitEngineEndClosed(kConfigWait));
      EXPECT_TRUE(TraceLines(rig.Trace(), "OnEvent").empty()) << rig.Trace();
    }
  }
}

}  // namespace
}  // namespace korvane::strategyhost
