// The line-order window: its account lists and title, the layouts, the
// mode buttons' colours and bus messages, the login request, the tool-bar
// toggle, the validity button's settings write and the refresh after the
// plug-in object's messages.
#include "LineOrderFixture.h"

namespace autoorder_line_test {
namespace {

using AutoOrderLineWindow = LineOrderFixture;
using AutoOrderLineBus = LineOrderFixture;

const BusMessage kEnd{"LineOrder", "E", ""};

TEST_F(AutoOrderLineWindow, OneReadyAccountHidesTheListsAndNamesItInTheTitle) {
  Account("10001", "S1");
  Make();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(ListsShown(), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(Ui().add->IsShow());
  EXPECT_EQ(win->Title(), L"10001");
  EXPECT_TRUE(win->SingleReady());
  EXPECT_EQ(win->GetTitleCtrl()->GetIconGlyph(), wchar_t(0xE65D));
  EXPECT_EQ(win->GetTitleCtrl()->GetIconState(), 1);
  EXPECT_EQ(Width(), 340u);
  Shot(win, "single");
  // Without its cloud session the glyph is off; the title stays.
  Release();
  link.SetUserLogin("10001", "S1", [] {
    korvane::TLoginInfo l{};
    l.IsReady = 1;
    return l;
  }());
  Make();
  EXPECT_EQ(win->Title(), L"10001");
  EXPECT_FALSE(win->SingleReady());
  EXPECT_EQ(win->GetTitleCtrl()->GetIconState(), 0);
}

TEST_F(AutoOrderLineWindow, TwoAccountsFillTheListsAndAllShowTheFirst) {
  Account("10002", "S2");
  Account("10001", "S1");
  Account("10003", "S3", false);  // not ready: not listed
  Make();
  EXPECT_EQ(win->ListItems(0), (std::vector<std::wstring>{L"10001", L"10002"}));
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(win->ListItems(k), (std::vector<std::wstring>{L"", L"10001", L"10002"})) << k;
    EXPECT_EQ(Ui().lists[k]->GetCurSel(), 1) << k;
  }
  EXPECT_EQ(Ui().lists[0]->GetCurSel(), 0);
  for (auto* l : Ui().lists) EXPECT_EQ(l->GetCurText(), L"10001");
  EXPECT_EQ(ListsShown(), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(Ui().add->IsShow());
  EXPECT_EQ(win->Title(), L"");
  EXPECT_FALSE(win->SingleReady());
  // The empty entry carries the first account's sign.
  ASSERT_EQ(win->Accounts().count(""), 1u);
  EXPECT_STREQ(win->Accounts().at("").Sign, "S1");
  EXPECT_STREQ(win->Accounts().at("").UserNo, "");
  Shot(win, "two");
}

TEST_F(AutoOrderLineWindow, AUserNumberListedTwiceShowsOnce) {
  Account("10001", "S1");
  Account("10001", "S9");
  Account("10002", "S2");
  Make();
  EXPECT_EQ(win->ListItems(0), (std::vector<std::wstring>{L"10001", L"10002"}));
  EXPECT_STREQ(win->Accounts().at("10001").Sign, "S1");
}

TEST_F(AutoOrderLineWindow, PlusShowsTheNextListsAndTheEmptyItemHidesTheRest) {
  Account("10001", "S1");
  Account("10002", "S2");
  Make();
  Press(Ui().add);
  EXPECT_EQ(ListsShown(), (std::vector<bool>{true, true, false, false}));
  Press(Ui().add);
  EXPECT_EQ(ListsShown(), (std::vector<bool>{true, true, true, false}));
  EXPECT_TRUE(Ui().add->IsShow());
  ClickOn(Ui().add);  // the third time by the pointer
  EXPECT_EQ(ListsShown(), (std::vector<bool>{true, true, true, true}));
  EXPECT_FALSE(Ui().add->IsShow());
  Shot(win, "four");
  // The empty item of list 2 hides lists 2 and 3 and brings "+" back.
  Ui().lists[2]->SetCurSel(0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ListsShown(), (std::vector<bool>{true, true, false, false}));
  EXPECT_TRUE(Ui().add->IsShow());
  // An account chosen changes nothing; the empty item of list 1 leaves list 0.
  Ui().lists[1]->SetCurSel(2);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ListsShown(), (std::vector<bool>{true, true, false, false}));
  Ui().lists[1]->SetCurSel(0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(ListsShown(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(AutoOrderLineWindow, ListPositionsByTheNumberShown) {
  Account("10001", "S1");
  Account("10002", "S2");
  Make();
  struct Row {
    int n;
    std::vector<float> x;
    float width, addX;
  };
  const std::vector<Row> rows = {
      {1, {5}, 120, 130}, {2, {5, 125}, 120, 250}, {3, {5, 90, 175}, 85, 265}, {4, {5, 75, 145, 215}, 70, 290}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    for (int k = 0; k < 4; ++k) k < r.n ? Ui().lists[k]->Show() : Ui().lists[k]->Hide();
    win->Layout(false);
    for (int k = 0; k < r.n; ++k) {
      float x = 0, y = 0, w = 0, h = 0;
      Ui().lists[k]->GetPos(x, y);
      Ui().lists[k]->GetSize(w, h);
      EXPECT_EQ(x, r.x[std::size_t(k)]) << k;
      EXPECT_EQ(y, 5) << k;
      EXPECT_EQ(w, r.width) << k;
      EXPECT_EQ(h, 25) << k;
    }
    float ax = 0, ay = 0;
    Ui().add->GetPos(ax, ay);
    EXPECT_EQ(ax, r.addX);
    EXPECT_EQ(Width(), 340u);
  }
  // The validity button follows the width; the five buttons are 31 apart.
  float vx = 0, vy = 0;
  Ui().validity->GetPos(vx, vy);
  EXPECT_EQ(vx, 340 - 55);
  for (int k = 0; k < 5; ++k) {
    float bx = 0, by = 0;
    (k < 4 ? static_cast<VCBaseCtrl*>(Ui().modes[k]) : Ui().del)->GetPos(bx, by);
    EXPECT_EQ(bx, 160 + 31 * k) << k;
  }
}

TEST_F(AutoOrderLineWindow, DefaultQuantityWithOneListIsTheCompactWindow) {
  Advanced(1, 0);
  Account("10001", "S1");
  Make();
  EXPECT_EQ(Width(), 200u);
  EXPECT_FALSE(Ui().qty->IsShow());
  EXPECT_FALSE(Ui().qtyLabel->IsShow());
  float bx = 0, by = 0, vx = 0, vy = 0;
  Ui().modes[0]->GetPos(bx, by);
  EXPECT_EQ(bx, 20);
  Ui().validity->GetPos(vx, vy);
  EXPECT_EQ(vx, 200 - 55);
  Shot(win, "compact");
  // Two accounts: list 0 and "+" in the compact form; a second list
  // brings the quantity back.
  Release();
  Account("10002", "S2");
  Make();
  EXPECT_EQ(Width(), 200u);
  EXPECT_TRUE(Ui().add->IsShow());
  Press(Ui().add);
  EXPECT_EQ(Width(), 340u);
  EXPECT_TRUE(Ui().qty->IsShow());
  // Block 4 changed (message 1026) back to the box.
  Advanced(0, 0);
  Ui().lists[1]->SetCurSel(0);
  win->Post(autoorder::kLineMsgAdvanced);
  vorntest::RunUntilIdle();
  EXPECT_EQ(Width(), 340u);
}

TEST_F(AutoOrderLineWindow, MessagesWhileHiddenRefreshAtTheNextToggle) {
  Account("10001", "S1");
  Make();
  win->ToggleShow();
  ASSERT_FALSE(win->IsShown());
  for (unsigned msg : {autoorder::kLineMsgUsers, autoorder::kLineMsgLogin}) {
    SCOPED_TRACE(msg);
    Account(msg == autoorder::kLineMsgUsers ? "10002" : "10001", msg == autoorder::kLineMsgUsers ? "S2" : "S1");
    win->Post(msg);
    vorntest::RunUntilIdle();
    EXPECT_TRUE(win->Stale());
    EXPECT_EQ(win->Title(), msg == autoorder::kLineMsgUsers ? L"10001" : L"");
    win->ToggleShow();
    vorntest::RunUntilIdle();
    EXPECT_TRUE(win->IsShown());
    EXPECT_FALSE(win->Stale());
    EXPECT_EQ(win->ListItems(0), (std::vector<std::wstring>{L"10001", L"10002"}));
    win->ToggleShow();
  }
  // Shown, the message refreshes at once.
  win->ToggleShow();
  Account("10003", "S3");
  win->Post(autoorder::kLineMsgUsers);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(win->Stale());
  EXPECT_EQ(win->ListItems(0).size(), 3u);
}

TEST_F(AutoOrderLineWindow, EachModeButtonTakesItsColour) {
  Account("10001", "S1");
  Make();
  VCBaseCtrl* buttons[5] = {Ui().modes[0], Ui().modes[1], Ui().modes[2], Ui().modes[3], Ui().del};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    ClickOn(buttons[k]);
    EXPECT_EQ(win->Mode(), k);
    win->Redraw();
    const int cx = 160 + 31 * k + 12, cy = 50 + 12;
    // Beside the glyph or letter: a pixel inside the button's frame.
    EXPECT_TRUE(Near(win, cx - 9, cy - 9, autoorder::MakeColorF(autoorder::kLineModeColours[k]), 3))
        << std::hex << Px(win, cx - 9, cy - 9);
    for (int other = 0; other < 5; ++other) {
      if (other == k) continue;
      const int ox = 160 + 31 * other + 12 - 9;
      EXPECT_FALSE(Near(win, ox, cy - 9, autoorder::MakeColorF(autoorder::kLineModeColours[other]), 3)) << other;
    }
  }
  Shot(win, "delete-mode");
}

// ---- The command bus ----

TEST_F(AutoOrderLineBus, ModeButtonsArmTheChartAndTheEndClearsTheMode) {
  Account("10001", "S1");
  Make();
  ClickOn(Ui().modes[0]);
  EXPECT_EQ(lineShell.heard.back(), (BusMessage{"LineOrder", "B", ""}));
  Press(Ui().modes[1]);
  EXPECT_EQ(lineShell.heard.back(), (BusMessage{"LineOrder", "B", ""}));
  for (int k : {2, 3}) {
    Press(Ui().modes[k]);
    EXPECT_EQ(win->Mode(), k);
    EXPECT_EQ(lineShell.heard.back(), (BusMessage{"LineOrder", "B", "user=10001;sign=S1"}));
  }
  Press(Ui().del);
  EXPECT_EQ(win->Mode(), 4);
  EXPECT_EQ(lineShell.heard.back(), (BusMessage{"LineOrder", "D", ""}));
  // Operation 3 of the plug-in object: "E" and no mode.
  EXPECT_EQ(autoorder::TheAutoOrder().EndLineDrawing(), 0);
  EXPECT_EQ(win->Mode(), -1);
  EXPECT_EQ(lineShell.heard.back(), kEnd);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AutoOrderLineBus, ACloseWithoutAnAccountSaysSoAndSendsNothing) {
  Account("10001", "S1");
  Account("10002", "S2", true, false);  // no cloud session
  Make();
  Press(Ui().modes[0]);
  ASSERT_EQ(win->Mode(), 0);
  const std::size_t before = lineShell.heard.size();
  // List 0 on a text that is no item: the empty text.
  Ui().lists[0]->SetText(L"");
  Press(Ui().modes[2]);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(120)});
  EXPECT_EQ(win->Mode(), 0);
  EXPECT_EQ(lineShell.heard.size(), before);
  // An account whose cloud session is down: text 121.
  Ui().lists[0]->SetCurSel(1);
  Press(Ui().modes[3]);
  EXPECT_EQ(Boxes().back(), Text(121));
  EXPECT_EQ(win->Mode(), 0);
  EXPECT_EQ(lineShell.heard.size(), before);
  // The ready account goes through.
  Ui().lists[0]->SetCurSel(0);
  Press(Ui().modes[2]);
  EXPECT_EQ(win->Mode(), 2);
  EXPECT_EQ(lineShell.heard.back(), (BusMessage{"LineOrder", "B", "user=10001;sign=S1"}));
}

TEST_F(AutoOrderLineBus, WithoutAReadyLoginTheLoginDeskIsAskedFor) {
  Account("10001", "S1", false);
  Make(false);
  EXPECT_FALSE(win->ShowWin());
  EXPECT_FALSE(win->IsShown());
  EXPECT_EQ(lineShell.heard, (std::vector<BusMessage>{{"ClickTrader", "ShowLoginDesk", ""}}));
  // A login that becomes ready while LoginDesk is asked shows the window.
  lineShell.onLoginAsked = [this] { Account("10001", "S1"); };
  EXPECT_TRUE(win->ShowWin());
  vorntest::RunUntilIdle();
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(lineShell.heard.size(), 2u);
  // Shown already: a toggle hides without asking.
  win->ToggleShow();
  EXPECT_FALSE(win->IsShown());
  EXPECT_EQ(lineShell.heard.size(), 2u);
}

TEST_F(AutoOrderLineBus, TheToolbarButtonTogglesTheWindow) {
  Account("10001", "S1");
  Make(false);
  lineShell.Toolbar("SwitchDrawOrder");
  vorntest::RunUntilIdle();
  EXPECT_TRUE(win->IsShown());
  lineShell.Toolbar("SwitchDrawOrder");
  EXPECT_FALSE(win->IsShown());
  lineShell.Toolbar("OtherCommand");
  lineShell.bus.Send(0, nullptr, "QuoteFrames", "SwitchDrawOrder", "");
  EXPECT_FALSE(win->IsShown());
  lineShell.Toolbar("SwitchDrawOrder");
  EXPECT_TRUE(win->IsShown());
  // Without the line-order right: text 96, nothing shown.
  win->ToggleShow();
  autoorder::SetRights(0x2);
  lineShell.Toolbar("SwitchDrawOrder");
  EXPECT_FALSE(win->IsShown());
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(96)});
  // Gone with the window: the bus no longer calls it.
  autoorder::SetRights(0xFF);
  Release();
  EXPECT_FALSE(lineShell.bus.Has(nullptr));
  lineShell.Toolbar("SwitchDrawOrder");
}

TEST_F(AutoOrderLineBus, TheValidityButtonWritesBlockFourAlsoWithoutTexts) {
  for (bool texts : {true, false}) {
    SCOPED_TRACE(texts);
    if (!texts) autoorder::SetLangPack(nullptr);
    link.ClearConfigCalls();
    Advanced(0, 0);
    Account("10001", "S1");
    Make();
    EXPECT_FALSE(win->LongTime());
    EXPECT_EQ(ButtonText(Ui().validity), texts ? std::wstring(Text(644)) : L"");
    ClickOn(Ui().validity);
    EXPECT_TRUE(win->LongTime());
    EXPECT_EQ(ButtonText(Ui().validity), texts ? std::wstring(Text(1974)) : L"");
    // ClientLink's block as the server would echo it.
    korvane::TAdvancedCfg echoed{};
    echoed.bLongTimeType = 1;
    echoed.iCancelCountLimit = 77;
    link.SetConfigBlock(4, &echoed, sizeof echoed);
    win->Layout(false);  // the kept copy follows the write
    EXPECT_TRUE(win->LongTime());
    Press(Ui().validity);
    EXPECT_FALSE(win->LongTime());
    EXPECT_EQ(LongTimeWrites(), (std::vector<int>{1, 0}));
    Release();
  }
  // Started from a set flag, the first press clears it.
  link.ClearConfigCalls();
  Advanced(0, 1);
  Make();
  EXPECT_TRUE(win->LongTime());
  Press(Ui().validity);
  EXPECT_EQ(LongTimeWrites(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace autoorder_line_test
