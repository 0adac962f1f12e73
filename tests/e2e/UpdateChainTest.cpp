// The update command of the trader's menu in the whole chain: the
// installation's own simstore serves its shipped packages (on a port of the
// test's own, which the installation's store settings are pointed at), the
// client shows the update command once the update option is set, the
// trader agrees to the question, AutoOrder ends the strategies and runs
// "UpdateFetcher local backup" on the installation, which finds it up to
// date: the command returns and the same client goes on, nothing installed
// and nothing backed up. Then on packages of the test's own, published on a
// store folder of its own that the installation's simstore serves: a fix
// package installs, the client starts again on its files, and its backup
// brings the folder back; packages with a wrong digest or an entry leaving
// the folder install nothing and the run's log says why. Last,
// QuantRemover removes the edition while the chain runs from it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <minizip/zip.h>
#include <openssl/evp.h>

#include "Chain.h"
#include "korvane_test/TempFolders.h"
#include "platform/KeyStore.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

// The installation's simstore on a free port of its own: the process and
// the port it printed once listening.
class InstalledStore {
 public:
  // `objects`: a store folder of the test's own in place of the shipped one
  // (the installation's key pair still).
  explicit InstalledStore(const fs::path& root, const fs::path& objects = {}) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    const std::string program = (root / "simstore").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      if (objects.empty())
        ::execl(program.c_str(), program.c_str(), "--port", "0", nullptr);
      else
        ::execl(program.c_str(), program.c_str(), "--port", "0", "--root", objects.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (line.rfind("simstore port=", 0) == 0) port_ = std::atoi(line.c_str() + 14);
  }
  ~InstalledStore() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  InstalledStore(const InstalledStore&) = delete;
  InstalledStore& operator=(const InstalledStore&) = delete;
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The trader's update command, shared by the suites below: the store
// settings pointed at a simstore, the command chosen from the system menu
// and the question answered with its first button.
class UpdateCommandChain : public e2e::Chain {
 protected:
  // The installation's store settings moved to 127.0.0.1:<port>.
  void PointStoreAt(int port) {
    const fs::path settings = inst.root() / "config/UpdateFetcher.pri";
    const std::string shipped = e2e::FileText(settings);
    ASSERT_NE(shipped.find("Endpoint=http://127.0.0.1:41220"), std::string::npos) << shipped;
    std::ofstream(settings, std::ios::binary | std::ios::trunc)
        << std::regex_replace(shipped, std::regex("127\\.0\\.0\\.1:41220"), "127.0.0.1:" + std::to_string(port));
  }
  // The logs of UpdateFetcher's runs so far (their work folders under
  // `cache`), joined.
  static std::string RunLogsUnder(const std::string& cache) {
    std::string all;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(fs::path(cache) / "korvane/UpdateFetcher", error))
      all += e2e::FileText(e.path() / "log/tvupdate.log");
    return all;
  }
  // The place of `item` in the menu of the menu bar button `menu`, as the
  // probe lists it (1: the first command); -1 when it is not there.
  int PlaceIn(const std::string& menu, const std::string& item) {
    inst.Send("open " + menu);
    std::istringstream items(Ask("menuitems", "menuitems"));
    std::vector<std::string> names;
    for (std::string name; std::getline(items, name, '|');) names.push_back(name);
    for (size_t i = 1; i < names.size(); ++i)
      if (names[i] == item) return int(i);
    return -1;
  }
  // The update option on, 升级 (AutoOrder's text 1603) chosen from the
  // system menu and its question answered with Enter (the first button: go
  // on): AutoOrder ends the strategies and runs "UpdateFetcher local backup".
  void ChooseTheUpdate() {
    // The update option on: AutoOrder puts its command in the system menu.
    EXPECT_EQ(Ask("update 1", "update option"), "update option 1");
    const std::string menu = e2e::Utf8(u8"系统");
    // (A menu still closing from an earlier look may take the click.)
    int place = -1;
    for (int attempt = 0; attempt < 3 && place < 0; ++attempt) {
      EXPECT_EQ(Ask("focus", "focused"), "focused");
      place = PlaceIn(menu, e2e::Utf8(u8"升级"));
    }
    ASSERT_GT(place, 0) << "no update command in the system menu\n" << Recent();

    // The command chosen from its menu (a menu still closing from the look
    // above may take the first click for itself: then once more).
    int shown = 0;
    for (int attempt = 0; attempt < 3 && shown != 1; ++attempt) {
      EXPECT_EQ(Ask("focus", "focused"), "focused");
      inst.Send("open " + menu);
      inst.Send("pick " + std::to_string(place));
      shown = Windows(1);
    }
    // The question: the first button, Enter, goes on with the update.
    ASSERT_EQ(shown, 1) << "the update's question" << Recent();
    // (The keyboard reaches the question a moment after it shows; on a
    // loaded machine that moment may take a while.)
    EXPECT_EQ(AskUntil("box enter", "box", [](const std::string& l) { return l == "box sent"; }, 1200), "box sent")
        << Recent();
  }
};

