// The whole update against simstore on a test installation beside its own
// ZurazUruvev, with a running stand-in client and a writer on the live data:
// backup first, packages installed only after their digest, the version
// claimed, the log copied; a bad digest changes nothing.
#include <minizip/zip.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Downloads.h"
#include "Install.h"
#include "LiveWriter.h"
#include "StoreProcess.h"
#include "UpdateLog.h"
#include "UpdateSettings.h"
#include "UpdateText.h"
#include "Versions.h"

namespace {

namespace fs = std::filesystem;

// Writes a zip at path and returns its bytes, so that the object put into the store and the digest
// published for it come from the same data. Entry names are stored exactly as given, which lets a
// test build packages with names that must be refused.
std::string PackageOf(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, bytes] : files) {
    zip_fileinfo info{};
    // Zip keeps the Unix mode in the upper 16 bits of the external attributes: 0100755 is a
    // regular file with rwxr-xr-x.
    info.external_fa = 0100755UL << 16;
    // In the version argument 3 << 8 | 20, the high byte 3 names Unix as the creating system,
    // which tells a reader to take the attributes above as a Unix mode; 20 stands for zip version
    // 2.0.
    zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS,
                            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 | 20, 0, 0);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  // Closing writes the central directory, so the file is a complete zip only from here on and must
  // not be read earlier.
  zipClose(zip, nullptr);
  return uftest::ReadFile(path);
}

// Keeps what the update reports, for checking afterwards. onStatus runs inside the Status call,
// while the update waits for it to return, so a test can look at the disk at exactly that step.
struct RecordingSink : updatefetcher::UpdateSink {
  std::vector<int> progress, status;
  bool finished = false, failed = false;
  std::function<void(int)> onStatus;
  void Progress(int v) override { progress.push_back(v); }
  void Status(int t) override {
    status.push_back(t);
    if (onStatus) onStatus(t);
  }
  void Finished() override { finished = true; }
  void Failed() override { failed = true; }
  void RestoreFailed() override {}
  // Nobody is there to answer, so a file that cannot be overwritten ends the update instead of
  // being retried or skipped.
  updatefetcher::ExtractAnswer CannotOverwrite(const std::string&) override { return updatefetcher::ExtractAnswer::kAbort; }
};

class FullUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.Start());
    root_ = uftest::MakeTempDir("full");
    dir_ = root_ + "/korvane";
    fs::create_directories(dir_ + "/plugins");
    fs::create_directories(dir_ + "/log");
    uftest::WriteFile(dir_ + "/update.ini", "[cfgstamp]\ntime=1\n[version]\ncur=9.5.1.0\nquant=1.0\n");
    uftest::WriteFile(dir_ + "/plugins/a.so", "plugin 1");
    uftest::WriteFile(dir_ + "/log/flow.bin", "live");
    fs::create_directories(dir_ + "/config");
    uftest::WriteFile(dir_ + "/config/UpdateFetcher.pri", "[store]\n");
    ::chmod((dir_ + "/config/UpdateFetcher.pri").c_str(), 0600);
    fs::copy_file(std::string(KORVANE_TEST_BINARY_DIR) + "/updatefetcher_standin", dir_ + "/korvane v9.5");
    // One entry replaces an existing file and one adds a new file in a new folder. The script's
    // exit code 7 cannot be confused with success or with the shell's codes for a command that is
    // missing or not executable.
    fix_ = PackageOf(root_ + "/fix.zip", {{"plugins/a.so", "plugin 2"}, {"bin/run.sh", "#!/bin/sh\nexit 7\n"}});
    config_ = PackageOf(root_ + "/config.zip", {{"config/extra.ini", "[x]\n"}});
    store_.Put("9.5quant/fix/9.5.1.2.zip", fix_);
    store_.Put("9.5quant/config.zip", config_);
    settings_.ProgramDir = dir_;
    // The work folder lies beside the installation, not in it, so downloads and extracted files do
    // not show up when a test compares the installation before and after.
    settings_.WorkDir = root_ + "/work";
    settings_.Package = "000105";
    fs::create_directories(settings_.WorkDir);
    ASSERT_TRUE(updatefetcher::UpdateLog::Instance().Open(settings_.WorkDir));
  }
  void TearDown() override {
    updatefetcher::UpdateLog::Instance().Close();
    // client_ is -1 when no client was started or it is already gone. kill with -1 would signal
    // every process the user may signal, so this test must stay.
    if (client_ > 0) {
      ::kill(client_, SIGKILL);
      ::waitpid(client_, nullptr, 0);
    }
    fs::remove_all(root_);
  }
  // Makes configuration and fix due and leaves quant as it is. The fix digest comes from the
  // caller, so a test can publish a wrong one; the configuration's digest is taken from config_
  // and matches as long as that holds the bytes in the store.
  void Publish(const std::string& fixSha) {
    store_.Put("9.5quant/summary.ini", "[cfgstamp]\ntime=2\n[fixstamp]\n000105=9.5.1.2\n[quant]\n000105=1.0\n[sha256]\n"
                                       "fix/9.5.1.2.zip=" + fixSha + "\nconfig.zip=" + uftest::Sha256Hex(config_) + "\n");
  }
  // Goes through the steps in the order they depend on each other: local versions, summary,
  // comparison, then the update. The results -1 and -2 mean that the update was never reached,
  // which keeps a failed preparation apart from the 0 the tests expect of a failed update.
  int Run(RecordingSink& sink) {
    // Declared before the store client, which is given their addresses, so they are destroyed
    // after it.
    std::string id = uftest::kAccessId, key = uftest::kAccessKey;
    updatefetcher::StoreClient store(store_.Endpoint(), {&id, &key, "accelerate", uftest::kBucket});
    updatefetcher::ReadLocalVersions(dir_, &ctx_);
    updatefetcher::Downloads downloads(store, ctx_, nullptr);
    if (!downloads.DownloadSummary(settings_.WorkDir)) return -1;
    if (updatefetcher::CheckVersions(settings_.WorkDir + "/summary.ini", "000105", &ctx_) == 0) return -2;
    return updatefetcher::RunFullUpdate(settings_, ctx_, store, sink);
  }
  uftest::StoreProcess store_;
  std::string root_, dir_, fix_, config_;
  updatefetcher::UpdateSettings settings_;
  updatefetcher::UpdateContext ctx_;
  pid_t client_ = -1;
};

