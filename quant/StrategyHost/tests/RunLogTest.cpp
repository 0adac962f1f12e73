// The run log file in the installation's log/Zudev folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>

#include "StrategyHostRig.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

using testing::ReadFile;
using testing::RecordingSupport;

struct RunLogRig {
  explicit RunLogRig(const std::string& root, std::uint32_t id) : api(&engine), engine(api, support) {
    StartArgs a;
    a.StrategyId = id;
    engine.SetArgs(a);
    engine.SetProgramFolder(root + "/Zudev");
  }
  RecordingSupport support;
  ScriptedStrategyApi api;
  CStrategy engine;
};

struct RunLogTest : ::testing::Test {
  void SetUp() override {
    root = testing::MakeTempDir();
    std::filesystem::create_directories(root + "/Zudev");
    std::filesystem::create_directories(root + "/log");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::string root;
};

TEST_F(RunLogTest, FailuresAreLinesOfTheProcesssOwnFile) {
  ASSERT_FALSE(std::filesystem::exists(root + "/log/Zudev"));
  {
    RunLogRig rig(root, 9);
    rig.engine.WriteRunLog("日志线程创建失败");
    rig.engine.WriteRunLog("接收线程创建失败");
  }
  const std::string path = root + "/log/Zudev/9-" + std::to_string(getpid()) + ".txt";
  ASSERT_TRUE(std::filesystem::exists(path));
  const std::string text = ReadFile(path);
  // Narrow literals are GBK.
  const std::string a = "日志线程创建失败", b = "接收线程创建失败";
  ASSERT_EQ(a.substr(0, 2), "\xC8\xD5");
  std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] )");
  ASSERT_EQ(text.size(), 2 * 22 + a.size() + b.size() + 4) << text;
  EXPECT_TRUE(std::regex_match(text.substr(0, 22), line));
  EXPECT_EQ(text.substr(22, a.size() + 2), a + "\r\n");
  EXPECT_EQ(text.substr(text.size() - b.size() - 2), b + "\r\n");

  // Another process of the same strategy writes a file of its own.
  pid_t child = fork();
  if (child == 0) {
    RunLogRig rig(root, 9);
    rig.engine.WriteRunLog("second run");
    _exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string other = root + "/log/Zudev/9-" + std::to_string(child) + ".txt";
  EXPECT_NE(ReadFile(other).find("] second run\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(path), text);
}

TEST_F(RunLogTest, NothingIsWrittenOnceStopping) {
  RunLogRig rig(root, 10);
  rig.engine.SetStopped();
  rig.engine.WriteRunLog("late");
  EXPECT_FALSE(std::filesystem::exists(root + "/log/Zudev/10-" + std::to_string(getpid()) + ".txt"));
}

TEST_F(RunLogTest, LongLinesAreCutAtACharacter) {
  RunLogRig rig(root, 11);
  std::string t;
  for (int i = 0; i < 1500; ++i) t += "中";
  rig.engine.WriteRunLog(t);
  const std::string text = ReadFile(rig.engine.RunLogPath());
  ASSERT_LE(text.size(), 2047u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ((text.size() - 2 - 22) % 2, 0u);  // whole two-byte characters
  EXPECT_EQ(text.substr(22, text.size() - 24), t.substr(0, text.size() - 24));
}

}  // namespace
}  // namespace korvane::strategyhost
