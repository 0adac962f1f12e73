// The login window's quote kind (the quote login panel over the ClientLink
// fake: stored account, login and logout, the result messages, the quote
// file) and the QR panel (the QR picture, the binding after a login that
// asks for the QR confirmation, the answers, the way back).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Buttons.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginWindowFixture.h"
#include "Palette.h"
#include "QuotePanels.h"
#include "Startup.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace logintest {
namespace {

using logindesk::GetLoginLogic;
using logindesk::GetQuoteAuthState;
using logindesk::GetQuoteCredentialStore;
using logindesk::TLoginDesk;

class QuoteLoginTest : public LoginWindowTest {
 protected:
  void SetUp() override {
    LoginWindowTest::SetUp();
    ASSERT_TRUE(Start());
    Catalogue();
  }
  void Store(const char* user, const char* password, bool remember) {
    logindesk::QuoteCredentialStore& store = GetQuoteCredentialStore();
    std::lock_guard<std::mutex> guard(store.lock);
    std::memset(store.user, 0, sizeof store.user);
    std::memset(store.password, 0, sizeof store.password);
    std::strncpy(store.user, user, 20);
    const std::string masked = logindesk::MaskNarrow(password);
    std::memcpy(store.password, masked.data(), std::min<std::size_t>(masked.size(), 20));
    store.remember = remember ? 1 : 0;
  }
  // The quote window, run modally with `steps` inside.
  bool RunQuoteWindow(const std::function<void(TLoginDesk*)>& steps) {
    bool opened = false;
    TLoginDesk::SetOpenedHookForTest([&](TLoginDesk* window) {
      opened = true;
      Pump();
      steps(window);
      Pump();
      if (GetLoginLogic().LoginWindow() == window) {
        SaveIfFailed(window, "quote");
        window->CloseLogin();
      } else {
        // Closed by the steps: a pump took the message that ends the run.
        platform::window::PostQuitMessage(0);
      }
    });
    const bool shown = logindesk::ShowLoginWindow(1);
    TLoginDesk::SetOpenedHookForTest(nullptr);
    Pump();
    return shown && opened;
  }
};

TEST_F(QuoteLoginTest, TheQuoteKindOpensOnTheStoredAccountAndLogsInWithItsPassword) {
  Store("demo", "demo1234", true);
  std::wstring user, password;
  bool quotePanel = false, buttonOff = false;
  ASSERT_TRUE(RunQuoteWindow([&](TLoginDesk* window) {
    quotePanel = window->Current() == window->Quote() && !window->TradeKind();
    user = EditTextOf(window->Quote()->UserEdit);
    password = EditTextOf(window->Quote()->PasswordEdit);
    window->Quote()->PasswordEdit->SetFocus();
    Key(window, 13);
    buttonOff = window->Quote()->LoginButton->GetEnabled() == 0;
    // The result: a wrong password keeps the window with its message.
    link_.PushQuoteLogin(1, 10006);
    Pump();
    EXPECT_EQ(window->Quote()->Message(), L"#138");
    EXPECT_EQ(GetLoginLogic().LoginWindow(), window);
    EXPECT_TRUE(window->Quote()->LoginButton->GetEnabled()) << "1043 gives the button back";
    link_.PushQuoteLogin(1, 7);
    Pump();
    EXPECT_EQ(window->Quote()->Message(), L"");
    window->Quote()->PasswordEdit->SetFocus();
    Key(window, 13);
    link_.PushQuoteLogin(1, 0);
    Pump();
    EXPECT_EQ(GetLoginLogic().LoginWindow(), nullptr) << "a successful quote login closes the window";
  }));
  EXPECT_TRUE(quotePanel);
  EXPECT_EQ(user, L"demo");
  EXPECT_EQ(password, L"demo1234");
  EXPECT_TRUE(buttonOff);
  const std::vector<std::string> logins = Calls("QuoteAuthLogin");
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0], "demo|demo1234");
  EXPECT_EQ(GetQuoteAuthState().started, 1);
  EXPECT_EQ(GetQuoteAuthState().authenticated, 1);
  EXPECT_STREQ(GetQuoteAuthState().user, "demo");
  // Remembered: the quote file holds the account.
  EXPECT_TRUE(std::filesystem::exists(Path("QuoteApi.Authenticate.pri")));
  EXPECT_FALSE(log_.Has(L"demo1234")) << "no password in a log line";
}

