// The login window's panels on a shown window: the single panel's account
// form (zero fill, choosing accounts by typing, logged-in and busy states,
// the same-password box, the company choice), the multi panel's cards and
// their glyphs, and the account editor's checks.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "Buttons.h"
#include "Credentials.h"
#include "DateTime.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginWindowFixture.h"
#include "PsdEdit.h"
#include "platform/Codepage.h"

namespace logintest {
namespace {

using logindesk::GetLoginAccountList;
using logindesk::GetLoginLogic;
using logindesk::TLoginDesk;

class LoginPanels : public LoginCasesTest {
 protected:
  // Types into the user edit and moves the focus on, as leaving it does.
  void TypeUser(TLoginDesk* window, const std::wstring& user) {
    logindesk::SinglePanel* single = window->Single();
    single->UserEdit->SetFocus();
    single->UserEdit->SetText(L"");
    vorntest::TypeText(window, user);
    Pump();
    single->PasswordEdit->SetFocus();
    Pump();
  }
  const logindesk::TLoginSite* SiteOf(const std::string& key) { return logindesk::GetSiteCatalog().FindSite(key); }
  // Account 1001 on a certificate site whose certificate kind (byte 363) is
  // `kind`, the catalogue reloaded at a fresh ready step.
  logindesk::TLoginAccount* CertificateAccount(const char* kind) {
    korvane::TSiteInfo cert = Site("SIM", "01", "CertSite", "SimGateway");
    std::strncpy(reinterpret_cast<char*>(&cert) + 363, kind, 20);
    link_.AddTradeAddress(cert);
    logindesk::GetSiteCatalog().Clear();
    GetLoginLogic().ResetForTest();
    link_.PushState(korvane::kStateReady);
    Pump();
    GetLoginAccountList().Clear();
    return Account(L"1001", "SIM01CertSite");
  }
};

// What the account form tells the trader in its fields: the user edit and
// the password edit say what they want (tips 28 and 154) while they are
// empty, and the boxes show the chosen company and site; the boxes carry no
// caption of their own. Form pixels: the panel lies at (2, 100).
TEST_F(LoginPanels, TheEmptyAccountFieldsShowTheirTipsAndTheBoxesTheirChoices) {
  auto Entry = [](int n) { return logindesk::PaletteColor(n); };
  auto CountNear = [](VLForm* f, int x0, int y0, int x1, int y1, const D3DCOLORVALUE& c, int tol) {
    f->Redraw();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += vorntest::ColorNear(vorntest::Pixel(f, x, y), c, tol) ? 1 : 0;
    return n;
  };
  auto CountInk = [&](VLForm* f, int x0, int y0, int x1, int y1, const D3DCOLORVALUE& back) {
    return (x1 - x0) * (y1 - y0) - CountNear(f, x0, y0, x1, y1, back, 40);
  };
  Account(L"");
  TLoginDesk* window = OpenPlain();
  logindesk::SinglePanel* single = window->Single();
  ASSERT_TRUE(EditTextOf(single->UserEdit).empty());
  single->SetCompany(nullptr);  // ignored: the account's company stays shown
  const int user = CountNear(window, 159 + 4, 195 + 4, 159 + 334, 195 + 32, Entry(4), 30);
  const int password = CountNear(window, 159 + 4, 236 + 4, 159 + 300, 236 + 32, Entry(4), 30);
  EXPECT_GT(user, 20) << "the empty user edit shows its tip";
  EXPECT_GT(password, 20) << "the empty password edit shows its tip";
  EXPECT_GT(CountInk(window, 159 + 2, 127 + 2, 159 + 300, 127 + 20, Entry(3)), 20) << "the company box shows its company";
  EXPECT_GT(CountInk(window, 159 + 2, 167 + 2, 159 + 300, 167 + 20, Entry(3)), 20) << "the site box shows its site";

  EXPECT_LT(CountNear(window, 159 + 4, 195 + 4, 159 + 334, 195 + 28, Entry(9), 30), 10) << "no text yet, only the tip";
  TypeUser(window, L"10001");
  EXPECT_GT(CountNear(window, 159 + 4, 195 + 4, 159 + 334, 195 + 28, Entry(9), 30), 20)
      << "a typed user id shows in the text colour";
  if (HasFailure()) vorntest::BackBuffer(window)->SavePng("logindesk-fields.png");
}

TEST_F(LoginPanels, AnXOneSiteOfCompany1157FillsUserIdsWithZerosToTwelve) {
  Account(L"1001", "115702XOneSite");
  TLoginDesk* window = OpenPlain();
  struct Case {
    const wchar_t* typed;
    const wchar_t* shown;
  } cases[] = {{L"12345", L"000000012345"}, {L"1234567890123", L"1234567890123"}, {L"123456789012", L"123456789012"}};
  for (const Case& c : cases) {
    TypeUser(window, c.typed);
    EXPECT_EQ(EditTextOf(window->Single()->UserEdit), c.shown) << c.typed;
  }
  // Another site leaves the id as typed.
  window->Single()->SetSite(SiteOf("SIM01SimFront"));
  TypeUser(window, L"12345");
  EXPECT_EQ(EditTextOf(window->Single()->UserEdit), L"12345");
}

TEST_F(LoginPanels, TypingAListedUserBringsItToTheFrontAndAnUnknownOneRenamesTheFirst) {
  Account(L"1001");
  Account(L"1002");
  logindesk::TLoginAccount* third = Account(L"1003", "SIM01SimFrontEtf");
  TLoginDesk* window = OpenPlain();
  TypeUser(window, L"1003");
  ASSERT_EQ(GetLoginAccountList().accounts.size(), 3u);
  EXPECT_EQ(GetLoginAccountList().accounts.front()->user, L"1003");
  EXPECT_EQ(window->Single()->Account(), GetLoginAccountList().accounts.front().get());
  EXPECT_EQ(window->Single()->Account()->site, third->site);
  TypeUser(window, L"2001");
  EXPECT_EQ(GetLoginAccountList().accounts.front()->user, L"2001");
  EXPECT_EQ(GetLoginAccountList().accounts[1]->user, L"1001");
  EXPECT_EQ(GetLoginAccountList().accounts.size(), 3u);
}

TEST_F(LoginPanels, ALoggedInAccountOffersLogOutAndABusyOneDisablesTheButtons) {
  logindesk::TLoginAccount* a = Account(L"1001");
  TLoginDesk* window = OpenPlain();
  logindesk::SinglePanel* single = window->Single();
  a->state = 2;
  single->RefreshState();
  Pump();
  EXPECT_EQ(single->LoginButton->Caption(), L"#23");
  EXPECT_FALSE(single->PasswordEdit->IsShow());
  EXPECT_FALSE(single->UserEdit->GetEnabled());
  // The user edit says "logged in" at its right end in entry 6.
  float x = 0, y = 0;
  single->UserEdit->GetFormPos(x, y);
  const int ink = [&] {
    window->Redraw();
    int n = 0;
    for (int py = int(y) + 10; py < int(y) + 32; ++py)
      for (int px = int(x) + 250; px < int(x) + 338; ++px)
        n += vorntest::ColorNear(vorntest::Pixel(window, px, py), logindesk::PaletteColor(6), 60) ? 1 : 0;
    return n;
  }();
  EXPECT_GT(ink, 10);
  // The button logs it out.
  ClickMiddle(single->LoginButton);
  ASSERT_FALSE(link_.TradeCalls().empty());
  EXPECT_EQ(link_.TradeCalls().back().op, "TradeLogout");
  // Under way: the button and the link are disabled.
  a->state = 4;
  single->RefreshState();
  EXPECT_FALSE(single->LoginButton->GetEnabled());
  EXPECT_FALSE(single->MultiLink->GetEnabled());
  EXPECT_EQ(single->LoginButton->Caption(), L"#22");
  EXPECT_TRUE(single->PasswordEdit->IsShow());
}

TEST_F(LoginPanels, ALoginWithoutAPasswordSendsNothingAndSaysSo) {
  logindesk::TLoginAccount* a = Account(L"1001");
  TLoginDesk* window = OpenPlain();
  ClickMiddle(window->Single()->LoginButton);
  EXPECT_TRUE(LoginUsers().empty());
  EXPECT_EQ(a->state, 1);
  EXPECT_EQ(a->message, L"#104");
}

TEST_F(LoginPanels, TheTickedSamePasswordBoxCopiesThePassword) {
  logindesk::TLoginAccount* a = CertificateAccount("smi");
  TLoginDesk* window = OpenPlain();
  logindesk::SinglePanel* single = window->Single();
  ASSERT_TRUE(single->SecondShown());
  float w = 0, h = 0;
  single->PasswordEdit->GetSize(w, h);
  EXPECT_EQ(w, 165);
  ClickMiddle(single->SameCheck);
  EXPECT_TRUE(single->SameCheck->GetChecked());
  EXPECT_FALSE(single->SecondEdit->GetEnabled());
  single->PasswordEdit->SetText(L"pw1");
  single->SecondEdit->SetText(L"other");
  ClickMiddle(single->LoginButton);
  EXPECT_EQ(logindesk::UnmaskWide(a->typedSecond), L"pw1");
  EXPECT_EQ(LoginUsers().size(), 1u);
}

TEST_F(LoginPanels, AChosenCompanyClearsTheSiteBoxNotTheAccountsSite) {
  logindesk::TLoginAccount* a = Account(L"1001");
  TLoginDesk* window = OpenPlain();
  const logindesk::TLoginSite* before = a->site;
  ASSERT_FALSE(window->Single()->SiteBox->Text.empty());
  const logindesk::TLoginCompany* xone = logindesk::GetCompanyCatalog().Find(1, "1157");
  ASSERT_NE(xone, nullptr);
  window->OnCtrlNotify(logindesk::kEvCompanyChosen, window->Single(), reinterpret_cast<std::int64_t>(xone));
  EXPECT_TRUE(window->Single()->SiteBox->Text.empty());
  EXPECT_EQ(window->Single()->CompanyBox->Text, L"XOne Futures");
  EXPECT_EQ(a->company, xone);
  EXPECT_EQ(a->site, before);
  window->OnCtrlNotify(logindesk::kEvSiteChosen, window->Single(),
                       reinterpret_cast<std::int64_t>(SiteOf("115702XOneSite")));
  EXPECT_EQ(a->site, SiteOf("115702XOneSite"));
  // A sender the window does not own changes nothing.
  window->OnCtrlNotify(logindesk::kEvSiteChosen, window->Multi(), reinterpret_cast<std::int64_t>(before));
  EXPECT_EQ(a->site, SiteOf("115702XOneSite"));
}

TEST_F(LoginPanels, CardsFormOneColumnUpToFourAccountsTwoAboveAndNoAddCardAtTen) {
  struct Case {
    int accounts;
    float firstX, secondX;
    bool addCard;
  } cases[] = {{4, 190, 190, true}, {5, 34, 348, true}, {10, 34, 348, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accounts);
    GetLoginAccountList().Clear();
    for (int i = 0; i < c.accounts; ++i) Account(L"10" + std::to_wstring(10 + i));
    TLoginDesk* window = OpenPlain();
    window->ShowPanel(logindesk::kPanelMulti, nullptr);
    logindesk::MultiplePanel* multi = window->Multi();
    multi->Layout();
    const auto& cards = multi->Cards();
    ASSERT_EQ(cards.size(), static_cast<std::size_t>(c.accounts + 1));
    EXPECT_EQ(cards[0].card.left, c.firstX);
    EXPECT_EQ(cards[1].card.left, c.secondX);
    EXPECT_EQ(multi->Usable(cards.size() - 1), c.addCard);
    // A click on the add card opens the editor only while it is there.
    const auto add = cards.back().card;
    Click(multi, (add.left + add.right) / 2, (add.top + add.bottom) / 2);
    EXPECT_EQ(window->Current() == window->Editor(), c.addCard);
    window->CloseLogin();
    plain_ = nullptr;
    Pump();
  }
}

TEST_F(LoginPanels, TheDeleteGlyphLogsOutALoggedInAccountAndDeletesAnIdleOne) {
  logindesk::TLoginAccount* in = Account(L"1001");
  in->state = 2;
  Account(L"1002");
  TLoginDesk* window = OpenPlain();
  window->ShowPanel(logindesk::kPanelMulti, nullptr);
  logindesk::MultiplePanel* multi = window->Multi();
  auto clickDelete = [&](std::size_t i) {
    const auto r = multi->Cards()[i].remove;
    Click(multi, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  clickDelete(0);
  ASSERT_FALSE(link_.TradeCalls().empty());
  EXPECT_EQ(link_.TradeCalls().back().op, "TradeLogout");
  EXPECT_EQ(GetLoginAccountList().accounts.size(), 2u);
  clickDelete(1);
  ASSERT_EQ(GetLoginAccountList().accounts.size(), 1u);
  EXPECT_EQ(multi->Cards().size(), 2u);
  // The last one leaves a default account behind.
  in->state = 0;
  clickDelete(0);
  ASSERT_EQ(GetLoginAccountList().accounts.size(), 1u);
  EXPECT_TRUE(GetLoginAccountList().accounts.front()->user.empty());
  EXPECT_NE(GetLoginAccountList().accounts.front()->site, nullptr);
}

// The key is a setting with a public default, so a key file left behind
// gives its password away: an account deleted from its card, renamed in the
// editor or renamed by typing another user into the single panel takes its
// key and PIN files with it, at once and through the save when the window
// closes; every other file stays as it was.
TEST_F(LoginPanels, ADeletedOrRenamedAccountLeavesNoFileOfItsOwnAndOthersUntouched) {
  for (const wchar_t* user : {L"1001", L"1002", L"1003", L"1004"}) {
    logindesk::TLoginAccount* a = Account(user);
    a->savedPassword = logindesk::MaskWide(std::wstring(L"pw") + user);
    a->savedSecond = logindesk::MaskWide(L"8888");
    const std::string gbk(user, user + 4);
    ASSERT_TRUE(logindesk::WriteSecretFile(logindesk::SecretKind::kKey, a->savedPassword, gbk));
    ASSERT_TRUE(logindesk::WriteSecretFile(logindesk::SecretKind::kPin, a->savedSecond, gbk));
  }
  WriteFile("Other.1001.txt", "not LoginDesk's");  // another file naming the user stays
  auto files = [&] {
    std::map<std::string, std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(folder_ + "/config"))
      if (f.is_regular_file()) out[f.path().filename().string()] = ReadFile(f.path().filename().string());
    return out;
  };
  const std::map<std::string, std::string> before = files();
  ASSERT_EQ(before.size(), 9u);
  // No file of a gone user; the files of the users still listed as before.
  std::vector<std::string> gone;
  auto expectOnly = [&](const char* step) {
    SCOPED_TRACE(step);
    const std::map<std::string, std::string> now = files();
    for (const auto& [name, bytes] : now) {
      for (const std::string& user : gone)
        EXPECT_EQ(name.find("LoginDesk.Key." + user + "."), std::string::npos) << name;
      for (const std::string& user : gone)
        EXPECT_EQ(name.find("LoginDesk.Pin." + user + "."), std::string::npos) << name;
      if (before.count(name) != 0 && name.find("LoginDesk.Account") == std::string::npos)
        EXPECT_EQ(bytes, before.at(name)) << name << " was rewritten";
    }
    for (const auto& [name, bytes] : before) {
      const bool ofGone = std::any_of(gone.begin(), gone.end(),
                                      [&](const std::string& u) { return name.find("." + u + ".pri") != std::string::npos; });
      EXPECT_TRUE(ofGone || now.count(name) != 0) << name << " went";
    }
  };
  TLoginDesk* window = OpenPlain();

  // Deleted from its card on the multi panel.
  window->ShowPanel(logindesk::kPanelMulti, nullptr);
  logindesk::MultiplePanel* multi = window->Multi();
  for (const auto& card : multi->Cards()) {
    if (card.account == nullptr || card.account->user != L"1002") continue;
    Click(multi, (card.remove.left + card.remove.right) / 2, (card.remove.top + card.remove.bottom) / 2);
    break;
  }
  ASSERT_EQ(GetLoginAccountList().FindByUser("1002"), nullptr) << "deleted";
  gone.push_back("1002");
  expectOnly("deleted");

  // Renamed in the editor.
  window->ShowPanel(logindesk::kPanelEditor, GetLoginAccountList().FindByUser("1003"));
  logindesk::ConfigPanel* editor = window->Editor();
  editor->UserEdit->SetText(L"2003");
  editor->PasswordEdit->SetText(L"pw2003");
  editor->Confirm();
  ASSERT_NE(GetLoginAccountList().FindByUser("2003"), nullptr) << editor->Message();
  gone.push_back("1003");
  expectOnly("renamed in the editor");

  // Renamed by typing an unknown user into the single panel (the first account).
  window->ShowPanel(logindesk::kPanelSingle, nullptr);
  ASSERT_EQ(GetLoginAccountList().accounts.front()->user, L"1001");
  TypeUser(window, L"3001");
  ASSERT_EQ(GetLoginAccountList().accounts.front()->user, L"3001");
  gone.push_back("1001");
  expectOnly("renamed in the single panel");
  EXPECT_TRUE(log_.Has(L"[Account Remove] 1001: its key and PIN files removed"));

  // The window's save writes the listed accounts' files and brings none back.
  window->CloseLogin();
  plain_ = nullptr;
  Pump();
  ASSERT_NE(ReadFile("LoginDesk.Account.pri").find("|2003|"), std::string::npos) << "saved";
  expectOnly("saved");
  EXPECT_TRUE(files().count("LoginDesk.Key.2003.pri") != 0);
}

TEST_F(LoginPanels, CardClicksAreIgnoredWhileARunIsUnderWay) {
  logindesk::TLoginAccount* a = Account(L"1001");
  a->savedPassword = logindesk::MaskWide(L"pw");
  Account(L"1002")->selected = 0;
  TLoginDesk* window = OpenPlain();
  window->ShowPanel(logindesk::kPanelMulti, nullptr);
  logindesk::MultiplePanel* multi = window->Multi();
  multi->PressLogin();
  Pump();
  ASSERT_FALSE(multi->LoginButton->GetEnabled());
  const auto check = multi->Cards()[1].check;
  Click(multi, check.left + 3, check.top + 3);
  const auto r = multi->Cards()[1].remove;
  Click(multi, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(GetLoginAccountList().accounts[1]->selected, 0);
  EXPECT_EQ(GetLoginAccountList().accounts.size(), 2u);
  Notice(Login("1001", 2, 5, "S", "no"));
  EXPECT_TRUE(multi->LoginButton->GetEnabled());
  Click(multi, check.left + 3, check.top + 3);
  EXPECT_EQ(GetLoginAccountList().accounts[1]->selected, 1);
}

TEST_F(LoginPanels, TheEditorChecksItsFieldsInOrderAndStoresTheAccount) {
  Account(L"1001");
  logindesk::TLoginAccount* other = Account(L"1002");
  TLoginDesk* window = OpenPlain();
  window->ShowPanel(logindesk::kPanelEditor, other);
  logindesk::ConfigPanel* editor = window->Editor();
  struct Case {
    const wchar_t* user;
    const wchar_t* password;
    int start, end;
    const wchar_t* message;
  } cases[] = {{L"", L"pw", 0, 0, L"#28"},
               {L"1003", L"", 0, 0, L"#29"},
               {L"1001", L"pw", 0, 0, L"#30"},
               {L"1003", L"pw", 90000, 90000, L"#146"}};
  for (const Case& c : cases) {
    editor->UserEdit->SetText(c.user);
    editor->PasswordEdit->SetText(c.password);
    editor->TimeView()->StartEdit(0)->SetTimeValue(c.start);
    editor->TimeView()->EndEdit(0)->SetTimeValue(c.end);
    editor->Confirm();
    EXPECT_EQ(editor->Message(), c.message) << c.user;
    EXPECT_EQ(window->Current(), editor) << "the editor stays open";
  }
  EXPECT_EQ(other->user, L"1002");
  // Its own user passes; the times are stored.
  editor->UserEdit->SetText(L"1002");
  editor->PasswordEdit->SetText(L"pw2");
  editor->TimeView()->StartEdit(0)->SetTimeValue(90000);
  editor->TimeView()->EndEdit(0)->SetTimeValue(150000);
  editor->Confirm();
  EXPECT_EQ(window->Current(), window->Multi());
  EXPECT_EQ(logindesk::UnmaskWide(other->savedPassword), L"pw2");
  EXPECT_EQ(other->startTimes[0], 90000);
  EXPECT_EQ(other->endTimes[0], 150000);
}

TEST_F(LoginPanels, TheEditorAsksACertificatePasswordUnlessTheSameBoxIsTicked) {
  logindesk::TLoginAccount* a = CertificateAccount("sms");
  TLoginDesk* window = OpenPlain();
  window->ShowPanel(logindesk::kPanelEditor, a);
  logindesk::ConfigPanel* editor = window->Editor();
  ASSERT_TRUE(editor->SecondShown());
  editor->PasswordEdit->SetText(L"pw");
  editor->SecondEdit->SetText(L"");
  editor->Confirm();
  EXPECT_EQ(editor->Message(), L"#155");
  editor->SameCheck->SetChecked(1);
  editor->Confirm();
  EXPECT_EQ(window->Current(), window->Multi());
  EXPECT_EQ(logindesk::UnmaskWide(a->savedSecond), L"pw");
  EXPECT_EQ(a->samePassword, 1);
}

}  // namespace
}  // namespace logintest
