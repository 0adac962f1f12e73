// QuantRemover's steps, in the order the program runs them: the package code
// and language, the uninstall entry and the shortcut it names, stopping what
// runs from the installation, removing the installation folder, and the
// texts of the final message. Every step goes on after a failure of the one
// before; what a step leaves undone is said on standard error.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quantremover {

// The client's program in the installation folder.
inline constexpr const char* kClientName = "korvane v9.5";
inline constexpr const char* kRemoverName = "QuantRemover";

struct MessageTexts {
  std::wstring text, caption;
};
// "卸载成功"/"消息" for Simplified Chinese, "Uninstall Success"/"Tip" for
// English and Traditional Chinese.
MessageTexts TextsFor(std::uint16_t language);

// A package code may name a key only when it is 1-99 letters and digits.
bool PackageNamesAKey(const std::string& package);
// "HKEY_LOCAL_MACHINE\SOFTWARE\[Wow6432Node\]Microsoft\Windows\CurrentVersion\
// Uninstall\Quant_<package>v9.5".
std::string UninstallKey(const std::string& package, bool wow64);
// A 64-bit machine (x86_64, aarch64): the key lies under Wow6432Node.
bool NativeIs64Bit();

// The folders a desktop entry of the edition may lie in: the user's
// applications folder (${XDG_DATA_HOME:-~/.local/share}/applications) and
// the desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop).
std::vector<std::string> ShortcutFolders();
// True when `path` may be removed as the edition's shortcut: its parent's
// real path is one of ShortcutFolders' and the entry itself (not followed)
// is a regular file or a link, named "*.desktop". Else false and why.
bool ShortcutMayGo(const std::string& path, std::string* why);

// Step 2: reads `Shortcut` of the edition's key, removes that entry when
// ShortcutMayGo allows it, then deletes the key. Nothing when the store does
// not open or the package code names no key.
void RemoveUninstallEntry(const std::string& package, bool wow64);

// The user's processes, QuantRemover's own left out, whose executable lies
// under `folder` (a deleted file's path included); the client first.
std::vector<pid_t> ProcessesUnder(const std::string& folder);
// Step 3: each of them gets SIGTERM and up to waitMs to end, then SIGKILL
// and up to waitMs again. True when none runs any more.
bool StopProcessesUnder(const std::string& folder, int waitMs);

// Step 4: removes the installation folder `programDir` when it holds the
// client and QuantRemover as regular files and is neither "/" nor `home`;
// links inside go as links, no other file system is entered. The backup
// folder ZurazUruvev beside it is kept (and named on standard error).
bool RemoveInstallation(const std::string& programDir, const std::string& home);

struct RunSetup {
  std::string programDir;  // the folder QuantRemover runs from
  std::string home;        // the user's home folder
  std::string package;
  std::uint16_t language = 2052;
  bool wow64 = true;
  int waitMs = 5000;
};
// Steps 2-4 in order (the fonts of the message are loaded before the
// removal); the message to show.
MessageTexts Run(const RunSetup& setup);

}  // namespace quantremover
