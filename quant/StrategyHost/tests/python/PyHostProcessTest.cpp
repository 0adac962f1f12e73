// The real StrategyHost (the Python host) of an installation copy, started
// by QuantLink's end, with small strategies written by the tests.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PyHostRig.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace korvane::strategyhost {
namespace {

using testing::Contract;
using testing::ConfigOf;
using testing::Joined;
using testing::kPyWait;
using testing::LogTexts;
using testing::MinuteBars;
using testing::PyInstallation;
using testing::QuantLinkEnd;
using testing::ReadFile;
using testing::Series;
using testing::Slot;
using testing::U8;

// The one contract these tests configure. Slot, Series, Contract and the quotes must carry the
// same text, so change it here and in the expected script output, which spells it out.
constexpr const char* kCu = "SHFE|F|CU|2309";
// The first stamp given to MinuteBars. Its leading eight digits are the trade date 20230901 that
// is passed beside it, so the two change together.
constexpr std::uint64_t kT0 = 20230901090000000ULL;

// A Python text literal of a path.
std::string Lit(const std::string& s) {
  // Backslashes and single quotes get a backslash in front: a'b becomes 'a\'b'. Other characters
  // pass unchanged, so the text must not hold a line break.
  std::string o = "'";
  for (char c : s) {
    if (c == '\\' || c == '\'') o += '\\';
    o += c;
  }
  return o + "'";
}

// The log records "<level> <text>" equal to the line.
std::size_t CountLogs(QuantLinkEnd& ql, const std::string& line) {
  // Adds 1 for each record equal as a whole, level included: "E ValueError: late" does not match
  // the same text at another level.
  std::size_t n = 0;
  for (const auto& l : LogTexts(ql)) n += l == line;
  return n;
}

std::size_t ErrorCount(QuantLinkEnd& ql) {
  std::size_t n = 0;
  // LogTexts puts the level and a blank before the text, so the first character exists even when
  // the text is empty.
  for (const auto& l : LogTexts(ql)) n += l[0] == 'E';
  return n;
}

// The state is a character, not a number: pass '3', not 3.
int StateCount(QuantLinkEnd& ql, char state) {
  int n = 0;
  for (const auto& s : testing::States(ql)) n += s.State == state;
  return n;
}

TEST(PyHostStartUp, StartsFromAChineseFolderWithItsModulesInEveryLanguage) {
  struct Case {
    int language;
    const wchar_t* notice;
  };
  // The notices are wide text because each is compared twice, as UTF-8 in the log record and in
  // the default code page in the log file.
  const Case cases[] = {{0, L"模块初始化完成！"}, {1, L"模塊初始化完成！"}, {2, L"InitModule Complete!"}};
  // Raised before use, so the three passes run as 3701, 3702 and 3703. The id also appears in the
  // log file's name, which is checked below.
  std::uint32_t id = 3700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    PyInstallation inst;
    const std::string out = inst.root + "/out.txt";
    // The strategy imports this by its bare name, which works only if the host has put the
    // extension folder on the module path.
    inst.Put(U8(L"Strategy/扩展函数/helper_ext.py"), "VALUE = 42\n");
    // A fake zq_translate on PYTHONPATH: the isolated interpreter never
    // sees it (it would fail the start-up with -4).
    const std::string fake = inst.root + "/fake";
    std::filesystem::create_directories(fake);
    testing::WriteFile(fake + "/zq_translate.py", "raise ImportError('the fake zq_translate')\n");
    // The checks run at the module's top level and the file is closed by its with block, so the
    // output is complete once the notice for the finished import arrives.
    const std::string strategy = inst.Put(U8(L"Strategy/中文策略/均线.py"),
                                          "import os, sys\n"
                                          "import numpy, zq_translate, helper_ext\n"
                                          "with open(" + Lit(out) + ", 'w') as f:\n"
                                          "    f.write('numpy=%r\\n' % (numpy.array([1, 2]).sum(),))\n"
                                          "    f.write('translate=%r\\n' % ('/Zudev/Dlls/' in zq_translate.__file__,))\n"
                                          "    f.write('ext=%r\\n' % (helper_ext.VALUE,))\n"
                                          "    f.write('token=%r\\n' % (" + Lit(kStrategyTokenEnv) + " in os.environ,))\n"
                                          "    f.write('path0=%r\\n' % (sys.path[0].endswith('" + U8(L"中文策略") + "'),))\n"
                                          "    import c_base_api as a, c_base_api as b, importlib, zq_base_api\n"
                                          "    f.write('c_base_api=%r\\n' % ((a is b and importlib.import_module('c_base_api') is a, a.__doc__),))\n");
    QuantLinkEnd ql(++id);
    ASSERT_TRUE(ql.Spawn(inst.program, strategy, c.language, {"PYTHONPATH=" + fake}));
    ASSERT_TRUE(ql.WaitConnected(kPyWait)) << Joined(LogTexts(ql));
    ASSERT_TRUE(ql.WaitForLine(platform::FromWide(c.notice, platform::kCodePageUtf8), kPyWait)) << Joined(LogTexts(ql));
    // The 3 is the repr of a NumPy scalar, not of a plain int, so its text follows NumPy's own
    // formatting. token=False shows that the script cannot see the token variable in its
    // environment, and path0=True that the strategy's own folder comes first on the path.
    EXPECT_EQ(ReadFile(out), "numpy=3\ntranslate=True\next=42\ntoken=False\npath0=True\n"
                             "c_base_api=(True, 'The Api module')\n");
    // The strategy log beside the installation's Zudev folder, in GBK.
    const std::string notice = platform::FromWide(c.notice);
    std::string logText;
    // The log file may lag behind the record sent to QuantLink's end, so it is read again about
    // every 10 ms until the notice shows up or 30 seconds have passed.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPyWait);
    while (logText.find(notice) == std::string::npos && std::chrono::steady_clock::now() < until) {
      // With an error code the iterator does not throw while the folder is still absent; it yields
      // an empty pass and the loop tries again.
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(inst.root + "/log/StrategyLog", ec)) {
        // For id 3701 the name must contain "_3701_", so a log written under another id fails
        // here.
        EXPECT_NE(e.path().filename().string().find("_" + std::to_string(id) + "_"), std::string::npos);
        logText = ReadFile(e.path().string());
      }
      if (logText.find(notice) == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The bracket ends the line's prefix and the line break ends the line, so the notice must be
    // the whole message and not a part of one.
    EXPECT_NE(logText.find("] " + notice + "\n"), std::string::npos) << logText;
    ql.CloseStrategyEnd();
    EXPECT_EQ(ql.WaitExit(kPyWait), 0);
  }
}

TEST(PyHostStartUp, TheModuleIsNamedUpToTheFirstDotOfTheFileName) {
  struct Case {
    const char* name;
    std::string file;     // the module path below Zudev/
    bool besideModule;    // Strategy/my.py (or noext.py) exists
    const char* notice;
  };
  // "my.strat.py" is cut to the module "my", which loads my.py if it exists and otherwise fails
  // with -8. "noext" has no dot, stays whole and loads noext.py.
  const Case cases[] = {
      {"my.strat.py beside my.py", "Strategy/my.strat.py", true, "InitModule Complete!"},
      {"my.strat.py alone", "Strategy/my.strat.py", false, "InitModule failed error: -8"},
      {"no dot at all", "Strategy/noext", true, "InitModule Complete!"},
  };
  std::uint32_t id = 3710;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PyInstallation inst;
    const std::string out = inst.root + "/ran.txt";
    const bool noext = c.file == "Strategy/noext";
    // The strategy path itself holds a file that raises, so importing it in place of the module
    // would fail the case instead of passing unnoticed.
    const std::string path = inst.Put(c.file, "raise RuntimeError('the strategy file itself is never imported')\n");
    if (c.besideModule)
      inst.Put(noext ? "Strategy/noext.py" : "Strategy/my.py", "open(" + Lit(out) + ", 'w').write('ran')\n");
    QuantLinkEnd ql(++id);
    ASSERT_TRUE(ql.Spawn(inst.program, path, 2));
    ASSERT_TRUE(ql.WaitForLine(c.notice, kPyWait)) << Joined(LogTexts(ql));
    // ran.txt is written only by the neighbouring module. In the case without one the file does
    // not exist and the text read is expected to be empty.
    EXPECT_EQ(ReadFile(out), c.besideModule ? "ran" : "");
    if (c.besideModule) ASSERT_TRUE(ql.WaitConnected(kPyWait));
    ql.CloseStrategyEnd();
    // The exit code is 0 for the failed import as well; the failure is told by the log record, not
    // by the code.
    EXPECT_EQ(ql.WaitExit(kPyWait), 0);
  }
}

