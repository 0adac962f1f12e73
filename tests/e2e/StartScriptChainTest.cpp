// The README's start command as a newcomer runs it: scripts/start.sh starts
// simfront, ServiceHost and the client of an installation on their shipped
// settings, the login window comes first, the account logs in from it, and
// closing the main window through its close control ends the client, after
// which the script stops the server side and ends without an error. The
// installation is the test's own copy of the built tree with the probe in
// it (the script's --build <folder> --no-build: <folder>/dist as it stands),
// its simfront and ServiceHost meeting on ports of the test's own.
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
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The ports simfront's settings name (41205 on: "<key>=412nn" lines), each
// moved to base + nn in `files` (simfront's settings and the access settings
// that point at them); ports simfront takes by default stay as shipped.
void MovePorts(const std::vector<fs::path>& files, int base) {
  const std::regex setting("=412([0-9][0-9])\\b");
  std::vector<std::string> named;
  const std::string ini = ReadText(files.front());
  for (auto at = std::sregex_iterator(ini.begin(), ini.end(), setting); at != std::sregex_iterator(); ++at)
    named.push_back((*at)[1].str());
  for (const fs::path& file : files) {
    std::string text = ReadText(file);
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
    // As shipped: the login window at start, nothing of the probe's on screen;
    // the login window read through LoginDesk's read-out build.
    fs::remove(inst_->root() / "config/MainShell/Options.ini");
    inst_->UseReadoutBuilds();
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

  std::unique_ptr<e2e::Installation> inst_;
  fs::path build_;
  std::unique_ptr<platform::Process> script_;
};

TEST_F(StartScriptChain, TheStartCommandRunsTheSystemUntilTheMainWindowIsClosed) {
  std::string error;
  script_ = platform::Process::Spawn("/bin/bash", {START_SCRIPT, "--build", build_.string(), "--no-build"},
                                     build_.string(), &error);
  ASSERT_NE(script_, nullptr) << error;
  ASSERT_EQ(inst_->Line("ready"), "ready") << "the client did not start\n" << inst_->Logs();

  // The login window first; the shipped account logs in from it.
  const std::string window = AskUntil("ld window", "ld window", [](const std::string& l) {
    return l.find("open panel 0") != std::string::npos;
  });
  ASSERT_NE(window.find("open panel 0"), std::string::npos) << window << "\n" << Said();
  EXPECT_EQ(e2e::Field(window, "user"), "10001") << window;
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
  ASSERT_TRUE(script_->Wait(120000)) << "the start command still runs after the main window closed";
  EXPECT_EQ(script_->ExitCode(), 0);
  std::string left;
  for (const std::string& process : RunningFrom(inst_->root())) left += process + "\n";
  EXPECT_EQ(left, "") << "processes the start command left running";
}

}  // namespace startscript