TEST_F(FullUpdateTest, FixDueWithBackup) {
  Publish(uftest::Sha256Hex(fix_));
  // A direct child of the test, so that its end can be observed with waitpid and kill further
  // down.
  client_ = ::fork();
  if (client_ == 0) {
    std::string exe = dir_ + "/korvane v9.5";
    ::execl(exe.c_str(), exe.c_str(), nullptr);
    ::_exit(127);
  }
  settings_.BackupRequested = true;
  RecordingSink sink;
  // What the backup store holds when the downloads begin.
  std::vector<std::string> backedUpAtDownload;
  // Called for every status, but it looks at the backups only when the downloads are announced. A
  // folder counts only if plugins/a.so is already in it, so an empty folder made in advance would
  // not pass for a backup.
  sink.onStatus = [&](int text) {
    if (text != updatefetcher::kTextDownloadingFile || !fs::exists(root_ + "/ZurazUruvev")) return;
    for (const auto& e : fs::directory_iterator(root_ + "/ZurazUruvev"))
      if (fs::exists(e.path() / "plugins/a.so")) backedUpAtDownload.push_back(e.path().filename().string());
  };
  uftest::LiveWriter writer(dir_);
  // The result is stored and asserted only after the writer has stopped, because a failing ASSERT
  // leaves the test at once.
  const int result = Run(sink);
  writer.Stop();
  ASSERT_EQ(result, 1) << uftest::ReadFile(dir_ + "/log/tvupdate.log");
  writer.ExpectWhole();
  ASSERT_EQ(backedUpAtDownload.size(), 1u) << "the backup is whole before the first download";
  ::waitpid(client_, nullptr, WNOHANG);  // StopClient may have reaped it already
  // Signal 0 sends nothing and only asks whether the pid exists. An ended child keeps its pid
  // until it is reaped, so without the waitpid before it this check could still find the client.
  EXPECT_NE(::kill(client_, 0), 0) << "the client was ended";
  // The pid may be given to another process from now on, so TearDown must not signal it.
  client_ = -1;
  EXPECT_TRUE(sink.finished);
  EXPECT_FALSE(sink.failed);
  ASSERT_FALSE(sink.progress.empty());
  // Values may repeat but must not fall, across all phases of the update.
  EXPECT_TRUE(std::is_sorted(sink.progress.begin(), sink.progress.end()));
  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator(root_ + "/ZurazUruvev")) backups.push_back(e.path());
  ASSERT_EQ(backups.size(), 1u);
  // rfind from position 0 can match only at the start, so this is a prefix test: the backup
  // carries the version it was taken from, not the one being installed.
  EXPECT_EQ(backups[0].filename().string().rfind("9.5.1.0_", 0), 0u);
  EXPECT_EQ(uftest::ReadFile(backups[0].string() + "/plugins/a.so"), "plugin 1") << "the old tree";
  EXPECT_EQ(backups[0].filename().string(), backedUpAtDownload[0]);
  EXPECT_FALSE(fs::exists(backups[0] / "log"));
  EXPECT_FALSE(fs::exists(backups[0] / "server/log")) << "live data is never backed up";
  struct stat st {};
  ASSERT_EQ(::stat((backups[0] / "korvane v9.5").c_str(), &st), 0);
  // The mask drops the file type and keeps all permission bits, including setuid, setgid and
  // sticky, so an extra bit would also fail the comparison.
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "the client's execute bits kept";
  ASSERT_EQ(::stat((backups[0] / "config/UpdateFetcher.pri").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the store's settings stay the owner's";
  EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/a.so"), "plugin 2");
  EXPECT_EQ(uftest::ReadFile(dir_ + "/config/extra.ini"), "[x]\n");
  // system returns a wait status, from which the exit code has to be taken. The quotes keep the
  // path one word for the shell.
  EXPECT_EQ(WEXITSTATUS(std::system(("'" + dir_ + "/bin/run.sh'").c_str())), 7) << "an executable entry runs";
  EXPECT_NE(uftest::ReadFile(dir_ + "/update.ini").find("9.5.1.2"), std::string::npos);
  EXPECT_EQ(uftest::ReadFile(dir_ + "/log/flow.bin"), "live");
  std::string log = uftest::ReadFile(dir_ + "/log/tvupdate.log");
  // The program's own Chinese texts in UTF-8, whatever the build's narrow
  // literals are.
  EXPECT_NE(log.find(reinterpret_cast<const char*>(u8"]\t\t更新成功\r\n")), std::string::npos) << log;
  // Every line: "[hh:mm:ss mmm]", two tabs, the text, CR LF.
  const std::regex line(R"(\[\d\d:\d\d:\d\d \d\d\d\]\t\t[^\r\n]+\r)");
  std::istringstream lines(log);
  int count = 0;
  // getline removes only the LF, so the CR is still there for the last element of the pattern. An
  // empty message fails, since at least one character must follow the tabs.
  for (std::string l; std::getline(lines, l); ++count) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_GT(count, 5);
  // getline accepts a last line without its LF, so the loop above would not notice one missing.
  EXPECT_EQ(log.back(), '\n');
  EXPECT_EQ(log.find(uftest::kAccessKey), std::string::npos);
  // A successful run removes its work folder, which is why the log was read from the
  // installation's log folder.
  EXPECT_FALSE(fs::exists(settings_.WorkDir));
}

TEST_F(FullUpdateTest, ADigestMismatchInstallsNothing) {
  // The digest has the right form, so the version check passes it on and the mismatch is found
  // only against the downloaded package.
  Publish(std::string(64, 'a'));
  std::map<std::string, std::string> before;
  // Maps each regular file's path to its bytes, so a file added, removed or altered makes the two
  // maps differ. Empty folders and permissions are not covered by it.
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file()) before[e.path()] = uftest::ReadFile(e.path());
  RecordingSink sink;
  EXPECT_EQ(Run(sink), 0);
  EXPECT_TRUE(sink.failed);
  EXPECT_FALSE(sink.finished);
  std::map<std::string, std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file()) after[e.path()] = uftest::ReadFile(e.path());
  EXPECT_EQ(after, before);
  // After a failure the work folder is still there, and the log is read from it.
  EXPECT_NE(uftest::ReadFile(settings_.WorkDir + "/log/tvupdate.log").find("下载运行库失败"), std::string::npos);
}

}  // namespace

