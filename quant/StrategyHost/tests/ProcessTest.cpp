// The real StrategyHost process (the test script host at Zudev/StrategyHost
// of a temporary installation) started by QuantLink's end over the real
// pipe pair with its start token.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "StrategyHostRig.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace korvane::strategyhost {
namespace {

using testing::LogOf;

using testing::Installation;
using testing::QuantLinkEnd;

constexpr int kWait = 20000;

TEST(StrategyHostProcess, AnnouncesItselfAfterInitInTheChosenLanguage) {
  struct Case {
    int language;
    const wchar_t* text;
  };
  const Case cases[] = {
      {2, L"InitModule Complete!"}, {0, L"模块初始化完成！"}, {1, L"模塊初始化完成！"}, {7, L"模块初始化完成！"}};
  std::uint32_t id = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Installation inst;
    std::string scenario = inst.Scenario("MA.py", "[I]\n");
    QuantLinkEnd ql(++id);
    ASSERT_TRUE(ql.Spawn(inst.program, scenario, c.language));
    ASSERT_TRUE(ql.WaitConnected(kWait));
    EXPECT_EQ(ql.RefusedPeers(), 0);
    auto frames = ql.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Head.ProtocolId, StrategyMsg::EZQU_TRD_LogRecordNotice);
    EXPECT_EQ(std::string(LogOf(frames[0]).Text), platform::FromWide(c.text, platform::kCodePageUtf8));
    EXPECT_EQ(frames[0].Head.SenderId, static_cast<std::uint32_t>(ql.Child()->pid()));
    EXPECT_EQ(frames[0].Head.ProtocolVer, 0);
    const FrameHead& h = frames[1].Head;
    EXPECT_EQ(h.ProtocolId, StrategyMsg::StrategyStarted);
    EXPECT_EQ(h.Length, 26u);
    EXPECT_EQ(h.FieldSize, 1u);
    EXPECT_EQ(h.FieldCount, 1u);
    EXPECT_EQ(frames[1].Bytes.back(), 0);
    // The trace names the converted path.
    EXPECT_NE(testing::ReadFile(scenario + ".trace").find("Init " + scenario + " loaded"), std::string::npos);
    // QuantLink's end closing its strategy pipe ends the process with 0.
    ql.CloseStrategyEnd();
    EXPECT_EQ(ql.WaitExit(kWait), 0);
    // Every frame it wrote has been read.
    ASSERT_TRUE(ql.WaitEngineEndClosed(kWait));
    EXPECT_EQ(ql.FramesOf(StrategyMsg::StrategyStarted).size(), 1u);
  }
}

TEST(StrategyHostProcess, ClosingEitherPipeEndsItWithZero) {
  for (bool engineEnd : {true, false}) {
    SCOPED_TRACE(engineEnd);
    Installation inst;
    QuantLinkEnd ql(engineEnd ? 511 : 512);
    ASSERT_TRUE(ql.Spawn(inst.program, inst.Scenario("MA.py", "[I]\n"), 2));
    ASSERT_TRUE(ql.WaitConnected(kWait));
    if (engineEnd) {
      ql.CloseEngineEnd();
    } else {
      ql.CloseStrategyEnd();
    }
    EXPECT_EQ(ql.WaitExit(kWait), 0);
    // Every frame it wrote has been read.
    ASSERT_TRUE(ql.WaitEngineEndClosed(kWait));
  }
}

TEST(StrategyHostProcess, AWrongProtocolVersionOrLengthEndsIt) {
  // A frame written as StrategyHost writes them (ProtocolVer 0), and a head
  // whose Length is below a head's.
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    Installation inst;
    QuantLinkEnd ql(520 + kind);
    const std::string scenario = inst.Scenario("MA.py", "[exit]\nSendLogRecord U 1 exit ran\n");
    ASSERT_TRUE(ql.Spawn(inst.program, scenario, 2));
    ASSERT_TRUE(ql.WaitConnected(kWait));
    // QuantLink's own frames are taken.
    ASSERT_TRUE(ql.SendConfig(DefaultStrategyConfig()));
    FrameHead h{};
    h.ProtocolVer = kind == 0 ? 0 : kQuantLinkProtocolVer;
    h.ProtocolId = StrategyMsg::ControlCommand;
    h.Length = kind == 0 ? 26 : 10;
    h.FieldSize = 1;
    h.FieldCount = 1;
    std::uint8_t frame[26] = {};
    std::memcpy(frame, &h, sizeof h);
    frame[25] = 'R';
    ASSERT_TRUE(ql.SendRaw(frame, sizeof frame));
    EXPECT_EQ(ql.WaitExit(kWait), 0);
    // Every frame it wrote has been read.
    ASSERT_TRUE(ql.WaitEngineEndClosed(kWait));
    if (kind == 0) {
      // The wrong version is reported and the strategy stopped once.
      EXPECT_EQ(ql.CountLines("ProtocolVer Error!"), 1u);
      EXPECT_EQ(ql.CountLines("exit ran"), 1u);
      ASSERT_FALSE(ql.FramesOf(StrategyMsg::StrategyStateNotice).empty());
      EXPECT_NE(ql.FramesOf(StrategyMsg::StrategyStateNotice).back().Line.find("state=3"), std::string::npos);
    }
  }
}

