/*
 * Writes a crash report when the process gets a fatal signal, then lets that signal end it.
 * InstallCrashHandler prepares the path, the UTC offset and the unwinder before it registers
 * OnCrash, which only reads them. OnCrash lets one thread claim the crash, has WriteDump write the
 * report and backtrace, and ends through DieBySignal. Alternate signal stacks belong to single
 * threads, so EnableCrashHandlerOnThread has to run on each further thread that needs one.
 */
#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

// Everything reached from OnCrash is async-signal-safe: no allocation, no
// stdio, no locks. State it reads is set up before the handler is installed.

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kMaxPath = 4096;
// Has to hold the handler's frames: WriteDump alone declares more than 6 KB of path, name, frame
// and text buffers.
constexpr size_t kAltStackSize = 128 * 1024;
constexpr int kMaxFrames = 128;

char gDumpPath[kMaxPath];
long gUtcOffset = 0;  // seconds east of UTC when installed
// Same order as kSignals; meaningful only while gInstalled is true.
struct sigaction gPrevious[kSignalCount];
bool gInstalled = false;
std::mutex gInstallMutex;  // install and uninstall only, never the handler
// Zero until the first crash, then the id of the thread that writes the dump.
std::atomic<pid_t> gCrashingThread{0};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Text assembled in a fixed buffer and written with write(2).
class SafeWriter {
 public:
  explicit SafeWriter(int fd) : fd_(fd) {}
  ~SafeWriter() { Flush(); }

  SafeWriter& Text(const char* s) {
    while (*s) Put(*s++);
    return *this;
  }
  SafeWriter& Dec(long long v) {
    char digits[24];
    int n = 0;
    // Negated as unsigned, since the smallest long long has no positive counterpart.
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) Put('-');
    while (n > 0) Put(digits[--n]);
    return *this;
  }
  SafeWriter& Hex(uintptr_t v) {
    Text("0x");
    // Prints leading zeros too, so on a 64-bit system an address has 16 digits.
    for (int shift = static_cast<int>(sizeof v * 8) - 4; shift >= 0; shift -= 4)
      Put("0123456789abcdef"[(v >> shift) & 0xF]);
    return *this;
  }
  // Continues after partial writes and interruptions. On any other failure the rest is dropped, so
  // a full disk cannot hold up the crash path, and Put finds room again either way.
  void Flush() {
    size_t done = 0;
    while (done < used_) {
      const ssize_t n = write(fd_, buf_ + done, used_ - done);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      done += static_cast<size_t>(n);
    }
    used_ = 0;
  }

 private:
  void Put(char c) {
    if (used_ == sizeof buf_) Flush();
    buf_[used_++] = c;
  }
  // Borrowed: the destructor flushes but leaves closing to the caller.
  int fd_;
  char buf_[512];
  size_t used_ = 0;
};

// Local civil time from the offset taken at installation: localtime_r may
// read time-zone files and take locks.
void LocalStamp(char out[15]) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long secs = static_cast<long long>(now.tv_sec) + gUtcOffset;
  long long days = secs / 86400;
  long long sod = secs % 86400;
  // Division truncates toward zero, so a time before 1970 needs a step back: -1 second becomes day
  // -1, second 86399.
  if (sod < 0) {
    sod += 86400;
    --days;
  }
  // Counts days from 1 March of year 0, so that a leap day falls at the end of its year, in eras
  // of 400 years. Day 0 gives z = 719468, era 4, yoe 369, doy 306 and mp 10, which is 1 January
  // 1970.
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const long long parts[] = {year, month, day, sod / 3600, sod / 60 % 60, sod % 60};
  const int widths[] = {4, 2, 2, 2, 2, 2};
  int pos = 0;
  // Each number is filled from its last digit and zero-padded; 14 digits and the terminator use
  // all 15 bytes of out.
  for (int i = 0; i < 6; ++i) {
    long long v = parts[i];
    for (int w = widths[i] - 1; w >= 0; --w) {
      out[pos + w] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    pos += widths[i];
  }
  out[pos] = '\0';
}

// gDumpPath with "%T" replaced by the local time.
void DumpPathNow(char* out, size_t size) {
  char stamp[15];
  LocalStamp(stamp);
  size_t o = 0;
  for (size_t i = 0; gDumpPath[i] != '\0' && o + 1 < size; ++i) {
    // Looking one ahead stays within the string, as the next character is at worst the terminator.
    if (gDumpPath[i] == '%' && gDumpPath[i + 1] == 'T') {
      for (size_t s = 0; stamp[s] != '\0' && o + 1 < size; ++s) out[o++] = stamp[s];
      ++i;
    } else {
      out[o++] = gDumpPath[i];
    }
  }
  out[o] = '\0';
}