namespace {

// The program in local mode on the installation: the update runs and the
// client is started again with "end" in the program folder.
TEST_F(FullUpdateTest, TheProgramUpdatesAndRestartsTheClient) {
  Publish(uftest::Sha256Hex(fix_));
  {
    // Supplies the program and a settings file that points to this test's store. Both are copied
    // out inside the block, because the temporary installation lives only until its end.
    uftest::Installation install(store_.Endpoint(), "");
    fs::copy_file(install.dir + "/UpdateFetcher", dir_ + "/UpdateFetcher");
    fs::create_directories(dir_ + "/config");
    fs::copy_file(install.dir + "/config/UpdateFetcher.pri", dir_ + "/config/UpdateFetcher.pri",
                  fs::copy_options::overwrite_existing);
  }
  const std::string record = root_ + "/standin.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("KORVANE_STANDIN_LOG", record.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    std::string exe = dir_ + "/UpdateFetcher";
    ::execl(exe.c_str(), "UpdateFetcher", "local", nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/a.so"), "plugin 2") << uftest::ReadFile(dir_ + "/log/tvupdate.log");
  EXPECT_NE(uftest::ReadFile(dir_ + "/update.ini").find("9.5.1.2"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ + "/ZurazUruvev")) << "no backup asked";
  // The started client writes its line once it runs.
  std::string line;
  // The program can end before the client it started has written its line, so the test polls for
  // up to 20000 rounds of 1 ms, roughly 20 seconds, and goes on as soon as the line is there.
  for (int i = 0; i < 20000 && line.empty(); ++i) {
    line = uftest::ReadFile(record);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_NE(line.find("cwd=" + fs::canonical(dir_).string() + " args=end"), std::string::npos) << line;
  // The client was started by the program and is no child of the test, so TearDown does not know
  // it. Its pid is the number after the first four characters of its line; stoi stops at the first
  // character that is no digit.
  if (!line.empty()) ::kill(std::stoi(line.substr(4)), SIGKILL);
}

}  // namespace

namespace {

// Packages whose digest matches but whose entries would leave the program's
// own files: the update fails and the installation stays as it was.
TEST_F(FullUpdateTest, BadEntriesFailTheUpdateAndChangeNothing) {
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file()) before[e.path()] = uftest::ReadFile(e.path());
  // Paths that leave the folder with either kind of slash, an absolute path, names inside the live
  // log folders, and one inside the folder where the install keeps its undo data.
  for (const char* bad : {"../evil", "..\\evil", "/abs", "log/x", ".update-undo/x", "server/log/x"}) {
    SCOPED_TRACE(bad);
    fs::remove(root_ + "/bad.zip");
    // The acceptable entry comes first. An extraction that checked names one by one would already
    // have written plugins/a.so when it met the bad one, and the check for the plugins folder
    // below would fail.
    std::string package = PackageOf(root_ + "/bad.zip", {{"plugins/a.so", "plugin 2"}, {bad, "evil"}});
    store_.Put("9.5quant/fix/9.5.1.2.zip", package);
    // The digest belongs to the bad package itself, so the download succeeds and the failure has
    // to come from the entry names.
    Publish(uftest::Sha256Hex(package));
    fs::create_directories(settings_.WorkDir);
    // Starts each round without the versions, flags and counters of the round before.
    ctx_ = updatefetcher::UpdateContext();
    RecordingSink sink;
    EXPECT_EQ(Run(sink), 0);
    EXPECT_TRUE(sink.failed);
    std::map<std::string, std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) after[e.path()] = uftest::ReadFile(e.path());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(root_ + "/evil"));
    EXPECT_FALSE(fs::exists(settings_.WorkDir + "/plugins")) << "nothing extracted";
    EXPECT_NE(uftest::ReadFile(settings_.WorkDir + "/log/tvupdate.log").find("安装运行库失败"), std::string::npos);
    fs::remove_all(settings_.WorkDir + "/summary.ini");
  }
}

}  // namespace

