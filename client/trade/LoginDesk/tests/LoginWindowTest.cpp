// The login window over the shared ClientLink fake: opening from the
// command bus (once, placed over the main window, with the ready step's
// data even before LoginDesk's sink heard the step), the panel switch, a
// run of several accounts, adding accounts, the keys and dragging.
#include <cstdlib>
#include <cstring>
#include <functional>

#include "Buttons.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "LoginWindowFixture.h"
#include "PsdEdit.h"
#include "QuotePanels.h"
#include "Startup.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"

namespace logintest {
namespace {

using logindesk::GetLoginAccountList;
using logindesk::GetLoginLogic;
using logindesk::TLoginDesk;

std::wstring BoxText(logindesk::TDownBox* box) { return box->Text; }

std::wstring EditText(VCEdit* edit) {
  wchar_t buffer[64] = {};
  edit->GetText(buffer, 64);
  return buffer;
}

// Adds nothing to the fixture but a suite name. Its cases call Start themselves, so they decide
// which files, sites and settings are in place before the window opens.
class WindowOpening : public LoginWindowTest {};

TEST_F(WindowOpening, TheStartCommandOpensOneWindowWithTheSitesAndTheAccountFileReadOnce) {
  ASSERT_TRUE(Start());
  // Written after Start and before the command, so the user name checked below comes from a load
  // that happens later than this line.
  WriteFile("LoginDesk.Account.pri", "[MultiAccount]\r\nAccount1=SimFront|01|10001|1|SIM|0|0|0|0|0\r\n");
  link_.AddCompany("SIM", "Sim Futures", 1);
  link_.AddTradeAddress(Site("SIM", "01", "SimFront", "SimGateway"));
  // The command comes before LoginDesk's sink heard the ready step.
  int nested = -1;
  std::wstring site, user;
  bool sawWindow = false;
  logindesk::TLoginDesk::SetOpenedHookForTest([&](TLoginDesk* window) {
    sawWindow = true;
    site = BoxText(window->Single()->SiteBox);
    user = EditText(window->Single()->UserEdit);
    // A second command while the window is open opens nothing.
    shell_.bus.Send(0, nullptr, "MainShell", "ShowLoginDesk", "");
    // nested starts at -1, so a hook that did not run can be told from a window that was replaced
    // (0) and one that stayed (1).
    nested = GetLoginLogic().LoginWindow() == window ? 1 : 0;
    // The step's own notice arrives now: it loads nothing again.
    link_.PushState(korvane::kStateReady);
    Pump();
    window->CloseLogin();
  });
  // The command returns after the window's modal run, so the values the hook stored can be checked
  // right after it. The hook itself stays set until TearDown.
  shell_.bus.Send(0, nullptr, "MainShell", "ShowLoginDesk", "");
  Pump();
  EXPECT_TRUE(sawWindow);
  EXPECT_EQ(nested, 1);
  EXPECT_NE(site.find(L"SimFront"), std::wstring::npos) << site;
  EXPECT_EQ(user, L"10001");
  int loads = 0;
  // Counts the load lines of the whole log. 2 would mean that the second command or the late ready
  // notice read the file again, 0 that the window opened without reading it.
  for (const std::wstring& line : log_.Lines()) loads += line.find(L"[Account Load]") != std::wstring::npos ? 1 : 0;
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(GetLoginLogic().LoginWindow(), nullptr);
  // Closed on the single panel: the page flag is 0 and the file is saved.
  EXPECT_NE(ReadFile("LoginDesk.Account.pri").find("Page=0"), std::string::npos);
}

TEST_F(WindowOpening, TheWindowSitsOverTheMainWindowOrAtItsCorner) {
  ASSERT_TRUE(Start());
  Catalogue();
  // dx and dy are the expected offsets from the main window's corner. They fit centring a window
  // of 650 by 400, the size OpenPlain uses: (1650 - 650) / 2 = 500 and (1400 - 400) / 2 = 500. For
  // 600 by 380 centring would give -25 and -10, and the corner itself is expected instead.
  struct Case {
    unsigned w, h;
    int dx, dy;
  } cases[] = {{600, 380, 0, 0}, {1650, 1400, 500, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    mainForm_->SetPos(30, 20);
    mainForm_->SetSize(c.w, c.h);
    int x = -1, y = -1;
    // The position is read inside the steps, because the window is closed by the time RunInWindow
    // returns.
    ASSERT_TRUE(RunInWindow([&](TLoginDesk* window) { window->GetPos(x, y); }));
    EXPECT_EQ(x, 30 + c.dx);
    EXPECT_EQ(y, 20 + c.dy);
  }
}

TEST_F(WindowOpening, WithoutMultiAccountLoginTheSinglePanelComesFirstEvenAfterTheMultiPanel) {
  ASSERT_TRUE(Start());
  Catalogue();
  GetLoginAccountList().pageFlag = 1;
  VCPanel* first = nullptr;
  // The pointer is kept as a mark that the multi panel was current. It is compared with null after
  // the window has closed and not followed.
  ASSERT_TRUE(RunInWindow([&](TLoginDesk* window) { first = window->Current() == window->Multi() ? window->Multi() : nullptr; }));
  EXPECT_NE(first, nullptr) << "the page flag opens the multi panel";
  link_.SetConfigSwitch("LoginDesk.MutilAcc", 0x01000000, 0);
  // Closing a window stores the flag of the panel it was closed on, so the flag is set again. With
  // it at 1, a single panel in the next window can be put down to the switch.
  GetLoginAccountList().pageFlag = 1;
  // Both start at the value that fails, so steps that do not run cannot pass the checks below.
  bool single = false, linkShown = true;
  ASSERT_TRUE(RunInWindow([&](TLoginDesk* window) {
    single = window->Current() == window->Single();
    linkShown = window->Single()->MultiLink->IsShow() != 0;
  }));
  EXPECT_TRUE(single);
  EXPECT_FALSE(linkShown);
}

TEST_F(WindowOpening, ClosingTheWindowGivesTheKeyboardFocusBackToTheMainForm) {
  ASSERT_TRUE(Start());
  Catalogue();
  struct Case {
    const char* how;
    std::function<void(TLoginDesk*)> close;
  } cases[] = {
      {"escape", [this](TLoginDesk* w) { Key(w, 27); }},
      {"close box",
       [](TLoginDesk* w) {
         // Click adds the template's own position, so the middle of the box is passed relative to
         // the template.
         const D2D_RECT_F box = w->Template()->CloseBox;
         Click(w->Template(), (box.left + box.right) / 2, (box.top + box.bottom) / 2);
       }},
      {"login window's own close",
       [](TLoginDesk* w) {
         w->CloseLogin();
         Pump();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The flags start on the failing side: the hook has to run and find the login window focused,
    // the main form not focused and the window gone.
    bool loginHadFocus = false, mainHadFocus = true, closed = false;
    // The hook is set directly and not through RunInWindow, which pumps once more after its steps
    // and would take the quit message posted at the end. Here the hook returns with that message
    // still queued, and the modal run ends on it.
    logindesk::TLoginDesk::SetOpenedHookForTest([&](TLoginDesk* window) {
      Pump();
      loginHadFocus = window->GetHwnd()->HasFocus();
      mainHadFocus = mainForm_->GetHwnd()->HasFocus();
      c.close(window);
      closed = GetLoginLogic().LoginWindow() == nullptr;
      // When the way of closing under test did not work, CloseLogin ends the run instead. No pump
      // follows it, so its own message is still queued, and the return keeps a second quit message
      // from being posted.
      if (!closed) {
        SaveIfFailed(window, "window");
        window->CloseLogin();
        return;
      }
      // The pump above took the message that ends the window's modal run.
      platform::window::PostQuitMessage(0);
    });
    // The focus and enable checks on the main form come after this call, since the form gets both
    // back once the modal run is over.
    ASSERT_TRUE(logindesk::ShowLoginWindow(0));
    logindesk::TLoginDesk::SetOpenedHookForTest(nullptr);
    Pump();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(loginHadFocus) << "the window takes the keys while it runs";
    EXPECT_FALSE(mainHadFocus);
    EXPECT_TRUE(mainForm_->IsEnableForm());
    EXPECT_TRUE(mainForm_->GetHwnd()->HasFocus()) << "closed, the keys go to the main form again";
  }
}

// At start the main window is held back while the login window runs over
// it, and plug-ins still build it: a grid there focusing itself when its
// data comes (QuoteBoard's plate) must not take the keys from the login
// window. The trader clicks the password field, types, a control of the
// hidden main window asks for the focus between the keys, and Enter sends
// the login with the whole password.
TEST_F(WindowOpening, AControlOfTheHeldBackMainWindowTakesNoKeysFromTheLoginWindow) {
  ASSERT_TRUE(Start());
  Catalogue();
  GetLoginAccountList().Clear();
  Account(L"10001");
  mainForm_->Hide();
  auto* grid = new VCPanel();
  mainForm_->AddInline(grid);
  // A bare panel plays the grid. It needs the focus switched on, or its SetFocus call between the
  // keys would put nothing to the test.
  grid->SetUseFocus(1);
  grid->SetSize(100, 100);
  std::wstring typed;
  bool loginHadFocus = false;
  logindesk::TLoginDesk::SetOpenedHookForTest([&](TLoginDesk* window) {
    Pump();
    logindesk::SinglePanel* single = window->Single();
    ClickMiddle(single->PasswordEdit);
    vorntest::TypeText(window, L"sim1");
    // The request falls in the middle of the password: sim1 is in the field and 23456 is still to
    // come. The field has to end as sim123456, and the login form has to hold the focus after the
    // last key.
    grid->SetFocus();
    vorntest::TypeText(window, L"23456");
    Pump();
    loginHadFocus = window->GetHwnd()->HasFocus();
    // Read before Enter goes out, while the panel is sure to be there; what Enter sends is checked
    // separately through LoginUsers.
    typed = EditTextOf(single->PasswordEdit);
    Key(window, 13);
    // The case sends no answer to this login, so the window is expected to be open still and has
    // to be closed here for ShowLoginWindow to return.
    if (GetLoginLogic().LoginWindow() != nullptr) {
      SaveIfFailed(window, "window");
      window->CloseLogin();
    }
  });
  ASSERT_TRUE(logindesk::ShowLoginWindow(0));
  logindesk::TLoginDesk::SetOpenedHookForTest(nullptr);
  Pump();
  EXPECT_TRUE(loginHadFocus) << "the login window keeps the keys";
  EXPECT_EQ(typed, L"sim123456");
  EXPECT_EQ(LoginUsers(), std::vector<std::string>{"10001"});
  mainForm_->Show();
}

// Gives its cases a started plug-in, the sites of Catalogue and an empty account list. They add
// their accounts first and then open a window with OpenPlain, outside the modal loop, so that
// notices can be sent and checked line by line.
class LoginWindowCases : public LoginWindowTest {
 protected:
  void SetUp() override {
    LoginWindowTest::SetUp();
    ASSERT_TRUE(Start());
    Catalogue();
    GetLoginAccountList().Clear();
  }
};

// The version badge beside the title reads IPv6: it shows while the shown
// panel's site is reached over IPv6 and on no other panel or site.
TEST_F(LoginWindowTest, TheIpv6BadgeShowsOnlyWhileTheShownSiteIsAnIpv6One) {
  // Catalogue is left out because the case needs two sites of its own, in one company and group,
  // that differ in how they are reached.
  ASSERT_TRUE(Start());
  link_.AddCompany("SIM", "Sim Futures", 1);
  korvane::TSiteInfo v4 = Site("SIM", "01", "SimFront", "SimGateway");
  korvane::TSiteInfo v6 = Site("SIM", "01", "SimFrontSix", "SimGateway");
  std::strcpy(reinterpret_cast<char*>(&v4) + 157, "127.0.0.1");
  std::strcpy(reinterpret_cast<char*>(&v6) + 157, "::1");
  ReadyWith({v4, v6});
  GetLoginAccountList().Clear();
  Account(L"1001");
  const logindesk::TLoginSite* four = logindesk::GetSiteCatalog().FindSite("SIM01SimFront");
  const logindesk::TLoginSite* six = logindesk::GetSiteCatalog().FindSite("SIM01SimFrontSix");
  ASSERT_NE(four, nullptr);
  ASSERT_NE(six, nullptr);
  TLoginDesk* window = OpenPlain();
  window->ShowPanel(logindesk::kPanelSingle, nullptr);
  Pump();
  // The account was added with the default site key, SIM01SimFront, so the panel must start on the
  // IPv4 site. The first picture is the one all later ones are compared with, so a wrong start
  // ends the case here.
  ASSERT_EQ(window->Single()->Site(), four);
  // Where the badge goes: right of the title (text 21), 52 x 25.
  const D2D_SIZE_F title = korvane::kit::MeasureText(L"#21", logindesk::GetLoginIconFont()->Text21);
  // The badge's corner moves with the measured title. A title 40 wide and 24 high would give x0 =
  // 212 + 17 + 40 = 269 and y0 = 41 + 2 + (30 - 24) / 2 = 46. A change to the title's place or
  // font size has to be followed here, or the case looks at the wrong strip.
  const int x0 = static_cast<int>(212 + 17 + title.width), y0 = static_cast<int>(41 + 2 + (30 - title.height) / 2);
  // Redraws and pumps before reading, so the pixels show the state set just before. The strip is
  // read row by row, 52 x 25 = 1300 pixels, in the same order on each call.
  auto picture = [&] {
    window->Redraw();
    Pump();
    std::vector<std::uint32_t> pixels;
    for (int y = y0; y < y0 + 25; ++y)
      for (int x = x0; x < x0 + 52; ++x) pixels.push_back(vorntest::Pixel(window, x, y));
    return pixels;
  };
  // Counts the places where two pictures differ. b is indexed by the size of a, so both have to be
  // pictures of the same strip.
  auto differing = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
  };
  const std::vector<std::uint32_t> onFour = picture();
  // The site travels as a pointer inside the event's integer argument, with the single panel as
  // the sender; the event goes straight to the window, without a click in the site box.
  window->OnCtrlNotify(logindesk::kEvSiteChosen, window->Single(), reinterpret_cast<std::int64_t>(six));
  const std::vector<std::uint32_t> onSix = picture();
  if (const char* shots = std::getenv("KORVANE_SCREENSHOT_DIR"))
    vorntest::BackBuffer(window)->SavePng(std::string(shots) + "/logindesk-ipv6-site.png");
  // More than 100 of the 1300 pixels have to change, so a few stray ones do not pass for a badge.
  EXPECT_GT(differing(onFour, onSix), 100) << "the badge on the IPv6 site";
  window->ShowPanel(logindesk::kPanelMulti, nullptr);
  // Compared with the IPv4 picture of the single panel, so the case also relies on this strip
  // looking the same on both panels when there is no badge.
  EXPECT_EQ(differing(onFour, picture()), 0) << "no badge on the multi panel";
  window->ShowPanel(logindesk::kPanelSingle, nullptr);
  window->OnCtrlNotify(logindesk::kEvSiteChosen, window->Single(), reinterpret_cast<std::int64_t>(four));
  EXPECT_EQ(differing(onFour, picture()), 0) << "back on the IPv4 site: none";
}

TEST_F(LoginWindowCases, ARunOfThreeLogsThemInOneAfterAnotherAndClosesOnlyWhenAllAreIn) {
  struct Case {
    const char* name;
    bool secondFails;
  } cases[] = {{"all in", false}, {"second refused", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetLoginAccountList().Clear();
    // The saved password lets the multi panel log the accounts in without anything being typed.
    for (const wchar_t* user : {L"1001", L"1002", L"1003"}) Account(user)->savedPassword = logindesk::MaskWide(L"pw");
    TLoginDesk* window = OpenPlain();
    window->ShowPanel(logindesk::kPanelMulti, nullptr);
    // The fake link keeps its calls across the rows of this case. The first row sends 3 logins, so
    // the second starts with before = 3 and expects totals of 4, 5 and 6.
    const std::size_t before = LoginUsers().size();
    window->Multi()->PressLogin();
    Pump();
    EXPECT_FALSE(window->Multi()->LoginButton->GetEnabled());
    for (int i = 0; i < 3; ++i) {
      const std::string user = "100" + std::to_string(i + 1);
      // One more request per turn shows that the next account waits for the answer to the one
      // before: in the first turn 1001 alone has gone out. It is an ASSERT because back() needs a
      // non-empty list.
      ASSERT_EQ(LoginUsers().size(), before + i + 1);
      EXPECT_EQ(LoginUsers().back(), user);
      // A refusal is step 2 with an error code, a finished login is step 8 without one. The
      // refused second account does not stop the run: the next turn still expects the request of
      // 1003.
      if (i == 1 && c.secondFails)
        Notice(Login(user, 2, 5, "S", "refused"));
      else
        Notice(Login(user, 8, 0, "S" + user));
    }
    if (c.secondFails) {
      EXPECT_EQ(GetLoginLogic().LoginWindow(), window) << "a failed account keeps the window";
      EXPECT_TRUE(window->Multi()->LoginButton->GetEnabled());
      EXPECT_TRUE(logindesk::GetPendingLogins().empty());
      window->CloseLogin();
    } else {
      EXPECT_EQ(GetLoginLogic().LoginWindow(), nullptr);
    }
    // The window is closed on both branches, so the pointer is dropped before the next row opens
    // its own.
    plain_ = nullptr;
    Pump();
  }
}

TEST_F(LoginWindowCases, PanelKindsSwitchAndAnUnknownKindKeepsThePanel) {
  Account(L"1001");
  TLoginDesk* window = OpenPlain();
  // The rows run on one window, so each switch starts from the panel of the row before. Kinds 3, 4
  // and 7 share the Qr panel, and the last row goes back from it to the multi panel.
  struct Case {
    int kind;
    VCPanel* expected;
  } cases[] = {{1, window->Multi()},   {0, window->Single()},          {2, window->Editor()},
               {3, window->Qr()},      {4, window->Qr()},              {7, window->Qr()},
               {1, window->Multi()}};
  for (const Case& c : cases) {
    window->OnCtrlNotify(logindesk::kEvShowPanel, nullptr, c.kind);
    EXPECT_EQ(window->Current(), c.expected) << c.kind;
    EXPECT_TRUE(window->Current()->IsShow());
  }
  // The last row left the multi panel shown. Ending on the single one shows that with kPanelGiven
  // the panel is taken from the sender argument and not from the number.
  window->OnCtrlNotify(logindesk::kEvShowPanel, window->Single(), logindesk::kPanelGiven);
  EXPECT_EQ(window->Current(), window->Single());
  EXPECT_FALSE(window->Multi()->IsShow());
}

TEST_F(LoginWindowCases, AnAddedAccountUpdatesAListedOneAddsANewOneAndSparesALoggedInOne) {
  logindesk::TLoginAccount* in = Account(L"1001");
  // State 2 marks the account as logged in, which is what has to protect it from the first add
  // below.
  in->state = 2;
  logindesk::TLoginAccount* idle = Account(L"1002");
  // Unticked on purpose, so the tick found after the update must have come from the added record.
  idle->selected = 0;
  TLoginDesk* window = OpenPlain();
  window->ShowPanel(logindesk::kPanelEditor, nullptr);
  // Sends a record the way the editor does, as a pointer in the event's integer argument. The
  // record is a local that lives until the pump is done, so the address holds while the event is
  // handled; the checks look at the list's own entries.
  auto add = [&](const std::wstring& user, const std::string& siteKey) {
    logindesk::TLoginAccount record;
    record.user = user;
    record.savedPassword = logindesk::MaskWide(L"x");
    record.site = logindesk::GetSiteCatalog().FindSite(siteKey);
    record.selected = 1;
    window->OnCtrlNotify(logindesk::kEvAddAccount, window->Editor(), reinterpret_cast<std::int64_t>(&record));
    Pump();
  };
  // Same user, other site: the logged-in account must bring up the message box and keep SimFront,
  // with the list still at 2.
  add(L"1001", "SIM01SimFrontEtf");
  ASSERT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts()[0], L"#109");
  EXPECT_EQ(GetLoginAccountList().accounts.size(), 2u);
  EXPECT_EQ(in->site, logindesk::GetSiteCatalog().FindSite("SIM01SimFront"));
  EXPECT_EQ(window->Current(), window->Multi());
  // The new site differs from the listed one and the count stays at 2, so a listed account is not
  // told apart by its site: the entry of 1002 takes over site, tick and password.
  add(L"1002", "SIM01SimFrontEtf");
  EXPECT_EQ(GetLoginAccountList().accounts.size(), 2u);
  EXPECT_EQ(idle->site, logindesk::GetSiteCatalog().FindSite("SIM01SimFrontEtf"));
  EXPECT_EQ(idle->selected, 1);
  EXPECT_EQ(logindesk::UnmaskWide(idle->savedPassword), L"x");
  add(L"1003", "SIM01SimFront");
  EXPECT_EQ(GetLoginAccountList().accounts.size(), 3u);
  // The multi panel holds one card more than there are accounts: 3 accounts, 4 cards.
  EXPECT_EQ(window->Multi()->Cards().size(), 4u);
}

TEST_F(LoginWindowCases, EscapeClosesOrLeavesTheEditorAndEnterLogsInOnEachPanel) {
  logindesk::TLoginAccount* a = Account(L"1001");
  a->savedPassword = logindesk::MaskWide(L"pw");
  TLoginDesk* window = OpenPlain();
  // Enter on the single panel with a typed password.
  window->Single()->PasswordEdit->SetText(L"secret");
  window->Single()->PasswordEdit->SetFocus();
  Key(window, 13);
  ASSERT_EQ(LoginUsers().size(), 1u);
  // The refusal ends the run but leaves the window open; the next Enter needs both to start a
  // login from the multi panel.
  Notice(Login("1001", 2, 5, "S", "refused"));
  // Enter on the multi panel starts the ticked accounts.
  window->ShowPanel(logindesk::kPanelMulti, nullptr);
  window->Multi()->LoginButton->SetFocus();
  Key(window, 13);
  EXPECT_EQ(LoginUsers().size(), 2u);
  Notice(Login("1001", 2, 5, "S", "refused"));
  // Enter on the editor confirms: empty user.
  window->ShowPanel(logindesk::kPanelEditor, nullptr);
  window->Editor()->UserEdit->SetFocus();
  Key(window, 13);
  EXPECT_EQ(window->Editor()->Message(), L"#28");
  // Escape on the editor goes back to the multi panel, then closes.
  Key(window, 27);
  EXPECT_EQ(window->Current(), window->Multi());
  EXPECT_EQ(GetLoginLogic().LoginWindow(), window);
  // The editor had the focus and is hidden now, so the focus goes to a control of the shown panel
  // before the next key.
  window->Multi()->LoginButton->SetFocus();
  Key(window, 27);
  EXPECT_EQ(GetLoginLogic().LoginWindow(), nullptr);
  EXPECT_EQ(GetLoginAccountList().pageFlag, 1) << "closed on the multi panel";
  plain_ = nullptr;
}

TEST_F(LoginWindowCases, ADragOfEightPixelsLeavesTheWindowAndNineMovesIt) {
  Account(L"1001");
  TLoginDesk* window = OpenPlain();
  struct Case {
    int by;
    bool moves;
  } cases[] = {{8, false}, {9, true}};
  for (const Case& c : cases) {
    // The start is read anew for each row, so the second one does not depend on the first having
    // left the window in place.
    int x0 = 0, y0 = 0;
    window->GetPos(x0, y0);
    vorntest::MouseMove(window, 300, 40);
    vorntest::MouseDown(window, 300, 40);
    // Moving from 300 to 308 is still a click, to 309 a drag. Once past the limit the window moves
    // by the full 9 pixels, not by the part beyond 8, and y stays because the pointer keeps its
    // height.
    vorntest::MouseMove(window, 300 + c.by, 40);
    vorntest::MouseUp(window, 300 + c.by, 40);
    Pump();
    int x1 = 0, y1 = 0;
    window->GetPos(x1, y1);
    EXPECT_EQ(x1 != x0, c.moves) << c.by;
    if (c.moves) EXPECT_EQ(x1, x0 + c.by);
    EXPECT_EQ(y1, y0);
  }
}

}  // namespace
}  // namespace logintest

namespace logintest {
namespace {

TEST_F(LoginWindowCases, ARefusedLoginKeepsTheWindowAndTheNextOneClosesItDespiteALateDrop) {
  Account(L"10001");
  TLoginDesk* window = OpenPlain();
  logindesk::SinglePanel* single = window->Single();
  single->PasswordEdit->SetText(L"sim123456");
  single->PasswordEdit->SetFocus();
  Key(window, 13);
  ASSERT_EQ(LoginUsers().size(), 1u);
  Notice(Login("10001", 2, 3, "S1", "CTP:refused"));
  EXPECT_EQ(GetLoginLogic().LoginWindow(), window);
  // After a refusal the account is at state 1 and carries the server's text, while the window
  // stays for another try.
  EXPECT_EQ(single->Account()->state, 1);
  EXPECT_EQ(single->Account()->message, L"CTP:refused");
  single->PasswordEdit->SetFocus();
  // No new text is set: what the first try left in the field is enough for a second login to go
  // out.
  Key(window, 13);
  ASSERT_EQ(LoginUsers().size(), 2u);
  // The refused session's drop arrives after the new login went out: it
  // does not end the new run.
  Notice(Login("10001", 10, 0, "S1"));
  // The new session signs its steps S2, which tells them from the S1 drop just before. Steps 2 to
  // 7 without an error leave the window open; step 8 closes it.
  for (int step : {2, 4, 5, 6, 7}) Notice(Login("10001", static_cast<std::uint8_t>(step), 0, "S2"));
  EXPECT_EQ(GetLoginLogic().LoginWindow(), window);
  Notice(Login("10001", 8, 0, "S2"));
  EXPECT_EQ(GetLoginLogic().LoginWindow(), nullptr);
  plain_ = nullptr;
}

// The reconnect (or a timed login) logged the account in silently before:
// the user's own login from the single panel still ends its run.
TEST_F(LoginWindowCases, ALoginFromTheSinglePanelEndsItsRunAfterASilentLoginOfTheAccount) {
  // timedLogin is the condition under test: on an account that has it set, the login started with
  // Enter must still close the window at step 8 and not before.
  Account(L"10001")->timedLogin = 1;
  TLoginDesk* window = OpenPlain();
  logindesk::SinglePanel* single = window->Single();
  single->PasswordEdit->SetText(L"sim123456");
  single->PasswordEdit->SetFocus();
  Key(window, 13);
  ASSERT_EQ(LoginUsers().size(), 1u);
  for (int step : {2, 4, 5, 6, 7}) Notice(Login("10001", static_cast<std::uint8_t>(step), 0, "S1"));
  EXPECT_EQ(GetLoginLogic().LoginWindow(), window);
  Notice(Login("10001", 8, 0, "S1"));
  EXPECT_EQ(GetLoginLogic().LoginWindow(), nullptr) << "the ready login closes the window";
  plain_ = nullptr;
}

// A login the server never answers: the window does not wait for good. When
// the wait of the setting runs out the panel tells the trader, and its login
// button takes a new try.
TEST_F(LoginWindowCases, AnUnansweredLoginGivesTheButtonBackWithTheReason) {
  WriteFile("LoginDesk.Default.pub", "[Login]\nAnswerSeconds=1\n");
  // The file has to be written before the reload, and both come before the login, so that its wait
  // runs with the 1 second set here.
  logindesk::ReloadSettingsForTest();
  Account(L"10001");
  TLoginDesk* window = OpenPlain();
  logindesk::SinglePanel* single = window->Single();
  single->PasswordEdit->SetText(L"sim123456");
  single->PasswordEdit->SetFocus();
  Key(window, 13);
  ASSERT_EQ(LoginUsers().size(), 1u);
  EXPECT_FALSE(single->LoginButton->GetEnabled()) << "the login is under way";
  // The wait ends with time and not with a message the case could send, so the loop runs until the
  // button is enabled again. The condition is a lambda without captures, so the panel reaches it
  // through the void pointer.
  ASSERT_TRUE(vorntest::RunUntil(
      [](void* arg) { return static_cast<logindesk::SinglePanel*>(arg)->LoginButton->GetEnabled() != 0; }, single))
      << "the window waits for good";
  EXPECT_EQ(GetLoginLogic().LoginWindow(), window);
  // The account ends in the same state as after a refusal, 1, but with the panel's own text, since
  // no server message came.
  EXPECT_EQ(single->Account()->state, 1);
  EXPECT_EQ(single->Account()->message, L"#173");
  single->PasswordEdit->SetFocus();
  Key(window, 13);
  EXPECT_EQ(LoginUsers().size(), 2u) << "the trader can try again";
}

}  // namespace
}  // namespace logintest
