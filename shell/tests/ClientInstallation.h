// A client program in a test installation of its own: korvane v9.5 with the
// plug-in loader, MainShell and the probe plug-in, which the test drives
// through two FIFOs (commands in, findings out). More plug-ins are added by
// file, as a user's installation holds them.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "korvane_test/TempFolders.h"
#include "platform/Process.h"

namespace clienttest {

namespace fs = std::filesystem;

class Installation {
 public:
  // In a folder of its own, or in `at` (made here, removed with it).
  explicit Installation(bool withMainShell = true, const fs::path& at = {}) {
    if (at.empty()) {
      root_ = korvane_test::MakeTempFolder("korvane-client");
    } else {
      fs::create_directories(at);
      root_ = at;
    }
    const fs::path dist = KORVANE_DIST;
    for (const char* f : {"korvane v9.5", "ModuleLoader.so", "libVornLib.so", "libVornCtrl.so"}) {
      fs::copy_file(dist / f, root_ / f);
    }
    fs::create_directories(root_ / "config");
    if (fs::exists(dist / "config/fonts.conf")) fs::copy_file(dist / "config/fonts.conf", root_ / "config/fonts.conf");
    if (withMainShell) AddPlugin(dist / "plugins/MainShell/MainShell.so", "MainShell");
    AddPlugin(PROBE_PLUGIN, "MainShellProbe");
    ::mkfifo((root_ / "probe.in").c_str(), 0600);
    ::mkfifo((root_ / "probe.out").c_str(), 0600);
  }
  ~Installation() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    fs::remove_all(root_);
  }
  void AddPlugin(const fs::path& library, const std::string& name) {
    fs::create_directories(root_ / "plugins" / name);
    fs::copy_file(library, root_ / "plugins" / name / (name + ".so"));
  }
  // LangPack and MainShell's texts.
  void AddLangPack() {
    const fs::path dist = KORVANE_DIST;
    AddPlugin(dist / "plugins/LangPack/LangPack.so", "LangPack");
    fs::copy(dist / "config/LangPack", root_ / "config/LangPack", fs::copy_options::recursive);
  }
  void WriteLanguage(const std::string& value) {
    std::ofstream(root_ / "config/korvane.Default.pri") << "[korvane]\nlanguage=" << value << "\n";
  }
  const fs::path& root() const { return root_; }

  std::unique_ptr<platform::Process> Start() {
    // Both ends of each FIFO are opened read-write here so that neither side
    // ever blocks in open().
    if (in_ < 0) in_ = ::open((root_ / "probe.in").c_str(), O_RDWR | O_CLOEXEC);
    if (out_ < 0) out_ = ::open((root_ / "probe.out").c_str(), O_RDWR | O_CLOEXEC);
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return platform::Process::Spawn((root_ / "korvane v9.5").string(), {"end"});
  }
  void Send(const std::string& command) {
    const std::string line = command + "\n";
    ASSERT_EQ(::write(in_, line.data(), line.size()), ssize_t(line.size()));
  }
  // Lines up to and including the first that starts with prefix; empty when
  // none came within 60 s.
  std::vector<std::string> Until(const std::string& prefix) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      size_t nl;
      while ((nl = pending_.find('\n')) != std::string::npos) {
        lines.push_back(pending_.substr(0, nl));
        pending_.erase(0, nl + 1);
        if (lines.back().rfind(prefix, 0) == 0) return lines;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, int(left.count())) <= 0) return {};
      char buf[4096];
      const ssize_t r = ::read(out_, buf, sizeof buf);
      if (r > 0) pending_.append(buf, size_t(r));
    }
  }
  std::string Line(const std::string& prefix) {
    auto lines = Until(prefix);
    return lines.empty() ? std::string("(nothing)") : lines.back();
  }

 private:
  fs::path root_;
  int in_ = -1, out_ = -1;
  std::string pending_;
};

// The probe is loaded and MainShell's first turn (workspace, frames, bars)
// is done: it raises event 2 for the page shown.
inline ::testing::AssertionResult Started(Installation& inst) {
  const std::string ready = inst.Line("ready");
  if (ready != "ready") return ::testing::AssertionFailure() << "probe: " << ready;
  const std::string turn = inst.Line("event 2 ");
  if (turn == "(nothing)") return ::testing::AssertionFailure() << "no first turn";
  return ::testing::AssertionSuccess();
}

// Starts the client and waits for the probe and MainShell's first turn.
inline ::testing::AssertionResult Launch(Installation& inst, std::unique_ptr<platform::Process>& host) {
  host = inst.Start();
  if (host == nullptr) return ::testing::AssertionFailure() << "the client did not start";
  return Started(inst);
}

// Asks the probe to close the main form; the program then ends with 0.
inline ::testing::AssertionResult Quit(Installation& inst, platform::Process& host) {
  inst.Send("quit");
  if (!host.Wait(60000)) return ::testing::AssertionFailure() << "the client did not end";
  if (host.ExitCode() != 0) return ::testing::AssertionFailure() << "exit code " << host.ExitCode();
  return ::testing::AssertionSuccess();
}

}  // namespace clienttest
