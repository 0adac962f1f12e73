// Trade login end to end: ClientLink against a real ServiceHost process
// whose trade hub is a fake that opens logins and reports them as the real
// hub does. The login request reaches the hub, the login states come back,
// a ready login fills users, current account, bank accounts and lists A, B
// and C (list A asked for only once), a refused request and a logout are
// reported, and no password stays behind or reaches the log.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "HostedLink.h"
#include "LoginPart.h"
#include "LoginTestSupport.h"

namespace clientlink {
namespace {

using namespace logintest;

// The trace file of the fake hub, named in the environment the server
// process inherits.
struct HubTrace {
  HubTrace() : folder(test::MakeTempFolder("logintrace")), path(folder + "/trace.txt") {
    ::setenv("LOGIN_FAKE_TRACE", path.c_str(), 1);
  }
  ~HubTrace() { test::RemoveTree(folder); }
  std::string Text() const { return test::ReadFile(path); }
  std::string folder;
  std::string path;
};

class LoginHosted : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(hosted.Connect(&why)) << why;
    recorder.Subscribe(*link);
  }
  korvane::TTradeLoginInfo Request(const char* user) {
    korvane::TTradeLoginInfo info{};
    Put(info.CompanyNo, "0007");
    Put(info.SiteNo, "site7");
    Put(info.UserNo, user);
    Put(info.Password, "pw-secret");
    Put(info.NewPassword, "pw-new");
    info.LoginKind = 'x';
    info.Flag = 'F';
    Put(info.Extra, "extra");
    return info;
  }
  TLoginPart& Part() { return static_cast<TLoginPart&>(link->Core().Part(TPartKind::Login)); }
  // A ready login is told on the trade notification pipe (0x3006: notices,
  // then "login"), its users come on the request's pipe (0x3011: "userinfo",
  // then "users"). Each pipe keeps its own order; the two readers do not
  // keep one between them. Waits for both ends.
  void WaitForReadyLogin(const std::string& user) {
    ASSERT_TRUE(recorder.WaitFor("login " + user + " 8")) << hosted.DataLog();
    ASSERT_TRUE(recorder.WaitFor("users " + user + " S-" + user)) << hosted.DataLog();
  }

  HubTrace trace;
  TradeRecorder recorder;  // before the link: its readers call it until they stop
  test::HostedLink hosted{SERVICEHOST_FAKE_PLUGINS, {{"NativeGateway", LOGIN_FAKE_NATIVE_GATEWAY}}};
  TDataManagerApi* link = &hosted.Link();
};

TEST_F(LoginHosted, ReadyLoginFillsUsersAccountsAndLists) {
  korvane::TTradeLoginInfo info = Request("trader1");
  ASSERT_EQ(link->TradeLogin(&info), 0);
  explicit_bzero(info.Password, sizeof info.Password);
  WaitForReadyLogin("trader1");
  // The login as the hub received it.
  EXPECT_NE(trace.Text().find("Open 0007 site7 trader1 pw-secret pw-new hlxhfqyu_lilhlwv_6.5 tervi_korv extra F"),
            std::string::npos)
      << trace.Text();
  const std::vector<std::string> calls = recorder.Calls();
  auto only = [&](const std::vector<std::string>& of) {
    std::vector<std::string> kept;
    for (const std::string& call : calls)
      if (std::find(of.begin(), of.end(), call) != of.end()) kept.push_back(call);
    return kept;
  };
  const std::vector<std::string> notices = {"notice trader1 2 0", "notice trader1 8 0", "login trader1 8"};
  const std::vector<std::string> users = {"userinfo", "users trader1 S-trader1"};
  EXPECT_EQ(calls.size(), notices.size() + users.size()) << ::testing::PrintToString(calls);
  EXPECT_EQ(only(notices), notices);
  EXPECT_EQ(only(users), users);
  // The users are asked for once the login is ready, so they follow its notice.
  EXPECT_EQ(only({"notice trader1 8 0", "userinfo"}), (std::vector<std::string>{"notice trader1 8 0", "userinfo"}));

  const korvane::TLoginInfo* login[2] = {};
  ASSERT_EQ(link->GetLogins("", "", login, 2, true), 1);
  EXPECT_EQ(At(login[0], 21, 21), "S-trader1");
  EXPECT_EQ(login[0]->IsReady, 1);
  EXPECT_EQ(login[0]->LoginState, 8);

  ASSERT_EQ(link->GetUserCount(), 2);
  const void* user = link->GetUserRecord("trader1-a");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(+static_cast<const korvane::TUserRecord*>(user)->Login, login[0]);
  EXPECT_EQ(At(user, 42, 41), reinterpret_cast<const char*>(u8"张三"));  // the server sends names in UTF-8
  const TLinkCore::TAccount account = link->Core().CurrentAccount();
  EXPECT_EQ(std::string(account.user), "trader1-b");
  EXPECT_EQ(std::string(account.sign), "S-trader1");

  ASSERT_TRUE(test::PollUntil([&] { return link->GetBankAccountCount() == 1; }));
  ASSERT_TRUE(test::PollUntil([&] {
    return link->GetTrade3151Count("S-trader1") == 3 && link->GetTrade3153Count("S-trader1", "CF") == 2 &&
           link->GetTradeCurrencyCount("S-trader1") == 2 && link->GetTrade3171Count("S-trader1") == 2;
  }));
  char codes[4][11];
  ASSERT_EQ(link->GetTrade3151Codes("S-trader1", "", codes[0], 4, true), 3);
  EXPECT_EQ(std::string(codes[0]) + std::string(codes[1]) + std::string(codes[2]), "APCFZC");
  char items[4][21];
  ASSERT_EQ(link->GetTrade3153Items("S-trader1", "CF", "", items[0], 4, true), 2);
  EXPECT_EQ(std::string(items[0]) + "," + items[1], "item2,item3");
  ASSERT_EQ(link->GetTradeCurrencies("S-trader1", "CNY", items[0], 4, true), 1);
  EXPECT_EQ(std::string(items[0]), "USD");
  std::uint8_t entries[2][32];
  ASSERT_EQ(link->GetTrade3171Items("S-trader1", "", entries, 2, true), 2);
  EXPECT_EQ(At(entries[0], 0, 11), "K1");
  EXPECT_EQ(At(entries[0], 11, 21), "name-K1");

  // The kept request holds no password, and no password reached the log.
  korvane::TTradeLoginInfo kept{};
  ASSERT_TRUE(Part().GetLoginRequest("trader1", &kept));
  EXPECT_EQ(At(kept.SiteNo, 0, 21), "site7");
  EXPECT_EQ(kept.Password[0], 0);
  EXPECT_EQ(kept.NewPassword[0], 0);
  EXPECT_EQ(hosted.DataLog().find("pw-"), std::string::npos);
  EXPECT_EQ(test::PipeLogText(hosted.Install().root).find("pw-"), std::string::npos);
}

