// The log service in-process on a temporary base folder: channel names and
// paths, the record layout byte for byte, the flush threshold, queued records
// surviving shut-down, LogServer's size limit and the 30-day clean-up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "InstallTree.h"
#include "LogService.h"

using runtime::LogFlavor;
using runtime::LogService;
using runtime_test::ReadFile;
using runtime_test::TempFolder;
namespace fs = std::filesystem;

namespace {

std::string Wide(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

}  // namespace

TEST(LogService, ChannelNamesPathsAndFolders) {
  TempFolder base;
  LogService service(base.path(), LogFlavor::Client());
  struct Case {
    const wchar_t* name;
    bool valid;
  };
  const Case cases[] = {
      {L"", false},      {L"a:b", false},     {L"x/y?", false}, {L"dir/", false},  {L"a\\b/c", false},
      {L"end\\", false}, {L"q\"uote", false}, {L"pipe|", false}, {L"plain", true}, {L"Sub/name", true},
      {L"\\Lead\\deep", true},
  };
  for (const Case& c : cases) EXPECT_EQ(service.OpenLog(c.name, false, false, true) != nullptr, c.valid) << c.name;
  EXPECT_EQ(service.OpenLog(nullptr, false, false, false), nullptr);
  EXPECT_TRUE(fs::is_directory(base.path() + "/log/Sub"));
  EXPECT_TRUE(fs::is_directory(base.path() + "/log/Lead"));

  TLog* first = service.OpenLog(L"Sub/name", false, false, true);
  EXPECT_EQ(service.OpenLog(L"Sub/name", true, true, false), first);  // later flags ignored
  EXPECT_FALSE(first->wide());
  EXPECT_EQ(first->path(), base.path() + "/log/Sub/name.log");
  EXPECT_FALSE(fs::exists(first->path()));  // the file appears at the first write
  service.WriteLog(first, 0, 1, "x\n", 2);
  service.Shutdown();
  EXPECT_EQ(runtime_test::MaskStamps(ReadFile(first->path())), "[I][STAMP]x\n");
  EXPECT_EQ(service.OpenLog(std::wstring(3000, L'n').c_str(), false, false, true), nullptr);  // path too long
}

TEST(LogService, RecordLayoutGoldenBytes) {
  TempFolder base;
  LogService service(base.path(), LogFlavor::Client());
  TLog* narrow = service.OpenLog(L"narrow", false, false, true);
  TLog* queued = service.OpenLog(L"queued", false, false, false);
  TLog* wide = service.OpenLog(L"wide", true, false, true);
  service.WriteLog(narrow, 1, 3, "framed\n", 7);  // tag 1: byte 1 ... zero byte
  service.WriteLog(narrow, 0, 7, "odd level\n", 10);
  service.WriteLog(queued, 0, 0, "q1\n", 3);
  service.WriteLog(queued, 0, 4, "q2\n", 3);
  service.WriteLog(nullptr, 0, 0, "nothing\n", 8);
  const std::string text = Wide("hi\n");
  service.WriteLog(wide, 0, 2, text.data(), static_cast<int>(text.size()));
  service.WriteLog(wide, 1, 1, text.data(), static_cast<int>(text.size()));
  service.Shutdown();

  const std::string narrowBytes = ReadFile(base.path() + "/log/narrow.log");
  ASSERT_EQ(narrowBytes.size(), (1 + 3 + 25 + 7 + 1) + (3 + 25 + 10));
  EXPECT_EQ(narrowBytes[0], '\x01');
  EXPECT_EQ(narrowBytes.substr(1, 3), "[E]");
  EXPECT_EQ(runtime_test::MaskStamps(narrowBytes.substr(4, 25)), "[STAMP]");
  EXPECT_EQ(narrowBytes.substr(29, 8), std::string("framed\n\0", 8));
  EXPECT_EQ(narrowBytes.substr(37, 3), std::string(3, '\0'));  // level 7: three zero characters
  EXPECT_EQ(runtime_test::MaskStamps(ReadFile(base.path() + "/log/queued.log")), "[D][STAMP]q1\n[F][STAMP]q2\n");

  const std::string wideBytes = ReadFile(base.path() + "/log/wide.log");
  ASSERT_EQ(wideBytes.size(), 2 + (6 + 50 + 6) + (1 + 6 + 50 + 6 + 4));
  EXPECT_EQ(wideBytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(wideBytes.substr(2, 10), Wide("[W][2"));
  EXPECT_EQ(wideBytes.substr(56, 8), Wide("]hi\n"));
  EXPECT_EQ(wideBytes[64], '\x01');  // the tag stays one byte on a wide channel
  EXPECT_EQ(wideBytes.substr(65, 6), Wide("[I]"));
  EXPECT_EQ(wideBytes.substr(wideBytes.size() - 4), std::string(4, '\0'));
}

TEST(LogService, FlushesOnlyAfterMoreThan32768Bytes) {
  TempFolder base;
  LogService service(base.path(), LogFlavor::Client());
  TLog* log = service.OpenLog(L"flush", false, false, true);
  // Each record: 3 + 25 + 996 = 1,024 bytes; 32 of them make exactly 32,768.
  const std::string data(996, 'd');
  for (int i = 0; i < 32; ++i) service.WriteLog(log, 0, 1, data.data(), 996);
  EXPECT_EQ(log->flushes(), 0);
  service.WriteLog(log, 0, 1, "x", 1);
  EXPECT_EQ(log->flushes(), 1);
  service.WriteLog(log, 0, 1, data.data(), 996);  // counting started again from 0
  EXPECT_EQ(log->flushes(), 1);
}

// The writer sleeps while nothing is queued: a burst after a quiet spell
// must wake it (33 records of 1,024 bytes pass the flush threshold once the
// writer has taken them).
TEST(LogService, TheWriterWakesForRecordsAfterAQuietSpell) {
  TempFolder base;
  LogService service(base.path(), LogFlavor::Client());
  TLog* log = service.OpenLog(L"quiet", false, false, false);
  const std::string data(996, 'q');
  const auto flushedTimes = [&](int n) {
    for (int i = 0; i < 3000 && log->flushes() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return log->flushes();
  };
  for (int round = 1; round <= 3; ++round) {
    for (int i = 0; i < 33; ++i) service.WriteLog(log, 0, 1, data.data(), 996);
    ASSERT_EQ(flushedTimes(round), round) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the writer goes back to sleep
  }
}

TEST(LogService, NewRunTruncatesTheEarlierFile) {
  TempFolder base;
  fs::create_directories(base.path() + "/log");
  runtime_test::WriteFile(base.path() + "/log/old.log", std::string(5000, 'o'));
  LogService service(base.path(), LogFlavor::Client());
  TLog* log = service.OpenLog(L"old", false, false, false);
  service.WriteLog(log, 0, 1, "new\n", 4);
  service.Shutdown();
  EXPECT_EQ(runtime_test::MaskStamps(ReadFile(base.path() + "/log/old.log")), "[I][STAMP]new\n");
}

TEST(LogService, QueuedRecordsFromManyThreadsSurviveShutdownInOrder) {
  TempFolder base;
  LogService service(base.path(), LogFlavor::Client());
  TLog* log = service.OpenLog(L"busy", false, false, false);
  constexpr int kThreads = 8, kEach = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string line = std::to_string(t) + " " + std::to_string(i) + "\n";
        service.WriteLog(log, 0, 1, line.data(), static_cast<int>(line.size()));
      }
    });
  for (auto& t : threads) t.join();
  service.Shutdown();  // nothing queued may be lost
  service.WriteLog(log, 0, 1, "after\n", 6);  // written on the caller's thread now
  service.Shutdown();