TEST(PyHostStartUp, APathWithoutAFolderFailsWithMinusOne) {
  PyInstallation inst;
  QuantLinkEnd ql(3720);
  // The bare file name has no folder part to take the module's folder from.
  ASSERT_TRUE(ql.Spawn(inst.program, "my.py", 2));
  EXPECT_EQ(ql.WaitExit(kPyWait), 0);
  // Counting waits until the connection has closed, so that a record still on its way cannot
  // change the result.
  ASSERT_TRUE(ql.WaitEngineEndClosed(kPyWait));
  EXPECT_EQ(ql.CountLines("InitModule failed error: -1"), 1u) << Joined(LogTexts(ql));
  EXPECT_EQ(StateCount(ql, '3'), 1);
}

TEST(PyHostStartUp, ATopLevelErrorIsReportedWithItsTracebackAndEndsTheStrategy) {
  PyInstallation inst;
  const std::string path = inst.Put("Strategy/bad.py",
                                    "def f():\n"
                                    "    return 1 / 0\n"
                                    "f()\n");
  QuantLinkEnd ql(3730);
  ASSERT_TRUE(ql.Spawn(inst.program, path, 2));
  EXPECT_EQ(ql.WaitExit(kPyWait), 0);
  ASSERT_TRUE(ql.WaitEngineEndClosed(kPyWait));
  const std::vector<std::string> expected = {
      "E ZeroDivisionError: division by zero",
      "E File \"" + path + "\", line 3, in <module>",
      "E File \"" + path + "\", line 2, in f",
      "Y InitModule failed error: -8",
  };
  std::vector<std::string> logs = LogTexts(ql);
  // The import machinery's own levels come first in the traceback.
  std::vector<std::string> own;
  for (const auto& l : logs) {
    // Frames of Python's frozen import modules depend on the interpreter, so they are dropped
    // before the exact comparison.
    if (l.rfind("E File \"<frozen", 0) != 0) own.push_back(l);
  }
  EXPECT_EQ(own, expected) << Joined(logs);
  auto states = testing::States(ql);
  // A single notice is expected: the strategy goes straight to '3' with no other state before it.
  // The assertion also guards the index below.
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].State, '3');
}

