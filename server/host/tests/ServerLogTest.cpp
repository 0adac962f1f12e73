/*
 * Tests ServerLog through the file it leaves on disk: a test logs into a temporary folder of its
 * own, then reads the file at path() back and splits it with Lines. A message starts after a fixed
 * 22-character prefix, "[YYYY-MM-DD HH:MM:SS] ", which the substr(22) calls skip. The object under
 * test must outlive its last path() call, while the folder is removed only in TearDown.
 */
#include "ServerLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <thread>

#include "TestSupport.h"

namespace servicehost {
namespace {

// Splits at CR LF only, so a lone LF stays inside its line. Text after the last CR LF is not
// returned but fails the check on start; an empty file gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the file ends inside a line";
  return lines;
}

class ServerLogTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = test::MakeTempFolder("serverlog"); }
  void TearDown() override { test::RemoveTree(folder); }
  std::string folder;
};

TEST_F(ServerLogTest, WritesTimedLinesIntoANewFileUnderLogServer) {
  int owner = 0;
  ServerLog log(folder, &owner);
  log.WriteLog("ServiceHost程序启动");
  log.LogFormat("未处理的协议 %d", 0x1FFF);
  const std::string name = log.path().substr(log.path().rfind('/') + 1);
  // 12 is the length of "/log/Server/".
  EXPECT_EQ(log.path().substr(0, folder.size() + 12), folder + "/log/Server/");
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(Data \d{4}-\d{2}-\d{2} \d{6} [0-9a-f]+\.txt)"))) << name;
  std::ostringstream address;
  // The owner's address in hex ends the file name.
  address << std::hex << reinterpret_cast<uintptr_t>(&owner) << ".txt";
  EXPECT_NE(name.find(address.str()), std::string::npos);
  auto lines = Lines(test::ReadFile(log.path()));
  ASSERT_EQ(lines.size(), 2u);
  const std::regex stamp(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] .*)");
  EXPECT_TRUE(std::regex_match(lines[0], stamp)) << lines[0];
  EXPECT_EQ(lines[0].substr(22), "ServiceHost程序启动");
  EXPECT_EQ(lines[1].substr(22), "未处理的协议 8191");
}

TEST_F(ServerLogTest, WriteLogKeepsPercentSignsAndCutsLongMessages) {
  ServerLog log(folder, this);
  log.WriteLog("100% %d %s");
  log.WriteLog(std::string(5000, 'x').c_str());
  auto lines = Lines(test::ReadFile(log.path()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(22), "100% %d %s");
  // 2047 characters of the 5000 remain, after the 22 of the prefix.
  EXPECT_EQ(lines[1].size(), 22u + 2047u);
}

TEST_F(ServerLogTest, LinesFromSeveralThreadsStayWhole) {
  ServerLog log(folder, this);
  auto writer = [&](char c) {
    for (int i = 0; i < 200; ++i) log.WriteLog(std::string(300, c).c_str());
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  auto lines = Lines(test::ReadFile(log.path()));
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& line : lines) {
    const std::string body = line.substr(22);
    EXPECT_TRUE(body == std::string(300, 'a') || body == std::string(300, 'b'));
  }
}

TEST_F(ServerLogTest, ADeletedFileIsCreatedAgainByTheNextLine) {
  ServerLog log(folder, this);
  log.WriteLog("one");
  // The next line must reach a new file of the same name: written to the unlinked one, it could
  // not be read back by path.
  ASSERT_EQ(::unlink(log.path().c_str()), 0);
  log.WriteLog("two");
  auto lines = Lines(test::ReadFile(log.path()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(22), "two");
}

}  // namespace
}  // namespace servicehost
