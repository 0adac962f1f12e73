// The README's start command as a newcomer runs it: scripts/start.sh starts
// simfront, ServiceHost and the client of an installation on their shipped
// settings, the login window comes first, the account logs in from it, and
// closing the main window through its close control ends the client, after
// which the script stops the server side and ends without an error. The
// installation is the test's own copy of the built tree with the probe in
// it (the script's --build <folder> --no-build: <folder>/dist as it stands),
// its simfront and ServiceHost meeting on ports of the test's own. A second
// case runs a restore of a backup under the same command.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Chain.h"
#include "korvane_test/TempFolders.h"
#include "platform/Process.h"

namespace startscript {
namespace fs = std::filesystem;

// The processes whose program file lies in `folder` (simfront, ServiceHost,
// the client, simstore of that installation).
std::vector<std::string> RunningFrom(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  const fs::path real = fs::canonical(folder, error);
  if (error) return found;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", gone);
    if (gone) continue;
    const std::string text = exe.string();
    if (text.rfind(real.string() + "/", 0) == 0) found.push_back(pid + " " + text);
  }
  return found;
}

// The text of a file.
// The ports simfront's settings name (41205 on: "<key>=412nn" lines), each
// moved to base + nn in `files` (simfront's settings and the access settings
// that point at them); ports simfront takes by default stay as shipped.
void MovePorts(const std::vector<fs::path>& files, int base) {
  const std::regex setting("=412([0-9][0-9])\\b");
  std::vector<std::string> named;
  const std::string ini = e2e::FileText(files.front());
  for (auto at = std::sregex_iterator(ini.begin(), ini.end(), setting); at != std::sregex_iterator(); ++at)
    named.push_back((*at)[1].str());
  for (const fs::path& file : files) {
    std::string text = e2e::FileText(file);
    for (const std::string& nn : named) {
      const std::regex port("=412" + nn + "\\b");
      text = std::regex_replace(text, port, "=" + std::to_string(base + std::stoi(nn)));
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
}

class StartScriptChain : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_ = std::make_unique<e2e::Installation>();
    // As shipped: the login window at start, nothing of the probe's on screen,
    // every plug-in the installation's own (the login window found on the
    // desktop by its title and read through its control tree).
    fs::remove(inst_->root() / "config/MainShell/Options.ini");
    ::setenv("KORVANE_PROBE_PLAIN", "1", 1);
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The shipped ports (41205 on) lie in the range the system hands out to
    // any program that asks for a free port, the other suites' simfronts
    // among them: this copy's simfront and ServiceHost meet on ports of its
    // own below that range instead, otherwise as shipped.
    const int base = 20000 + static_cast<int>(::getpid() % 500) * 25;
    MovePorts({inst_->root() / "config/simfront/simfront.ini",
               inst_->root() / "server/config/AccessGateway/AccessGateway.pub"},
              base);
    char tmpl[] = "/tmp/korvane-start-XXXXXX";
    build_ = ::mkdtemp(tmpl);
    fs::create_directory_symlink(inst_->root(), build_ / "dist");
  }
  void TearDown() override {
    if (script_ != nullptr && !script_->Wait(0)) {
      ::kill(script_->pid(), SIGTERM);  // its trap stops what it started
      if (!script_->Wait(30000)) script_->Terminate();
    }
    for (const std::string& left : RunningFrom(inst_->root())) ::kill(std::stoi(left), SIGKILL);
    script_.reset();
    inst_.reset();
    std::error_code error;
    fs::remove_all(build_, error);
    ::unsetenv("KORVANE_PROBE_PLAIN");
  }
  std::string Ask(const std::string& command, const std::string& prefix) { return inst_->Ask(command, prefix); }
  std::string AskUntil(const std::string& command, const std::string& prefix,
                       bool (*done)(const std::string&), int tenths = 300) {
    std::string line;
    for (int i = 0; i < tenths; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      line = Ask(command, prefix);
      if (done(line)) break;
    }
    return line;
  }
  std::string Said() const {
    std::string all;
    for (const std::string& line : inst_->Seen()) all += line + "\n";
    return all;
  }

  // The start command on the installation, its standard error kept in a
  // file for the failure messages (it shows the failing command under its
  // `set -e`).
  void StartScript() {
    std::string error;
    script_ = platform::Process::Spawn(
        "/bin/bash", {"-c", "exec 2>>\"$0\"; exec /bin/bash \"$@\"", (build_ / "start.stderr").string(), START_SCRIPT,
                      "--build", build_.string(), "--no-build"},
        build_.string(), &error);
    ASSERT_NE(script_, nullptr) << error;
  }
  std::string ScriptErrors() const { return "---- start.sh's standard error\n" + e2e::FileText(build_ / "start.stderr"); }

  std::unique_ptr<e2e::Installation> inst_;
  fs::path build_;
  std::unique_ptr<platform::Process> script_;
};