class UpdateChain : public UpdateCommandChain {
 protected:
  static void SetUpTestSuite() {
    // UpdateFetcher's work folders (its run logs) in a folder of the suite's.
    cache_ = korvane_test::MakeTempFolder("korvane-update-cache");
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    StartSuite(nullptr);
  }
  static void TearDownTestSuite() {
    e2e::Chain::TearDownTestSuite();
    ::unsetenv("XDG_CACHE_HOME");
    std::error_code error;
    fs::remove_all(cache_, error);
  }
  static std::string RunLogs() { return RunLogsUnder(cache_); }
  static inline std::string cache_;
};

TEST_F(UpdateChain, TheUpdateCommandOnAnUpToDateStoreKeepsTheClient) {
  InstalledStore store(inst.root());
  ASSERT_GT(store.Port(), 0) << "the installation's simstore did not start";
  ASSERT_NO_FATAL_FAILURE(PointStoreAt(store.Port()));
  const fs::path settings = inst.root() / "config/UpdateFetcher.pri";
  const std::string updateIni = e2e::FileText(inst.root() / "update.ini");
  const int client = inst.ClientPid();

  ASSERT_NO_FATAL_FAILURE(ChooseTheUpdate());
  // Up to date: UpdateFetcher ends at once and the menu's command returns
  // (the client waits for it on its UI thread right after the question
  // closed, so the probe answers with the question gone only then).
  EXPECT_EQ(Windows(0), 0) << Recent();
  const std::string main = AskUntil("mainstate", "mainstate", [](const std::string& l) {
    return l.rfind("mainstate shown 1", 0) == 0;
  });
  EXPECT_EQ(main.rfind("mainstate shown 1 page ", 0), 0u) << "the client answers again once the command returned" << Recent();
  const std::string logs = RunLogs();
  EXPECT_NE(logs.find("UpdateFetcher local backup"), std::string::npos) << logs << Recent();
  EXPECT_EQ(logs.find("update due"), std::string::npos) << logs;
  // The store answered: "the latest version" in the run's language.
  bool latest = false;
  for (const char8_t* text : {u8"The local is the Latest Version", u8"已經是最新版本", u8"已经是最新版本"})
    latest = latest || logs.find(e2e::Utf8(text)) != std::string::npos;
  EXPECT_TRUE(latest) << logs;
  EXPECT_EQ(inst.ClientPid(), client);
  EXPECT_EQ(::kill(client, 0), 0) << "the client keeps running";
  EXPECT_EQ(e2e::FileText(inst.root() / "update.ini"), updateIni) << "nothing installed";
  const std::string key = platform::ProfileGetString(settings.string(), "Store", "AccessKey", "");
  ASSERT_FALSE(key.empty()) << "the installation's own access pair";
  EXPECT_EQ(logs.find(key), std::string::npos) << "no secret in the run's log";
}


// --- Packages the test publishes on a store folder of its own ---

using PackageFiles = std::vector<std::pair<std::string, std::string>>;

// A zip package at `path` of `files` (entry name, bytes), each a unix file
// of mode 0755, as a publisher's packer writes them; its bytes.
std::string WriteUpdatePackage(const fs::path& path, const PackageFiles& files) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return "";
  for (const auto& [name, bytes] : files) {
    zip_fileinfo info{};
    info.external_fa = 0100755UL << 16;
    zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0, -MAX_WBITS,
                            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 | 20, 0, 0);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  return e2e::FileText(path);
}

