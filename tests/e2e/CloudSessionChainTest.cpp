// The cloud session in the whole chain: ClientLink's login of a shipped
// simfront site (user type 'c') -> ServiceHost -> the trade hub, which opens
// DolveGateway's session at the login's ready -> simfront's order cloud over
// TLS; the login's cloud byte (TLoginInfo 204) as ClientLink hears it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  // The next order row from `since` on that `fits` (since then moves past
  // it); empty when none came within 30 s of the last line.
  std::string NextRow(std::size_t& since, const std::function<bool(const std::string&)>& fits) {
    for (std::size_t i = since;; ++i) {
      if (i == inst.Seen().size() && !inst.WaitFor("lk orderrow ", i, true, std::chrono::seconds(30))) return std::string();
      if (i >= inst.Seen().size()) return std::string();
      const std::string& line = inst.Seen()[i];
      if (line.rfind("lk orderrow ", 0) == 0 && fits(line)) {
        since = i + 1;
        return line;
      }
    }
  }
  // "lk logincloud <user> <sign> state <n> cloud <cloud>"
  static bool IsCloudLine(const std::string& line, const std::string& user, int cloud) {
    const std::string flag = " cloud " + std::to_string(cloud);
    return line.rfind("lk logincloud " + user + " ", 0) == 0 && line.size() >= flag.size() &&
           line.compare(line.size() - flag.size(), flag.size(), flag) == 0;
  }
  // The index after the next login notice of `user` from `since` on whose
  // cloud byte is `cloud`; 0 when none came within a minute.
  std::size_t CloudNotice(const std::string& user, int cloud, std::size_t since) {
    const std::string prefix = "lk logincloud " + user + " ";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t i = since; std::chrono::steady_clock::now() < until;) {
      for (; i < inst.Seen().size(); ++i) {
        const std::string& line = inst.Seen()[i];
        if (IsCloudLine(line, user, cloud)) return i + 1;
      }
      inst.WaitFor(prefix, i, true, std::chrono::seconds(5));
    }
    return 0;
  }
  // simfront's held orders of `user` ("cloud-orders": "OK <count>", then
  // each order's cloud number, hub id, kind and state), in its order. A
  // restarted hub numbers its orders afresh: `withHub` false leaves the hub
  // ids out.
  struct HeldAtCloud {
    std::string number, hub, kind, state;
    bool operator==(const HeldAtCloud&) const = default;
  };
  std::vector<HeldAtCloud> CloudHeld(bool withHub = true, const std::string& user = "10001") {
    std::istringstream in(inst.Control("cloud-orders " + user));
    std::string ok;
    std::size_t count = 0;
    std::vector<HeldAtCloud> held;
    if (!(in >> ok >> count) || ok != "OK") return held;
    for (HeldAtCloud h; held.size() < count && in >> h.number >> h.hub >> h.kind >> h.state;) {
      if (!withHub) h.hub.clear();
      held.push_back(h);
    }
    return held;
  }
  // The next cloud number after those of `held` (1 on a day without any).
  static std::string NextCloudNumber(const std::vector<HeldAtCloud>& held) {
    long last = 0;
    for (const HeldAtCloud& h : held) last = std::max(last, std::atol(h.number.c_str()));
    return std::to_string(last + 1);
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
  for (std::size_t i = dropped; i < at; ++i) EXPECT_FALSE(IsCloudLine(inst.Seen()[i], "10001", 1)) << inst.Seen()[i];
  ASSERT_EQ(inst.Control("clear"), "OK");
  ASSERT_NE(CloudNotice("10001", 1, at), 0u) << Recent() << inst.Logs();
}

