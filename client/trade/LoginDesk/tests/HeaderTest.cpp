// The header controls: the trade title with its automatic reconnect (the
// schedule, the blocking errors, the candidate sets over the ClientLink
// fake's republished login records, the timer), the quote title and the
// quote link's disconnect notice, drawn and checked at chosen pixels.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Accounts.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "LoginWindowFixture.h"
#include "Palette.h"
#include "QuoteTitle.h"
#include "Startup.h"
#include "UserTitle.h"
#include "korvane/PipeRecords.h"

namespace logintest {
namespace {

using logindesk::GetLoginGlobals;
using logindesk::LoginKey;

bool RunCheck(void* check) { return (*static_cast<std::function<bool()>*>(check))(); }

TEST(ReconnectSchedule, AttemptsFallOnTheGrowingGapsThenEveryTwentiethTick) {
  std::vector<int> attempts;
  for (int n = 0; n <= 24; ++n)
    if (logindesk::IsReconnectTick(n)) attempts.push_back(n);
  EXPECT_EQ(attempts, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 21, 24}));
  struct Case {
    int n;
    bool attempt;
  } cases[] = {{599, false}, {600, true}, {610, false}, {620, true}, {585, true}, {640, true}};
  for (const Case& c : cases) EXPECT_EQ(logindesk::IsReconnectTick(c.n), c.attempt) << c.n;
}

TEST(ReconnectSchedule, BlockingErrorsGoByTheGatewayUpperCased) {
  struct Case {
    int code;
    const char* gateway;
    bool blocking;
  } cases[] = {
      {3, "CtpGateway", true},          {3, "ctp", true},                {3, "SimGateway", false},
      {10002, "BrimdelGateway", true},  {10008, "CindralGateway", true}, {10002, "CtpGateway", false},
      {369064, "HundsunUft", true},     {369064, "Kingstar", false},     {3110013, "KINGSTARx", true},
      {0, "CtpGateway", false},         {4, "CtpGateway", false},        {10003, "CindralGateway", false},
  };
  for (const Case& c : cases) EXPECT_EQ(logindesk::IsBlockingLoginError(c.code, c.gateway), c.blocking)
      << c.code << " " << c.gateway;
}

class HeaderTest : public LoginWindowTest {
 protected:
  void SetUp() override {
    LoginWindowTest::SetUp();
    logindesk::TUserTitle::SetPeriodForTest(0);
    ASSERT_TRUE(Start());
    Catalogue();
    logindesk::GetLoginAccountList().Clear();
    account_ = Account(L"10001");
    account_->savedPassword = logindesk::MaskWide(L"sim123456");
    account_->fromList = 1;
    title_ = logindesk::TradeTitle();
    ASSERT_NE(title_, nullptr);
  }
  void TearDown() override {
    logindesk::TUserTitle::SetPeriodForTest(0);
    if (host_ != nullptr) host_->Close();
    LoginWindowTest::TearDown();
  }
  // The login as ClientLink republishes it: a new record on each change.
  korvane::TLoginInfo Published(const std::string& user, const std::string& sign, bool connected, int readyCount,
                                const std::string& gateway = "CtpGateway") {
    korvane::TLoginInfo login = Login(user, 10, 0, sign);
    login.IsLoginOk = connected ? 1 : 0;
    login.IsReady = connected ? 1 : 0;
    login.ReadyCount = readyCount;
    std::strncpy(login.Password, "\xf3\xe9", sizeof login.Password - 1);
    std::strncpy(login.TradeApi, gateway.c_str(), sizeof login.TradeApi - 1);
    link_.PublishLogin(login);
    return login;
  }
  std::size_t Logins() const {
    std::size_t n = 0;
    for (const auto& c : link_.TradeCalls()) n += c.op == "TradeLogin" ? 1 : 0;
    return n;
  }
  // Hosts a header control on a form of its own, drawn.
  VLForm* Host(VCBaseCtrl* control, float width) {
    host_ = new VLForm(nullptr);
    host_->SetPos(60, 60);
    host_->SetSize(static_cast<unsigned>(width), 38);
    host_->AddInline(control);
    control->SetPos(0, 0);
    control->SetSize(width, 38);
    host_->Show();
    Pump();
    host_->Redraw();
    Pump();
    return host_;
  }

