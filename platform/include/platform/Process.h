// Processes: spawn with an argument vector (never a shell), wait on a
// process (pidfd) possibly together with an event, terminate, list by
// executable path, and the program's own path and folder.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Event;

// The program's own executable path and its folder (no trailing '/').
std::string ExecutablePath();
std::string ExecutableFolder();
// Folder of the shared object that contains addr (a plug-in's own folder);
// the executable's folder when addr lies in the program itself.
std::string ModuleFolderOf(const void* addr);

// Splits a command-line text into its words: blanks (space, tab) separate,
// double quotes group and are removed ("" is an empty word), nothing else is
// special. Where a command line is built from pieces, split only the fixed
// text and append each inserted value (a path, a "name=value;..." list, a
// user's text) as one entry of its own, so that blanks in it never split it.
std::vector<std::string> SplitCommandLine(const std::string& text);

// A process we started or opened. Holds a pidfd, so waits and signals reach
// this process even if its id is reused later. Children we spawned are
// reaped once they end (also after this object is gone), so none stays a
// zombie. Methods may be called from several threads.
class Process {
 public:
  // Starts program (a path; a bare name is searched on PATH) with args as
  // argv[1..]; argv[0] is the program. Signal dispositions and mask are reset
  // to defaults in the child; descriptors are not inherited (all ours are
  // close-on-exec). workDir, when not empty, is the child's working folder.
  // nullptr with *error when it cannot start. extraEnv holds "NAME=value"
  // entries added to the child's copy of our environment (one replaces an
  // entry of the same name); they never appear on its command line.
  // outputFile, when not empty, receives the child's stdout and stderr
  // (created with mode 0600, appended to; the child's stdin is then
  // /dev/null); a file that cannot be opened fails the start.
  static std::unique_ptr<Process> Spawn(const std::string& program, const std::vector<std::string>& args,
                                        const std::string& workDir = "", std::string* error = nullptr,
                                        const std::vector<std::string>& extraEnv = {},
                                        const std::string& outputFile = "");
  // Opens an existing process by id; nullptr when it does not exist.
  static std::unique_ptr<Process> Open(int pid);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  int pid() const { return pid_; }
  // True when the process ended within timeoutMs (kInfinite from Sync.h
  // waits forever).
  bool Wait(uint32_t timeoutMs);
  // 0: process ended, 1: event set (consumed when auto-reset), -1: time-out
  // (or a failed wait).
  // The process is checked first when both are ready.
  int WaitWithEvent(Event* event, uint32_t timeoutMs);
  bool IsRunning();
  // Exit code of a child we spawned once it ended (128 + signal when killed);
  // -1 while running, and for processes we only opened (not our children).
  int ExitCode();
  bool Terminate();  // SIGKILL
  // Readable once the process has ended; for poll() beside other fds.
  int pollFd() const { return pidfd_; }

 private:
  Process(int pid, int pidfd, bool child) : pid_(pid), pidfd_(pidfd), child_(child) {}
  int PollEnded(int timeoutMs);  // 1 ended, 0 not yet, -1 poll failed
  void ReapLocked();
  const int pid_;
  const int pidfd_;
  const bool child_;
  std::mutex mutex_;  // guards exitCode_ and reaped_
  int exitCode_ = -1;
  bool reaped_ = false;
};

// Ids of running processes whose executable is exactly this path (compared
// after resolving links in it).
std::vector<int> FindProcessesByPath(const std::string& exePath);
// Executable path of a running process ("" when it cannot be read).
std::string ProcessExecutable(int pid);
int CurrentProcessId();

}  // namespace platform