// A condition order through the chain: held by the cloud ('2'), fired when
// the last reaches its trigger ('H'), its order filled in the account and
// heard by the CTP session like another front's order.
TEST_F(CloudSessionChain, AConditionOrderIsHeldAndFiresIntoTheAccount) {
  const std::string sign = LoggedIn();
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  ASSERT_NE(CloudNotice("10001", 1, 0), 0u) << Recent() << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  std::size_t since = inst.Seen().size();
  const std::string sent =
      Ask("lk order 10001 " + sign + " SHFE|F|CU|2309 2 BO 0 1 cond LG 68030 M", "lk order ");
  ASSERT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
  auto row = [&](const std::function<bool(const std::string&)>& fits) { return NextRow(since, fits); };
  const std::string held = row([](const std::string& l) {
    return l.find(" state 2 contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  ASSERT_FALSE(held.empty()) << Recent() << inst.Logs();
  const std::string id = e2e::Field(held, "id");
  EXPECT_EQ(inst.Control("cloud-orders 10001"), "OK 1 1 " + id + " D 2");

  ASSERT_EQ(inst.Control("price cu2309 68030"), "OK");
  const std::string fired = row([&](const std::string& l) {
    return e2e::Field(l, "id") == id && l.find(" state H ") != std::string::npos;
  });
  ASSERT_FALSE(fired.empty()) << Recent() << inst.Logs();
  const std::string filled = row([](const std::string& l) {
    return l.find(" contract SHFE|F|CU|2309 ") != std::string::npos && l.find(" matched 1 at 68040") != std::string::npos;
  });
  EXPECT_FALSE(filled.empty()) << Recent();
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

// A held order outlives a restart of every process (simfront reads its
// store back, ServiceHost and the client are new): the next login lists it
// held again under the cloud's number, and it still fires at its trigger.
TEST_F(CloudSessionChain, AHeldOrderOutlivesARestartOfEveryProcessAndStillFires) {
  const std::string sign = LoggedIn();
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  ASSERT_NE(CloudNotice("10001", 1, 0), 0u) << Recent() << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  const std::vector<HeldAtCloud> earlier = CloudHeld();
  std::size_t since = inst.Seen().size();
  const std::string sent = Ask("lk order 10001 " + sign + " SHFE|F|CU|2309 2 BO 0 1 cond LG 68030 M", "lk order ");
  ASSERT_EQ(sent.rfind("lk order 0 seq ", 0), 0u) << sent;
  const std::string held = NextRow(since, [](const std::string& l) {
    return l.find(" state 2 contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  ASSERT_FALSE(held.empty()) << Recent() << inst.Logs();
  // The cloud holds it, next after the day's earlier held orders.
  const std::vector<HeldAtCloud> before = CloudHeld();
  ASSERT_EQ(before.size(), earlier.size() + 1) << inst.Control("cloud-orders 10001");
  ASSERT_TRUE(std::equal(earlier.begin(), earlier.end(), before.begin())) << inst.Control("cloud-orders 10001");
  const HeldAtCloud own = before.back();
  ASSERT_EQ(own, (HeldAtCloud{NextCloudNumber(earlier), e2e::Field(held, "id"), "D", "2"}))
      << inst.Control("cloud-orders 10001");

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t restarted = inst.RunStart();
  Sign().clear();
  const std::string again = LoggedIn();
  ASSERT_FALSE(again.empty()) << Recent() << inst.Logs();
  ASSERT_NE(CloudNotice("10001", 1, restarted), 0u) << Recent() << inst.Logs();
  std::vector<HeldAtCloud> unnumbered = before;
  for (HeldAtCloud& h : unnumbered) h.hub.clear();
  EXPECT_EQ(CloudHeld(false), unnumbered) << inst.Control("cloud-orders 10001");
  since = restarted;
  const std::string listed = NextRow(since, [](const std::string& l) {
    return l.find(" state 2 contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  ASSERT_FALSE(listed.empty()) << "held again after the restart\n" << Recent() << inst.Logs();
  const std::string id = e2e::Field(listed, "id");

  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  ASSERT_EQ(inst.Control("price cu2309 68030"), "OK");
  const std::string fired = NextRow(since, [&](const std::string& l) {
    return e2e::Field(l, "id") == id && l.find(" state H ") != std::string::npos;
  });
  EXPECT_FALSE(fired.empty()) << Recent() << inst.Logs();
  const std::vector<HeldAtCloud> after = CloudHeld(false);
  EXPECT_NE(std::find(after.begin(), after.end(), HeldAtCloud{own.number, "", "D", "H"}), after.end())
      << inst.Control("cloud-orders 10001");
}

// A change of a held order: with offset 'N' the hub asks the cloud to change
// it in place (the same order, held, the new quantity); any other change is
// the old order's cancel and a new order, held under a new number.
TEST_F(CloudSessionChain, AHeldOrderIsChangedInPlaceOnlyWhenTheChangeKeepsItsOffset) {
  const std::string sign = LoggedIn();
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  ASSERT_NE(CloudNotice("10001", 1, 0), 0u) << Recent() << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("lk order 10001 " + sign + " SHFE|F|CU|2309 2 BO 0 1 cond LG 68500 M", "lk order ").rfind("lk order 0 ", 0), 0u);
  const std::string held = NextRow(since, [](const std::string& l) {
    return l.find(" state 2 contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  ASSERT_FALSE(held.empty()) << Recent() << inst.Logs();
  const std::string id = e2e::Field(held, "id");
  const std::string cloudId = inst.Control("cloud-orders 10001").substr(5);  // "<count> <number> <hub id> D 2..."
  const std::size_t heldCount = CloudHeld().size();

  ASSERT_EQ(Ask("lk modify " + id + " 10001 " + sign + " SHFE|F|CU|2309 2 BN 0 2 cond LG 68400 M", "lk modify ")
                .rfind("lk modify 0 ", 0), 0u);
  const std::string changed = NextRow(since, [&](const std::string& l) {
    return e2e::Field(l, "id") == id && l.find(" qty 2 ") != std::string::npos;
  });
  ASSERT_FALSE(changed.empty()) << "changed in place\n" << Recent() << inst.Logs();
  EXPECT_NE(changed.find(" state 2 "), std::string::npos) << changed;
  EXPECT_EQ(inst.Control("cloud-orders 10001").substr(5), cloudId) << "the same held order";

  ASSERT_EQ(Ask("lk modify " + id + " 10001 " + sign + " SHFE|F|CU|2309 2 BO 0 3 cond LG 68400 M", "lk modify ")
                .rfind("lk modify 0 ", 0), 0u);
  const std::string cancelled = NextRow(since, [&](const std::string& l) {
    return e2e::Field(l, "id") == id && l.find(" state 9 ") != std::string::npos;
  });
  EXPECT_FALSE(cancelled.empty()) << Recent() << inst.Logs();
  const std::string renewed = NextRow(since, [&](const std::string& l) {
    return e2e::Field(l, "id") != id && l.find(" state 2 contract SHFE|F|CU|2309 ") != std::string::npos &&
           l.find(" qty 3 ") != std::string::npos;
  });
  ASSERT_FALSE(renewed.empty()) << Recent() << inst.Logs();
  const std::string now = inst.Control("cloud-orders 10001");
  EXPECT_EQ(CloudHeld().size(), heldCount) << "the old order no longer held: " << now;
  EXPECT_NE(now.find(" " + e2e::Field(renewed, "id") + " D 2"), std::string::npos) << now;
}

// While the cloud session is down a held order's cancel is refused by the
// hub (953001, the order still held), and a trigger reached meanwhile fires
// at the cloud: the reopened session's listing brings the order fired.
TEST_F(CloudSessionChain, WhileTheCloudIsDownACancelIsRefusedAndAFireShowsAfterTheReopen) {
  const std::string sign = LoggedIn();
  ASSERT_FALSE(sign.empty()) << Recent() << inst.Logs();
  std::size_t at = CloudNotice("10001", 1, 0);
  ASSERT_NE(at, 0u) << Recent() << inst.Logs();
  ASSERT_EQ(inst.Control("price cu2309 68000"), "OK");
  std::size_t since = inst.Seen().size();
  ASSERT_EQ(Ask("lk order 10001 " + sign + " SHFE|F|CU|2309 2 BO 0 1 cond LG 68030 M", "lk order ").rfind("lk order 0 ", 0), 0u);
  const std::string held = NextRow(since, [](const std::string& l) {
    return l.find(" state 2 contract SHFE|F|CU|2309 ") != std::string::npos;
  });
  ASSERT_FALSE(held.empty()) << Recent() << inst.Logs();
  const std::string id = e2e::Field(held, "id");

  // Reopens come every half second here: refuse them until the checks are done.
  ASSERT_EQ(inst.Control("refuse-login 10001"), "OK");
  ASSERT_EQ(inst.Control("cloud-drop 10001"), "OK 1");
  ASSERT_NE(at = CloudNotice("10001", 0, at), 0u) << Recent();
  since = inst.Seen().size();
  EXPECT_EQ(Ask("lk cancel " + id, "lk cancel"), "lk cancel 0");
  const std::string refused = NextRow(since, [&](const std::string& l) {
    return e2e::Field(l, "id") == id && l.find(" error 953001 ") != std::string::npos;
  });
  ASSERT_FALSE(refused.empty()) << Recent() << inst.Logs();
  EXPECT_NE(refused.find(" state 2 "), std::string::npos) << "still held: " << refused;

  ASSERT_EQ(inst.Control("price cu2309 68030"), "OK");
  std::string cloud;
  for (int i = 0; i < 100 && cloud.find(" D H") == std::string::npos; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cloud = inst.Control("cloud-orders 10001");
  }
  ASSERT_NE(cloud.find(" D H"), std::string::npos) << "fired at the cloud while the session was down: " << cloud;
  ASSERT_EQ(inst.Control("clear"), "OK");
  ASSERT_NE(CloudNotice("10001", 1, at), 0u) << Recent() << inst.Logs();
  const std::string fired = NextRow(since, [&](const std::string& l) {
    return e2e::Field(l, "id") == id && l.find(" state H ") != std::string::npos;
  });
  EXPECT_FALSE(fired.empty()) << Recent() << inst.Logs();
}

}  // namespace