  logindesk::TLoginAccount* account_ = nullptr;
  logindesk::TUserTitle* title_ = nullptr;
  VLForm* host_ = nullptr;
};

TEST_F(HeaderTest, ADroppedLoginIsOneCandidateAcrossRepublishedRecordsAndIsLoggedInSilently) {
  korvane::TLoginInfo dropped = Published("10001", "S1", false, 1);
  Published("10002", "S2", false, 0);  // never ready: no candidate
  Published("10003", "S3", true, 2);   // connected: no candidate
  title_->CheckAccountStatus();
  ASSERT_EQ(title_->Candidates().size(), 1u);
  EXPECT_EQ(title_->Candidates().begin()->first, (LoginKey{"10001", "S1"}));

  EXPECT_TRUE(title_->WalkCandidates());
  EXPECT_EQ(Logins(), 1u);
  EXPECT_EQ(account_->timedLogin, 1) << "a reconnect does not tell the login window";
  // ClientLink publishes the same login anew: it stays one candidate with
  // its count.
  Published("10001", "S1", false, 1);
  title_->CheckAccountStatus();
  ASSERT_EQ(title_->Candidates().size(), 1u);
  EXPECT_EQ(title_->Candidates().begin()->second, 1);
  // A deselected account is dropped at the next tick, with nothing sent.
  account_->selected = 0;
  EXPECT_FALSE(title_->WalkCandidates());
  EXPECT_EQ(Logins(), 1u);
  EXPECT_TRUE(title_->Candidates().empty());
  (void)dropped;
}

