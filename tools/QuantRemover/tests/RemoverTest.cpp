// QuantRemover on test installations under a temporary folder: HOME and the
// XDG folders point into it, the installation's programs are stand-ins that
// sleep (one ignoring SIGTERM), a client of the same name runs from another
// folder, and the built QuantRemover is copied into the installation and run
// from there as a process. Beside it the steps one by one: the key paths,
// the package codes that may name a key, the shortcut rules, and the folders
// that are never removed.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Remover.h"
#include "platform/KeyStore.h"

namespace quantremover {
namespace {

namespace fs = std::filesystem;

// This file's plain literals are GB18030; the program speaks UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A file that is missing or cannot be opened reads as an empty text, so comparing the result with
// the expected content also proves that the file is still there.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of its statement, so the whole text is in the
// file before the next step looks at it.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Reads a pipe to its end.
std::string Drain(int fd) {
  // Zero from read, meaning that every write end is closed, or an error other than EINTR ends the
  // loop. The descriptor belongs to this function from the call on and is closed here.
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) out.append(buf, size_t(n));
  ::close(fd);
  return out;
}

// Each test gets its own temporary root. The environment is changed for the whole test process,
// because both the steps called directly and the QuantRemover started as a child read it, so
// TearDown has to put it back.
class QuantRemoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/korvane-remover-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    home_ = root_ / "home";
    inst_ = root_ / "korvane";
    fs::create_directories(home_ / ".local/share/applications");
    fs::create_directories(home_ / "Desktop");
    // The old values are copied before the first setenv, which may invalidate what getenv
    // returned. `had` keeps a variable that was unset apart from one that was empty.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LANG", "LC_ALL", "LC_MESSAGES"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both must be gone for LANG to choose
    // the language of the message.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "zh_CN.UTF-8", 1);
  }
  void TearDown() override {
    // The programs still listed are killed and reaped first, which leaves none of them running
    // from the folder that is deleted below.
    for (pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    for (const auto& s : saved_) {
      if (s.had)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
    // The unmount comes before remove_all, since a mount point cannot be removed while something
    // is mounted on it. MNT_DETACH takes the mount out of the tree even while it is in use.
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The installation: the client and QuantRemover as programs, the server
  // side's programs, the fonts configuration and the backups beside it.
  void MakeInstallation() {
    fs::create_directories(inst_ / "config");
    fs::create_directories(inst_ / "server");
    fs::create_directories(inst_ / "Zudev");
    // copy_file throws when its target exists, so a test may call MakeInstallation a second time
    // only after the first installation has gone.
    fs::copy_file(QUANTREMOVER_SLEEPER, inst_ / kClientName);
    fs::copy_file(std::string(KORVANE_DIST) + "/QuantRemover", inst_ / kRemoverName);
    for (const char* name : {"server/ServiceHost", "simfront", "Zudev/StrategyHost"})
      fs::copy_file(QUANTREMOVER_SLEEPER, inst_ / name);
    fs::copy_file(std::string(KORVANE_DIST) + "/config/fonts.conf", inst_ / "config/fonts.conf");
    Write(inst_ / "log/client.log", "a day of trading\n");
    Write(root_ / "ZurazUruvev/20261228/korvane v9.5", "backup");
  }
  // Starts a program and waits until it is ready to be stopped (its
  // SIGTERM handling set up: the stand-in says "ready").
  pid_t Start(const fs::path& program, bool ignoreTerm = false) {
    // The child's standard output becomes the write end. Both original descriptors close at exec
    // through O_CLOEXEC, while the copy made by dup2 lacks that flag and stays open.
    int ready[2];
    EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(ready[1], 1);
      const char* mode = ignoreTerm ? "ignore-term" : "plain";
      ::execl(program.c_str(), program.c_str(), mode, nullptr);
      ::_exit(127);
    }
    ::close(ready[1]);
    char c[6] = {};
    EXPECT_EQ(::read(ready[0], c, 5), 5) << program;
    ::close(ready[0]);
    children_.push_back(pid);
    return pid;
  }
  // How a started program ended: "term", "kill", "running" or "other".
  std::string Ending(pid_t pid) {
    int status = 0;
    // The started programs are children of the test, so one that was stopped stays a zombie with
    // its status until this call collects it. WNOHANG gives 0 for one that still runs.
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == 0) return "running";
    // A reaped pid leaves the list, because its number may be given to another process before
    // TearDown sends its SIGKILLs.
    children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
    if (got == pid && WIFSIGNALED(status)) return WTERMSIG(status) == SIGTERM ? "term" : WTERMSIG(status) == SIGKILL ? "kill" : "other";
    return "other";
  }
  // An exitCode of -1 means that the program did not exit by itself, for instance because a signal
  // ended it; 127 means that it could not be started.
  struct Outcome {
    int exitCode = -1;
    std::string out, err;
  };
  // Runs the installation's QuantRemover without a display.
  Outcome RunRemover(const fs::path& program) {
    int out[2], err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      // The child changes its own copy of the environment only, so the test process keeps its
      // display variables.
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
      ::chdir("/");
      ::execl(program.c_str(), program.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Outcome o;
    // Both pipes are emptied at the same time and before waitpid. Read one after the other, a full
    // error pipe would block QuantRemover while the test waited for the end of its output. o.err
    // is read only after the join.
    std::thread errors([&] { o.err = Drain(err[0]); });
    o.out = Drain(out[0]);
    errors.join();
    int status = 0;
    ::waitpid(pid, &status, 0);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
  }

  // The name is a pointer to one of SetUp's string literals and so stays valid; the value is a
  // copy.
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  fs::path root_, home_, inst_;
  std::vector<Saved> saved_;
  // Programs begun by Start and not yet reaped by Ending.
  std::vector<pid_t> children_;
  // Empty unless a mount succeeded; TearDown unmounts only what is named here.
  std::string mounted_;
};

TEST_F(QuantRemoverTest, TheInstallationGoesWithItsEntryShortcutAndProgramsAndNothingElse) {
  MakeInstallation();
  const fs::path shortcut = home_ / ".local/share/applications/korvane.desktop";
  Write(shortcut, "[Desktop Entry]\nName=korvane\n");
  // Both forms of the key exist before the run, so removing the wrong one, or both, shows in the
  // checks below.
  ASSERT_TRUE(platform::KeyStoreWrite(UninstallKey("000105", true), "Shortcut", shortcut.string()));
  ASSERT_TRUE(platform::KeyStoreWrite(UninstallKey("000105", false), "Shortcut", "/kept"));
  // Outside the installation: a folder a link inside it names, and a client
  // of the same name run from elsewhere.
  Write(root_ / "outside/keep.txt", "mine");
  // If the removal followed this link, it would delete keep.txt in the folder outside.
  fs::create_directory_symlink(root_ / "outside", inst_ / "outside-link");
  fs::create_directories(root_ / "elsewhere");
  fs::copy_file(QUANTREMOVER_SLEEPER, root_ / "elsewhere" / kClientName);

  const pid_t client = Start(inst_ / kClientName);
  // This one survives the first signal, so the run lasts through the wait that comes before
  // SIGKILL.
  const pid_t host = Start(inst_ / "server/ServiceHost", /*ignoreTerm=*/true);
  const pid_t simfront = Start(inst_ / "simfront");
  const pid_t strategy = Start(inst_ / "Zudev/StrategyHost");
  // Only the folder tells this program from the client above; choosing processes by file name
  // would stop it too.
  const pid_t other = Start(root_ / "elsewhere" / kClientName);

  // QuantRemover deletes the folder that holds its own executable, which Linux permits while the
  // program runs.
  const Outcome o = RunRemover(inst_ / kRemoverName);
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, Utf8(u8"卸载成功\n")) << "no display: the message on standard output";

  EXPECT_EQ(Ending(client), "term");
  EXPECT_EQ(Ending(host), "kill") << "ignoring SIGTERM, it is killed after its wait";
  EXPECT_EQ(Ending(simfront), "term");
  EXPECT_EQ(Ending(strategy), "term");
  EXPECT_EQ(Ending(other), "running") << "a client of another folder is not the installation's";

  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(inst_))) << o.err;
  EXPECT_FALSE(fs::exists(shortcut));
  std::string value;
  EXPECT_FALSE(platform::KeyStoreRead(UninstallKey("000105", true), "Shortcut", value));
  EXPECT_TRUE(platform::KeyStoreRead(UninstallKey("000105", false), "Shortcut", value))
      << "a 64-bit machine's entry lies under Wow6432Node alone";
  EXPECT_EQ(Read(root_ / "outside/keep.txt"), "mine") << "a link inside goes as a link";
  EXPECT_EQ(Read(root_ / "ZurazUruvev/20261228/korvane v9.5"), "backup");
  EXPECT_NE(o.err.find((root_ / "ZurazUruvev").string() + " are kept"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("fonts from " + (inst_ / "config/fonts.conf").string()), std::string::npos)
      << "the message's fonts are the installation's own: " << o.err;
}

