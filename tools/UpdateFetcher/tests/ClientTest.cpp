// The client's stop and start with a stand-in program, and the program's
// restore and recover modes as processes on a test installation beside its
// own ZurazUruvev.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Install.h"
#include "StoreProcess.h"

namespace {

namespace fs = std::filesystem;

const std::string kStandIn = std::string(KORVANE_TEST_BINARY_DIR) + "/updatefetcher_standin";

std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> out;
  std::vector<tools::TreeEntry> entries;
  tools::TreeReport report;
  tools::ListTree(root, [](const std::string& rel) { return tools::IsLiveData(rel); }, entries, report);
  for (const auto& e : entries)
    out[e.rel] = e.kind == tools::TreeEntry::kFile ? uftest::ReadFile(root + "/" + e.rel) : std::to_string(e.kind);
  return out;
}

bool Ended(pid_t pid, int ms) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;
  pollfd p{fd, POLLIN, 0};
  bool ended = ::poll(&p, 1, ms) > 0;
  ::close(fd);
  return ended;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = uftest::MakeTempDir("client");
    dir_ = root_ + "/korvane";
    record_ = root_ + "/standin.txt";
    {
      uftest::Installation install("http://127.0.0.1:9", "[version]\ncur=9.5.1.0\n");
      fs::copy(install.dir, dir_, fs::copy_options::recursive);
    }
    fs::copy_file(kStandIn, dir_ + "/korvane v9.5");
    uftest::WriteFile(dir_ + "/plugins/a.so", "plugin 1");
    ::setenv("KORVANE_STANDIN_LOG", record_.c_str(), 1);
  }
  void TearDown() override {
    for (pid_t pid : started_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    // Clients started by the program are no children of ours.
    for (const auto& line : Records()) ::kill(std::stoi(line.substr(4)), SIGKILL);
    fs::remove_all(root_);
  }
  pid_t Spawn(const std::string& exe) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(exe.c_str(), exe.c_str(), "first", nullptr);
      ::_exit(127);
    }
    started_.push_back(pid);
    WaitRecords(Records().size() + 1);
    return pid;
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> lines;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The stand-in writes its line once it runs: the event the tests wait for.
  void WaitRecords(size_t n) const {
    for (int i = 0; i < 20000 && Records().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(Records().size(), n);
  }
  // The program on the installation, its work folders under root_/cache;
  // with closeWhen, its window is closed (SIGTERM, the desktop's close) once
  // a run's log holds that text, as a failed window waits for the user.
  int RunProgram(const std::vector<std::string>& args, const std::string& closeWhen = "") const {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
      std::vector<const char*> argv{"UpdateFetcher"};
      for (const auto& a : args) argv.push_back(a.c_str());
      argv.push_back(nullptr);
      std::string exe = dir_ + "/UpdateFetcher";
      ::execv(exe.c_str(), const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    int status = 0;
    if (!closeWhen.empty()) {
      for (int i = 0; i < 60000 && Logs().find(closeWhen) == std::string::npos; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_NE(Logs().find(closeWhen), std::string::npos) << Logs();
      ::kill(pid, SIGTERM);
    }
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Every run's log so far.
  std::string Logs() const {
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root_ + "/cache/korvane/UpdateFetcher", ec))
      all += uftest::ReadFile(e.path().string() + "/log/tvupdate.log");
    return all;
  }
  std::string root_, dir_, record_;
  std::vector<pid_t> started_;
};

TEST_F(ClientTest, StopEndsOnlyThisInstallationsClientAndStartRunsItWithEnd) {
  fs::create_directories(root_ + "/other");
  fs::copy_file(kStandIn, root_ + "/other/korvane v9.5");
  pid_t mine = Spawn(dir_ + "/korvane v9.5");
  pid_t other = Spawn(root_ + "/other/korvane v9.5");
  updatefetcher::StopClient(dir_);
  EXPECT_TRUE(Ended(mine, 0)) << "ended before StopClient returned";
  EXPECT_FALSE(Ended(other, 0)) << "another installation's client is left alone";

  // Started from a thread that blocks the stop's signals and ignores
  // SIGPIPE, as the program's window does: the client gets them all.
  sigset_t stops, was;
  sigemptyset(&stops);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, sig);
  ::pthread_sigmask(SIG_BLOCK, &stops, &was);
  auto* pipeWas = ::signal(SIGPIPE, SIG_IGN);
  auto* hupWas = ::signal(SIGHUP, SIG_IGN);
  const bool started = updatefetcher::StartClient(dir_);
  ::signal(SIGHUP, hupWas);
  ::signal(SIGPIPE, pipeWas);
  ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
  ASSERT_TRUE(started);
  WaitRecords(3);
  std::string line = Records().back();
  EXPECT_NE(line.find("blocked=- cwd=" + fs::canonical(dir_).string() + " args=end"), std::string::npos) << line;
  int pid = std::stoi(line.substr(4));
  int sid = std::stoi(line.substr(line.find("sid=") + 4));
  EXPECT_NE(sid, ::getsid(0)) << "a session other than ours: " << line;
  EXPECT_EQ(::getsid(pid), sid);
  updatefetcher::StopClient(dir_);
  EXPECT_TRUE(Ended(pid, 0));

  fs::remove(dir_ + "/korvane v9.5");
  EXPECT_FALSE(updatefetcher::StartClient(dir_)) << "a missing client is reported";
}