// A strategy of the installation run with a configuration of one minute
// series of kCu; bars sent as history after it.
struct PyRun {
  explicit PyRun(std::uint32_t id) : ql(id) {}
  // Returns false at the first step that fails. The order is fixed: connection, finished import,
  // configuration, answer. Language 2 is what makes the awaited notice English. After the answer
  // initialize has run, so its output can be read. Callers keep params within the length of
  // c.Param.
  bool Start(const std::string& script, std::vector<StrategyParam> params = {}, char kind = 'M', int slice = 1,
             std::uint32_t triggerWay = kTriggerBars, bool waitAnswer = true) {
    strategy = inst.Put("Strategy/s.py", script);
    if (!ql.Spawn(inst.program, strategy, 2) || !ql.WaitConnected(kPyWait)) return false;
    if (!ql.WaitForLine("InitModule Complete!", kPyWait)) return false;
    StrategyConfig c = ConfigOf({Slot(kCu, kind, slice)}, triggerWay);
    c.ParamCount = static_cast<std::uint32_t>(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) c.Param[i] = params[i];
    // A strategy stopped inside initialize may end before the answer goes out.
    return ql.SendConfig(c) && (!waitAnswer || ql.WaitFor(StrategyMsg::ConfigAnswer, kPyWait));
  }
  // n bars of history, then the contract: the back-test runs.
  bool History(std::size_t n, char kind = 'M', int slice = 1) {
    return ql.SendBars(StrategyMsg::BarHistory, Series(kCu, kind, slice), MinuteBars(n, kT0, 20230901)) &&
           ql.SendContracts({Contract(kCu, 1)});
  }
  std::string Out() { return ReadFile(inst.root + "/out.txt"); }
  // What was sent before has been handled by the reader ('P' included).
  bool Sync() {
    // The notices are counted before the 'P' goes out, so an earlier one cannot end the wait: with
    // one already there, it waits for the second.
    std::size_t n = ql.FramesOf(StrategyMsg::StrategyStateNotice).size();
    return ql.SendControl('P') && ql.WaitFor(StrategyMsg::StrategyStateNotice, kPyWait, n + 1);
  }
  // For use inside script text, quotes included; Out() reads the same file by its plain path.
  std::string OutPath() { return Lit(inst.root + "/out.txt"); }
  // Declared before ql on purpose: members are destroyed in reverse order, so the connection's end
  // goes first and the installation folder is removed after it.
  PyInstallation inst;
  QuantLinkEnd ql;
  std::string strategy;
};

