/*
 * Runs real child processes, mostly small shell scripts, and checks how they are started, waited
 * for, ended and reaped. Spawn returns an object that keeps the child's exit code once a wait has
 * seen it end, while Open gives access to a process that is not our child and whose code stays
 * unknown. Further tests split command lines, find processes by program path and report the test
 * program's own location. Several tests depend on order: a child must be ended, and sometimes
 * reaped, before the next check means anything.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helpers/PlatformTestSupport.h"
#include "platform/Sync.h"
#include <korvane_test/FileBytes.h>

namespace platform {
namespace {

using test::PeerProgram;
using test::TempPipeDir;

bool Contains(const std::vector<int>& pids, int pid) { return std::find(pids.begin(), pids.end(), pid) != pids.end(); }

// Quotes group text but do not end a word, so ab"c d"e is the single word abc de. An empty pair of
// quotes gives an empty word, and an unclosed quote runs to the end of the text.
TEST(SplitCommandLineTest, WordsAndQuotes) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"StrategyHost ProcessId=12;StrategyId=3", {"StrategyHost", "ProcessId=12;StrategyId=3"}},
      {"  a\tb   c  ", {"a", "b", "c"}},
      {"\"/opt/my korvane/Zudev/StrategyHost\" x", {"/opt/my korvane/Zudev/StrategyHost", "x"}},
      {"ab\"c d\"e f", {"abc de", "f"}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"unclosed quote here", {"unclosed quote here"}},
      {"back\\slash \\\"", {"back\\slash", "\\"}},  // nothing but '"' is special
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.words) << "[" << c.text << "]";
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/korvane-proc-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Runs a script through /bin/sh and returns null, with a failed expectation, when the spawn
  // fails; callers assert before using the result.
  std::unique_ptr<Process> Sh(const std::string& script, std::vector<std::string> args = {}, const std::string& cwd = "") {
    // After -c and the script, the shell takes the next word as $0, so the caller's arguments
    // start at $1.
    args.insert(args.begin(), {"-c", script, "sh"});
    std::string error;
    auto p = Process::Spawn("/bin/sh", args, cwd, &error);
    EXPECT_TRUE(p) << error;
    return p;
  }
  std::string dir_;
};

TEST_F(ProcessTest, ExitCodes) {
  struct Case {
    const char* script;
    // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL is 9 and
    // gives 137, SIGTERM is 15 and gives 143.
    int code;
  } cases[] = {{"exit 0", 0}, {"exit 7", 7}, {"exit 255", 255}, {"kill -9 $$", 128 + SIGKILL}, {"kill -TERM $$", 128 + SIGTERM}};
  for (const Case& c : cases) {
    auto p = Sh(c.script);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->Wait(kInfinite)) << c.script;
    EXPECT_FALSE(p->IsRunning());
    EXPECT_EQ(p->ExitCode(), c.code) << c.script;
    // The system hands out a child's status only once, so the object has to remember it.
    EXPECT_EQ(p->ExitCode(), c.code) << "asking twice";
  }
}

// Arguments go to the program as they are: blanks, quotes and shell syntax
// in one argument stay one argument and are never interpreted.
TEST_F(ProcessTest, ArgumentsArriveUnsplitAndUninterpreted) {
  const std::string blanks = dir_ + "/my folder/Zudev/Strategy Host";
  // Had any shell evaluated this text, the file "pwned" would exist.
  const std::string nasty = "$(touch " + dir_ + "/pwned); \"quoted\" 'x' `id` *";
  const std::string out = dir_ + "/out";
  // The script reports its argument count first: two test values and the output path make 3.
  auto p = Sh("printf '%s|%s|%s' \"$#\" \"$1\" \"$2\" > \"$3\"", {blanks, nasty, out});
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->Wait(kInfinite));
  EXPECT_EQ(p->ExitCode(), 0);
  EXPECT_EQ(korvane_test::ReadFileBytes(out), "3|" + blanks + "|" + nasty);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/pwned"));
}

// Extra environment entries reach the child, replace an entry of the same
// name, leave the rest of ours, and stay off its command line.
TEST_F(ProcessTest, ExtraEnvironmentEntries) {
  setenv("KORVANE_SPAWN_KEEP", "kept", 1);
  setenv("KORVANE_SPAWN_SWAP", "old", 1);
  const std::string out = dir_ + "/env";
  std::string error;
  // The script writes the three variables, then appends its own command line with the NUL
  // separators turned into blanks. The added value "a b=c" itself contains '=', so only the first
  // '=' may end the name.
  auto p = Process::Spawn("/bin/sh",
                          {"-c", "printf '%s|%s|%s' \"$KORVANE_SPAWN_KEEP\" \"$KORVANE_SPAWN_SWAP\" \"$KORVANE_SPAWN_NEW\" > \"$1\"; "
                                 "tr '\\0' ' ' < /proc/$$/cmdline >> \"$1\"",
                           "sh", out},
                          "", &error, {"KORVANE_SPAWN_SWAP=new", "KORVANE_SPAWN_NEW=a b=c"});
  ASSERT_TRUE(p) << error;
  ASSERT_TRUE(p->Wait(kInfinite));
  unsetenv("KORVANE_SPAWN_KEEP");
  unsetenv("KORVANE_SPAWN_SWAP");
  std::string text = korvane_test::ReadFileBytes(out);
  // The command line begins with /bin/sh, so everything before it is the environment part.
  EXPECT_EQ(text.substr(0, text.find("/bin/sh")), "kept|new|a b=c");
  // The printed value begins at offset 9, after "kept|new|". Searching from 10 skips it, and a
  // second hit would mean that the value also stands on the command line.
  EXPECT_EQ(text.find("a b=c", 10), std::string::npos) << text;
}

// An output file takes the child's stdout and stderr, is created 0600 and
// appended to by a second run; the child reads nothing from our stdin.
TEST_F(ProcessTest, OutputFileTakesStdoutAndStderr) {
  const std::string log = dir_ + "/run log.txt";
  for (const char* word : {"one", "two"}) {
    std::string error;
    // cat copies stdin, so the script gets past it only if the child's stdin is at end of file;
    // anything it read would show up in the log.
    auto p = Process::Spawn("/bin/sh", {"-c", "echo out-$1; echo err-$1 >&2; cat; echo end", "sh", word}, "", &error, {},
                            log);
    ASSERT_TRUE(p) << error;
    ASSERT_TRUE(p->Wait(kInfinite));
    EXPECT_EQ(p->ExitCode(), 0);
  }
  EXPECT_EQ(korvane_test::ReadFileBytes(log), "out-one\nerr-one\nend\nout-two\nerr-two\nend\n");
  struct stat st{};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string error;
  // The log's folder does not exist, so Spawn itself must fail and name the path.
  EXPECT_FALSE(Process::Spawn("/bin/true", {}, "", &error, {}, dir_ + "/missing/log"));
  EXPECT_NE(error.find("missing/log"), std::string::npos) << error;
}

TEST_F(ProcessTest, WorkingFolderAndProgramOnPath) {
  const std::string folder = dir_ + "/work dir";
  std::filesystem::create_directory(folder);
  std::string error;
  auto p = Process::Spawn("sh", {"-c", "pwd > out"}, folder, &error);  // bare name: found on PATH
  ASSERT_TRUE(p) << error;
  ASSERT_TRUE(p->Wait(kInfinite));
  // The output file is opened by a relative name, so finding it here shows where the child ran.
  EXPECT_EQ(korvane_test::ReadFileBytes(folder + "/out"), folder + "\n");
}

TEST_F(ProcessTest, SpawnFailuresSayWhy) {
  std::string error;
  // A program that cannot be executed is a failure of Spawn, not a child that starts and exits
  // with an error.
  EXPECT_FALSE(Process::Spawn(dir_ + "/no such program", {}, "", &error));
  EXPECT_NE(error.find("no such program"), std::string::npos) << error;
  EXPECT_FALSE(Process::Spawn("/bin/sh", {"-c", "true"}, dir_ + "/missing folder", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ProcessTest, WaitTimesOutOnRunningChildThenTerminate) {
  // exec puts sleep in the shell's place, so the signal hits the process we hold and leaves no
  // sleeping grandchild behind.
  auto p = Sh("exec sleep 60");
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->Wait(50));
  EXPECT_TRUE(p->IsRunning());
  // -1 means that no exit code is known, here because the child is still running.
  EXPECT_EQ(p->ExitCode(), -1);
  EXPECT_TRUE(p->Terminate());
  EXPECT_TRUE(p->Wait(kInfinite));
  EXPECT_EQ(p->ExitCode(), 128 + SIGKILL);
  EXPECT_TRUE(p->Terminate()) << "terminating an ended process is not an error";
}

// A process we did not start (a grandchild) can be opened, watched and
// ended through its pidfd; its exit code is not ours to know.
TEST_F(ProcessTest, OpenWatchesAndEndsAProcessWeDidNotStart) {
  // Reading a fifo blocks until a writer opens it, so no polling is needed to learn the pid.
  const std::string fifo = dir_ + "/pid";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto parent = Sh("sleep 60 & echo $! > \"$1\"; wait $!", {fifo});
  ASSERT_TRUE(parent);
  int grandchild = std::stoi(korvane_test::ReadFileBytes(fifo));  // blocks until the shell writes
  auto opened = Process::Open(grandchild);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->pid(), grandchild);
  EXPECT_FALSE(opened->Wait(20));
  EXPECT_TRUE(opened->IsRunning());
  EXPECT_TRUE(opened->Terminate());
  EXPECT_TRUE(opened->Wait(kInfinite));
  // Still -1 after the end, because only the parent shell can collect this status.
  EXPECT_EQ(opened->ExitCode(), -1);
  ASSERT_TRUE(parent->Wait(kInfinite));
  EXPECT_EQ(parent->ExitCode(), 128 + SIGKILL);  // what `wait` saw
  // The parent has ended by now, and its `wait` reaped the grandchild, which frees the id.
  EXPECT_FALSE(Process::Open(grandchild)) << "the id is gone once reaped";
  EXPECT_FALSE(Process::Open(0));
}

TEST_F(ProcessTest, WaitWithEvent) {
  auto p = Sh("exec sleep 60");
  ASSERT_TRUE(p);
  Event wake(false);
  // Three results are told apart: -1 for a timeout, 1 for the event and 0 for the ended process.
  EXPECT_EQ(p->WaitWithEvent(&wake, 20), -1);

  // -2 is none of the three results, so it shows up if the waiter never stored one.
  int result = -2;
  Event waiting(true);
  std::thread waiter([&] {
    waiting.Set();
    result = p->WaitWithEvent(&wake, kInfinite);
  });
  waiting.Wait();
  // The event keeps its state until a wait consumes it, so it does not matter whether the waiter
  // is already blocked.
  wake.Set();
  waiter.join();
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(wake.IsSet()) << "an auto-reset event is consumed by the wait";

  wake.Set();
  EXPECT_EQ(p->WaitWithEvent(&wake, kInfinite), 1);
  EXPECT_TRUE(p->Terminate());
  EXPECT_EQ(p->WaitWithEvent(&wake, kInfinite), 0);
  // Both ready: the process is reported first.
  wake.Set();
  EXPECT_EQ(p->WaitWithEvent(&wake, 0), 0);
  // Without an event the call watches the process alone.
  EXPECT_EQ(p->WaitWithEvent(nullptr, 0), 0);
}

TEST_F(ProcessTest, EndingProcessWakesWaitWithEvent) {
  auto p = Sh("exec sleep 60");
  ASSERT_TRUE(p);
  Event never(true);
  int result = -2;
  std::thread waiter([&] { result = p->WaitWithEvent(&never, kInfinite); });
  // The signal may arrive before the waiter has begun to wait; the result must be 0 either way.
  kill(p->pid(), SIGKILL);
  waiter.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(p->ExitCode(), 128 + SIGKILL);
}

// The watcher thread and the owner may both wait; each sees the exit code.
TEST_F(ProcessTest, SeveralThreadsWaitOnOneChild) {
  auto p = Sh("exec sleep 60");
  ASSERT_TRUE(p);
  // Sized before the threads start, so the references they hold stay valid. -5 marks a thread that
  // stored nothing and -3 a failed wait.
  std::vector<int> codes(4, -5);
  std::vector<std::thread> waiters;
  for (int& code : codes)
    waiters.emplace_back([&p, &code] { code = p->Wait(kInfinite) ? p->ExitCode() : -3; });
  kill(p->pid(), SIGKILL);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(codes, std::vector<int>(4, 128 + SIGKILL));
}

// True while the pid is a child of ours that runs or has ended unreaped. WNOWAIT leaves the status
// in place, so asking does not reap it; once the child is reaped, waitid fails and this is false.
bool IsOurZombieOrChild(int pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST_F(ProcessTest, ChildrenAreReapedEvenWhenTheObjectGoesFirst) {
  // Ended, never waited on: the destructor reaps it.
  auto quick = Sh("exit 3");
  ASSERT_TRUE(quick);
  int quickPid = quick->pid();
  siginfo_t info{};
  // Blocks until the child has ended but leaves it as a zombie, so the destructor really has
  // something to reap.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(quickPid), &info, WEXITED | WNOWAIT), 0);
  quick.reset();
  EXPECT_FALSE(IsOurZombieOrChild(quickPid));

  // Still running when dropped: reaped by a later Spawn after it ends.
  auto slow = Sh("exec sleep 60");
  ASSERT_TRUE(slow);
  int slowPid = slow->pid();
  // Dropping the object does not end the child, which is why it is killed by pid next.
  slow.reset();
  kill(slowPid, SIGKILL);
  // Makes sure the child has ended before the next Spawn, which would otherwise find nothing to
  // collect.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(slowPid), &info, WEXITED | WNOWAIT), 0);
  auto next = Sh("exit 0");
  ASSERT_TRUE(next);
  EXPECT_FALSE(IsOurZombieOrChild(slowPid));
  next->Wait(kInfinite);
}

TEST_F(ProcessTest, FindProcessesByPath) {
  // Processes are reported under their resolved path, so the expected value must have its links
  // resolved too.
  const std::string peer = std::filesystem::canonical(PeerProgram()).string();
  const std::string link = dir_ + "/peer link";
  ASSERT_EQ(symlink(peer.c_str(), link.c_str()), 0);
  std::string error;
  auto a = Process::Spawn(peer, {"sleep"}, "", &error);
  ASSERT_TRUE(a) << error;
  auto b = Process::Spawn(link, {"sleep"}, "", &error);
  ASSERT_TRUE(b) << error;
  // Spawn returns once the child has executed the program.
  std::vector<int> found = FindProcessesByPath(peer);
  EXPECT_TRUE(Contains(found, a->pid()));
  EXPECT_TRUE(Contains(found, b->pid()));
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
  // A link names the same program. (Parallel tests may run peers of their own.)
  const std::vector<int> viaLink = FindProcessesByPath(link);
  EXPECT_TRUE(Contains(viaLink, a->pid()) && Contains(viaLink, b->pid()));
  EXPECT_EQ(ProcessExecutable(a->pid()), peer);
  EXPECT_FALSE(Contains(FindProcessesByPath("/bin/true"), a->pid()));

  a->Terminate();
  // Terminate only sends the signal; the wait makes sure the process is gone before the second
  // search.
  a->Wait(kInfinite);
  found = FindProcessesByPath(peer);
  EXPECT_FALSE(Contains(found, a->pid()));
  EXPECT_TRUE(Contains(found, b->pid()));
  b->Terminate();
  b->Wait(kInfinite);
  // For a process that has been reaped there is no executable to name, and the result is empty.
  EXPECT_EQ(ProcessExecutable(a->pid()), "");
}

TEST(ProcessSelfTest, OwnPathsAndModuleFolders) {
  const std::string exe = ExecutablePath();
  EXPECT_EQ(exe, std::filesystem::canonical("/proc/self/exe").string());
  // Fixed to the name of the test program; renaming that target breaks this check.
  EXPECT_EQ(std::filesystem::path(exe).filename(), "platform_tests");
  EXPECT_EQ(ExecutableFolder(), std::filesystem::path(exe).parent_path().string());
  // Takes the address of a function and finds the folder of the module that contains it; here that
  // is the folder of the test program.
  EXPECT_EQ(ModuleFolderOf(reinterpret_cast<const void*>(&ExecutablePath)), ExecutableFolder());
  // A function of the C library lies in the C library's folder.
  const std::string libc = ModuleFolderOf(reinterpret_cast<const void*>(&std::fopen));
  EXPECT_TRUE(std::filesystem::exists(libc + "/libc.so.6")) << libc;
  EXPECT_EQ(ModuleFolderOf(nullptr), "");
  EXPECT_EQ(CurrentProcessId(), getpid());
}

}  // namespace
}  // namespace platform
