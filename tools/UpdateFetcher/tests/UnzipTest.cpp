// ExtractZip on archives written here with minizip's writer: modes and times
// of the entries, names that would leave the target refused before anything
// is written, a damaged entry, and the Abort/Retry/Ignore answers.
#include <minizip/zip.h>
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "Install.h"
#include "StoreProcess.h"

namespace {

namespace fs = std::filesystem;
using updatefetcher::ExtractAnswer;

struct ZipEntry {
  std::string name, bytes;
  unsigned madeBy = 3;  // 3 Unix, 0 DOS
  unsigned mode = 0100644;
  int level = 0;  // stored: bytes findable in the archive
};

void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& e : entries) {
    zip_fileinfo info{};
    info.tmz_date = {0, 30, 9, 1, 0, 2026};  // 2026-01-01 09:30:00
    info.external_fa = static_cast<uLong>(e.mode) << 16;
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      e.level ? Z_DEFLATED : 0, e.level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, e.madeBy << 8 | 20, 0, 0),
              ZIP_OK);
    zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

class UnzipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = uftest::MakeTempDir("unzip");
    target_ = root_ + "/work";
    fs::create_directories(target_);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_, target_;
};

TEST_F(UnzipTest, ModesTimesAndFolders) {
  MakeZip(root_ + "/p.zip", {{"bin/", "", 3, 040755},
                             {"bin/korvane v9.5", "#!/bin/sh\necho ran\n", 3, 0104777},
                             {"config\\fix.ini", "[a]\n", 0, 0},
                             {"plugins/p.so", std::string(100000, 'p'), 3, 0100640, 6}});
  ASSERT_TRUE(updatefetcher::ExtractZip(root_ + "/p.zip", target_));
  auto mode = [&](const char* rel) { return fs::status(target_ + "/" + rel).permissions(); };
  EXPECT_EQ(mode("bin/korvane v9.5"), fs::perms(0755)) << "setuid and others' write dropped";
  EXPECT_EQ(mode("config/fix.ini"), fs::perms(0644)) << "'\\' made '/', a DOS entry 0644";
  EXPECT_EQ(mode("plugins/p.so"), fs::perms(0640));
  EXPECT_EQ(mode("config"), fs::perms(0755));
  EXPECT_EQ(uftest::ReadFile(target_ + "/plugins/p.so"), std::string(100000, 'p'));
  EXPECT_EQ(std::system(("'" + target_ + "/bin/korvane v9.5' >/dev/null").c_str()), 0) << "an executable entry runs";
  struct stat st;
  ASSERT_EQ(::stat((target_ + "/config/fix.ini").c_str(), &st), 0);
  std::tm local{};
  ::localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(local.tm_year + 1900, 2026);
  EXPECT_EQ(local.tm_hour * 100 + local.tm_min, 930) << "the entry's time, read as local time";
}

TEST_F(UnzipTest, NamesLeavingTheTargetFailBeforeAnythingIsWritten) {
  struct Case {
    ZipEntry bad;
  } cases[] = {{{"../evil", "x"}},          {{"..\\evil", "x"}},        {{"/abs", "x"}},
               {{"C:\\x", "x"}},            {{"a/../../x", "x"}},       {{"log/x", "x"}},
               {{"log", "x"}},              {{".update-undo/x", "x"}},  {{"server\\log\\x", "x"}},
               {{"link", "/etc", 3, 0120777}}, {{"", "x"}},             {{"a//b", "x"}},
               {{"a\nb", "x"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.name);
    MakeZip(root_ + "/bad.zip", {{"first.txt", "written first"}, c.bad, {"last.txt", "x"}});
    EXPECT_FALSE(updatefetcher::ExtractZip(root_ + "/bad.zip", target_));
    EXPECT_TRUE(fs::is_empty(target_)) << "nothing extracted";
    EXPECT_FALSE(fs::exists(root_ + "/evil"));
    fs::remove(root_ + "/bad.zip");
  }
}

TEST_F(UnzipTest, DamagedEntryAndTheQuestion) {
  std::string bytes(4000, 'd');
  MakeZip(root_ + "/d.zip", {{"a.txt", bytes}});
  std::string zip = uftest::ReadFile(root_ + "/d.zip");
  zip[zip.find(bytes) + 10] = 'X';
  uftest::WriteFile(root_ + "/d.zip", zip);
  EXPECT_FALSE(updatefetcher::ExtractZip(root_ + "/d.zip", target_)) << "a CRC mismatch fails it";
  EXPECT_FALSE(updatefetcher::ExtractZip(root_ + "/none.zip", target_));

  // A folder where a file is to go: the file cannot be made.
  MakeZip(root_ + "/q.zip", {{"busy", "new"}, {"next.txt", "next"}});
  fs::create_directories(target_ + "/busy/held");
  std::vector<std::string> asked;
  auto answer = [&](ExtractAnswer a) {
    return [&asked, a](const std::string& name) {
      asked.push_back(name);
      return a;
    };
  };
  EXPECT_FALSE(updatefetcher::ExtractZip(root_ + "/q.zip", target_, answer(ExtractAnswer::kAbort)));
  EXPECT_FALSE(fs::exists(target_ + "/next.txt")) << "Abort ends the extraction";
  EXPECT_FALSE(updatefetcher::ExtractZip(root_ + "/q.zip", target_)) << "no one to ask: Abort";
  EXPECT_TRUE(updatefetcher::ExtractZip(root_ + "/q.zip", target_, answer(ExtractAnswer::kIgnore)));
  EXPECT_EQ(uftest::ReadFile(target_ + "/next.txt"), "next") << "Ignore skips the entry and goes on";
  int tries = 0;
  EXPECT_TRUE(updatefetcher::ExtractZip(root_ + "/q.zip", target_, [&](const std::string&) {
    if (++tries == 2) fs::remove_all(target_ + "/busy");  // the other program lets go
    return ExtractAnswer::kRetry;
  }));
  EXPECT_EQ(uftest::ReadFile(target_ + "/busy"), "new");
  EXPECT_EQ(asked, (std::vector<std::string>{"busy", "busy"}));
}

}  // namespace