TEST(PyHostRun, ConfiguredParametersReachGParamsOverTheScriptsDefaults) {
  PyRun run(3740);
  std::vector<StrategyParam> params;
  // Replaces the script's own default of 20, so 5 in the output shows that the configuration wins.
  params.push_back(testing::IntParam("n", 5));
  StrategyParam f{};
  f.KeyType = 1;
  std::snprintf(f.Key.Text, sizeof f.Key.Text, "f");
  f.ValueType = 1;
  f.Value.Double = 1.5;
  params.push_back(f);
  StrategyParam q{};
  q.KeyType = 1;
  std::snprintf(q.Key.Text, sizeof q.Key.Text, "q");
  q.ValueType = 2;
  // Both kinds of quote in one value: it must reach the script unchanged, and repr then escapes
  // the single one.
  std::snprintf(q.Value.Text, sizeof q.Value.Text, "a\"b'c");
  params.push_back(q);
  StrategyParam b{};
  b.KeyType = 1;
  std::snprintf(b.Key.Text, sizeof b.Key.Text, "b");
  b.ValueType = 3;
  b.Value.Bool = 1;
  params.push_back(b);
  // KeyType 0 takes the key from Key.Int, so the script sees the number 7 and not the text '7'.
  StrategyParam seven{};
  seven.KeyType = 0;
  seven.Key.Int = 7;
  seven.ValueType = 2;
  std::snprintf(seven.Value.Text, sizeof seven.Value.Text, "%s", U8(L"七").c_str());
  params.push_back(seven);
  // Value type 4 is none of the int, double, text and bool types used here; the entry must be left
  // out of g_params, and "skip" is therefore absent from the expected output.
  StrategyParam skipped = testing::IntParam("skip", 1);
  skipped.ValueType = 4;
  params.push_back(skipped);
  // This text is in the default code page while the one above is UTF-8; both must arrive as proper
  // Python text.
  StrategyParam gbk{};
  gbk.KeyType = 1;
  std::snprintf(gbk.Key.Text, sizeof gbk.Key.Text, "gbk");
  gbk.ValueType = 2;
  std::snprintf(gbk.Value.Text, sizeof gbk.Value.Text, "%s", platform::FromWide(L"均线").c_str());
  params.push_back(gbk);
  // Sorting by repr allows text and number keys together. A quote sorts before a digit, so 7 comes
  // last.
  ASSERT_TRUE(run.Start("g_params['n'] = 20\n"
                        "def initialize(context):\n"
                        "    with open(" + run.OutPath() + ", 'w') as f:\n"
                        "        for k in sorted(g_params, key=repr):\n"
                        "            f.write('%r=%r\\n' % (k, g_params[k]))\n"
                        "        f.write('%r %r %r %r %r\\n' % (context.strategyStatus(), context.triggerType(),\n"
                        "                context.contractNo(), context.kLineType(), context.kLineSlice()))\n",
                        params));
  EXPECT_EQ(run.Out(),
            "'b'=True\n'f'=1.5\n'gbk'='" + U8(L"均线") + "'\n'n'=5\n'q'='a\"b\\'c'\n7='" + U8(L"七") + "'\n"
            "'P' 'I' 'SHFE|F|CU|2309' 'M' 1\n");
  EXPECT_EQ(ErrorCount(run.ql), 0u) << Joined(LogTexts(run.ql));
}