namespace {

// The configuration alone: the running client keeps its pid, the package's
// files and the stamp change, the versions do not, the run's log is copied
// and its work folder goes. A configuration whose digest does not match
// changes nothing.
TEST_F(FullUpdateTest, RunConfigUpdateKeepsTheClientAndTheVersions) {
  uftest::WriteFile(dir_ + "/config/extra.ini", "[old]\n");
  // One file replaces the old extra.ini and one is new, so both kinds of change are seen.
  config_ = PackageOf(root_ + "/config2.zip", {{"config/extra.ini", "[x]\n"}, {"config/new.ini", "[n]\n"}});
  store_.Put("9.5quant/config.zip", config_);
  client_ = ::fork();
  if (client_ == 0) {
    std::string exe = dir_ + "/korvane v9.5";
    ::execl(exe.c_str(), exe.c_str(), nullptr);
    ::_exit(127);
  }
  std::string id = uftest::kAccessId, key = uftest::kAccessKey;
  updatefetcher::StoreClient store(store_.Endpoint(), {&id, &key, "accelerate", uftest::kBucket});
  struct Case {
    const char* name;
    bool goodDigest;
  } cases[] = {{"a digest mismatch", false}, {"the configuration due", true}};
  // The mismatch has to come first: it changes nothing, so the configuration is still due for the
  // second case. After a success the local stamp would be 2 and no longer below the published 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_.Put("9.5quant/summary.ini", std::string("[cfgstamp]\ntime=2\n[fixstamp]\n000105=9.5.1.0\n[quant]\n000105=1.0\n") +
                                           "[sha256]\nconfig.zip=" +
                                           (c.goodDigest ? uftest::Sha256Hex(config_) : std::string(64, 'b')) + "\n");
    fs::create_directories(settings_.WorkDir);
    ctx_ = updatefetcher::UpdateContext();
    updatefetcher::ReadLocalVersions(dir_, &ctx_);
    updatefetcher::Downloads downloads(store, ctx_, nullptr);
    ASSERT_TRUE(downloads.DownloadSummary(settings_.WorkDir));
    ASSERT_EQ(updatefetcher::CheckVersions(settings_.WorkDir + "/summary.ini", "000105", &ctx_), 1)
        << "the configuration alone is due";
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) before[e.path()] = uftest::ReadFile(e.path());
    const bool ok = updatefetcher::RunConfigUpdate(settings_, ctx_, store);
    EXPECT_EQ(::kill(client_, 0), 0) << "the client keeps running";
    // With WNOHANG, 0 means the child exists and has not ended. The kill above would also succeed
    // for a client that has ended but is not yet reaped.
    EXPECT_EQ(::waitpid(client_, nullptr, WNOHANG), 0);
    if (!c.goodDigest) {
      EXPECT_FALSE(ok);
      std::map<std::string, std::string> after;
      for (const auto& e : fs::recursive_directory_iterator(dir_))
        if (e.is_regular_file()) after[e.path()] = uftest::ReadFile(e.path());
      EXPECT_EQ(after, before);
      EXPECT_NE(uftest::ReadFile(settings_.WorkDir + "/log/tvupdate.log").find("config.zip"), std::string::npos);
      fs::remove_all(settings_.WorkDir + "/summary.ini");
      continue;
    }
    ASSERT_TRUE(ok) << uftest::ReadFile(dir_ + "/log/tvupdate.log");
    EXPECT_EQ(uftest::ReadFile(dir_ + "/config/extra.ini"), "[x]\n");
    EXPECT_EQ(uftest::ReadFile(dir_ + "/config/new.ini"), "[n]\n");
    EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/a.so"), "plugin 1");
    // Read again from disk into an empty context, because ctx_ would show what the update worked
    // with and not what it wrote.
    updatefetcher::UpdateContext now;
    updatefetcher::ReadLocalVersions(dir_, &now);
    EXPECT_EQ(now.LocalCfgStamp, 2);
    EXPECT_EQ(now.LocalFixVersion, "9.5.1.0");
    EXPECT_EQ(now.LocalQuantVersion, "1.0");
    EXPECT_EQ(uftest::ReadFile(dir_ + "/log/flow.bin"), "live");
    EXPECT_NE(uftest::ReadFile(dir_ + "/log/tvupdate.log").find("]\t\t"), std::string::npos) << "the run's log copied";
    EXPECT_FALSE(fs::exists(settings_.WorkDir));
    EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));
    EXPECT_FALSE(fs::exists(dir_ + "/config/extra.ini.update-new"));
  }
}

}  // namespace

