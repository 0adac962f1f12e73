// The login flow: ClientLink's notices (pushed from the fake's own thread,
// as the pipe readers do) turned into account states, messages and the
// login window's notifications; the login request; timed logins; the quote
// link's steps.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "Accounts.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginDeskFixture.h"
#include "LoginLogic.h"
#include "TestForms.h"
#include "Startup.h"
#include "platform/Codepage.h"

namespace logintest {
namespace {

using logindesk::GetLoginLogic;

// Starts the plug-in with one ready site and one account on it, then lets each test push
// ClientLink notices or call the logic directly. Results are read from three places: the account's
// fields, the calls recorded by the fake link, and the events recorded by the login window, if the
// test asked for one.
class FlowTest : public LoginDeskTest {
 protected:
  // The order matters. The ready step needs a started plug-in, and it loads accounts itself, so
  // the list is cleared after it and before the test's own account is added. The site key is
  // company, number and name joined: SIM, 01 and SimFront.
  void SetUp() override {
    LoginDeskTest::SetUp();
    ASSERT_TRUE(Start());
    ReadyWith({Site("SIM", "01", "SimFront", "SimGateway", 'b')});
    logindesk::GetLoginAccountList().Clear();
    account_ = AddAccount(L"10001", "SIM01SimFront");
    ASSERT_NE(account_, nullptr);
  }
  // The logic lets go of the window before the window closes, so that no later notice is sent to a
  // closed one. The base tears down last, while nothing of this fixture is attached any more.
  void TearDown() override {
    GetLoginLogic().SetLoginWindow(nullptr);
    if (window_ != nullptr) window_->Close();
    LoginDeskTest::TearDown();
  }
  // Makes the window on first use and registers it with the logic. A test that never calls this
  // runs as if no login window were open, which changes what the logic does with a locked account.
  // Later calls return the same window, so its event counts add up over the whole test.
  RecordingWindow& Window() {
    if (window_ == nullptr) {
      window_ = new RecordingWindow();
      GetLoginLogic().SetLoginWindow(window_);
    }
    return *window_;
  }
  // Returns copies of the recorded calls with this name, in the order they were sent, so a result
  // taken earlier does not grow with later calls.
  std::vector<fakes::FakeClientLink::TradeCall> Calls(const std::string& op) const {
    std::vector<fakes::FakeClientLink::TradeCall> out;
    for (const auto& c : link_.TradeCalls())
      if (c.op == op) out.push_back(c);
    return out;
  }
  // The account added in SetUp; the tests look at it directly after each notice.
  logindesk::TLoginAccount* account_ = nullptr;
  // Null until Window() is called.
  RecordingWindow* window_ = nullptr;
};

TEST_F(FlowTest, ReadyLoginSetsStateTwoAndSignAndEndsTheLogin) {
  RecordingWindow& window = Window();
  Notice(Login("10001", 8, 0, "SIGN8"));
  EXPECT_EQ(account_->state, 2);
  EXPECT_STREQ(account_->sign, "SIGN8");
  EXPECT_EQ(window.Count(logindesk::kMsgLoginDone), 1);
  EXPECT_EQ(account_->message, L"#0SimFront site, 10001#6 ");
  // A timed login is silent: the window is not told it ended.
  account_->timedLogin = 1;
  // The second ready notice must leave the count at the 1 reached above.
  Notice(Login("10001", 8, 0, "SIGN9"));
  EXPECT_EQ(window.Count(logindesk::kMsgLoginDone), 1);
  // The login container holds a copy of each of ClientLink's logins.
  ASSERT_EQ(logindesk::GetLoginContainer().Items().Count(), 2);
  // The first entry still has the first sign, so the second notice was appended and did not
  // replace it.
  EXPECT_STREQ(logindesk::GetLoginContainer().Items().Get<korvane::TLoginInfo>(0).Sign, "SIGN8");
}

// Each row gives a notice's state and error code and what they must lead to. The code can change
// the outcome within one state: state 10 with reason 1 leaves the account in state 3 with the
// login still open, while reason 5 puts it in state 1 and ends the login. In these rows the end is
// reported exactly where the account lands in state 1.
TEST_F(FlowTest, StatesOfTheNoticesBecomeAccountStatesAndMessages) {
  struct Case {
    const char* name;
    std::uint8_t state;
    std::int32_t error;
    const char* text;
    int wantState;
    std::wstring wantMessage;
    int wantDone;
  } cases[] = {
      {"refused 953012", 13, 953012, "", 1, L"#33(10001)", 1},
      {"refused, another code", 13, 42, "", 1, L"#92 :42(10001)", 1},
      {"answer without error", 2, 0, "", 4, L"#0SimFront site|10001,#1", 0},
      {"answer with an error", 2, 7, "密码错误", 1, L"密码错误", 1},
      {"disconnected for reason 1", 10, 1, "lost", 3, L"#0 SimFront site, lost", 0},
      {"disconnected otherwise", 10, 5, "gone", 1, L"#0 SimFront site, gone", 1},
      {"progress 6", 6, 0, "", 0, L"#0SimFront site, 10001#14 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWindow& window = Window();
    // The window and the account are shared by all rows, so events, state and message are reset;
    // otherwise a result left by the previous row could satisfy this one.
    window.got.clear();
    account_->state = 0;
    account_->message.clear();
    std::memset(account_->endedSign, 0, sizeof account_->endedSign);  // each case a session of its own
    Notice(Login("10001", c.state, c.error, "S1", platform::GbkToUtf8(c.text)));
    EXPECT_EQ(account_->state, c.wantState);
    EXPECT_EQ(account_->message, c.wantMessage);
    EXPECT_EQ(window.Count(logindesk::kMsgLoginDone), c.wantDone);
    // Only a lower bound, because the number of change events for one notice is not part of the
    // rule.
    EXPECT_GE(window.Count(logindesk::kMsgAccountChanged), 1);
  }
}

// The user is not in the list, so the notice must not fall to the only account there is.
TEST_F(FlowTest, ANoticeForAnotherUserChangesNothing) {
  Notice(Login("99999", 8));
  EXPECT_EQ(account_->state, 0);
}

// With nobody to ask, the logic logs the account out itself, using the user and the sign from the
// notice. With a window open it leaves the decision there and passes the account's address as the
// event's value. The first half must run before Window() is called, since that call alone switches
// the behaviour.
TEST_F(FlowTest, LockedAccountIsLoggedOutWithoutAWindowAndReportedWithOne) {
  Notice(Login("10001", 4, 10040, "S1"));
  EXPECT_EQ(account_->state, 1);
  ASSERT_EQ(Calls("TradeLogout").size(), 1u);
  EXPECT_EQ(Calls("TradeLogout")[0].bytes, "10001|S1");
  EXPECT_TRUE(log_.Has(L"LogoutTrade:User=10001\n"));

  RecordingWindow& window = Window();
  Notice(Login("10001", 4, 10040, "S1"));
  // Still the one logout from the first half.
  EXPECT_EQ(Calls("TradeLogout").size(), 1u) << "the window is open: no logout";
  ASSERT_EQ(window.Count(logindesk::kMsgLoginLocked), 1);
  for (const auto& g : window.got)
    if (g.event == logindesk::kMsgLoginLocked) EXPECT_EQ(g.value, reinterpret_cast<std::int64_t>(account_));
}

// Secrets are held masked as wide text and leave as narrow bytes, each raised by 128: 's' is 115
// and travels as 243. The second secret goes into Extra, and the login kind is the letter 'b'
// given to the site in SetUp.
TEST_F(FlowTest, TheLoginRequestCarriesTheMaskedSecrets) {
  account_->typedPassword = logindesk::MaskWide(L"sim123456");
  account_->typedSecond = logindesk::MaskWide(L"88");
  GetLoginLogic().LoginTrade(account_, nullptr, 'N');
  const auto sent = Calls("TradeLogin");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].bytes.size(), sizeof(korvane::TTradeLoginInfo));
  korvane::TTradeLoginInfo info;
  std::memcpy(&info, sent[0].bytes.data(), sizeof info);
  EXPECT_STREQ(info.CompanyNo, "SIM");
  EXPECT_STREQ(info.SiteNo, "SimFront");
  EXPECT_STREQ(info.UserNo, "10001");
  std::string want;
  for (char c : std::string("sim123456")) want.push_back(static_cast<char>(c + 128));
  EXPECT_EQ(std::string(info.Password), want);
  // The password has nine characters, so index 9 must be its terminator.
  EXPECT_EQ(info.Password[9], 0);
  EXPECT_EQ(std::string(info.NewPassword), "");
  const std::string pin = {static_cast<char>('8' + 128), static_cast<char>('8' + 128)};
  EXPECT_EQ(std::string(info.Extra), pin);
  EXPECT_EQ(info.LoginKind, 'b');
  EXPECT_EQ(info.Flag, 'N');
  // The plain password must not turn up in any log line written so far.
  for (const std::wstring& line : log_.Lines()) EXPECT_EQ(line.find(L"sim123456"), std::wstring::npos) << line;