TEST(PyHostRun, ACompiledStrategyGetsItsOwnGParamsWithBoolsAsInts) {
  PyInstallation inst;
  const std::string so = std::filesystem::path(COMPILED_STRATEGY).filename().string();
  // The file keeps its own name because the module's name is taken from it. The Strategy folder
  // already exists, made by the installation's constructor.
  std::filesystem::copy_file(COMPILED_STRATEGY, inst.root + "/Zudev/Strategy/" + so);
  const std::string out = inst.root + "/out.txt";
  QuantLinkEnd ql(3745);
  ASSERT_TRUE(ql.Spawn(inst.program, inst.root + "/Zudev/Strategy/" + so, 2));
  ASSERT_TRUE(ql.WaitConnected(kPyWait));
  ASSERT_TRUE(ql.WaitForLine("InitModule Complete!", kPyWait)) << Joined(LogTexts(ql));
  StrategyConfig c = ConfigOf({Slot(kCu, 'M', 1)});
  StrategyParam path{};
  path.KeyType = 1;
  std::snprintf(path.Key.Text, sizeof path.Key.Text, "out");
  path.ValueType = 2;
  // A longer path would be cut by snprintf and the module would write to another file, so the test
  // stops here instead.
  ASSERT_LT(out.size(), sizeof path.Value.Text);
  std::snprintf(path.Value.Text, sizeof path.Value.Text, "%s", out.c_str());
  StrategyParam b{};
  b.KeyType = 1;
  std::snprintf(b.Key.Text, sizeof b.Key.Text, "b");
  b.ValueType = 3;
  // Any non-zero value will do to show the conversion: 7 arrives as 1, where a .py strategy gets
  // True.
  b.Value.Bool = 7;
  c.Param[0] = path;
  c.Param[1] = b;
  c.Param[2] = testing::IntParam("n", 5);
  c.ParamCount = 3;
  ASSERT_TRUE(ql.SendConfig(c));
  ASSERT_TRUE(ql.WaitFor(StrategyMsg::ConfigAnswer, kPyWait));
  EXPECT_EQ(ReadFile(out), "'b'=1\n'n'=5\n'out'=" + Lit(out) + "\n'P' 'I'\n");
  EXPECT_EQ(ErrorCount(ql), 0u) << Joined(LogTexts(ql));
  ql.CloseStrategyEnd();
  EXPECT_EQ(ql.WaitExit(kPyWait), 0);
}

TEST(PyHostEntries, TheFourEntriesRunInOrderWithTheirRecords) {
  PyRun run(3750);
  // Each call opens the file, appends and drops it; CPython closes it at once, so the lines are on
  // disk in the order of the calls.
  ASSERT_TRUE(run.Start("def w(t):\n"
                        "    open(" + run.OutPath() + ", 'a').write(t + '\\n')\n"
                        "def initialize(context):\n"
                        "    w('initialize %r' % (context.triggerType(),))\n"
                        "def handle_data(context):\n"
                        "    d = context.triggerData()\n"
                        "    w('handle_data %r %r %r %r %r %r' % (context.strategyStatus(), context.triggerType(),\n"
                        "      context.contractNo(), context.tradeDate(), d['LastPrice'], sorted(d)))\n"
                        "def hisover_callback(context):\n"
                        "    w('hisover %r' % (context.triggerType(),))\n"
                        "def exit_callback(context):\n"
                        "    w('exit %r %r' % (context.triggerType(), context.triggerData()))\n"));
  ASSERT_TRUE(run.History(2));
  // The stop is sent only after the change to phase C, so both bars and hisover_callback come
  // before exit_callback.
  ASSERT_TRUE(run.ql.WaitForLine("phase=C", kPyWait)) << Joined(LogTexts(run.ql));
  ASSERT_TRUE(run.ql.SendControl('P'));
  ASSERT_TRUE(run.ql.WaitForLine("The exit_callback function is finished!", kPyWait));
  // The script sorts the record's keys, so this list is in alphabetical order and a new field must
  // be inserted at its place.
  const std::string bar =
      "['ContractNo', 'DateTimeStamp', 'HighPrice', 'KLineQty', 'KLineSlice', 'KLineType', 'LastPrice', "
      "'LowPrice', 'OpeningPrice', 'PositionQty', 'SettlePrice', 'TotalQty', 'TradeDate']";
  // The two bars bring the closes 100.0 and 101.0. Outside a bar event the trigger type is a NUL
  // character, and exit's data is the text 'None', quotes included, not the None object.
  EXPECT_EQ(run.Out(), "initialize 'I'\n"
                       "handle_data 'H' 'H' 'SHFE|F|CU|2309' 20230901 100.0 " + bar + "\n"
                       "handle_data 'H' 'H' 'SHFE|F|CU|2309' 20230901 101.0 " + bar + "\n"
                       "hisover '\\x00'\n"
                       "exit '\\x00' 'None'\n");
  for (const char* name : {"hisover_callback", "exit_callback"}) {
    EXPECT_EQ(run.ql.CountLines(std::string("The ") + name + " function starts executing!"), 1u);
    EXPECT_EQ(run.ql.CountLines(std::string("The ") + name + " function is finished!"), 1u);
  }
  EXPECT_EQ(ErrorCount(run.ql), 0u) << Joined(LogTexts(run.ql));
  EXPECT_TRUE(run.ql.WaitForLine("state=2", kPyWait));
  run.ql.CloseStrategyEnd();
  EXPECT_EQ(run.ql.WaitExit(kPyWait), 0);
}