// The web-store link's caption sits in the middle of its button.
TEST_F(QuoteLoginTest, TheWebStoreLinkIsCentred) {
  int left = -1, right = -1, width = 0;
  ASSERT_TRUE(RunQuoteWindow([&](TLoginDesk* window) {
    logindesk::TButton* link = window->Quote()->StoreLink;
    float fx = 0, fy = 0, w = 0, h = 0;
    link->GetFormPos(fx, fy);
    link->GetSize(w, h);
    width = static_cast<int>(w);
    window->Redraw();
    Pump();
    for (int x = 0; x < width; ++x)
      for (int y = 2; y < static_cast<int>(h) - 2; ++y)
        if (!vorntest::ColorNear(vorntest::Pixel(window, static_cast<int>(fx) + x, static_cast<int>(fy) + y),
                                 logindesk::PaletteColor(3), 40)) {
          if (left < 0) left = x;
          right = x;
        }
    if (left < 0 || std::abs(left - (width - 1 - right)) > 3) SaveIfFailed(window, "link");
  }));
  ASSERT_GE(left, 0) << "the caption is drawn";
  EXPECT_LE(std::abs(left - (width - 1 - right)), 3) << "margins " << left << " and " << width - 1 - right;
}

TEST_F(QuoteLoginTest, LoginWhileAuthenticatedLogsOutAndEmptyFieldsSendNothing) {
  Store("demo", "demo1234", false);
  GetQuoteAuthState().started = 1;
  GetQuoteAuthState().authenticated = 1;
  std::strcpy(GetQuoteAuthState().user, "demo");
  ASSERT_TRUE(RunQuoteWindow([&](TLoginDesk* window) {
    logindesk::TAuthentPanel* panel = window->Quote();
    EXPECT_FALSE(panel->UserEdit->GetEnabled()) << "authenticated: the edits are locked";
    EXPECT_EQ(panel->LoginButton->Caption(), L"#23");
    panel->Login();
    EXPECT_EQ(Calls("QuoteAuthLogout"), (std::vector<std::string>{"demo"}));
    EXPECT_EQ(panel->LoginButton->Caption(), L"#59");
    // Logged out, the password emptied: text 104, code 999, nothing sent.
    GetQuoteAuthState().authenticated = 0;
    panel->OnStateNotice();
    panel->PasswordEdit->SetText(L"");
    panel->Login();
    EXPECT_EQ(panel->Message(), L"#104");
    EXPECT_EQ(GetQuoteAuthState().lastError, 999);
    EXPECT_TRUE(panel->LoginButton->GetEnabled());
  }));
  EXPECT_TRUE(Calls("QuoteAuthLogin").empty());
}

TEST_F(QuoteLoginTest, TheTestUserLeavesTheEditsEmptyAndATooLongPasswordKeepsTheStoredOne) {
  Store("test", "pw", false);
  std::wstring user = L"x";
  ASSERT_TRUE(RunQuoteWindow([&](TLoginDesk* window) {
    user = EditTextOf(window->Quote()->UserEdit);
    window->Quote()->UserEdit->SetText(L"demo");
    // Eleven characters of two GBK bytes each do not fit the 21-byte field.
    window->Quote()->PasswordEdit->SetText(L"\u5bc6\u7801\u5bc6\u7801\u5bc6\u7801\u5bc6\u7801\u5bc6\u7801\u5bc6");
    window->Quote()->SaveFields();
  }));
  EXPECT_EQ(user, L"");
  logindesk::QuoteCredentialStore& store = GetQuoteCredentialStore();
  EXPECT_STREQ(store.user, "demo");
  EXPECT_EQ(std::string(store.password, strnlen(store.password, 20)), logindesk::MaskNarrow("pw"));
  // The window closed: the quote state holds the stored user for the header.
  EXPECT_STREQ(GetQuoteAuthState().user, "demo");
}

// ---- QR panel ---------------------------------------------------------------------

TEST(QrPicture, ATwentyFiveModuleSymbolIsTwoHundredPixelsBlackOnWhite) {
  // Eleven bytes (8-bit mode) at level H need version 2: 25 modules.
  std::unique_ptr<platform::gfx::Bitmap> picture = logindesk::MakeQrPicture("login:10001", 8);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 200);
  EXPECT_EQ(picture->Height(), 200);
  // The finder pattern: its corner module dark, the separator after it light.
  EXPECT_EQ(picture->PixelAt(3, 3), 0xFF000000u);
  EXPECT_EQ(picture->PixelAt(7 * 8 + 3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(picture->PixelAt(1 * 8 + 3, 1 * 8 + 3), 0xFFFFFFFFu);  // the finder's light ring
  EXPECT_EQ(logindesk::MakeQrPicture("", 8), nullptr);
}

class QrPanelTest : public LoginCasesTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoginCasesTest::SetUp());
    account_ = SignedAccount();
  }
  logindesk::TLoginAccount* account_ = nullptr;
};