TEST(StrategyHostProcess, ProcessIdZeroEndsRightAfterStartUp) {
  Installation inst;
  QuantLinkEnd ql(513, 0);
  ASSERT_TRUE(ql.Spawn(inst.program, inst.Scenario("MA.py", "[I]\n"), 2));
  // Init ran (its line arrives), then the process ended without a main loop.
  EXPECT_EQ(ql.WaitExit(kWait), 0);
  // Every frame it wrote has been read.
  ASSERT_TRUE(ql.WaitEngineEndClosed(kWait));
  EXPECT_TRUE(ql.WaitFor(StrategyMsg::EZQU_TRD_LogRecordNotice, kWait));
}

TEST(StrategyHostProcess, AMissingStrategyFileStopsTheStrategy) {
  Installation inst;
  QuantLinkEnd ql(514);
  const std::string missing = inst.root + "/Zudev/Strategy/Missing.py";
  ASSERT_TRUE(ql.Spawn(inst.program, missing, 2));
  EXPECT_EQ(ql.WaitExit(kWait), 0);
  // Every frame it wrote has been read.
  ASSERT_TRUE(ql.WaitEngineEndClosed(kWait));
  auto logs = ql.FramesOf(StrategyMsg::EZQU_TRD_LogRecordNotice);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(LogOf(logs[0]).Level, 'E');
  EXPECT_STREQ(LogOf(logs[0]).Text, "InitModule failed error: 2");
  auto states = ql.FramesOf(StrategyMsg::StrategyStateNotice);
  ASSERT_EQ(states.size(), 1u);
  StrategyStateRecord s;
  std::memcpy(&s, states[0].Body(), sizeof s);
  EXPECT_EQ(s.StrategyId, 514u);
  EXPECT_EQ(s.State, '3');
  // exit_callback is not run for a module never loaded.
  EXPECT_EQ(testing::CountLines(testing::ReadFile(missing + ".trace"), "OnExit"), 1);
}

TEST(StrategyHostProcess, StartUpFailuresEndWithOne) {
  Installation inst;
  const std::string scenario = inst.Scenario("MA.py", "[I]\n");
  // A pipe folder that is not private.
  const std::string open = inst.root + "/pipes";
  ::mkdir(open.c_str(), 0755);
  ::chmod(open.c_str(), 0755);
  QuantLinkEnd refused(515);
  ASSERT_TRUE(refused.Spawn(inst.program, scenario, 2, {"KORVANE_PIPE_DIR=" + open}));
  EXPECT_EQ(refused.WaitExit(kWait), 1);

  // Three pairs.
  std::string error;
  auto three = platform::Process::Spawn(inst.program, {"ProcessId=1;StrategyId=2;ModulePath=" + scenario}, "",
                                        &error, {"KORVANE_STRATEGY_TOKEN=00112233445566778899aabbccddeeff"});
  ASSERT_TRUE(three) << error;
  ASSERT_TRUE(three->Wait(kWait));
  EXPECT_EQ(three->ExitCode(), 1);
}

TEST(StrategyHostProcess, NoStartTokenNoStart) {
  Installation inst;
  QuantLinkEnd ql(516);
  ASSERT_TRUE(ql.Listen());
  std::string error;
  auto child = platform::Process::Spawn(inst.program, {ql.CommandLine(inst.Scenario("MA.py", "[I]\n"), 2)}, "",
                                        &error, {"KORVANE_STRATEGY_TOKEN="});
  ASSERT_TRUE(child) << error;
  ASSERT_TRUE(child->Wait(kWait));
  EXPECT_EQ(child->ExitCode(), 1);
  EXPECT_TRUE(ql.Frames().empty());
}

TEST(StrategyHostProcess, ItsParentEndingEndsIt) {
  Installation inst;
  std::string error;
  auto parent = platform::Process::Spawn("/bin/sleep", {"120"}, "", &error);
  ASSERT_TRUE(parent) << error;
  QuantLinkEnd ql(517, parent->pid());
  ASSERT_TRUE(ql.Spawn(inst.program, inst.Scenario("MA.py", "[I]\n"), 2));
  ASSERT_TRUE(ql.WaitConnected(kWait));
  ASSERT_TRUE(ql.Child()->IsRunning());
  auto killed = std::chrono::steady_clock::now();
  parent->Terminate();
  // It closes its ends as it leaves the main loop (the time the process's
  // own teardown takes under a sanitizer is not the watch's).
  ASSERT_TRUE(ql.WaitEngineEndClosed(kWait));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  EXPECT_LT(took.count(), 300);
  ASSERT_TRUE(ql.Child()->Wait(kWait));
  EXPECT_EQ(ql.Child()->ExitCode(), 0);
}

}  // namespace
}  // namespace korvane::strategyhost