  std::istringstream lines(ReadFile(base.path() + "/log/busy.log"));
  std::vector<int> next(kThreads, 0);
  int count = 0;
  std::string last;
  for (std::string line; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.substr(0, 3), "[I]");
    last = line.substr(28);
    if (last == "after") continue;
    int t = 0, i = 0;
    ASSERT_EQ(std::sscanf(last.c_str(), "%d %d", &t, &i), 2) << line;
    ASSERT_EQ(i, next[t]++) << "thread " << t;  // each thread's records in order
  }
  EXPECT_EQ(count, kThreads * kEach + 1);
  EXPECT_EQ(last, "after");
}

TEST(LogService, ServerReplacesRecordsOf65536BytesWithAnErrorBlockAndGoesOn) {
  TempFolder base;
  LogService service(base.path(), LogFlavor::Server());
  TLog* log = service.OpenLog(L"big", false, false, false);
  // Counted size = 4 (channel) + 3 + 25 + data.
  const std::string fits(65535 - 32, 'a'), refused(65536 - 32, 'b');
  service.WriteLog(log, 0, 1, fits.data(), static_cast<int>(fits.size()));
  service.WriteLog(log, 0, 1, refused.data(), static_cast<int>(refused.size()));
  service.WriteLog(log, 0, 1, "later\n", 6);
  service.Shutdown();
  const std::string bytes = ReadFile(base.path() + "/log/big.log");
  ASSERT_EQ(bytes.size(), (65535u - 4) + 1024 + (3 + 25 + 6));
  EXPECT_EQ(bytes.substr(28, fits.size()), fits);
  std::string block = bytes.substr(65531, 1024);
  EXPECT_EQ(std::string(block.c_str()), "error buf_size 65536");
  EXPECT_EQ(block.find_first_not_of('\0', std::strlen("error buf_size 65536")), std::string::npos);
  EXPECT_EQ(runtime_test::MaskStamps(bytes.substr(65531 + 1024)), "[I][STAMP]later\n");
}

