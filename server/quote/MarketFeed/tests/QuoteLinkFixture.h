// Test support: quote source 0 against simfront's quote and history servers
// over real TCP, with the AccessGateway stand-in (loaded from a temporary
// installation) handing out their addresses; a recorder of the source's
// events.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "AccessGatewayPlugin.h"
#include "SimQuoteServer.h"
#include "VornSource.h"
#include "korvane/AccessGatewayApi.h"
#include "korvane/PluginApi.h"

namespace mftest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Event {
  char what;  // 'C' connect, 'D' disconnect, 'L' login, 'I' init complete, 'P' progress
  char link = 0;
  // The error code for 'L', the stage for 'P' and 0 for the others.
  int value = 0;
  std::string user;
};

// Collects the source's callbacks, which arrive on its threads, for a test thread to wait on.
// Events are never removed, so WaitFor and Count also see those from before the call; to wait for
// a second occurrence, ask for a count of 2.
class Recorder : public korvane::IVQuoteEventSpi {
 public:
  void OnConnect(char link) override { Add({'C', link, 0, {}}); }
  void OnDisconnect(char link) override { Add({'D', link, 0, {}}); }
  void OnLogin(const char* user, std::int32_t error, char link) override {
    Add({'L', link, error, user ? user : ""});
    // Runs on the calling thread after the event is stored and with mutex_ released, so the hook
    // may itself use the recorder.
    if (onLogin) onLogin(user ? user : "", error, link);
  }
  void OnInitComplete() override { Add({'I', 0, 0, {}}); }
  void OnInitProgress(std::int32_t stage) override { Add({'P', 0, stage, {}}); }

  // Waits until `count` events match.
  bool WaitFor(const std::function<bool(const Event&)>& match, int count = 1, std::chrono::seconds limit = 20s) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once if enough events are already there, and false when the limit passes. The
    // matcher runs with mutex_ held, so it must not call Count, WaitFor or Dump.
    return cv_.wait_for(lock, limit, [&] { return CountLocked(match) >= count; });
  }
  int Count(const std::function<bool(const Event&)>& match) {
    std::lock_guard<std::mutex> lock(mutex_);
    return CountLocked(match);
  }
  std::string Dump() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream s;
    // A login of demo on link Q with code 0 prints as "LQ0(demo)", stage 3 as "P-3()".
    for (const Event& e : events_) s << e.what << (e.link ? e.link : '-') << e.value << "(" << e.user << ") ";
    return s.str();
  }
  // Read without the lock, so set it before the source is opened.
  std::function<void(const std::string&, int, char)> onLogin;

 private:
  void Add(Event e) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(std::move(e));
    }
    // Notified after the inner block has released the mutex, so a woken waiter does not run
    // straight into it.
    cv_.notify_all();
  }
  // The caller must hold mutex_.
  int CountLocked(const std::function<bool(const Event&)>& match) {
    int n = 0;
    for (const Event& e : events_) n += match(e);
    return n;
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Event> events_;
};

inline auto Stage(int n) {
  return [n](const Event& e) { return e.what == 'P' && e.value == n; };
}
inline auto LoginOf(const std::string& user, int code, char link = 'Q') {
  // Captures by value: the matcher keeps its own copy of the user name and may outlive the
  // argument. An empty name matches the anonymous logon.
  return [=](const Event& e) { return e.what == 'L' && e.link == link && e.user == user && e.value == code; };
}
inline bool IsInit(const Event& e) { return e.what == 'I'; }

inline std::string ReadAll(const fs::path& folder) {
  std::string all;
  // A folder not created yet reads as empty text, so tests can poll for a log line before anything
  // is logged.
  if (!fs::exists(folder)) return all;
  // The order of the files is unspecified; search only for text that lies within one file.
  for (const auto& f : fs::directory_iterator(folder)) {
    std::ifstream in(f.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    all += s.str();
  }
  return all;
}

// Gives each test a fresh temporary installation, a running simulator and a configured source that
// is not yet opened; the test calls Login and Open itself.
class QuoteLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/marketfeed-link-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    server_ = root_ + "/server";
    fs::create_directories(server_ + "/config/AccessGateway");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it. With offset 17 a 'd' (100) becomes 'u' (117); the logon test searches the
    // logs for the password in that shifted form too.
    std::ofstream(server_ + "/config/VornApi.Default.pub") << "[VornApi]\npasswordoffset=17\n";
    sim_ = std::make_unique<mftest::SimQuoteServer>(root_, 1000);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    // Comes after Start, which must succeed before the simulator is asked for its entries, and
    // before the gateway is loaded from this folder.
    std::ofstream(server_ + "/config/AccessGateway/AccessGateway.pub") << "[Access]\nPackages=000105\n" << SimEntries();
    // A fatal assertion inside a helper only leaves the helper; this wrapper makes SetUp stop as
    // well, before access_ is used.
    ASSERT_NO_FATAL_FAILURE(LoadAccessGateway(server_, &library_, &access_));
    api_ = std::make_unique<marketfeed::TVornApi>(server_);
    api_->SetCompany(0, "SIM", 2052);
    api_->SetAccessApi(access_);
    api_->RegisterSpi(&events_);
  }
  // Also runs when SetUp stopped early, hence the test of api_. The source is stopped and
  // destroyed before the simulator it talks to, and the folder goes last; the error_code form
  // keeps a failed removal from throwing.
  void TearDown() override {
    if (api_) {
      api_->Stop();
      api_.reset();
    }
    sim_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // simfront's quote (Q1) and history (H1) server as list entries.
  std::string SimEntries() const { return sim_->AccessEntries(); }
  // Replaces the stand-in's settings by [Access] and `entries`, read again
  // at once (an access request rereads them).
  void WriteAccess(const std::string& entries) {
    std::ofstream(server_ + "/config/AccessGateway/AccessGateway.pub") << "[Access]\nPackages=000105\n" << entries;
    ASSERT_EQ(access_->InitAccess(2052, "000105"), 0);
  }
  // A file in the client's config folder (one above the server folder).
  void WriteRootConfig(const std::string& name, const std::string& text) {
    fs::create_directories(root_ + "/config");
    std::ofstream(root_ + "/config/" + name, std::ios::binary) << text;
  }
  // A snapshot of the moment: a test waiting for a line has to call it repeatedly.
  std::string Logs() { return ReadAll(server_ + "/log/MarketFeed"); }
  // Sends one control command to the simulator and returns its reply, such as "OK kicked 1" for
  // "kick demo".
  std::string Answer(const std::string& line) { return sim_->Control(line); }

  std::string root_, server_;
  std::unique_ptr<mftest::SimQuoteServer> sim_;
  void* library_ = nullptr;
  korvane::IAccessGateway* access_ = nullptr;
  // Registered with api_ by address, so it must outlive it; members are destroyed in reverse
  // order, which keeps this true even without TearDown's reset.
  Recorder events_;
  std::unique_ptr<marketfeed::TVornApi> api_;
};

}  // namespace mftest
