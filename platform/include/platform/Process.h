// Processes: spawn with an argument vector (never a shell), wait on a
// process (pidfd) possibly together with an event, terminate, list by
// executable path, and the program's own path and folder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Event;

// The program's own executable path and its folder (no trailing '/').
std::string ExecutablePath();
std::string ExecutableFolder();
// Folder of the shared object that contains addr (a plug-in's own folder).
std::string ModuleFolderOf(const void* addr);

// Splits a command-line text into its words (blanks separate; double quotes
// group). Values the caller inserts as one piece go in as one entry instead.
std::vector<std::string> SplitCommandLine(const std::string& text);

class Process {
 public:
  // Starts program with argv (argv[0] is taken from program when empty).
  // nullptr with *error when it cannot start.
  static std::unique_ptr<Process> Spawn(const std::string& program, const std::vector<std::string>& args,
                                        const std::string& workDir = "", std::string* error = nullptr);
  // Opens an existing process by id; nullptr when it does not exist.
  static std::unique_ptr<Process> Open(int pid);
  ~Process();

  int pid() const { return pid_; }
  // True when the process ended within timeoutMs (kInfinite from Sync.h
  // waits forever).
  bool Wait(uint32_t timeoutMs);
  // 0: process ended, 1: event set, -1: time-out.
  int WaitWithEvent(Event* event, uint32_t timeoutMs);
  bool IsRunning();
  // Exit code once ended (128 + signal when killed); -1 while running or unknown.
  int ExitCode();
  bool Terminate();  // SIGKILL

 private:
  Process(int pid, int pidfd, bool child) : pid_(pid), pidfd_(pidfd), child_(child) {}
  int pid_;
  int pidfd_;
  bool child_;
  int exitCode_ = -1;
  bool reaped_ = false;
};

// Ids of running processes whose executable is exactly this path.
std::vector<int> FindProcessesByPath(const std::string& exePath);
// Executable path of a running process ("" when it cannot be read).
std::string ProcessExecutable(int pid);
int CurrentProcessId();

}  // namespace platform
