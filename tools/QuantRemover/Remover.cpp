/*
 * Takes an installed edition off the machine in a fixed order. Run removes the uninstall entry
 * with its shortcut, stops the programs running from the folder, loads the fonts for the final
 * message and then deletes the folder tree, provided that none of those programs is left. Shortcut
 * and folder are checked before they are deleted, and a refusal or failure is reported on standard
 * error while the remaining steps go on.
 */
#include "Remover.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "TreeWalker.h"
#include "platform/KeyStore.h"
#include "platform/gfx/Gfx.h"

namespace quantremover {

namespace {

void Say(const std::string& line) { std::fprintf(stderr, "QuantRemover: %s\n", line.c_str()); }

// Resolves links and "..". The result is empty when the path cannot be resolved, so callers test
// for that before comparing: two unresolved paths would otherwise look equal.
std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string out(real);
  std::free(real);
  return out;
}

// A variable that is unset, empty or relative gives the fallback, as the XDG base directory rules
// ask.
std::string EnvFolder(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

// XDG_DESKTOP_DIR="$HOME/Desktop" of user-dirs.dirs: "$HOME/..." or an
// absolute path; empty when the file does not name one.
std::string DesktopFromUserDirs(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    // The key has to start the line, which passes over comments and other folders; the first match
    // decides.
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With HOME at /home/user, "$HOME/Desktop" becomes /home/user/Desktop.
    if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
    return value.empty() || value[0] != '/' ? std::string() : value;
  }
  return {};
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A pidfd stays tied to one process, so a later signal cannot reach another process that was given
// the same number.
int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool SendSignal(int pidfd, int signal) {
  // ESRCH means that the process is already gone, which counts as success: the Ended that follows
  // then returns at once.
  return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0 || errno == ESRCH;
}

// True when the process behind the pidfd ended within ms.
bool Ended(int pidfd, int ms) {
  // A pidfd becomes readable when its process terminates. After an interrupted poll the wait
  // starts again with the full time.
  pollfd p{pidfd, POLLIN, 0};
  for (;;) {
    const int rc = ::poll(&p, 1, ms);
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0;
  }
}

}  // namespace

MessageTexts TextsFor(std::uint16_t language) {
  if (language == 2052) return {L"卸载成功", L"消息"};
  return {L"Uninstall Success", L"Tip"};
}

// A backslash or a blank is refused, so that the code stays within one part of the path that
// UninstallKey builds.
bool PackageNamesAKey(const std::string& package) {
  if (package.empty() || package.size() > 99) return false;
  for (unsigned char c : package)
    if (!std::isalnum(c)) return false;
  return true;
}

std::string UninstallKey(const std::string& package, bool wow64) {
  return std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\") + (wow64 ? "Wow6432Node\\" : "") +
         "Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quant_" + package + "v9.5";
}

bool NativeIs64Bit() {
  utsname name{};
  if (::uname(&name) != 0) return false;
  const std::string machine = name.machine;
  // uname names the kernel's machine, not the program's own build: x86_64 gives true, i686 false.
  // The answer decides whether the key lies under Wow6432Node.
  return machine == "x86_64" || machine == "aarch64" || machine == "ppc64le" || machine == "s390x" ||
         machine == "riscv64";
}

std::vector<std::string> ShortcutFolders() {
  const std::string home = Home();
  const std::string data = EnvFolder("XDG_DATA_HOME", home + "/.local/share");
  const std::string config = EnvFolder("XDG_CONFIG_HOME", home + "/.config");
  std::string desktop = DesktopFromUserDirs(config + "/user-dirs.dirs");
  if (desktop.empty()) desktop = home + "/Desktop";
  return {data + "/applications", desktop};
}

bool ShortcutMayGo(const std::string& path, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (path.empty() || path[0] != '/') return refuse("not an absolute path");
  const size_t slash = path.find_last_of('/');
  // For "/a.desktop" the text before the slash is empty, so the root is named outright.
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  if (!EndsWith(name, ".desktop") || name == ".desktop") return refuse("not a desktop entry");
  // Both sides are resolved before comparing, so a folder reached through a link still matches by
  // its real place.
  const std::string realParent = RealPath(parent);
  bool inPlace = false;
  for (const std::string& folder : ShortcutFolders()) {
    const std::string real = RealPath(folder);
    if (!real.empty() && real == realParent) inPlace = true;
  }
  if (!inPlace) return refuse("not in the applications or the desktop folder");
  struct stat st {};
  // lstat looks at the entry itself: a link whose target is gone passes too, and unlink later
  // removes the link, not its target.
  if (::lstat(path.c_str(), &st) != 0) return refuse(std::string("cannot read it: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return refuse("neither a file nor a link");
  return true;
}

void RemoveUninstallEntry(const std::string& package, bool wow64) {
  if (!PackageNamesAKey(package)) {
    Say("the package code \"" + package + "\" names no uninstall entry: the entry is left");
    return;
  }
  if (!platform::KeyStoreOpens()) return;
  const std::string key = UninstallKey(package, wow64);
  std::string shortcut;
  // The shortcut's path is stored in the entry, so it has to be read before the entry is deleted.
  // A shortcut that is kept does not hold back that deletion.
  if (platform::KeyStoreRead(key, "Shortcut", shortcut) && !shortcut.empty()) {
    std::string why;
    if (!ShortcutMayGo(shortcut, &why)) {
      Say("the shortcut " + shortcut + " is kept: " + why);
    } else if (::unlink(shortcut.c_str()) != 0 && errno != ENOENT) {
      Say("cannot remove the shortcut " + shortcut + ": " + std::strerror(errno));
    }
  }
  if (!platform::KeyStoreDelete(key)) Say("cannot delete the uninstall entry " + key);
}

// Finds this user's processes by the executable they run from. The folder must be a real path
// without a closing slash, since the kernel's exe links are real paths. The client comes first in
// the result, so StopProcessesUnder ends it before the others.
std::vector<pid_t> ProcessesUnder(const std::string& folder) {
  std::vector<pid_t> client, others;
  // The closing slash keeps /opt/quant2/tool from matching the folder /opt/quant.
  const std::string prefix = folder + "/";
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return {};
  while (dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Names that are not wholly a number are no processes; the remover leaves itself out, or it
    // would be stopped with the rest.
    if (pid <= 0 || *end != '\0' || pid == ::getpid()) continue;
    const std::string base = std::string("/proc/") + e->d_name;
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    char link[4096];
    const ssize_t n = ::readlink((base + "/exe").c_str(), link, sizeof link - 1);
    if (n <= 0) continue;
    std::string exe(link, static_cast<size_t>(n));
    // A program whose file is gone still names it, marked.
    if (EndsWith(exe, " (deleted)")) exe.resize(exe.size() - 10);
    if (exe.compare(0, prefix.size(), prefix) != 0) continue;
    (exe == prefix + kClientName ? client : others).push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  client.insert(client.end(), others.begin(), others.end());
  return client;
}

bool StopProcessesUnder(const std::string& folder, int waitMs) {
  for (pid_t pid : ProcessesUnder(folder)) {
    const int fd = PidFd(pid);
    if (fd < 0) continue;  // ended meanwhile
    // A process gets up to waitMs to end by itself and as long again after SIGKILL: with 5000,
    // about ten seconds at worst for each.
    if (SendSignal(fd, SIGTERM) && !Ended(fd, waitMs)) {
      Say("process " + std::to_string(pid) + " did not end on SIGTERM: killed");
      SendSignal(fd, SIGKILL);
      if (!Ended(fd, waitMs)) Say("process " + std::to_string(pid) + " still runs after SIGKILL");
    }
    ::close(fd);
  }
  // A zombie has no executable any more: what is left still runs.
  const std::vector<pid_t> left = ProcessesUnder(folder);
  for (pid_t pid : left) Say("process " + std::to_string(pid) + " of the installation still runs");
  return left.empty();
}

bool RemoveInstallation(const std::string& programDir, const std::string& home) {
  const std::string real = RealPath(programDir);
  // The root and the user's home are refused even if they hold the expected files.
  if (real.empty() || real == "/" || (!home.empty() && real == RealPath(home))) {
    Say("the folder " + programDir + " is not removed: it is not an installation folder of its own");
    return false;
  }
  // Both programs must lie there as regular files, links not counting, before the folder is taken
  // for an installation.
  for (const char* name : {kClientName, kRemoverName}) {
    struct stat st {};
    if (::lstat((real + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      Say("the folder " + real + " is not removed: it holds no " + name);
      return false;
    }
  }
  tools::TreeReport report;
  const bool ok = tools::RemoveTreeOnItsDevice(real, report);
  for (const std::string& line : report.errors) Say("not removed: " + line);
  // The backups lie beside the installation, not in it: for /opt/quant this is /opt/ZurazUruvev,
  // which the tree's removal does not touch.
  const std::string backups = real.substr(0, real.find_last_of('/')) + "/ZurazUruvev";
  struct stat st {};
  if (::lstat(backups.c_str(), &st) == 0)
    Say("the backups in " + backups + " are kept; they hold the object store's access key");
  return ok;
}

MessageTexts Run(const RunSetup& setup) {
  RemoveUninstallEntry(setup.package, setup.wow64);
  const bool stopped = StopProcessesUnder(setup.programDir, setup.waitMs);
  // The message's fonts are loaded while their aliases are still on disk.
  platform::gfx::Startup(setup.programDir + "/config/fonts.conf");
  Say("fonts from " + platform::gfx::LoadedFontsConf());
  if (stopped)
    RemoveInstallation(setup.programDir, setup.home);
  else
    Say("the installation is not removed while its programs run");
  return TextsFor(setup.language);
}

}  // namespace quantremover