TEST_F(QrPanelTest, ALoginAskingForTheQrConfirmationShowsThePanelOnItemOneAndAsksForTheData) {
  TLoginDesk* window = OpenPlain();
  Notice(Login("10001", 2, 10040, "S1"));
  Pump();  // the flow posts its 1063 while the notice is handled
  EXPECT_EQ(window->Current(), window->Qr());
  EXPECT_EQ(window->Qr()->Account(), account_);
  EXPECT_EQ(window->Qr()->Selector->CurSel, 1) << "not logged in: the server's second request";
  ASSERT_EQ(Calls("QryQRCode").size(), 1u);
  EXPECT_STREQ(Calls("QryQRCode")[0].c_str(), "10001");
  EXPECT_STREQ(Calls("QryQRCode")[0].c_str() + 21, "S1");
  EXPECT_EQ(Calls("SendTrade31C0"), (std::vector<std::string>{"10001|S1"}));
  // Back: to the single panel it came from.
  ClickMiddle(window->Qr()->BackButton);
  EXPECT_EQ(window->Current(), window->Single());
  // From the multi panel, back goes there.
  window->ShowPanel(logindesk::kPanelQrMulti, account_);
  ClickMiddle(window->Qr()->BackButton);
  EXPECT_EQ(window->Current(), window->Multi());
}

TEST_F(QrPanelTest, TheActionAnswersByTheKindOfTheSecondRecord) {
  TLoginDesk* window = OpenPlain();
  window->ShowPanel(logindesk::kPanelQrSingle, account_);
  logindesk::QRCodePanel* qr = window->Qr();
  struct Case {
    char kind;
    const wchar_t* code;
    bool editShown;
    const wchar_t* button;
    const char* sent;         // the SendTrade31C2 call, or null
    const wchar_t* boxText;  // a message box, or null
  } cases[] = {
      {'2', L"", true, L"#165", nullptr, L"#170"},
      {'2', L"4321", true, L"#165", "10001|S1|0|4321", nullptr},
      {'1', L"", false, L"#169", "10001|S1|1|", nullptr},
      {'0', L"", false, L"#169", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    account_->qr[1].kind = c.kind;
    qr->Refresh();
    qr->CodeEdit->SetText(c.code);
    EXPECT_EQ(qr->CodeEdit->IsShow() != 0, c.editShown);
    EXPECT_TRUE(qr->ActionButton->IsShow());
    EXPECT_EQ(qr->ActionButton->Caption(), c.button);
    const std::size_t sentBefore = Calls("SendTrade31C2").size(), boxesBefore = panels_.BoxTexts().size();
    ClickMiddle(qr->ActionButton);
    const std::vector<std::string> sent = Calls("SendTrade31C2");
    if (c.sent != nullptr) {
      ASSERT_EQ(sent.size(), sentBefore + 1);
      EXPECT_EQ(sent.back(), c.sent);
    } else {
      EXPECT_EQ(sent.size(), sentBefore);
    }
    const std::vector<std::wstring> boxes = panels_.BoxTexts();
    if (c.boxText != nullptr) {
      ASSERT_EQ(boxes.size(), boxesBefore + 1);
      EXPECT_EQ(boxes.back(), c.boxText);
    } else {
      EXPECT_EQ(boxes.size(), boxesBefore);
    }
  }
}

TEST_F(QrPanelTest, TheCodeIsDrawnAtSeventyPixelsAndKindZeroShowsItsText) {
  TLoginDesk* window = OpenPlain();
  account_->state = 2;  // logged in: item 0, the QR code of record 0
  account_->qr[0].text = "login:10001";
  window->ShowPanel(logindesk::kPanelQrSingle, account_);
  ASSERT_EQ(window->Qr()->Selector->CurSel, 0);
  window->Redraw();
  Pump();
  // The panel sits at (2, 100); the picture at (260, 70) in it, 70 x 70.
  const int left = 2 + 260, top = 100 + 70;
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(window, left + 1, top + 1), D3DCOLORVALUE{0, 0, 0, 1}, 40))
      << vorntest::Describe(vorntest::Pixel(window, left + 1, top + 1));
  // The top-right finder ends at 70 pixels: dark just inside, light outside.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(window, left + 68, top + 1), D3DCOLORVALUE{0, 0, 0, 1}, 40))
      << vorntest::Describe(vorntest::Pixel(window, left + 68, top + 1));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(window, left + 72, top + 1), logindesk::PaletteColor(3)))
      << vorntest::Describe(vorntest::Pixel(window, left + 72, top + 1));
  // The server's refusal of kind '0' on item 1: its text instead of a code.
  account_->qr[1].kind = '0';
  window->Qr()->Selector->SetCurSel(1);
  window->Qr()->OnMessage(1039, 0, 0);
  window->Redraw();
  Pump();
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(window, left + 1, top + 1), logindesk::PaletteColor(3)))
      << vorntest::Describe(vorntest::Pixel(window, left + 1, top + 1));
  if (HasFailure()) SaveIfFailed(window, "qr");
}

}  // namespace
}  // namespace logintest
