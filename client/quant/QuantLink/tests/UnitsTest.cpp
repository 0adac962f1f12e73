// The engine and its strategy units with real StrategyHost processes: the
// recording stand-in where what QuantLink sends is the point, StrategyHost's
// test script host where the life cycle is.
#include <signal.h>

#include <cmath>

#include "PluginFixture.h"

namespace qltest {
namespace {

using korvane::StrategyConfig;

// Two lowercase digits for each byte, the form in which the recording host's lines hold a message.
// The bytes are read as unsigned, so 0xff gives "ff" and not a sign-extended number.
std::string Hex(const void* data, std::size_t n) {
  std::string out;
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const std::uint8_t*>(data)[i]);
    out += b;
  }
  return out;
}

std::vector<std::string> FramesOf(const std::vector<std::string>& lines, int id) {
  std::vector<std::string> out;
  // The blank belongs to the prefix: without it, id 1 would also match lines that start with 16.
  const std::string prefix = std::to_string(id) + " ";
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

bool IsExitLine(const korvane::QuantLogRecord& r, std::uint32_t id) {
  // The whole text is compared, so the exit line of strategy 11 is not taken for that of strategy
  // 1.
  return r.Level == 'E' && std::string(r.Text) == "StrategyHost.exe Exit!!!:" + std::to_string(id);
}

// Adds nothing to the fixture. gtest names a suite after its class, so this and the next class
// only group the tests.
class QuantLinkEngine : public QuantLinkPlugin {};
class QuantLinkUnits : public QuantLinkPlugin {};

TEST_F(QuantLinkEngine, OneServiceObjectAndItsReceivers) {
  Load(HostProgram::None);
  // Neither the version text nor a null one matters: every call returns the one service object.
  EXPECT_EQ(create(L"9.9.9.9"), static_cast<void*>(api));
  EXPECT_EQ(create(nullptr), static_cast<void*>(api));
  EXPECT_EQ(api->AddSpi(nullptr), 0);
  EXPECT_EQ(api->RemoveSpi(nullptr), 0);
  EXPECT_EQ(api->AddSpi(&spy), 1) << "already there: kept once";
  api->UpdateStrategyStatus(nullptr);
  korvane::QuantEventHead head{};
  head.EventType = 99;
  api->NotifyAllSpi(&head, nullptr);
  // The spy was added a second time above, so a count of 1 shows that it is held once. The event
  // also passes with null data.
  EXPECT_EQ(spy.Count([](const Event& e) { return e.type == 99; }), 1u);
  // Registered with ClientLink: the trade receiver in 8, the events in 0.
  EXPECT_NE(data.Trade(), nullptr);
  EXPECT_NE(data.Events(), nullptr);
  // Strategy 42 was never created. Each call answers 0 or false for an unknown id, and 0 is no
  // strategy's id since they start at 1.
  EXPECT_EQ(api->OperateStrategy(42, 'P'), 0);
  EXPECT_FALSE(api->HasStrategy(42));
  korvane::StrategyInfo info{};
  EXPECT_FALSE(api->GetStrategyInfo(42, &info));
  EXPECT_EQ(api->GetLogCount(42, 'M'), 0u);
  EXPECT_EQ(api->ReloadStrategy(42, nullptr), 0u);
  // The common-UI pass: ClientLink gets the block itself.
  std::uint8_t block[1024] = {1, 2, 3};
  EXPECT_EQ(api->ClientLinkPassThrough(block), 0);
  ASSERT_EQ(data.CommonUIBlocks().size(), 1u);
  // The length is given explicitly because the block is mostly zeros, and a plain C string would
  // end at the first of them.
  EXPECT_EQ(data.CommonUIBlocks()[0], std::string(reinterpret_cast<char*>(block), 1024));
}

TEST_F(QuantLinkEngine, StatusesListEveryStrategyInIdOrder) {
  Load(HostProgram::Recording);
  const std::string module = Module("s.py", "");
  StrategyConfig config = Config();
  // Ids are given out from 1 upwards. The status event is waited for because a strategy is counted
  // only after its configuration was accepted.
  for (std::uint32_t expected = 1; expected <= 3; ++expected) {
    EXPECT_EQ(api->CreateStrategy(Wide(module).c_str(), &config), expected);
    ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, expected); }));
  }
  EXPECT_EQ(api->GetStrategyStatusCount(), 3u);
  korvane::StrategyStatus out[10];
  // The first argument is the id to start from and the last one says whether to skip that id. With
  // start 2, true gives strategy 3 alone, while false gives 2 and 3.
  ASSERT_EQ(api->GetStrategyStatuses(0, out, 10, false), 3);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(out[i].StrategyId, i + 1);
  ASSERT_EQ(api->GetStrategyStatuses(2, out, 10, true), 1);
  EXPECT_EQ(out[0].StrategyId, 3u);
  ASSERT_EQ(api->GetStrategyStatuses(2, out, 10, false), 2);
  EXPECT_EQ(out[0].StrategyId, 2u);
  EXPECT_EQ(api->GetStrategyStatuses(99, out, 10, false), 0);
  // Three strategies qualify, but the room for one limits the result.
  EXPECT_EQ(api->GetStrategyStatuses(0, out, 1, false), 1);
}