namespace {

// A close during the final copy: the install stops at its next entry, or
// just before its commit, and the journal puts every file back.
TEST_F(FullUpdateTest, ACancelledInstallPutsEverythingBack) {
  const std::string work = settings_.WorkDir;
  uftest::WriteFile(work + "/plugins/a.so", "plugin 2");
  uftest::WriteFile(work + "/plugins/new.so", "new");
  uftest::WriteFile(work + "/bin/run.sh", "#!/bin/sh\n");
  uftest::WriteFile(work + "/update.ini", "[version]\ncur=9.5.1.2\n");
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file()) before[e.path()] = uftest::ReadFile(e.path());
  // Asked before each entry of the work folder (bin, bin/run.sh, plugins,
  // its two files) and once before the commit: cancelled at the n-th
  // question, the last one being the commit's.
  for (int n : {1, 2, 4, 6}) {
    SCOPED_TRACE(n);
    int asked = 0;
    // Once the n-th question is reached the answer stays true, so an install that asks again while
    // stopping is not told to go on.
    const bool ok = updatefetcher::InstallWorkDir(work, dir_, [&] { return ++asked >= n; });
    EXPECT_FALSE(ok);
    EXPECT_GE(asked, n);
    std::map<std::string, std::string> after;
    // The run's log is left out, since it is no file of the package being installed or put back.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file() && e.path().filename() != "tvupdate.log") after[e.path()] = uftest::ReadFile(e.path());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));
    // The maps hold regular files only and would miss an empty folder left behind, so this one is
    // checked by itself.
    EXPECT_FALSE(fs::exists(dir_ + "/bin")) << "a folder the install made goes again";
  }
  EXPECT_NE(uftest::ReadFile(work + "/log/tvupdate.log").find("复制文件失败"), std::string::npos);
  // The same work folder is used after four cancelled installs, which shows that putting the
  // installation back did not use up or damage the files to be installed.
  EXPECT_TRUE(updatefetcher::InstallWorkDir(work, dir_, [] { return false; })) << "not cancelled: installed";
  EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/new.so"), "new");
}

}  // namespace

namespace {

// A backup the walker cannot finish (a pipe in the tree): the update fails
// before anything is downloaded, the backup store lists nothing, no part of
// the copy is left and nothing is installed.
TEST_F(FullUpdateTest, ABackupFailingMidwayFailsTheUpdateBeforeAnyDownload) {
  Publish(uftest::Sha256Hex(fix_));
  // In name order the pipe m.pipe lies between a.so and z.so, so a walk in that order meets it
  // with files both behind and ahead of it.
  uftest::WriteFile(dir_ + "/plugins/z.so", "after the pipe");
  // Opening a pipe for reading waits until somebody opens it for writing, so a backup that treated
  // it as a plain file would hang.
  ASSERT_EQ(::mkfifo((dir_ + "/plugins/m.pipe").c_str(), 0644), 0);
  // Reads regular files only, which also keeps the comparison itself from blocking on the pipe.
  const auto treeOf = [this] {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file() && e.path().filename() != "tvupdate.log") out[e.path()] = uftest::ReadFile(e.path());
    return out;
  };
  const auto before = treeOf();
  settings_.BackupRequested = true;
  RecordingSink sink;
  EXPECT_EQ(Run(sink), 0);
  EXPECT_TRUE(sink.failed);
  EXPECT_FALSE(sink.finished);
  EXPECT_TRUE(sink.progress.empty()) << "no download began";
  EXPECT_EQ(std::count(sink.status.begin(), sink.status.end(), int(updatefetcher::kTextDownloadingFile)), 0);
  EXPECT_FALSE(fs::exists(settings_.WorkDir + "/9.5.1.2.zip"));
  // Either outcome is accepted: the folder was never made, or it exists and holds nothing that
  // could be offered for a restore.
  EXPECT_TRUE(!fs::exists(root_ + "/ZurazUruvev") || fs::is_empty(root_ + "/ZurazUruvev")) << "no backup listed";
  EXPECT_FALSE(fs::exists(root_ + "/ZurazUruvev.part"));
  EXPECT_EQ(treeOf(), before);
  EXPECT_NE(uftest::ReadFile(settings_.WorkDir + "/log/tvupdate.log").find("备份失败"), std::string::npos);
}

}  // namespace
