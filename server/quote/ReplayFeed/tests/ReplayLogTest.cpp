#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReplayLog.h"

namespace replayfeed {
namespace {

namespace fs = std::filesystem;

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("replaylog_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path dir;
};

TEST_F(Log, ALongTextKeepsItsFirst4095CharactersAndGbkCharactersStayWhole) {
  ReplayLog log(dir.string());
  ASSERT_TRUE(log.Write(std::u16string(5000, u'a')));
  ASSERT_TRUE(log.Write(u"数据准备失败"));
  ASSERT_TRUE(log.Drain());
  const std::vector<std::string> lines = Lines(log.CurrentFile());
  ASSERT_EQ(lines.size(), 2u);
  const std::string first = lines[0].substr(lines[0].find("] ") + 2);
  EXPECT_EQ(first, std::string(4095, 'a'));
  EXPECT_EQ(lines[1].substr(lines[1].find("] ") + 2), "\xca\xfd\xbe\xdd\xd7\xbc\xb1\xb8\xca\xa7\xb0\xdc");
  EXPECT_EQ(GbkPrefix("\xca\xfd\xbe\xdd", 3), 2u);
}

TEST_F(Log, FilesRotateAndAtMostFiveAreKept) {
  ReplayLog log(dir.string(), 100);
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(log.Write(u"a line long enough to pass one hundred bytes in two lines ......."));
  ASSERT_TRUE(log.Drain());
  const std::string current = log.CurrentFile();
  const std::string base = current.substr(0, current.size() - 4);
  EXPECT_TRUE(fs::exists(base + "1.txt"));
  EXPECT_TRUE(fs::exists(base + "4.txt"));
  EXPECT_FALSE(fs::exists(base + "5.txt"));
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_LE(files, 5u);
}

// Without a log thread draining, a full buffer drops the line instead of
// making the writer wait.
TEST_F(Log, AWriterNeverWaitsForAFullBuffer) {
  ReplayLog log(dir.string(), ReplayLog::kMaxFileBytes, 64, false);
  EXPECT_TRUE(log.Write(u"0123456789012345678901234567890123456789"));
  EXPECT_FALSE(log.Write(u"0123456789012345678901234567890123456789"));
  EXPECT_EQ(log.Dropped(), 1u);
  ASSERT_TRUE(log.Drain());
  EXPECT_TRUE(log.Write(u"after the drain"));
  ASSERT_TRUE(log.Drain());
  EXPECT_EQ(Lines(log.CurrentFile()).size(), 2u);
}

}  // namespace
}  // namespace replayfeed
