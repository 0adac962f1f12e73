// The arbitrage panel on MainShell's command bus and board: which messages
// it acts on, what reaches the tab shown, the rows it takes from the board,
// the tab bar's drawing and presses, and its end.
#include "ArbitragePanelFixture.h"

#include "Commands.h"
#include "ThemeColors.h"

namespace arbitrage_panel_test {

using AutoOrderArbitragePanel = PanelFixture;

// All three tabs are sized together, hidden ones included: the zone's full width, and its height
// less the 25 pixel bar, so 480 - 25 = 455. Tab 1 is the one shown at the start, which is why
// tests about the repair tab (0) or the stop tab (2) call SwitchTab before they send anything.
TEST_F(AutoOrderArbitragePanel, StartsOnTheLocalTabWithTheTabsBelowTheBar) {
  Make(700, 480);
  EXPECT_EQ(panel->CurrentTab(), 1);
  EXPECT_EQ(autoorder::ArbitrageSendOrderCtrl::Instance(), panel);
  for (int i = 0; i < 3; ++i) {
    VCBaseCtrl* tab = panel->Tab(i)->TabCtrl();
    float x = 0, y = 0, w = 0, h = 0;
    tab->GetPos(x, y);
    tab->GetSize(w, h);
    EXPECT_EQ(x, 0) << i;
    EXPECT_EQ(y, 25) << i;
    EXPECT_EQ(w, 700) << i;
    EXPECT_EQ(h, 455) << i;
    EXPECT_EQ(tab->IsShow() != 0, i == 1) << i;
  }
  EXPECT_STREQ(panel->GetZoneName(), L"ArbitrageSendOrder");
}

// The five (sender, command) pairs, matched exactly: only they reach a tab.
TEST_F(AutoOrderArbitragePanel, ActsOnlyOnTheFivePairsFromEitherPage) {
  // The refused rows are near misses: a sender in lower case, a command with a trailing blank, and
  // a known sender paired with a command that belongs to another one.
  struct Case {
    const char* sender;
    const char* command;
    int group;
    bool acts;
  } cases[] = {
      {"QuoteFrames", "LButtonDown", 1, true},  {"QuoteFrames", "LButtonDown", 2, true},
      {"QuoteFrames", "SetContract", 2, true},  {"QuoteFrames", "SetContract", 1, true},
      {"quoteframes", "LButtonDown", 1, false}, {"QuoteFrames", "LButtonDown ", 1, false},
      {"TradeViews", "LButtonDown", 2, false},  {"QuoteBoard", "SetContract", 1, false},
      {"QuoteFrames", "RepairSpread", 1, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own panel, because a spread left on the tab by one case would make the
    // next refused message look as if it had acted.
    Make();
    panel->SwitchTab(0);
    // A contract change needs three pairs in its text, so this one carries field and src as well;
    // with fewer it would be dropped whatever its sender.
    const std::string text = std::string(c.command) == "SetContract"
                                 ? std::string("contractid=") + kSpread + ";field=126;src=grid;"
                                 : Quote(kSpread, 18, 8);
    Send(c.group, c.sender, c.command, text);
    // With tab 0 shown, an accepted message lands in the repair tab. A refused one leaves Code
    // empty, so the comparison itself yields the expected flag.
    EXPECT_EQ(std::string(panel->RepairTab()->Current().Code) == kSpread, c.acts)
        << c.sender << "|" << c.command << " from group " << c.group;
    delete panel;
    panel = nullptr;
  }
}

// The receiver is called directly with a target window of the test's choice. The second call
// repeats the same text with the panel's own zone, which shows that the window alone made the
// first one fail.
TEST_F(AutoOrderArbitragePanel, AMessageForAnotherWindowIsIgnored) {
  Make();
  panel->SwitchTab(0);
  const std::string text = Quote(kSpread, 18, 8);
  int other = 0;
  autoorder::ArbitrageSendOrderCtrl::OnLinkMessage(&quoteFrame, &other, "QuoteFrames", "LButtonDown", text.c_str());
  EXPECT_EQ(panel->RepairTab()->Current().Code[0], 0);
  autoorder::ArbitrageSendOrderCtrl::OnLinkMessage(&quoteFrame, panel->Zone(), "QuoteFrames", "LButtonDown", text.c_str());
  EXPECT_STREQ(panel->RepairTab()->Current().Code, kSpread);
}

TEST_F(AutoOrderArbitragePanel, AContractChangeNeedsThreePairsAndStaysOnTheTabShown) {
  Make();
  panel->SwitchTab(2);
  Send(1, "QuoteFrames", "SetContract", std::string("contractid=") + kSpread + ";");
  EXPECT_EQ(panel->StopTab()->Current().Code[0], 0) << "only the contract pair";
  // This text has its three pairs, so the empty contract is what stops it, not the count checked
  // just before.
  Send(1, "QuoteFrames", "SetContract", "contractid=;field=126;src=kline;");
  EXPECT_EQ(panel->StopTab()->Current().Code[0], 0) << "an empty contract";
  Contract(kSpread);
  EXPECT_STREQ(panel->StopTab()->Current().Code, kSpread);
  EXPECT_EQ(panel->RepairTab()->Current().Code[0], 0) << "only the tab shown";
  EXPECT_EQ(panel->CurrentTab(), 2);
}

// The side and price a click hands over, read on the stop tab: a sell-side
// stop guards a bought spread ('B' click inverts the legs).
TEST_F(AutoOrderArbitragePanel, AQuoteClickCarriesTheSideAndPriceOfItsField) {
  // Quote adds LastP from 4 pairs on, BidP from 5 and AskP from 7, so the pair count decides which
  // prices a click carries. Fields 17 and 18 act as 'B' and take BidP, 19 and 20 act as 'S' and
  // take AskP, and 21 acts as 'N'. Where the wanted price is absent, LastP (12) stands in.
  Make();
  panel->SwitchTab(2);
  autoorder::StopProfitLossCtrl* stop = panel->StopTab();
  Click(kSpread, 18, 4);  // no BidP: LastP stays the price
  EXPECT_STREQ(stop->Current().Code, kSpread);
  EXPECT_EQ(stop->Current().LegDirect[0], 'S') << "'B' inverts the legs";
  EXPECT_EQ(stop->StopSide(), 'S');
  EXPECT_EQ(TextOf(stop->Ui().trigger), L"12");
  Click(kSpread, 17, 5);
  EXPECT_EQ(TextOf(stop->Ui().trigger), L"11") << "BidP";
  // All 8 pairs are present here, so AskP=13 could have been taken; the trigger staying at 11
  // shows that the click was dropped as a whole.
  Click(kSpread, 21, 8);  // 'N' on the spread shown changes nothing
  EXPECT_EQ(stop->StopSide(), 'S');
  EXPECT_EQ(TextOf(stop->Ui().trigger), L"11");
  Click(kSpread, 19, 7);
  EXPECT_EQ(stop->StopSide(), 'B') << "'S'";
  EXPECT_EQ(stop->Current().LegDirect[0], 'B');
  EXPECT_EQ(TextOf(stop->Ui().trigger), L"13") << "AskP";
  // Six pairs end at BidV, one short of AskP, which leaves LastP as the price.
  Click(kOther, 20, 6);  // no AskP: LastP
  EXPECT_STREQ(stop->Current().Code, kOther);
  EXPECT_EQ(TextOf(stop->Ui().trigger), L"12");
  Click(kOwn, 21, 8);  // 'N' on another spread acts as 'S'
  EXPECT_STREQ(stop->Current().Code, kOwn);
  EXPECT_EQ(stop->StopSide(), 'B');
  Shot(form, "stop");
}

TEST_F(AutoOrderArbitragePanel, TheLookupHandsConfigurationsByTheSpreadsKind) {
  Make();
  panel->SwitchTab(0);
  autoorder::ManualRepairCtrl* repair = panel->RepairTab();
  // The definition gives leg B ratio 2, and no configuration exists to replace it.
  Contract(kSpread);  // exchange spread, no local configuration: the definition's ratios
  EXPECT_STREQ(repair->Current().Code, kSpread);
  EXPECT_EQ(repair->Ui().legs[1].ratio->GetValue(), 2);
  korvane::TSpreadConfig local{};
  std::strcpy(local.SpreadKey, kOther);
  local.LegValue[0] = 5;
  local.LegValue[1] = 6;
  // Added just before kOther is first shown. Its definition has ratio 1 for both legs, so a 5 can
  // come from this configuration alone.
  link.AddLocalSpreadConfig(local);
  Contract(kOther);
  EXPECT_STREQ(repair->Current().Code, kOther);
  EXPECT_EQ(repair->Ui().legs[0].ratio->GetValue(), 5) << "its local configuration";
  // A failed lookup leaves the tab as it was, so the previous spread stays shown instead of an
  // emptied tab.
  Contract(kBare);
  EXPECT_STREQ(repair->Current().Code, kOther) << "a self-defined spread needs its configuration";
  Contract(kOwn);
  EXPECT_STREQ(repair->Current().Code, kOwn);
  // The configuration holds 3 and 4 while the definition has 1 and 1; the 4 shows that the
  // configuration wins.
  EXPECT_EQ(repair->Ui().legs[1].ratio->GetValue(), 4);
  // A contract ClientLink knows, but an outright one, so the spread lookup finds nothing and kOwn
  // remains.
  Contract(kLegA);
  EXPECT_STREQ(repair->Current().Code, kOwn) << "not a spread";
}

TEST_F(AutoOrderArbitragePanel, RowsComeFromTheBoardOnceAndPickTheirTab) {
  Make();
  panel->SwitchTab(2);
  // Zero, a negative number, a text that is no number and a missing pair must all end before the
  // board is asked.
  for (const char* id : {"datapointer=0;", "datapointer=-5;", "datapointer=abc;", ""})
    Send(2, "TradeViews", "RepairSpread", id);
  EXPECT_EQ(panel->CurrentTab(), 2) << "ids 0 and below do nothing";
  const unsigned char small[100] = {1};
  const std::int64_t wrong = SendRow("RepairSpread", small, sizeof small);
  EXPECT_EQ(panel->CurrentTab(), 2) << "a record of another size is ignored";
  unsigned char peek[200];
  // Get answers with the size of the stored record, 100 here, and with -1 for an id that is gone.
  // The two answers tell a row left alone from a row taken.
  EXPECT_EQ(host.board.Get(wrong, peek, sizeof peek), 100) << "and left where it is";
  const korvane::TSpreadOrderData row = Row(kSpread, 3, {3, 4}, 4242);
  const std::int64_t id = SendRow("RepairSpread", &row, sizeof row);
  EXPECT_EQ(panel->CurrentTab(), 0);
  EXPECT_STREQ(panel->RepairTab()->Current().Code, kSpread);
  EXPECT_EQ(TextOf(panel->RepairTab()->Ui().orderNo), L"4242");
  EXPECT_EQ(host.board.Get(id, peek, sizeof peek), -1) << "the panel drops what it took";
  // Moving away from tab 0 first makes a wrongly accepted id visible, since it would switch back.
  panel->SwitchTab(2);
  Send(2, "TradeViews", "RepairSpread", "datapointer=" + std::to_string(id) + ";");
  EXPECT_EQ(panel->CurrentTab(), 2) << "a gone id";
  // The same record under another command opens tab 1: the command picks the tab, while the record
  // has to be of the kind that command expects.
  SendRow("Synchronize", &row, sizeof row);
  EXPECT_EQ(panel->CurrentTab(), 1);
  panel->SwitchTab(0);
  // An all-zero position row is enough to choose the tab, though it names no spread.
  const korvane::TSpreadRowData hold{};
  SendRow("SysLocalHold", &hold, sizeof hold);
  EXPECT_EQ(panel->CurrentTab(), 1);
  panel->SwitchTab(0);
  SendRow("SysLocalHold", &row, sizeof row);
  EXPECT_EQ(panel->CurrentTab(), 0) << "a spread order row is not a position row";
}

// On a 600 wide bar a third is 200 pixels, so x=199 still belongs to the first entry. The bar
// answers at y=24 but not at y=25, where the tabs begin, and x=0 lies outside the first entry's
// zone.
TEST_F(AutoOrderArbitragePanel, TheBarSwitchesInsideItsZonesOnly) {
  Make(600, 400);
  struct Press {
    int x, y, tab;
  } presses[] = {{0, 10, 1}, {300, 0, 1}, {300, 25, 1}, {5, 10, 0}, {590, 24, 2}, {300, 12, 1}, {199, 1, 0}};
  for (const Press& p : presses) {
    // Each press starts from tab 1, so a press that hits no entry is expected to end there too.
    panel->SwitchTab(1);
    Click(form, p.x, p.y);
    EXPECT_EQ(panel->CurrentTab(), p.tab) << p.x << "," << p.y;
    EXPECT_TRUE(panel->Tab(panel->CurrentTab())->TabCtrl()->IsShow());
  }
}

TEST_F(AutoOrderArbitragePanel, DrawsTheBarInTheThemeColours) {
  Make(600, 400);
  panel->SwitchTab(2);
  form->Redraw();
  vorntest::RunUntilIdle();
  const D3DCOLORVALUE selected = autoorder::ThemeColors::Color(44), other = autoorder::ThemeColors::Color(43);
  // The probes below compare against these two colours; if the skin made them equal, a wrong entry
  // could pass as selected.
  ASSERT_FALSE(selected.r == other.r && selected.g == other.g && selected.b == other.b)
      << "the skin tells the entries apart";
  // The points x=10, 300 and 500 fall in the entries of tabs 0, 1 and 2. After SwitchTab(0) the
  // first and last of them have to trade colours.
  EXPECT_TRUE(Near(form, 500, 4, selected)) << vorntest::Describe(Px(form, 500, 4));
  EXPECT_TRUE(Near(form, 300, 4, other)) << vorntest::Describe(Px(form, 300, 4));
  EXPECT_TRUE(Near(form, 10, 4, other));
  EXPECT_GT(Count(form, 0, 0, 600, 25, autoorder::ThemeColors::Color(46), 40), 20) << "the captions";
  panel->SwitchTab(0);
  form->Redraw();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(Near(form, 10, 4, selected));
  EXPECT_TRUE(Near(form, 500, 4, other));
  Shot(form, "bar");
}

// The panel as the plug-in's factory makes it, placed the way the main
// window stacks a page's frames: the control's own size first, then the
// zone's. Each tab then draws its controls below the bar, not only its
// ground.
TEST_F(AutoOrderArbitragePanel, EachTabDrawsItsControlsWhenDockedAsTheMainWindowDocksIt) {
  autoorder::RegisterArbitragePanel();
  VLCtrlZone* zone = autoorder::PanelFactory(3);
  ASSERT_NE(zone, nullptr);
  // The factory returns the zone only, so the panel is fetched through Instance; TearDown needs
  // the pointer to delete it.
  panel = autoorder::ArbitrageSendOrderCtrl::Instance();
  VLCtrl* ctrl = zone->GetCtrl();
  form->AddInline(ctrl);
  ctrl->Show();
  ctrl->SetSize(700, 240);
  zone->SetZoneSize(700, 240);
  ctrl->SetPos(0, 0);
  vorntest::RunUntilIdle();
  const D3DCOLORVALUE grounds[] = {autoorder::ThemeColors::Color(6), autoorder::ThemeColors::Color(47),
                                   autoorder::PaletteColor(1)};
  // Pixels of the leg rows' band that are none of the grounds.
  auto ink = [&] {
    // The band starts at y=30, below the 25 pixel bar, so the captions cannot count as ink. It
    // covers 120 rows of 700 pixels, and a pixel within 8 of any ground colour is left out.
    int n = 0;
    for (int y = 30; y < 150; ++y)
      for (int x = 0; x < 700; ++x) {
        bool ground = false;
        for (const D3DCOLORVALUE& c : grounds) ground = ground || vorntest::ColorNear(Px(form, x, y), c, 8);
        n += ground ? 0 : 1;
      }
    return n;
  };
  for (int i = 0; i < 3; ++i) {
    panel->SwitchTab(i);
    form->Redraw();
    vorntest::RunUntilIdle();
    float w = 0, h = 0;
    panel->Tab(i)->TabCtrl()->GetSize(w, h);
    EXPECT_EQ(w, 700) << i;
    // 240 less the 25 pixel bar.
    EXPECT_EQ(h, 215) << i;
    EXPECT_GT(ink(), 500) << "tab " << i;
    Shot(form, "docked-" + std::to_string(i));
  }
}

TEST_F(AutoOrderArbitragePanel, NothingReachesThePanelAfterItsEnd) {
  Make();
  // Fetched before the delete, since the panel cannot be asked afterwards. From then on the
  // pointer serves just as a key on the bus and is not followed.
  void* zone = panel->Zone();
  EXPECT_TRUE(host.bus.Has(zone));
  delete panel;
  panel = nullptr;
  EXPECT_FALSE(host.bus.Has(zone));
  EXPECT_EQ(autoorder::ArbitrageSendOrderCtrl::Instance(), nullptr);
  // Under AddressSanitizer a call into the freed panel would stop here.
  Click(kSpread, 18, 8);
  // The second way in: a row on the board announced by the trade views, after the quote click
  // above.
  const korvane::TSpreadOrderData row = Row(kSpread, 3, {1, 1});
  SendRow("RepairSpread", &row, sizeof row);
}

TEST_F(AutoOrderArbitragePanel, TheFactoryMakesOnePanelAtATime) {
  autoorder::RegisterArbitragePanel();
  VLCtrlZone* first = autoorder::PanelFactory(3);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetZoneName(), L"ArbitrageSendOrder");
  // A second call while the panel lives yields null, not the existing zone, so a caller has to be
  // ready for null.
  EXPECT_EQ(autoorder::PanelFactory(3), nullptr) << "one exists";
  panel = autoorder::ArbitrageSendOrderCtrl::Instance();
  ASSERT_NE(panel, nullptr);
  delete panel;
  panel = nullptr;
  // Deleting the panel also empties its window slot, which is what lets the factory make the next
  // one.
  EXPECT_EQ(autoorder::SlotOf(autoorder::Window::kArbitragePanel), nullptr);
  VLCtrlZone* again = autoorder::PanelFactory(3);
  EXPECT_NE(again, nullptr) << "after the first one went";
  // Hands the new panel to the fixture, whose TearDown deletes it.
  panel = autoorder::ArbitrageSendOrderCtrl::Instance();
}

}  // namespace arbitrage_panel_test