uintptr_t InstructionPointer(const void* context) {
  if (context == nullptr) return 0;
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

void WriteDump(int sig, const siginfo_t* info, const void* context, pid_t tid) {
  char path[kMaxPath + 32];
  DumpPathNow(path, sizeof path);
  // An earlier report of the same name is overwritten, a symbolic link as the last path component
  // is refused, and only the owner may read the file.
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SafeWriter(STDOUT_FILENO).Text("Failed to create dump file\n");
    return;
  }
  {
    SafeWriter w(fd);
    w.Text("Korvane crash report\n");
    char exe[1024];
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink adds no terminator; on failure len is -1 and the name becomes empty.
    exe[len > 0 ? len : 0] = '\0';
    w.Text("program: ").Text(exe).Text("\n");
    w.Text("pid: ").Dec(getpid()).Text("\ntid: ").Dec(tid).Text("\n");
    char stamp[15];
    LocalStamp(stamp);
    w.Text("time: ").Text(stamp).Text("\n");
    w.Text("signal: ").Dec(sig).Text(" ").Text(SignalName(sig)).Text("\n");
    if (info != nullptr) {
      w.Text("code: ").Dec(info->si_code).Text("\n");
      // A positive code comes from the kernel, for which the fault address is meaningful. With
      // kill, raise or abort the sender's pid is reported instead, as si_addr and si_pid can share
      // storage.
      if (info->si_code > 0) {
        w.Text("address: ").Hex(reinterpret_cast<uintptr_t>(info->si_addr)).Text("\n");
      } else {
        w.Text("address: none (sent by pid ").Dec(info->si_pid).Text(")\n");
      }
    }
    w.Text("ip: ").Hex(InstructionPointer(context)).Text("\nbacktrace:\n");
  }
  void* frames[kMaxFrames];
  // The writer's scope has ended and flushed its buffer, so the frames, written straight to fd,
  // land below the heading.
  const int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, fd);
  fsync(fd);
  close(fd);
}

// Goes back to the default action, so the parent process sees a death by the original signal.
void DieBySignal(int sig) {
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // The signal is blocked while its handler runs: it stays pending and ends
  // the process on return. A fault would recur on return anyway.
  raise(sig);
}

void OnCrash(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto tid = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t expected = 0;
  // On failure the exchange stores the holder's id in expected, which tells a crash in a second
  // thread from one inside this handler.
  if (!gCrashingThread.compare_exchange_strong(expected, tid)) {
    if (expected != tid) {
      // Another thread is writing the dump and will end the process.
      for (;;) pause();
    }
    DieBySignal(sig);  // the handler itself failed
    return;
  }
  WriteDump(sig, info, context, tid);
  errno = savedErrno;
  DieBySignal(sig);
}

// The calling thread's alternate signal stack, released when it ends.
struct AltStack {
  void* memory = nullptr;
  ~AltStack() {
    if (memory == nullptr) return;
    stack_t current{};
    // Another stack may have been set since. If ours is still current it must be switched off
    // before the unmapping, or a later signal would run on memory that is gone.
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    }
    munmap(memory, kAltStackSize);
  }
};
thread_local AltStack tAltStack;

}  // namespace

// A handler cannot run on a stack that has overflowed, hence the separate one. Repeated calls on a
// thread do nothing.
bool EnableCrashHandlerOnThread() {
  if (tAltStack.memory != nullptr) return true;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= kAltStackSize)
    return true;  // one big enough is already there
  void* mem = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mem == MAP_FAILED) return false;
  stack_t ss{};
  ss.ss_sp = mem;
  ss.ss_size = kAltStackSize;
  if (sigaltstack(&ss, nullptr) != 0) {
    munmap(mem, kAltStackSize);
    return false;
  }
  // Recorded only once the kernel uses the stack; from here the destructor owns the mapping.
  tAltStack.memory = mem;
  return true;
}

bool InstallCrashHandler(const std::string& dumpPath) {
  if (dumpPath.empty() || dumpPath.size() >= kMaxPath || dumpPath.find('\0') != std::string::npos) return false;
  std::lock_guard<std::mutex> lock(gInstallMutex);
  // backtrace() loads the unwinder on first use, which allocates: do it now.
  void* warm[2];
  backtrace(warm, 2);
  tzset();
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  gUtcOffset = local.tm_gmtoff;
  std::memcpy(gDumpPath, dumpPath.c_str(), dumpPath.size() + 1);
  // The result may be ignored: SA_ONSTACK falls back to the normal stack if the thread has no
  // other.
  EnableCrashHandlerOnThread();

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnCrash;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // With an empty mask, a different crash signal raised inside the handler enters OnCrash again,
  // where the thread id check ends the process.
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction previous;
    if (sigaction(kSignals[i], &sa, &previous) != 0) return false;
    // Installing again changes path and offset but keeps the handlers saved the first time;
    // otherwise OnCrash would be saved as its own predecessor.
    if (!gInstalled) gPrevious[i] = previous;
  }
  gInstalled = true;
  return true;
}

void UninstallCrashHandler() {
  std::lock_guard<std::mutex> lock(gInstallMutex);
  if (!gInstalled) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  gInstalled = false;
}

}  // namespace platform