// The cases go from no key store, over a store without the edition's key, to a key without a
// Shortcut value. None of these may keep the later steps from running.
TEST_F(QuantRemoverTest, WithoutAnEntryOrItsShortcutTheRestStillRunsAndTheLanguageChoosesTheText) {
  const struct {
    const char* lang;
    bool store, key;
    const char8_t* message;
  } cases[] = {{"en_US.UTF-8", false, false, u8"Uninstall Success\n"},
               {"zh_TW.UTF-8", true, false, u8"Uninstall Success\n"},
               {"zh_CN.UTF-8", true, true, u8"卸载成功\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // QuantRemover inherits this through fork and execl, so the value must be set before
    // RunRemover.
    setenv("LANG", c.lang, 1);
    std::error_code ec;
    // The key store of the case before lies under this folder, and its keys must not reach the
    // next case.
    fs::remove_all(home_ / ".config", ec);
    // An unrelated key is enough to make the store exist, and it must outlive the run.
    if (c.store) ASSERT_TRUE(platform::KeyStoreWrite("HKEY_CURRENT_USER\\Unrelated", "Shortcut", "/x"));
    // The key gets a DisplayName but no Shortcut: there is no entry to remove, yet the key itself
    // still has to go.
    if (c.key) ASSERT_TRUE(platform::KeyStoreWrite(UninstallKey("000105", true), "DisplayName", "korvane"));
    MakeInstallation();
    const pid_t client = Start(inst_ / kClientName);
    const Outcome o = RunRemover(inst_ / kRemoverName);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, Utf8(c.message));
    EXPECT_EQ(Ending(client), "term");
    EXPECT_FALSE(fs::exists(inst_)) << o.err;
    std::string value;
    // In the first two cases this key never existed; the third is the one that shows its deletion.
    EXPECT_FALSE(platform::KeyStoreRead(UninstallKey("000105", true), "DisplayName", value));
    if (c.store) EXPECT_TRUE(platform::KeyStoreRead("HKEY_CURRENT_USER\\Unrelated", "Shortcut", value));
    // QuantRemover keeps the backups, so the test clears them between the cases.
    fs::remove_all(root_ / "ZurazUruvev", ec);
  }
}