TEST_F(QuantLinkEngine, AnEndedStrategyKeepsOnlyItsErrorRecordsUntilOperated) {
  Load(HostProgram::Recording);
  link.SetUser("U1", "S0", true);  // no 'E' line for an account not logged in
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(Module("k.py", "")).c_str(), &config);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, id); }));
  int pid = 0;
  // HostPid is 0 until the process exists. The assignment inside the condition keeps the pid for
  // the kill that follows.
  ASSERT_TRUE(WaitUntil([&] { return (pid = HostPid(id)) != 0; }));
  ::kill(pid, SIGKILL);
  // The logs are read only after state '3', when the exit line is expected to be in the list.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  const auto before = Logs(id);
  ASSERT_GE(before.size(), 2u) << "the notice 'Y' of the accepted settings and the exit 'E'";
  // The first 'P' after the end releases the unit and drops its other records, while the 'E'
  // record stays readable under the old id.
  api->OperateStrategy(id, 'P');
  ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); }));
  const auto kept = Logs(id);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(IsExitLine(kept[0], id)) << kept[0].Text;
  // One record is still kept, yet a null buffer gets 0 whatever room is claimed.
  EXPECT_EQ(api->GetLogs(id, 0, nullptr, 10, 'M'), 0u);
  EXPECT_EQ(Logs(id, 'S').size(), 0u);
  // The unit is already gone; this second 'P' clears the records that were kept.
  EXPECT_EQ(api->OperateStrategy(id, 'P'), 0);
  EXPECT_EQ(Logs(id).size(), 0u);
}

TEST_F(QuantLinkUnits, TheArgumentEntryAndTheConfigurationSent) {
  Load(HostProgram::Recording);
  link.SetUser("U1", "SIGN-LIVE", true);
  // U2 is known but logged off. That separates the two rules checked below: U1's sign is replaced
  // by the live one, while U2's stays "keep".
  link.SetUser("U2", "SIGN-OFF", false);
  const std::string module = Module("ma.py", "");
  StrategyConfig config = Config("U1", "old");
  std::strcpy(config.UserNo[1], "U2");
  std::strcpy(config.Sign[1], "keep");
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  ASSERT_EQ(id, 1u);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, id); }));
  const auto args = Lines(module + ".args");
  // One line for the argument count, one for the argument and one for the token.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "argc=2") << "one argument entry";
  // All values travel in a single entry, so argc is 2 with the program's own name. ProcessId is
  // this test's process, because the engine runs inside it.
  EXPECT_EQ(args[1], "ProcessId=" + std::to_string(::getpid()) + ";StrategyId=1;ModulePath=" + module +
                         ";LanguageIndex=2");
  EXPECT_EQ(args[2], "token=environment");
  const auto config2 = FramesOf(Lines(module + ".recv"), 2);
  ASSERT_EQ(config2.size(), 1u);
  StrategyConfig expected = config;
  expected.Hedge = 'T';
  expected.ReplaceCont = 'Y';
  expected.BacktestWorker = 'N';
  // Cleared before the copy because the hex text covers the whole structure, and bytes left behind
  // the terminator would count as a difference.
  std::memset(expected.Sign[0], 0, sizeof expected.Sign[0]);
  std::strcpy(expected.Sign[0], "SIGN-LIVE");  // the logged-in user's sign; U2 keeps its own
  EXPECT_EQ(config2[0], "2 1 " + Hex(&expected, sizeof expected));
  // The quote link's state follows the accepted configuration; U2, not
  // logged in, is reported as such.
  ASSERT_TRUE(WaitUntil([&] { return FramesOf(Lines(module + ".recv"), 48).size() == 2; }));
  // One record for the quote link and one for U2. None is expected for U1, which is logged in.
  korvane::ServerStateRecord quote{'Q', 1, {}}, account{'T', 2, "U2"};
  EXPECT_EQ(FramesOf(Lines(module + ".recv"), 48)[0], "48 1 " + Hex(&quote, sizeof quote));
  EXPECT_EQ(FramesOf(Lines(module + ".recv"), 48)[1], "48 1 " + Hex(&account, sizeof account));
  korvane::StrategyInfo info{};
  ASSERT_TRUE(api->GetStrategyInfo(id, &info));
  EXPECT_STREQ(info.Status.Name, "ma");
  EXPECT_STREQ(info.Status.ContractNo, "ZCE|F|SR|2409");
  EXPECT_EQ(info.Status.PeriodKind, 'M');
  EXPECT_EQ(info.Status.State, '0');
  EXPECT_EQ(info.RunPhase, 'P');
  EXPECT_STREQ(info.UserNo, "U1");
  // An exact comparison of doubles holds here, since 100000 has an exact representation.
  EXPECT_EQ(info.Equity, 100000.0);
  EXPECT_EQ(info.Available, 100000.0);
}

