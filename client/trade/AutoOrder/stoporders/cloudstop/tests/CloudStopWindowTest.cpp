// The cloud stop-loss window: loading a position or a stop order, the three
// modes on their tabs, the title, the server's position records and the
// pushes' end, the window's one slot and its close.
#include <atomic>
#include <thread>

#include "CloudStopFixture.h"
#include "WideFormat.h"

namespace autoorder_cloudstop_test {
namespace {

using autoorder::CloudStopLossWin;

class AutoOrderCloudStopWindow : public CloudStopFixture {};

TEST_F(AutoOrderCloudStopWindow, LoadingAsksForTheOrdersAndTheServersPositionRecord) {
  CloudStopLossWin* w = Open(Position(kIron, 'B', 2));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Calls("QryOrder"), std::vector<std::string>{"QryOrder 10001|S1|DCE|F|I|2309"});
  EXPECT_EQ(Calls("Req652"), std::vector<std::string>{"Req6520 10001|S1|DCE|F|I|2309|B|T"});
  EXPECT_NE(w->OrderQueryId(), 0u);
  EXPECT_EQ(w->Ui().side->GetText(), Text(1218));
  EXPECT_TRUE(SameColour(w->Ui().side->TextColor(), Buy()));
  EXPECT_EQ(TextOf(w->Ui().qty), L"2");
  EXPECT_EQ(w->Title(), Text(1900) + std::wstring(L"   10001") + Text(1920));
  EXPECT_EQ(w->Ui().tabs->GetCurSel(), 0);
  EXPECT_EQ(w->Ui().tabs->Titles(), autoorder::CFTabCtrl::SplitTitles(Text(1839).c_str()));
  EXPECT_EQ(w->Ui().tabs->Titles().size(), 3u);
  // Centred on the main form, at its size.
  unsigned width = 0, height = 0;
  w->GetSize(width, height);
  EXPECT_EQ(width, 450u);
  EXPECT_EQ(height, 320u);
}

// The mark, side and prices labels follow the short name's width; the
// prices label takes the rest of the 446-unit line.
TEST_F(AutoOrderCloudStopWindow, TheLabelsMoveWithTheShortName) {
  for (const char* name : {"i", "i2309", "iron-ore-long-name-2309"}) {
    SCOPED_TRACE(name);
    link.SetContractTexts(kIron, name, name);
    CloudStopLossWin* w = Open(Position());
    float nameW = 0, nameH = 0, x = 0, y = 0, pw = 0, ph = 0;
    w->Ui().contract->GetSize(nameW, nameH);
    const D2D_SIZE_F measured = autoorder::MeasureText(autoorder::Utf8ToWString(name).c_str(),
                                                       autoorder::ThemeTextFormats::GetText13(), 1024, 25);
    EXPECT_FLOAT_EQ(nameW, measured.width + 2);
    w->Ui().mainMark->GetPos(x, y);
    EXPECT_FLOAT_EQ(x, 30 + nameW);
    EXPECT_FLOAT_EQ(y, 69);
    w->Ui().side->GetPos(x, y);
    EXPECT_FLOAT_EQ(x, 30 + nameW + 10);
    w->Ui().prices->GetPos(x, y);
    EXPECT_FLOAT_EQ(x, 30 + nameW + 60);
    w->Ui().prices->GetSize(pw, ph);
    EXPECT_FLOAT_EQ(pw, 446 - x);
  }
}

TEST_F(AutoOrderCloudStopWindow, AStopOrderGivesTheOppositeSideNoQuantityAndItsIdToSelect) {
  std::string order(959, '\0');
  std::memcpy(&order[0], "10001", 5);
  std::memcpy(&order[21], "S1", 2);
  std::memcpy(&order[42], kIron, std::strlen(kIron));
  order[143] = 'B';
  order[227] = 'E';
  const std::uint32_t id = 4711;
  std::memcpy(&order[358], &id, 4);
  autoorder::WindowArgs args;
  args.owner = form;
  auto* role = autoorder::SlotMade<autoorder::CloudStopRole>(autoorder::Window::kCloudStop, args);
  ASSERT_NE(role, nullptr);
  role->SetOrder(order.data(), 0);
  role->ShowDlg();
  vorntest::RunUntilIdle();
  CloudStopLossWin* w = Win();
  EXPECT_EQ(w->Position().Direct, 'S');
  EXPECT_EQ(w->Position().Hedge, 'N');
  EXPECT_EQ(w->Ui().side->GetText(), Text(1219));
  EXPECT_TRUE(SameColour(w->Ui().side->TextColor(), Sell()));
  EXPECT_EQ(TextOf(w->Ui().qty), L"0");
  EXPECT_EQ(w->OrderToSelect(), id);
  EXPECT_EQ(Calls("Req6520"), std::vector<std::string>{"Req6520 10001|S1|DCE|F|I|2309|S|N"});
}

TEST_F(AutoOrderCloudStopWindow, AnUnknownAccountIsNotCloudReadyAndGetsNoQuery) {
  CloudStopLossWin* w = Open(Position(kIron, 'B', 2, "20002"));
  EXPECT_EQ(w->Title(), Text(1900) + std::wstring(L"   20002") + Text(1921));
  EXPECT_FALSE(w->CloudReady());
  EXPECT_TRUE(Calls("QryOrder").empty());
}

// Loading stops at the contract: title, layout, tab and the server request
// stay those of the last position.
TEST_F(AutoOrderCloudStopWindow, AnUnknownContractLeavesTitleLayoutAndTab) {
  CloudStopLossWin* w = Open(Position(kIron), 0);
  const std::wstring title = w->Title();
  Open(Position("DCE|F|I|2399"), 2);
  EXPECT_EQ(w, Win());
  EXPECT_EQ(w->Title(), title);
  EXPECT_EQ(w->Ui().tabs->GetCurSel(), 0);
  EXPECT_TRUE(w->Price(CloudStopLossWin::kStopPair).IsShown());
  EXPECT_FALSE(w->Price(CloudStopLossWin::kTargetPair).IsShown());
  EXPECT_EQ(w->Ui().priceCaption->GetText(), Text(1903));
  EXPECT_EQ(Calls("Req6520").size(), 1u);
}

TEST_F(AutoOrderCloudStopWindow, EachModeShowsItsPairsCaptionHintAndTitle) {
  struct Row {
    int mode;
    bool stop, target, trailing;
    unsigned caption, hint, title;
  };
  const Row rows[] = {{0, true, false, true, 1903, 1909, 1900},
                      {1, false, true, false, 1912, 1914, 1910},
                      {2, false, true, false, 1941, 1919, 1915}};
  for (bool byTab : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::to_string(r.mode) + (byTab ? " by tab" : " by loading"));
      CloudStopLossWin* w = byTab ? Win() : Open(Position(), r.mode);
      if (byTab) w->OnTabChange(r.mode), vorntest::RunUntilIdle();
      EXPECT_EQ(w->Mode(), r.mode);
      EXPECT_EQ(w->Price(CloudStopLossWin::kStopPair).IsShown(), r.stop);
      EXPECT_EQ(w->Price(CloudStopLossWin::kTargetPair).IsShown(), r.target);
      EXPECT_EQ(w->Price(CloudStopLossWin::kTrailingPair).IsShown(), r.trailing);
      EXPECT_EQ(w->Ui().trailing->IsShow() != 0, r.trailing);
      EXPECT_EQ(w->Ui().priceCaption->GetText(), Text(r.caption));
      EXPECT_EQ(w->Ui().hint->GetText(), Text(r.hint));
      EXPECT_EQ(w->Title(), Text(r.title) + std::wstring(L"   10001") + Text(1920));
      if (!byTab) EXPECT_EQ(w->Ui().tabs->GetCurSel(), r.mode);
    }
  }
}

