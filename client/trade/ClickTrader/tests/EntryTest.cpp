// Start-up and shut-down, the language table and the three profile files.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ClickTraderFixture.h"
#include "Globals.h"
#include "MouseConfig.h"
#include "Bases.h"
#include "MouseLogic.h"
#include "Startup.h"
#include "korvane/FuncPanelsApi.h"
#include "platform/Profile.h"
#include "platform/window/Window.h"

namespace clicktest {
namespace {

using clicktrader::GetMouseGlobals;

// Checks both halves of the life cycle: what start-up asks for and registers, and that stopping
// takes the registrations back. The order of the module names matters, because MainShell decides
// whether the others are fetched at all.
TEST_F(ClickTraderTest, StartUpFetchesNeighboursInOrderAndRegistersWithTheShell) {
  Start();
  EXPECT_EQ(loader_.asked, (std::vector<std::wstring>{L"MainShell", L"LangPack", L"LogClient", L"ClientLink",
                                                       L"FuncPanels", L"TradeViews", L"AutoOrder"}));
  EXPECT_EQ(lang_.module, L"ClickTrader");
  // ClientLink categories 0, 1, 4, 5 and 7 (the answers to other plug-ins'
  // orders) each hold exactly one ClickTrader object.
  for (int category : {0, 1, 4, 5, 7}) EXPECT_EQ(link_.Registered(category).size(), 1u) << category;
  // The remaining categories are checked as well, so an object registered in a wrong place is
  // noticed and not just a missing one.
  for (int category : {2, 3, 6, 8}) EXPECT_TRUE(link_.Registered(category).empty()) << category;
  EXPECT_EQ(shell_.sinks.size(), 1u);

  struct Menu {
    int id;
    int text;
  };
  // Menu ids with the numbers of their texts. The names are compared with what the language fake
  // returns for the number, so no wording is fixed here.
  const Menu menus[] = {{23, 640}, {24, 745}, {25, 919}};
  ASSERT_EQ(shell_.menus.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shell_.menus[i].menu, 1);
    EXPECT_EQ(shell_.menus[i].id, menus[i].id);
    EXPECT_EQ(shell_.menus[i].name, lang_.GetString(menus[i].text, -1));
  }
  ASSERT_EQ(shell_.hotKeys.size(), 1u);
  const auto& key = shell_.hotKeys[0];
  // 0x20 is the space bar, registered with the other four values at 0.
  EXPECT_EQ((std::vector<int>{key.f1, key.f2, key.f3, key.vkey, key.flag}), (std::vector<int>{0, 0, 0, 0x20, 0}));
  ASSERT_EQ(shell_.classes.size(), 2u);
  EXPECT_EQ(shell_.classes[0].id, 992);
  EXPECT_EQ(shell_.classes[0].name, L"SelfOrder");
  EXPECT_EQ(shell_.classes[0].caption, L"#708");
  EXPECT_EQ(shell_.classes[1].id, 993);
  EXPECT_EQ(shell_.classes[1].name, L"HorzOrder");
  EXPECT_EQ(shell_.classes[1].caption, L"#888");