TEST_F(QuantLinkUnits, NamesComeFromTheModulePath) {
  Load(HostProgram::None);
  // The cases show that the last three characters are cut without a look at them: "abcdef" gives
  // "abc". A name no longer than that, "py", stays whole, and wide characters come out as UTF-8.
  const struct {
    const wchar_t* path;
    const char* name;
  } kCases[] = {{L"/a/b/ma.py", "ma"}, {L"abcdef", "abc"}, {L"/x/py", "py"}, {L"/x/\u5747\u7ebf.py", "\xe5\x9d\x87\xe7\xba\xbf"}};
  for (const auto& c : kCases) {
    // A null configuration still yields an id, and the strategy's information can be read at once,
    // without waiting for an event.
    const std::uint32_t id = api->CreateStrategy(c.path, nullptr);
    korvane::StrategyInfo info{};
    ASSERT_TRUE(api->GetStrategyInfo(id, &info));
    EXPECT_STREQ(info.Status.Name, c.name);
  }
}

TEST_F(QuantLinkUnits, StartedWithoutFieldsSendsNothing) {
  Load(HostProgram::Recording);
  const std::string module = Module("z.py", "started=0\n");
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  // The argument file proves that the process really started. Without this wait the empty .recv
  // file below would prove nothing.
  ASSERT_TRUE(WaitUntil([&] { return !Lines(module + ".args").empty(); }));
  // The stand-in's message 1 came and went: killing it ends the unit.
  int pid = 0;
  ASSERT_TRUE(WaitUntil([&] { return (pid = HostPid(id)) != 0; }));
  ::kill(pid, SIGKILL);
  // State '3' is raised even for a unit that never got as far as sending a configuration.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  EXPECT_TRUE(Lines(module + ".recv").empty());
  EXPECT_EQ(api->GetStrategyStatusCount(), 0u) << "no configuration was ever accepted";
}

TEST_F(QuantLinkUnits, ARejectedConfigurationAbortsOnceAndEnds) {
  // Set before Load so that the engine finds it from the start. The id goes in for %u, which gives
  // the line looked for below.
  lang.texts[5] = L"Strategy %u turned its settings down";
  Load(HostProgram::Recording);
  EXPECT_EQ(lang.section, L"QuantLink");
  const std::string module = Module("r.py", "reject=1\n");
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  // The host writes its file in its own time, so the frame may appear later than the event.
  ASSERT_TRUE(WaitUntil([&] { return !FramesOf(Lines(module + ".recv"), 16).empty(); }));
  const auto controls = FramesOf(Lines(module + ".recv"), 16);
  // Exactly one control message: the rejection sends 'A' (hex 41) and the end of the unit must not
  // send it again.
  ASSERT_EQ(controls.size(), 1u);
  EXPECT_EQ(controls[0], "16 1 41") << "'A'";
  bool rejected = false;
  for (const auto& r : Logs(id))
    rejected |= r.Level == 'E' && std::string(r.Text) == "Strategy 1 turned its settings down";
  EXPECT_TRUE(rejected);
  EXPECT_TRUE(api->HasStrategy(id)) << "listed until stopped";
  // A unit that ended by itself stays listed, and this 'P' is what releases it.
  api->OperateStrategy(id, 'P');
  ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); }));
  EXPECT_EQ(FramesOf(Lines(module + ".recv"), 16).size(), 1u) << "'P' in state '3' sends nothing";
  // The process is waited for on its own, because the unit can be gone before the host has exited.
  EXPECT_TRUE(WaitUntil([&] { return HostPid(id) == 0; }));
}