std::string Sha256HexOf(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", md[i]);
    out += hex;
  }
  return out;
}

constexpr const char* kPublishedFix = "9.5.1.2";

// <objects> as the installation's store with fix 9.5.1.2 published for its
// package: the shipped summary.ini with that version and `digest` for the
// package, and the package itself (`files`) under fix/.
void PublishFixPackage(const fs::path& shippedObjects, const fs::path& objects, const PackageFiles& files,
                       const std::string& digest = "") {
  const fs::path folder = objects / "korvane-1250000000/9.5quant";
  fs::create_directories(folder / "fix");
  const std::string bytes = WriteUpdatePackage(folder / "fix/package.zip.part", files);
  fs::rename(folder / "fix/package.zip.part", folder / ("fix/" + std::string(kPublishedFix) + ".zip"));
  std::string summary = e2e::FileText(shippedObjects / "korvane-1250000000/9.5quant/summary.ini");
  summary = std::regex_replace(summary, std::regex("000105=9\\.5\\.1\\.1"), "000105=" + std::string(kPublishedFix));
  summary += "fix/" + std::string(kPublishedFix) + ".zip=" + (digest.empty() ? Sha256HexOf(bytes) : digest) + "\n";
  std::ofstream(folder / "summary.ini", std::ios::binary | std::ios::trunc) << summary;
}

// The pids of the running processes whose program is `exe`.
std::vector<int> PidsRunning(const fs::path& exe) {
  std::vector<int> found;
  std::error_code error;
  const fs::path real = fs::weakly_canonical(exe, error);
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    if (fs::read_symlink(entry.path() / "exe", gone) == real && !gone) found.push_back(std::stoi(pid));
  }
  return found;
}

// Polls `done` every 100 ms for about `tenths` tenths of a second; its last value.
bool AwaitThat(const std::function<bool()>& done, int tenths = 2400) {
  for (int i = 0; i < tenths; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// The windows on the X display, as `xwininfo -root -tree` lists them (one
// a line: id, "name", size and place).
std::string DesktopWindows() {
  std::string text;
  if (std::FILE* list = ::popen("xwininfo -root -tree 2>&1", "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, list)) > 0;) text.append(buf, n);
    ::pclose(list);
  }
  return text;
}

// Whether the desktop shows UpdateFetcher's progress window (500 x 310,
// its caption in one of the program's languages).
bool ProgressWindowShown() {
  const std::string windows = DesktopWindows();
  std::istringstream lines(windows);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("500x310") == std::string::npos) continue;
    for (const char8_t* caption : {u8"\"Upgrading,please wait...\"", u8"\"升級中，請稍後...\"", u8"\"升级中，请稍后...\""})
      if (line.find(e2e::Utf8(caption)) != std::string::npos) return true;
  }
  return false;
}

// Every entry of an installation folder: its kind and, for a file, its
// bytes' digest; a link's target. The live data (log/, server/log/) and the
// probe's pipes (the test's, no part of an installation) left out.
std::map<std::string, std::string> FolderContents(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string rel = it->path().lexically_relative(root).string();
    if (rel == "log" || rel == "server/log") {
      it.disable_recursion_pending();
      continue;
    }
    const fs::file_status st = it->symlink_status();
    if (fs::is_symlink(st))
      out[rel] = "link " + fs::read_symlink(it->path()).string();
    else if (fs::is_directory(st))
      out[rel] = "folder";
    else if (fs::is_regular_file(st))
      out[rel] = "file " + Sha256HexOf(e2e::FileText(it->path()));
  }
  return out;
}

// The entries of `want` that `have` lacks or holds otherwise, one a line
// (what a running client or server side adds meanwhile is theirs).
std::string ContentsDiffer(const std::map<std::string, std::string>& want,
                           const std::map<std::string, std::string>& have) {
  std::string text;
  for (const auto& [rel, what] : want) {
    auto at = have.find(rel);
    if (at == have.end())
      text += "missing " + rel + "\n";
    else if (at->second != what)
      text += "changed " + rel + "\n";
  }
  return text;
}

