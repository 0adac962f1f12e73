// The plug-in's entry: what it fetches and registers, its API object, and
// the commands it answers.
#include <filesystem>
#include <string>
#include <vector>

#include "Globals.h"
#include "LoginPainter.h"
#include "LoginDeskFixture.h"
#include "LoginWindow.h"
#include "LoginLogic.h"
#include "Startup.h"
#include "korvane/PluginApi.h"

namespace logintest {
namespace {

class EntryTest : public LoginDeskTest {};

TEST_F(EntryTest, WithoutMainShellNothingStarts) {
  EXPECT_FALSE(Start(false));
  EXPECT_TRUE(link_.Registered(korvane::kSpiClientTrade).empty());
  EXPECT_TRUE(shell_.menus.empty());
}

TEST_F(EntryTest, StartRegistersSinksMenusAndTheCommandReceiver) {
  logindesk::LoadLoginDesk(0);
  EXPECT_EQ(logindesk::GetLoginGlobals().languageId, 2052u);
  logindesk::LoadLoginDesk(1028);
  EXPECT_EQ(logindesk::GetLoginGlobals().languageId, 1028u);
  ASSERT_TRUE(Start());
  EXPECT_EQ(lang_.module, L"LoginDesk");
  EXPECT_EQ(link_.Registered(korvane::kSpiClientEvent).size(), 1u);
  EXPECT_EQ(link_.Registered(korvane::kSpiClientTrade).size(), 1u);
  ASSERT_EQ(shell_.menus.size(), 2u);
  EXPECT_EQ(shell_.menus[0].id, 21);
  EXPECT_EQ(shell_.menus[0].name, L"#96");
  EXPECT_EQ(shell_.menus[1].id, 22);
  EXPECT_EQ(shell_.sinks.size(), 1u);
  EXPECT_EQ(log_.opened.rfind(L"LoginDesk\\ErrorLog", 0), 0u);

  // Each command has its header control as receiver: the trade login and
  // the quote login open (and are closed here).
  std::vector<bool> trade;
  auto closeOnOpen = [&] {
    logindesk::TLoginDesk::SetOpenedHookForTest([&](logindesk::TLoginDesk* window) {
      trade.push_back(window->TradeKind());
      window->CloseLogin();
    });
  };
  closeOnOpen();
  shell_.bus.Send(0, nullptr, "QuoteBoard", "ShowLoginDesk", "");
  closeOnOpen();
  shell_.bus.Send(0, nullptr, "QuoteBoard", "ShowQuoteLogin", "");
  EXPECT_EQ(trade, (std::vector<bool>{true, false}));
  EXPECT_TRUE(log_.Has(L"[ShowLoginWindow] trade login shown"));
  EXPECT_TRUE(log_.Has(L"[ShowLoginWindow] quote login shown"));
  EXPECT_NE(logindesk::TradeTitle(), nullptr);
  EXPECT_NE(logindesk::QuoteTitle(), nullptr);

  logindesk::StopLoginDesk();
  EXPECT_TRUE(link_.Registered(korvane::kSpiClientTrade).empty());
  EXPECT_TRUE(shell_.sinks.empty());
  EXPECT_EQ(logindesk::TradeTitle(), nullptr);
}

TEST_F(EntryTest, TheIconFontComesFromTheInstallationOnly) {
  // A font in the working folder is not the installation's.
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/iconfont.ttf");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  ASSERT_TRUE(Start());
  std::filesystem::current_path(before);
  const logindesk::LoginIconFont* fonts = logindesk::GetLoginIconFont();
  EXPECT_FALSE(fonts->IconFile);
  EXPECT_TRUE(log_.Has(L"[OnPluginInit] icon font ")) << "the missing font is logged";
  ASSERT_NE(fonts->Text8, nullptr) << "the text formats are made anyway";
  EXPECT_EQ(fonts->Text8->GetFontSize(), 8);
  EXPECT_EQ(fonts->Text23->GetFontSize(), 23);
  EXPECT_EQ(fonts->Glyphs[0], 0xE65D);
  EXPECT_EQ(fonts->Glyphs[2], 0xE604);
  logindesk::StopLoginDesk();

  std::filesystem::create_directories(folder_ + "/config");
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(fonts->IconFile);
  logindesk::StopLoginDesk();
}

TEST_F(EntryTest, EveryCallerGetsTheSameApiObject) {
  korvane::IAuthent* a = &logindesk::GetLoginLogic();
  korvane::IAuthent* b = &logindesk::GetLoginLogic();
  EXPECT_EQ(a, b);
  char out[203];
  a->GetQuoteAccount(out);
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace logintest
