// The tree walker and the journaled changes of the installation on real
// folders: modes and links in copies, a backup taken whole or not at all,
// a restore that keeps UpdateFetcher and the live data while a writer keeps
// appending, failures that leave the tree as it was, and a kill -9 in the
// middle of a restore put right by the recovery.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "Install.h"
#include "LiveWriter.h"
#include "StoreProcess.h"
#include "TreeWalker.h"

namespace {

namespace fs = std::filesystem;

void Put(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  uftest::WriteFile(path, bytes);
  ::chmod(path.c_str(), mode);
}

// rel -> kind, mode and content (or link target); live data and the given
// names left out.
std::map<std::string, std::string> Hash(const std::string& root, bool withLive = false) {
  std::map<std::string, std::string> out;
  std::vector<tools::TreeEntry> entries;
  tools::TreeReport report;
  tools::ListTree(root, [&](const std::string& rel) { return !withLive && tools::IsLiveData(rel); }, entries, report);
  for (const auto& e : entries) {
    struct stat st;
    std::string path = root + "/" + e.rel;
    ::lstat(path.c_str(), &st);
    std::string v = std::to_string(e.kind) + ":" + std::to_string(st.st_mode & 07777) + ":";
    if (e.kind == tools::TreeEntry::kFile) v += uftest::ReadFile(path);
    if (e.kind == tools::TreeEntry::kLink) v += fs::read_symlink(path).string();
    out[e.rel] = v;
  }
  return out;
}

using uftest::LiveWriter;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = uftest::MakeTempDir("install");
    dir_ = root_ + "/korvane";
    Put(dir_ + "/korvane v9.5", "client 1", 0755);
    Put(dir_ + "/UpdateFetcher", "fetcher 1", 0755);
    Put(dir_ + "/config/UpdateFetcher.pri", "secret", 0600);
    Put(dir_ + "/config/korvane.Default.pub", "[korvane]\npackage=000105\n");
    Put(dir_ + "/plugins/a.so", "plugin a", 0755);
    Put(dir_ + "/update.ini", "[version]\ncur=9.5.1.0\n");
    Put(dir_ + "/log/client.log", "old log");
    Put(dir_ + "/server/bin/gw", "gateway", 0755);
    Put(dir_ + "/server/log/gw.log", "gateway log");
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Store() const { return root_ + "/ZurazUruvev"; }
  std::string root_, dir_;
};

TEST(TreeWalker, LiveDataTable) {
  struct Case {
    const char* rel;
    bool live;
  } cases[] = {{"log", true},          {"log/simfront/flow-x.bin", true}, {"server/log", true},
               {"server/log/a", true}, {".update-undo/files/x", true},    {".update-done", true},
               {"logs", false},        {"server", false},                 {"server/logx", false},
               {"config/log", false},  {"server/bin/log", false}};
  for (const auto& c : cases) EXPECT_EQ(tools::IsLiveData(c.rel), c.live) << c.rel;
}

TEST_F(InstallTest, CopyKeepsModesAndLinksAndRefusesOtherKinds) {
  Put(dir_ + "/bin/suid", "s", 04755);
  Put(root_ + "/outside/keep.txt", "outside");
  fs::create_directory_symlink(root_ + "/outside", dir_ + "/linked");
  tools::TreeReport report;
  std::string copy = root_ + "/copy";
  ASSERT_TRUE(tools::CopyTree(dir_, copy, [](const std::string& rel) { return tools::IsLiveData(rel); }, report))
      << (report.errors.empty() ? "" : report.errors[0]);
  auto original = Hash(dir_);
  original["bin/suid"] = "0:493:s";  // setuid dropped, execute bits kept
  EXPECT_EQ(Hash(copy), original);
  EXPECT_TRUE(fs::is_symlink(copy + "/linked"));
  EXPECT_FALSE(fs::exists(copy + "/log")) << "live data never copied";
  EXPECT_FALSE(fs::exists(copy + "/server/log"));

  ASSERT_EQ(::mkfifo((dir_ + "/plugins/pipe").c_str(), 0644), 0);
  tools::TreeReport failed;
  EXPECT_FALSE(tools::CopyTree(dir_, root_ + "/copy2", nullptr, failed)) << "no file skipped without a report";
  ASSERT_EQ(failed.errors.size(), 1u);
  EXPECT_NE(failed.errors[0].find("plugins/pipe"), std::string::npos) << failed.errors[0];

  tools::TreeReport removal;
  EXPECT_TRUE(tools::RemoveTree(copy, removal));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(uftest::ReadFile(root_ + "/outside/keep.txt"), "outside") << "a link is removed as a link";
}