// An installation in a folder of the suite's own (its backup store
// ZurazUruvev lies beside it), UpdateFetcher's work folders and the stand-in
// client's record there too, and a store folder of the suite's with the
// installation's simstore serving it.
class UpdatePackagesChain : public UpdateCommandChain {
 protected:
  static void StartInFolderOfItsOwn() {
    temp_ = korvane_test::MakeTempFolder("korvane-update-packages");
    ::setenv("XDG_CACHE_HOME", (temp_ + "/cache").c_str(), 1);
    ::setenv("KORVANE_STANDIN_LOG", (temp_ + "/standin.txt").c_str(), 1);
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was != nullptr ? was : "";
    ::setenv("TMPDIR", temp_.c_str(), 1);
    StartSuite(nullptr);
    if (was != nullptr)
      ::setenv("TMPDIR", saved.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  static void SetUpTestSuite() { StartInFolderOfItsOwn(); }
  static void TearDownTestSuite() {
    // What UpdateFetcher started (a client of the new or restored files) and
    // a window still open go with the installation.
    for (const char* program : {"korvane v9.5", "UpdateFetcher"})
      for (int pid : PidsRunning(e2e::g_inst->root() / program)) ::kill(pid, SIGKILL);
    e2e::Chain::TearDownTestSuite();
    for (const char* name : {"XDG_CACHE_HOME", "KORVANE_STANDIN_LOG"}) ::unsetenv(name);
    std::error_code error;
    fs::remove_all(temp_, error);
  }
  // The installation's simstore on the suite's store folder, the store
  // settings pointed at it.
  void ServeObjects() {
    objects_ = fs::path(temp_) / "objects";
    fs::create_directories(objects_);
    store_ = std::make_unique<InstalledStore>(inst.root(), objects_);
    ASSERT_GT(store_->Port(), 0) << "the installation's simstore did not start";
    ASSERT_NO_FATAL_FAILURE(PointStoreAt(store_->Port()));
  }
  void Publish(const PackageFiles& files, const std::string& digest = "") {
    PublishFixPackage(inst.root() / "config/simstore/objects", objects_, files, digest);
  }
  static std::string RunLogs() { return "---- UpdateFetcher's run logs\n" + RunLogsUnder(temp_ + "/cache"); }
  // The backups in ZurazUruvev beside the installation.
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(inst.root().parent_path() / "ZurazUruvev", error))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The probe's pipes (the test's, no part of an installation, which a
  // backup does not copy) beside the installation while UpdateFetcher
  // works on it: the running client keeps them open, a restarted one finds
  // them back in place.
  class ProbePipesAside {
   public:
    ProbePipesAside(const fs::path& root, const fs::path& aside) : root_(root), aside_(aside) {
      for (const char* name : {"probe.in", "probe.out"}) fs::rename(root_ / name, aside_ / name);
    }
    ~ProbePipesAside() {
      std::error_code error;
      for (const char* name : {"probe.in", "probe.out"}) fs::rename(aside_ / name, root_ / name, error);
    }
    ProbePipesAside(const ProbePipesAside&) = delete;
    ProbePipesAside& operator=(const ProbePipesAside&) = delete;

   private:
    fs::path root_, aside_;
  };
  static inline std::string temp_;
  std::unique_ptr<InstalledStore> store_;
  fs::path objects_;
};

// A fix package whose digest is the published one: UpdateFetcher ends the
// client, backs the installation up, installs the package and starts the
// client again from the new files; "local restore" of that backup then
// puts the folder back as it was and starts the client of the old files.
TEST_F(UpdatePackagesChain, AGoodPackageInstallsAndItsBackupBringsTheFolderBack) {
  ASSERT_NO_FATAL_FAILURE(ServeObjects());
  const fs::path root = inst.root();
  ASSERT_EQ(fs::canonical(root).parent_path(), fs::canonical(temp_));
  const std::string client = e2e::FileText(root / "korvane v9.5");
  const std::string standin = e2e::FileText(UPDATEFETCHER_STANDIN);
  Publish({{"korvane v9.5", standin}, {"config/UpdateNote.txt", "fix 9.5.1.2\n"}});
  const int before = inst.ClientPid();

  ProbePipesAside aside(root, temp_);
  ASSERT_NO_FATAL_FAILURE(ChooseTheUpdate());
  // The client of the package's files writes its line once it runs.
  const std::string record = temp_ + "/standin.txt";
  ASSERT_TRUE(AwaitThat([&] { return e2e::FileText(record).find('\n') != std::string::npos; }))
      << "no client started on the new files\n" << RunLogs() << e2e::FileText(root / "log/tvupdate.log");
  const std::string line = e2e::FileText(record);
  ASSERT_EQ(line.rfind("pid=", 0), 0u) << line;
  EXPECT_NE(line.find(" cwd=" + fs::canonical(root).string() + " args=end\n"), std::string::npos) << line;
  const int restarted = std::stoi(line.substr(4));
  EXPECT_EQ(PidsRunning(root / "korvane v9.5"), std::vector<int>{restarted}) << "the old client was ended";
  EXPECT_NE(restarted, before);
  ASSERT_TRUE(AwaitThat([&] { return PidsRunning(root / "UpdateFetcher").empty(); })) << "UpdateFetcher still runs";

  // A run that installed removed its work folder: its log is the program
  // folder's copy.
  const std::string logs = e2e::FileText(root / "log/tvupdate.log");
  EXPECT_NE(logs.find("UpdateFetcher local backup"), std::string::npos) << logs;
  EXPECT_NE(logs.find("update due: fix"), std::string::npos) << logs;
  EXPECT_NE(logs.find(e2e::Utf8(u8"更新成功")), std::string::npos) << logs;
  EXPECT_EQ(e2e::FileText(root / "korvane v9.5"), standin) << "the package's client";
  EXPECT_EQ(e2e::FileText(root / "config/UpdateNote.txt"), "fix 9.5.1.2\n");
  EXPECT_EQ(platform::ProfileGetString((root / "update.ini").string(), "version", "cur", ""), kPublishedFix);
  EXPECT_FALSE(fs::exists(root / ".update-undo"));
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u) << "\"backup\": one backup before the install\n" << logs;
  EXPECT_EQ(backups[0].rfind("9.5.1.1_", 0), 0u) << backups[0];
  EXPECT_NE(logs.find(e2e::Utf8(u8"备份完成 ") + backups[0]), std::string::npos) << logs;
  const fs::path backup = root.parent_path() / "ZurazUruvev" / backups[0];
  EXPECT_EQ(e2e::FileText(backup / "korvane v9.5"), client) << "the backup holds the old client";