TEST(LogService, CleanupDeletesFilesOlderThan30DaysByModificationTime) {
  TempFolder base;
  const std::string log = base.path() + "/log";
  fs::create_directories(log + "/Sub");
  TempFolder outside;
  const int64_t now = ::time(nullptr);
  auto make = [&](const std::string& path, int daysAgo) {
    runtime_test::WriteFile(path, "x");
    timespec times[2] = {{now - daysAgo * 86400LL, 0}, {now - daysAgo * 86400LL, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  make(log + "/old.log", 31);
  make(log + "/keep.log", 30);
  make(log + "/Sub/old.bin.log", 31);
  make(log + "/Sub/new.txt", 1);
  make(outside.path() + "/victim.txt", 400);
  fs::create_directory_symlink(outside.path(), log + "/link");  // never followed
  LogService::LogFolderCleanup(log, now);
  EXPECT_FALSE(fs::exists(log + "/old.log"));
  EXPECT_TRUE(fs::exists(log + "/keep.log"));
  EXPECT_FALSE(fs::exists(log + "/Sub/old.bin.log"));
  EXPECT_TRUE(fs::exists(log + "/Sub/new.txt"));
  EXPECT_TRUE(fs::is_directory(log + "/Sub"));
  EXPECT_TRUE(fs::exists(outside.path() + "/victim.txt"));
}

TEST(LogService, ClientShutdownCleansTheLogFolderServerDoesNot) {
  for (bool server : {false, true}) {
    TempFolder base;
    fs::create_directories(base.path() + "/log");
    const std::string old = base.path() + "/log/ancient.log";
    runtime_test::WriteFile(old, "x");
    timespec times[2] = {{::time(nullptr) - 40 * 86400LL, 0}, {::time(nullptr) - 40 * 86400LL, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    LogService service(base.path(), server ? LogFlavor::Server() : LogFlavor::Client());
    service.Shutdown();
    EXPECT_EQ(fs::exists(old), server) << (server ? "LogServer" : "LogClient");
  }
}
