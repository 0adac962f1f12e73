// Crash handler standing in for a mini-dump: on SIGSEGV, SIGBUS, SIGFPE,
// SIGILL or SIGABRT it writes the named dump file with the signal, the
// faulting address and a backtrace (never memory contents: they hold
// passwords), then lets the process die with the signal.
#pragma once
#include <string>

namespace platform {

// dumpPath is the file the system names; it is created (mode 0600,
// replacing an old one) at crash time with async-signal-safe calls only.
// "%T" in it stands for the local time of the crash as yyyymmddhhmmss, so
// a dump folder can keep one file per crash. When the file cannot be
// created, "Failed to create dump file\n" goes to standard output.
// Replaces an earlier installation; false for an empty or too long path.
// Gives the calling thread an alternate signal stack (see below).
bool InstallCrashHandler(const std::string& dumpPath);
// Restores the signal actions that were in place before the installation.
void UninstallCrashHandler();
// A stack overflow can only be reported on a thread with an alternate
// signal stack: threads that may recurse deeply call this once when they
// start. The stack is released when the thread ends.
bool EnableCrashHandlerOnThread();

}  // namespace platform