TEST_F(QuantRemoverTest, AFolderThatIsNoInstallationOfItsOwnIsNeverRemoved) {
  // The program copied into a folder that lacks the client: it stops
  // nothing it should not and removes nothing.
  fs::create_directories(root_ / "tools");
  fs::copy_file(std::string(KORVANE_DIST) + "/QuantRemover", root_ / "tools" / kRemoverName);
  Write(root_ / "tools/notes.txt", "keep");
  const Outcome o = RunRemover(root_ / "tools" / kRemoverName);
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(Read(root_ / "tools/notes.txt"), "keep");
  EXPECT_NE(o.err.find("holds no korvane v9.5"), std::string::npos) << o.err;

  // The home folder, even holding both programs, and "/".
  fs::copy_file(QUANTREMOVER_SLEEPER, home_ / kClientName);
  fs::copy_file(QUANTREMOVER_SLEEPER, home_ / kRemoverName);
  EXPECT_FALSE(RemoveInstallation(home_.string(), home_.string()));
  EXPECT_TRUE(fs::exists(home_ / kClientName));
  EXPECT_FALSE(RemoveInstallation("/", home_.string()));
  // A link named like a program does not make a folder an installation.
  fs::create_directories(root_ / "linked");
  // The link leads to a real program, so a check that followed links would accept it. QuantRemover
  // beside it is a regular file, which leaves the linked client as the one reason to refuse.
  fs::create_symlink(QUANTREMOVER_SLEEPER, root_ / "linked" / kClientName);
  fs::copy_file(QUANTREMOVER_SLEEPER, root_ / "linked" / kRemoverName);
  EXPECT_FALSE(RemoveInstallation((root_ / "linked").string(), home_.string()));
  EXPECT_TRUE(fs::exists(root_ / "linked" / kRemoverName));
}