TEST_F(ClientTest, ProgramRestoresAndRestartsTheClient) {
  std::string bak = root_ + "/ZurazUruvev/bak 1";
  fs::create_directories(bak + "/plugins");
  fs::copy_file(kStandIn, bak + "/korvane v9.5");
  uftest::WriteFile(bak + "/plugins/a.so", "plugin 0");
  uftest::WriteFile(bak + "/update.ini", "[version]\ncur=9.5.0.9\n");
  fs::copy(dir_ + "/config", bak + "/config", fs::copy_options::recursive);
  pid_t client = Spawn(dir_ + "/korvane v9.5");
  const auto before = TreeOf(dir_);

  for (const char* bad : {"../korvane", "missing", ".."}) {
    fs::remove_all(root_ + "/cache");
    // The restore-failed window stays until it is closed.
    EXPECT_EQ(RunProgram({"x", "restore", bad}, "还原失败"), 0);
    EXPECT_EQ(TreeOf(dir_), before) << bad;
    EXPECT_FALSE(Ended(client, 0)) << "a failed restore leaves the client running: " << bad;
  }
  EXPECT_EQ(RunProgram({"x", "restore", "bak 1"}), 0);
  EXPECT_TRUE(Ended(client, 0));
  EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/a.so"), "plugin 0");
  EXPECT_EQ(uftest::ReadFile(dir_ + "/update.ini"), "[version]\ncur=9.5.0.9\n");
  WaitRecords(2);
  EXPECT_NE(Records().back().find("args=end"), std::string::npos) << Records().back();
}

TEST_F(ClientTest, ProgramRecoversAnInterruptedInstall) {
  std::string work = root_ + "/work";
  uftest::WriteFile(work + "/plugins/a.so", "plugin 2");
  uftest::WriteFile(work + "/plugins/new.so", "new");
  uftest::WriteFile(work + "/update.ini", "[version]\ncur=9.5.1.1\n");
  const auto before = TreeOf(dir_);
  pid_t child = ::fork();
  if (child == 0) {  // an install that ends before its commit, as a crash would
    auto* journal = new updatefetcher::InstallJournal(dir_);
    bool ok = journal->Begin() && updatefetcher::InstallTree(*journal, work);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(uftest::ReadFile(dir_ + "/plugins/new.so"), "new");
  EXPECT_EQ(RunProgram({"recover"}), 0);
  EXPECT_EQ(TreeOf(dir_), before);
  EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));
}

// The final copy of a large update ended by kill -9 in its middle; the
// program's recover mode puts the installation back as it was, update.ini
// still claiming the old version.
TEST_F(ClientTest, ProgramRecoversAFinalCopyKilledMidway) {
  const std::string work = root_ + "/work";
  for (int i = 0; i < 3000; ++i) uftest::WriteFile(work + "/data/f" + std::to_string(i), std::string(512, 'a' + i % 26));
  uftest::WriteFile(work + "/plugins/a.so", "plugin 2");
  uftest::WriteFile(work + "/update.ini", "[version]\ncur=9.5.1.1\n");
  for (int i = 0; i < 300; ++i) uftest::WriteFile(dir_ + "/data/f" + std::to_string(i * 7), "old " + std::to_string(i));
  const auto before = TreeOf(dir_);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    updatefetcher::InstallWorkDir(work, dir_);
    ::_exit(0);
  }
  // Well into the copy: many new files recorded, then ended hard.
  ASSERT_EQ(uftest::KillOnceGrown(child, dir_ + "/.update-undo/added", 8000), "");
  ASSERT_TRUE(fs::exists(dir_ + "/.update-undo"));
  ASSERT_NE(TreeOf(dir_), before) << "killed with part of the copy done";
  EXPECT_EQ(RunProgram({"recover"}), 0);
  EXPECT_EQ(TreeOf(dir_), before);
  EXPECT_EQ(uftest::ReadFile(dir_ + "/update.ini"), "[version]\ncur=9.5.1.0\n");
  EXPECT_NE(Logs().find("an interrupted install or restore found"), std::string::npos)
      << "the put-back is in the run's log: " << Logs();
  EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));
  EXPECT_FALSE(fs::exists(dir_ + "/.update-done"));
}

}  // namespace
