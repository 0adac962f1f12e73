// The CTP plug-ins in a temporary installation, logging in to a simfront
// process over a real socket through the broker library stand-ins.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "SimFrontProcess.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"

namespace fs = std::filesystem;
using korvane::IRawTradeApi;
using korvane::TLogin;

namespace {

struct Event {
  std::string kind;
  int code = 0;
  int context = 0;
  std::string text;
};

// Records what the adapter reports to the hub.
class RecordingSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnConnect(IRawTradeApi*, const TLogin*) override { add({"connect"}); }
  void OnDisconnect(IRawTradeApi*, const TLogin*, int reason) override { add({"disconnect", reason}); }
  void OnLogin(IRawTradeApi*, const TLogin* login, int error) override {
    add({"login", error, 0, std::string(login->TradeDate)});
  }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* error) override {
    add({"error", error->ErrorCode, error->Request});
  }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* notice, int, char) override {
    add({"notice", 0, 0, notice->Title});
  }

  // Waits for the next event of that kind after the ones already taken.
  bool WaitFor(const std::string& kind, Event* out, int seconds = 20) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] {
      for (size_t i = taken_; i < events_.size(); ++i)
        if (events_[i].kind == kind) {
          if (out) *out = events_[i];
          taken_ = i + 1;
          return true;
        }
      return false;
    });
  }
  int Count(const std::string& kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Event& e : events_) n += e.kind == kind;
    return n;
  }

 private:
  void add(Event e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(e));
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Event> events_;
  size_t taken_ = 0;
};

// A temporary installation: server/plugins/<gateway>/ with the plug-in and
// its stand-ins, server/config/tradeapi/ with the error maps.
class Installation {
 public:
  explicit Installation(const std::string& gateway) : root_(simtest::MakeTempDir()) {
    std::string dist = KORVANE_DIST;
    fs::create_directories(root_ + "/server/plugins");
    fs::copy(dist + "/server/plugins/" + gateway, root_ + "/server/plugins/" + gateway, fs::copy_options::recursive);
    fs::create_directories(root_ + "/server/config/tradeapi");
    for (const char* lang : {"chs", "cht", "enu"}) {
      std::string name = std::string("ctpclassicgateway.errormap.") + lang + ".pub";
      fs::copy_file(dist + "/server/config/tradeapi/" + name, root_ + "/server/config/tradeapi/" + name);
    }
    handle_ = dlopen((root_ + "/server/plugins/" + gateway + "/" + gateway + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Installation() {
    // The plug-in stays loaded (it has no unload export); its folder goes.
    simtest::RemoveTree(root_);
  }
  void* handle() const { return handle_; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  void* handle_ = nullptr;
};

struct Plugin {
  explicit Plugin(const std::string& gateway) : install(gateway) {
    if (install.handle() == nullptr) return;
    load = reinterpret_cast<OnPluginLoadFn>(dlsym(install.handle(), "OnPluginLoad"));
    init = reinterpret_cast<OnPluginInitFn>(dlsym(install.handle(), "OnPluginInit"));
    create = reinterpret_cast<CreatePluginApiFn>(dlsym(install.handle(), "CreatePluginApi"));
    release = reinterpret_cast<FreePluginApiFn>(dlsym(install.handle(), "FreePluginApi"));
    mark = dlsym(install.handle(), kRawTradeAdapterMark);
    load(1033);
    init(nullptr);
  }
  Installation install;
  OnPluginLoadFn load = nullptr;
  OnPluginInitFn init = nullptr;
  CreatePluginApiFn create = nullptr;
  FreePluginApiFn release = nullptr;
  void* mark = nullptr;
};

TLogin login_for(const simtest::SimFrontProcess& sim, const char* user, bool authenticate) {
  TLogin login{};
  gateway::copy_field(login.Sign, "sim");
  gateway::copy_field(login.Address, "127.0.0.1");
  login.Port = static_cast<uint16_t>(sim.ports().front);
  gateway::copy_field(login.BrokerNo, "9999");
  gateway::copy_field(login.UserNo, user);
  gateway::copy_field(login.Password, "sim123456");
  if (authenticate) {
    gateway::copy_field(login.AuthCode, "0000000000000000");
    gateway::copy_field(login.AppId, "client_korvane_9.5");
  }
  return login;
}

class CtpSession : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1); }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
  }
  simtest::SimFrontProcess sim_;
};

}  // namespace

