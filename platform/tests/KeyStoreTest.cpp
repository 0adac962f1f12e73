// The key store over a real file under a temporary XDG_CONFIG_HOME: values
// written, read back, deleted with their key and seen by a second reader;
// the folder's and the file's modes; a store that is missing or unreadable
// does not open; a writer killed at any moment leaves a whole file.
#include "platform/KeyStore.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace platform {
namespace {

const char* const kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                         "Quant_000105v9.5";

class KeyStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvane-keystore-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    chmod(KeyStoreFile().c_str(), 0600);
    std::filesystem::remove_all(dir_, ec);
  }
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
  }
  std::string dir_, saved_;
  bool had_ = false;
};

TEST_F(KeyStoreTest, ValuesAreWrittenReadDeletedWithTheirKeyAndKeptPrivate) {
  EXPECT_EQ(KeyStoreFile(), dir_ + "/config/korvane/registry.ini");
  EXPECT_FALSE(KeyStoreOpens()) << "no file: the parent key does not open";
  std::string value = "untouched";
  EXPECT_FALSE(KeyStoreRead(kKey, "Shortcut", value));
  EXPECT_EQ(value, "untouched");
  EXPECT_TRUE(KeyStoreDelete(kKey)) << "nothing to delete is no error";

  ASSERT_TRUE(KeyStoreWrite(kKey, "Shortcut", "/home/trader/.local/share/applications/korvane quant.desktop"));
  ASSERT_TRUE(KeyStoreWrite(kKey, "Empty", ""));
  ASSERT_TRUE(KeyStoreWrite("HKEY_CURRENT_USER\\Other", "Shortcut", "/elsewhere"));
  EXPECT_TRUE(KeyStoreOpens());
  EXPECT_EQ(Mode(dir_ + "/config/korvane"), 0700u);
  EXPECT_EQ(Mode(KeyStoreFile()), 0600u);

  ASSERT_TRUE(KeyStoreRead(kKey, "Shortcut", value));
  EXPECT_EQ(value, "/home/trader/.local/share/applications/korvane quant.desktop");
  ASSERT_TRUE(KeyStoreRead(kKey, "Empty", value)) << "an empty value is a value";
  EXPECT_EQ(value, "");
  EXPECT_FALSE(KeyStoreRead(kKey, "Missing", value));

  // The key goes with its values; the other key stays.
  ASSERT_TRUE(KeyStoreDelete(kKey));
  EXPECT_FALSE(KeyStoreRead(kKey, "Shortcut", value));
  ASSERT_TRUE(KeyStoreRead("HKEY_CURRENT_USER\\Other", "Shortcut", value));
  EXPECT_EQ(value, "/elsewhere");
  EXPECT_EQ(Mode(KeyStoreFile()), 0600u) << "the rewrite keeps the file private";

  // An unreadable store does not open.
  ASSERT_EQ(chmod(KeyStoreFile().c_str(), 0), 0);
  if (geteuid() != 0) EXPECT_FALSE(KeyStoreOpens());
}

TEST_F(KeyStoreTest, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
  ASSERT_TRUE(KeyStoreWrite(kKey, "Shortcut", "old"));
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) KeyStoreWrite(kKey, "Shortcut", i % 2 ? "new-a" : "new-b");
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 997 * round % 5000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string value;
    ASSERT_TRUE(KeyStoreRead(kKey, "Shortcut", value)) << "round " << round;
    EXPECT_TRUE(value == "old" || value == "new-a" || value == "new-b") << value;
  }
}

}  // namespace
}  // namespace platform
