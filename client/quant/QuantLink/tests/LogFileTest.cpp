// QuantLink's log file: names to the minute, GBK lines with their time,
// rotation at the size limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log/QuantLinkLog.h"

namespace {

namespace fs = std::filesystem;
using korvane::quantlink::LogPipeline;
using korvane::quantlink::QuantLinkLog;

// std::tm counts years from 1900 and months from 0, so January 2024 becomes 124 and 0.
std::tm At(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return t;
}

std::string Read(const fs::path& p) {
  // Binary mode keeps the bytes as written. A file that cannot be opened reads as empty text.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test a temporary root of its own that already holds the "log" folder, which
// QuantLinkLog does not create, as the last test shows.
class QuantLinkLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quantlink-log-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and is
    // copied to `root` only afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "log");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(QuantLinkLogFile, TwoStartsInOneMinuteAppendToOneFileWithTimedLines) {
  auto clock = [] { return At(2024, 1, 5, 9, 30, 0); };
  {
    QuantLinkLog log(root.string(), 100, clock);
    ASSERT_TRUE(log.IsOpen());
    log.WriteLine("first");
  }
  {
    QuantLinkLog log(root.string(), 100, clock);
    log.WriteLine("second\nbroken");
    EXPECT_EQ(log.BasePath(), (root / "log/QuantLink/202401050930").string());
  }
  // The second half of "second\nbroken" gets no time of its own. The lines print 1\5 and 9.30.0
  // unpadded, while the file name pads the same time to 202401050930.
  EXPECT_EQ(Read(root / "log/QuantLink/202401050930.txt"),
            "[2024\\1\\5 9.30.0] first\n[2024\\1\\5 9.30.0] second\nbroken\n");
}

TEST_F(QuantLinkLogFile, AFullFileBecomesNumberOneAndASecondRotationReplacesIt) {
  auto clock = [] { return At(2024, 12, 31, 23, 59, 58); };
  QuantLinkLog log(root.string(), 1, clock);  // 1 MiB
  // With its 22-byte time prefix and the newline a line takes 1,023 bytes, so 1,026 of them are
  // needed to reach 1 MiB. The cap of 2,000 in the loop ends the test if no rotation happens.
  const std::string line(1000, 'a');
  const fs::path base = root / "log/QuantLink/202412312359";
  int written = 0;
  while (!fs::exists(base.string() + "1.txt") && written < 2000) log.WriteLine(line.c_str()), ++written;
  ASSERT_TRUE(fs::exists(base.string() + "1.txt"));
  EXPECT_GE(fs::file_size(base.string() + "1.txt"), 1024u * 1024u);
  EXPECT_EQ(fs::file_size(base.string() + ".txt"), 0u) << "a fresh file";
  log.WriteLine("next");
  EXPECT_EQ(Read(base.string() + ".txt"), "[2024\\12\\31 23.59.58] next\n");
  // Fill again: the second rotation replaces the numbered file.
  for (int i = 0; i < written; ++i) log.WriteLine(line.c_str());
  ASSERT_TRUE(fs::exists(base.string() + "1.txt"));
  // rfind with position 0 tests how the file starts. The first numbered file began with a line of
  // a's, so "next" at the front proves it was replaced.
  EXPECT_EQ(Read(base.string() + "1.txt").rfind("[2024\\12\\31 23.59.58] next\n", 0), 0u);
  EXPECT_LT(fs::file_size(base.string() + ".txt"), 1024u * 1024u);
}

TEST_F(QuantLinkLogFile, ThePipelineWritesGbkLinesInPushOrder) {
  {
    LogPipeline pipeline(root.string());
    ASSERT_TRUE(pipeline.Running());
    pipeline.Log(L"OperateStrategy: 1, P");
    pipeline.Log(L"\u7b56\u7565");  // GBK b2 df c2 d4
    // The files are read only after the pipeline has stopped, when its lines are expected on disk.
    pipeline.Stop();
  }
  std::string all;
  // No clock is passed in here, so the file name is not known beforehand and the whole folder is
  // read; the searches below start at "] " to skip the time.
  for (const auto& e : fs::directory_iterator(root / "log/QuantLink")) all += Read(e.path());
  const std::size_t a = all.find("] OperateStrategy: 1, P\n");
  const std::size_t b = all.find("] \xb2\xdf\xc2\xd4\n");
  ASSERT_NE(a, std::string::npos) << all;
  ASSERT_NE(b, std::string::npos) << all;
  EXPECT_LT(a, b);
}

TEST_F(QuantLinkLogFile, WithoutItsFolderLinesAreDropped) {
  fs::remove_all(root / "log");
  QuantLinkLog log(root.string(), 100, [] { return At(2024, 1, 1, 0, 0, 0); });
  EXPECT_FALSE(log.IsOpen());
  log.WriteLine("dropped");
  // Neither opening nor writing may bring the removed folder back.
  EXPECT_FALSE(fs::exists(root / "log"));
}

}  // namespace