TEST_F(QuantLinkUnits, AKilledStrategyHostLeavesTheUnitEndedUntilStopped) {
  Load(HostProgram::TestHost);
  const std::string module = Module("kill.py", "[I]\nSendLogRecord U 5 hello\n");
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, id); }));
  int pid = 0;
  ASSERT_TRUE(WaitUntil([&] { return (pid = HostPid(id)) != 0; }));
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  EXPECT_EQ(State(id), '3');
  // Counted instead of searched for, so that a second exit line would show.
  std::size_t exits = 0;
  for (const auto& r : Logs(id)) exits += IsExitLine(r, id) ? 1 : 0;
  EXPECT_EQ(exits, 1u);
  EXPECT_TRUE(api->HasStrategy(id));
  api->OperateStrategy(id, 'P');
  ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); }));
  // Checked once more in the events after the stop: 'P' on a unit that has already ended must not
  // report the exit again.
  EXPECT_EQ(spy.Count([&](const Event& e) { return e.type == korvane::kQuantLog && IsExitLine(e.log, id); }), 1u);
}

TEST_F(QuantLinkUnits, StopWhileRunningReleasesAfterStateTwoAndTheHostEnds) {
  Load(HostProgram::TestHost);
  const std::string module = Module("stop.py", "[I]\nSendLogRecord U 5 hello\n");
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, id); }));
  ASSERT_TRUE(WaitUntil([&] { return HostPid(id) != 0; }));
  api->OperateStrategy(id, 'P');
  // The order of an orderly stop: state '2' is raised, the unit is released, then the process
  // ends.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '2'; }));
  ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); }));
  EXPECT_TRUE(WaitUntil([&] { return HostPid(id) == 0; }));
  korvane::StrategyStatus out[4];
  // HasStrategy is false by now, but the status stays in the list with its last state.
  ASSERT_EQ(api->GetStrategyStatuses(id, out, 4, false), 1);
  EXPECT_EQ(out[0].State, '2');
  // A host that ends because it was told to leaves no exit line; that line belongs to an
  // unexpected end.
  EXPECT_EQ(spy.Count([&](const Event& e) { return e.type == korvane::kQuantLog && IsExitLine(e.log, id); }), 0u);
}

TEST_F(QuantLinkUnits, ReloadGivesANewIdWithTheLogsCopied) {
  Load(HostProgram::TestHost);
  const std::string module = Module("re.py", "[I]\nSendLogRecord U 5 line-one\nSendLogRecord S 5 trade-one\n");
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, id); }));
  // The trade line has to be there before the reload, or there would be nothing in list 'S' to
  // copy.
  ASSERT_TRUE(WaitUntil([&] { return api->GetLogCount(id, 'S') == 1; }));
  const std::size_t mainBefore = api->GetLogCount(id, 'M');
  const std::uint32_t next = api->ReloadStrategy(id, &config);
  EXPECT_EQ(next, id + 1);
  // At least as many and not equal, since the new unit may already have added lines of its own.
  EXPECT_GE(api->GetLogCount(next, 'M'), mainBefore);
  ASSERT_GE(api->GetLogCount(next, 'S'), 1u);
  EXPECT_STREQ(Logs(next, 'S')[0].Text, "trade-one");
  // Nobody sends 'P' to the old id here: the reload stops and releases it.
  ASSERT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); }));
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, next); }));
  korvane::StrategyStatus out[4];
  // Both are listed from the old id on, the stopped one with state '2' before its successor.
  ASSERT_EQ(api->GetStrategyStatuses(id, out, 4, false), 2);
  EXPECT_EQ(out[0].StrategyId, id);
  EXPECT_EQ(out[0].State, '2');
  EXPECT_EQ(out[1].StrategyId, next);
}