TEST_F(AutoOrderCloudStopWindow, TheLoginsCloudSessionTurnsTheTitleReady) {
  SetCloud("10001", false);
  CloudStopLossWin* w = Open(Position());
  EXPECT_EQ(w->Title(), Text(1900) + std::wstring(L"   10001") + Text(1921));
  SetCloud("10001", true);
  autoorder::PostToSlot(autoorder::Window::kCloudStop, autoorder::kCloudMsgLogin);
  vorntest::RunUntilIdle();
  EXPECT_EQ(w->Title(), Text(1900) + std::wstring(L"   10001") + Text(1920));
}

// Only the position's own record is taken: another contract of the same
// account and sign would have the window send its stops for that one.
TEST_F(AutoOrderCloudStopWindow, ThePositionsRecordShowsItsPricesAndAnotherContractsChangesNothing) {
  CloudStopLossWin* w = Open(Position(kIron, 'B', 2));
  Push(Position(kCopper, 'B', 9), 68000, 67000);
  Push(Position(kIron, 'S', 9), 800, 790);
  EXPECT_EQ(std::string(w->Position().ContractNo), kIron);
  EXPECT_EQ(w->Position().AvgPrice, 0);
  EXPECT_EQ(w->Position().PositionQty, 2u);
  EXPECT_EQ(w->Ui().prices->GetText(), std::wstring());
  Push(Position(kIron, 'B', 3), 812.5, 801.25);
  EXPECT_EQ(w->Position().PositionQty, 3u);
  EXPECT_EQ(w->Ui().prices->GetText(), Filled(1901, {L"801.250", L"812.5"}));
  Push(Position(kIron, 'B', 3), 0, 801.25, false);
  EXPECT_EQ(w->Ui().prices->GetText(), Filled(1901, {L"801.250", L"0.0"}));
}