TEST_F(StartScriptChain, TheStartCommandRunsTheSystemUntilTheMainWindowIsClosed) {
  ASSERT_NO_FATAL_FAILURE(StartScript());
  ASSERT_EQ(inst_->Line("ready"), "ready") << "the client did not start\n" << inst_->Logs() << ScriptErrors();

  // The login window first; the shipped account logs in from it.
  // The trade login's window, its user edit filled with the shipped account
  // and one password edit.
  const std::string window = AskUntil("ld form", "ld form", [](const std::string& l) {
    return l.rfind("ld form trade ", 0) == 0;
  });
  ASSERT_EQ(window.rfind("ld form trade ", 0), 0u) << window << "\n" << Said();
  const std::string edits = e2e::Field(window, "edits");
  EXPECT_EQ(edits.substr(0, edits.find('|')), "10001") << window;
  EXPECT_EQ(e2e::Field(window, "masked"), "1") << window;
  EXPECT_EQ(Ask("ld click 259 253", "ld click"), "ld click sent");
  EXPECT_EQ(Ask("ld text sim123456", "ld text"), "ld text sent");
  EXPECT_EQ(Ask("ld click 327 349", "ld click"), "ld click sent");
  EXPECT_TRUE(inst_->WaitFor("lk loginstate 10001 ", 0, true)) << Said() << inst_->Logs();
  const std::string main = AskUntil("mainstate", "mainstate", [](const std::string& l) {
    return l.rfind("mainstate shown 1", 0) == 0;
  });
  ASSERT_EQ(main.rfind("mainstate shown 1", 0), 0u) << main << "\n" << Said() << inst_->Logs();
  EXPECT_FALSE(RunningFrom(inst_->root()).empty());

  // Closed as a trader closes it: the script then ends the rest and itself.
  inst_->Send("quit");
  const std::vector<std::string> quitting = inst_->Until("quitting", std::chrono::seconds(10));
  ASSERT_FALSE(quitting.empty()) << Said();
  EXPECT_EQ(quitting.back(), "quitting control");
  ASSERT_TRUE(script_->Wait(120000)) << "the start command still runs after the main window closed" << ScriptErrors();
  EXPECT_EQ(script_->ExitCode(), 0) << ScriptErrors();
  std::string left;
  for (const std::string& process : RunningFrom(inst_->root())) left += process + "\n";
  EXPECT_EQ(left, "") << "processes the start command left running";
}