TEST_F(QuantLinkUnits, AMissingProgramEndsTheUnitWithAnError) {
  Load(HostProgram::None);
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(L"/nowhere/m.py", &config);
  // CreateStrategy returns an id even though the program cannot be started; the failure arrives as
  // state '3' and one 'E' record.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  const auto logs = Logs(id);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].Level, 'E');
  EXPECT_NE(std::string(logs[0].Text).find("StrategyHost cannot be started"), std::string::npos) << logs[0].Text;
  EXPECT_EQ(State(id), '3');
  // Without a process there is nothing to end, but the unit still has to be released by 'P'.
  api->OperateStrategy(id, 'P');
  EXPECT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); }));
}

TEST_F(QuantLinkUnits, StateReportsSetStateAndPhaseAndRaiseSixAndTen) {
  Load(HostProgram::TestHost);
  const std::string module = Module("st.py", "[I]\nSendStrategyState\n");
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  // Both kinds of event are waited for without assuming which comes first, as the spy keeps what
  // it has seen.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantInfo, id); }));
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id); }));
  // The first information event is the one checked, so later reports with other values cannot
  // disturb the result.
  const auto events = spy.Events();
  for (const Event& e : events)
    if (IsType(e, korvane::kQuantInfo, id)) {
      EXPECT_EQ(e.info.Status.State, '0');
      EXPECT_EQ(e.info.RunPhase, 'P');
      break;
    }
}

TEST_F(QuantLinkUnits, TheMainListKeepsTheNewestThousandAndTradeLinesAll) {
  Load(HostProgram::TestHost);
  std::string scenario = "[I]\n";
  // One line more than the main list holds, so at least the oldest, u0, has to drop out. Other
  // records in that list push out further lines.
  for (int i = 0; i < 1001; ++i) scenario += "SendLogRecord U 5 u" + std::to_string(i) + "\n";
  for (int i = 0; i < 1100; ++i) scenario += "SendLogRecord S 5 s" + std::to_string(i) + "\n";
  const std::string module = Module("logs.py", scenario);
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  // A limit of its own, since 2101 lines have to come through the host process.
  ASSERT_TRUE(WaitUntil([&] { return api->GetLogCount(id, 'S') == 1100; }, 60000));
  // Waited for apart from the trade lines, so that the main list is known to have received its
  // last line, u1000, before it is counted.
  ASSERT_TRUE(WaitUntil([&] {
    for (const auto& r : Logs(id)) if (std::string(r.Text) == "u1000") return true;
    return false;
  }));
  const auto main = Logs(id);
  EXPECT_EQ(main.size(), 1000u);
  for (const auto& r : main) EXPECT_STRNE(r.Text, "u0");
  // The trade list is past 1000 lines as well and still begins with its first.
  EXPECT_STREQ(Logs(id, 'S')[0].Text, "s0");
  EXPECT_EQ(api->ClearLogs(id, 'S'), 0);
  EXPECT_EQ(api->GetLogCount(id, 'S'), 0u);
  // Clearing one list leaves the other as it was.
  EXPECT_EQ(api->GetLogCount(id, 'M'), 1000u);
}

TEST_F(QuantLinkUnits, AStuckStrategyHostStopsTheUnitWithinItsWait) {
  Load(HostProgram::TestHost);
  // The sleep keeps the host from reading, so that what is sent to it piles up.
  const std::string module = Module("stuck.py", "[I]\ndump\nsleep 4000\n");
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  // The configuration went out: the host's reader now sleeps in initialize.
  ASSERT_TRUE(WaitUntil([&] {
    for (const std::string& l : Lines(module + ".trace")) if (l.rfind("dump ->", 0) == 0) return true;
    return false;
  }));
  // The queue has to be full before 'S' is given. With room left, the command would simply be
  // queued and the wait would not be tested.
  ASSERT_TRUE(WaitUntil([&] { return fillQueue(id); }, 10000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(api->OperateStrategy(id, 'S'), 0);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The lower bound shows that the call really waited for room. The upper one lies below the
  // script's sleep of 4000, so it did not wait for the host to wake up.
  EXPECT_GE(took.count(), 150);
  EXPECT_LT(took.count(), 3000);
  // A unit that cannot take the command is ended like one whose host was lost, with state '3' and
  // an 'E' line of its own.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantState, id) && e.state == '3'; }));
  bool line = false;
  for (const auto& r : Logs(id)) line |= r.Level == 'E' && std::string(r.Text) == "strategy 1 cannot keep up, stopped";
  EXPECT_TRUE(line);
  EXPECT_EQ(State(id), '3');
}

TEST_F(QuantLinkUnits, EventsStreamWhileTheUnitEnds) {
  Load(HostProgram::TestHost);
  std::string scenario = "[I]\n";
  // 600 reports in all, so that events are still arriving when the abort comes.
  for (int i = 0; i < 300; ++i) scenario += "SendLogRecord U 5 line" + std::to_string(i) + "\nSendStrategyState\n";
  const std::string module = Module("stream.py", scenario);
  StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantLog, id); }));
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantStatus, id); }));
  // Reads information and logs from a second thread during the abort. The loop ends after 200
  // rounds, or earlier once the strategy is no longer found.
  std::thread reader([&] {
    korvane::StrategyInfo info{};
    for (int i = 0; i < 200 && api->GetStrategyInfo(id, &info); ++i) Logs(id);
  });
  api->OperateStrategy(id, 'A');
  // The thread uses id and the fixture by reference, so it is joined before anything below can
  // leave the test.
  reader.join();
  // Both ends are accepted, since the unit may be in state '3' or already released when it is
  // asked.
  ASSERT_TRUE(WaitUntil([&] { return State(id) == '3' || !api->HasStrategy(id); }))
      << "state " << State(id) << " host " << HostPid(id) << " trace " << Lines(module + ".trace").size() << " "
      << Lines(module + ".trace").back();
  // If the unit is already gone this call changes nothing of note, so it needs no condition.
  api->OperateStrategy(id, 'P');
  EXPECT_TRUE(WaitUntil([&] { return !api->HasStrategy(id); }));
}

}  // namespace
}  // namespace qltest