  // ClientLink and the shell hold pointers to ClickTrader's objects, so stopping has to remove
  // each one before those objects go away.
  clicktrader::StopClickTrader();
  for (int category : {0, 1, 4, 5, 7}) EXPECT_TRUE(link_.Registered(category).empty()) << category;
  EXPECT_TRUE(shell_.sinks.empty());
}

// A missing shell ends start-up at the first question. Stopping must still work afterwards,
// although nothing was registered.
TEST_F(ClickTraderTest, WithoutTheShellNothingIsFetchedOrRegistered) {
  Start(false);
  EXPECT_EQ(loader_.asked, std::vector<std::wstring>{L"MainShell"});
  for (int category = 0; category < 9; ++category) EXPECT_TRUE(link_.Registered(category).empty()) << category;
  EXPECT_TRUE(shell_.menus.empty());
  clicktrader::StopClickTrader();  // skips what needs a missing neighbour
}

TEST_F(ClickTraderTest, LanguageIdDefaultsToSimplifiedChinese) {
  // Only 0, meaning no language given, is replaced by 2052; other ids in the table are kept as
  // they are.
  const std::pair<int, int> cases[] = {{0, 2052}, {1033, 1033}, {1028, 1028}};
  for (const auto& [given, kept] : cases) {
    clicktrader::SetLanguage(given);
    EXPECT_EQ(GetMouseGlobals().languageId, kept) << given;
  }
}

TEST_F(ClickTraderTest, TextsAreAskedBySectionBasePlusNumber) {
  Start();
  struct Case {
    const char* section;
    int n;
    int asked;  // -1: LangPack is not asked
  };
  // The number asked for is the section's base plus n: 501 + 139 = 640 for SelfDefine, 110 + 3 =
  // 113 for RiskInfo, 25 + 7 = 32 for OrderButton. PriceType starts at 0. Section names are
  // case-sensitive, so "selfdefine" counts as unknown and gives an empty text.
  const Case cases[] = {{"SelfDefine", 139, 640}, {"RiskInfo", 3, 113}, {"PriceType", 2, 2},
                        {"DLMode", 1, 561},       {"OrderButton", 7, 32}, {"selfdefine", 1, -1},
                        {"", 0, -1},              {"Unknown", 5, -1}};
  for (const Case& c : cases) {
    // Cleared for each case so that the list holds just this case's question; for an unknown
    // section it has to stay empty.
    lang_.asked.clear();
    const std::wstring text = clicktrader::TMouseLang::GetText(c.section, c.n);
    if (c.asked < 0) {
      EXPECT_TRUE(text.empty()) << c.section;
      EXPECT_TRUE(lang_.asked.empty()) << c.section;
    } else {
      EXPECT_EQ(lang_.asked, std::vector<int>{c.asked}) << c.section;
      EXPECT_EQ(text, lang_.texts.at(c.asked));
    }
  }
}

TEST_F(ClickTraderTest, OrderButtonAndModeTextsMapBothWays) {
  Start();
  using clicktrader::TMouseLang;
  // Button type and text number differ: 1 and 2 are swapped, so are 3 and 4, type 5 uses text 0,
  // and 6 keeps its number. Reading a text back gives the type again, and an unknown text gives 0.
  const std::pair<int, int> buttons[] = {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 0}, {6, 6}};
  for (const auto& [type, text] : buttons) {
    EXPECT_EQ(TMouseLang::OrderButtonText(type), L"#" + std::to_wstring(text)) << type;
    EXPECT_EQ(TMouseLang::ParseOrderButtonText(L"#" + std::to_wstring(text)), type) << type;
  }
  EXPECT_EQ(TMouseLang::OrderButtonText(7), L"");
  EXPECT_EQ(TMouseLang::ParseOrderButtonText(L"no such text"), 0);
  EXPECT_EQ(TMouseLang::ModeText(7), L"#600");
  EXPECT_EQ(TMouseLang::ModeText(5), L"");
  // Text 563 is the DLMode base 560 plus 3, so it reads back as mode 3.
  EXPECT_EQ(clicktrader::ParseDLModeText(L"#563"), 3);
  EXPECT_EQ(clicktrader::ParseDLModeText(L"x"), 0);
}

// ---- Files --------------------------------------------------------------------

TEST_F(ClickTraderTest, ShutDownWithoutAConfigFileWritesEveryDefault) {
  Start();
  clicktrader::StopClickTrader();
  const std::string file = ConfigFile("DivezUziver.Config.pri");
  struct Key {
    const char* section;
    const char* key;
    const char* value;
  };
  // The defaults as they stand in the file. The lookup below falls back to "missing", so a key
  // that was not written cannot pass for one that holds 0.
  const Key keys[] = {{"Config", "Expand", "1"},          {"Config", "PriceType", "0"},
                      {"Config", "ExpandRight", "1"},     {"Config", "RightSize", "120"},
                      {"Config", "ContShowType", "6"},    {"Config", "PosPendHeight", "180"},
                      {"GridOrder", "bShowStrategy", "1"}, {"GridOrder", "nHeightTrim", "0"},
                      {"GridOrder", "bShowButton", "1"},  {"GridOrder", "nGridSizeX", "530"},
                      {"GridOrder", "nGridSizeY", "640"}, {"GridOrder", "nOffsetIndex", "0"},
                      {"GridOrder", "nHedgeIndex", "0"},  {"GridOrder", "nValidIndex", "0"},
                      {"GridOrder", "nCenterIndex", "0"}};
  for (const Key& k : keys)
    EXPECT_EQ(platform::ProfileGetString(file, k.section, k.key, "missing"), k.value) << k.key;
}

