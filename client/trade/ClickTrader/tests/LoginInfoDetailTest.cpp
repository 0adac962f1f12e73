// The login page of the click-order settings: what each line shows for the
// states of a login, and that it reads the login ClientLink has now.
#include <cstring>
#include <string>

#include "ClickTraderFixture.h"
#include "LangTable.h"
#include "LoginInfoDetail.h"
#include "MouseLogic.h"
#include "TestForms.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeApi.h"

namespace clicktest {
namespace {

using clicktrader::TLoginInfoDetail;

constexpr int kLoginSelfDefine = 501;

std::wstring LoginHeading(int n) { return L"#" + std::to_wstring(kLoginSelfDefine + n); }

class LoginInfoDetailTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    korvane::TSiteInfo site{};
    std::strcpy(site.CompanyNo, "SIMCO");
    std::strcpy(site.SiteAddrNo, "S1");
    std::strcpy(reinterpret_cast<char*>(site.Reserved11), "Sim futures");
    std::strcpy(reinterpret_cast<char*>(site.Reserved83), "Trade site");
    std::strcpy(site.Address, "127.0.0.1");
    site.Port = 7001;
    std::strcpy(site.CloudCompanyNo, "Backup");
    std::strcpy(site.CloudSiteNo, "B1");
    std::strcpy(site.CloudAddress, "127.0.0.2");
    site.CloudPort = 7002;
    link_.AddTradeAddress(site);
    page_ = new TLoginInfoDetail();
    mainForm_->AddInline(page_);
    page_->SetPos(0, 0);
    page_->SetSize(500, 260);
  }
  korvane::TLoginInfo Login(bool addressKnown, bool ready, std::int32_t code, const char* text) const {
    korvane::TLoginInfo login{};
    std::strcpy(login.UserText, "Login holder");
    login.IsLoginOk = addressKnown ? 1 : 0;
    login.IsReady = ready ? 1 : 0;
    login.ErrorCode = code;
    std::strcpy(login.ErrorText, text);
    std::strcpy(login.CompanyNo, "SIMCO");
    std::strcpy(login.SiteAddrNo, "S1");
    return login;
  }
  // The account as the click-order window's account list holds it.
  void Choose(const korvane::TLoginInfo& login) {
    link_.SetUserLogin("10001", "SIM", login);
    const void* record = nullptr;
    ASSERT_EQ(link_.Api()->GetUsers("10001", "SIM", &record, 1, false), 1);
    entry_ = {1, static_cast<const korvane::TUserRecord*>(record), nullptr};
    page_->SetAccount(&entry_);
  }

  TLoginInfoDetail* page_ = nullptr;
  clicktrader::TAccountChoice entry_{};
};

TEST_F(LoginInfoDetailTest, EachLineShowsWhatTheLoginsStateGives) {
  struct Case {
    const char* name;
    bool addressKnown, ready;
    std::int32_t code;
    const char* text;
    std::wstring line3, line5;
  };
  const std::wstring trade = L"127.0.0.1 7001(Sim futures Trade site)";
  const Case cases[] = {
      {"ready", true, true, 0, "", LoginHeading(148) + trade, LoginHeading(150) + LoginHeading(152)},
      {"address unknown", false, true, 0, "", LoginHeading(148), LoginHeading(150) + LoginHeading(152)},
      {"in error", true, false, 2001, "bad password\nlocked for 5 minutes", LoginHeading(148) + trade,
       LoginHeading(150) + LoginHeading(151) + L" : 2001bad password\nlocked for 5 minutes"},
  };
  for (const Case& c : cases) {
    Choose(Login(c.addressKnown, c.ready, c.code, c.text));
    EXPECT_EQ(page_->LineText(0), LoginHeading(146) + L"10001(10001)") << c.name;
    EXPECT_EQ(page_->LineText(1), LoginHeading(147) + L"10001(Login holder)") << c.name;
    EXPECT_EQ(page_->LineText(2), c.line3) << c.name;
    EXPECT_EQ(page_->LineText(3), LoginHeading(149) + L"127.0.0.2 7002(Backup B1)") << c.name << ": line 4 stays";
    EXPECT_EQ(page_->LineText(4), c.line5) << c.name;
  }
}

TEST_F(LoginInfoDetailTest, WithoutAnAccountOnlyTheHeadingsShow) {
  for (int line = 0; line < TLoginInfoDetail::kLineCount; ++line)
    EXPECT_EQ(page_->LineText(line), LoginHeading(146 + line)) << line;
  // An account whose login ClientLink no longer knows: its own lines only.
  korvane::TUserRecord user{};
  std::strcpy(user.User, "20002");
  std::strcpy(user.Sign, "GONE");
  std::strcpy(user.Name, "Former");
  clicktrader::TAccountChoice entry{1, &user, nullptr};
  page_->SetAccount(&entry);
  EXPECT_EQ(page_->LineText(0), LoginHeading(146));
  EXPECT_EQ(page_->LineText(1), LoginHeading(147) + L"Former");
  EXPECT_EQ(page_->LineText(4), LoginHeading(150));
  page_->SetAccount(nullptr);
}

// ClientLink publishes a changed login as a new record: the page shows the
// login as it is now, not the copy the account's record pointed at.
TEST_F(LoginInfoDetailTest, ALoginPublishedAgainIsShownAsItIsNow) {
  Choose(Login(true, false, 2001, "refused"));
  EXPECT_EQ(page_->LineText(4), LoginHeading(150) + LoginHeading(151) + L" : 2001refused");
  korvane::TLoginInfo now = Login(true, true, 0, "");
  std::strcpy(now.UserNo, "10001");
  std::strcpy(now.Sign, "SIM");
  link_.PublishLogin(now);
  EXPECT_EQ(page_->LineText(4), LoginHeading(150) + LoginHeading(152));
  mainForm_->Show();
  Pump();
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/login-info.png");
}

TEST_F(LoginInfoDetailTest, DrawnWithTheShippedTexts) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  for (int n = 146; n <= 152; ++n) {
    const std::wstring text = table.Text(base, kLoginSelfDefine + n, 2);
    EXPECT_FALSE(text.empty()) << n;
    lang_.texts[kLoginSelfDefine + n] = text;
  }
  Choose(Login(true, false, 2001, "Invalid password: the account locks after 5 failures"));
  mainForm_->Show();
  Pump();
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/login-info-error.png");
  EXPECT_EQ(page_->LineText(4), table.Text(base, kLoginSelfDefine + 150, 2) + std::wstring(table.Text(base, kLoginSelfDefine + 151, 2)) +
                                    L" : 2001Invalid password: the account locks after 5 failures");
}

}  // namespace
}  // namespace clicktest