// A running server writes its settings through a temporary file renamed
// into place: one that goes between the folder's read and the look at it is
// no longer part of the tree, for the listing and the copy alike (a restore
// beside a running ServiceHost failed on such a file). The skip question
// comes between the two, so the test removes the file there.
TEST_F(InstallTest, AnEntryGoneSinceItsFolderWasReadIsLeftOut) {
  Put(dir_ + "/server/config/a.pri.tmp", "half written");
  fs::create_directories(dir_ + "/server/tmpdir/inner");
  auto vanish = [&](const std::string& rel) {
    if (rel == "server/config/a.pri.tmp") fs::remove(dir_ + "/" + rel);
    if (rel == "server/tmpdir") fs::remove_all(dir_ + "/" + rel);
    return false;
  };
  std::vector<tools::TreeEntry> entries;
  tools::TreeReport listed;
  EXPECT_TRUE(tools::ListTree(dir_, vanish, entries, listed)) << (listed.errors.empty() ? "" : listed.errors[0]);
  for (const auto& e : entries) {
    EXPECT_NE(e.rel, "server/config/a.pri.tmp");
    EXPECT_NE(e.rel.rfind("server/tmpdir", 0), 0u) << e.rel;
  }
  EXPECT_NE(std::find_if(entries.begin(), entries.end(), [](const tools::TreeEntry& e) { return e.rel == "plugins/a.so"; }),
            entries.end());

  Put(dir_ + "/server/config/a.pri.tmp", "half written");
  fs::create_directories(dir_ + "/server/tmpdir/inner");
  tools::TreeReport copied;
  EXPECT_TRUE(tools::CopyTree(dir_, root_ + "/copy", vanish, copied)) << (copied.errors.empty() ? "" : copied.errors[0]);
  EXPECT_EQ(Hash(root_ + "/copy"), Hash(dir_));

  // Any other failure to look at an entry still fails the walk.
  ASSERT_EQ(::mkfifo((dir_ + "/plugins/pipe").c_str(), 0644), 0);
  tools::TreeReport failed;
  EXPECT_FALSE(tools::CopyTree(dir_, root_ + "/copy2", vanish, failed));
}

