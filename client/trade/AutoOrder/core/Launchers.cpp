/*
 * Both menu commands follow one path: resolve the installation folder and the main form, get the
 * trader's decision, check that UpdateFetcher can be executed, then end the strategy hosts and run
 * it. The check comes before the ending so that no strategy is stopped for a program that cannot
 * start. Nothing is remembered between calls; files and processes are looked up afresh. A true
 * result means the request was taken up, not that UpdateFetcher succeeded, as its outcome is not
 * passed on.
 */
#include "Launchers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "AutoOrder.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "RollBackWin.h"
#include "Texts.h"
#include "Utf8Codec.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

constexpr int kMaxRounds = 50;
constexpr std::uint32_t kEndWaitMs = 5000;

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // A folder can carry the execute bit too, so access alone would let it through; S_ISREG keeps it
  // out. stat follows links, so a link to a regular file passes.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The process of this id runs `exe` (links resolved) under our own user.
bool IsOwnProcessOf(int pid, const std::string& exe) {
  struct stat st {};
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  const std::string running = platform::ProcessExecutable(pid);
  // realpath allocates the buffer, hence the free below. It gives null when the path cannot be
  // resolved, and the path as passed in is then compared.
  char* real = ::realpath(exe.c_str(), nullptr);
  const std::string want = real != nullptr ? real : exe;
  std::free(real);
  // Linux adds this suffix to a process's executable link once the file is unlinked, so a host
  // whose file was replaced while it ran still counts.
  return running == want || running == want + " (deleted)";
}

std::string ProgramFolder() { return platform::ExecutableFolder(); }

VLForm* MainShellForm() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

}  // namespace

int EndStrategyProcesses(const std::string& programDir, const ProcessFinder& find) {
  const std::string host = programDir + "/Zudev/StrategyHost";
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return 0;
  const ProcessFinder finder = find ? find : [](const std::string& path) { return platform::FindProcessesByPath(path); };
  int ended = 0;
  // One pass is not enough: a host may start during the search, or outlive its wait. A single
  // process that never ends can hold the caller for 50 waits of 5000 ms, about 250 seconds.
  for (int round = 0; round < kMaxRounds; ++round) {
    const std::vector<int> found = finder(host);
    if (found.empty()) return ended;
    for (int pid : found) {
      // The handle is taken before the identity check. The other way round, the id could pass to
      // another program between the check and the opening.
      std::unique_ptr<platform::Process> process = platform::Process::Open(pid);
      // Ended meanwhile, or its id taken by another program since the search
      // (the handle now holds whichever process has the id), or not ours.
      if (!process || !IsOwnProcessOf(pid, host)) continue;
      process->Terminate();
      if (process->Wait(kEndWaitMs)) ++ended;
    }
  }
  AutoOrderLog().Line(("strategy processes of " + host + " still run after " + std::to_string(kMaxRounds) +
                       " rounds: the launcher goes on")
                          .c_str());
  return ended;
}

bool RunUpdateFetcher(const std::string& programDir, const std::vector<std::string>& args) {
  const std::string program = programDir + "/UpdateFetcher";
  if (!IsExecutableFile(program)) return false;
  std::string error;
  std::unique_ptr<platform::Process> process = platform::Process::Spawn(program, args, "", &error);
  if (!process) {
    AutoOrderLog().Line(("cannot start " + program + ": " + error).c_str());
    return false;
  }
  process->Wait(platform::kInfinite);
  return true;
}

bool UpdateLauncher(const std::string& programDir, VLForm* mainForm) {
  // Without FuncPanels' box the trader cannot be asked: no answer is no
  // agreement to end the strategies.
  if (GetServices().messageBox == nullptr) {
    AutoOrderLog().Line("the update is not started: there is no message box to ask the trader");
    return false;
  }
  // Answer 0 is agreement, but ShowMsgBox also returns 0 when there is no box, so the null test
  // above must stay in front.
  if (ShowMsgBox(mainForm, 1609, 2) != 0) return false;
  if (!IsExecutableFile(programDir + "/UpdateFetcher")) {
    AutoOrderLog().Line(("the update is not started: " + programDir + "/UpdateFetcher is missing").c_str());
    return true;
  }
  EndStrategyProcesses(programDir);
  RunUpdateFetcher(programDir, {"local", "backup"});
  return true;
}

bool RollBackLauncher(const std::string& programDir, VLForm* mainForm) {
  if (mainForm == nullptr) return false;
  std::wstring chosen;
  // The window gets the address of a local, which works because ShowDlg returns only after the
  // modal run. If the name is still empty then, RestoreBackup returns false.
  RollBackWin* window = new RollBackWin(mainForm, programDir, &chosen);
  window->SetSize(320, 240);
  window->SetTitle(GetLangText(1605));
  window->ShowDlg();  // the window is gone once its run has ended
  return RestoreBackup(programDir, chosen);
}

bool RestoreBackup(const std::string& programDir, const std::wstring& name) {
  if (name.empty()) return false;
  if (!IsExecutableFile(programDir + "/UpdateFetcher")) {
    AutoOrderLog().Line(("the restore is not started: " + programDir + "/UpdateFetcher is missing").c_str());
    return true;
  }
  EndStrategyProcesses(programDir);
  RunUpdateFetcher(programDir, {"local", "restore", korvane::common::WideToUtf8String(name)});
  return true;
}

bool UpdateCommand(int, void*, std::int64_t, std::int64_t) { return UpdateLauncher(ProgramFolder(), MainShellForm()); }

bool RollBackCommand(int, void*, std::int64_t, std::int64_t) {
  return RollBackLauncher(ProgramFolder(), MainShellForm());
}

}  // namespace autoorder