  // From a multi-account run the saved pair travels, with a new password.
  account_->fromList = 1;
  account_->savedPassword = logindesk::MaskWide(L"saved");
  // The new password is handed over as plain text and masked on its way into the request: 'n' is
  // 110 and travels as 238.
  GetLoginLogic().SendTradeLogin(account_, L"newpw", 'Y');
  // Calls returns a temporary vector that lives until the end of this statement, so the bytes are
  // copied out before it goes.
  std::memcpy(&info, Calls("TradeLogin").back().bytes.data(), sizeof info);
  EXPECT_EQ(static_cast<unsigned char>(info.Password[0]), 's' + 128);
  EXPECT_EQ(static_cast<unsigned char>(info.NewPassword[0]), 'n' + 128);
  EXPECT_EQ(info.Flag, 'Y');
}

// The request ends a secret at its first zero byte, so a secret that gains one through the mask
// would arrive cut short. It is refused before sending, and the account is treated like any other
// failed login.
TEST_F(FlowTest, ASecretThatCannotTravelIsNotSent) {
  RecordingWindow& window = Window();
  // A GBK character whose second byte is 0x80 would become a zero byte.
  const std::wstring bad = platform::ToWide("\x81\x80", platform::kCodePageGbk);
  // Makes sure the character really converts back to these two bytes. If it did not, the secret
  // would hold no byte that masks to zero and the test would prove nothing.
  ASSERT_EQ(platform::FromWide(bad, platform::kCodePageGbk), "\x81\x80");
  account_->typedPassword = logindesk::MaskWide(L"ab" + bad);
  GetLoginLogic().LoginTrade(account_, nullptr, 'N');
  EXPECT_TRUE(Calls("TradeLogin").empty());
  EXPECT_EQ(account_->message, L"#172");
  EXPECT_EQ(account_->state, 1);
  EXPECT_EQ(window.Count(logindesk::kMsgLoginDone), 1) << "a run goes on with the next account";
}

// Both accounts live on the stack, outside the account list. One has a site but no user, the other
// a user but no site; neither reaches ClientLink, and the two refusals together report one ended
// login.
TEST_F(FlowTest, AnEmptyUserOrNoSiteSendsNothing) {
  RecordingWindow& window = Window();
  logindesk::TLoginAccount blank;
  blank.site = account_->site;
  GetLoginLogic().LoginTrade(&blank, nullptr, 'N');
  EXPECT_EQ(blank.message, L"#104");
  EXPECT_EQ(blank.state, 1);
  EXPECT_EQ(blank.errorCode, -1);
  logindesk::TLoginAccount noSite;
  noSite.user = L"10002";
  EXPECT_EQ(GetLoginLogic().SendTradeLogin(&noSite, nullptr, 'N'), -1);
  EXPECT_TRUE(Calls("TradeLogin").empty());
  EXPECT_EQ(window.Count(logindesk::kMsgLoginDone), 1);
}

// A sent login waits for the server's answer only as long as the setting
// says, each step starting the wait again; an answer that hands the login
// to the trader (a password change) or ends it stops the wait; a login that
// could not be sent fails at once with its own text.
TEST_F(FlowTest, ALoginTheServerLeavesUnansweredFailsAfterTheWaitAndAnUnsentOneAtOnce) {
  // One second keeps the test short. The assertion after the reload stops it early if the setting
  // was not taken over.
  WriteFile("LoginDesk.Default.pub", "[Login]\nAnswerSeconds=1\n");
  logindesk::ReloadSettingsForTest();
  ASSERT_EQ(logindesk::GetCredentialSettings().loginAnswerSeconds, 1);
  RecordingWindow& window = Window();
  account_->typedPassword = logindesk::MaskWide(L"sim123456");
  logindesk::LoginLogic& logic = GetLoginLogic();

  struct Case {
    const char* name;
    std::vector<std::uint8_t> steps;  // the server's notices after the send
    bool waits;                        // still waiting for an answer afterwards
  };
  const std::vector<Case> cases = {
      {"never answered", {}, true},
      {"answered, then silent in the middle of the set-up", {2, 4, 5}, true},
      {"ready", {2, 4, 5, 6, 7, 8}, false},
      {"asked for a new password", {11}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // State 4 and an empty message are set by hand, so the state 1 and the text expected later
    // must come from the wait running out.
    account_->state = 4;
    account_->message.clear();
    // Events pile up over the cases, so each one compares with the count it started from.
    const int doneBefore = window.Count(logindesk::kMsgLoginDone);
    ASSERT_GE(logic.SendTradeLogin(account_, nullptr, 'N'), 0);
    // Exactly one also shows that the case before left no wait behind.
    EXPECT_EQ(logic.WaitingLogins(), 1u);
    for (std::uint8_t step : c.steps) Notice(Login("10001", step, 0, "S1"));
    EXPECT_EQ(logic.WaitingLogins(), c.waits ? 1u : 0u);
    // The wait is already over here, so there is no time-out to run into; it is enough that its
    // text was not set.
    if (!c.waits) {
      EXPECT_NE(account_->message, L"#173");
      continue;
    }
    // The predicate is given to RunUntil without captures and receives its data through one
    // pointer, so the window and the earlier count travel together in this struct.
    struct Wait {
      RecordingWindow* window;
      int before;
    } wait{&window, doneBefore};
    ASSERT_TRUE(vorntest::RunUntil(
        [](void* arg) {
          auto* w = static_cast<Wait*>(arg);
          return w->window->Count(logindesk::kMsgLoginDone) > w->before;
        },
        &wait))
        << "the login window would wait for good";
    EXPECT_EQ(account_->state, 1);
    EXPECT_EQ(account_->errorCode, -1);
    EXPECT_EQ(account_->message, L"#173");
    EXPECT_EQ(logic.WaitingLogins(), 0u);
    EXPECT_TRUE(log_.Has(L"did not answer the login")) << "the log says why";
  }

  // The send itself fails (here: no ClientLink to take it): no wait, the
  // run is told at once and the trader reads why.
  korvane::IClientLink* link = logindesk::GetLoginGlobals().clientLink;
  // The link is taken away for this one send and put back before the results are checked. The
  // check in between is an EXPECT, which carries on after a failure, so the link is restored
  // either way.
  logindesk::GetLoginGlobals().clientLink = nullptr;
  const int doneBefore = window.Count(logindesk::kMsgLoginDone);
  account_->state = 4;
  EXPECT_LT(logic.SendTradeLogin(account_, nullptr, 'N'), 0);
  logindesk::GetLoginGlobals().clientLink = link;
  EXPECT_EQ(logic.WaitingLogins(), 0u);
  EXPECT_EQ(account_->state, 1);
  EXPECT_EQ(account_->message, L"#174");
  EXPECT_EQ(window.Count(logindesk::kMsgLoginDone), doneBefore + 1);
}

// Times are written as hours, minutes and seconds in one number: 85900 is 08:59:00 and 150000 is
// 15:00:00. At 09:00 each tick sends a login until the account is in, giving two calls here, and
// the ready notice stops a third. The tick at 15:00 then sends one logout.
TEST_F(FlowTest, TimedLoginsGoOnTheirMinuteOnly) {
  int now = 85900;
  // The clock reads the local variable by reference, so assigning to now moves the time for the
  // next tick.
  GetLoginLogic().SetClockForTest([&] { return now; });
  account_->startTimes[0] = 90000;
  account_->endTimes[0] = 150000;
  account_->savedPassword = logindesk::MaskWide(L"pw");
  GetLoginLogic().OnTimer();
  EXPECT_TRUE(Calls("TradeLogin").empty());
  now = 90000;
  GetLoginLogic().OnTimer();
  EXPECT_EQ(Calls("TradeLogin").size(), 1u);
  EXPECT_EQ(account_->timedLogin, 1);
  EXPECT_TRUE(log_.Has(L"定时登录: UserNo 10001\r\n"));
  GetLoginLogic().OnTimer();  // the second tick of 09:00, still not in
  EXPECT_EQ(Calls("TradeLogin").size(), 2u);
  Notice(Login("10001", 8, 0, "S1"));
  GetLoginLogic().OnTimer();
  EXPECT_EQ(Calls("TradeLogin").size(), 2u) << "logged in: not again";
  now = 150000;
  GetLoginLogic().OnTimer();
  EXPECT_EQ(Calls("TradeLogout").size(), 1u);
  EXPECT_TRUE(log_.Has(L"定时登出: UserNo 10001\r\n"));

  // Midnight is no time: start 0 with the clock at 0 sends nothing.
  account_->state = 0;
  // The state was put back to 0 first, so being logged in cannot be the reason that nothing is
  // sent. Slot 1 is given only an end, 100 or 00:01:00.
  account_->startTimes[0] = 0;
  account_->endTimes[1] = 100;
  now = 0;
  GetLoginLogic().OnTimer();
  EXPECT_EQ(Calls("TradeLogin").size(), 2u);
}

// The flag is the last of the 203 bytes. A login result with an error clears a flag that an
// earlier success had set, and the error code is kept.
TEST_F(FlowTest, QuoteLoginResultsSetTheAuthenticatedFlag) {
  link_.PushQuoteLogin(1, 0);
  Pump();
  char out[203];
  GetLoginLogic().GetQuoteAccount(out);
  EXPECT_EQ(out[202], 1);
  link_.PushQuoteLogin(1, 10006);
  Pump();
  GetLoginLogic().GetQuoteAccount(out);
  EXPECT_EQ(out[202], 0);
  EXPECT_EQ(logindesk::GetQuoteAuthState().lastError, 10006);
}

// SetUp already went through the first ready step. Before the second one, both a new site address
// and a new account file are put in place; only the account may show up afterwards.
TEST_F(FlowTest, ASecondReadyStepReloadsTheAccountsNotTheCatalogues) {
  EXPECT_TRUE(GetLoginLogic().QuoteReady());
  link_.AddTradeAddress(Site("SIM", "02", "Later", "SimGateway"));
  WriteFile("LoginDesk.Account.pri", "[MultiAccount]\r\nAccount1=SimFront|01|10009|1|SIM\r\n");
  link_.PushState(korvane::kStateReady);
  Pump();
  EXPECT_EQ(logindesk::GetSiteCatalog().FindSite("SIM02Later"), nullptr);
  EXPECT_NE(logindesk::GetLoginAccountList().FindByUser("10009"), nullptr);
}

TEST_F(FlowTest, TheInvestorPageOpensOnlyWithAHost) {
  // The desktop's opener is a script that records its arguments.
  const std::string bin = folder_ + "/bin", record = folder_ + "/opened";
  std::filesystem::create_directories(bin);
  // The stream is a temporary and closes at the end of the statement, so the script is complete
  // before it is made executable. It writes the number of its arguments, then the arguments, then
  // a newline.
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' %s' \"$a\"; "
                                      "done; echo; } >> \""
                                   << record << "\"\n";
  ::chmod((bin + "/xdg-open").c_str(), 0700);
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  // A fixed record filled with zeros, with text copied in at offsets 0, 11 and 36; the fill ends
  // each text.
  std::string token(57, '\0');
  std::memcpy(token.data(), "0101", 4);
  std::memcpy(token.data() + 11, "10001", 5);
  std::memcpy(token.data() + 36, "TOKEN", 5);
  link_.PushTradeEvent(1, token);
  Pump();
  // Without a host the same event must not even create the frame.
  for (const std::string& call : panels_.Calls()) EXPECT_NE(call, "CreateBaseFrm");

  WriteFile("LoginDesk.Default.pub", "[Investor]\r\nHost=investor.example\r\n");
  logindesk::ReloadSettingsForTest();
  link_.PushTradeEvent(1, token);
  Pump();
  const std::vector<std::string> calls = panels_.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateBaseFrm"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CreateExplorer"), calls.end());
  for (const std::wstring& line : log_.Lines()) EXPECT_EQ(line.find(L"TOKEN"), std::wstring::npos) << line;
  // The opener gets a private page, never the token on its command line.
  std::string opened;
  // The opener runs as a process of its own, so its record is polled, for up to 3000 rounds of 10
  // ms or about 30 seconds. The newline is written last, so a record that is only half written is
  // not accepted.
  for (int i = 0; i < 3000 && opened.find('\n') == std::string::npos; ++i) {
    std::ifstream in(record);
    opened.assign(std::istreambuf_iterator<char>(in), {});
    if (opened.find('\n') == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  // The leading 1 is the argument count: the opener got a single argument, and that is a file
  // address.
  EXPECT_EQ(opened.rfind("1 file://", 0), 0u) << opened;
  EXPECT_EQ(opened.find("TOKEN"), std::string::npos) << opened;
}

}  // namespace
}  // namespace logintest
