// The browser opener: which addresses reach it, in what form, and that the
// opener receives exactly one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/OpenUrl.h"

namespace {

struct AddressCase {
  const char* given;
  const char* handed;  // "" when refused
};

TEST(OpenUrl, OnlyWebAndFileAddressesPass) {
  const AddressCase cases[] = {
      {"https://example.com/a?b=1&c=2", "https://example.com/a?b=1&c=2"},
      {"HTTP://example.com", "HTTP://example.com"},
      {"file:///tmp/page.html", "file:///tmp/page.html"},
      {"/home/u/report one.html", "file:///home/u/report one.html"},
      {"javascript:alert(1)", ""},
      {"JavaScript:alert(1)", ""},
      {"ftp://example.com", ""},
      {"relative/page.html", ""},
      {"-n", ""},
      {"", ""},
      {"http://", ""},
      {"https://a\nb", ""},
  };
  for (const AddressCase& c : cases) {
    std::string why;
    EXPECT_EQ(platform::CheckedBrowserAddress(c.given, &why), c.handed) << c.given;
    // A refusal must also give its reason.
    if (c.handed[0] == '\0') EXPECT_FALSE(why.empty()) << c.given;
  }
}

// A recording opener named xdg-open, first on PATH.
class RecordingOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("openurl-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    record_ = dir_ / "record";
    const auto script = dir_ / "xdg-open";
    // The script prints the argument count, then each argument on its own line. It writes to a
    // .tmp file and renames it, so the record is complete from the moment it exists.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record_.string() << ".tmp\"\nmv \""
                          << record_.string() << ".tmp\" \"" << record_.string() << "\"\n";
    // Without the execute bit the script could not be run from PATH.
    chmod(script.c_str(), 0700);
    oldPath_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // Polls for up to 1000 times 10 ms, about ten seconds, because the opener runs as a separate
  // process. Returns an empty string if no record came.
  std::string WaitForRecord() {
    for (int i = 0; i < 1000 && !std::filesystem::exists(record_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_, record_;
  std::string oldPath_;
};

TEST_F(RecordingOpener, GetsTheAddressAsItsOneArgument) {
  ASSERT_TRUE(platform::OpenUrl("/tmp/a b;$(touch x).html"));
  // The count of 1 shows that the blank and the semicolon split nothing, and the literal "$(touch
  // x)" that no shell expanded it.
  EXPECT_EQ(WaitForRecord(), "1\nfile:///tmp/a b;$(touch x).html\n");
}

TEST_F(RecordingOpener, RefusedAddressStartsNothing) {
  std::string error;
  EXPECT_FALSE(platform::OpenUrl("javascript:alert(1)", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(record_));
}

}  // namespace