TEST_F(ClickTraderTest, LayoutFileValuesAreReadWithTheirLimits) {
  struct Case {
    const char* file;
    int posPend;
    int rightSize;
  };
  // A PosPendHeight below 65 is raised to 65, as 30 and 64 show, while 200 is kept. An absent
  // RightSize gives 120. The last case also proves that loading starts from the defaults, since
  // the 90 read just before must not linger.
  const Case cases[] = {{"[Config]\r\nPosPendHeight=30\r\n", 65, 120},
                        {"[Config]\r\nPosPendHeight=64\r\nRightSize=90\r\n", 65, 90},
                        {"[Config]\r\nPosPendHeight=200\r\n", 200, 120}};
  for (const Case& c : cases) {
    WriteFile("DivezUziver.Config.pri", c.file);
    clicktrader::LoadLayoutConfig();
    EXPECT_EQ(clicktrader::GetMouseConfig().layout.posPendHeight, c.posPend) << c.file;
    EXPECT_EQ(clicktrader::GetMouseConfig().layout.rightSize, c.rightSize) << c.file;
  }
}

TEST_F(ClickTraderTest, WindowPositionPairsCountOnlyWhenBothAreStored) {
  struct Case {
    const char* file;
    const char* key1;
    const char* key2;
    bool stored;
    int v1, v2;
  };
  // A value of ### counts as not stored and rejects the pair, even though Ypos is there. Other
  // text that is no number still counts as stored and reads as 0, and negative positions are
  // valid.
  const Case cases[] = {
      {"[WndPos]\r\nXpos=###\r\nYpos=10\r\n", "Xpos", "Ypos", false, 0, 0},
      {"[WndPos]\r\nYpos=10\r\n", "Xpos", "Ypos", false, 0, 0},
      {"[WndPos]\r\nXsize=abc\r\nYsize=300\r\n", "Xsize", "Ysize", true, 0, 300},
      {"[WndPos]\r\nXpos=-40\r\nYpos=12\r\n", "Xpos", "Ypos", true, -40, 12},
  };
  for (const Case& c : cases) {
    WriteFile("DivezUziver.WndPos.pri", c.file);
    // The outputs start at -7, a value no row expects, so a pair reported as stored but left
    // unwritten fails the checks.
    int a = -7, b = -7;
    EXPECT_EQ(clicktrader::ReadWndPos(c.key1, a, c.key2, b), c.stored) << c.file;
    if (c.stored) {
      EXPECT_EQ(a, c.v1) << c.file;
      EXPECT_EQ(b, c.v2) << c.file;
    }
  }
}

TEST_F(ClickTraderTest, CloudSpreadParametersRoundTrip) {
  // Loading before any file exists gives the defaults.
  clicktrader::TCloudSpdParam empty;
  clicktrader::LoadCloudSpdParam(empty);
  EXPECT_FALSE(empty.bCancelOrder);
  EXPECT_EQ(empty.PeriodEnd[3], 0);
  clicktrader::TCloudSpdParam p;
  p.bCancelOrder = true;
  p.nCancelOrder = 15;
  p.bValidPeriod = true;
  p.PeriodBegin[0] = 90000;
  // Begin and end are set at different indexes, so mixing up the two arrays or their positions
  // would show. The index is written with two digits, hence PeriodEnd03.
  p.PeriodEnd[3] = 150000;
  p.nFixTriggerLots = 4;
  clicktrader::SaveCloudSpdParam(p);
  const std::string file = ConfigFile("DivezUziver.CloudSpdParam.pri");
  EXPECT_EQ(platform::ProfileGetString(file, "Config", "PeriodBegin00", ""), "90000");
  EXPECT_EQ(platform::ProfileGetString(file, "Config", "PeriodEnd03", ""), "150000");
  // A fresh object, so the values checked below can only have come from the file. bSplitOrder was
  // not set and has to come back false.
  clicktrader::TCloudSpdParam back;
  clicktrader::LoadCloudSpdParam(back);
  EXPECT_TRUE(back.bCancelOrder);
  EXPECT_EQ(back.nCancelOrder, 15);
  EXPECT_FALSE(back.bSplitOrder);
  EXPECT_TRUE(back.bValidPeriod);
  EXPECT_EQ(back.PeriodBegin[0], 90000);
  EXPECT_EQ(back.PeriodEnd[3], 150000);
  EXPECT_EQ(back.nFixTriggerLots, 4);
}

