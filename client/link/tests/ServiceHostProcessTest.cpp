// ClientLink against a real ServiceHost process (with the server's fake
// plug-ins) over the platform pipes: access, the five registrations and
// their answers, logout, and the end of the server process.
#include <gtest/gtest.h>

#include <filesystem>

#include <platform/Process.h>

#include "DataManager.h"
#include "HostedLink.h"

namespace clientlink {
namespace {

class ServiceHostProcess : public ::testing::Test {
 protected:
  test::HostedLink hosted{SERVICEHOST_FAKE_PLUGINS};
  platform::Process* host = &hosted.Host();
  TDataManagerApi* link = &hosted.Link();
  test::RecordingEventSpi& events = hosted.Events();
  std::string Log() { return hosted.DataLog(); }
};

TEST_F(ServiceHostProcess, AccessRegistrationAndLogoutEndToEnd) {
  std::string why;
  ASSERT_TRUE(hosted.Connect(&why)) << why;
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
  EXPECT_TRUE(test::PollUntil([&] { return link->SpreadConfigGet() == -2; }));
}

TEST_F(ServiceHostProcess, ASecondClientIsRefusedAsBusy) {
  std::string why;
  ASSERT_TRUE(hosted.Connect(&why)) << why;
  // The same process asks again on the open transport: the server answers
  // that a client is already connected.
  EXPECT_EQ(link->Start(false), 0);
  EXPECT_TRUE(events.WaitFor("event 15")) << Log();
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"event 15"})) << Log();
}

}  // namespace
}  // namespace clientlink