TEST(PyHostEntries, WithoutHandleDataTheBackTestEndsAtItsFirstBarQuietly) {
  PyRun run(3760);
  ASSERT_TRUE(run.Start("def initialize(context):\n"
                        "    pass\n"));
  ASSERT_TRUE(run.History(3));
  ASSERT_TRUE(run.ql.WaitForLine("phase=C", kPyWait)) << Joined(LogTexts(run.ql));
  EXPECT_EQ(ErrorCount(run.ql), 0u) << Joined(LogTexts(run.ql));
  EXPECT_EQ(run.ql.CountLines("hisover_callback"), 0u);
  // The stop must have been handled before the absence of exit_callback means anything; without
  // the wait the count could be 0 merely because it is early.
  ASSERT_TRUE(run.Sync());
  EXPECT_EQ(run.ql.CountLines("exit_callback"), 0u);
  run.ql.CloseStrategyEnd();
  EXPECT_EQ(run.ql.WaitExit(kPyWait), 0);
}

TEST(PyHostEntries, ARaisingHisoverCallbackIsReportedAndItsNoticesBothWritten) {
  PyRun run(3765);
  ASSERT_TRUE(run.Start("def handle_data(context):\n"
                        "    pass\n"
                        "def hisover_callback(context):\n"
                        "    raise ValueError('late')\n"));
  ASSERT_TRUE(run.History(2));
  EXPECT_EQ(run.ql.WaitExit(kPyWait), 0);
  ASSERT_TRUE(run.ql.WaitEngineEndClosed(kPyWait));
  EXPECT_EQ(run.ql.CountLines("The hisover_callback function starts executing!"), 1u);
  // The finishing notice is written although the callback raised, so it does not stand for
  // success.
  EXPECT_EQ(run.ql.CountLines("The hisover_callback function is finished!"), 1u);
  EXPECT_EQ(CountLogs(run.ql, "E ValueError: late"), 1u) << Joined(LogTexts(run.ql));
  EXPECT_GE(StateCount(run.ql, '3'), 1);
}

TEST(PyHostEntries, ARaisingExitCallbackAfterTheStopRunsTwiceAndEndsInStateThree) {
  PyRun run(3770);
  ASSERT_TRUE(run.Start("def exit_callback(context):\n"
                        "    open(" + run.OutPath() + ", 'a').write('x')\n"
                        "    raise RuntimeError('boom')\n"));
  // The callback writes its x before it raises. The stop runs it once, and the end that follows
  // from its error runs it again, hence "xx" and two error records.
  ASSERT_TRUE(run.ql.SendControl('P'));
  EXPECT_EQ(run.ql.WaitExit(kPyWait), 0);
  ASSERT_TRUE(run.ql.WaitEngineEndClosed(kPyWait));
  EXPECT_EQ(run.Out(), "xx");
  EXPECT_EQ(CountLogs(run.ql, "E RuntimeError: boom"), 2u) << Joined(LogTexts(run.ql));
  auto states = testing::States(run.ql);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back().State, '3');
  // State '2', which a clean stop reports, must not appear when the callback failed.
  EXPECT_EQ(StateCount(run.ql, '2'), 0);
}

TEST(PyHostEntries, SysExitInHandleDataIsReportedLikeAnyException) {
  PyRun run(3780);
  // SystemExit does not derive from Exception, so a handler for Exception alone would miss it. The
  // process must also end with 0 and not with the script's 3.
  ASSERT_TRUE(run.Start("import sys\n"
                        "def handle_data(context):\n"
                        "    sys.exit(3)\n"));
  ASSERT_TRUE(run.History(2));
  EXPECT_EQ(run.ql.WaitExit(kPyWait), 0);
  ASSERT_TRUE(run.ql.WaitEngineEndClosed(kPyWait));
  EXPECT_EQ(CountLogs(run.ql, "E SystemExit: 3"), 1u) << Joined(LogTexts(run.ql));
  auto states = testing::States(run.ql);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back().State, '3');
}