// One window: a second request reloads it with a new 0x6520 (the server
// replaces its push); closing ends the push once and empties the slot.
TEST_F(AutoOrderCloudStopWindow, ReloadAsksAgainAndClosingEndsThePushesOnce) {
  CloudStopLossWin* w = Open(Position(kIron));
  EXPECT_EQ(Open(Position(kCopper, 'S', 1), 1), w);
  EXPECT_EQ(Calls("Req652"), (std::vector<std::string>{"Req6520 10001|S1|DCE|F|I|2309|B|T",
                                                       "Req6520 10001|S1|SHFE|F|CU|2309|S|T"}));
  w->Close();
  vorntest::RunUntilIdle();
  EXPECT_EQ(autoorder::SlotOf(autoorder::Window::kCloudStop), nullptr);
  EXPECT_EQ(Calls("Req6523").size(), 1u);
  EXPECT_TRUE(link.Registered(korvane::kSpiCommonUI).empty());
}

// The fake's thread pushes the position's records without a pause while
// the window closes itself: nothing reaches a freed window.
TEST_F(AutoOrderCloudStopWindow, ClosingWhileTheServerPushes) {
  for (int round = 0; round < 5; ++round) {
    CloudStopLossWin* w = Open(Position(kIron));
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
      korvane::TStopPosition p = Position(kIron);
      p.PriceValid = 1;
      p.LastPrice = 800;
      p.AvgPrice = 790;
      while (!stop) link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6522(&p); });
    });
    vorntest::RunUntilIdle();
    w->Close();
    vorntest::RunUntilIdle();
    EXPECT_EQ(autoorder::SlotOf(autoorder::Window::kCloudStop), nullptr);
    stop = true;
    pusher.join();
    vorntest::RunUntilIdle();
  }
  EXPECT_EQ(Calls("Req6523").size(), 5u);
}

// As drawn: the action button's start glyph comes from the icon font in
// the paused colour (no placeholder box in the frame colour).
TEST_F(AutoOrderCloudStopWindow, TheActionButtonDrawsItsGlyph) {
  for (int mode : {0, 1, 2}) {
    CloudStopLossWin* w = Open(Position(kIron, 'B', 2), mode);
    Push(Position(kIron, 'B', 2), 812.5, 801.25);
    Set(w, mode == 0 ? CloudStopLossWin::kStopPair : CloudStopLossWin::kTargetPair, L"805");
    w->Redraw();
    Shot(w, "mode" + std::to_string(mode));
    EXPECT_EQ(w->ActionGlyph(), 0xE60C);
    autoorder_controls_test::Box glyph;
    EXPECT_GT(Count(w, 282, 205, 307, 230, autoorder::MakeColorF(0xF5A623), 40, &glyph), 20) << mode;
  }
}

TEST_F(AutoOrderCloudStopWindow, TheLinkAsksMainShellForItsHelp) {
  struct HelpShell final : public korvane::stubs::IMainShellApiStub {
    VLForm* mainForm = nullptr;
    int helps = 0;
    VLForm* GetMainForm() override { return mainForm; }
    void OpenLinkHelp() override { ++helps; }
  } help;
  help.mainForm = form;
  autoorder::GetServices().mainShell = &help;
  CloudStopLossWin* w = Open(Position());
  w->ClickLink();
  w->ClickAction();  // sends nothing yet
  EXPECT_EQ(help.helps, 1);
  EXPECT_TRUE(link.OrderRequests("InsertOrder").empty());
  autoorder::GetServices().mainShell = &shell;
}

}  // namespace
}  // namespace autoorder_cloudstop_test