TEST_F(InstallTest, BackupIsWholeOrAbsent) {
  std::string name;
  ASSERT_TRUE(updatefetcher::TakeBackup(dir_, "9.5.1.0", &name));
  EXPECT_EQ(name.rfind("9.5.1.0_", 0), 0u) << name;
  EXPECT_EQ(name.size(), std::string("9.5.1.0_20260101093000").size()) << name;
  EXPECT_EQ(Hash(Store() + "/" + name), Hash(dir_)) << "the tree with its modes, no live data";
  EXPECT_FALSE(fs::exists(Store() + "/" + name + "/log"));
  EXPECT_EQ(fs::status(Store()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(root_ + "/ZurazUruvev.part"));

  // A file the walker cannot copy midway: nothing listed, nothing left over.
  fs::remove_all(Store() + "/" + name);
  ASSERT_EQ(::mkfifo((dir_ + "/plugins/pipe").c_str(), 0644), 0);
  EXPECT_FALSE(updatefetcher::TakeBackup(dir_, "9.5.1.0"));
  EXPECT_TRUE(fs::is_empty(Store()));
  EXPECT_FALSE(fs::exists(root_ + "/ZurazUruvev.part"));
  fs::remove(dir_ + "/plugins/pipe");
  EXPECT_TRUE(updatefetcher::TakeBackup(dir_, "../x/.."));
  for (const auto& e : fs::directory_iterator(Store()))
    EXPECT_EQ(e.path().parent_path(), fs::path(Store())) << "an odd version stays one name";
}

TEST_F(InstallTest, RestoreReplacesAllButSelfAndLiveData) {
  std::string bak = Store() + "/bak 1";
  Put(bak + "/korvane v9.5", "client 0", 0755);
  Put(bak + "/UpdateFetcher", "fetcher 0", 0755);
  Put(bak + "/config/UpdateFetcher.pri", "secret 0", 0600);
  Put(bak + "/plugins/old/b.so", "plugin b", 0755);
  Put(bak + "/update.ini", "[version]\ncur=9.5.0.9\n");
  Put(root_ + "/outside/keep.txt", "outside");
  fs::create_directory_symlink(root_ + "/outside", dir_ + "/plugins/linked");
  Put(dir_ + "/extra/new.txt", "added since");
  const std::string fetcher = uftest::ReadFile(dir_ + "/UpdateFetcher");

  LiveWriter writer(dir_);
  ASSERT_TRUE(updatefetcher::RestoreBackup(dir_, "bak 1"));
  writer.Stop();

  auto expected = Hash(bak);
  auto got = Hash(dir_);
  expected.erase("UpdateFetcher");
  got.erase("UpdateFetcher");
  got.erase("server");  // the folder holding live data stays
  EXPECT_EQ(got, expected);
  EXPECT_EQ(uftest::ReadFile(dir_ + "/UpdateFetcher"), fetcher) << "the running updater is kept";
  EXPECT_EQ(uftest::ReadFile(dir_ + "/log/client.log"), "old log");
  EXPECT_EQ(uftest::ReadFile(dir_ + "/server/log/gw.log"), "gateway log");
  EXPECT_FALSE(fs::exists(dir_ + "/server/bin")) << "server files not in the backup go";
  EXPECT_EQ(uftest::ReadFile(root_ + "/outside/keep.txt"), "outside") << "the link went as a link";
  EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));
  EXPECT_FALSE(fs::exists(dir_ + "/.update-done"));
  writer.ExpectWhole();
}

TEST_F(InstallTest, FailedRestoreChangesNothing) {
  Put(Store() + "/good/korvane v9.5", "client 0", 0755);
  Put(Store() + "/broken/a/first.txt", "x");
  Put(Store() + "/broken/z/last.txt", "x");
  ::mkfifo((Store() + "/broken/m").c_str(), 0644);
  Put(root_ + "/x/korvane v9.5", "outside the store");
  Put(root_ + "/ZurazUruvev.file", "x");
  const auto before = Hash(dir_, true);
  for (const char* name : {"", ".", "..", "../x", "missing", "good/..", "/abs", "broken"}) {
    LiveWriter writer(dir_);
    EXPECT_FALSE(updatefetcher::RestoreBackup(dir_, name)) << name;
    writer.Stop();
    auto after = Hash(dir_);
    auto wanted = before;
    for (auto it = wanted.begin(); it != wanted.end();)
      it = tools::IsLiveData(it->first) ? wanted.erase(it) : std::next(it);
    EXPECT_EQ(after, wanted) << name;
    EXPECT_FALSE(fs::exists(dir_ + "/.update-undo")) << name;
    writer.ExpectWhole();
  }
}

