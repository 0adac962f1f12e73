// ClientLink against a real ServiceHost process (with the server's fake
// plug-ins) over the platform pipes: access, the five registrations and
// their answers, logout, and the end of the server process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <platform/Process.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

namespace fs = std::filesystem;

template <class Pred>
bool WaitUntil(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kWaitMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

class ServiceHostProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string server = install.ServerFolder();
    fs::copy_file(KORVANE_DIST "/server/ServiceHost", server + "/ServiceHost");
    fs::copy_file(KORVANE_DIST "/server/ServerModuleLoader.so", server + "/ServerModuleLoader.so");
    for (const char* name : {"MarketFeed", "AccessGateway", "TradeLedger", "QuoteHub", "SharedServices",
                             "SettingsStore", "PriceWatch", "NativeGateway"}) {
      const std::string to = server + "/plugins/" + name;
      fs::create_directories(to);
      fs::copy_file(std::string(SERVICEHOST_FAKE_PLUGINS) + "/" + name + "/" + name + ".so", to + "/" + name + ".so");
    }
    std::string error;
    host = platform::Process::Spawn(server + "/ServiceHost", {}, server, &error);
    ASSERT_TRUE(host) << error;
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    link->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events));
  }
  void TearDown() override {
    link.reset();
    if (host && host->IsRunning()) host->Terminate();
    if (host) host->Wait(test::kWaitMs);
  }
  std::string Log() { return test::DataLogText(install.root); }

  test::TempInstall install;
  test::RecordingEventSpi events;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<TDataManagerApi> link;
};

TEST_F(ServiceHostProcess, AccessRegistrationAndLogoutEndToEnd) {
  // The server creates its management pipe shortly after it starts.
  ASSERT_TRUE(WaitUntil([&] { return link->Start(false) == 0; }));
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(Log(), "] 注册服务管道应答\r\n") == 5; })) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("] 前端登录应答\r\n"), std::string::npos);
  for (int pipe : {1, 2, 4, 7, 8}) EXPECT_NE(log.find("注册服务管道 编号:" + std::to_string(pipe)), std::string::npos);
  EXPECT_TRUE(events.Calls().empty());

  // Logout ends the server; the watch reports it once.
  link->Core().SendLogout();
  ASSERT_TRUE(host->Wait(test::kWaitMs));
  EXPECT_EQ(host->ExitCode(), 0);
  ASSERT_TRUE(events.WaitFor("event 18"));
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"event 18"}));
  EXPECT_NE(Log().find("对方线程退出 " + std::to_string(host->pid())), std::string::npos);
  EXPECT_TRUE(WaitUntil([&] { return link->SpreadConfigGet() == -2; }));
}

TEST_F(ServiceHostProcess, ASecondClientIsRefusedAsBusy) {
  ASSERT_TRUE(WaitUntil([&] { return link->Start(false) == 0; }));
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(Log(), "] 注册服务管道应答\r\n") == 5; })) << Log();
  // The same process asks again on the open transport: the server answers
  // that a client is already connected.
  EXPECT_EQ(link->Start(false), 0);
  EXPECT_TRUE(events.WaitFor("event 15")) << Log();
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"event 15"})) << Log();
}

}  // namespace
}  // namespace clientlink
