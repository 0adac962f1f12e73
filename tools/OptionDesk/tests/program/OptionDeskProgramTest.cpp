// The installed program started as the quote board starts it: a copy of
// dist/OptionDesk in an installation folder of the test's own, its start
// log read from that folder (never the working folder), the process ended
// by its id.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

class OptionDeskProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/optiondesk-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    const fs::path dist = KORVANE_DIST;
    fs::copy_file(dist / "OptionDesk", root_ / "OptionDesk");
    for (const char* lib : {"libVornLib.so", "libVornCtrl.so"}) fs::create_symlink(dist / lib, root_ / lib);
    fs::create_directories(root_ / "elsewhere");
    // On an X server (CI's Xvfb) the program opens a real window there.
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != 0)
      setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void TearDown() override {
    if (process_ && process_->IsRunning()) {
      process_->Terminate();
      process_->Wait(10000);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Start(const std::vector<std::string>& entries) {
    std::string error;
    process_ = platform::Process::Spawn((root_ / "OptionDesk").string(), entries, (root_ / "elsewhere").string(),
                                        &error);
    ASSERT_NE(process_, nullptr) << error;
  }
  // The start's log line, once the program has written it (or its end).
  std::string LogLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(root_ / "log" / "OptionDesk.log");
      std::string line;
      if (std::getline(in, line) && !in.fail()) return line;
      if (!process_->IsRunning()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }
  fs::path root_;
  std::unique_ptr<platform::Process> process_;
};

TEST_F(OptionDeskProgram, TheGridsFourteenEntriesAreLoggedAndTaken) {
  Start({"F", "1", "1", "600", "600", "252", "3", "20", "50", "10", "10", "35", "0.000010", "2052"});
  const std::string line = LogLine();
  EXPECT_NE(line.find("OptionDesk started with 14 entries: [1] \"F\" [2] \"1\" [3] \"1\" [4] \"600\" [5] \"600\" "
                      "[6] \"252\" [7] \"3\" [8] \"20\" [9] \"50\" [10] \"10\" [11] \"10\" [12] \"35\" "
                      "[13] \"0.000010\" [14] \"2052\"; all entries taken"),
            std::string::npos)
      << line;
  EXPECT_TRUE(process_->IsRunning());  // the dialog stays open
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "log"));
}

TEST_F(OptionDeskProgram, AnUntradedStrikeIsPricedWithTheBoxesTen) {
  Start({"F", "1", "1", "600", "620", "252", "3", "20", "50", "0", "0", "35", "0.000010", "1033"});
  const std::string line = LogLine();
  EXPECT_NE(line.find("entry 10 reads as 0"), std::string::npos) << line;
  EXPECT_NE(line.find("entry 11 reads as 0"), std::string::npos) << line;
  EXPECT_NE(line.find("all entries taken"), std::string::npos) << line;
}

TEST_F(OptionDeskProgram, AnEmptyStrikeIsRefusedByItsEntry) {
  Start({"F", "1", "1", "600", "", "252", "3", "20", "50", "10", "10", "35", "0.000010", "2052"});
  const std::string line = LogLine();
  EXPECT_NE(line.find("; refused entry 5 \"\""), std::string::npos) << line;
  EXPECT_TRUE(process_->IsRunning());  // the message box waits for the user
}

TEST_F(OptionDeskProgram, AStartWithoutEntriesOpensAtTheDefaults) {
  Start({});
  const std::string line = LogLine();
  EXPECT_NE(line.find("OptionDesk started without entries"), std::string::npos) << line;
  EXPECT_TRUE(process_->IsRunning());
}

}  // namespace
