// The test build of QuantLink.so loaded into a test installation of its own:
// <tmp>/Zudev/StrategyHost (the test script host, the recording stand-in,
// or nothing), <tmp>/log, a private pipe folder, the shared ClientLink fake
// and a small LangPack, over the loader double.
#pragma once
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <korvane_test/FakeModuleLoader.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataLink.h"
#include "FakeClientLink.h"
#include "korvane/LangPackApi.h"
#include "korvane/QuantLinkApi.h"

namespace qltest {

namespace fs = std::filesystem;

// Waits for a condition, checking every 5 ms, at most timeoutMs.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  // A steady clock keeps a change of the system time from stretching or cutting the wait. The
  // condition is tested before the deadline, so it runs at least once, and one that already holds
  // gives true even with a timeout of 0.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A language pack with fixed answers. With texts left empty every GetString gives L"", and a test
// that needs a text enters it under its id first.
class TestLangPack final : public ::ILangPack {
 public:
  int type = 2;  // English
  std::wstring section;
  bool SetModule(const wchar_t* s) override { return section = s, true; }
  int GetLangId() override { return type == 2 ? 1033 : type == 1 ? 1028 : 2052; }
  int GetLangType() override { return type; }
  const wchar_t* GetLangName() override { return L"ENU"; }
  std::map<int, std::wstring> texts;  // QuantLink's section; others empty
  // The pointer leads into the map's own string, so it holds until that entry is changed or
  // erased. An unknown id gives an empty text, not null.
  const wchar_t* GetString(int id, int) override {
    auto found = texts.find(id);
    return found == texts.end() ? L"" : found->second.c_str();
  }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  int LangTypeToId(int t) override { return t == 1 ? 1028 : t == 2 ? 1033 : 2052; }
};

// A notification copied by value, since the spy reads head and data only inside the callback. The
// log part is filled for kQuantLog and the info part for kQuantInfo; in other events both stay
// zeroed.
struct Event {
  std::int32_t type;
  std::uint32_t id;
  char state;
  korvane::QuantLogRecord log;  // event 11
  korvane::StrategyInfo info;   // event 10
};

// Collects notifications under a lock, because they may come on another thread than the one the
// test reads from. Events are kept for the spy's whole life, so counts and waits look at the full
// history.
class Spy final : public korvane::IQuantSpi {
 public:
  void OnQuantNotify(const korvane::QuantEventHead* head, const void* data) override {
    Event e{};
    e.type = head->EventType;
    e.id = head->Status.StrategyId;
    e.state = head->Status.State;
    if (e.type == korvane::kQuantLog && data) std::memcpy(&e.log, data, sizeof e.log);
    if (e.type == korvane::kQuantInfo && data) std::memcpy(&e.info, data, sizeof e.info);
    {
      // The lock ends with this block, before the notify, so a woken waiter does not run straight
      // into a mutex that is still held.
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(e);
    }
    changed_.notify_all();
  }
  // Hands out a copy, so a test can walk the list while further events arrive.
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::size_t Count(const std::function<bool(const Event&)>& match) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const Event& e : events_) n += match(e) ? 1 : 0;
    return n;
  }
  // Counts over everything received so far, so an event that came before the call satisfies the
  // wait too, and count is a total, not a number of new events. The match runs with the mutex
  // held: calling Events or Count from it would deadlock.
  bool WaitFor(const std::function<bool(const Event&)>& match, int timeoutMs = 20000, std::size_t count = 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      std::size_t n = 0;
      for (const Event& e : events_) n += match(e) ? 1 : 0;
      return n >= count;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

enum class HostProgram { TestHost, Recording, None };

// Loads the plug-in once for each test. There is no SetUp here, since the test or a derived
// fixture chooses the host program and calls Load itself; everything else relies on Load having
// filled api and the entry points.
class QuantLinkPlugin : public ::testing::Test {
 protected:
  // The ASSERT macros leave only Load, not the test that called it. A failed step therefore leaves
  // the later pointers null, and TearDown checks each one before use.
  void Load(HostProgram program) {
    char pattern[] = "/tmp/quantlink-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "Zudev");
    fs::create_directories(root / "log");
    fs::create_directories(root / "pipes");
    fs::permissions(root / "pipes", fs::perms::owner_all);
    ::setenv("KORVANE_PIPE_DIR", (root / "pipes").c_str(), 1);
    if (program == HostProgram::TestHost) fs::create_symlink(STRATEGYHOST_TESTHOST, root / "Zudev/StrategyHost");
    if (program == HostProgram::Recording) fs::create_symlink(QUANTLINK_RECORDING_HOST, root / "Zudev/StrategyHost");
    // RTLD_NOW resolves every function symbol here, so a missing one fails at the next line with
    // its reason instead of at some later call. RTLD_LOCAL keeps the plug-in's symbols out of the
    // global lookup, which is why the entry points are fetched by name.
    handle = ::dlopen(QUANTLINK_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto setFolder = reinterpret_cast<void (*)(const char*)>(::dlsym(handle, "QuantLinkTestSetHostFolder"));
    fillQueue = reinterpret_cast<bool (*)(std::uint32_t)>(::dlsym(handle, "QuantLinkTestFillQueue"));
    pendingAnswers = reinterpret_cast<std::size_t (*)()>(::dlsym(handle, "QuantLinkTestPendingAnswers"));
    init = reinterpret_cast<OnPluginInitFn>(::dlsym(handle, "OnPluginInit"));
    create = reinterpret_cast<CreatePluginApiFn>(::dlsym(handle, "CreatePluginApi"));
    freeAll = reinterpret_cast<OnPluginFreeFn>(::dlsym(handle, "OnPluginFree"));
    ASSERT_TRUE(setFolder && fillQueue && pendingAnswers && init && create && freeAll);
    // Set before init and create, so the plug-in starts with the temporary root as its folder.
    setFolder(root.c_str());
    // The configurations' contract is known to ClientLink.
    link.AddContract("ZCE|F|SR|2409", 'F');
    loader.apis[L"ClientLink"] = static_cast<korvane::IClientLink*>(&data);
    loader.apis[L"LangPack"] = static_cast<::ILangPack*>(&lang);
    init(&loader);
    api = static_cast<korvane::IQuantApi*>(create(L"1.0"));
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(api->AddSpi(&spy), 1);
  }
  // The order matters: the spy is taken out first, then freeAll joins the threads while the fakes,
  // which are members of this fixture, still exist. The folder goes last, once nobody writes to
  // it, and the error_code form keeps a failed removal from throwing.
  void TearDown() override {
    if (api) api->RemoveSpi(&spy);
    if (freeAll) freeAll();  // every unit ended, every thread joined
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  // A module file (the test host's scenario, or the stand-in's steering) in
  // the installation; its path.
  std::string Module(const std::string& name, const std::string& text) {
    fs::path path = root / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed to a strategy.
    std::ofstream(path) << text;
    return path.string();
  }
  // Widens byte by byte, which is right for ASCII text only.
  std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
  // A configuration the hosts accept: one minute series of X.
  static korvane::StrategyConfig Config(const char* user = "U1", const char* sign = "S0") {
    korvane::StrategyConfig c{};
    c.ContCount = 1;
    std::strcpy(c.ContValue[0].ContractNo, "ZCE|F|SR|2409");
    c.ContValue[0].KLineType = 'M';
    c.ContValue[0].KLineSlice = 1;
    std::strcpy(c.UserNo[0], user);
    std::strcpy(c.Sign[0], sign);
    c.Balance = 100000.0;
    c.BacktestWorker = 'Y';
    return c;
  }
  char State(std::uint32_t id) {
    // Gives 0 for a strategy the plug-in does not know, which is distinct from the state letter
    // '0'.
    korvane::StrategyInfo info{};
    return api->GetStrategyInfo(id, &info) ? info.Status.State : 0;
  }
  std::vector<korvane::QuantLogRecord> Logs(std::uint32_t id, char list = 'M') {
    // Room for 2000 records; the list is then cut to the number GetLogs reports.
    std::vector<korvane::QuantLogRecord> out(2000);
    out.resize(api->GetLogs(id, 0, out.data(), static_cast<std::int32_t>(out.size()), list));
    return out;
  }
  // A file that does not exist yet gives an empty list, so a caller can poll before the host has
  // written anything.
  static std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A file of /proc, empty when its process has gone meanwhile (a read then
  // fails with ESRCH, which a stream buffer would throw).
  static std::string ProcFile(const fs::path& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
  }
  // The pid of this process's StrategyHost of a strategy (0: none runs).
  static int HostPid(std::uint32_t id) {
    // The own pid keeps parallel test runs apart, and the closing semicolon keeps strategy 1 from
    // matching "StrategyId=12;".
    const std::string key = "ProcessId=" + std::to_string(::getpid()) + ";StrategyId=" + std::to_string(id) + ";";
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string cmd = ProcFile(entry.path() / "cmdline");
      if (cmd.find(key) == std::string::npos) continue;
      const std::string statText = ProcFile(entry.path() / "stat");
      // The program name in stat stands in brackets and may hold brackets itself, so the last one
      // counts. In "42 (a) b) Z 1" it is at index 8 and the state letter at index 10. A 'Z' is a
      // process that has ended but is not yet reaped, so it does not count as running.
      std::size_t close = statText.rfind(')');
      if (close != std::string::npos && close + 2 < statText.size() && statText[close + 2] == 'Z') continue;
      return std::stoi(name);
    }
    return 0;
  }

  fs::path root;
  void* handle = nullptr;
  OnPluginInitFn init = nullptr;
  CreatePluginApiFn create = nullptr;
  OnPluginFreeFn freeAll = nullptr;
  bool (*fillQueue)(std::uint32_t) = nullptr;
  std::size_t (*pendingAnswers)() = nullptr;
  fakes::FakeClientLink link;
  // Built from link, so link has to stay declared above it: members are constructed in the order
  // of their declaration.
  DataLink data{link.Api()};
  TestLangPack lang;
  korvane_test::FakeModuleLoader loader;
  korvane::IQuantApi* api = nullptr;
  Spy spy;
};

inline bool IsType(const Event& e, std::int32_t type, std::uint32_t id) { return e.type == type && e.id == id; }

}  // namespace qltest