  // The roll-back window's restore of that backup, with the arguments
  // AutoOrder gives it: the client of the package's files ends, the folder
  // is the backup again and the old client runs.
  const std::map<std::string, std::string> kept = FolderContents(backup);
  std::string error;
  std::unique_ptr<platform::Process> restore = platform::Process::Spawn(
      (root / "UpdateFetcher").string(), {"local", "restore", backups[0]}, root.string(), &error);
  ASSERT_NE(restore, nullptr) << error;
  const bool ended = restore->Wait(240000);
  if (!ended) ::kill(restore->pid(), SIGTERM);  // closes a failed window
  ASSERT_TRUE(ended) << "the restore did not end\n" << RunLogs();
  EXPECT_EQ(restore->ExitCode(), 0);
  EXPECT_NE(RunLogs().find(e2e::Utf8(u8"还原完成 ") + backups[0]), std::string::npos) << RunLogs();
  // (The restored client, started as the restore ends, rewrites its
  // workspace as it runs: that file is its own.)
  std::map<std::string, std::string> restored = FolderContents(root), backedUp = kept;
  for (auto* listing : {&restored, &backedUp}) listing->erase("config/MainShell/Workspace.dat");
  EXPECT_EQ(ContentsDiffer(backedUp, restored), "") << "the folder is the backup again";
  EXPECT_EQ(e2e::FileText(root / "korvane v9.5"), client);
  EXPECT_FALSE(fs::exists(root / "config/UpdateNote.txt"));
  EXPECT_EQ(platform::ProfileGetString((root / "update.ini").string(), "version", "cur", ""), "9.5.1.1");
  EXPECT_FALSE(fs::exists(root / ".update-undo"));
  EXPECT_FALSE(::kill(restarted, 0) == 0 && e2e::FileText("/proc/" + std::to_string(restarted) + "/stat").find(") Z") ==
               std::string::npos)
      << "the client of the package's files was ended";
  EXPECT_TRUE(AwaitThat([&] { return PidsRunning(root / "korvane v9.5").size() == 1; }))
      << "the restored client runs";
}

