// The plug-in's entry: what it fetches and registers, its API object, and
// the commands it answers.
#include <atomic>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "Globals.h"
#include "HeaderTitle.h"
#include "LoginPainter.h"
#include "LoginDeskFixture.h"
#include "LoginWindow.h"
#include "LoginLogic.h"
#include "Startup.h"
#include "korvane/PluginApi.h"
#include "platform/gfx/Gfx.h"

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

TEST_F(EntryTest, TeardownReleasesTheEightTextFormatsAndTheIconFont) {
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
  ASSERT_TRUE(Start());
  logindesk::LoginIconFont* fonts = logindesk::GetLoginIconFont();
  ASSERT_NE(fonts->Text15, nullptr);
  ASSERT_TRUE(fonts->IconFile);
  logindesk::StopLoginDesk();
  for (platform::gfx::TextFormat* format : {fonts->Text8, fonts->Text11, fonts->Text13, fonts->Text14, fonts->Text15,
                                            fonts->Text17, fonts->Text21, fonts->Text23})
    EXPECT_EQ(format, nullptr);
  EXPECT_FALSE(fonts->IconFile);
  // A second start makes them again.
  ASSERT_TRUE(Start());
  EXPECT_NE(fonts->Text8, nullptr);
  EXPECT_TRUE(fonts->IconFile);
}

// The hidden form the sinks post to is made by the start-up on the UI thread
// before the first sink is registered: a notice ClientLink's reader brings
// in the registration's gap finds it (and never makes it on the reader's
// thread). A case of its own process: the logic lives to the process end.
TEST_F(EntryTest, ANoticeInTheSinksRegistrationFindsTheLogicTheStartUpMadeFirst) {
  if (logindesk::LiveLoginLogic() != nullptr) GTEST_SKIP() << "an earlier case of this process made the logic";
  bool pushed = false, madeBefore = false;
  link_.OnRegistered([&](int) {
    if (pushed) return;
    pushed = true;
    madeBefore = logindesk::LiveLoginLogic() != nullptr;
    link_.AddTradeAddress(Site("SIM", "G1", "S1"));
    link_.PushState(korvane::kStateReady);  // from the fake's reader thread
  });
  ASSERT_TRUE(Start());
  link_.OnRegistered(nullptr);
  EXPECT_TRUE(pushed);
  EXPECT_TRUE(madeBefore) << "the logic came before the first registration";
  Pump();
  EXPECT_TRUE(logindesk::GetLoginLogic().QuoteReady()) << "the ready step reached the hidden form";
  EXPECT_FALSE(log_.Has(L"a notice before the start-up is dropped"));
}

// GetQuoteAccount runs on ClientLink's threads while quote-login results
// change the authenticated flag on the UI thread.
TEST_F(EntryTest, TheQuoteAccountIsReadOnAnotherThreadWhileQuoteLoginsComeIn) {
  ASSERT_TRUE(Start());
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    char out[203];
    while (!stop.load()) {
      logindesk::GetLoginLogic().GetQuoteAccount(out);
      ++reads;
    }
  });
  for (int i = 0; i < 40; ++i) {
    const std::uint8_t kind = i % 2 == 0 ? 1 : 0;
    link_.PushEvent([kind](korvane::IClientEventSpi* spi) { spi->OnQuoteLogin(kind, 0); });
    Pump();
  }
  while (reads.load() < 10) std::this_thread::yield();
  stop = true;
  reader.join();
  char out[203];
  logindesk::GetLoginLogic().GetQuoteAccount(out);
  EXPECT_EQ(out[202], 0) << "the last result: logged out";
  link_.PushEvent([](korvane::IClientEventSpi* spi) { spi->OnQuoteLogin(1, 0); });
  Pump();
  logindesk::GetLoginLogic().GetQuoteAccount(out);
  EXPECT_EQ(out[202], 1) << "logged in";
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
