// ReplayFeed.so in a temporary server installation, loaded by the real
// ServerModuleLoader in a child process (ReplayProbe) beside the shared
// MarketFeed fake and the ServerLangPack stand-in; its log files are read
// back from the installation's log/ReplayFeed folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class Installation {
 public:
  explicit Installation(bool withLangPack) {
    root_ = fs::temp_directory_path() / ("replayfeed_loader_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    const fs::path server = root_ / "server";
    fs::create_directories(server / "config");
    fs::copy_file(REPLAY_PROBE, server / "probe");
    fs::copy_file(SERVER_MODULE_LOADER, server / "ServerModuleLoader.so");
    Plugin(REPLAYFEED_SO, "ReplayFeed");
    Plugin(MARKETFEED_FAKE_SO, "MarketFeed");
    if (withLangPack) {
      Plugin(SERVERLANGPACK_SO, "ServerLangPack");
      fs::copy(LANGPACK_TEXTS, server / "config" / "ServerLangPack", fs::copy_options::recursive);
    }
  }
  ~Installation() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs the probe with the commands; its output lines.
  std::vector<std::string> Run(const std::vector<std::string>& commands) {
    const std::string probe = (root_ / "server" / "probe").string();
    const std::string out = (root_ / "probe.out").string(), err = (root_ / "probe.err").string();
    std::vector<std::string> args = {probe};
    args.insert(args.end(), commands.begin(), commands.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    if (rc != 0) return {};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A sanitizer report or a crash in the child fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(err);
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(out));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::vector<std::string> FakeTrace() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(root_ / "server" / "plugins" / "MarketFeed" / "MarketFeed.trace"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The log files of log/ReplayFeed, their GBK text (as this program's own
  // narrow literals are).
  std::vector<std::string> Logs() const {
    std::vector<std::string> texts;
    const fs::path folder = root_ / "server" / "log" / "ReplayFeed";
    if (!fs::is_directory(folder)) return texts;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".txt") texts.push_back(ReadFile(entry.path()));
    return texts;
  }

 private:
  void Plugin(const char* library, const std::string& name) {
    const fs::path folder = root_ / "server" / "plugins" / name;
    fs::create_directories(folder);
    fs::copy_file(library, folder / (name + ".so"));
  }
  fs::path root_;
};

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

const std::string kBars = "fake:bars SHFE|F|CU|2405 M 4 20240301090000000 60000 100 1";

TEST(ReplayFeedLoader, ADayIsReplayedWithASimulatedOrderThroughTheLoader) {
  Installation install(true);
  const auto out = install.Run({"load:2052", "fake:hisanswer early", kBars, "prepare:M", "wait:0:1",
                                "order:100:2:0:0", "speed:1", "start", "wait:1:1", "stat", "stop", "quit"});
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[1], "replay api");
  EXPECT_EQ(Matching(out, "prepare"), std::vector<std::string>{"prepare 1"});
  EXPECT_EQ(Matching(out, "order"), std::vector<std::string>{"order 0"});
  EXPECT_EQ(Matching(out, "event 3"), std::vector<std::string>{"event 3 order 1 BO 0"});
  EXPECT_EQ(Matching(out, "event 2"),
            (std::vector<std::string>{"event 2 bar 0", "event 2 bar 1", "event 2 bar 2", "event 2 bar 3"}));
  // Long 2 from 100: the floating profit at each replayed close.
  EXPECT_EQ(Matching(out, "event 4"),
            (std::vector<std::string>{"event 4 profit 0", "event 4 profit 2", "event 4 profit 4", "event 4 profit 6"}));
  EXPECT_EQ(Matching(out, "event 1").size(), 1u);
  EXPECT_EQ(Matching(out, "stat"), std::vector<std::string>{"stat 1 0 0"});
  EXPECT_EQ(Matching(out, "stop"), std::vector<std::string>{"stop 1"});
  EXPECT_TRUE(Matching(out, "wait timed out").empty());
  const auto trace = install.FakeTrace();
  EXPECT_EQ(Matching(trace, "UnsubscribeHisQuote"), std::vector<std::string>{"UnsubscribeHisQuote SHFE|F|CU|2405"});
  EXPECT_TRUE(Matching(trace, "error").empty());
}

TEST(ReplayFeedLoader, LogLinesComeFromItsSectionInTheProcessLanguage) {
  struct Case {
    bool langPack;
    const char* language;
    const char* line;
  };
  const Case cases[] = {
      {true, "1033", "] History preparation failed"},
      {true, "1028", "] 數據準備失敗"},
      {false, "1033", "] 数据准备失败"},  // no ServerLangPack: the built-in texts
  };
  for (const Case& c : cases) {
    Installation install(c.langPack);
    // The refusal comes after a replay was stopped: the log still writes.
    const auto out = install.Run({std::string("load:") + c.language, "fake:hisanswer held", kBars, "prepare:M",
                                  "speed:1", "start", "wait:1:1", "stop", "fake:hisanswer refuse", "prepare:M",
                                  "quit"});
    EXPECT_EQ(Matching(out, "prepare"), (std::vector<std::string>{"prepare 1", "prepare 0"})) << c.language;
    EXPECT_EQ(Matching(out, "stop"), std::vector<std::string>{"stop 1"}) << c.language;
    const auto logs = install.Logs();
    ASSERT_EQ(logs.size(), 1u) << c.language;
    EXPECT_NE(logs[0].find(c.line), std::string::npos) << c.language << ": " << logs[0];
    EXPECT_EQ(logs[0].front(), '[') << c.language;
  }
}

}  // namespace