// A journal step failing midway, by a source the walker refuses after some
// files are in, puts back every replaced and added file.
TEST_F(InstallTest, FailedInstallPutsTheTreeBack) {
  std::string src = root_ + "/work";
  Put(src + "/korvane v9.5", "client 2", 0755);
  Put(src + "/plugins/a.so", "plugin a2", 0755);
  Put(src + "/plugins/new/c.so", "plugin c", 0755);
  Put(src + "/update.ini", "[version]\ncur=9.5.1.1\n");
  Put(src + "/zz/last", "x");
  const auto before = Hash(dir_);
  {
    updatefetcher::InstallJournal journal(dir_);
    ASSERT_TRUE(journal.Begin());
    ASSERT_TRUE(updatefetcher::InstallTree(journal, src));
    EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/new/c.so"), "plugin c");
    EXPECT_FALSE(journal.Replace("log/x", src + "/update.ini", tools::TreeEntry::kFile)) << "live data refused";
    EXPECT_FALSE(journal.Begin()) << "one journal at a time";
  }  // not committed: put back
  EXPECT_EQ(Hash(dir_), before);
  EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));

  updatefetcher::InstallJournal journal(dir_);
  ASSERT_TRUE(journal.Begin());
  ASSERT_TRUE(updatefetcher::InstallTree(journal, src));
  ASSERT_TRUE(journal.Commit());
  EXPECT_EQ(uftest::ReadFile(dir_ + "/update.ini"), "[version]\ncur=9.5.1.1\n");
  EXPECT_FALSE(fs::exists(dir_ + "/.update-done"));
  EXPECT_FALSE(fs::exists(dir_ + "/korvane v9.5.update-new"));
}

TEST_F(InstallTest, KilledRestoreIsRecovered) {
  std::string bak = Store() + "/big";
  for (int i = 0; i < 3000; ++i) Put(bak + "/data/f" + std::to_string(i), std::string(512, 'a' + i % 26));
  for (int i = 0; i < 300; ++i) Put(dir_ + "/data/f" + std::to_string(i * 7), "old " + std::to_string(i));
  const auto before = Hash(dir_);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    updatefetcher::RestoreBackup(dir_, "big");
    ::_exit(0);
  }
  // Waits for the restore to be well into its copy, then ends it hard.
  ASSERT_EQ(uftest::KillOnceGrown(child, dir_ + "/.update-undo/added", 4000), "");
  ASSERT_TRUE(fs::exists(dir_ + "/.update-undo"));
  Put(dir_ + "/.update-done/x", "a leftover commit");
  Put(root_ + "/ZurazUruvev.part/half/x", "a leftover backup");
  EXPECT_TRUE(updatefetcher::RecoverInstallation(dir_));
  EXPECT_EQ(Hash(dir_), before);
  EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));
  EXPECT_FALSE(fs::exists(dir_ + "/.update-done"));
  EXPECT_FALSE(fs::exists(root_ + "/ZurazUruvev.part"));
}

}  // namespace

namespace {

// The final copy of a work folder: update.ini goes last, so a copy failing
// midway (a file where the installation has a folder, after plugins/ is
// replaced) leaves the
// old version claimed and the tree as it was; the run's log is copied alone.
TEST_F(InstallTest, FinalCopyClaimsTheVersionLast) {
  std::string work = root_ + "/work";
  Put(work + "/log/tvupdate.log", "[09:30:00 000]\t\t更新成功\r\n");
  Put(work + "/plugins/a.so", "plugin a2", 0755);
  Put(work + "/update.ini", "[version]\ncur=9.5.1.1\n");
  Put(work + "/zz", "a file");
  Put(dir_ + "/zz/inner", "a folder's file");
  const auto before = Hash(dir_);
  EXPECT_FALSE(updatefetcher::InstallWorkDir(work, dir_));
  EXPECT_EQ(Hash(dir_), before);
  EXPECT_TRUE(updatefetcher::CopyRunLog(work, dir_));
  EXPECT_EQ(uftest::ReadFile(dir_ + "/log/tvupdate.log"), "[09:30:00 000]\t\t更新成功\r\n");
  EXPECT_EQ(uftest::ReadFile(dir_ + "/log/client.log"), "old log");

  fs::remove(work + "/zz");
  ASSERT_TRUE(updatefetcher::InstallWorkDir(work, dir_));
  EXPECT_EQ(uftest::ReadFile(dir_ + "/update.ini"), "[version]\ncur=9.5.1.1\n");
  EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/a.so"), "plugin a2");
  EXPECT_EQ(uftest::ReadFile(dir_ + "/log/client.log"), "old log") << "the work folder's log/ is no install";
}

}  // namespace
