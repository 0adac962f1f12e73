// The whole update under the progress window against simstore, on a test
// installation with a stand-in client: a fix due runs to its end, the
// window closes and starts the client with "end"; the desktop's close in
// the middle of a download cancels it, joins the worker and leaves the
// installation as it was but for the copied log, with the client not
// started again.
#include <fcntl.h>
#include <linux/fs.h>
#include <minizip/zip.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "Downloads.h"
#include "Install.h"
#include "LiveWriter.h"
#include "ProgressWindow.h"
#include "StoreProcess.h"
#include "TestForms.h"
#include "TreeWalker.h"
#include "UpdateLog.h"
#include "UpdateSettings.h"
#include "Versions.h"
#include "platform/window/Window.h"

namespace updatefetcher {
namespace {

namespace fs = std::filesystem;

// Entries made on Unix, files 0755 unless a mode is given (a link: 0120777
// with its target as the bytes).
std::string PackageOf(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
                      const std::map<std::string, unsigned long>& modes = {}) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (const auto& [name, bytes] : files) {
    zip_fileinfo info{};
    const auto mode = modes.find(name);
    info.external_fa = (mode == modes.end() ? 0100755UL : mode->second) << 16;
    zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 | 20, 0, 0);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  return uftest::ReadFile(path);
}

// Every file and link of the tree with its bytes (a link: its target).
std::map<std::string, std::string> TreeOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_symlink())
      out[rel] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      out[rel] = uftest::ReadFile(e.path());
    else if (e.is_directory())
      out[rel + "/"] = "";
  }
  return out;
}

class ProgressWindowRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    ASSERT_TRUE(store_.Start());
    root_ = uftest::MakeTempDir("window-run");
    dir_ = root_ + "/korvane";
    fs::create_directories(dir_ + "/plugins");
    fs::create_directories(dir_ + "/log");
    uftest::WriteFile(dir_ + "/update.ini", "[cfgstamp]\ntime=1\n[version]\ncur=9.5.1.0\nquant=1.0\n");
    uftest::WriteFile(dir_ + "/plugins/a.so", "plugin 1");
    uftest::WriteFile(dir_ + "/log/flow.bin", "live");
    fs::copy_file(std::string(KORVANE_TEST_BINARY_DIR) + "/updatefetcher_standin", dir_ + "/korvane v9.5");
    record_ = root_ + "/standin.txt";
    ::setenv("KORVANE_STANDIN_LOG", record_.c_str(), 1);
    settings_.ProgramDir = dir_;
    settings_.WorkDir = root_ + "/work";
    settings_.Package = "000105";
    fs::create_directories(settings_.WorkDir);
    ASSERT_TRUE(UpdateLog::Instance().Open(settings_.WorkDir));
  }
  void TearDown() override {
    if (dlg_ != nullptr) {
      dlg_->CloseWindow();
      delete dlg_;
      vorntest::RunUntilIdle();
    }
    UpdateLog::Instance().Close();
    const std::string line = uftest::ReadFile(record_);
    if (line.rfind("pid=", 0) == 0) ::kill(std::stoi(line.substr(4)), SIGKILL);
    ::unsetenv("KORVANE_STANDIN_LOG");
    fs::remove_all(root_);
  }
  void Publish(const std::string& fix) {
    store_.Put("9.5quant/fix/9.5.1.2.zip", fix);
    store_.Put("9.5quant/summary.ini", "[cfgstamp]\ntime=1\n[fixstamp]\n000105=9.5.1.2\n[quant]\n000105=1.0\n[sha256]\n"
                                       "fix/9.5.1.2.zip=" + uftest::Sha256Hex(fix) + "\n");
  }
  // The version check, then the window over RunFullUpdate.
  void Open() {
    store = std::make_unique<StoreClient>(store_.Endpoint(), StoreAccount{&id_, &key_, "accelerate", uftest::kBucket});
    ReadLocalVersions(dir_, &ctx_);
    Downloads downloads(*store, ctx_, nullptr);
    ASSERT_TRUE(downloads.DownloadSummary(settings_.WorkDir));
    ASSERT_EQ(CheckVersions(settings_.WorkDir + "/summary.ini", "000105", &ctx_) & 2, 2);
    dlg_ = new TUpdateDlg(TUpdateDlg::kUpdate, 2052, [this](UpdateSink& sink) {
      RunFullUpdate(settings_, ctx_, *store, sink);
    }, dir_, settings_.WorkDir);
    dlg_->Open();
    dlg_->Show();
  }

  uftest::StoreProcess store_;
  std::string id_ = uftest::kAccessId, key_ = uftest::kAccessKey;
  std::unique_ptr<StoreClient> store;
  std::string root_, dir_, record_;
  UpdateSettings settings_;
  UpdateContext ctx_;
  TUpdateDlg* dlg_ = nullptr;
};