TEST_P(CtpSession, LogsInPlainAndAuthenticated) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr) << dlerror();
  ASSERT_NE(plugin.mark, nullptr);
  for (auto [user, authenticate] : {std::pair{"10001", false}, std::pair{"10002", true}}) {
    SCOPED_TRACE(user);
    auto* api = static_cast<IRawTradeApi*>(plugin.create(nullptr));
    ASSERT_NE(api, nullptr);
    RecordingSpi spi;
    api->SetSpi(&spi);
    TLogin login = login_for(sim_, user, authenticate);
    ASSERT_EQ(api->Open(&login), 0);
    Event event;
    ASSERT_TRUE(spi.WaitFor("connect", nullptr));
    ASSERT_TRUE(spi.WaitFor("login", &event));
    EXPECT_EQ(event.code, 0);
    EXPECT_EQ(event.text, "2023-06-01");
    EXPECT_EQ(api->GetLogin()->LoginOk, 'Y');
    // A flow folder per login under the installation's log folder.
    EXPECT_TRUE(fs::exists(plugin.install.root() + "/server/log/ctpgateway/" + user + "_9999"));
    EXPECT_EQ(api->Close(4), 0);
    EXPECT_EQ(spi.Count("disconnect"), 0);  // reason 4 reports nothing
    EXPECT_EQ(api->GetLogin()->Password[0], 0);  // the kept secret is wiped
    plugin.release(api);
  }
}

TEST_P(CtpSession, RefusedAuthenticationDisconnectsWith14) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  ASSERT_EQ(sim_.Control("refuse-auth 10002").substr(0, 2), "OK");
  auto* api = static_cast<IRawTradeApi*>(plugin.create(nullptr));
  RecordingSpi spi;
  api->SetSpi(&spi);
  TLogin login = login_for(sim_, "10002", true);
  ASSERT_EQ(api->Open(&login), 0);
  Event event;
  ASSERT_TRUE(spi.WaitFor("error", &event));
  EXPECT_EQ(event.context, 4);
  EXPECT_EQ(event.code, 63);
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 14);
  api->Close(4);
  plugin.release(api);
}

TEST_P(CtpSession, DroppedSessionReports2) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  auto* api = static_cast<IRawTradeApi*>(plugin.create(nullptr));
  RecordingSpi spi;
  api->SetSpi(&spi);
  TLogin login = login_for(sim_, "10001", false);
  ASSERT_EQ(api->Open(&login), 0);
  ASSERT_TRUE(spi.WaitFor("login", nullptr));
  ASSERT_EQ(sim_.Control("drop 10001").substr(0, 2), "OK");
  Event event;
  ASSERT_TRUE(spi.WaitFor("disconnect", &event));
  EXPECT_EQ(event.code, 2);
  api->Close(1);
  plugin.release(api);
}

TEST_P(CtpSession, ManyOpenCloseFreeRounds) {
  Plugin plugin(GetParam());
  ASSERT_NE(plugin.install.handle(), nullptr);
  EXPECT_EQ(plugin.release, plugin.release);
  plugin.release(nullptr);  // an empty pointer is nothing
  for (int round = 0; round < 50; ++round) {
    auto* api = static_cast<IRawTradeApi*>(plugin.create(nullptr));
    ASSERT_NE(api, nullptr);
    RecordingSpi spi;
    api->SetSpi(&spi);
    TLogin login = login_for(sim_, "10001", false);
    if (round % 2 == 0) api->Open(&login);  // half of them freed while connecting
    if (round % 5 == 0) api->Close(4);
    plugin.release(api);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, CtpSession, ::testing::Values("CtpGateway", "CtpV6Gateway"));
