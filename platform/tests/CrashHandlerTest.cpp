#include "platform/CrashHandler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include <korvane_test/FileBytes.h>

extern char** environ;

// The crashing side runs in a child: this test program started again with
// KORVANE_CRASH_CHILD naming the fault and KORVANE_CRASH_DUMP the dump
// file. It installs the handler and faults during static initialisation,
// before any test runs. AddressSanitizer catches faults with handlers of
// its own, so the child's ASAN_OPTIONS turn those off (handle_segv=0 and
// the like) and the handler under test sees the signals as in a release
// build; use_sigaltstack=0 keeps ASan from giving threads alternate stacks,
// so the stack-overflow cases see only the handler's own.

namespace platform {

// Outside the anonymous namespace so that their names reach the dynamic
// symbol table and show up in the backtrace.
__attribute__((noinline)) void KorvaneCrashTestFault(uintptr_t address) {
  *reinterpret_cast<volatile int*>(address) = 1;
}

__attribute__((noinline)) int KorvaneCrashTestRecurse(volatile char* p, int depth) {
  volatile char frame[2048];
  frame[0] = *p;
  frame[sizeof frame - 1] = static_cast<char>(depth);
  if (depth < 0) return frame[0];  // never taken; keeps the recursion finite to the compiler
  return KorvaneCrashTestRecurse(frame, depth + 1) + frame[1];
}

__attribute__((noinline, no_sanitize("undefined"))) int KorvaneCrashTestDivide(int a, int b) {
  volatile int dividend = a, divisor = b;
  return dividend / divisor;
}

namespace {

void ForceSigbus(const std::string& besideDump) {
  // Touching a shared mapping past the end of its (empty) file raises SIGBUS.
  const std::string path = besideDump + ".bus";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return;
  *static_cast<volatile char*>(p) = 1;
}

int RunCrashChild(const std::string& kind, const std::string& dump) {
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (!InstallCrashHandler(dump)) return 98;
  volatile char seed = 1;
  if (kind == "segv") KorvaneCrashTestFault(16);
  if (kind == "abort") std::abort();
  if (kind == "ill") __builtin_trap();
  if (kind == "fpe") return KorvaneCrashTestDivide(1, 0);
  if (kind == "bus") ForceSigbus(dump);
  if (kind == "stack") return KorvaneCrashTestRecurse(&seed, 0);
  if (kind == "thread-stack") {
    std::thread t([&seed] {
      EnableCrashHandlerOnThread();
      KorvaneCrashTestRecurse(&seed, 0);
    });
    t.join();
  }
  if (kind == "uninstalled") {
    UninstallCrashHandler();
    KorvaneCrashTestFault(16);
  }
  return 99;  // the fault did not happen
}

const int kCrashChild = [] {
  const char* kind = std::getenv("KORVANE_CRASH_CHILD");
  const char* dump = std::getenv("KORVANE_CRASH_DUMP");
  if (kind == nullptr || dump == nullptr) return 0;
  _exit(RunCrashChild(kind, dump));
}();

class CrashHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvane-crash-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Starts the crashing child and returns its wait status; its standard
  // output goes to stdout.txt in the test folder.
  int RunChild(const std::string& kind, const std::string& dumpPath) {
    std::vector<std::string> env;
    std::string asan = "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:use_sigaltstack=0";
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("KORVANE_CRASH_", 0) == 0) continue;
      if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
        asan = entry.substr(13) + ":" + asan;
        continue;
      }
      env.push_back(entry);
    }
    env.push_back("ASAN_OPTIONS=" + asan);
    env.push_back("KORVANE_CRASH_CHILD=" + kind);
    env.push_back("KORVANE_CRASH_DUMP=" + dumpPath);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    char exe[4096];
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return -1;
    exe[len] = '\0';
    char* argv[] = {exe, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = dir_ + "/stdout.txt";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
  }

  std::string dir_;
};

struct CrashCase {
  const char* kind;
  int signal;
  const char* addressLine;  // nullptr: any address line
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.kind; }