// ---- The click-order window's place --------------------------------------------

TEST_F(ClickTraderTest, AFarStoredPositionCentresTheWindowOnTheMainForm) {
  Start();
  // The stored place counts only while this setting is on, so it is set before the window is first
  // shown.
  SetBlock0(clicktrader::block0::kSaveClickTraderPos, 1, 1);
  WriteFile("DivezUziver.WndPos.pri", "[WndPos]\r\nXpos=40000\r\nYpos=10\r\nXsize=600\r\nYsize=300\r\n");
  clicktrader::GetMouseLogic().ShowClickOrderWindow();
  korvane::IBaseFrm* window = clicktrader::GetMouseLogic().ExistingOrderWindow();
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0, x = 0, y = 0;
  window->GetSize(&w, &h);
  window->GetPos(&x, &y);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 300);
  // The main form stands at 100, 50 and measures 1400 by 900, which gives 500 and 350. The stored
  // size is kept, but the whole position is dropped: Ypos 10 would have been usable by itself.
  EXPECT_EQ(x, 100 + (1400 - 600) / 2);
  EXPECT_EQ(y, 50 + (900 - 300) / 2);
}

TEST_F(ClickTraderTest, AnUnsavedPositionIsCentredAtEveryShowing) {
  Start();
  clicktrader::MouseLogic& logic = clicktrader::GetMouseLogic();
  logic.ShowClickOrderWindow();
  korvane::IBaseFrm* window = logic.ExistingOrderWindow();
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  window->GetSize(&w, &h);
  EXPECT_EQ(w, 1110);
  EXPECT_EQ(h, 445);
  // With the default size of 1110 by 445 this comes to 245 and 277; the odd half pixel of the
  // height is cut off by the integer division.
  const int cx = 100 + (1400 - 1110) / 2, cy = 50 + (900 - 445) / 2;
  for (int showing = 0; showing < 2; ++showing) {
    int x = 0, y = 0;
    window->GetPos(&x, &y);
    EXPECT_EQ(x, cx) << showing;
    EXPECT_EQ(y, cy) << showing;
    // Hides the window and moves it to a corner, so the next round passes only if showing it
    // centres it again.
    window->Hide();
    window->SetPos(5, 5);
    logic.ShowClickOrderWindow();
  }
}

// ClientLink pushes configuration blocks on its reader thread while the UI
// thread reads them (the race detector's build runs this case).
TEST_F(ClickTraderTest, BlocksPushedOnAReaderThreadAreReadWhole) {
  Start();
  clicktrader::GetMouseLogic().ShowClickOrderWindow();
  auto* spi = static_cast<korvane::IConfigSpi*>(&GetMouseGlobals().configSpi);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    std::uint8_t block[clicktrader::kBlock0Size];
    for (int i = 0; i < 2000; ++i) {
      // Each pushed block is filled with one single byte value, 0x11 and 0x22 in turn. A copy that
      // holds both values must have been taken while a block was being written.
      std::memset(block, i % 2 == 0 ? 0x11 : 0x22, sizeof block);
      spi->OnConfigBlock(0, block);  // also posts 1335 to the dispatcher
    }
    done = true;
  });
  int reads = 0;
  // The second condition forces at least one read even when the reader thread finishes before the
  // loop begins.
  while (!done || reads == 0) {
    // GetBlock0 hands back a copy, so the comparison works on bytes that the reader thread can no
    // longer change.
    const clicktrader::Block0 copy = clicktrader::GetMouseConfig().GetBlock0();
    ASSERT_TRUE(std::all_of(copy.begin(), copy.end(), [&](std::uint8_t b) { return b == copy[0]; }))
        << "a torn copy at read " << reads;
    ++reads;
    if (reads % 64 == 0) Pump();  // the posted 1335s reach the window meanwhile
  }
  // Joining first makes the last push certain to be in place. Round 1999 is odd, so the final
  // block holds 0x22.
  reader.join();
  Pump();
  EXPECT_EQ(clicktrader::GetMouseConfig().GetBlock0()[0], 0x22);
}