// Packages UpdateFetcher must refuse: nothing of them is installed, the
// run's log (also copied into the program folder) says why, and the failed
// window stays until the trader closes it. Each on an installation of its
// own (the run ends the client and starts none).
struct RefusedPackage {
  PackageFiles files;
  std::string digest;  // empty: the package's own
  std::string why;     // in the run's log
};

class UpdateRefusedChain : public UpdatePackagesChain {
 protected:
  void RefusesToInstall(const RefusedPackage& c) {
    ASSERT_NO_FATAL_FAILURE(ServeObjects());
    const fs::path root = inst.root();
    Publish(c.files, c.digest);
    const std::map<std::string, std::string> before = FolderContents(root);
    const std::string updateIni = e2e::FileText(root / "update.ini");
    const std::string client = e2e::FileText(root / "korvane v9.5");
    ProbePipesAside aside(root, temp_);
    ASSERT_NO_FATAL_FAILURE(ChooseTheUpdate());
    // The failed run copies its log into the program folder; its window stays.
    ASSERT_TRUE(AwaitThat([&] { return e2e::FileText(root / "log/tvupdate.log").find(c.why) != std::string::npos; }))
        << RunLogs() << "---- the program folder's copy\n" << e2e::FileText(root / "log/tvupdate.log");
    const std::vector<int> window = PidsRunning(root / "UpdateFetcher");
    ASSERT_EQ(window.size(), 1u) << "the failed window waits for the trader";
    EXPECT_TRUE(AwaitThat(ProgressWindowShown, 300)) << "the trader sees the failed window\n" << DesktopWindows();
    // The trader closes it.
    ::kill(window[0], SIGTERM);
    ASSERT_TRUE(AwaitThat([&] { return PidsRunning(root / "UpdateFetcher").empty(); })) << RunLogs();

    const std::string logs = e2e::FileText(root / "log/tvupdate.log");
    EXPECT_EQ(logs.find(e2e::Utf8(u8"更新成功")), std::string::npos) << logs;
    EXPECT_EQ(e2e::FileText(root / "update.ini"), updateIni) << "nothing installed";
    EXPECT_EQ(e2e::FileText(root / "korvane v9.5"), client);
    EXPECT_FALSE(fs::exists(root / "config/UpdateNote.txt"));
    EXPECT_FALSE(fs::exists(root.parent_path() / "Escaped.txt"));
    EXPECT_FALSE(fs::exists(root / ".update-undo"));
    EXPECT_EQ(ContentsDiffer(before, FolderContents(root)).find("missing "), std::string::npos)
        << ContentsDiffer(before, FolderContents(root));
  }
};

const PackageFiles kRefusedClient = {{"korvane v9.5", "#!/bin/sh\nexit 0\n"}, {"config/UpdateNote.txt", "fix\n"}};

class UpdateWrongDigestChain : public UpdateRefusedChain {};
TEST_F(UpdateWrongDigestChain, APackageWhoseDigestIsNotThePublishedOneInstallsNothing) {
  RefusesToInstall({kRefusedClient, Sha256HexOf("another package"), "is not the one summary.ini gives"});
}

class UpdateEscapingEntryChain : public UpdateRefusedChain {};
TEST_F(UpdateEscapingEntryChain, APackageWithAnEntryLeavingTheFolderInstallsNothing) {
  RefusesToInstall({{kRefusedClient[1], {"../Escaped.txt", "out"}}, "", "lies outside the installation's files"});
}