namespace qltest {
namespace {

class QuantLinkChart : public QuantLinkPlugin {};

TEST_F(QuantLinkChart, ChartDataOfARunningStrategyReadsNewestFirst) {
  Load(HostProgram::TestHost);
  const std::string module =
      Module("chart.py", "[I]\nSendStrategyBars 3 0\nSendPlotItem ma 1 5 2.5\nSendPlotItem ma 1 3 7\nSendBarsDone\n");
  korvane::StrategyConfig config = Config();
  const std::uint32_t id = api->CreateStrategy(Wide(module).c_str(), &config);
  // The last command of the script, so all bars have arrived when this event is seen.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantBarsDone, id); }));
  // The three bars come in one event, not one for each bar.
  EXPECT_EQ(spy.Count([&](const Event& e) { return IsType(e, korvane::kQuantBars, id); }), 1u);
  ASSERT_EQ(api->GetBarCount(id), 3u);
  korvane::CltHisQuoteData bars[8]{};
  // Position 0 is the newest bar: the indices read 3, 2, 1.
  ASSERT_EQ(api->GetStrategyBars(id, 0, bars, 8), 3u);
  EXPECT_EQ(bars[0].Index, 3u);
  EXPECT_EQ(bars[2].Index, 1u);
  // Starting at 1 skips the newest bar, which leaves two and puts index 2 first.
  ASSERT_EQ(api->GetStrategyBars(id, 1, bars, 8), 2u);
  EXPECT_EQ(bars[0].Index, 2u);
  // The plot's frames come on their own way: waited for.
  ASSERT_TRUE(spy.WaitFor([&](const Event& e) { return IsType(e, korvane::kQuantPlotDef, id); }));
  korvane::QuantPlotRecord defs[4]{};
  ASSERT_EQ(api->GetPlotDefs(id, 0, defs, 4), 1u);
  EXPECT_STREQ(defs[0].Name, "ma");
  korvane::SeriesItem points[8]{};
  // The count is 5 as soon as the first point, at index 5, has arrived, so the value is tested
  // too: points[2] is index 3 and becomes 7 only with the second plot item.
  ASSERT_TRUE(WaitUntil([&] {
    return api->GetPlotPoints(id, 0, "ma", 0, points, 8) == 5 && points[2].Value == 7.0;
  })) << "index 5 appended after fillers, index 3 overwritten";
  EXPECT_EQ(points[0].Value, 2.5) << "index 5, the newest";
  // NaN is unequal even to itself, so the filler has to be tested with isnan.
  EXPECT_TRUE(std::isnan(points[1].Value)) << "index 4 filled";
  EXPECT_EQ(api->GetPlotPoints(id, 0, "none", 0, points, 8), 0u);
  // An unknown strategy gives 0 points, just as an unknown plot name does.
  EXPECT_EQ(api->GetPlotPoints(id + 1, 0, "ma", 0, points, 8), 0u);
}

}  // namespace
}  // namespace qltest