TEST_F(QuantRemoverTest, AnotherFileSystemMountedInsideIsLeftWhole) {
  MakeInstallation();
  fs::create_directories(inst_ / "data");
  // Mounting needs a privilege that ordinary users lack, so without it the test is skipped and
  // does not fail.
  if (::mount("tmpfs", (inst_ / "data").c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a file system here (needs the right to): " << std::strerror(errno);
  mounted_ = (inst_ / "data").string();
  // Written after the mount, the file lies on the mounted file system and not in the folder
  // beneath it.
  Write(inst_ / "data/orders.dat", "held");
  EXPECT_FALSE(RemoveInstallation(inst_.string(), home_.string())) << "not all of it could go";
  EXPECT_EQ(Read(inst_ / "data/orders.dat"), "held");
  EXPECT_FALSE(fs::exists(inst_ / kClientName)) << "the rest went";
}

TEST_F(QuantRemoverTest, TheKeyPathsAndThePackageCodesThatMayNameAKey) {
  EXPECT_EQ(UninstallKey("000105", true),
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quant_000105v9.5");
  EXPECT_EQ(UninstallKey("000150", false),
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quant_000150v9.5");
  // 99 and 100 characters stand on either side of the length limit. The other refused codes are
  // the empty one and those with a character that is no letter or digit, among them the backslash
  // that separates the parts of a key path.
  const struct {
    std::string code;
    bool names;
  } codes[] = {{"000105", true},  {"abcXYZ09", true},         {std::string(99, '7'), true}, {"", false},
               {std::string(100, '7'), false}, {"0001 05", false}, {"..\\x", false},           {"00]\n[x", false}};
  for (const auto& c : codes) EXPECT_EQ(PackageNamesAKey(c.code), c.names) << c.code;

  // The 32-bit choice removes the plain key and leaves Wow6432Node's; a
  // package code that names no key touches neither.
  ASSERT_TRUE(platform::KeyStoreWrite(UninstallKey("000105", false), "DisplayName", "a"));
  ASSERT_TRUE(platform::KeyStoreWrite(UninstallKey("000105", true), "DisplayName", "b"));
  std::string value;
  // This call and the next differ only in the code, so the key surviving the first and not the
  // second is due to the check of the code.
  RemoveUninstallEntry("0001 05", false);
  EXPECT_TRUE(platform::KeyStoreRead(UninstallKey("000105", false), "DisplayName", value));
  RemoveUninstallEntry("000105", false);
  EXPECT_FALSE(platform::KeyStoreRead(UninstallKey("000105", false), "DisplayName", value));
  EXPECT_TRUE(platform::KeyStoreRead(UninstallKey("000105", true), "DisplayName", value));
  // A wide literal does not depend on the encoding of the plain ones, so it is compared without
  // Utf8.
  EXPECT_EQ(TextsFor(2052).caption, L"消息");
  EXPECT_EQ(TextsFor(1028).caption, L"Tip");
  EXPECT_EQ(TextsFor(1033).text, L"Uninstall Success");
}

TEST_F(QuantRemoverTest, OnlyADesktopEntryInTheApplicationsOrDesktopFolderIsRemoved) {
  const fs::path apps = home_ / ".local/share/applications";
  Write(home_ / ".bashrc", "export PATH\n");
  Write(apps / "korvane.desktop", "[Desktop Entry]\n");
  Write(home_ / "Desktop/korvane.desktop", "[Desktop Entry]\n");
  // The link may go, but .bashrc behind it must stay with its content, which is checked after the
  // loop.
  fs::create_symlink(home_ / ".bashrc", apps / "k.desktop");
  Write(apps / "x.txt", "not an entry");
  Write(root_ / "elsewhere/korvane.desktop", "[Desktop Entry]\n");
  // A folder with a fitting name in a fitting place is refused for its type alone.
  fs::create_directories(apps / "folder.desktop");
  const struct {
    fs::path path;
    bool goes;
  } cases[] = {
      {apps / "korvane.desktop", true},
      {home_ / "Desktop/korvane.desktop", true},
      {apps / "k.desktop", true},  // the link, never what it names
      {home_ / ".bashrc", false},
      {apps.string() + "/../../.bashrc", false},
      {apps / "x.txt", false},
      {root_ / "elsewhere/korvane.desktop", false},
      {apps / "folder.desktop", false},
      {"relative/korvane.desktop", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    // Each pass writes the key anew, because RemoveUninstallEntry deletes it even when it leaves
    // the shortcut in place.
    ASSERT_TRUE(platform::KeyStoreWrite(UninstallKey("000105", true), "Shortcut", c.path.string()));
    // Some paths name nothing on the disk, such as the relative one, so what is expected depends
    // on what was there before. For x.txt, was is true and goes is false, so it must remain; for
    // korvane.desktop both are true, so it must be gone.
    const bool was = fs::exists(fs::symlink_status(c.path));
    RemoveUninstallEntry("000105", true);
    EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), was && !c.goes);
  }
  EXPECT_EQ(Read(home_ / ".bashrc"), "export PATH\n");

  // A desktop folder named in user-dirs.dirs replaces ~/Desktop.
  const std::string desk = Utf8(u8"桌面");
  // The value holds $HOME literally, as such files do, so the reader has to expand it before it
  // can compare folders.
  Write(home_ / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/" + desk + "\"\n");
  fs::create_directories(home_ / desk);
  Write(home_ / desk / "korvane.desktop", "[Desktop Entry]\n");
  // A new entry is needed because the loop has removed korvane.desktop from this folder. It is a
  // regular file with a fitting name, so its folder is what refuses it.
  Write(home_ / "Desktop/again.desktop", "[Desktop Entry]\n");
  std::string why;
  EXPECT_TRUE(ShortcutMayGo((home_ / desk / "korvane.desktop").string(), &why)) << why;
  EXPECT_FALSE(ShortcutMayGo((home_ / "Desktop/again.desktop").string(), &why));
  // XDG_DATA_HOME moves the applications folder.
  setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  Write(root_ / "data/applications/korvane.desktop", "[Desktop Entry]\n");
  EXPECT_TRUE(ShortcutMayGo((root_ / "data/applications/korvane.desktop").string(), &why)) << why;
  EXPECT_FALSE(ShortcutMayGo((apps / "korvane.desktop").string(), &why));
}

}  // namespace
}  // namespace quantremover