TEST_F(HeaderTest, TheWalkDropsLoggedInAndPasswordlessLoginsAndKeepsFailedBlockedAndUnderwayOnes) {
  struct Case {
    const char* name;
    std::function<void(korvane::TLoginInfo&)> prepare;
    bool kept, sent;
  } cases[] = {
      {"retried", [](korvane::TLoginInfo&) {}, true, true},
      {"logged in again", [this](korvane::TLoginInfo&) { account_->state = 2; }, false, false},
      {"no stored password",
       [this](korvane::TLoginInfo& l) {
         std::memset(l.Password, 0, sizeof l.Password);
         link_.PublishLogin(l);
       },
       false, false},
      {"logged out by the user", [this](korvane::TLoginInfo& l) { title_->NoteAccountError(1, l); }, false, false},
      {"needs the user", [this](korvane::TLoginInfo& l) { title_->MarkFailed(l); }, true, false},
      {"blocked", [this](korvane::TLoginInfo& l) { title_->NoteAccountError(3, l); }, true, false},
      // Connected again and not ready yet: a login of its own is underway,
      // which another one would cut off.
      {"its login underway",
       [this](korvane::TLoginInfo& l) {
         l.IsLoginOk = 1;
         link_.PublishLogin(l);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    title_->ResetLogins();
    account_->state = 3;
    account_->selected = 1;
    korvane::TLoginInfo login = Published("10001", "S1", false, 1);
    title_->CheckAccountStatus();
    ASSERT_EQ(title_->Candidates().size(), 1u);
    c.prepare(login);
    const std::size_t before = Logins();
    title_->WalkCandidates();
    EXPECT_EQ(title_->Candidates().size(), c.kept ? 1u : 0u);
    EXPECT_EQ(Logins(), before + (c.sent ? 1u : 0u));
    // Logged out stays logged out until the login connects again.
    if (title_->IsLoggedOut({"10001", "S1"})) {
      login.IsLoginOk = 1;
      title_->NoteAccountError(0, login);
      EXPECT_FALSE(title_->IsLoggedOut({"10001", "S1"}));
    }
  }
}

TEST_F(HeaderTest, ABlockedLoginIsRetriedOnlyAfterASuccessClearedTheBlock) {
  korvane::TLoginInfo login = Published("10001", "S1", false, 1);
  login.ErrorCode = 3;
  title_->AccountChange(3, login);
  ASSERT_TRUE(title_->IsBlocked({"10001", "S1"}));
  ASSERT_EQ(title_->Candidates().size(), 1u);
  for (int i = 0; i < 3; ++i) title_->WalkCandidates();
  EXPECT_EQ(Logins(), 0u);
  // The ready notice of that login (a success) clears the block.
  account_->state = 3;
  Notice(Login("10001", 8, 0, "S1"));
  EXPECT_FALSE(title_->IsBlocked({"10001", "S1"}));
  account_->state = 3;  // dropped again
  Published("10001", "S1", false, 2);
  title_->CheckAccountStatus();
  title_->WalkCandidates();
  EXPECT_EQ(Logins(), 1u);
}

TEST_F(HeaderTest, WithTheLoginWindowOpenNothingIsAddedOrArmed) {
  Host(title_, 120);  // its timer runs on its form
  Published("10001", "S1", false, 1);
  auto* window = new RecordingWindow();  // a form: Close frees it
  logindesk::GetLoginLogic().SetLoginWindow(window);
  title_->CheckAccountStatus();
  title_->RestartTrade();
  EXPECT_TRUE(title_->Candidates().empty());
  EXPECT_TRUE(title_->IsTimerKilled());
  logindesk::GetLoginLogic().SetLoginWindow(nullptr);
  title_->CheckAccountStatus();
  title_->RestartTrade();
  EXPECT_EQ(title_->Candidates().size(), 1u);
  EXPECT_FALSE(title_->IsTimerKilled());
  EXPECT_GE(title_->Period(), 15000u);
  EXPECT_LT(title_->Period(), 30000u);
  title_->SetTimer(0);
  window->Close();
}

TEST_F(HeaderTest, TheTimerLogsTheDroppedLoginInAgainAndStopsWithoutCandidates) {
  Host(title_, 120);
  logindesk::TUserTitle::SetPeriodForTest(20);
  korvane::TLoginInfo login = Published("10001", "S1", false, 1);
  login.ErrorCode = 7;
  title_->AccountChange(7, login);  // the drop: candidate, timer armed
  ASSERT_EQ(title_->Period(), 20u);
  std::function<bool()> sent = [this] { return Logins() >= 1; };
  ASSERT_TRUE(vorntest::RunUntil(&RunCheck, &sent, 5000));
  // Logged in: the next tick drops the candidate and stops the timer.
  account_->state = 2;
  std::function<bool()> stopped = [this] { return title_->IsTimerKilled() != 0; };
  ASSERT_TRUE(vorntest::RunUntil(&RunCheck, &stopped, 5000));
  EXPECT_TRUE(title_->Candidates().empty());
  EXPECT_TRUE(log_.Has(L"[TUserTitle::OnTimer-LoginTrade]"));
  EXPECT_TRUE(log_.Has(L"[TUserTitle::SetTimer]"));
}

TEST_F(HeaderTest, TheTitleCountsLoggedInLoginsAndTakesTheCountAsItsOnlyFormatArgument) {
  lang_.Set(60, L"%s: %d accounts");
  auto titleNow = [this] {
    logindesk::GetLoginContainer().Reload(GetLoginGlobals().clientLink);
    return title_->TitleText();
  };
  EXPECT_EQ(titleNow(), L"#61");
  Published("10001", "S1", true, 1);
  EXPECT_EQ(titleNow(), L"10001");
  Published("10002", "S2", true, 1);
  // "%s" would read a missing argument: it prints as it stands.
  EXPECT_EQ(titleNow(), L"%s: 2 accounts");
  Published("10002", "S2", false, 1);
  EXPECT_EQ(titleNow(), L"10001");
  // The width handed to the header is the title's plus 35.
  const float textWidth = korvane::kit::MeasureText(L"10001", logindesk::GetLoginIconFont()->Text14).width;
  EXPECT_EQ(title_->UpdateWidth(), static_cast<int>(textWidth) + 35);
}

TEST_F(HeaderTest, TheQuoteTitleShowsText139WithoutBadgeAndTheBadgeFollowsTheAuthentication) {
  logindesk::TQuoteTitle* quote = logindesk::QuoteTitle();
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->TitleText(), L"#139");
  VLForm* form = Host(quote, 140);
  // The badge spot right of the text: no badge without a user.
  D2D_POINT_2F spot = quote->BadgePoint();
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, int(spot.x), int(spot.y)), logindesk::PaletteColor(24)))
      << vorntest::Describe(vorntest::Pixel(form, int(spot.x), int(spot.y)));

  std::strcpy(logindesk::GetQuoteAuthState().user, "demo");
  const float textWidth = korvane::kit::MeasureText(L"demo", logindesk::GetLoginIconFont()->Text14).width;
  EXPECT_EQ(quote->UpdateWidth(), static_cast<int>(textWidth) + 55);
  spot = quote->BadgePoint();
  const int x = int(spot.x), y = int(spot.y);
  form->Redraw();
  Pump();
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, x, y), logindesk::PaletteColor(28)))
      << vorntest::Describe(vorntest::Pixel(form, x, y));
  // The quote login succeeds: the flow redraws the header with entry 27.
  link_.PushQuoteLogin(1, 0);
  Pump();
  EXPECT_EQ(logindesk::GetQuoteAuthState().authenticated, 1);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, x, y), logindesk::PaletteColor(27)))
      << vorntest::Describe(vorntest::Pixel(form, x, y));
  if (HasFailure()) SaveIfFailed(form, "quote-title");
}