// The same start command with the installation in a folder of the test's
// own, so that its backup store (ZurazUruvev, beside it) is the test's too.
class StartScriptRestoreChain : public StartScriptChain {
 protected:
  void SetUp() override {
    temp_ = korvane_test::MakeTempFolder("korvane-restore");
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was != nullptr ? was : "";
    ::setenv("TMPDIR", temp_.c_str(), 1);
    StartScriptChain::SetUp();
    if (was != nullptr)
      ::setenv("TMPDIR", saved.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  void TearDown() override {
    StartScriptChain::TearDown();
    std::error_code error;
    fs::remove_all(temp_, error);
  }
  // The process running `exe` (a path inside the installation), -1 when none.
  int PidOf(const fs::path& exe) const {
    for (const std::string& process : RunningFrom(inst_->root()))
      if (process.substr(process.find(' ') + 1) == fs::canonical(exe).string()) return std::stoi(process);
    return -1;
  }
  // The logs of the UpdateFetcher runs whose work folders lie under `cache`.
  static std::string RunLogs(const std::string& cache) {
    std::string all = "---- UpdateFetcher's run logs\n";
    std::error_code error;
    for (const auto& e : fs::directory_iterator(fs::path(cache) / "korvane/UpdateFetcher", error))
      all += e2e::FileText(e.path() / "log/tvupdate.log");
    return all;
  }
  // Whether process `pid` still runs (not ended, not a zombie).
  static bool Runs(int pid) {
    const std::string stat = e2e::FileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }
  // <store>/<name>: the installation as it stands (live data left out),
  // with `client` as its client program.
  void MakeBackup(const fs::path& store, const std::string& name, const fs::path& client) const {
    fs::create_directories(store / name);
    fs::permissions(store, fs::perms::owner_all);
    e2e::CopyInstallationTree(inst_->root(), store / name);
    fs::remove(store / name / "korvane v9.5");
    fs::copy_file(client, store / name / "korvane v9.5");
  }
  std::string temp_;
};

// The restore the roll-back window starts ("UpdateFetcher local restore
// <name>") while the start command runs the system: the client is ended and
// the installation put back to the backup, whose client UpdateFetcher starts
// with "end"; the start command keeps simfront and ServiceHost running all
// along, and stops them once that client ends too.
TEST_F(StartScriptRestoreChain, ARestoreRestartsTheClientWhileTheServerSideStays) {
  ASSERT_NO_FATAL_FAILURE(StartScript());
  ASSERT_EQ(inst_->Line("ready"), "ready") << "the client did not start\n" << inst_->Logs() << ScriptErrors();
  const fs::path root = inst_->root();
  const int client = PidOf(root / "korvane v9.5"), front = PidOf(root / "simfront"),
            host = PidOf(root / "server/ServiceHost");
  ASSERT_GT(client, 0);
  ASSERT_GT(front, 0);
  ASSERT_GT(host, 0);
  // The probe's pipes are the test's, no part of an installation: the
  // running client keeps them open.
  fs::remove(root / "probe.in");
  fs::remove(root / "probe.out");
  const fs::path store = fs::path(temp_) / "ZurazUruvev";
  ASSERT_EQ(fs::canonical(root).parent_path(), fs::canonical(temp_));
  MakeBackup(store, "bak 1", UPDATEFETCHER_STANDIN);
  const std::string record = temp_ + "/standin.txt";

  std::string error;
  std::unique_ptr<platform::Process> restore = platform::Process::Spawn(
      (root / "UpdateFetcher").string(), {"local", "restore", "bak 1"}, root.string(), &error,
      {"KORVANE_STANDIN_LOG=" + record, "XDG_CACHE_HOME=" + temp_ + "/cache"});
  ASSERT_NE(restore, nullptr) << error;
  const bool ended = restore->Wait(240000);
  if (!ended) ::kill(restore->pid(), SIGTERM);  // closes a failed window
  ASSERT_TRUE(ended) << "the restore did not end\n" << RunLogs(temp_ + "/cache")
                     << e2e::FileText(root / "log/tvupdate.log") << ScriptErrors();
  EXPECT_EQ(restore->ExitCode(), 0);
  EXPECT_NE(RunLogs(temp_ + "/cache").find(e2e::Utf8(u8"还原完成 bak 1")), std::string::npos) << RunLogs(temp_ + "/cache");
  EXPECT_EQ(e2e::FileText(root / "korvane v9.5"), e2e::FileText(UPDATEFETCHER_STANDIN)) << "the backup's client";
  EXPECT_FALSE(fs::exists(root / ".update-undo"));
  EXPECT_TRUE(fs::exists(root / "log/simfront")) << "simfront's data stays where it was";

  // UpdateFetcher started the backup's client; it writes its line once it runs.
  std::string line;
  for (int i = 0; i < 600 && line.find('\n') == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    line = e2e::FileText(record);
  }
  ASSERT_EQ(line.rfind("pid=", 0), 0u) << line;
  EXPECT_NE(line.find(" cwd=" + fs::canonical(root).string() + " args=end\n"), std::string::npos) << line;
  const int restarted = std::stoi(line.substr(4));
  EXPECT_EQ(PidOf(root / "korvane v9.5"), restarted);
  EXPECT_NE(restarted, client);
  // The restore replaced their program files under them: the same
  // processes run on.
  EXPECT_TRUE(Runs(front)) << "simfront ran on through the restore";
  // ServiceHost serves one client session: the restarted client gets one
  // of its own from the start command.
  int newHost = -1;
  for (int i = 0; i < 600 && (newHost = PidOf(root / "server/ServiceHost")) < 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(newHost, 0) << "no ServiceHost for the restarted client" << ScriptErrors();
  EXPECT_NE(newHost, host);
  EXPECT_TRUE(Runs(front)) << "simfront still runs";
  EXPECT_FALSE(script_->Wait(0)) << "the start command waits while the installation's client runs" << ScriptErrors();

  // That client ends: the start command stops the server side and ends.
  ::kill(restarted, SIGTERM);
  ASSERT_TRUE(script_->Wait(120000)) << "the start command still runs after the client ended" << ScriptErrors();
  EXPECT_EQ(script_->ExitCode(), 0) << ScriptErrors();
  std::string left;
  for (const std::string& process : RunningFrom(root)) left += process + "\n";
  EXPECT_EQ(left, "") << "processes the start command left running";
}

}  // namespace startscript
