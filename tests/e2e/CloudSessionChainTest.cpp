// The cloud session in the whole chain: ClientLink's login of a shipped
// simfront site (user type 'c') -> ServiceHost -> the trade hub, which opens
// DolveGateway's session at the login's ready -> simfront's order cloud over
// TLS; the login's cloud byte (TLoginInfo 204) as ClientLink hears it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "Chain.h"

namespace {

// The hub reopens a cloud session that is down every half second here.
void ShortReopen(e2e::Installation& inst) {
  std::ofstream(inst.root() / "server/config/ServiceHost.Param.pri") << "[TradeParam]\nCloudReopenMs=500\n";
}

class CloudSessionChain : public e2e::Chain {
 protected:
  static void SetUpTestSuite() { StartSuite(&ShortReopen); }
  static void TearDownTestSuite() {
    Sign().clear();
    e2e::Chain::TearDownTestSuite();
  }
  // 10001's login on the shipped SimFront site, once for the suite (the hub
  // refuses a second login of a ready user on a 'c' site).
  static std::string& Sign() {
    static std::string sign;
    return sign;
  }
  std::string LoggedIn() {
    if (Sign().empty()) Sign() = TradeLogin("10001", "sim123456");
    return Sign();
  }
  // The index after the next login notice of `user` from `since` on whose
  // cloud byte is `cloud`; 0 when none came within a minute.
  std::size_t CloudNotice(const std::string& user, int cloud, std::size_t since) {
    const std::string prefix = "lk loginstate " + user + " ";
    const std::string flag = " cloud " + std::to_string(cloud) + " ";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t i = since; std::chrono::steady_clock::now() < until;) {
      for (; i < inst.Seen().size(); ++i) {
        const std::string& line = inst.Seen()[i];
        if (line.rfind(prefix, 0) == 0 && line.find(flag) != std::string::npos) return i + 1;
      }
      inst.WaitFor(prefix, i, true, std::chrono::seconds(5));
    }
    return 0;
  }
};

TEST_F(CloudSessionChain, TheCloudByteFollowsTheCloudSession) {
  const std::string sign = LoggedIn();
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  std::size_t at = CloudNotice("10001", 1, 0);
  ASSERT_NE(at, 0u) << Recent() << inst.Logs();

  // The link dropped: 0, then 1 again at the next reopen.
  ASSERT_EQ(inst.Control("cloud-drop 10001"), "OK 1");
  ASSERT_NE(at = CloudNotice("10001", 0, at), 0u) << Recent();
  ASSERT_NE(at = CloudNotice("10001", 1, at), 0u) << Recent() << inst.Logs();

  // A cloud that refuses the login keeps it at 0 through the reopens.
  ASSERT_EQ(inst.Control("refuse-login 10001"), "OK");
  ASSERT_EQ(inst.Control("cloud-drop 10001"), "OK 1");
  const std::size_t dropped = at;
  for (int refusal = 0; refusal < 3; ++refusal) ASSERT_NE(at = CloudNotice("10001", 0, at), 0u) << Recent();
  for (std::size_t i = dropped; i < at; ++i)
    EXPECT_EQ(inst.Seen()[i].find(" cloud 1 "), std::string::npos) << inst.Seen()[i];
  ASSERT_EQ(inst.Control("clear"), "OK");
  ASSERT_NE(CloudNotice("10001", 1, at), 0u) << Recent() << inst.Logs();
}

// Two shipped sites side by side: both 'c', so the hub lets both stand (a
// personal site's second login was refused with 953012), each with its cloud.
TEST_F(CloudSessionChain, TwoShippedSitesLogInSideBySide) {
  ASSERT_FALSE(LoggedIn().empty()) << Recent() << inst.Logs();
  const std::size_t since = inst.Seen().size();
  const std::string options = TradeLogin("20001", "sim123456", "SimFrontEtf");
  ASSERT_FALSE(options.empty()) << Recent() << inst.Logs();
  EXPECT_NE(CloudNotice("20001", 1, since), 0u) << Recent() << inst.Logs();
  EXPECT_NE(CloudNotice("10001", 1, 0), 0u) << Recent();
}

}  // namespace