TEST_F(ProgressWindowRuns, AFixDueRunsToItsEndAndTheWindowStartsTheClient) {
  Publish(PackageOf(root_ + "/fix.zip", {{"plugins/a.so", "plugin 2"}}));
  Open();
  ASSERT_TRUE(vorntest::RunUntil([](void* d) { return !static_cast<TUpdateDlg*>(d)->Running(); }, dlg_, 30000));
  EXPECT_TRUE(dlg_->Result());
  EXPECT_EQ(dlg_->BarValue(), 98) << "80 downloaded, 10 extracted, 5, 2 and 1 after";
  EXPECT_TRUE(dlg_->WorkerJoined());
  EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/a.so"), "plugin 2");
  EXPECT_NE(uftest::ReadFile(dir_ + "/update.ini").find("9.5.1.2"), std::string::npos);
  std::string line;
  for (int i = 0; i < 20000 && line.empty(); ++i) {
    line = uftest::ReadFile(record_);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_NE(line.find("cwd=" + fs::canonical(dir_).string() + " args=end"), std::string::npos) << line;
}

TEST_F(ProgressWindowRuns, TheDesktopsCloseDuringADownloadCancelsAndChangesNothing) {
  // 48 slices, each answer held back 20 ms: the close comes in the middle.
  std::string bytes(48 * 65536, '\0');
  std::mt19937 random(170);
  for (char& c : bytes) c = char(random());
  Publish(PackageOf(root_ + "/fix.zip", {{"plugins/a.so", bytes}}));
  fs::remove(root_ + "/fix.zip");
  const auto before = TreeOf(dir_);
  ASSERT_EQ(store_.Command("delay 20").rfind("OK", 0), 0u);
  Open();
  ASSERT_TRUE(vorntest::RunUntil([](void* d) { return static_cast<TUpdateDlg*>(d)->BarValue() > 0; }, dlg_, 30000));
  EXPECT_LT(dlg_->BarValue(), 80) << "still downloading";
  platform::window::PostMessage(dlg_->GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(vorntest::RunUntil([](void* d) { return !static_cast<TUpdateDlg*>(d)->Running(); }, dlg_));
  EXPECT_TRUE(dlg_->WorkerJoined());
  EXPECT_FALSE(dlg_->Result());
  auto after = TreeOf(dir_);
  ASSERT_EQ(after.count("log/tvupdate.log"), 1u) << "the cancelled run's log is copied";
  EXPECT_NE(after["log/tvupdate.log"].find("was cancelled"), std::string::npos) << after["log/tvupdate.log"];
  after.erase("log/tvupdate.log");
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs::exists(settings_.WorkDir)) << "no part of the download left";
  vorntest::RunUntilIdle();
  EXPECT_EQ(uftest::ReadFile(record_), "") << "the client is not started after a cancel";
}

// An entry whose file cannot be made in the work folder raises the
// question: Ignore skips that entry and the update goes on to its end,
// Abort fails it with the installation as it was.
TEST_F(ProgressWindowRuns, TheExtractionsQuestionThroughTheWindow) {
  const struct {
    int button;
    bool finishes;
  } cases[] = {{2, true}, {0, false}};
  const std::string fix = PackageOf(root_ + "/fix.zip", {{"plugins/a.so", "plugin 2"}, {"plugins/busy.so", "busy"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Publish(fix);
    fs::create_directories(settings_.WorkDir + "/plugins/busy.so/held");  // no file can be made there
    ctx_ = UpdateContext();
    const auto before = TreeOf(dir_);
    Open();
    ASSERT_TRUE(vorntest::RunUntil([](void* d) { return static_cast<TUpdateDlg*>(d)->Question() != nullptr; }, dlg_,
                                   30000));
    TMessageBox* box = dlg_->Question();
    EXPECT_NE(box->Text().find(L"plugins/busy.so"), std::wstring::npos);
    const D2D_RECT_F r = box->ButtonRect(c.button);
    const int x = int(r.left + r.right) / 2, y = int(r.top + r.bottom) / 2;
    vorntest::MouseMove(box, x, y);
    vorntest::MouseDown(box, x, y);
    vorntest::MouseUp(box, x, y);
    ASSERT_TRUE(vorntest::RunUntil([](void* d) {
      auto* w = static_cast<TUpdateDlg*>(d);
      return !w->Running() || w->GetState() == TUpdateDlg::kFailedState;
    }, dlg_, 30000));
    if (c.finishes) {
      EXPECT_TRUE(dlg_->Result());
      EXPECT_EQ(uftest::ReadFile(dir_ + "/plugins/a.so"), "plugin 2") << "the next entries extracted";
      EXPECT_NE(uftest::ReadFile(dir_ + "/update.ini").find("9.5.1.2"), std::string::npos);
      // The next case starts from this version again.
      uftest::WriteFile(dir_ + "/update.ini", "[cfgstamp]\ntime=1\n[version]\ncur=9.5.1.0\nquant=1.0\n");
      uftest::WriteFile(dir_ + "/plugins/a.so", "plugin 1");
      fs::remove_all(dir_ + "/plugins/busy.so");
      // The client the window started writes its line once it runs.
      std::string line;
      for (int i = 0; i < 20000 && line.find('\n') == std::string::npos; ++i) {
        line = uftest::ReadFile(record_);
        if (line.find('\n') == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(line.rfind("pid=", 0), 0u) << line;
      ::kill(std::stoi(line.substr(4)), SIGKILL);
      fs::remove(record_);
    } else {
      EXPECT_TRUE(dlg_->Running()) << "the failed window waits for the user";
      auto after = TreeOf(dir_);
      EXPECT_NE(after["log/tvupdate.log"].find("安装运行库失败"), std::string::npos);
      after.erase("log/tvupdate.log");
      auto was = before;
      was.erase("log/tvupdate.log");
      EXPECT_EQ(after, was);
      EXPECT_EQ(uftest::ReadFile(record_), "") << "no client after a failure";
    }
    dlg_->CloseWindow();
    delete dlg_;
    dlg_ = nullptr;
    vorntest::RunUntilIdle();
    fs::remove_all(settings_.WorkDir);
    fs::create_directories(settings_.WorkDir);
    ASSERT_TRUE(UpdateLog::Instance().Open(settings_.WorkDir));
  }
}

// The installation's files, folders and links outside the live data, the
// copied run's log aside.
std::map<std::string, std::string> InstalledTree(const std::string& dir) {
  auto tree = TreeOf(dir);
  for (auto it = tree.begin(); it != tree.end();) {
    std::string rel = it->first;
    if (!rel.empty() && rel.back() == '/') rel.pop_back();
    if (tools::IsLiveData(rel)) {
      it = tree.erase(it);
      continue;
    }
    if (it->second.size() > 256) it->second = "sha256 " + uftest::Sha256Hex(it->second);
    ++it;
  }
  return tree;
}

// Makes a folder unwritable for the test's user: for root, whom modes do
// not stop, the immutable flag. False when this machine allows neither.
bool MakeUnwritable(const std::string& folder, bool on) {
  if (::geteuid() != 0) return ::chmod(folder.c_str(), on ? 0555 : 0755) == 0;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// Every way the update can fail after the client was ended, under the
// window with a writer on the live data throughout: the installation stays
// as it was but for the copied log, the window shows the failure and waits,
// the client is not started again, the writer's files are whole.
TEST_F(ProgressWindowRuns, EveryFailureLeavesTheInstallationAsItWas) {
  const std::string good = PackageOf(root_ + "/good.zip", {{"bin/run.sh", "#!/bin/sh\n"}, {"plugins/a.so", "plugin 2"}});
  const struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;  // none: the good package
    bool badDigest;
    const char* logged;
    unsigned long mode;  // of the last entry; 0: a file
  } cases[] = {
      {"a read-only target folder", {}, false, "复制文件失败", 0},
      {"a digest mismatch", {}, true, "下载运行库失败", 0},
      {"../evil", {{"plugins/a.so", "plugin 2"}, {"../evil", "x"}}, false, "安装运行库失败", 0},
      {"..\\evil", {{"plugins/a.so", "plugin 2"}, {"..\\evil", "x"}}, false, "安装运行库失败", 0},
      {"/abs", {{"plugins/a.so", "plugin 2"}, {"/abs", "x"}}, false, "安装运行库失败", 0},
      {"log/x", {{"plugins/a.so", "plugin 2"}, {"log/x", "x"}}, false, "安装运行库失败", 0},
      {".update-undo/x", {{"plugins/a.so", "plugin 2"}, {".update-undo/x", "x"}}, false, "安装运行库失败", 0},
      {"a link", {{"plugins/a.so", "plugin 2"}, {"plugins/out", "../../outside"}}, false, "安装运行库失败", 0120777},
      // A file where the installation has a folder: the copy fails after
      // bin/ and plugins/ went in.
      {"a copy failing midway", {{"bin/run.sh", "#!/bin/sh\n"}, {"plugins/a.so", "plugin 2"}, {"zz", "a file"}},
       false, "复制文件失败", 0},
  };
  uftest::WriteFile(dir_ + "/zz/inner", "a folder's file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool readOnly = std::string(c.name) == "a read-only target folder";
    if (readOnly && !MakeUnwritable(dir_ + "/plugins", true)) {
      std::cout << "not run here (no way to make a folder unwritable): " << c.name << "\n";
      continue;
    }
    // Writable again however the case ends, so the fixture can remove it.
    struct Writable {
      std::string folder;
      ~Writable() {
        if (!folder.empty()) MakeUnwritable(folder, false);
      }
    } writable{readOnly ? dir_ + "/plugins" : std::string()};
    std::string package = good;
    if (!c.entries.empty()) {
      fs::remove(root_ + "/case.zip");
      std::map<std::string, unsigned long> modes;
      if (c.mode != 0) modes[c.entries.back().first] = c.mode;
      package = PackageOf(root_ + "/case.zip", c.entries, modes);
    }
    store_.Put("9.5quant/fix/9.5.1.2.zip", package);
    store_.Put("9.5quant/summary.ini", "[cfgstamp]\ntime=1\n[fixstamp]\n000105=9.5.1.2\n[quant]\n000105=1.0\n[sha256]\n"
                                       "fix/9.5.1.2.zip=" + (c.badDigest ? std::string(64, 'c') : uftest::Sha256Hex(package)) +
                                       "\n");
    fs::remove(record_);
    const pid_t client = ::fork();
    if (client == 0) {
      const std::string exe = dir_ + "/korvane v9.5";
      ::execl(exe.c_str(), exe.c_str(), nullptr);
      ::_exit(127);
    }
    for (int i = 0; i < 20000 && uftest::ReadFile(record_).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(uftest::ReadFile(record_).empty()) << "the client runs";
    ctx_ = UpdateContext();
    std::map<std::string, std::string> before;
    {
      uftest::LiveWriter writer(dir_);
      before = InstalledTree(dir_);
      Open();
      ASSERT_TRUE(vorntest::RunUntil([](void* d) {
        auto* w = static_cast<TUpdateDlg*>(d);
        return !w->Running() || w->GetState() == TUpdateDlg::kFailedState;
      }, dlg_, 30000));
      writer.Stop();
      writer.ExpectWhole();
    }
    EXPECT_TRUE(dlg_->Running()) << "the failed window waits for the user";
    EXPECT_EQ(dlg_->GetState(), TUpdateDlg::kFailedState);
    ::waitpid(client, nullptr, WNOHANG);  // StopClient may have reaped it already
    EXPECT_NE(::kill(client, 0), 0) << "the client was ended";
    const std::string copied = uftest::ReadFile(dir_ + "/log/tvupdate.log");
    EXPECT_NE(copied.find(c.logged), std::string::npos) << copied;
    EXPECT_EQ(copied.find(uftest::kAccessKey), std::string::npos);
    EXPECT_EQ(InstalledTree(dir_), before);
    EXPECT_FALSE(fs::exists(root_ + "/evil"));
    EXPECT_FALSE(fs::exists(dir_ + "/.update-undo"));
    dlg_->CloseWindow();
    delete dlg_;
    dlg_ = nullptr;
    vorntest::RunUntilIdle();
    const std::string record = uftest::ReadFile(record_);
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << "the client is not started again: " << record;
    fs::remove(dir_ + "/log/tvupdate.log");
    fs::remove_all(settings_.WorkDir);
    fs::create_directories(settings_.WorkDir);
    ASSERT_TRUE(UpdateLog::Instance().Open(settings_.WorkDir));
  }
}

}  // namespace
}  // namespace updatefetcher