TEST(PyHostEntries, AnErrorWhoseTextRaisesGivesNoLineButStillStops) {
  PyRun run(3790);
  // initialize raises, so the answer to the configuration may not come; the last argument keeps
  // Start from waiting for it.
  ASSERT_TRUE(run.Start("class Odd(Exception):\n"
                        "    def __str__(self):\n"
                        "        raise TypeError('no text')\n"
                        "def initialize(context):\n"
                        "    raise Odd()\n",
                        {}, 'M', 1, kTriggerBars, false));
  EXPECT_EQ(run.ql.WaitExit(kPyWait), 0);
  ASSERT_TRUE(run.ql.WaitEngineEndClosed(kPyWait));
  // The message line is lost because it needs the exception's text, but the traceback line that
  // names initialize is still reported. Traceback lines carry no source text, so "Odd" appears
  // nowhere.
  EXPECT_EQ(run.ql.CountLines("Odd"), 0u) << Joined(LogTexts(run.ql));
  EXPECT_EQ(run.ql.CountLines("in initialize"), 1u) << Joined(LogTexts(run.ql));
  EXPECT_GE(StateCount(run.ql, '3'), 1);
}

}  // namespace
}  // namespace korvane::strategyhost

namespace korvane::strategyhost {
namespace {

// Where the host's threads meet: initialize on the reader thread, the
// back-test and live bars on the strategy thread (each bar into the bar
// series store first), quotes and the stop arriving on the reader thread
// while handle_data runs.
TEST(PyHostRace, BarsQuotesAndTheStopMeetTheScript) {
  PyRun run(3800);
  // Only the last 100 entries are kept, so the list stays small. Sorting the record walks its keys
  // while other threads deliver data. initialize adds the first entry, so the exit text is "exit
  // 1" however many events came through.
  ASSERT_TRUE(run.Start("seen = []\n"
                        "def initialize(context):\n"
                        "    seen.append(context.triggerType())\n"
                        "def handle_data(context):\n"
                        "    d = context.triggerData()\n"
                        "    seen.append(sorted(d) if isinstance(d, dict) else d)\n"
                        "    del seen[:-100]\n"
                        "def exit_callback(context):\n"
                        "    open(" + run.OutPath() + ", 'w').write('exit %d' % (len(seen) > 0,))\n",
                        {}, 'M', 1, kTriggerBars | kTriggerSnapshot | kTriggerSnapshotUnchanged));
  ASSERT_TRUE(run.History(300));
  // Live bars and quotes while the back-test runs.
  auto live = MinuteBars(40, kT0 + 30000000ULL, 20230901);
  for (std::size_t i = 0; i < live.size(); ++i) {
    // History has the indexes up to 300, so the 40 live bars continue with 301 to 340.
    live[i].Index = static_cast<std::uint32_t>(301 + i);
    ASSERT_TRUE(run.ql.SendBars(StrategyMsg::BarPush, Series(kCu, 'M', 1), {live[i]}));
    TContractQuoteHead q;
    std::memset(&q, 0, sizeof q);
    std::snprintf(q.ContractNo, sizeof q.ContractNo, "%s", kCu);
    // The second value runs from 1 to 40 while the price stays at 100.0, so each quote differs
    // from the one before.
    q.BidDepth.Levels[0] = {100.0, i + 1};
    ASSERT_TRUE(run.ql.SendSnapshot(q, {}));
  }
  ASSERT_TRUE(run.ql.WaitForLine("phase=C", kPyWait)) << Joined(LogTexts(run.ql));
  ASSERT_TRUE(run.ql.SendControl('P'));
  // The output is read only after this state, which follows exit_callback; reading earlier could
  // find the file missing or half written.
  ASSERT_TRUE(run.ql.WaitForLine("state=2", kPyWait));
  EXPECT_EQ(run.Out(), "exit 1");
  // The stop came while the last quotes may still have been queued: no
  // error either way.
  EXPECT_EQ(ErrorCount(run.ql), 0u) << Joined(LogTexts(run.ql));
  run.ql.CloseStrategyEnd();
  EXPECT_EQ(run.ql.WaitExit(kPyWait), 0);
}

}  // namespace
}  // namespace korvane::strategyhost