class UpdateClimbingEntryChain : public UpdateRefusedChain {};
TEST_F(UpdateClimbingEntryChain, APackageWithAnEntryClimbingOutThroughAFolderInstallsNothing) {
  RefusesToInstall(
      {{kRefusedClient[1], {"config/../../Escaped.txt", "out"}}, "", "lies outside the installation's files"});
}

// QuantRemover, started from the installation while the whole chain runs
// from it: every process of the installation ends, the installation folder
// goes with its uninstall entry and shortcut, and nothing else does: the
// backups beside it, a folder beside it and the folder a link inside it
// names, another desktop entry and another package's uninstall entry stay.
class QuantRemoverChain : public UpdatePackagesChain {};

TEST_F(QuantRemoverChain, TheQuantEditionGoesAndNothingElse) {
  const fs::path root = inst.root();
  const fs::path temp = temp_;
  ASSERT_EQ(fs::canonical(root).parent_path(), fs::canonical(temp));
  const fs::path home = temp / "home";
  fs::create_directories(home / ".config");
  const fs::path apps = home / ".local/share/applications";
  fs::create_directories(apps);
  std::ofstream(apps / "korvane.desktop") << "[Desktop Entry]\nName=korvane\n";
  std::ofstream(apps / "other.desktop") << "[Desktop Entry]\nName=other\n";
  fs::create_directories(temp / "ZurazUruvev/9.5.1.1_20261230120000");
  std::ofstream(temp / "ZurazUruvev/9.5.1.1_20261230120000/update.ini") << "[version]\ncur=9.5.1.1\n";
  fs::create_directories(temp / "beside");
  std::ofstream(temp / "beside/keep.txt") << "mine";
  fs::create_directory_symlink(temp / "beside", root / "beside-link");
  // The uninstall entries, in the key store of the test's own home.
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ASSERT_TRUE(platform::KeyStoreWrite(key + "Quant_000105v9.5", "Shortcut", (apps / "korvane.desktop").string()));
  ASSERT_TRUE(platform::KeyStoreWrite(key + "Quant_000106v9.5", "Shortcut", (apps / "other.desktop").string()));
  const std::vector<int> running = {inst.ClientPid(), inst.HostPid(), inst.SimfrontPid()};
  for (int pid : running) ASSERT_GT(pid, 0);

  // Without a display its final message goes to standard output.
  const std::string out = (temp / "remover.out").string();
  std::string error;
  std::unique_ptr<platform::Process> remover = platform::Process::Spawn(
      "/usr/bin/env",
      {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "HOME=" + home.string(),
       "XDG_CONFIG_HOME=" + (home / ".config").string(), "XDG_DATA_HOME=", (root / "QuantRemover").string()},
      temp.string(), &error, {}, out);
  ASSERT_NE(remover, nullptr) << error;
  ASSERT_TRUE(remover->Wait(240000)) << e2e::FileText(out);
  EXPECT_EQ(remover->ExitCode(), 0);
  const std::string said = e2e::FileText(out);
  EXPECT_NE(said.find(e2e::Utf8(u8"卸载成功")), std::string::npos) << said;

  EXPECT_FALSE(fs::exists(fs::symlink_status(root))) << said;
  for (int pid : running)
    EXPECT_TRUE(AwaitThat([&] {
      const std::string stat = e2e::FileText("/proc/" + std::to_string(pid) + "/stat");
      return stat.empty() || stat.find(") Z") != std::string::npos;
    }, 100)) << "process " << pid << " of the installation still runs";
  EXPECT_FALSE(fs::exists(apps / "korvane.desktop"));
  EXPECT_TRUE(fs::exists(apps / "other.desktop"));
  std::string value;
  EXPECT_FALSE(platform::KeyStoreRead(key + "Quant_000105v9.5", "Shortcut", value));
  EXPECT_TRUE(platform::KeyStoreRead(key + "Quant_000106v9.5", "Shortcut", value));
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(e2e::FileText(temp / "beside/keep.txt"), "mine");
  EXPECT_EQ(e2e::FileText(temp / "ZurazUruvev/9.5.1.1_20261230120000/update.ini"), "[version]\ncur=9.5.1.1\n");
  EXPECT_NE(said.find("are kept"), std::string::npos) << said;
}

}  // namespace