class CrashKindTest : public CrashHandlerTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashKindTest, WritesDumpAndDiesBySignal) {
  const CrashCase& c = GetParam();
  const std::string dump = dir_ + "/crash.dmp";
  const int status = RunChild(c.kind, dump);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), c.signal);

  const std::string text = korvane_test::ReadFileBytes(dump);
  ASSERT_FALSE(text.empty()) << "no dump written";
  const std::string signalLine = "\nsignal: " + std::to_string(c.signal) + " SIG" + sigabbrev_np(c.signal) + "\n";
  EXPECT_NE(text.find(signalLine), std::string::npos) << text;
  EXPECT_NE(text.find("\naddress: "), std::string::npos) << text;
  if (c.addressLine != nullptr) {
    EXPECT_NE(text.find(c.addressLine), std::string::npos) << text;
  }
  EXPECT_NE(text.find("\nip: 0x"), std::string::npos) << text;
  const size_t bt = text.find("\nbacktrace:\n");
  ASSERT_NE(bt, std::string::npos) << text;
  EXPECT_GT(text.size(), bt + 13) << "empty backtrace";
  struct stat st;
  ASSERT_EQ(stat(dump.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // dumps are private to the user
}

const CrashCase kCrashCases[] = {
    {"segv", SIGSEGV, "\naddress: 0x0000000000000010\n"},
    {"abort", SIGABRT, "\naddress: none (sent by pid "},
    {"ill", SIGILL, nullptr},
    {"fpe", SIGFPE, nullptr},
    {"bus", SIGBUS, nullptr},
    {"stack", SIGSEGV, nullptr},
    {"thread-stack", SIGSEGV, nullptr},
};
INSTANTIATE_TEST_SUITE_P(CrashHandler, CrashKindTest, ::testing::ValuesIn(kCrashCases),
                         [](const auto& info) {
                           std::string name = info.param.kind;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

TEST_F(CrashHandlerTest, BacktraceNamesTheFaultingFunction) {
  const std::string dump = dir_ + "/crash.dmp";
  const int status = RunChild("segv", dump);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_NE(korvane_test::ReadFileBytes(dump).find("KorvaneCrashTestFault"), std::string::npos) << korvane_test::ReadFileBytes(dump);
}

TEST_F(CrashHandlerTest, TimeInDumpNameIsFilledInAtCrash) {
  const int status = RunChild("segv", dir_ + "/%TServiceHost.dmp");
  ASSERT_TRUE(WIFSIGNALED(status));
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  std::vector<std::string> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dmp") dumps.push_back(name);
  }
  ASSERT_EQ(dumps.size(), 1u);
  const std::string& name = dumps[0];
  ASSERT_EQ(name.size(), 14 + std::strlen("ServiceHost.dmp")) << name;
  EXPECT_EQ(name.substr(14), "ServiceHost.dmp");
  EXPECT_EQ(name.find_first_not_of("0123456789"), 14u) << name;
  // Local date: the same day, or the day before when the test ran over midnight.
  const int year = std::stoi(name.substr(0, 4));
  EXPECT_TRUE(year == local.tm_year + 1900 || year == local.tm_year + 1899) << name;
}

TEST_F(CrashHandlerTest, UninstalledHandlerWritesNothing) {
  const std::string dump = dir_ + "/crash.dmp";
  const int status = RunChild("uninstalled", dump);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST_F(CrashHandlerTest, UncreatableDumpIsReportedAndProcessStillDies) {
  const int status = RunChild("segv", dir_ + "/missing-folder/crash.dmp");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(korvane_test::ReadFileBytes(dir_ + "/stdout.txt"), "Failed to create dump file\n");
}

TEST(CrashHandlerInstallTest, RejectsEmptyAndOverlongPaths) {
  EXPECT_FALSE(InstallCrashHandler(""));
  EXPECT_FALSE(InstallCrashHandler(std::string(5000, 'a')));
}

}  // namespace
}  // namespace platform
