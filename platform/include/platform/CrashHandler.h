// Crash handler standing in for a mini-dump: on SIGSEGV, SIGBUS, SIGFPE,
// SIGILL or SIGABRT it writes the named dump file with the signal, the
// faulting address and a backtrace (never memory contents: they hold
// passwords), then lets the process die with the signal.
#pragma once
#include <string>

namespace platform {

// dumpPath is the file the system names; it is opened at crash time with
// async-signal-safe calls only. Replaces an earlier installation.
bool InstallCrashHandler(const std::string& dumpPath);
void UninstallCrashHandler();

}  // namespace platform
