// The update command of the trader's menu in the whole chain: the
// installation's own simstore serves its shipped packages (on a port of the
// test's own, which the installation's store settings are pointed at), the
// client shows the update command once the update option is set, the
// trader agrees to the question, AutoOrder ends the strategies and runs
// "UpdateFetcher local backup" on the installation, which finds it up to
// date: the command returns and the same client goes on, nothing installed
// and nothing backed up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "korvane_test/TempFolders.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

// The installation's simstore on a free port of its own: the process and
// the port it printed once listening.
class InstalledStore {
 public:
  explicit InstalledStore(const fs::path& root) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    const std::string program = (root / "simstore").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::execl(program.c_str(), program.c_str(), "--port", "0", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (line.rfind("simstore port=", 0) == 0) port_ = std::atoi(line.c_str() + 14);
  }
  ~InstalledStore() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  InstalledStore(const InstalledStore&) = delete;
  InstalledStore& operator=(const InstalledStore&) = delete;
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class UpdateChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() {
    // UpdateFetcher's work folders (its run logs) in a folder of the suite's.
    cache_ = korvane_test::MakeTempFolder("korvane-update-cache");
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    StartSuite(nullptr);
  }
  static void TearDownTestSuite() {
    e2e::Chain::TearDownTestSuite();
    ::unsetenv("XDG_CACHE_HOME");
    std::error_code error;
    fs::remove_all(cache_, error);
  }
  // The logs of UpdateFetcher's runs so far, joined.
  static std::string RunLogs() {
    std::string all;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(fs::path(cache_) / "korvane/UpdateFetcher", error))
      all += e2e::FileText(e.path() / "log/tvupdate.log");
    return all;
  }
  // The place of `item` in the menu of the menu bar button `menu`, as the
  // probe lists it (1: the first command); -1 when it is not there.
  int PlaceIn(const std::string& menu, const std::string& item) {
    inst.Send("open " + menu);
    std::istringstream items(Ask("menuitems", "menuitems"));
    std::vector<std::string> names;
    for (std::string name; std::getline(items, name, '|');) names.push_back(name);
    for (size_t i = 1; i < names.size(); ++i)
      if (names[i] == item) return int(i);
    return -1;
  }
  static inline std::string cache_;
};

TEST_F(UpdateChain, TheUpdateCommandOnAnUpToDateStoreKeepsTheClient) {
  InstalledStore store(inst.root());
  ASSERT_GT(store.Port(), 0) << "the installation's simstore did not start";
  const fs::path settings = inst.root() / "config/UpdateFetcher.pri";
  const std::string shipped = e2e::FileText(settings);
  ASSERT_NE(shipped.find("Endpoint=http://127.0.0.1:41220"), std::string::npos) << shipped;
  std::ofstream(settings, std::ios::binary | std::ios::trunc)
      << std::regex_replace(shipped, std::regex("127\\.0\\.0\\.1:41220"),
                            "127.0.0.1:" + std::to_string(store.Port()));
  const std::string updateIni = e2e::FileText(inst.root() / "update.ini");
  const int client = inst.ClientPid();

  // The update option on: AutoOrder puts its command in the system menu.
  EXPECT_EQ(Ask("update 1", "update option"), "update option 1");
  const std::string menu = e2e::Utf8(u8"系统");
  // (A menu still closing from an earlier look may take the click.)
  int place = -1;
  for (int attempt = 0; attempt < 3 && place < 0; ++attempt) {
    EXPECT_EQ(Ask("focus", "focused"), "focused");
    place = PlaceIn(menu, "Update");
  }
  ASSERT_GT(place, 0) << "no update command in the system menu\n" << Recent();

  // The command chosen from its menu (a menu still closing from the look
  // above may take the first click for itself: then once more).
  int shown = 0;
  for (int attempt = 0; attempt < 3 && shown != 1; ++attempt) {
    EXPECT_EQ(Ask("focus", "focused"), "focused");
    inst.Send("open " + menu);
    inst.Send("pick " + std::to_string(place));
    shown = Windows(1);
  }
  // The question: the first button, Enter, goes on with the update.
  ASSERT_EQ(shown, 1) << "the update's question" << Recent();
  // (The keyboard reaches the question a moment after it shows.)
  EXPECT_EQ(AskUntil("box enter", "box", [](const std::string& l) { return l == "box sent"; }), "box sent") << Recent();
  // Up to date: UpdateFetcher ends at once and the menu's command returns
  // (the client waits for it on its UI thread right after the question
  // closed, so the probe answers with the question gone only then).
  EXPECT_EQ(Windows(0), 0) << Recent();
  const std::string main = AskUntil("mainstate", "mainstate", [](const std::string& l) {
    return l.rfind("mainstate shown 1", 0) == 0;
  });
  EXPECT_EQ(main.rfind("mainstate shown 1 page ", 0), 0u) << "the client answers again once the command returned" << Recent();
  const std::string logs = RunLogs();
  EXPECT_NE(logs.find("UpdateFetcher local backup"), std::string::npos) << logs << Recent();
  EXPECT_EQ(logs.find("update due"), std::string::npos) << logs;
  // The store answered: "the latest version" in the run's language.
  bool latest = false;
  for (const char8_t* text : {u8"The local is the Latest Version", u8"已經是最新版本", u8"已经是最新版本"})
    latest = latest || logs.find(e2e::Utf8(text)) != std::string::npos;
  EXPECT_TRUE(latest) << logs;
  EXPECT_EQ(inst.ClientPid(), client);
  EXPECT_EQ(::kill(client, 0), 0) << "the client keeps running";
  EXPECT_EQ(e2e::FileText(inst.root() / "update.ini"), updateIni) << "nothing installed";
  const std::string key = platform::ProfileGetString(settings.string(), "Store", "AccessKey", "");
  ASSERT_FALSE(key.empty()) << "the installation's own access pair";
  EXPECT_EQ(logs.find(key), std::string::npos) << "no secret in the run's log";
}

}  // namespace