TEST_F(ClickTraderTest, TheSpaceKeyHidesAndShowsAWindowThatExists) {
  Start();
  // The callback registered with the shell is called directly, with the arguments of a space bar
  // press. It returns true when it acted on a window and false when there was none; it does not
  // create one.
  auto hotKey = shell_.hotKeys.at(0).callback;
  EXPECT_FALSE(hotKey(0, 0, 0, 0x20));  // no window yet: nothing happens
  EXPECT_EQ(clicktrader::GetMouseLogic().ExistingOrderWindow(), nullptr);
  clicktrader::GetMouseLogic().ShowClickOrderWindow();
  korvane::IBaseFrm* window = clicktrader::GetMouseLogic().ExistingOrderWindow();
  ASSERT_TRUE(window->IsShow());
  EXPECT_TRUE(hotKey(0, 0, 0, 0x20));
  EXPECT_FALSE(window->IsShow());
  EXPECT_TRUE(hotKey(0, 0, 0, 0x20));
  EXPECT_TRUE(window->IsShow());
}

// The window stays above the main form it belongs to, so a click there does
// not bury it; another window over it does. Then the space bar first brings
// it to the front, and only a press while it is in sight hides it.
TEST_F(ClickTraderTest, TheSpaceKeyBringsABuriedWindowToTheFrontBeforeItHidesIt) {
  Start();
  auto hotKey = shell_.hotKeys.at(0).callback;
  mainForm_->Show();
  clicktrader::MouseLogic& logic = clicktrader::GetMouseLogic();
  logic.ShowClickOrderWindow();
  korvane::IBaseFrm* window = logic.ExistingOrderWindow();
  ASSERT_NE(window, nullptr);
  int x = 0, y = 0, w = 0, h = 0;
  window->GetPos(&x, &y);
  window->GetSize(&w, &h);
  platform::window::Window* shown = nullptr;
  // The order window's platform window is found by elimination: apart from the main form it is the
  // one visible at this point. The search therefore has to come before the covering form is
  // created.
  for (platform::window::Window* candidate : platform::window::AllWindows()) {
    if (candidate->IsVisible() && candidate != mainForm_->GetHwnd()) shown = candidate;
  }
  ASSERT_NE(shown, nullptr);

  mainForm_->Show();  // the trader clicks a page of the main window
  EXPECT_FALSE(shown->IsCovered()) << "the main window never buries the window it owns";

  // Another program's window (or a dialog of no owner) over the order window.
  VLForm* other = new VLForm(nullptr);
  other->SetPos(x + 20, y + 20);
  other->SetSize(300, 200);
  other->Show();
  ASSERT_TRUE(shown->IsCovered());
  // The first press raises the window and gives it the focus; the second finds it uncovered and
  // hides it.
  EXPECT_TRUE(hotKey(0, 0, 0, 0x20));
  EXPECT_TRUE(window->IsShow()) << "a buried window is brought up, not hidden";
  EXPECT_FALSE(shown->IsCovered());
  EXPECT_TRUE(shown->HasFocus());
  EXPECT_TRUE(hotKey(0, 0, 0, 0x20));
  EXPECT_FALSE(window->IsShow()) << "in sight, the press hides it";
  other->Close();
  Pump();
}

TEST_F(ClickTraderTest, TheOrderWindowsAreNamedOnTheDesktopByTheirDrawnTitles) {
  Start();
  clicktrader::MouseLogic& logic = clicktrader::GetMouseLogic();
  logic.ShowClickOrderWindow();
  ASSERT_NE(logic.ExistingOrderWindow(), nullptr);
  // The sink is known only by its interface, so the cast checks that it really is a TClient before
  // its form is asked for.
  auto* client = dynamic_cast<clicktrader::TClient*>(logic.OrderWindowSink());
  ASSERT_NE(client, nullptr);
  VLForm* form = client->GetOwnerForm();
  ASSERT_NE(form, nullptr);
  wchar_t caption[64] = {};
  form->GetCaption(caption, 64);
  // The caption has to equal text 0 of SelfDefine. The check after it rules out the form's class
  // name standing there as the title.
  EXPECT_EQ(std::wstring(caption), clicktrader::TMouseLang::GetText("SelfDefine", 0));
  EXPECT_NE(std::wstring(caption), L"class SVLForm");
}

}  // namespace
}  // namespace clicktest