TEST_F(HeaderTest, TheDisconnectNoticeShowsCentredWithoutCloseAndGoesWhenTheLinkIsBack) {
  logindesk::TQuoteUnlink* notice = GetLoginGlobals().unlink;
  ASSERT_NE(notice, nullptr);
  ASSERT_NE(notice->Popup(), nullptr);
  // The link was ready (the fixture's ready step), now it drops.
  link_.PushState(korvane::kStateQuoteLost);
  Pump();
  Pump();  // the flow posts 1046 to the notice's form
  ASSERT_TRUE(notice->Popup()->IsShow());
  int x = 0, y = 0, mx = 0, my = 0;
  unsigned w = 0, h = 0, mw = 0, mh = 0;
  notice->Popup()->GetPos(x, y);
  notice->Popup()->GetSize(w, h);
  mainForm_->GetPos(mx, my);
  mainForm_->GetSize(mw, mh);
  EXPECT_EQ(w, 258u);
  EXPECT_EQ(h, 146u);
  EXPECT_EQ(x, mx + (static_cast<int>(mw) - 258) / 2);
  EXPECT_EQ(y, my + (static_cast<int>(mh) - 146) / 2);
  EXPECT_TRUE(log_.Has(L"[TQuoteUnlink::Show 1]"));
  // The title band where the close glyph would be: plain band colour; a
  // click there leaves the notice up.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(notice->Popup(), 258 - 16, 15), logindesk::PaletteColor(23)))
      << vorntest::Describe(vorntest::Pixel(notice->Popup(), 258 - 16, 15));
  vorntest::MouseMove(notice->Popup(), 258 - 16, 15);
  vorntest::MouseDown(notice->Popup(), 258 - 16, 15);
  vorntest::MouseUp(notice->Popup(), 258 - 16, 15);
  Pump();
  EXPECT_TRUE(notice->Popup()->IsShow());
  if (HasFailure()) SaveIfFailed(notice->Popup(), "unlink");
  // Ready again: the notice goes.
  link_.PushState(korvane::kStateReady);
  Pump();
  Pump();
  EXPECT_FALSE(notice->Popup()->IsShow());
  EXPECT_TRUE(log_.Has(L"[TQuoteUnlink::Show 0]"));
  // A drop while the main form is minimised shows nothing.
  mainForm_->ShowMin();
  Pump();
  link_.PushState(korvane::kStateQuoteLost);
  Pump();
  Pump();
  EXPECT_FALSE(notice->Popup()->IsShow());
  mainForm_->ShowRestore();
  Pump();
}

}  // namespace
}  // namespace logintest