TEST_F(LoginHosted, ReadyAgainAsksForListAOnlyOnce) {
  korvane::TTradeLoginInfo info = Request("trader1");
  ASSERT_EQ(link->TradeLogin(&info), 0);
  ASSERT_TRUE(recorder.WaitFor("users trader1 S-trader1")) << hosted.DataLog();
  ASSERT_TRUE(test::PollUntil([&] { return link->GetTrade3151Count("S-trader1") == 3; }));
  ASSERT_TRUE(test::PollUntil([&] { return test::Occurrences(trace.Text(), "GetCurrencies S-trader1") == 1; }));

  ASSERT_EQ(link->TradeReopen("trader1", "S-trader1"), 0);
  ASSERT_TRUE(recorder.WaitFor("users trader1 S-trader1", 2)) << hosted.DataLog();
  ASSERT_TRUE(test::PollUntil([&] {
    const std::string text = trace.Text();
    return test::Occurrences(text, "GetCurrencies S-trader1") == 2 && test::Occurrences(text, "GetRecords17 S-trader1") == 2;
  })) << trace.Text();
  const std::string text = trace.Text();
  EXPECT_EQ(test::Occurrences(text, "GetTradableKeys S-trader1"), 1u) << text;
  EXPECT_EQ(test::Occurrences(text, "GetTradableRows S-trader1"), 1u) << text;
  EXPECT_EQ(link->GetTrade3151Count("S-trader1"), 3);
  EXPECT_EQ(link->GetTradeCurrencyCount("S-trader1"), 2);
  EXPECT_EQ(link->GetLoginCount(), 1);
  EXPECT_EQ(link->GetUserCount(), 2);
}

// The hub learns a login's currency from the gateway's funds answer, which
// comes after the login is ready: the ready login's currency question is
// answered empty, and the funds record the hub pushes then brings the
// currency into the login's list.
TEST_F(LoginHosted, ACurrencyTheHubLearnsAfterReadinessReachesTheList) {
  korvane::TTradeLoginInfo info = Request("late1");
  ASSERT_EQ(link->TradeLogin(&info), 0);
  WaitForReadyLogin("late1");
  ASSERT_TRUE(recorder.WaitFor("money S-late1 USD")) << hosted.DataLog();
  ASSERT_TRUE(test::PollUntil([&] { return link->GetTradeCurrencyCount("S-late1") == 1; }))
      << trace.Text() << hosted.DataLog();
  char currencies[2][21];
  ASSERT_EQ(link->GetTradeCurrencies("S-late1", "", currencies[0], 2, true), 1);
  EXPECT_EQ(std::string(currencies[0]), "USD");
  EXPECT_EQ(test::Occurrences(trace.Text(), "GetCurrencies S-late1"), 2u) << trace.Text();
}

TEST_F(LoginHosted, RefusedRequestAndLogoutAreReported) {
  korvane::TTradeLoginInfo refused = Request("refuse1");
  ASSERT_EQ(link->TradeLogin(&refused), 0);
  ASSERT_TRUE(recorder.WaitFor("notice refuse1 13 953011")) << hosted.DataLog();
  EXPECT_EQ(link->GetLoginCount(), 0);

  korvane::TTradeLoginInfo info = Request("trader2");
  ASSERT_EQ(link->TradeLogin(&info), 0);
  WaitForReadyLogin("trader2");
  recorder.Clear();
  ASSERT_EQ(link->TradeLogout("trader2", "S-trader2"), 0);
  ASSERT_TRUE(recorder.WaitFor("login trader2 10")) << hosted.DataLog();
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"notice trader2 10 2", "userinfo", "login trader2 10"}));
  // A logout removes nothing.
  EXPECT_EQ(link->GetLoginCount(), 1);
  EXPECT_EQ(link->GetUserCount(), 2);
}

}  // namespace
}  // namespace clientlink
